// The browser test: headless Chromium loads the page, a touch starts the app, the road script
// runs through the page's address and its trace is compared with the native app's; then the
// page is reloaded and the chart must show the progress kept in IndexedDB; last, the save is
// copied out of the browser and the native app must read the same progress from it.
//
//   node web/browser_test.mjs --site build-web/site --native build/pinyin-pets --work DIR
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.dirname(here);
const opts = {};
for (let i = 2; i < process.argv.length; i += 2) opts[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
const work = path.resolve(opts.work || path.join(root, 'build-web/test'));
const site = path.resolve(opts.site || path.join(root, 'build-web/site'));
const native = path.resolve(opts.native || path.join(root, 'build/pinyin-pets'));
const chromium = opts.chromium || '/usr/bin/chromium';
const seed = '11';
// A landscape tablet; the page letterboxes the 16:9 canvas in it.
const viewport = { width: 1280, height: 800, deviceScaleFactor: 1.6, hasTouch: true, isMobile: true };

fs.rmSync(work, { recursive: true, force: true });
fs.mkdirSync(work, { recursive: true });

const results = [];
function check(name, ok, detail = '') {
  results.push({ name, ok });
  console.log(`${ok ? 'PASS' : 'FAIL'} ${name}${detail ? ': ' + detail : ''}`);
}

// The events of a trace: its lines without their times. Log lines are the platform's own, and
// the number of "save" lines depends on how fast the save writer is (a document still waiting
// when a newer one comes is dropped; the browser writes each at once): what was saved is
// checked below through the reload and the native read instead.
function events(lines) {
  return lines
    .map((l) => l.match(/^\d+\.\d+ (\S+)(?: (.*))?$/))
    .filter((m) => m && m[1] !== 'log' && m[1] !== 'save')
    .map((m) => (m[2] ? `${m[1]} ${m[2]}` : m[1]));
}

function runNative(script, dataDir, trace) {
  const args = ['--headless', '--seed', seed, '--seconds', '600', '--data-dir', dataDir, '--script', script];
  if (trace) args.push('--trace');
  const r = spawnSync(native, args, { encoding: 'utf8', timeout: 300000 });
  return { code: r.status, lines: (r.stdout || '').split('\n').filter(Boolean), err: r.stderr };
}

async function startServer() {
  const server = spawn('python3', [path.join(here, 'serve.py'), site, '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
  const url = await new Promise((resolve, reject) => {
    server.stdout.on('data', (d) => {
      const m = String(d).match(/http:\/\/127\.0\.0\.1:\d+\//);
      if (m) resolve(m[0]);
    });
    server.on('exit', () => reject(new Error('server ended')));
    setTimeout(() => reject(new Error('server did not start')), 20000);
  });
  return { server, url };
}

// Loads the page with the given address options, touches to start and waits for the app's
// end; `during` gets the page while the app runs.
async function runPage(page, url, query, during) {
  const t0 = Date.now();
  await page.goto(url + query, { waitUntil: 'load' });
  await page.waitForFunction('window.ppReady === true', { timeout: 120000 });
  const ready = Date.now() - t0;
  await page.tap('#start');
  const tapped = Date.now();
  const duringDone = during ? during(page) : Promise.resolve();
  await page.waitForFunction('window.ppExit !== null', { timeout: 600000, polling: 250 });
  await duringDone;
  const out = await page.evaluate(() => ({ exit: window.ppExit, lines: window.ppOutput }));
  return { ...out, ready, tapped, ran: Date.now() - tapped };
}

async function waitForLine(page, pattern, timeout = 120000) {
  await page.waitForFunction((p) => window.ppOutput.some((l) => new RegExp(p).test(l)), { timeout, polling: 100 }, pattern.source);
}

const { server, url } = await startServer();
const browser = await puppeteer.launch({
  executablePath: chromium,
  headless: true,
  userDataDir: path.join(work, 'profile'),
  args: ['--no-sandbox', '--autoplay-policy=no-user-gesture-required', '--use-angle=swiftshader',
         '--enable-unsafe-swiftshader', '--mute-audio'],
});
let failedHard = null;
try {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  const problems = [];
  // exit() ends the runtime by throwing ExitStatus, which reaches the page as an error.
  page.on('pageerror', (e) => { if (!/ExitStatus/.test(e.message)) problems.push(e.message); });
  page.on('console', (m) => { if (m.type() === 'warn' || m.type() === 'error') console.log('  page:', m.text()); });

  // 1. The road on a fresh save, in the browser and natively.
  const roadScript = path.join(root, 'tests/scripts/road_final.play');
  let hallAt = null;
  const road = await runPage(page, url, `?script=road_final.play&trace=1&seed=${seed}`, async (p) => {
    await waitForLine(p, /^\d+\.\d+ scene hall$/);
    hallAt = Date.now();
  });
  const browserEvents = events(road.lines);
  const nativeRun = runNative(roadScript, path.join(work, 'native-data'), true);
  const nativeEvents = events(nativeRun.lines);
  check('road script ends well in the browser', road.exit === 0, `exit ${road.exit}`);
  check('road script ends well natively', nativeRun.code === 0, nativeRun.err.trim().split('\n').pop());
  const same = JSON.stringify(browserEvents) === JSON.stringify(nativeEvents);
  let firstDiff = '';
  if (!same) {
    const n = Math.max(browserEvents.length, nativeEvents.length);
    for (let i = 0; i < n; ++i) {
      if (browserEvents[i] !== nativeEvents[i]) {
        firstDiff = `event ${i}: browser "${browserEvents[i]}", native "${nativeEvents[i]}"`;
        break;
      }
    }
  }
  check('trace events equal the native run', same && browserEvents.length > 0,
        same ? `${browserEvents.length} events` : firstDiff);
  fs.writeFileSync(path.join(work, 'browser-trace.txt'), road.lines.join('\n') + '\n');
  fs.writeFileSync(path.join(work, 'native-trace.txt'), nativeRun.lines.join('\n') + '\n');

  // 2. A reload: the chart shows the progress kept in IndexedDB.
  const chart = await runPage(page, url, `?script=chart_progress.play&trace=1`, async (p) => {
    await waitForLine(p, /^\d+\.\d+ scene Alphabet$/);
    await new Promise((r) => setTimeout(r, 900));
    await p.screenshot({ path: path.join(work, 'chart.png') });
  });
  check('after a reload the chart shows the progress', chart.exit === 0, `exit ${chart.exit}`);

  // A look at the hall with the progress: the app left to run for a few seconds.
  const hall = await runPage(page, url, `?seconds=5&trace=1`, async (p) => {
    await waitForLine(p, /^\d+\.\d+ scene hall$/);
    await new Promise((r) => setTimeout(r, 1200));
    await p.screenshot({ path: path.join(work, 'hall.png') });
  });
  check('the hall opens after a reload', hall.exit === 0, `exit ${hall.exit}`);

  // 3. The save, copied out of the browser, read by the native app.
  const files = await page.evaluate(() => {
    const out = {};
    const walk = (dir) => {
      for (const name of FS.readdir(dir)) {
        if (name === '.' || name === '..') continue;
        const full = dir + '/' + name;
        const st = FS.stat(full);
        if (FS.isDir(st.mode)) walk(full);
        else {
          const bytes = FS.readFile(full);
          let bin = '';
          for (let i = 0; i < bytes.length; i += 8192) bin += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
          out[full] = btoa(bin);
        }
      }
    };
    walk('/data');
    return out;
  });
  const copied = path.join(work, 'browser-save');
  let count = 0;
  for (const [name, data] of Object.entries(files)) {
    // The app keeps its folder under /data (its data home in the browser).
    const rel = name.replace(/^\/data\/[^/]+\/?/, '');
    if (!rel) continue;
    fs.mkdirSync(path.dirname(path.join(copied, rel)), { recursive: true });
    fs.writeFileSync(path.join(copied, rel), Buffer.from(data, 'base64'));
    ++count;
  }
  const readBack = runNative(path.join(here, 'scripts/chart_progress.play'), copied, false);
  check('the native app reads the browser save', count > 0 && readBack.code === 0,
        `${count} files; ${readBack.err.trim().split('\n').pop() || 'exit ' + readBack.code}`);
  check('no page errors', problems.length === 0, problems.join('; '));

  const timing = {
    loadToReadyMs: road.ready,
    touchToHallMs: hallAt ? hallAt - road.tapped : null,
    roadRunMs: road.ran,
  };
  fs.writeFileSync(path.join(work, 'timing.json'), JSON.stringify(timing, null, 2) + '\n');
  console.log(`load to ready ${timing.loadToReadyMs} ms, touch to the hall ${timing.touchToHallMs} ms (the start screen included); road script ran ${road.ran} ms in the browser`);
} catch (e) {
  failedHard = e;
  check('browser test ran to its end', false, String(e && e.stack || e));
} finally {
  await browser.close();
  server.kill();
}
const failed = results.filter((r) => !r.ok).length;
console.log(`${results.length - failed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
