// Figures of the browser page (benchmarks, not tests: nothing here passes or fails):
//  - download: every file a first visit fetches until the case is up, as files and
//    gzipped, and the bytes moved as serve.mjs sends them;
//  - start-up: from navigation to the first frame with something of the game (the
//    loading view) and to the splash's first frame on screen (first visits, median of
//    several loads);
//  - timer lateness: how late the page's one browser timer fires against the game's
//    due times while riding;
//  - CPU while riding: the page's main-thread busy time per second of riding, next to
//    an empty page that makes the same canvas repaints (the same rectangles at the same
//    moments, recorded from the ride) with no game behind them;
//  - the accessible layer's cost: rides at the fastest track with the layer and without
//    it (page/a11y.js answered by a module whose functions do nothing), taking turns, no
//    reader attached: the renderer's CPU time and the main thread's busy time;
//  - Lighthouse's scores (desktop preset and mobile defaults) for the page as served.
//   node web_bench.mjs --site build-web [--chromium /usr/bin/chromium] [--seconds 20] [--loads 5] [--pairs 3] [--layer-seconds 60] [--layer-only]
//                      [--lighthouse-only] [--lighthouse-runs 3] [--lighthouse-json DIR]
// --lighthouse-runs: Lighthouse runs each way, their medians printed; --lighthouse-json
// keeps each run's report in DIR.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { createRequire } from 'node:module';
import { fileURLToPath, pathToFileURL } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const repo = path.resolve(here, '../..');
// puppeteer-core is installed once, for the page tests.
const puppeteer = createRequire(path.join(repo, 'tests/web/package.json'))('puppeteer-core');

const args = process.argv.slice(2);
const opt = { site: path.join(repo, 'build-web'), chromium: '/usr/bin/chromium', seconds: 20, loads: 5, pairs: 3, layerSeconds: 60, lighthouseRuns: 3 };
for (let i = 0; i < args.length; i++) {
  if (args[i] === '--site') opt.site = args[++i];
  else if (args[i] === '--chromium') opt.chromium = args[++i];
  else if (args[i] === '--seconds') opt.seconds = Number(args[++i]);
  else if (args[i] === '--loads') opt.loads = Number(args[++i]);
  else if (args[i] === '--pairs') opt.pairs = Number(args[++i]);
  else if (args[i] === '--layer-only') opt.layerOnly = true;
  else if (args[i] === '--lighthouse-only') opt.lighthouseOnly = true;
  else if (args[i] === '--lighthouse-runs') opt.lighthouseRuns = Number(args[++i]);
  else if (args[i] === '--lighthouse-json') opt.lighthouseJson = path.resolve(args[++i]);
  else if (args[i] === '--layer-seconds') opt.layerSeconds = Number(args[++i]);
}

const server = spawn(process.execPath, [path.join(repo, 'frontends/web/serve.mjs'), '--root', opt.site],
                     { stdio: ['ignore', 'pipe', 'inherit'] });
const url = await new Promise((resolve) => server.stdout.once('data', (d) => resolve(String(d).trim())));
const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'dunaclivo-bench-chromium-'));
const browser = await puppeteer.launch({
  executablePath: opt.chromium, headless: true, userDataDir: profile,
  args: ['--no-sandbox', '--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
         '--disable-background-networking', '--disable-component-update', '--disable-sync',
         '--autoplay-policy=no-user-gesture-required'],
  // The site's service worker is left to itself: nothing here drives it.
  targetFilter: (target) => target.type() !== 'service_worker',
});

const kb = (n) => `${(n / 1024).toFixed(1)} KB`;
const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };
const pct = (xs, p) => { const s = [...xs].sort((a, b) => a - b); return s[Math.min(s.length - 1, Math.floor(s.length * p))]; };

// Each page is a first visit: the browser's cache off and the site's service worker,
// once a page has installed it, passed by.
async function newPage(viewport = { width: 1024, height: 800 }, { hooks = true } = {}) {
  const page = await browser.newPage();
  await page.setCacheEnabled(false);
  await page.setBypassServiceWorker(true);
  await page.setViewport(viewport);
  // The page's hooks (window.dunaclivo), which a player's page never loads.
  if (hooks) await page.evaluateOnNewDocument(() => { window.dunaclivoHooks = true; });
  return page;
}

