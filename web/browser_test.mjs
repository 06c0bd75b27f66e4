// The browser test: headless Chromium with touch, as a parent with a tablet meets the page.
//  1. A first visit over a slowed network: the loading bar with its picture, files sent
//     gzipped, then the page installable (Chromium's own checks) with its icons.
//  2. The server stops; the page loads again from its offline copy and plays the road, whose
//     trace must equal the native app's.
//  3. A reload shows the progress kept in IndexedDB; the native app reads the same progress
//     from the save copied out of the browser.
//  4. Two tabs: the second waits on a friendly page, touching nothing, while the first earns a
//     star and is killed in the frame the star is heard; the second takes over, and the star
//     is there. A hung tab is taken over too, and stops writing when it comes back to life.
//  5. Quitting goes back to the touch-to-start page, and the app starts again from it.
//  6. The hall at a tablet's sizes, a phone's and upright (the "turn the tablet" picture).
//  7. The microphone: never asked for with 听孩子读 off, nor at start with it left on where the
//     page was not allowed it; asked when a parent turns it on; refused, listening is off, the
//     corner says so and the lesson goes on; allowed, the app hears it.
//  8. A new build: while the server holds half of it, the old offline copy stays whole; once it
//     holds all of it, the new copy replaces the old one whole.
// Every page: no errors, no console warnings.
//
//   node web/browser_test.mjs --site build-web/site --native build/pinyin-pets --work DIR
import { spawn, spawnSync } from 'node:child_process';
import crypto from 'node:crypto';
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
const tablet = { width: 1280, height: 800, deviceScaleFactor: 1.6, hasTouch: true, isMobile: true };
const sizes = [
  { name: 'tablet-1024x768', width: 1024, height: 768, deviceScaleFactor: 1 },
  { name: 'tablet-2048x1536', width: 1024, height: 768, deviceScaleFactor: 2 },
  { name: 'tablet-1280x800', width: 1280, height: 800, deviceScaleFactor: 1 },
  { name: 'phone-landscape', width: 844, height: 390, deviceScaleFactor: 3 },
  { name: 'tablet-portrait', width: 768, height: 1024, deviceScaleFactor: 2 },
];

fs.rmSync(work, { recursive: true, force: true });
fs.mkdirSync(work, { recursive: true });
const shot = (name) => path.join(work, name + '.png');

const results = [];
function check(name, ok, detail = '') {
  results.push({ name, ok });
  console.log(`${ok ? 'PASS' : 'FAIL'} ${name}${detail ? ': ' + detail : ''}`);
}
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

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

// The server of a site (this build's, or a next build's made from it), on a port of its own
// choosing the first time and on the same one again (the offline copy belongs to the address).
async function startServer(port = 0, dir = site) {
  const server = spawn('python3', [path.join(here, 'serve.py'), dir, String(port)],
                       { stdio: ['ignore', 'pipe', 'pipe'] });
  let errors = '';
  server.stderr.on('data', (d) => { errors += d; });
  const url = await new Promise((resolve, reject) => {
    server.stdout.on('data', (d) => {
      const m = String(d).match(/http:\/\/127\.0\.0\.1:\d+\//);
      if (m) resolve(m[0]);
    });
    server.on('exit', () => reject(new Error('server ended: ' + errors)));
    setTimeout(() => reject(new Error('server did not start')), 20000);
  });
  return { server, url, errors: () => errors };
}
async function stopServer(s) {
  if (s.server.exitCode !== null) return;
  const gone = new Promise((r) => s.server.on('exit', r));
  s.server.kill();
  await gone;
}

let micAsks = 0;
const problems = [];
const warnings = [];
// Every page is watched for errors and console warnings.
async function newPage(viewport = tablet) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  // Each time the page asks the browser for the microphone (which, where the page was not
  // allowed it before, puts the question to whoever holds the tablet).
  page.ppAsks = 0;
  await page.evaluateOnNewDocument(() => {
    const media = navigator.mediaDevices;
    if (!media || !media.getUserMedia) return;
    const ask = media.getUserMedia.bind(media);
    media.getUserMedia = (what) => { console.info('pp: the microphone is asked for'); return ask(what); };
  });
  // exit() ends the runtime by throwing ExitStatus, which reaches the page as an error.
  page.on('pageerror', (e) => { if (!/ExitStatus/.test(e.message)) problems.push(e.message); });
  page.on('console', (m) => {
    if (m.text() === 'pp: the microphone is asked for') { ++page.ppAsks; ++micAsks; }
    // SDL's sound is played through a ScriptProcessorNode, which Chromium calls deprecated.
    if (/ScriptProcessorNode is deprecated/.test(m.text())) return;
    if (m.type() === 'warn' || m.type() === 'warning' || m.type() === 'error') {
      warnings.push(m.text());
      console.log('  page:', m.text());
    }
  });
  return page;
}

