// Where the browser build spends its time, in the same phone emulation as its
// test (390 x 844 CSS px, pixel ratio 3, touch, the CPU slowed 4 times):
//
//   first  Chromium's sampling profiler from navigation to the first frame
//   play   the autopilot in play (steady frames), profiled for a few seconds,
//          with the frame times of the same stretch
//
// usage: node web/profile.js BUILD_DIR first|play [--runs N] [--seconds S] [--adapt 0|1]
//                            [--scale R] [--profile 0] [--json FILE] [--raw FILE]
// --raw writes the last run's whole profile (Chromium's .cpuprofile, which
// its DevTools open).
// --profile 0 only takes the times (the profiler's own cost slows the page).
// --scale starts the page at drawing scale R, as a visit after one that
// settled there does (with --adapt 1 it may still climb).
// Function names show when the build kept them (scripts/web --profiling).
// It prints the shares of the samples by kind (the game's compiled code, the
// page's script glue, the WebGL calls, the garbage collector, idle) and the
// heaviest functions, self and with what they call.
'use strict';
const http = require('http');
const fs = require('fs');
const path = require('path');
const { launch, phonePage: openPhonePage, frameTimes, frameFigures, sendFile } = require('../tests/web/phone');

const argv = process.argv.slice(2);
if (argv.includes('--help') || argv.includes('-h')) {
  const text = fs.readFileSync(__filename, 'utf8').split('\n');
  console.log(text.slice(0, text.findIndex((l) => l.startsWith("'use strict'"))).map((l) => l.replace(/^\/\/ ?/, '')).join('\n'));
  process.exit(0);
}
const buildDir = path.resolve(argv[0] || 'build-web');
const mode = argv[1] || 'play';
const opt = (name, dflt) => { const i = argv.indexOf(name); return i >= 0 ? argv[i + 1] : dflt; };
const runs = Number(opt('--runs', 1));
const seconds = Number(opt('--seconds', 5));
const adapt = opt('--adapt', '1');
const jsonOut = opt('--json', null);
const startScale = opt('--scale', null);
const profiling = opt('--profile', '1') !== '0';
const rawOut = opt('--raw', null);
if (!['first', 'play'].includes(mode)) {
  console.error(`web/profile.js: unknown mode '${mode}' (first or play)`);
  process.exit(2);
}
if (!fs.existsSync(path.join(buildDir, 'gyrel.wasm'))) {
  console.error(`web/profile.js: no browser build in ${buildDir}`);
  process.exit(2);
}