// ---- download size ---------------------------------------------------------------

async function downloads(viewport, label, target = '') {
  // A player's page: no hooks; the case up is the end of the start-up.
  const page = await newPage(viewport, { hooks: false });
  const files = new Map();
  let moved = 0;
  const cdp = await page.target().createCDPSession();
  await cdp.send('Network.enable');
  cdp.on('Network.loadingFinished', (e) => { moved += e.encodedDataLength; });
  page.on('response', async (r) => {
    if (r.status() !== 200) return;
    try { files.set(new URL(r.url()).pathname, await r.buffer()); } catch (e) { /* a tab closed */ }
  });
  await page.goto(url);
  await page.waitForFunction(() => !document.getElementById('main').hidden, { timeout: 60000 });
  await new Promise((r) => setTimeout(r, 300));   // the last response bodies
  await page.close();
  const groups = {};
  let raw = 0, gz = 0;
  for (const [name, body] of files) {
    const g = zlib.gzipSync(body, { level: 9 }).length;
    const group = name.startsWith('/SOUND/') ? 'sounds' : name.startsWith('/pictures/') ? 'pictures'
      : name.endsWith('.wasm') ? 'wasm' : 'page and loader';
    groups[group] = groups[group] || { n: 0, raw: 0, gz: 0 };
    groups[group].n++; groups[group].raw += body.length; groups[group].gz += g;
    raw += body.length; gz += g;
  }
  console.log(`download, ${label}: ${files.size} files, ${kb(raw)} as files, ${kb(gz)} gzipped; ` +
              `${kb(moved)} moved as served.mjs sends them${target}`);
  for (const [g, v] of Object.entries(groups)) console.log(`  ${g.padEnd(16)} ${String(v.n).padStart(3)} files ${kb(v.raw).padStart(10)} ${kb(v.gz).padStart(10)} gzipped`);
}

// ---- start-up ------------------------------------------------------------------------

async function startUp() {
  const first = [], splash = [], lastSound = [];
  for (let i = 0; i < opt.loads; i++) {
    const page = await newPage();
    await page.goto(url);
    await page.waitForFunction(() => window.dunaclivo && window.dunaclivo.splashFrame !== null, { timeout: 60000, polling: 5 });
    splash.push(await page.evaluate(() => window.dunaclivo.splashFrame));
    first.push(await page.evaluate(() => performance.getEntriesByName('first-contentful-paint')[0].startTime));
    await page.waitForFunction(() => window.dunaclivo.ready, { timeout: 60000 });
    lastSound.push(await page.evaluate(() => Math.max(...performance.getEntriesByType('resource')
      .filter((e) => e.name.includes('/SOUND/')).map((e) => e.responseEnd))));
    await page.close();
  }
  const line = (xs) => `median ${median(xs).toFixed(0)} ms, min ${Math.min(...xs).toFixed(0)} ms, max ${Math.max(...xs).toFixed(0)} ms`;
  console.log(`navigation to the first frame with something of the game (the loading view): ${line(first)} ` +
              `(target: within 300 ms)`);
  console.log(`navigation to the splash's first frame: ${line(splash)} (${opt.loads} loads, first visits)`);
  console.log(`navigation to the last sound's arrival: ${line(lastSound)} (target: after the splash)`);
}

// ---- decoding the sounds: libsndfile in the game's WebAssembly against the browser's
// decodeAudioData, each file decoded 10 times after one warm-up.