// Loads the page with the given address options (unless `loaded`), touches to start and waits
// for the app's end; `during` gets the page while the app runs.
async function runPage(page, url, query, during, loaded = false) {
  const t0 = Date.now();
  if (!loaded) await page.goto(url + query, { waitUntil: 'load' });
  await page.waitForFunction('window.ppReady === true', { timeout: 120000 });
  const ready = Date.now() - t0;
  await page.tap('#start');
  const tapped = Date.now();
  let failure = null;
  const duringDone = (during ? during(page) : Promise.resolve()).catch((e) => { failure = e; });
  await Promise.race([
    page.waitForFunction('window.ppExit !== null', { timeout: 600000, polling: 250 }),
    duringDone.then(() => { if (failure) throw failure; return new Promise(() => {}); }),
  ]).catch(async (e) => {
    const tail = await page.evaluate(() => (window.ppOutput || []).slice(-8)).catch(() => []);
    throw new Error(`${query}: ${e.message}; last lines: ${tail.join(' | ')}`);
  });
  await duringDone;
  if (failure) throw failure;
  const out = await page.evaluate(() => ({ exit: window.ppExit, lines: window.ppOutput }));
  return { ...out, ready, tapped, ran: Date.now() - tapped };
}

async function waitForLine(page, pattern, timeout = 120000) {
  await page.waitForFunction((p) => window.ppOutput.some((l) => new RegExp(p).test(l)), { timeout, polling: 100 }, pattern.source);
}

const visible = (page, sel) => page.$eval(sel, (e) => getComputedStyle(e).display !== 'none' && !e.hidden);

