// What the browser test and the profiler (web/profile.js) share: Debian's
// Chromium started headless, a page in it that passes for a phone (390 x 844
// CSS px at a pixel ratio of 3, touch, the CPU slowed 4 times), the build
// folder sent as a plain static server sends it, and the page's frame times.
'use strict';
const fs = require('fs');
const path = require('path');
const { chromium } = require('playwright-core');

const PHONE = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true };

// Where the browser puts the page together for the screen. `gpu` (the
// default): on its GPU, as a phone's browser does; this machine has none, so
// the browser's GPU is SwiftShader, drawing in software in the GPU process.
// `software`: on the CPU (what --disable-gpu gives), where the page's main
// thread, the one the 4x throttle slows, reads every frame of the canvas back
// from the GPU process before it composites; kept to compare. The
// environment's GYREL_COMPOSITING picks one for the tools that share this file.
const COMPOSITING = { gpu: ['--use-angle=swiftshader'], software: ['--disable-gpu'] };

function launch(compositing = process.env.GYREL_COMPOSITING || 'gpu') {
  if (!Object.hasOwn(COMPOSITING, compositing)) {
    throw new Error(`compositing '${compositing}' is not one of ${Object.keys(COMPOSITING).join(', ')} (GYREL_COMPOSITING)`);
  }
  return chromium.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true,
    // The driver's own default lets sound start untouched; a phone does not.
    ignoreDefaultArgs: ['--autoplay-policy=no-user-gesture-required'],
    args: [...COMPOSITING[compositing], '--no-sandbox', '--enable-unsafe-swiftshader',
      '--disable-background-networking', '--disable-component-update', '--no-first-run'],
  });
}

// How the launched browser composites, as it says itself: "enabled" on its
// GPU, "disabled_software" on the CPU.
async function compositingOf(browser) {
  const session = await browser.newBrowserCDPSession();
  const info = await session.send('SystemInfo.getInfo');
  await session.detach();
  return info.gpu.featureStatus.gpu_compositing;
}

// A new phone-like page; `init` runs in it before the page's own scripts.
async function phonePage(browser, init) {
  const context = await browser.newContext(PHONE);
  if (init) await context.addInitScript(init.script, init.arg);
  const page = await context.newPage();
  page.on('pageerror', (e) => console.log(`[page error] ${e.message}`));
  page.on('console', (m) => { if (m.type() === 'error') console.log(`[page] ${m.text()}`); });
  const cdp = await context.newCDPSession(page);
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
  return { context, page, cdp };
}

// Frame times over `ms` of the page's animation frames.
async function frameTimes(page, ms) {
  return page.evaluate((dur) => new Promise((resolve) => {
    const times = [];
    let last = null;
    const start = performance.now();
    const step = (t) => {
      if (last !== null) times.push(t - last);
      last = t;
      if (t - start < dur) requestAnimationFrame(step); else resolve(times);
    };
    requestAnimationFrame(step);
  }), ms);
}

// Frames per second, the longest frame and the frames over 50 ms of a run of frame times.
function frameFigures(times) {
  return { fps: Math.round((1000 * times.length) / times.reduce((s, t) => s + t, 0)),
    longestFrameMs: Math.round(Math.max(...times)), framesOver50ms: times.filter((t) => t > 50).length };
}

const TYPES = { '.html': 'text/html', '.htm': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.json': 'application/json', '.data': 'application/octet-stream', '.png': 'image/png',
  '.webmanifest': 'application/manifest+json' };

// Answers a request for the path `rel` with that file of the folder `dir`
// (index.html for a folder), or 404 for anything outside it or missing.
function sendFile(dir, rel, res) {
  if (rel.endsWith('/')) rel += 'index.html';
  const file = path.join(dir, path.normalize(rel));
  if (!file.startsWith(dir + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
    res.writeHead(404);
    return res.end();
  }
  res.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream' });
  return fs.createReadStream(file).pipe(res);
}

module.exports = { PHONE, launch, compositingOf, phonePage, frameTimes, frameFigures, sendFile };