async function decoding() {
  const page = await newPage();
  await page.goto(url);
  await page.waitForFunction(() => window.dunaclivo && window.dunaclivo.ready, { timeout: 60000 });
  const r = await page.evaluate(async () => {
    const names = await (await fetch('SOUND/index.json')).json();
    const ctx = new OfflineAudioContext(2, 1, 44100);
    let core = 0, browser = 0, bytes = 0;
    for (const name of names) {
      const data = await (await fetch('SOUND/' + name)).arrayBuffer();
      bytes += data.byteLength;
      window.dunaclivo.decodeFrames('./SOUND/' + name);
      await ctx.decodeAudioData(data.slice(0));
      for (let i = 0; i < 10; i++) {
        let t = performance.now();
        if (window.dunaclivo.decodeFrames('./SOUND/' + name) < 0) throw new Error(name);
        core += performance.now() - t;
        t = performance.now();
        await ctx.decodeAudioData(data.slice(0));
        browser += performance.now() - t;
      }
    }
    return { files: names.length, bytes, core: core / 10, browser: browser / 10 };
  });
  await page.close();
  console.log(`decoding the ${r.files} sounds (${(r.bytes / 1024).toFixed(0)} KB) once: libsndfile in the page's wasm ` +
              `${r.core.toFixed(1)} ms (on the UI thread), the browser's decodeAudioData ${r.browser.toFixed(1)} ms (off it)`);
}

// ---- riding: lateness and CPU ----------------------------------------------------------

async function busy(page) {
  const cdp = await page.target().createCDPSession();
  await cdp.send('Performance.enable');
  return async () => {
    const { metrics } = await cdp.send('Performance.getMetrics');
    const m = Object.fromEntries(metrics.map((x) => [x.name, x.value]));
    return { task: m.TaskDuration, script: m.ScriptDuration, layout: m.LayoutDuration + m.RecalcStyleDuration };
  };
}

// The page without its accessible layer: page/a11y.js answered by a module with the same
// exports, each doing nothing.
async function withoutLayer(page) {
  const source = fs.readFileSync(path.join(opt.site, 'page/a11y.js'), 'utf8');
  const stub = [...source.matchAll(/^export function (\w+)/gm)].map(([, n]) => `export function ${n}() {}`).join('\n');
  await page.setRequestInterception(true);
  page.on('request', (r) => {
    if (new URL(r.url()).pathname === '/page/a11y.js') r.respond({ status: 200, contentType: 'text/javascript', body: stub });
    else r.continue();
  });
}

// The CPU time of each of the browser's renderer processes so far, in seconds: what the
// page costs whether or not its main thread waits for a core on a busy machine.
async function rendererCpu() {
  const cdp = await browser.target().createCDPSession();
  const { processInfo } = await cdp.send('SystemInfo.getProcessInfo');
  await cdp.detach();
  return new Map(processInfo.filter((p) => p.type === 'renderer').map((p) => [p.id, p.cpuTime]));
}

// The CPU seconds the renderers that still run have used since the earlier reading (one
// that ended meanwhile, a closed page's, is left out).
function cpuSince(before, after) {
  let sum = 0;
  for (const [id, t] of after) sum += t - (before.get(id) || 0);
  return sum;
}

async function ride({ layer = true, quiet = false, keepSpeed = false, seconds = opt.seconds } = {}) {
  const page = await newPage();
  if (!layer) await withoutLayer(page);
  await page.goto(url);
  await page.waitForFunction(() => window.dunaclivo && window.dunaclivo.ready, { timeout: 60000 });
  await page.click('#splash button');
  const face = await page.evaluate(() => window.dunaclivo.elementRect('Im_OnOff'));
  await page.mouse.click(face.x + face.width / 2, face.y + face.height / 2);
  await page.keyboard.press('Control');
  await page.waitForFunction(() => window.dunaclivo.state().Timer_Pista === 1, { timeout: 60000, polling: 10 });
  // The player speeds up to the fastest track (100 ms) and rides on, crashes and all.
  for (let i = 0; i < 2; i++) await page.keyboard.press('ArrowUp');
  await page.evaluate(() => { window.dunaclivo.lateness.length = 0; window.dunaclivo.paintLog = []; });
  // The layer's writes to its live regions, counted.
  if (layer) {
    await page.evaluate(() => {
      window.layerWrites = 0;
      new MutationObserver((m) => { window.layerWrites += m.length; })
        .observe(document.getElementById('lcd'), { childList: true, subtree: true });
    });
  }
  const measure = await busy(page);
  const before = await measure();
  const cpu0 = await rendererCpu();
  const t0 = Date.now();
  await autopilot(page, t0 + seconds * 1000, true, keepSpeed);
  const after = await measure();
  const wall = (Date.now() - t0) / 1000;
  const cpu = cpuSince(cpu0, await rendererCpu()) / wall;
  const writes = layer ? await page.evaluate(() => window.layerWrites) / wall : 0;
  const { lateness, log, ticks, lives, speed } = await page.evaluate(() => ({
    lateness: window.dunaclivo.lateness.slice(), log: window.dunaclivo.paintLog.slice(), ticks: window.dunaclivo.ticks,
    lives: window.dunaclivo.state().Vite, speed: window.dunaclivo.state().Velocita,
  }));
  await page.evaluate(() => { window.dunaclivo.paintLog = null; });
  const regions = await page.evaluate(() => [...document.querySelectorAll('#lcd [role=status]')].length);
  await page.close();
  if (layer && !regions) throw new Error('the page has no accessible layer');
  if (!layer && regions) throw new Error('the page without its layer still has one');
  if (!quiet) console.log(`timer lateness while riding (${lateness.length} wakes): median ${median(lateness).toFixed(2)} ms, ` +
              `p95 ${pct(lateness, 0.95).toFixed(2)} ms, p99 ${pct(lateness, 0.99).toFixed(2)} ms, max ${Math.max(...lateness).toFixed(2)} ms`);
  const game = { task: (after.task - before.task) / wall, script: (after.script - before.script) / wall, cpu };
  return { game, log, wall, ticks, lives, speed, writes };
}