let srv = await startServer();
const url = srv.url;
const port = new URL(url).port;
const browser = await puppeteer.launch({
  executablePath: chromium,
  headless: true,
  userDataDir: path.join(work, 'profile'),
  args: ['--no-sandbox', '--autoplay-policy=no-user-gesture-required', '--use-angle=swiftshader',
         '--enable-unsafe-swiftshader', '--mute-audio', '--use-fake-device-for-media-stream'],
});
const timing = {};
try {
  // 1. The first visit, over a network of about 40 Mbit/s.
  const page = await newPage();
  const cdp = await page.createCDPSession();
  await cdp.send('Network.enable');
  await cdp.send('Network.emulateNetworkConditions',
                 { offline: false, latency: 20, downloadThroughput: 5e6, uploadThroughput: 1e6 });
  let wire = 0;
  cdp.on('Network.loadingFinished', (e) => { wire += e.encodedDataLength; });
  const encodings = {};
  page.on('response', (r) => { encodings[new URL(r.url()).pathname.slice(1)] = r.headers()['content-encoding'] || ''; });
  // The bar's value as it changes.
  await page.evaluateOnNewDocument(() => {
    window.ppBarSeen = [];
    const look = () => {
      const bar = document.getElementById('bar');
      if (bar) {
        const v = Number(bar.getAttribute('aria-valuenow'));
        if (window.ppBarSeen[window.ppBarSeen.length - 1] !== v) window.ppBarSeen.push(v);
      }
      if (!window.ppReady) setTimeout(look, 20);
    };
    setTimeout(look, 0);
  });
  const t0 = Date.now();
  await page.goto(url, { waitUntil: 'domcontentloaded' });
  await page.waitForFunction(() => Number(document.getElementById('bar').getAttribute('aria-valuenow')) >= 40,
                             { timeout: 60000, polling: 20 });
  await page.screenshot({ path: shot('loading') });
  const loadingText = await page.$eval('#start', (e) => e.innerText);
  const runnerShown = await page.$eval('#runner', (e) => e.complete && e.naturalWidth > 0 && e.getBoundingClientRect().width > 0);
  await page.waitForFunction('window.ppReady === true', { timeout: 120000 });
  timing.firstVisitToReadyMs = Date.now() - t0;
  await page.screenshot({ path: shot('start') });
  await cdp.send('Network.emulateNetworkConditions', { offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
  const seen = await page.evaluate(() => window.ppBarSeen);
  const rising = seen.every((v, i) => i === 0 || v >= seen[i - 1]);
  check('the loading bar fills from empty to full, with a picture and no bytes shown',
        seen.length >= 4 && seen[0] < 20 && seen[seen.length - 1] === 100 && rising &&
        !/\d+\s*\/\s*\d+|Downloading/i.test(loadingText) && runnerShown,
        `values ${seen.join(' ')}`);
  check('the program and its data come gzipped',
        encodings['pinyin-pets.wasm'] === 'gzip' && encodings['pinyin-pets.data'] === 'gzip' &&
        encodings['pinyin-pets.js'] === 'gzip',
        `${(wire / 1e6).toFixed(1)} MB over the wire`);
  timing.firstVisitWireBytes = wire;

  // Installable: the offline copy's worker is active and Chromium finds nothing missing.
  await page.waitForFunction(async () => {
    const reg = await navigator.serviceWorker.getRegistration();
    return !!(reg && reg.active && reg.active.state === 'activated');
  }, { timeout: 60000, polling: 200 });
  const installErrors = (await cdp.send('Page.getInstallabilityErrors')).installabilityErrors;
  const manifest = await cdp.send('Page.getAppManifest');
  check('Chromium reports the page installable',
        installErrors.length === 0 && manifest.errors.length === 0 && !!manifest.data,
        JSON.stringify({ installErrors, manifestErrors: manifest.errors }));
  const icons = await page.evaluate(async () => {
    const m = await (await fetch(document.querySelector('link[rel=manifest]').href)).json();
    const want = m.icons.map((i) => ({ src: i.src, size: i.sizes }));
    want.push({ src: document.querySelector('link[rel=apple-touch-icon]').getAttribute('href'), size: '180x180' });
    const out = [];
    for (const w of want) {
      const r = await fetch(w.src);
      const img = await createImageBitmap(await r.blob());
      out.push({ src: w.src, ok: r.ok && `${img.width}x${img.height}` === w.size });
    }
    return { m, out };
  });
  check('the manifest asks for full screen in landscape, and every icon has its size',
        icons.m.display === 'fullscreen' && icons.m.orientation === 'landscape' &&
        icons.out.length >= 5 && icons.out.every((i) => i.ok),
        icons.out.filter((i) => !i.ok).map((i) => i.src).join(' '));

  // 2. No server: the road, from the offline copy.
  await stopServer(srv);
  let hallAt = null;
  const roadScript = path.join(root, 'tests/scripts/road_final.play');
  const road = await runPage(page, url, `?script=road_final.play&trace=1&seed=${seed}`, async (p) => {
    await waitForLine(p, /^\d+\.\d+ scene hall$/);
    hallAt = Date.now();
  });
  const controlled = await page.evaluate(() => !!navigator.serviceWorker.controller);
  const browserEvents = events(road.lines);
  const nativeRun = runNative(roadScript, path.join(work, 'native-data'), true);
  const nativeEvents = events(nativeRun.lines);
  check('offline, the page loads from its copy and the road script ends well', controlled && road.exit === 0,
        `exit ${road.exit}`);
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
  timing.offlineLoadToReadyMs = road.ready;
  timing.touchToHallMs = hallAt ? hallAt - road.tapped : null;
  timing.roadRunMs = road.ran;
  srv = await startServer(port);

  // 3. A reload: the chart shows the progress kept in IndexedDB.
  const chart = await runPage(page, url, `?script=chart_progress.play&trace=1`, async (p) => {
    await waitForLine(p, /^\d+\.\d+ scene Alphabet$/);
    await sleep(900);
    await p.screenshot({ path: shot('chart') });
  });
  check('after a reload the chart shows the progress', chart.exit === 0, `exit ${chart.exit}`);

  // The save, copied out of the browser, read by the native app.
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

  // 4. Two tabs. The first plays the next lesson; the second, opened meanwhile, waits.
  // A tab in the background runs no animation frames, so waiting on a tab that is not in front
  // polls on a timer (puppeteer's default polling runs on animation frames).
  await page.close();
  const first = await newPage();
  const killer = await first.createCDPSession();
  let killedAt = null;
  const crashed = new Promise((resolve) => first.on('error', resolve));
  // The tab is stopped at the first moment it gets after the frame the star's sound started
  // in (a dialog holds it there, running nothing more), and is killed while it is held: the
  // star must already be saved, before it could be heard.
  first.on('dialog', () => { killedAt = Date.now(); killer.send('Page.crash').catch(() => {}); });
  await first.evaluateOnNewDocument(() => {
    const log = console.log.bind(console);
    console.log = (text, ...rest) => {
      log(text, ...rest);
      if (/^\d+\.\d+ sound game\/Gold$/.test(String(text))) setTimeout(() => alert('stop'), 0);
    };
  });
  await first.goto(url + '?script=lesson_star.play&trace=1', { waitUntil: 'load' });
  await first.waitForFunction('window.ppReady === true', { timeout: 120000 });
  await first.tap('#start');
  await waitForLine(first, /^\d+\.\d+ scene learn$/);
  const second = await newPage();
  await second.goto(url + '?script=nine_stars.play&trace=1', { waitUntil: 'load' });
  await second.waitForFunction(() => window.ppLock === 'busy', { timeout: 60000, polling: 100 });
  await sleep(300);
  await second.screenshot({ path: shot('busy') });
  const waiting = await second.evaluate(() => ({
    text: document.getElementById('busy').innerText,
    shown: !document.getElementById('busy').hidden,
    pictures: document.querySelectorAll('#busy svg image, #busy img').length,
    ready: window.ppReady,
  }));
  check('a second tab waits on a friendly page with pictures, touching nothing',
        waiting.shown && waiting.text.includes('已经在另一个窗口打开了') && waiting.pictures > 0 && !waiting.ready,
        JSON.stringify(waiting));
  // The first tab, in front again, earns its star and is killed; the second, behind it, takes
  // the progress over by itself, and is ready when the child turns to it.
  await first.bringToFront();
  await Promise.race([crashed, sleep(120000).then(() => { throw new Error('the first tab was not killed at its star'); })]);
  await second.waitForFunction(() => window.ppLock === 'held', { timeout: 30000, polling: 100 });
  timing.takeOverAfterCrashMs = Date.now() - killedAt;
  await second.bringToFront();
  await second.waitForFunction('window.ppReady === true', { timeout: 60000, polling: 100 });
  check('the second tab takes over once the first has crashed',
        await visible(second, '#start') && !(await visible(second, '#busy')),
        `${timing.takeOverAfterCrashMs} ms after the crash`);
  // A tab that hangs. It gets the progress by waiting behind the second, which ends its script.
  const hung = await newPage();
  await hung.goto(url + '?stale=3', { waitUntil: 'load' });
  await hung.waitForFunction(() => window.ppLock === 'busy', { timeout: 60000, polling: 100 });
  await second.bringToFront();
  const nine = await runPage(second, url, '', null, true);
  check('the star earned in the frame the tab was killed is kept, and nothing else is lost', nine.exit === 0,
        `exit ${nine.exit}: ${nine.lines.filter((l) => /script:/.test(l)).join(' ')}`);
  await first.close().catch(() => {});
  await hung.waitForFunction('window.ppReady === true', { timeout: 60000, polling: 100 });
  // A third tab waits while the hung one (in the background) lives, then takes over once it
  // has given no sign of life for its time; the hung one, alive again, finds the progress gone
  // to the third and waits.
  const third = await newPage();
  await third.goto(url + '?stale=3&script=nine_stars.play&trace=1', { waitUntil: 'load' });
  await third.waitForFunction(() => window.ppLock === 'busy', { timeout: 60000, polling: 100 });
  await sleep(4000);
  const stillWaiting = await third.evaluate(() => window.ppLock);
  const hangs = hung.evaluate(() => { const t = Date.now(); while (Date.now() - t < 9000) {} });
  const hungAt = Date.now();
  await third.waitForFunction('window.ppReady === true', { timeout: 30000, polling: 100 });
  timing.takeOverFromHungMs = Date.now() - hungAt;
  await hangs.catch(() => {});
  let hungAfter = null;
  for (let i = 0; i < 100 && hungAfter !== 'busy'; ++i) {
    await sleep(200);
    hungAfter = await hung.evaluate(() => window.ppLock).catch(() => null);
  }
  const afterHung = await runPage(third, url, '', null, true);
  check('a hung tab is taken over after its time without a sign of life, and not while it lives',
        stillWaiting === 'busy' && afterHung.exit === 0,
        `waiting tab ${stillWaiting} while the other lived; taken over ${timing.takeOverFromHungMs} ms after the hang`);
  check('the hung tab, alive again, stops and waits', hungAfter === 'busy', `lock ${hungAfter}`);
  await third.close();
  await second.close();
  await hung.close();

  // 5. Quitting returns to the touch-to-start page; the app starts again from there.
  const quit = await newPage();
  await quit.goto(url + '?script=shell_quit.play&trace=1', { waitUntil: 'load' });
  await quit.waitForFunction('window.ppReady === true', { timeout: 60000 });
  const reloaded = quit.waitForNavigation({ timeout: 60000 });
  await quit.tap('#start');
  await reloaded;
  await quit.waitForFunction('window.ppReady === true', { timeout: 60000 });
  await quit.screenshot({ path: shot('after-quit') });
  const startShown = await visible(quit, '#start');
  await quit.tap('#start');
  let again = true;
  await waitForLine(quit, /^\d+\.\d+ scene hall$/, 30000).catch(() => { again = false; });
  check('quitting returns to the touch-to-start page, and the app starts again', startShown && again);
  await quit.waitForNavigation({ timeout: 60000 });  // it quits again
  const kept = await runPage(quit, url, '?script=nine_stars.play&trace=1');
  check('the progress is kept through quitting', kept.exit === 0, `exit ${kept.exit}`);
  await quit.close();

  // 6. The hall at each size, and upright.
  const look = await newPage();
  const hall = await runPage(look, url, `?seconds=9&trace=1`, async (p) => {
    await waitForLine(p, /^\d+\.\d+ scene hall$/);
    await sleep(800);
    for (const s of sizes) {
      await p.setViewport({ ...s, hasTouch: true, isMobile: true });
      await sleep(400);
      await p.screenshot({ path: shot('hall-' + s.name) });
      const box = await p.evaluate(() => {
        const r = document.getElementById('canvas').getBoundingClientRect();
        return { w: r.width, h: r.height, x: r.left, y: r.top, vw: innerWidth, vh: innerHeight,
                 turn: getComputedStyle(document.getElementById('turn')).display !== 'none' };
      });
      const fits = Math.abs(box.w / box.h - 16 / 9) < 0.02 && box.x >= -0.5 && box.y >= -0.5 &&
                   (Math.abs(box.w - box.vw) < 1 || Math.abs(box.h - box.vh) < 1);
      const upright = s.height > s.width;
      check(`${s.name}: ${upright ? 'the "turn the tablet" picture shows' : 'the canvas fills the screen at 16:9'}`,
            upright ? box.turn : fits && !box.turn, JSON.stringify(box));
    }
  });
  check('the hall runs while the sizes change', hall.exit === 0, `exit ${hall.exit}`);
  await look.close();

  // 7. The microphone, asked for only when a parent turns 听孩子读 on.
  check('nothing so far (听孩子读 off) asked for the microphone', micAsks === 0, `${micAsks} asks`);
  const perms = await browser.target().createCDPSession();
  const allowMic = (setting) => perms.send('Browser.setPermission',
    { origin: new URL(url).origin, permission: { name: 'microphone' }, setting });
  const offForTheRun = (lines) => lines.filter((l) => /listening is off for this run/.test(l)).length;
  await allowMic('denied');
  const refusing = await newPage();
  let asksAtGate = null;
  const refused = await runPage(refusing, url, '?script=listen_refused.play&trace=1', async (p) => {
    await waitForLine(p, /^\d+\.\d+ sound guide\/ask-parents$/);
    asksAtGate = p.ppAsks;
  });
  check('turning 听孩子读 on asks for the microphone; refused, listening is off with one log line, the corner says so, and the lesson pays its star',
        asksAtGate === 0 && refusing.ppAsks === 1 && offForTheRun(refused.lines) === 1 && refused.exit === 0,
        `asks ${asksAtGate} before the switch, ${refusing.ppAsks} in all; ${offForTheRun(refused.lines)} log lines; exit ${refused.exit}: ` +
        refused.lines.filter((l) => /script:/.test(l)).join(' '));
  await refusing.close();
  await allowMic('prompt');
  const allowing = await newPage();
  let asksBeforeParent = null, opened = false;
  const allowed = await runPage(allowing, url, '?script=listen_allowed.play&trace=1', async (p) => {
    await waitForLine(p, /^\d+\.\d+ scene practice$/);
    await sleep(500);
    asksBeforeParent = p.ppAsks;
    await allowMic('granted');
    await p.waitForFunction(() => Module.ppMicrophone.state === 'open', { timeout: 60000, polling: 100 });
    opened = true;
  });
  const heard = await allowing.evaluate(() => {
    const m = Module.ppMicrophone;
    return { state: m.state, heard: m.heard, taken: m.taken };
  });
  check('with 听孩子读 left on and the page not allowed, nobody is asked at start or in practice',
        asksBeforeParent === 0 && offForTheRun(allowed.lines) === 1, `${asksBeforeParent} asks`);
  check('turned on again and allowed, the microphone opens, the app hears it, and lets it go when it ends',
        allowing.ppAsks === 1 && opened && heard.taken > 0 && heard.state === 'closed' && allowed.exit === 0,
        `${allowing.ppAsks} asks; ${JSON.stringify(heard)}; exit ${allowed.exit}: ` +
        allowed.lines.filter((l) => /script:/.test(l)).join(' '));
  await allowing.close();

  // 8. A new build. While the server holds only half of it (the page and its worker new, the
  // program still the old one), the new worker is refused and the old copy stays, whole; once
  // the server holds all of it, the new copy takes the old one's place whole, before the app
  // starts.
  // Both builds' page and worker are dated within one second, as when a build is put in
  // place just after another: the server's dates cannot tell them apart, its ETags must.
  const oneSecond = Math.floor(Date.now() / 1000) - 10;
  const nextBuild = (name, programLeftOld, dated) => {
    const dir = path.join(work, name);
    fs.rmSync(dir, { recursive: true, force: true });
    fs.cpSync(site, dir, { recursive: true });
    for (const f of ['index.html', 'sw.js']) fs.rmSync(path.join(dir, f + '.gz'), { force: true });
    const html = fs.readFileSync(path.join(dir, 'index.html'), 'utf8')
      .replace('</body>', '<!-- the next build --></body>');
    fs.writeFileSync(path.join(dir, 'index.html'), html);
    const sw = fs.readFileSync(path.join(dir, 'sw.js'), 'utf8');
    const at = sw.indexOf('const BUILD = ') + 'const BUILD = '.length;
    const end = sw.indexOf(';\n', at);
    const build = JSON.parse(sw.slice(at, end));
    const digest = (text) => crypto.createHash('sha256').update(text).digest('hex');
    for (const f of build.files) {
      if (f.url === 'index.html') f.sha256 = digest(html);
      if (f.url === 'pinyin-pets.wasm' && programLeftOld) f.sha256 = digest('the next build\'s program');
    }
    build.id = digest(JSON.stringify(build.files)).slice(0, 16);
    fs.writeFileSync(path.join(dir, 'sw.js'), sw.slice(0, at) + JSON.stringify(build) + sw.slice(end));
    for (const f of ['index.html', 'sw.js']) fs.utimesSync(path.join(dir, f), dated, dated);
    return { dir, cache: 'pinyin-pets-' + build.id };
  };
  // The copies kept, once the worker's check for a newer build has ended.
  const offlineCopies = (p) => p.evaluate(async () => {
    const reg = await navigator.serviceWorker.getRegistration();
    await reg.update().catch(() => {});
    for (let i = 0; i < 300 && reg.installing; ++i) await new Promise((r) => setTimeout(r, 100));
    return { caches: (await caches.keys()).sort(), waiting: !!reg.waiting,
             next: document.documentElement.outerHTML.includes('the next build') };
  });
  const updating = await newPage();
  await updating.goto(url, { waitUntil: 'load' });
  await updating.waitForFunction('window.ppReady === true', { timeout: 60000, polling: 100 });
  const oldCopy = await offlineCopies(updating);
  await stopServer(srv);
  srv = await startServer(port, nextBuild('site-half', true, oneSecond + 0.2).dir);
  await updating.reload({ waitUntil: 'load' });
  await updating.waitForFunction('window.ppReady === true', { timeout: 60000, polling: 100 });
  const afterHalf = await offlineCopies(updating);
  check('half a new build on the server: its worker is refused, and the page and its copy stay the old build, whole',
        oldCopy.caches.length === 1 && JSON.stringify(afterHalf.caches) === JSON.stringify(oldCopy.caches) &&
        !afterHalf.waiting && !afterHalf.next, JSON.stringify({ oldCopy, afterHalf }));
  await stopServer(srv);
  const whole = nextBuild('site-next', false, oneSecond + 0.7);
  srv = await startServer(port, whole.dir);
  await updating.reload({ waitUntil: 'load' });
  let afterWhole = null;
  for (let i = 0; i < 300 && !(afterWhole && afterWhole.next && afterWhole.ready); ++i) {
    await sleep(200);
    afterWhole = await updating.evaluate(async () => ({
      next: document.documentElement.outerHTML.includes('the next build'), ready: window.ppReady,
      caches: (await caches.keys()).sort() })).catch(() => null);
  }
  check('the whole new build on the server: it replaces the old copy whole, and the page loads again from it before the app starts',
        afterWhole && afterWhole.next && afterWhole.ready && JSON.stringify(afterWhole.caches) === JSON.stringify([whole.cache]),
        JSON.stringify(afterWhole));
  await updating.close();

  check('no page errors', problems.length === 0, problems.join('; '));
  check('no console warnings (log lines are at the info level)', warnings.length === 0, warnings.slice(0, 3).join('; '));
  check('the server printed nothing', srv.errors() === '', srv.errors().slice(0, 300));
  fs.writeFileSync(path.join(work, 'timing.json'), JSON.stringify(timing, null, 2) + '\n');
  console.log(`first visit to ready ${timing.firstVisitToReadyMs} ms at 40 Mbit/s; offline load to ready ${timing.offlineLoadToReadyMs} ms; ` +
              `touch to the hall ${timing.touchToHallMs} ms (the start screen included); road script ran ${timing.roadRunMs} ms`);
} catch (e) {
  check('browser test ran to its end', false, String(e && e.stack || e));
} finally {
  await browser.close();
  await stopServer(srv);
}
const failed = results.filter((r) => !r.ok).length;
console.log(`${results.length - failed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
