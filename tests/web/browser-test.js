// Plays the browser build in Debian's Chromium as a phone would: 390 x 844 CSS
// px at a pixel ratio of 3, touch, the CPU slowed 4 times. It reads the game's
// trace (?trace=1 writes it into the page's memory) and the page's pixels.
//
// usage: node browser-test.js BUILD_DIR [--shots DIR] [--figures FILE]
// env:   CHROMIUM (default /usr/bin/chromium); GYREL_COMPOSITING gpu (default) or software,
//        where the browser composites the page (tests/web/phone.js)
// Each check prints "ok - ..." or "FAIL - ..."; the exit code is the number of failures.
'use strict';
const http = require('http');
const fs = require('fs');
const path = require('path');
const { launch, compositingOf, phonePage, frameTimes, frameFigures, sendFile } = require('./phone');

const argv = process.argv.slice(2);
const buildDir = path.resolve(argv[0] || 'build-web');
const opt = (name) => { const i = argv.indexOf(name); return i >= 0 ? argv[i + 1] : null; };
const shotsDir = opt('--shots');
const figuresFile = opt('--figures');

let failures = 0;
function check(ok, what, detail) {
  console.log(`${ok ? 'ok' : 'FAIL'} - ${what}${detail ? ` (${detail})` : ''}`);
  if (!ok) failures++;
  return ok;
}

// What the test's server answers beside the build: the site's settings file
// (the build's own copy unless the test sets one), the remote settings
// documents it may name, and the analytics batches the game posts. Each
// request is noted, and the status each answer had.
// While `down`, it answers nothing (the connection drops), as no network
// does: the browser's offline mode does not reach a service worker's fetches.
const site = { settings: null, documents: {}, requests: [], answers: [], batches: [], down: false };

// The build folder on 127.0.0.1, as a plain static server sends it.
function serve(dir) {
  const server = http.createServer((req, res) => {
    if (site.down) return req.socket.destroy();
    let rel = decodeURIComponent(new URL(req.url, 'http://page').pathname);
    site.requests.push(`${req.method} ${rel}`);
    const writeHead = res.writeHead.bind(res);
    res.writeHead = (status, ...rest) => { site.answers.push({ path: rel, status }); return writeHead(status, ...rest); };
    if ((rel === '/settings.json' && site.settings) || rel in site.documents) {
      const answer = rel === '/settings.json' ? (site.settings && { status: 200, body: JSON.stringify(site.settings) })
        : site.documents[rel];
      res.writeHead(answer ? answer.status : 404, { 'Content-Type': 'application/json', 'Cache-Control': 'no-store' });
      return res.end(answer ? answer.body : '');
    }
    if (rel === '/collect' && req.method === 'POST') {
      let body = '';
      req.on('data', (d) => { body += d; });
      req.on('end', () => {
        site.batches.push(body);
        res.writeHead(200, { 'Content-Type': 'application/json' });
        res.end('{}');
      });
      return;
    }
    sendFile(dir, rel, res);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// The game's trace so far, one object a line.
async function trace(page) {
  const text = await page.evaluate(() => {
    try { return FS.readFile('/trace.jsonl', { encoding: 'utf8' }); } catch (e) { return ''; }
  });
  return text.split('\n').filter((l) => l.trim()).map((l) => JSON.parse(l));
}

async function waitTrace(page, pred, timeoutMs, after = 0) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const found = (await trace(page)).slice(after).find(pred);
    if (found || Date.now() > end) return found || null;
    await page.waitForTimeout(100);
  }
}

async function waitFrames(page, n, timeoutMs) {
  try {
    await page.waitForFunction((k) => window.Module && Module.framesShown >= k, n, { timeout: timeoutMs, polling: 100 });
    return true;
  } catch (e) {
    return false;
  }
}

async function shot(page, name) {
  const png = await page.screenshot();
  if (shotsDir) fs.writeFileSync(path.join(shotsDir, `web-${name}.png`), png);
  return png;
}

// A touch drag through CDP: down, moves over `ms`, up.
async function drag(cdp, page, x0, y, dx, ms = 400) {
  const steps = 20;
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: x0, y }] });
  for (let i = 1; i <= steps; i++) {
    await page.waitForTimeout(ms / steps);
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [{ x: x0 + (dx * i) / steps, y }] });
  }
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
}

// Whether a canvas side of `px` pixels covers `css` CSS px at `ratio` (the
// browser makes whole pixels of a ratio such as 1.25).
function fillsAt(px, css, ratio) { return Math.abs(px - css * ratio) < 1; }

async function tap(cdp, x, y) {
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y }] });
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
}