// Rides at the fastest track (sped up again after each crash) with the accessible layer
// and without it, taking turns (the order swapped each pair): the medians of the
// renderer's CPU time and of the main thread's busy time. Rides of a minute: over 20 s
// one ride differed from the next by 20 % and more, the crashes falling differently.
async function layerCost() {
  const on = [], off = [], repaints = [], writes = [];
  for (let i = 0; i < opt.pairs; i++) {
    for (const layer of i % 2 ? [false, true] : [true, false]) {
      const r = await ride({ layer, quiet: true, keepSpeed: true, seconds: opt.layerSeconds });
      (layer ? on : off).push(r.game);
      if (layer) { repaints.push(r.log.length / r.wall); writes.push(r.writes); }
    }
  }
  const line = (what, key) => {
    const a = median(on.map((g) => g[key] * 1000)), b = median(off.map((g) => g[key] * 1000));
    const all = (xs) => xs.map((g) => (g[key] * 1000).toFixed(1)).join(', ');
    return `  ${what}: ${a.toFixed(1)} ms/s with it, ${b.toFixed(1)} ms/s without, ${(100 * (a / b - 1)).toFixed(1)} % ` +
           `[with: ${all(on)}; without: ${all(off)}]`;
  };
  console.log(`riding with the accessible layer and without it (no reader attached), ${opt.pairs} rides each of ` +
              `${opt.layerSeconds} s at speed 3, medians (target: at most 5 % above):`);
  console.log(line('renderer CPU', 'cpu'));
  console.log(line('main thread busy', 'task'));
  // The layer's own work, timed alone: the readout (the core's texts, as JSON) and one
  // live region's text written and laid out. It runs at most once a frame that repaints.
  const page = await newPage();
  await page.goto(url);
  await page.waitForFunction(() => window.dunaclivo && window.dunaclivo.ready, { timeout: 60000 });
  const cost = await page.evaluate(async () => {
    const { M } = await import('./page/game.js');
    const n = 2000;
    let t = performance.now();
    for (let i = 0; i < n; i++) JSON.parse(M.lcdReadout());
    const readout = (performance.now() - t) / n;
    const region = document.querySelector('#lcd [role=status]');
    t = performance.now();
    for (let i = 0; i < n; i++) {
      region.textContent = i % 2 ? 'row 1 lane 2, row 3 lane 1' : 'row 2 lane 2, row 4 lane 1';
      region.getBoundingClientRect();
    }
    return { readout, write: (performance.now() - t) / n };
  });
  await page.close();
  const frames = median(repaints), written = median(writes), bound = frames * cost.readout + written * cost.write;
  console.log(`  the layer's own work: a readout ${(cost.readout * 1000).toFixed(1)} us, a region written and laid out ` +
              `${(cost.write * 1000).toFixed(1)} us; riding, ${frames.toFixed(1)} repaints/s (a readout at most each) and ` +
              `${written.toFixed(1)} region writes/s: at most ${bound.toFixed(2)} ms/s, ` +
              `${(100 * bound / median(off.map((g) => g.task * 1000))).toFixed(1)} % of the ride's main thread without the layer`);
}

