// Where the browser build spends its time, in the same phone emulation as its
// test (390 x 844 CSS px, pixel ratio 3, touch, the CPU slowed 4 times):
//
//   first  Chromium's sampling profiler from navigation to the first frame
//   play   the autopilot in play (steady frames), profiled for a few seconds,
//          with the frame times of the same stretch
//   timeline  the same play in Chromium's performance trace: where the
//          renderer's main thread spends a frame (the page's animation frame,
//          its script between frames, the canvas read back from the GPU
//          process and the wait in it, the rest of the browser's frame),
//          milliseconds a frame
//
// usage: node web/profile.js BUILD_DIR first|play|timeline [--runs N] [--seconds S] [--adapt 0|1]
//                            [--scale R] [--ratio R] [--profile 0] [--json FILE] [--raw FILE]
// --raw writes the last run's whole profile (Chromium's .cpuprofile, which
// its DevTools open; in timeline mode the trace, which its Performance panel opens).
// --profile 0 only takes the times (the profiler's own cost slows the page).
// --scale starts the page at drawing scale R, as a visit after one that
// settled there does (with --adapt 1 it may still climb).
// --ratio gives the page a screen of pixel ratio R instead of 3: with
// --adapt 0 it then holds drawing scale R (up to 2), to compare frame rates.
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
const heldRatio = opt('--ratio', null);
const profiling = opt('--profile', '1') !== '0';
const rawOut = opt('--raw', null);
if (!['first', 'play', 'timeline'].includes(mode)) {
  console.error(`web/profile.js: unknown mode '${mode}' (first, play or timeline)`);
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

// Chromium's trace events of one thread as [start, end, name] spans (ms),
// each complete event and each begin/end pair.
function threadSpans(events) {
  const spans = [], open = [];
  for (const e of events.sort((a, b) => a.ts - b.ts)) {
    if (e.ph === 'X') spans.push([e.ts / 1000, (e.ts + (e.dur || 0)) / 1000, e.name]);
    else if (e.ph === 'B') open.push(e);
    else if (e.ph === 'E' && open.length) { const b = open.pop(); spans.push([b.ts / 1000, e.ts / 1000, b.name]); }
  }
  return spans.sort((a, b) => a[0] - b[0] || b[1] - a[1]);
}

// Where the renderer's main thread spends a frame, from Chromium's trace: the
// tasks' busy time, and within it what each named event covers (inclusive,
// an event inside one of the same name counted once) and its own time.
const TIMELINE_CATEGORIES = ['toplevel', 'devtools.timeline', 'disabled-by-default-devtools.timeline', 'blink',
  'gpu', 'cc', 'viz', 'benchmark', 'disabled-by-default-gpu.service'];
const TIMELINE_PARTS = {
  'the page\'s animation frame (the game\'s step and its GL calls)': /^FireAnimationFrame$/,
  'the canvas read back from the GPU process': /PrepareTransferableResource|CopyRenderingResultsFromDrawingBuffer|ReadPixels|Readback/i,
  'of it: waiting for the GPU process': /WaitForGetOffset|WaitForToken|WaitSyncToken|Finish$|SyncIPC|Wait$/,
};
function timelineBreakdown(traceEvents, frames) {
  const names = new Map();
  for (const e of traceEvents) if (e.ph === 'M' && e.name === 'thread_name') names.set(`${e.pid}:${e.tid}`, e.args.name);
  const byThread = new Map();
  for (const e of traceEvents) {
    if (e.ph !== 'X' && e.ph !== 'B' && e.ph !== 'E') continue;
    const key = `${e.pid}:${e.tid}`;
    if (!byThread.has(key)) byThread.set(key, []);
    byThread.get(key).push(e);
  }
  // The page's main thread: the renderer thread that ran the most animation frames.
  let main = null, most = -1;
  for (const [key, evs] of byThread) {
    if (names.get(key) !== 'CrRendererMain') continue;
    const n = evs.filter((e) => e.name === 'FireAnimationFrame').length;
    if (n > most) { most = n; main = key; }
  }
  if (!main) return null;
  const spans = threadSpans(byThread.get(main));
  const tasks = spans.filter((s) => /^(ThreadControllerImpl::RunTask|RunTask)$/.test(s[2]));
  // Busy time: the tasks' union.
  let busy = 0, reach = -Infinity;
  for (const [a, b] of tasks) { if (b > reach) { busy += b - Math.max(a, reach); reach = b; } }
  // Inclusive time per name (an event inside one of the same name counted
  // once) and self time per name (less what the events inside it cover).
  const incl = {}, self = {}, stack = [];
  const closeTo = (t) => {
    while (stack.length && stack[stack.length - 1].end <= t) {
      const e = stack.pop();
      self[e.name] = (self[e.name] || 0) + e.end - e.start - e.child;
    }
  };
  for (const [a, b, name] of spans) {
    closeTo(a);
    if (stack.length) stack[stack.length - 1].child += b - a;
    if (!stack.some((e) => e.name === name)) incl[name] = (incl[name] || 0) + (b - a);
    stack.push({ start: a, end: b, name, child: 0 });
  }
  closeTo(Infinity);
  const perFrame = (ms) => +(ms / frames).toFixed(2);
  const parts = { 'main thread busy': perFrame(busy) };
  for (const [part, re] of Object.entries(TIMELINE_PARTS)) {
    let ms = 0;
    const st2 = [];
    for (const [a, b, name] of spans) {
      while (st2.length && st2[st2.length - 1] <= a) st2.pop();
      if (re.test(name) && !st2.length) { ms += b - a; st2.push(b); }
    }
    parts[part] = perFrame(ms);
  }
  // Script run in tasks of its own, outside the animation frames: the
  // frame's drawing handed to WebGL between frames, input, timers.
  let between = 0;
  const open = [];
  for (const [a, b, name] of spans) {
    while (open.length && open[open.length - 1][1] <= a) open.pop();
    if (name === 'FunctionCall' && !open.some((o) => o[2] === 'FireAnimationFrame' || o[2] === 'FunctionCall')) between += b - a;
    open.push([a, b, name]);
  }
  parts['script between the animation frames (the drawing handed over, input)'] = perFrame(between);
  const top = (o) => Object.entries(o).sort((x, y) => y[1] - x[1]).slice(0, 40).map(([n, ms]) => [n, perFrame(ms)]);
  return { thread: main, parts, inclusive: top(incl), self: top(self) };
}

function phonePage(browser) {
  if (startScale === null && heldRatio === null) return openPhonePage(browser, null);
  return openPhonePage(browser, {
    script: ({ scale, ratio }) => {
      if (scale !== null) localStorage.setItem('gyrel-drawing-scale', scale);
      if (ratio !== null) Object.defineProperty(window, 'devicePixelRatio', { configurable: true, get: () => Number(ratio) });
    },
    arg: { scale: startScale, ratio: heldRatio },
  });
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
    if (mode === 'timeline') {
      await browser.startTracing(page, { categories: TIMELINE_CATEGORIES });
    } else if (profiling) {
      await cdp.send('Profiler.start');
    }
    const times = await frameTimes(page, seconds * 1000);
    let profile = { nodes: [], samples: [], timeDeltas: [] };
    if (mode === 'timeline') {
      const traced = JSON.parse((await browser.stopTracing()).toString());
      out.timeline = timelineBreakdown(traced.traceEvents || traced, times.length);
      out.rawTimeline = traced;
    } else if (profiling) {
      profile = (await cdp.send('Profiler.stop')).profile;
    }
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
      if (mode === 'timeline') {
        console.log('  main thread, ms a frame: ' + (r.timeline ? JSON.stringify(r.timeline.parts) : 'no renderer thread traced'));
        continue;
      }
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
  const lastRun = results[results.length - 1];
  if (mode === 'timeline') {
    if (lastRun.timeline) {
      console.log('the main thread\'s events, self (ms a frame):');
      for (const [n, ms] of lastRun.timeline.self.slice(0, 25)) console.log(`  ${ms.toFixed(2).padStart(6)}  ${n}`);
      console.log('the main thread\'s events, with what they hold (ms a frame):');
      for (const [n, ms] of lastRun.timeline.inclusive.slice(0, 40)) console.log(`  ${ms.toFixed(2).padStart(6)}  ${n}`);
    }
    if (rawOut) fs.writeFileSync(rawOut, JSON.stringify(lastRun.rawTimeline));
    for (const r of results) { delete r.raw; delete r.rawTimeline; }
    if (jsonOut) fs.writeFileSync(jsonOut, JSON.stringify(results, null, 2) + '\n');
    return;
  }
  const last = lastRun.profile;
  console.log('heaviest, self (ms):');
  for (const f of last.self.slice(0, 20)) console.log(`  ${String(f.ms).padStart(6)}  ${f.name}`);
  console.log('heaviest, with what they call (ms):');
  for (const f of last.total.slice(0, 40)) console.log(`  ${String(f.ms).padStart(6)}  ${f.name}`);
  if (rawOut) fs.writeFileSync(rawOut, JSON.stringify(results[results.length - 1].raw));
  for (const r of results) delete r.raw;
  if (jsonOut) fs.writeFileSync(jsonOut, JSON.stringify(results, null, 2) + '\n');
}

main().catch((e) => { console.error(e); process.exit(1); });