// Where the top tier's opening lies around the tower in a screenshot: the
// tier is the large blue ellipse in the band of rows [y0, y1); the opening is
// the dark sky inside it. The answer is the opening's mean angle on screen
// (degrees, y down: the near side is +90), or null when none shows.
async function openingAngle(page, png, y0, y1) {
  return page.evaluate(async ({ b64, y0, y1 }) => {
    const blob = await (await fetch('data:image/png;base64,' + b64)).blob();
    const img = await createImageBitmap(blob);
    const c = new OffscreenCanvas(img.width, img.height);
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    const w = img.width;
    const d = g.getImageData(0, y0, w, y1 - y0).data;
    const at = (x, y) => 4 * (y * w + x);
    const tier = (i) => d[i + 2] > 95 && d[i + 2] < 200 && d[i] < 120;
    const sky = (i) => d[i + 2] < 75;
    // Only rows the tier crosses widely count: a control's rim or a light
    // pixel of the HUD at the side would stretch the ellipse.
    let x0 = w, x1 = 0, t0 = y1 - y0, t1 = 0;
    for (let y = 0; y < y1 - y0; y += 2) {
      let r0 = w, r1 = 0, count = 0;
      for (let x = 0; x < w; x += 2) {
        if (!tier(at(x, y))) continue;
        r0 = Math.min(r0, x); r1 = Math.max(r1, x); count++;
      }
      if (count * 2 < w / 6) continue;
      x0 = Math.min(x0, r0); x1 = Math.max(x1, r1); t0 = Math.min(t0, y); t1 = Math.max(t1, y);
    }
    if (x1 - x0 < w / 4) return null;
    // The tower's axis stands at the screen's middle; the tier's near rim
    // (under the ball, always whole) and its widest reach (one side of which
    // is always whole) fix the ellipse whatever the opening takes away. The
    // camera sees the tier at a fixed tilt: height 0.70 of the width, its
    // edge 0.09 of the radius thick.
    const cx = w / 2, rx = Math.max(cx - x0, x1 - cx);
    const ry = 0.70 * rx, cy = t1 - 0.09 * rx - ry;
    let sx = 0, sy = 0, n = 0;
    for (let y = Math.max(0, Math.round(cy - ry)); y <= t1; y += 2) {
      for (let x = Math.round(cx - rx); x <= cx + rx; x += 2) {
        const u = (x - cx) / rx, v = (y - cy) / ry, r = Math.hypot(u, v);
        if (r > 0.92 || r < 0.4 || !sky(at(x, y))) continue;
        sx += u / r; sy += v / r; n++;
      }
    }
    return n < 50 ? null : (Math.atan2(sy, sx) * 180) / Math.PI;
  }, { b64: png.toString('base64'), y0, y1 });
}