// Keeps the bike riding: every 50 ms a look at the front row, and a lane change away
// from an opponent there. The reference page gets as many looks. keepSpeed: back to the
// fastest track after each crash, and a new game (or the continue taken) after a lost one.
async function autopilot(page, until, steer = true, keepSpeed = false) {
  while (Date.now() < until) {
    const v = await page.evaluate(() => {
      const d = window.dunaclivo;
      if (!d || !d.state) return null;
      const s = d.state();
      return s && { riding: s.Timer_Pista === 1, lane: s.Corsia, speed: s.Velocita,
                    over: s.In_Gioco === 0 || s.Attesa_Continua === 1,
                    front: [0, d.visible('Im_Avv11'), d.visible('Im_Avv12'), d.visible('Im_Avv13')] };
    });
    if (steer && v && v.riding && v.front[v.lane]) {
      const to = [1, 2, 3].find((l) => !v.front[l]);
      if (to) {
        const key = to < v.lane ? 'ArrowLeft' : 'ArrowRight';
        for (let i = 0; i < Math.abs(to - v.lane); i++) await page.keyboard.press(key);
      }
    }
    if (keepSpeed && v && v.riding && v.speed < 3) await page.keyboard.press('ArrowUp');
    if (keepSpeed && v && v.over) await page.keyboard.press('Control');
    await new Promise((r) => setTimeout(r, 50));
  }
}

// The same repaints on an empty page: the recorded rectangles, at the recorded times,
// each filled and drawn over with a picture of its size.
async function reference(log) {
  const page = await newPage();
  await page.goto('about:blank');
  await page.setContent('<canvas id="c" width="465" height="739" style="image-rendering:pixelated"></canvas>');
  await page.evaluate(() => {
    const c = document.getElementById('c');
    const sprite = document.createElement('canvas');
    sprite.width = 465; sprite.height = 739;
    const g = sprite.getContext('2d');
    g.fillStyle = '#000';
    for (let i = 0; i < 400; i++) g.fillRect((i * 37) % 465, (i * 53) % 739, 9, 9);
    window.replay = (entries) => new Promise((done) => {
      const ctx = c.getContext('2d', { alpha: false });
      const start = performance.now(), t0 = entries.length ? entries[0].t : 0;
      let i = 0;
      const step = () => {
        if (i >= entries.length) { done(); return; }
        const e = entries[i++];
        setTimeout(() => requestAnimationFrame(() => {
          for (const r of e.rects) {
            ctx.fillStyle = 'rgb(236,50,51)';
            ctx.fillRect(r[0], r[1], r[2], r[3]);
            ctx.drawImage(sprite, r[0], r[1], r[2], r[3], r[0], r[1], r[2], r[3]);
          }
          step();
        }), Math.max(0, e.t - t0 - (performance.now() - start)));
      };
      step();
    });
  });
  const measure = await busy(page);
  const before = await measure();
  const t0 = Date.now();
  const done = page.evaluate((entries) => window.replay(entries), log);
  await autopilot(page, t0 + opt.seconds * 1000, false);
  await done;
  const wall = (Date.now() - t0) / 1000;
  const after = await measure();
  await page.close();
  return { task: (after.task - before.task) / wall, script: (after.script - before.script) / wall };
}

// ---- Lighthouse: the page as serve.mjs serves it, on the desktop preset and on the
// mobile defaults (simulated slow phone and network) ----------------------------------

