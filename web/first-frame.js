// The time from navigation to the browser build's first frame, load after
// load, in the same phone emulation as its test (390 x 844 CSS px, pixel
// ratio 3, touch, the CPU slowed 4 times), with the page's own marks of the
// steps on the way (ms from navigation):
//
//   compile    the game's code compiled (it streams in with its download)
//   main       the game's main starts (the data unpacked, the save folder read)
//   mainEnd    main has returned: the game is loaded, the first frame is next
//   first      the first frame shown (the test's firstFrameMs)
//   wasm/data  when the download of gyrel.wasm / gyrel.data ended
//
// Each load is the first page of a newly started browser, as in the test.
// Several build folders are taken in turn, round after round, so builds are
// compared under the same load of the machine; the last lines give each
// build's first frames, their median and the slowest.
//
// usage: node web/first-frame.js [--rounds N] BUILD_DIR...
'use strict';
const http = require('http');
const fs = require('fs');
const path = require('path');
const { launch, phonePage, sendFile } = require('../tests/web/phone');

const argv = process.argv.slice(2);
if (argv.includes('--help') || argv.includes('-h') || argv.length === 0) {
  const text = fs.readFileSync(__filename, 'utf8').split('\n');
  console.log(text.slice(0, text.findIndex((l) => l.startsWith("'use strict'"))).map((l) => l.replace(/^\/\/ ?/, '')).join('\n'));
  process.exit(argv.length === 0 ? 2 : 0);
}
let rounds = 3;
const dirs = [];
for (let i = 0; i < argv.length; i++) {
  if (argv[i] === '--rounds') {
    rounds = Number(argv[++i]);
    if (!Number.isInteger(rounds) || rounds < 1) {
      console.error(`web/first-frame.js: --rounds '${argv[i]}' is not a whole number above 0`);
      process.exit(2);
    }
  } else {
    dirs.push(path.resolve(argv[i]));
  }
}
for (const d of dirs) {
  if (!fs.existsSync(path.join(d, 'gyrel.wasm'))) {
    console.error(`web/first-frame.js: no browser build in ${d}`);
    process.exit(2);
  }
}

// Runs in the page before its own scripts: notes when the code is compiled
// and when main starts and returns.
function markSteps() {
  const marks = {};
  window.gyrelStartMarks = marks;
  const now = () => Math.round(performance.now());
  const compile = WebAssembly.compileStreaming;
  if (compile) {
    WebAssembly.compileStreaming = function (...a) {
      return compile.apply(this, a).then((m) => { marks.compile = now(); return m; });
    };
  }
  // The page sets window.Module once: its hooks are added then.
  Object.defineProperty(window, 'Module', { configurable: true, get() { return undefined; }, set(m) {
    m.onRuntimeInitialized = () => { marks.main = now(); };
    m.postRun = [() => { marks.mainEnd = now(); }];
    Object.defineProperty(window, 'Module', { value: m, writable: true, configurable: true, enumerable: true });
  } });
}

async function load(browser, base) {
  const { context, page } = await phonePage(browser, { script: markSteps });
  await page.goto(base + 'index.html?trace=1&nosw=1');
  await page.waitForFunction(() => window.Module && Module.framesShown >= 1, null, { timeout: 60000, polling: 20 });
  const r = await page.evaluate(() => {
    const out = Object.assign({}, window.gyrelStartMarks, { first: Math.round(Module.firstFrameAt) });
    for (const e of performance.getEntriesByType('resource')) {
      const m = /gyrel\.(wasm|data)$/.exec(e.name);
      if (m) out[m[1]] = Math.round(e.responseEnd);
    }
    return out;
  });
  await context.close();
  return r;
}

async function main() {
  const servers = [];
  for (const d of dirs) {
    const s = http.createServer((req, res) => sendFile(d, decodeURIComponent(new URL(req.url, 'http://page').pathname), res));
    await new Promise((ok) => s.listen(0, '127.0.0.1', ok));
    servers.push(s);
  }
  const firsts = dirs.map(() => []);
  try {
    for (let i = 0; i < rounds; i++) {
      for (let k = 0; k < dirs.length; k++) {
        const browser = await launch();
        try {
          const r = await load(browser, `http://127.0.0.1:${servers[k].address().port}/`);
          firsts[k].push(r.first);
          const steps = ['wasm', 'data', 'compile', 'main', 'mainEnd', 'first'].map((s) => `${s} ${r[s] ?? '-'}`).join(', ');
          console.log(`round ${i + 1} ${dirs[k]}: ${steps}`);
        } finally {
          await browser.close();
        }
      }
    }
  } finally {
    servers.forEach((s) => s.close());
  }
  dirs.forEach((d, k) => {
    const sorted = firsts[k].slice().sort((a, b) => a - b);
    console.log(`${d}: first frame ${firsts[k].join(', ')} ms; median ${sorted[sorted.length >> 1]}, slowest ${sorted[sorted.length - 1]}`);
  });
}

main().catch((e) => { console.error(e); process.exit(1); });