// The page going to the background and back, as a phone's tab switch makes it.
async function setHidden(page, hidden) {
  await page.evaluate((h) => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
}

async function pageMemory(page, cdp) {
  const metrics = (await cdp.send('Performance.getMetrics')).metrics;
  const heap = metrics.find((m) => m.name === 'JSHeapUsedSize');
  const wasm = await page.evaluate(() => (typeof wasmMemory !== 'undefined' ? wasmMemory.buffer.byteLength : 0));
  return { jsHeapBytes: heap ? heap.value : 0, wasmBytes: wasm };
}

// The autopilot's play of seed 1 (the build served at `base`) at the drawing scale the page starts at
// (adapt=0): the scale and the figures of 5 s of its frames, and a picture.
async function fixedScalePlay(browser, base, shotName) {
  const fixed = await phonePage(browser);
  await fixed.page.goto(base + 'index.html?trace=1&nosw=1&autoplay=1&steady=1&seed=1&adapt=0');
  await waitTrace(fixed.page, (e) => e.event === 'tower_assembled', 60000);
  await tap(fixed.cdp, 195, 600);
  await waitTrace(fixed.page, (e) => e.event === 'ball_start', 10000);
  await fixed.page.waitForTimeout(1000);
  const figures = { scale: await fixed.page.evaluate(() => devicePixelRatio),
    ...frameFigures(await frameTimes(fixed.page, 5000)) };
  if (shotName) await shot(fixed.page, shotName);
  await fixed.context.close();
  return figures;
}

async function main() {
  if (!fs.existsSync(path.join(buildDir, 'gyrel.wasm'))) {
    console.log(`FAIL - no browser build in ${buildDir} (run scripts/web)`);
    return 1;
  }
  if (shotsDir) fs.mkdirSync(shotsDir, { recursive: true });
  const server = await serve(buildDir);
  const base = `http://127.0.0.1:${server.address().port}/`;
  const compositing = process.env.GYREL_COMPOSITING || 'gpu';
  const browser = await launch(compositing);
  const figures = { compositing };
  try {
    // The figures are labelled with where the page is composited: make sure
    // the browser did not fall back to another way.
    const status = await compositingOf(browser);
    check(status === (compositing === 'gpu' ? 'enabled' : 'disabled_software'),
      `the browser composites the page ${compositing === 'gpu' ? 'on its GPU, as a phone\'s does' : 'on the CPU'}`, status);
    // --- First frame, touch, sound, pause and settings, the hidden tab ---
    const { context, page, cdp } = await phonePage(browser);
    await cdp.send('Performance.enable');
    const notFound = [], soundErrors = [];
    page.on('response', (r) => { if (r.status() === 404) notFound.push(new URL(r.url()).pathname); });
    page.on('console', (m) => { if (/\[error\] audio:/.test(m.text())) soundErrors.push(m.text()); });
    await page.goto(base + 'index.html?trace=1&nosw=1');
    check(await waitFrames(page, 1, 60000), 'the first frame shows');
    figures.firstFrameMs = Math.round(await page.evaluate(() => Module.firstFrameAt));
    check(await waitFrames(page, 30, 60000), 'frames keep coming', `${await page.evaluate(() => Module.framesShown)} frames`);
    const size = await page.evaluate(() => ({ w: Module.canvas.width, h: Module.canvas.height,
      cw: Module.canvas.clientWidth, ch: Module.canvas.clientHeight, dpr: devicePixelRatio }));
    check(size.cw === 390 && size.ch === 844 && fillsAt(size.w, 390, size.dpr) && fillsAt(size.h, 844, size.dpr),
      'the canvas fills the portrait screen at the (capped) pixel ratio', JSON.stringify(size));
    // The build ships the site's settings: the page's request for them is answered.
    const settingsAnswers = site.answers.filter((a) => a.path === '/settings.json').map((a) => a.status);
    check(settingsAnswers.length > 0 && settingsAnswers.every((st) => st === 200) && !notFound.length,
      'the site\'s settings are served with the build (nothing is missing)',
      `settings.json answered ${settingsAnswers.join(',') || 'never'}${notFound.length ? '; missing: ' + notFound.join(', ') : ''}`);
    await shot(page, 'start');
    // (Headless Chromium may let the context run before any touch; a phone does not.)
    const before = await page.evaluate(() => window.gyrelAudioContexts.map((c) => c.state));

    // A drag turns the tower: the top tier's near side follows the finger, so
    // its opening turns clockwise on screen for a drag to the right (its
    // angle, y down, falls) and back for a drag to the left.
    const band = [Math.round(844 * 3 * 0.24), Math.round(844 * 3 * 0.57)];
    const turn = (from, to) => (from === null || to === null ? null : ((to - from + 540) % 360) - 180);
    // The first touch starts the run (a tap turns nothing).
    await tap(cdp, 195, 600);
    await page.waitForTimeout(300);
    let a = await shot(page, 'before-drag');
    await drag(cdp, page, 140, 600, 70, 1000);
    await page.waitForTimeout(150);
    let b = await shot(page, 'after-drag-right');
    const right = turn(await openingAngle(page, a, ...band), await openingAngle(page, b, ...band));
    check(right !== null && right < -3, 'a drag to the right turns the tower\'s near side to the right',
      `the opening turned ${right === null ? 'out of sight' : right.toFixed(1) + ' degrees'}`);
    const after = await page.evaluate(() => window.gyrelAudioContexts.map((c) => c.state));
    check(after.length > 0 && after.every((s) => s === 'running'), 'the audio context runs after the first touch',
      `${before.join(',')} before, ${after.join(',')} after`);
    // By now the sound device is open and every clip made and uploaded.
    check(soundErrors.length === 0, 'the sound device takes every voice and clip without an error', soundErrors.join('; '));
    a = b;
    await drag(cdp, page, 250, 600, -70, 1000);
    await page.waitForTimeout(150);
    b = await shot(page, 'after-drag-left');
    const left = turn(await openingAngle(page, a, ...band), await openingAngle(page, b, ...band));
    check(left !== null && left > 3, 'a drag to the left turns it to the left',
      `the opening turned ${left === null ? 'out of sight' : left.toFixed(1) + ' degrees'}`);

    // The hidden tab pauses the run and silences it; back, the pause screen shows.
    let mark = (await trace(page)).length;
    const inPlay = await waitTrace(page, (e) => e.event === 'ball_start', 1000);
    await setHidden(page, true);
    const away = await waitTrace(page, (e) => e.event === 'background' && e.away === true, 5000, mark);
    const silent = await page.evaluate(() => new Promise((r) => setTimeout(() => r(window.gyrelAudioContexts.map((c) => c.state)), 300)));
    check(!!away && silent.every((s) => s !== 'running'), 'a hidden page goes to the background and is silent', silent.join(','));
    await setHidden(page, false);
    const back = await waitTrace(page, (e) => e.event === 'background' && e.away === false, 5000, mark);
    const paused = await waitTrace(page, (e) => e.event === 'pause', 3000, mark);
    check(!!back && (!!paused || !inPlay), 'coming back shows the pause screen', paused ? 'paused' : 'no run was in play');
    await page.waitForTimeout(500);
    await shot(page, 'pause');

    // The pause control (top left) and the settings toggles (right) answer a tap.
    mark = (await trace(page)).length;
    await tap(cdp, 38, 38);  // resume from the pause screen, or pause if it was not shown
    await page.waitForTimeout(800);
    await tap(cdp, 38, 38);
    const pauseTap = await waitTrace(page, (e) => e.event === 'pause' || e.event === 'resume', 4000, mark);
    check(!!pauseTap, 'the pause control answers a tap', pauseTap ? pauseTap.event : 'no pause or resume');
    await page.waitForTimeout(500);
    await shot(page, 'pause-tapped');
    mark = (await trace(page)).length;
    await tap(cdp, 352, 38);  // the sound toggle
    const mute = await waitTrace(page, (e) => e.event === 'progress_saved', 4000, mark);
    check(!!mute && mute.soundOn === false, 'the sound toggle mutes and saves it', mute ? `soundOn ${mute.soundOn}` : 'no save');
    await tap(cdp, 352, 38);
    const unmute = await waitTrace(page, (e) => e.event === 'progress_saved' && e.soundOn === true, 4000, mark);
    check(!!unmute, 'a second tap turns the sound back on');
    // The privacy control opens the game's privacy page in a new tab.
    const opened = context.waitForEvent('page', { timeout: 8000 }).catch(() => null);
    await tap(cdp, 352, 219);
    const tab = await opened;
    if (tab) await tab.waitForLoadState().catch(() => {});
    const privacy = tab ? await tab.evaluate(() => ({ url: location.pathname, text: document.body.innerText.slice(0, 60) }))
      .catch((e) => ({ url: tab.url(), text: '', error: e.message })) : null;
    check(!!privacy && privacy.url.endsWith('/privacy_policy.htm') && privacy.text.length > 10,
      'the privacy control opens the privacy page in a new tab', privacy ? JSON.stringify(privacy) : 'no new tab');
    if (tab) await tab.close();

    // Turning the phone: the canvas follows the screen at the same pixel
    // ratio, and every control shown stays on screen and at least 48 CSS px;
    // a tap on the sound toggle where the game says it is still reaches it.
    // On its side the pause screen's controls leave its message clear.
    const layout = () => page.evaluate(() => {
      Module._gyrel_report_controls();
      const c = Module.canvas;
      return { w: c.width, h: c.height, cw: c.clientWidth, ch: c.clientHeight, dpr: devicePixelRatio,
        controls: Module.shownControls, messages: Module.shownMessages };
    });
    const overlaps = (a, b) => a.left < b.left + b.width && b.left < a.left + a.width
      && a.top < b.top + b.height && b.top < a.top + a.height;
    const soundTapReaches = async (l, what) => {
      const sound = l.controls.find((c) => /\/Sound(On|Off)$/.test(c.path));
      mark = (await trace(page)).length;
      if (sound) await tap(cdp, sound.left + sound.width / 2, sound.top + sound.height / 2);
      const toggled = sound ? await waitTrace(page, (e) => e.event === 'progress_saved', 4000, mark) : null;
      check(!!toggled && toggled.soundOn === sound.path.endsWith('Off'), `${what}: a tap on the sound toggle reaches it`,
        sound ? `${sound.path}: ${toggled ? 'soundOn ' + toggled.soundOn : 'no save'}` : 'no sound toggle shown');
      if (toggled) {
        await tap(cdp, sound.left + sound.width / 2, sound.top + sound.height / 2);
        await waitTrace(page, (e) => e.event === 'progress_saved' && e.soundOn === !toggled.soundOn, 4000, mark);
      }
    };
    const canvasAt = async (w, h) => {
      await page.waitForFunction(([w, h]) => Math.abs(Module.canvas.width - w * devicePixelRatio) < 1
        && Math.abs(Module.canvas.height - h * devicePixelRatio) < 1, [w, h], { timeout: 15000, polling: 100 }).catch(() => {});
      await waitFrames(page, (await page.evaluate(() => Module.framesShown)) + 5, 30000);
      return layout();
    };
    for (const [w, h, name] of [[844, 390, 'landscape'], [390, 844, 'portrait again']]) {
      await page.setViewportSize({ width: w, height: h });
      const l = await canvasAt(w, h);
      const fills = l.cw === w && l.ch === h && fillsAt(l.w, w, l.dpr) && fillsAt(l.h, h, l.dpr);
      const misfits = l.controls.filter((c) => c.width < 48 || c.height < 48 || c.left < 0 || c.top < 0
        || c.left + c.width > w + 0.5 || c.top + c.height > h + 0.5);
      check(fills && l.controls.length >= 3 && misfits.length === 0,
        `${name}: the canvas fills the screen and the controls fit, each at least 48 CSS px`,
        `canvas ${l.w}x${l.h} at ${l.cw}x${l.ch} CSS; ${l.controls.length} controls, smallest ${Math.min(...l.controls.map((c) => Math.min(c.width, c.height))).toFixed(1)} px`
        + (misfits.length ? `; misfits ${JSON.stringify(misfits)}` : ''));
      await page.waitForTimeout(300);
      await shot(page, name.replace(' ', '-'));
      if (name === 'landscape') {
        const message = (l.messages || []).find((m) => /PAUSED/.test(m.text));
        const covering = message ? l.controls.filter((c) => overlaps(c, message)).map((c) => c.path) : [];
        check(!!message && covering.length === 0, 'landscape: no control covers the pause screen\'s message',
          message ? `message at ${JSON.stringify([message.left, message.top, message.width, message.height].map(Math.round))}`
            + (covering.length ? `; covered by ${covering.join(', ')}` : '') : 'no pause message shown');
        await soundTapReaches(l, 'landscape');
      }
    }

    // At every drawing scale the canvas fills the screen, the UI keeps its
    // size on it and a tap lands where the game lays its control out. (The
    // scale is set here by hand as the page's watch on frame times sets it.)
    const cssSizes = (l) => l.controls.map((c) => [c.width, c.height]).flat();
    const upright = await layout();
    for (const ratio of [1.25, 1]) {
      await page.evaluate((r) => {
        Object.defineProperty(window, 'devicePixelRatio', { configurable: true, get: () => r });
        window.dispatchEvent(new Event('resize'));
      }, ratio);
      const l = await canvasAt(390, 844);
      const same = cssSizes(l).every((v, i) => Math.abs(v - cssSizes(upright)[i]) < 1.5);
      check(l.dpr === ratio && fillsAt(l.w, 390, ratio) && fillsAt(l.h, 844, ratio) && same,
        `drawing scale ${ratio}: the canvas fills the screen and the controls keep their size`,
        `canvas ${l.w}x${l.h}, ${l.controls.length} controls`);
      await shot(page, `scale-${ratio}`);
      await soundTapReaches(l, `drawing scale ${ratio}`);
    }
    await context.close();

    // --- Remote settings through the browser's fetch; no notifications ---
    // The site's settings file beside the page names the remote settings
    // document. A served document's values reach the game (bannerOn 0 takes
    // the banner away; the in-app default is 1); a broken, refused or
    // unreachable one leaves the in-app defaults, and the game goes on.
    const closedPort = await new Promise((resolve) => {
      const s = http.createServer();
      s.listen(0, '127.0.0.1', () => { const p = s.address().port; s.close(() => resolve(p)); });
    });
    site.documents['/remote/served.json'] = { status: 200, body: JSON.stringify({ bannerOn: 0, deathCountBeforeInterstitial: 1 }) };
    site.documents['/remote/broken.json'] = { status: 200, body: '{"bannerOn": 0,' };
    site.documents['/remote/refused.json'] = { status: 500, body: JSON.stringify({ bannerOn: 0 }) };
    const remoteCases = [
      { name: 'a served document takes effect', url: base + 'remote/served.json', bannerOn: 0 },
      { name: 'a document that is not JSON leaves the defaults', url: base + 'remote/broken.json', bannerOn: 1 },
      { name: 'a server error leaves the defaults', url: base + 'remote/refused.json', bannerOn: 1 },
      { name: 'an unreachable server leaves the defaults', url: `http://127.0.0.1:${closedPort}/remote.json`, bannerOn: 1 },
    ];
    for (const c of remoteCases) {
      const svc = await phonePage(browser);
      const said = [];
      svc.page.on('console', (m) => said.push(m.text()));
      site.settings = { remoteConfig: { url: c.url, timeoutSeconds: 5 } };
      const asked = site.requests.length;
      await svc.page.goto(base + 'index.html?trace=1&nosw=1');
      const init = await waitTrace(svc.page, (e) => e.event === 'service_call' && e.service === 'FirebaseRemoteConfigHandler'
        && e.call === 'Initialize', 60000);
      const applied = await waitTrace(svc.page, (e) => e.event === 'remote_settings_applied', 30000);
      const fetched = site.requests.slice(asked).filter((r) => r === `GET ${new URL(c.url).pathname}`).length;
      const failed = said.some((t) => t.includes('[remote-config] fetch failed'));
      const served = c.bannerOn === 0;
      check(!!init && init.server === true && !!applied && applied.bannerOn === c.bannerOn && failed === !served
        && (fetched === 1 || !c.url.startsWith(base)), `remote settings: ${c.name}`,
        `server named ${init && init.server}, bannerOn ${applied && applied.bannerOn}, fetched ${fetched}, failure said ${failed}`);
      if (served) {
        // The page has no notification service: the manager says so at start.
        const push = await waitTrace(svc.page, (e) => e.event === 'service_call' && e.service === 'LocalPushService'
          && e.call === 'Init', 1000);
        check(!!push && push.initialized === false, 'the local notifications report themselves unavailable',
          push ? `initialized ${push.initialized}` : 'no LocalPushService.Init');
      }
      await svc.context.close();
    }

    // --- The autopilot plays a level to its end; a reload keeps it ---
    // Its analytics go to the test's server as well as into the save folder.
    site.settings = { analytics: { url: base + 'collect' } };
    const run = await phonePage(browser);
    await run.cdp.send('Performance.enable');
    // The autopilot plays steady frames (each steps 1/60 s of game, as the
    // desktop's headless runs do), so the browser's uneven frame times do not
    // change what it meets. A death still ends that try, and the page starts
    // the level again (up to three tries).
    let end = null, tiers = 0, startLevel = 0, deaths = 0;
    for (let attempt = 1; attempt <= 3 && !end; attempt++) {
      await run.page.goto(base + `index.html?trace=1&nosw=1&autoplay=1&steady=1&seed=${attempt}`);
      const tower = await waitTrace(run.page, (e) => e.event === 'tower_assembled', 60000);
      if (attempt === 1) check(!!tower, 'the level is assembled', tower ? `level ${tower.levelNo}, ${tower.tiers.length} tiers` : '');
      tiers = tower ? tower.tiers.length : 0;
      startLevel = tower ? tower.levelNo : 0;
      // The bot needs a touch to start, as a player does.
      await tap(run.cdp, 195, 600);
      await run.page.waitForTimeout(1500);
      if (attempt === 1) await shot(run.page, 'play');
      // A level takes a few seconds a tier; longer levels get longer.
      const over = await waitTrace(run.page, (e) => e.event === 'level_end' || e.event === 'death', 30000 + tiers * 6000);
      if (over && over.event === 'death') {
        deaths++;
        console.log(`# try ${attempt}: a death (${JSON.stringify(over)})`);
      }
      else end = over;
    }
    check(!!end, 'the autopilot reaches the level\'s end',
      end ? `level ${end.levelNo}, score ${end.score}, after ${deaths} death(s)` : `${tiers} tiers, ${deaths} death(s)`);
    await shot(run.page, 'level-end');
    const saved = await waitTrace(run.page, (e) => e.event === 'progress_saved' && e.level > startLevel, 20000);
    check(!!saved, 'the completed level is saved', saved ? `level ${saved.level}` : '');
    // The level's analytics event and the crash reporter's breadcrumbs are in
    // the save folder, and the event reached the analytics server.
    const passed = end ? `levelpassed_${end.levelNo}` : '(no level end)';
    const lines = (file) => run.page.evaluate((f) => {
      try { return FS.readFile(f, { encoding: 'utf8' }).split('\n').filter((l) => l).map((l) => JSON.parse(l)); } catch (e) { return []; }
    }, file);
    const posted = () => site.batches.some((b) => { try { return JSON.parse(b).events.some((e) => e.name === passed); } catch (e) { return false; } });
    for (let i = 0; i < 50 && !posted(); i++) await run.page.waitForTimeout(200);
    const events = await lines('/save/gyrel/analytics.jsonl');
    const crumbs = await lines('/save/gyrel/breadcrumbs.jsonl');
    check(events.some((e) => e.name === passed) && posted(), 'the analytics event lands in the save folder and reaches the server',
      `${events.length} event(s) kept, ${site.batches.length} batch(es) posted; looked for ${passed}`);
    check(crumbs.some((c) => c.name === 'game_started') && crumbs.some((c) => c.name === 'level_completed'
      && end && c.attributes.level === String(end.levelNo)), 'the breadcrumbs land in the save folder',
      crumbs.map((c) => c.name).join(','));
    // Frame times while the autopilot plays on, once the next level is built
    // (the drawing scale has followed the frame times since the start).
    await waitTrace(run.page, (e) => e.event === 'ball_start' && e.levelNo > startLevel, 20000);
    await run.page.waitForTimeout(1000);
    Object.assign(figures, frameFigures(await frameTimes(run.page, 5000)));
    figures.drawingScale = await run.page.evaluate(() => ({ now: devicePixelRatio, steps: Module.scaleChanges }));
    await shot(run.page, 'play-adapted');
    figures.memory = await pageMemory(run.page, run.cdp);
    // The save was handed to the browser's storage in the frame that wrote it.
    const persisted = await run.page.waitForFunction(() => Module.savesPersisted >= 1 && !Module.savesInFlight(),
      null, { timeout: 10000 }).then(() => true, () => false);
    check(persisted, 'the save reached the browser\'s storage');
    // The autopilot may have finished more levels meanwhile: the last save counts.
    const last = (await trace(run.page)).filter((e) => e.event === 'progress_saved' && e.saved).pop();
    await run.page.goto(base + 'index.html?trace=1&nosw=1');
    const loaded = await waitTrace(run.page, (e) => e.event === 'progress_loaded', 60000);
    check(!!loaded && !!last && last.level > startLevel && loaded.level === last.level, 'a reload finds the level kept',
      loaded ? `saved level ${last && last.level}, loaded level ${loaded.level}` : 'no progress_loaded');
    // The save file is the desktop's (the game's own format); an unreadable
    // one is kept aside under a new name and the game starts afresh.
    const head = await run.page.evaluate(() => Array.from(FS.readFile('/save/gyrel/gyrelProgress.fern').slice(0, 6)));
    check(head[0] === 0 && head[1] === 1, 'the save file is the desktop\'s binary format', `starts ${head.join(' ')}`);
    await run.page.evaluate(() => {
      FS.writeFile('/save/gyrel/gyrelProgress.fern', 'not a save');
      Module.persistFiles('/save/gyrel/gyrelProgress.fern');
    });
    await run.page.waitForFunction(() => !Module.savesInFlight(), null, { timeout: 10000 }).catch(() => {});
    await run.page.goto(base + 'index.html?trace=1&nosw=1');
    const fresh = await waitTrace(run.page, (e) => e.event === 'progress_loaded', 60000);
    await run.page.waitForFunction(() => !Module.savesInFlight(), null, { timeout: 10000 }).catch(() => {});
    const kept = await run.page.evaluate(() => FS.readdir('/save/gyrel').filter((n) => n.includes('.bad-')));
    check(!!fresh && fresh.firstRun === true && kept.length === 1, 'an unreadable save is kept aside and the game starts afresh',
      `${kept.join(',')}; firstRun ${fresh && fresh.firstRun}`);
    await run.context.close();

    // --- A tab closed on the level-end screen or with a save on its way; the game open twice ---
    // Tab B waits at its start while tab A's autopilot finishes level 1; A is
    // reloaded on the level-end screen (the game never hears a closed tab
    // quit). B, touched, starts again from A's save instead of putting its
    // own older progress back; its mute, reloaded before its copy to the
    // browser's storage is through, is kept; a third visit finds both.
    {
      const twice = await phonePage(browser);
      const b = twice.page;
      await b.goto(base + 'index.html?trace=1&nosw=1');
      await waitTrace(b, (e) => e.event === 'tower_assembled', 60000);
      const a = await twice.context.newPage();
      const aCdp = await twice.context.newCDPSession(a);
      await aCdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
      await a.goto(base + 'index.html?trace=1&nosw=1&autoplay=1&steady=1&seed=1');
      await waitTrace(a, (e) => e.event === 'tower_assembled', 60000);
      await tap(aCdp, 195, 600);
      const done = await waitTrace(a, (e) => e.event === 'level_end' || e.event === 'death', 240000);
      const shown = async (page, re) => page.evaluate(() => { Module._gyrel_report_controls(); return Module.shownControls; })
        .then((cs) => cs.find((c) => re.test(c.path)) || null, () => null);
      const want = done && done.event === 'level_end' ? done.levelNo + 1 : null;
      let next = null;
      for (let i = 0; i < 200 && want && !next; i++) {
        next = await shown(a, /\/NextLevelButton$/);
        if (!next) await a.waitForTimeout(20);
      }
      await a.reload();
      const aLoaded = await waitTrace(a, (e) => e.event === 'progress_loaded', 60000);
      check(!!next && !!aLoaded && aLoaded.level === want && aLoaded.score === done.score,
        'a tab reloaded on the level-end screen starts on the next level',
        `${done ? done.event : 'no level end'}${next ? '' : ', no next-level control seen'}; loaded ${JSON.stringify(aLoaded)}`);
      await tap(twice.cdp, 195, 600);  // the player turns to the other tab
      let bLoaded = null;
      for (let i = 0; i < 100 && !(bLoaded && bLoaded.level === want); i++) {
        await b.waitForTimeout(100);
        bLoaded = await waitTrace(b, (e) => e.event === 'progress_loaded', 100).catch(() => null);
      }
      check(!!bLoaded && !!want && bLoaded.level === want,
        'the game open twice: the other tab, touched, starts from the newer save', `loaded ${JSON.stringify(bLoaded)}`);
      await waitTrace(b, (e) => e.event === 'tower_assembled', 60000);
      await b.waitForTimeout(500);
      // The tab goes in the moment its copy starts, as a tab closed right after a save does.
      await b.evaluate(() => {
        const persistFiles = Module.persistFiles;
        Module.persistFiles = (path) => {
          persistFiles(path);
          window.copyUnderWay = Module.savesInFlight();
          sessionStorage.setItem('copyUnderWay', String(window.copyUnderWay));
          location.reload();
        };
      });
      const sound = await shown(b, /\/SoundOn$/);
      const gone = b.waitForEvent('load', { timeout: 10000 }).then(() => true, () => false);
      if (sound) await tap(twice.cdp, sound.left + sound.width / 2, sound.top + sound.height / 2);
      await gone;
      const inFlight = await b.evaluate(() => sessionStorage.getItem('copyUnderWay') === 'true').catch(() => false);
      await waitTrace(b, (e) => e.event === 'tower_assembled', 60000);
      await b.waitForTimeout(300);
      const muted = await shown(b, /\/SoundOff$/);
      check(!!sound && inFlight && !!muted, 'a reload with the save on its way to the browser\'s storage keeps it',
        `${sound ? 'muted' : 'no sound toggle'}, ${inFlight ? 'reloaded with the copy under way' : 'no copy seen under way'}; `
        + `${muted ? 'muted after the reload' : 'sound on after the reload'}`);
      const c = await twice.context.newPage();
      await c.goto(base + 'index.html?trace=1&nosw=1');
      const cLoaded = await waitTrace(c, (e) => e.event === 'progress_loaded', 60000);
      check(!!cLoaded && !!want && cLoaded.level === want, 'a third visit finds the newer level',
        JSON.stringify(cLoaded));
      await twice.context.close();
    }

    // The same play at the drawing scale held where it starts (adapt=0):
    // the frame rate the page had before it followed its frame times.
    figures.fixedScale = await fixedScalePlay(browser, base, 'play-fixed-scale');
    // And the same again in a browser that composites on the CPU, to compare:
    // there the page's main thread also reads each frame back.
    if (compositing === 'gpu') {
      const cpuBrowser = await launch('software');
      try {
        figures.fixedScaleSoftwareCompositing = await fixedScalePlay(cpuBrowser, base, null);
      } finally {
        await cpuBrowser.close();
      }
    }

    // --- A second visit starts offline from the service worker ---
    // The site's settings of the last visit online come along: here they
    // name a remote settings server, which the build's own copy does not.
    site.settings = null;
    const off = await phonePage(browser);
    await off.page.goto(base + 'index.html?trace=1');
    await waitFrames(off.page, 1, 60000);
    const controlled = await off.page.evaluate(() => navigator.serviceWorker.ready.then(() => true, () => false));
    site.settings = { remoteConfig: { url: base + 'remote/served.json', timeoutSeconds: 5 } };
    await off.page.reload();
    await waitFrames(off.page, 1, 60000);
    await off.context.setOffline(true);
    site.down = true;
    await off.page.reload();
    const offline = controlled && await waitFrames(off.page, 1, 60000);
    const named = offline ? await waitTrace(off.page, (e) => e.event === 'service_call'
      && e.service === 'FirebaseRemoteConfigHandler' && e.call === 'Initialize', 30000) : null;
    check(offline, 'a second visit starts offline');
    check(!!named && named.server === true, 'offline, the page runs with the site\'s settings of the last visit online',
      named ? `remote settings server named ${named.server}` : 'no remote settings start seen');
    site.down = false;
    await off.context.close();
  } finally {
    await browser.close();
    server.close();
  }
  console.log('figures: ' + JSON.stringify(figures));
  if (figuresFile) fs.writeFileSync(figuresFile, JSON.stringify(figures, null, 2) + '\n');
  return failures;
}

main().then((n) => process.exit(n), (e) => { console.error(e); process.exit(100); });