async function lighthouseScores() {
  const require = createRequire(path.join(repo, 'tests/web/package.json'));
  let lighthouse, desktop;
  try {
    lighthouse = (await import(pathToFileURL(require.resolve('lighthouse')).href)).default;
    desktop = (await import(pathToFileURL(path.join(path.dirname(require.resolve('lighthouse/package.json')),
                                                    'core/config/desktop-config.js')).href)).default;
  } catch (e) {
    console.log(`Lighthouse: not installed (${e.message})`);
    return;
  }
  const port = Number(new URL(browser.wsEndpoint()).port);
  const targets = { 'desktop preset': 'performance 95, best practices 100', 'mobile defaults': 'performance 90, best practices 100' };
  for (const [label, config] of [['desktop preset', desktop], ['mobile defaults', undefined]]) {
    const runs = [];
    for (let i = 0; i < opt.lighthouseRuns; i++) {
      const { lhr } = await lighthouse(url, { port, logLevel: 'error', output: 'json',
        onlyCategories: ['performance', 'accessibility', 'best-practices'] }, config);
      runs.push(lhr);
      if (opt.lighthouseJson) {
        fs.mkdirSync(opt.lighthouseJson, { recursive: true });
        fs.writeFileSync(path.join(opt.lighthouseJson, `${label.split(' ')[0]}-${i + 1}.json`), JSON.stringify(lhr));
      }
    }
    // Each figure's median over the runs (a score and its timings need not come from the
    // same run).
    const med = (f) => median(runs.map(f));
    const score = (c) => med((lhr) => Math.round(lhr.categories[c].score * 100));
    const value = (a) => med((lhr) => lhr.audits[a].numericValue);
    const s = (a) => `${(value(a) / 1000).toFixed(1)} s`;
    console.log(`Lighthouse ${runs[0].lighthouseVersion}, ${label}, median of ${runs.length}: performance ${score('performance')} ` +
                `(each run: ${runs.map((lhr) => Math.round(lhr.categories.performance.score * 100)).join(', ')}), ` +
                `accessibility ${score('accessibility')}, best practices ${score('best-practices')} ` +
                `(first contentful paint ${s('first-contentful-paint')}, largest ${s('largest-contentful-paint')}, ` +
                `speed index ${s('speed-index')}, total blocking time ${Math.round(value('total-blocking-time'))} ms, ` +
                `${(value('total-byte-weight') / 1024).toFixed(0)} KiB) (targets: ${targets[label]})`);
    const lhr = runs[Math.floor(runs.length / 2)];
    const held = Object.values(lhr.categories).flatMap((c) => c.auditRefs.filter((r) => r.weight > 0)
      .map((r) => lhr.audits[r.id]).filter((a) => a.score !== null && a.score < 0.9).map((a) => `${c.id}: ${a.id}`));
    if (held.length) console.log(`  held back by: ${held.join(', ')}`);
    const lcp = lhr.audits['largest-contentful-paint-element']?.details?.items?.[0]?.items?.[0]?.node?.snippet;
    if (lcp) console.log(`  largest contentful paint: ${lcp}`);
  }
}

try {
  console.log(`Chromium ${await browser.version()}, ${os.cpus().length} CPUs`);
  if (opt.layerOnly) {
    await layerCost();
  } else if (opt.lighthouseOnly) {
    await lighthouseScores();
  } else {
    await downloads({ width: 1024, height: 800 }, 'a display scale of 1', ' (target: at most 800 KB)');
    await downloads({ width: 1024, height: 800, deviceScaleFactor: 2 }, 'a display scale of 2 (@2x photographs)');
    await startUp();
    await decoding();
    const r = await ride();
    const ref = await reference(r.log);
    const paints = r.log.length;
    console.log(`riding ${r.wall.toFixed(1)} s (speed at the end ${r.speed}, lives left ${r.lives}): ${paints} repaints (${(paints / r.wall).toFixed(1)}/s)`);
    console.log(`  the game page:  main thread busy ${(r.game.task * 1000).toFixed(1)} ms/s (script ${(r.game.script * 1000).toFixed(1)} ms/s)`);
    console.log(`  empty page, same repaints: ${(ref.task * 1000).toFixed(1)} ms/s (script ${(ref.script * 1000).toFixed(1)} ms/s)`);
    await layerCost();
    await lighthouseScores();
  }
} finally {
  await browser.close();
  server.kill();
  fs.rmSync(profile, { recursive: true, force: true });
}