function serve(dir) {
  const server = http.createServer((req, res) => {
    sendFile(dir, decodeURIComponent(new URL(req.url, 'http://page').pathname), res);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// The kind of one profile node's own time.
function kindOf(frame) {
  const { url, functionName: name } = frame;
  if (name === '(idle)') return 'idle';
  if (name === '(garbage collector)') return 'gc';
  if (name === '(program)') return 'browser (program)';
  if (url.startsWith('wasm://') || url.endsWith('.wasm') || /^\$?wasm-function/.test(name)) return 'wasm';
  if (url.endsWith('gyrel.js')) return /^_?(gl|emscriptenWebGL|webgl)/i.test(name) ? 'js: WebGL calls' : 'js: glue';
  if (url.endsWith('index.html')) return 'js: page';
  if (!url) return `native: ${name || '(anonymous)'}`;
  return 'js: other';
}

// Self and total time of each function, and shares by kind.
function breakdown(profile) {
  const byId = new Map(profile.nodes.map((n) => [n.id, n]));
  const parent = new Map();
  for (const n of profile.nodes) for (const c of n.children || []) parent.set(c, n.id);
  const dt = new Map();
  profile.samples.forEach((id, i) => dt.set(id, (dt.get(id) || 0) + (profile.timeDeltas[i] || 0) / 1000));
  const kinds = {}, self = {}, total = {};
  let all = 0;
  for (const [id, ms] of dt) {
    const n = byId.get(id);
    const k = kindOf(n.callFrame);
    kinds[k] = (kinds[k] || 0) + ms;
    all += ms;
    const name = n.callFrame.functionName || '(anonymous)';
    self[name] = (self[name] || 0) + ms;
    const seen = new Set();
    for (let p = id; p !== undefined; p = parent.get(p)) {
      const pn = byId.get(p).callFrame.functionName || '(anonymous)';
      if (seen.has(pn)) continue;
      seen.add(pn);
      total[pn] = (total[pn] || 0) + ms;
    }
  }
  // When the page's start-up steps ran: the first and last sample (ms
  // from the profile's start) in which each shows on the stack.
  const marks = { 'gyrel.js runs': /^\(anonymous\)$/, 'main': /^callMain$/, 'first frame': /^Browser_mainLoop_runner$/,
    'font': /HudRenderer::LoadFont/, 'icons': /IconAtlas::IconAtlas/, 'GL context': /^createContext$/,
    'content': /LoadGameContent/, 'scene': /BuildGameScene/ };
  const when = {};
  let t = 0;
  profile.samples.forEach((id, i) => {
    t += (profile.timeDeltas[i] || 0) / 1000;
    const names = [];
    for (let p = id; p !== undefined; p = parent.get(p)) names.push(byId.get(p).callFrame.functionName);
    for (const [mark, re] of Object.entries(marks)) {
      if (!names.some((n) => re.test(n))) continue;
      const w = when[mark] ||= { from: t, to: t };
      w.to = t;
    }
  });
  // Before the game's main: what the page did while it arrived (self time).
  const early = {};
  if (when.main) {
    let u = 0;
    profile.samples.forEach((id, i) => {
      u += (profile.timeDeltas[i] || 0) / 1000;
      if (u >= when.main.from) return;
      const f = byId.get(id).callFrame;
      const k = `${f.functionName || '(anonymous)'} ${f.url.split('/').pop()}`;
      early[k] = (early[k] || 0) + (profile.timeDeltas[i] || 0) / 1000;
    });
  }
  const top = (o, k) => Object.entries(o).sort((a, b) => b[1] - a[1]).slice(0, k)
    .map(([name, ms]) => ({ name, ms: Math.round(ms) }));
  return { ms: Math.round(all), kinds: Object.fromEntries(Object.entries(kinds).sort((a, b) => b[1] - a[1])
    .map(([k, ms]) => [k, Math.round(ms)])), self: top(self, 30), total: top(total, 60),
    beforeMain: Object.entries(early).sort((a, b) => b[1] - a[1]).slice(0, 12).map(([n, ms]) => `${Math.round(ms)} ${n}`),
    when: Object.fromEntries(Object.entries(when).map(([k, w]) => [k, [Math.round(w.from), Math.round(w.to)]])) };
}

function phonePage(browser) {
  return openPhonePage(browser, startScale === null ? null
    : { script: (r) => localStorage.setItem('gyrel-drawing-scale', r), arg: startScale });
}

async function waitTrace(page, event, timeoutMs) {
  const end = Date.now() + timeoutMs;
  while (Date.now() < end) {
    const found = await page.evaluate((ev) => {
      try { return FS.readFile('/trace.jsonl', { encoding: 'utf8' }).includes(`"event":"${ev}"`); } catch (e) { return false; }
    }, event).catch(() => false);
    if (found) return true;
    await page.waitForTimeout(100);
  }
  return false;
}

async function profileOnce(browser, base) {
  const { context, page, cdp } = await phonePage(browser);
  await cdp.send('Profiler.enable');
  await cdp.send('Profiler.setSamplingInterval', { interval: 200 });
  const out = {};
  if (mode === 'first') {
    if (profiling) await cdp.send('Profiler.start');
    await page.goto(base + 'index.html?trace=1&nosw=1');
    await page.waitForFunction(() => window.Module && Module.framesShown >= 1, null, { timeout: 60000, polling: 20 });
    const profile = profiling ? (await cdp.send('Profiler.stop')).profile : { nodes: [], samples: [], timeDeltas: [] };
    out.firstFrameMs = Math.round(await page.evaluate(() => Module.firstFrameAt));
    out.profile = breakdown(profile);
    out.raw = profile;
  } else {
    await page.goto(base + `index.html?trace=1&nosw=1&autoplay=1&steady=1&seed=1&adapt=${adapt}`);
    await waitTrace(page, 'tower_assembled', 60000);
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: 195, y: 600 }] });
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    await waitTrace(page, 'ball_start', 10000);
    await page.waitForTimeout(1000);
    if (profiling) await cdp.send('Profiler.start');
    const times = await frameTimes(page, seconds * 1000);
    const profile = profiling ? (await cdp.send('Profiler.stop')).profile : { nodes: [], samples: [], timeDeltas: [] };
    out.frames = times.length;
    Object.assign(out, frameFigures(times));
    out.scale = await page.evaluate(() => devicePixelRatio);
    out.profile = breakdown(profile);
    out.raw = profile;
    out.profile.msPerFrame = +(out.profile.ms / times.length).toFixed(2);
  }
  await context.close();
  return out;
}

async function main() {
  const server = await serve(buildDir);
  const base = `http://127.0.0.1:${server.address().port}/`;
  const browser = await launch();
  const results = [];
  try {
    for (let i = 0; i < runs; i++) {
      const r = await profileOnce(browser, base);
      results.push(r);
      const head = mode === 'first' ? `firstFrameMs ${r.firstFrameMs}`
        : `fps ${r.fps}, longest ${r.longestFrameMs} ms, over 50 ms ${r.framesOver50ms}, scale ${r.scale}, ${r.profile.msPerFrame} ms sampled a frame`;
      console.log(`run ${i + 1}: ${head}`);
      console.log('  kinds (ms): ' + JSON.stringify(r.profile.kinds));
      if (mode === 'first') {
        console.log('  steps (ms from the start, first and last sample): ' + JSON.stringify(r.profile.when));
        console.log('  before main (ms, self): ' + r.profile.beforeMain.join('; '));
      }
    }
  } finally {
    await browser.close();
    server.close();
  }
  const last = results[results.length - 1].profile;
  console.log('heaviest, self (ms):');
  for (const f of last.self.slice(0, 20)) console.log(`  ${String(f.ms).padStart(6)}  ${f.name}`);
  console.log('heaviest, with what they call (ms):');
  for (const f of last.total.slice(0, 40)) console.log(`  ${String(f.ms).padStart(6)}  ${f.name}`);
  if (rawOut) fs.writeFileSync(rawOut, JSON.stringify(results[results.length - 1].raw));
  for (const r of results) delete r.raw;
  if (jsonOut) fs.writeFileSync(jsonOut, JSON.stringify(results, null, 2) + '\n');
}

main().catch((e) => { console.error(e); process.exit(1); });
