// The page as a player meets it: served from 127.0.0.1, in Debian's headless Chromium,
// driven by puppeteer-core with real mouse, keyboard and touch events. What shows is
// read from screenshots: the pixels under an element's rectangle (from the face
// catalogue) against its picture's black pixels.
//   node page_test.mjs --site build-web --chromium /usr/bin/chromium [--only NAME]
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import zlib from 'node:zlib';
import puppeteer from 'puppeteer-core';
import { decodePng, parsePbm } from './png.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const repo = path.resolve(here, '../..');
const args = process.argv.slice(2);
const opt = { site: path.join(repo, 'build-web'), chromium: '/usr/bin/chromium', only: null };
for (let i = 0; i < args.length; i++) {
  if (args[i] === '--site') opt.site = args[++i];
  else if (args[i] === '--chromium') opt.chromium = args[++i];
  else if (args[i] === '--only') opt.only = args[++i];
}

const TIMEOUT = 30000;

// ---- the server and the browser ------------------------------------------------------

const servers = [];
async function serve(extra = []) {
  const child = spawn(process.execPath, [path.join(repo, 'frontends/web/serve.mjs'), '--root', opt.site, ...extra],
                      { stdio: ['ignore', 'pipe', 'inherit'] });
  servers.push(child);
  return new Promise((resolve, reject) => {
    child.stdout.once('data', (d) => resolve(String(d).trim()));
    child.once('exit', (code) => reject(new Error(`server exited with ${code}`)));
  });
}

const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'dunaclivo-chromium-'));
const browser = await puppeteer.launch({
  executablePath: opt.chromium,
  headless: true,
  userDataDir: profile,
  args: ['--no-sandbox', '--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
         '--disable-background-networking', '--disable-component-update', '--disable-sync',
         '--autoplay-policy=no-user-gesture-required'],
  // The site's service worker is left to itself: nothing here drives it.
  targetFilter: (target) => target.type() !== 'service_worker',
});

async function cleanUp() {
  await browser.close().catch(() => {});
  for (const s of servers) s.kill();
  fs.rmSync(profile, { recursive: true, force: true });
  for (const dir of copies) fs.rmSync(dir, { recursive: true, force: true });
}

// ---- page helpers ----------------------------------------------------------------

// The page's test hooks (window.dunaclivo), which a player's page never loads.
const withHooks = (page) => page.evaluateOnNewDocument(() => { window.dunaclivoHooks = true; });

async function open(url, { viewport = { width: 1024, height: 800 }, touch = false } = {}) {
  const page = await browser.newPage();
  const problems = [];
  page.on('pageerror', (e) => problems.push(e.message));
  await page.setViewport({ ...viewport, hasTouch: touch, isMobile: touch });
  await withHooks(page);
  await page.goto(url);
  await page.waitForFunction(() => window.dunaclivo && (window.dunaclivo.ready || window.dunaclivo.failed), { timeout: TIMEOUT });
  const failed = await page.evaluate(() => window.dunaclivo.failed);
  if (failed) throw new Error(`page failed to start: ${failed}`);
  page.problems = problems;
  return page;
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const until = (page, fn, arg) => page.waitForFunction(fn, { timeout: TIMEOUT, polling: 10 }, arg);
const state = (page) => page.evaluate(() => window.dunaclivo.state());

async function rectOf(page, name) {
  return page.evaluate((n) => window.dunaclivo.elementRect(n), name);
}

async function clickElement(page, name, button = 'left') {
  const r = await rectOf(page, name);
  await page.mouse.click(r.x + r.width / 2, r.y + r.height / 2, { button });
}

// Two frames on: what the page does on a resize (before the next frame) is done.
const frames = (page) => page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));

// Every repaint asked for has reached the screen.
async function painted(page) {
  await until(page, () => window.dunaclivo.dirty === 0);
  await frames(page);
}

const pbmCache = new Map();
function pbm(name) {
  if (!pbmCache.has(name)) {
    pbmCache.set(name, parsePbm(fs.readFileSync(path.join(repo, 'assets/pictures', name + '.pbm'), 'latin1')));
  }
  return pbmCache.get(name);
}

// How much of a picture's black shows black on screen at an element's rectangle: 1 when
// the picture is drawn there, far less when it is not.
async function blackShare(page, elementName, pictureName = elementName) {
  await painted(page);
  const r = await rectOf(page, elementName);
  const shot = decodePng(await page.screenshot({ clip: r, type: 'png' }));
  const pic = pbm(pictureName);
  let black = 0, dark = 0;
  for (let y = 0; y < Math.min(pic.height, shot.height); y++) {
    for (let x = 0; x < Math.min(pic.width, shot.width); x++) {
      if (!pic.black(x, y)) continue;
      black++;
      const [r0, g0, b0] = shot.pixel(x, y);
      if (r0 + g0 + b0 < 120) dark++;
    }
  }
  return black ? dark / black : 0;
}

async function expectShown(page, element, picture, shown) {
  const share = await blackShare(page, element, picture);
  const label = picture && picture !== element ? `${picture} at ${element}` : element;
  if (shown && share < 0.98) throw new Error(`${label} should show: ${(share * 100).toFixed(0)}% of its black is black`);
  if (!shown && share > 0.8) throw new Error(`${label} should not show: ${(share * 100).toFixed(0)}% of its black is black`);
}

function expect(cond, what) {
  if (!cond) throw new Error(what);
}

async function switchOn(page) {
  await clickElement(page, 'Im_OnOff');
  await until(page, () => window.dunaclivo.state().Acceso === 1);
}

async function play(page) {
  await page.click('#splash button');
  await until(page, () => document.activeElement === document.getElementById('face'));
}

// A right click on the case near its top-left corner; returns once the menu is up.
async function openMenu(page) {
  const face = await page.$eval('#face', (c) => c.getBoundingClientRect().toJSON());
  await page.mouse.click(face.x + 20, face.y + 20, { button: 'right' });
  await page.waitForSelector('#menu');
}

// ---- the cases -------------------------------------------------------------------

const url = await serve();
const cases = [];
const test = (name, fn) => cases.push({ name, fn });

test('the splash comes up alone, centred, the case off the page', async () => {
  const page = await open(url);
  const splash = await page.$eval('#splash', (b) => {
    const r = b.getBoundingClientRect();
    return { x: r.x, y: r.y, w: r.width, h: r.height, hidden: b.hidden };
  });
  const face = await page.$eval('#face', (c) => c.getBoundingClientRect().right);
  expect(!splash.hidden, 'the splash is hidden');
  expect(Math.abs(splash.x + splash.w / 2 - 512) <= 1 && Math.abs(splash.y + splash.h / 2 - 400) <= 1,
         `the splash is not centred: ${JSON.stringify(splash)}`);
  expect(face <= 0, `the case shows at x < ${face}`);
  expect(await page.evaluate(() => window.dunaclivo.keyboardOwner()) === 'splash', 'the splash does not have the keyboard');
  const texts = await page.$$eval('#splash .client > *', (els) => els.map((e) => e.textContent).filter(Boolean));
  expect(texts.includes('- PLAY -') && texts.some((t) => t.startsWith('Version ')), `splash texts: ${texts}`);
  // F1 on the splash opens nothing.
  await page.keyboard.press('F1');
  expect(!(await page.$('#about')), 'F1 on the splash opened the about window');
  await page.close();
});

test('Return, Enter and Space on the splash press PLAY; Escape and Shift+Return do not', async () => {
  // keys pressed, whether PLAY is pressed
  const cases = [
    [['Escape'], false],
    [['Shift+Enter'], false],
    [['Enter'], true],
    [['NumpadEnter'], true],
    [['Space'], true],
  ];
  for (const [keys, plays] of cases) {
    const page = await open(url);
    for (const key of keys) {
      const [mod, k] = key.includes('+') ? key.split('+') : [null, key];
      if (mod) await page.keyboard.down(mod);
      await page.keyboard.press(k);
      if (mod) await page.keyboard.up(mod);
    }
    if (plays) {
      await until(page, () => document.getElementById('splash').hidden && window.dunaclivo.keyboardOwner() === 'game')
        .catch(() => { throw new Error(`${keys} did not press PLAY`); });
    } else {
      await sleep(200);
      expect(!(await page.$eval('#splash', (b) => b.hidden)), `${keys} pressed PLAY`);
    }
    await page.close();
  }
});

test('the loading view is there at once and the splash is up before the sounds have arrived', async () => {
  // The game's WebAssembly held back 1.5 s and the sounds 3 s.
  const slowUrl = await serve(['--delay', 'dunaclivo.wasm=1500', '--delay', 'SOUND/=3000']);
  const page = await browser.newPage();
  await page.setViewport({ width: 1024, height: 800 });
  await withHooks(page);
  let sounds = 0;
  page.on('response', (r) => { if (new URL(r.url()).pathname.startsWith('/SOUND/')) sounds++; });
  await page.goto(slowUrl, { waitUntil: 'domcontentloaded' });
  const loading = await page.$eval('#loading', (l) => ({ hidden: l.hidden, area: l.offsetWidth * l.offsetHeight }));
  expect(!loading.hidden && loading.area > 0, `no loading view at first: ${JSON.stringify(loading)}`);
  expect(!(await page.$('#splash')) || await page.$eval('#splash', (b) => getComputedStyle(b).visibility === 'hidden'),
         'the splash is up before the game is');
  await until(page, () => { const b = document.getElementById('splash'); return b && getComputedStyle(b).visibility === 'visible'; });
  expect(sounds === 0, `the splash came up after ${sounds} sound files`);
  expect(await page.$eval('#loading', (l) => l.hidden), 'the loading view stays over the splash');
  // PLAY while the sounds are still on their way: the case comes once they are in.
  await page.click('#splash button');
  expect(!(await page.$eval('#loading', (l) => l.hidden)), 'PLAY before the sounds shows no loading view');
  await until(page, () => window.dunaclivo.ready && document.getElementById('splash').hidden);
  expect(sounds > 0 && await page.$eval('#loading', (l) => l.hidden), 'the case came before the sounds');
  const face = await page.$eval('#face', (c) => c.getBoundingClientRect().toJSON());
  expect(face.y === 0 && face.x > 0, `the case is at ${face.x}, ${face.y}`);
  await page.close();
});

test('a part that cannot be loaded is named in the page, with a way to try again', async () => {
  const parts = [
    ['--missing', 'dunaclivo.wasm'],
    ['--broken', 'dunaclivo.wasm'],
    ['--missing', 'dunaclivo.js'],
    ['--missing', 'pictures/Im_Moto2.pbm'],
  ];
  for (const [how, file] of parts) {
    const badUrl = await serve([how, file]);
    const page = await browser.newPage();
    await withHooks(page);
    await page.goto(badUrl);
    const shown = () => until(page, () => { const f = document.getElementById('failure'); return f && !f.hidden; });
    await shown();
    const text = await page.$eval('#failure', (f) => f.innerText);
    expect(text.includes(file), `${how} ${file}: the page says ${JSON.stringify(text)}`);
    expect(await page.evaluate(() => document.activeElement.id) === 'failure-retry', `${how} ${file}: Try again lacks the keyboard`);
    const reloaded = page.waitForNavigation();
    await page.keyboard.press('Enter');
    await reloaded;
    await shown();
    await page.close();
  }
});

test('PLAY shows the case centred at the top and gives it the keyboard', async () => {
  const page = await open(url);
  await play(page);
  const r = await page.$eval('#face', (c) => c.getBoundingClientRect().toJSON());
  expect(await page.$eval('#splash', (b) => b.hidden), 'the splash stays after PLAY');
  expect(r.y === 0 && Math.abs(r.x - Math.trunc((1024 - 465) / 2)) <= 1, `the case is at ${r.x}, ${r.y}`);
  // The switched-off LCD: no idle segments.
  await expectShown(page, 'Im_GameOver', 'Im_GameOver', false);
  // A narrower page centres the case again; one twice the case's size doubles it, and
  // the about window then comes up at the page's top-left corner with nothing scrolled.
  await page.setViewport({ width: 700, height: 800 });
  await until(page, () => document.getElementById('face').getBoundingClientRect().x === Math.trunc((700 - 465) / 2));
  await page.setViewport({ width: 1000, height: 1500 });
  await until(page, () => window.dunaclivo.scale === 2);
  const twice = await page.$eval('#face', (c) => ({ ...c.getBoundingClientRect().toJSON(), backing: c.width }));
  expect(twice.width === 930 && twice.backing === 930 && twice.x === 2 * Math.trunc((500 - 465) / 2),
         `at a scale of 2 the case is ${JSON.stringify(twice)}`);
  await page.keyboard.press('F1');
  await until(page, () => { const a = document.getElementById('about'); return a && !a.hidden; });
  const about = await page.$eval('#about', (b) => b.getBoundingClientRect().toJSON());
  expect(about.x === 0 && about.y === 0, `the about window is at ${about.x}, ${about.y}`);
  await page.close();
});

test('the case follows a left drag on its face, not one on ON/OFF', async () => {
  const page = await open(url);
  await play(page);
  const where = () => page.$eval('#face', (c) => c.getBoundingClientRect().toJSON());
  const drag = async (name, dx, dy) => {
    const r = await rectOf(page, name);
    const x = r.x + r.width / 2, y = r.y + r.height / 2;
    await page.mouse.move(x, y);
    await page.mouse.down();
    for (let i = 1; i <= 4; i++) await page.mouse.move(x + (dx * i) / 4, y + (dy * i) / 4);
    await page.mouse.up();
  };
  const start = await where();
  await drag('Sh_Su', 40, 25);
  const moved = await where();
  expect(moved.x === start.x + 40 && moved.y === start.y + 25, `the case went from ${start.x},${start.y} to ${moved.x},${moved.y}`);
  await drag('Im_OnOff', -30, 20);
  const still = await where();
  expect(still.x === moved.x && still.y === moved.y, 'a drag on ON/OFF moved the case');
  expect((await state(page)).Acceso === 0, 'a press on ON/OFF released away from it switched the power');
  await page.close();
});

test('a hold whose release the page never hears of ends at the next move, with no click', async () => {
  const page = await open(url);
  await play(page);
  const cdp = await page.target().createCDPSession();
  const mouse = (type, x, y, buttons) => cdp.send('Input.dispatchMouseEvent',
    { type, x, y, button: type === 'mouseMoved' ? 'none' : 'left', buttons, clickCount: 1 });
  const look = () => page.evaluate(() => ({
    sound: window.dunaclivo.visible('Im_Sound'), state: window.dunaclivo.state(),
    face: document.getElementById('face').getBoundingClientRect().toJSON(), hint: document.getElementById('face').title,
  }));
  // SOUND held down: its pressed look.
  const r = await rectOf(page, 'Im_Sound');
  await mouse('mousePressed', r.x + 5, r.y + 5, 1);
  const held = await look();
  expect(!held.sound, 'SOUND does not look pressed');
  // The button is let go outside the browser: the next move the page sees has it up.
  await mouse('mouseMoved', 1000, 780, 0);
  const after = await look();
  expect(after.sound, 'SOUND kept its pressed look after its release outside');
  expect(after.state.Suono === held.state.Suono, 'the release outside clicked SOUND');
  // The face neither follows the pointer nor has a hold: back over the face, the case
  // stays where it is and shows its hints again.
  const on = await rectOf(page, 'Im_OnOff');
  await mouse('mouseMoved', on.x + 3, on.y + 3, 0);
  const back = await look();
  expect(back.face.x === held.face.x && back.face.y === held.face.y, 'the case followed the pointer with the button up');
  const hint = await page.evaluate(() => window.dunaclivo.elementHint('Im_OnOff'));
  expect(back.hint === hint && hint, `over ON/OFF the hint is ${JSON.stringify(back.hint)}, not ${JSON.stringify(hint)}`);
  await page.close();
});

test('ON/OFF switches the hand-held on and off', async () => {
  const page = await open(url);
  await play(page);
  await switchOn(page);
  for (const e of ['Im_GameOver', 'Im_Cruscotto', 'Im_Num00']) await expectShown(page, e, e, true);
  await clickElement(page, 'Im_OnOff');
  await until(page, () => window.dunaclivo.state().Acceso === 0);
  for (const e of ['Im_GameOver', 'Im_Cruscotto', 'Im_Num00']) await expectShown(page, e, e, false);
  await page.close();
});

test('CTRL starts a game: the level display and the start lights, then riding', async () => {
  const page = await open(url);
  await play(page);
  await switchOn(page);
  await page.keyboard.press('Control');
  await until(page, () => window.dunaclivo.state().In_Gioco === 1);
  await expectShown(page, 'Im_Moto2', 'Im_Moto2', true);
  await until(page, () => window.dunaclivo.visible('Im_Semaforo1'));
  for (const e of ['Im_Semaforo1', 'Im_Semaforo2', 'Im_Semaforo3']) await expectShown(page, e, e, true);
  await expectShown(page, 'Im_NumPos2', 'Im_NumL', true);
  await expectShown(page, 'Im_NumPos3', 'Im_NumM', true);
  await expectShown(page, 'Im_NumPos4', 'Im_Num1', true);
  await until(page, () => window.dunaclivo.state().Timer_Pista === 1);
  await expectShown(page, 'Im_Semaforo1', 'Im_Semaforo1', false);
  await expectShown(page, 'Im_Speed1', 'Im_Speed1', true);
  await page.close();
});

async function riding(page) {
  await play(page);
  await switchOn(page);
  await page.keyboard.press('Control');
  await until(page, () => window.dunaclivo.state().Timer_Pista === 1);
}

test('a held arrow moves the bike one lane', async () => {
  const page = await open(url);
  await riding(page);
  // Held: one press, then the browser's repeats (keydown with repeat set), one release.
  await page.keyboard.down('ArrowLeft');
  for (let i = 0; i < 5; i++) await page.keyboard.down('ArrowLeft');
  const held = await state(page);
  await page.keyboard.up('ArrowLeft');
  expect(held.Corsia === 1, `lane ${held.Corsia} after a held LEFT from lane 2`);
  await expectShown(page, 'Im_Moto1', 'Im_Moto1', true);
  await expectShown(page, 'Im_Moto2', 'Im_Moto2', false);
  await page.keyboard.down('ArrowRight');
  for (let i = 0; i < 5; i++) await page.keyboard.down('ArrowRight');
  await page.keyboard.up('ArrowRight');
  expect((await state(page)).Corsia === 2, 'a held RIGHT from lane 1 did not stop in lane 2');
  await page.close();
});

test('a held CTRL collects the wrench beside the bike', async () => {
  const page = await open(url);
  await riding(page);
  // CTRL goes down once and stays down: the game repeats its press meanwhile. A wrench
  // comes only to a bike that has lost a life, 10 to 45 s into its ride: the test lets
  // the first opponent hit, then steers clear of the front row, takes the fuel pumps on
  // its way and, when a wrench shows, moves to its side; the next repeat collects it.
  await page.keyboard.down('Control');
  const look = () => page.evaluate(() => {
    const d = window.dunaclivo, s = d.state();
    return { riding: s.Timer_Pista === 1, lane: s.Corsia, lives: s.Vite,
             front: [0, d.visible('Im_Avv11'), d.visible('Im_Avv12'), d.visible('Im_Avv13')],
             wrench: d.visible('Im_Chiave1') ? 1 : d.visible('Im_Chiave2') ? 3 : 0,
             pump: d.visible('Im_Pompa1') ? 1 : d.visible('Im_Pompa2') ? 3 : 0 };
  });
  const deadline = Date.now() + 200000;
  let seen = null, collected = false;
  while (!collected && Date.now() < deadline) {
    const v = await look();
    if (v.wrench && !seen) seen = v;
    if (seen && !v.wrench) {
      collected = v.lives === seen.lives + 1 && v.lane === seen.wrench;
      seen = null;
      continue;
    }
    if (!v.riding || v.lives === 4) continue;
    const goal = v.wrench || v.pump;
    let want = goal && !v.front[goal] ? goal : v.lane;
    if (v.front[want]) want = [1, 2, 3].find((l) => !v.front[l]) || want;
    if (want !== v.lane) {
      const key = want < v.lane ? 'ArrowLeft' : 'ArrowRight';
      await page.keyboard.down(key);
      await page.keyboard.up(key);
    }
  }
  await page.keyboard.up('Control');
  expect(collected, 'no wrench was collected while CTRL was held');
  await page.close();
});

test('a held CTRL repeats on the game\'s clock, the browser\'s own repeats dropped, until the keyboard is lost', async () => {
  const page = await open(url);
  await play(page);
  // Switched off, nothing else wakes the game's timer: every wake now is START's repeat.
  const wakes = () => page.evaluate(() => window.dunaclivo.wakes.slice());
  await sleep(200);
  const before = (await wakes()).length;
  const pressedAt = await page.evaluate(() => window.dunaclivo.gameNow());
  await page.keyboard.down('Control');
  // The browser's own repeats (keydown with repeat set) for 300 ms: none starts the delay again.
  for (let i = 0; i < 6; i++) {
    await sleep(50);
    await page.keyboard.down('Control');
  }
  await until(page, (n) => window.dunaclivo.wakes.length >= n + 12, before);
  const dues = (await wakes()).slice(before);
  const delay = dues[0] - pressedAt;
  expect(delay >= 499 && delay < 650, `the first repeat came ${delay} ms after the press`);
  // The interval counts from the first repeat's delivery, then from each due time.
  const steps = dues.slice(1).map((d, i) => d - dues[i]);
  expect(steps[0] >= 33 && steps[0] < 66 && steps.slice(1).every((s) => s > 0 && s % 33 === 0),
         `repeats ${steps.join(', ')} ms apart, not every 33 ms`);
  // The menu takes the keyboard: CTRL's release will not come back, so it stops repeating.
  await openMenu(page);
  await sleep(100);
  const lost = (await wakes()).length;
  await sleep(300);
  const after = (await wakes()).length;
  expect(after === lost, `${after - lost} repeats after the menu took the keyboard`);
  await page.keyboard.up('Control');
  await page.close();
});

test('a hidden page stands still and its sound is suspended; shown again, it goes on', async () => {
  const page = await open(url);
  await riding(page);
  await until(page, () => window.dunaclivo.audioState() === 'running');
  const look = () => page.evaluate(() => {
    const d = window.dunaclivo;
    return { state: d.state(), shown: d.shown(), ticks: d.ticks, clock: d.gameNow(), audio: d.audioState() };
  });
  // Another tab comes to the front for 15 s: lives, score, lights and every segment stay
  // as they were, no tick is delivered and the game's clock does not move.
  const other = await browser.newPage();
  await other.bringToFront();
  await until(page, () => document.visibilityState === 'hidden');
  const hidden = await look();
  await new Promise((r) => setTimeout(r, 15000));
  const later = await look();
  expect(JSON.stringify(later.state) === JSON.stringify(hidden.state), `the game moved while hidden: ${JSON.stringify(hidden.state)} -> ${JSON.stringify(later.state)}`);
  expect(JSON.stringify(later.shown) === JSON.stringify(hidden.shown), 'the face changed while hidden');
  expect(later.ticks === hidden.ticks, `${later.ticks - hidden.ticks} timer wakes while hidden`);
  expect(later.clock === hidden.clock, `the game's clock moved ${later.clock - hidden.clock} ms while hidden`);
  expect(later.audio === 'suspended', `the sound is ${later.audio} while hidden`);
  // Back in front: the sound resumes and the ride goes on from where it stood.
  await page.bringToFront();
  await other.close();
  await until(page, () => document.visibilityState === 'visible' && window.dunaclivo.audioState() === 'running');
  await until(page, (t) => window.dunaclivo.ticks > t, hidden.ticks);
  const back = await look();
  expect(back.state.In_Gioco === 1 && back.clock - hidden.clock < 15000,
         `after showing again the clock is ${back.clock - hidden.clock} ms on: ${JSON.stringify(back.state)}`);
  await page.close();
});

test('a right click opens the menu at the pointer; F1 opens the about window once', async () => {
  const page = await open(url);
  await play(page);
  const r = await rectOf(page, 'Im_Sound');
  const at = { x: Math.round(r.x + 3), y: Math.round(r.y + 3) };
  await page.mouse.click(at.x, at.y, { button: 'right' });
  const menu = await page.$eval('#menu', (m) => ({ ...m.getBoundingClientRect().toJSON(), text: m.innerText }));
  expect(Math.abs(menu.x - at.x) <= 1 && Math.abs(menu.y - at.y) <= 1, `the menu is at ${menu.x}, ${menu.y}, not ${at.x}, ${at.y}`);
  expect(/About\.\.\.\s+F1/.test(menu.text) && /Exit/.test(menu.text), `menu reads ${menu.text}`);
  // The case button took the release: its picture is back.
  expect(await page.evaluate(() => window.dunaclivo.visible('Im_Sound')), 'SOUND kept its pressed look');
  await page.keyboard.press('Escape');
  expect(!(await page.$('#menu')), 'Escape left the menu open');
  await page.click('#face');
  await page.keyboard.press('F1');
  await until(page, () => { const a = document.getElementById('about'); return a && !a.hidden; });
  const about = await page.$eval('#about', (b) => ({ ...b.getBoundingClientRect().toJSON(), text: b.innerText }));
  expect(about.x === 0 && about.y === 0, `the about window is at ${about.x}, ${about.y}`);
  expect(about.text.includes('This is my profile...'), 'the about window lacks its texts');
  expect(await page.evaluate(() => window.dunaclivo.keyboardOwner()) === 'about', 'the about window lacks the keyboard');
  // F1 again, now in the about window: it never reaches the game.
  const keys = await page.evaluate(() => window.dunaclivo.gameKeys.slice());
  expect(keys[keys.length - 1] === 112, `the game's F1 is not among the keys it was handed: ${keys}`);
  await page.keyboard.press('F1');
  await frames(page);
  const later = await page.evaluate(() => window.dunaclivo.gameKeys.slice());
  expect(later.length === keys.length, `keys handed to the game from the about window: ${later.slice(keys.length)}`);
  expect((await page.$$('#about')).length === 1, 'a second about window');
  // The about window has no default button: Return leaves it up; Escape closes it and
  // gives the game back the keyboard.
  await page.keyboard.press('Enter');
  expect(!(await page.$eval('#about', (b) => b.hidden)), 'Return closed the about window');
  await page.keyboard.press('Escape');
  await until(page, () => document.getElementById('about').hidden && window.dunaclivo.keyboardOwner() === 'game');
  // Shift+F1 in the game is no shortcut.
  await page.click('#face');
  await page.keyboard.down('Shift');
  await page.keyboard.press('F1');
  await page.keyboard.up('Shift');
  expect(await page.$eval('#about', (b) => b.hidden), 'Shift+F1 showed the about window');
  await page.close();
});

test('the menu answers the arrows, Home, End and Return', async () => {
  const page = await open(url);
  await play(page);
  await openMenu(page);
  const items = await page.$$eval('#menu .item', (rows) => rows.map((r) => r.innerText.split(/\s/)[0]));
  // The mnemonics the game names are underlined: Exit's x, no other letter.
  const labels = await page.$$eval('#menu .item', (rows) => rows.map((r) => r.firstChild.innerHTML));
  const marked = labels.filter((l) => l.includes('<u>'));
  expect(JSON.stringify(marked) === '["E<u>x</u>it"]', `underlined: ${JSON.stringify(marked)}`);
  // A letter that is no mnemonic chooses nothing.
  await page.keyboard.press('e');
  expect(!!(await page.$('#menu')) && !(await page.evaluate(() => window.dunaclivo.ended)), 'e chose an item');
  const highlighted = () => page.$eval('#menu', (m) => [...m.querySelectorAll('.item')].findIndex((r) => r.classList.contains('active')));
  const steps = [
    ['ArrowDown', 0], ['ArrowDown', 1], ['ArrowUp', 0], ['ArrowUp', items.length - 1],
    ['ArrowDown', 0], ['End', items.length - 1], ['Home', 0],
  ];
  for (const [key, expected] of steps) {
    await page.keyboard.press(key);
    const at = await highlighted();
    expect(at === expected, `after ${key} item ${at} is highlighted, not ${expected} (${items})`);
  }
  const about = items.findIndex((t) => t.startsWith('About'));
  expect(about >= 0, `no About item in ${items}`);
  for (let i = 0; i < about; i++) await page.keyboard.press('ArrowDown');
  await page.keyboard.press('Enter');
  await until(page, () => { const a = document.getElementById('about'); return a && !a.hidden; });
  expect(!(await page.$('#menu')), 'the menu stayed open after Return');
  await page.close();
});

test('Exit in the menu (its mnemonic x) ends the game in the middle of a ride', async () => {
  const page = await open(url);
  await riding(page);
  await openMenu(page);
  await page.keyboard.press('x');
  await until(page, () => window.dunaclivo.ended === true);
  expect(await page.evaluate(() => window.dunaclivo.state()) === null, 'the game still runs after Exit');
  expect(!(await page.evaluate(() => window.dunaclivo.timerArmed())), 'the browser timer is still armed after Exit');
  // A plain end view, nothing else, and Play again (it has the keyboard) starts afresh.
  const seen = await page.evaluate(() => [...document.querySelectorAll('body > *, #desk > *')]
    .filter((e) => e.id !== 'desk' && e.tagName !== 'SCRIPT' && e.tagName !== 'NOSCRIPT' && e.getClientRects().length > 0)
    .map((e) => e.id || e.className));
  expect(JSON.stringify(seen) === '["ended"]', `after Exit the page shows ${JSON.stringify(seen)}`);
  expect(await page.evaluate(() => document.activeElement.id) === 'play-again', 'Play again lacks the keyboard');
  const again = page.waitForNavigation();
  await page.keyboard.press('Enter');
  await again;
  await page.waitForFunction(() => window.dunaclivo && window.dunaclivo.ready, { timeout: TIMEOUT });
  await play(page);
  expect((await state(page)).Acceso === 0, 'the game after Play again is not a fresh one');
  await page.close();
});

test('the documents open in a new tab', async () => {
  const page = await open(url);
  await play(page);
  await page.click('#face');
  const opened = new Promise((resolve) => browser.once('targetcreated', resolve));
  await page.keyboard.press('F2');
  const target = await opened;
  expect(/\/readme\.txt$/.test(target.url()), `F2 opened ${target.url()}`);
  const tab = await target.page();
  if (tab) await tab.close();
  await page.close();
});

// The game's output level sampled every few ms for that long; the number of sounds
// heard (a level rising out of silence) and the loudest level.
// heard (a level rising out of silence), the loudest level, and for how many ms of it
// the track ran (a traffic step, with its tick, comes every few hundred ms).
async function listen(page, ms) {
  const got = await page.evaluate((span) => new Promise((resolve) => {
    const samples = [], t0 = performance.now();
    const step = () => {
      samples.push([performance.now(), window.dunaclivo.level(), window.dunaclivo.state().Timer_Pista]);
      if (performance.now() - t0 < span) setTimeout(step, 4); else resolve(samples);
    };
    step();
  }), ms);
  let sounds = 0, riding = 0;
  got.forEach(([t, v, track], i) => {
    if (v > 0.02 && (i === 0 || got[i - 1][1] < 0.001)) sounds++;
    if (i > 0 && track) riding += t - got[i - 1][0];
  });
  return { sounds, peak: Math.max(...got.map((g) => g[1])), riding };
}

test('the game sounds through the page: the tick on every traffic step; nothing with SOUND off', async () => {
  const page = await open(url);
  await play(page);
  await switchOn(page);
  await page.keyboard.press('Control');   // the start tune
  await page.waitForFunction(() => window.dunaclivo.audioState() === 'running' && window.dunaclivo.level() > 0.05,
                             { timeout: TIMEOUT, polling: 10 });
  // Riding, once the start lights' sound is over: the tick is played again on each traffic
  // step, from its start once it has played to its end.
  await until(page, () => window.dunaclivo.state().Timer_Pista === 1);
  await until(page, () => window.dunaclivo.level() === 0);
  const on = await listen(page, 5000);
  expect(on.sounds >= 5, `${on.sounds} sounds heard in 5 s, ${on.riding} ms of it riding`);
  // SOUND off: 5 s of the same ride, where the ticks or a crash would sound, are silent.
  await clickElement(page, 'Im_Sound');
  await until(page, () => window.dunaclivo.state().Suono === 0);
  await until(page, () => window.dunaclivo.level() === 0);
  const off = await listen(page, 5000);
  expect(off.riding >= 1500, `the track ran only ${off.riding} ms of the 5 s with SOUND off`);
  expect(off.peak === 0, `with SOUND off the output reached ${off.peak}`);
  await page.close();
});

test('a missing sound gives its error text once per text and the game goes on', async () => {
  const missingUrl = await serve(['--missing', 'SOUND/SEMAFORO.WAV']);
  const page = await open(missingUrl);
  await play(page);
  await switchOn(page);
  await page.keyboard.press('Control');
  await until(page, () => window.dunaclivo.errors.length >= 1);
  const text = await page.evaluate(() => window.dunaclivo.errors[0]);
  expect(text === 'System error : No such file or directory.', `error text: ${text}`);
  const box = await page.$eval('.errorbox', (b) => b.innerText);
  expect(box.includes('Dunaclivo') && box.includes(text), `error box reads ${box}`);
  expect((await page.evaluate(() => window.dunaclivo.keyboardOwner())).includes('errorbox'), 'the new box lacks the keyboard');
  // The level display came before the failing sound; the step repeats one interval on.
  await expectShown(page, 'Im_NumPos2', 'Im_NumL', true);
  // The player clicks back into the game, away from the box.
  const face = await page.$eval('#face', (c) => c.getBoundingClientRect().toJSON());
  await page.mouse.click(face.x + 10, face.y + 10);
  await until(page, () => window.dunaclivo.errors.length >= 2);
  expect((await page.$$('.errorbox')).length === 1, 'a second box for the same text');
  expect(await page.evaluate(() => window.dunaclivo.keyboardOwner()) === 'game', 'the repeat took the keyboard');
  // Closed while the step still fails: the next failure opens a box again, with the keyboard.
  await page.click('.errorbox .client button');
  const closedAt = await page.evaluate(() => window.dunaclivo.errors.length);
  await until(page, (n) => window.dunaclivo.errors.length > n, closedAt);
  expect((await page.$$('.errorbox')).length === 1, 'the same error after its box was closed opened no box');
  expect((await page.evaluate(() => window.dunaclivo.keyboardOwner())).includes('errorbox'), 'the reopened box lacks the keyboard');
  // The about window, coming up where the player has moved the box, comes up under it.
  const bar = await page.$eval('.errorbox .caption', (c) => c.getBoundingClientRect().toJSON());
  await page.mouse.move(bar.x + 10, bar.y + bar.height / 2);
  await page.mouse.down();
  await page.mouse.move(20, 20, { steps: 4 });
  await page.mouse.up();
  await page.mouse.click(face.x + face.width - 10, face.y + 10);
  await page.keyboard.press('F1');
  await until(page, () => { const a = document.getElementById('about'); return a && !a.hidden; });
  const above = await page.$eval('.errorbox', (b) => {
    const r = b.getBoundingClientRect();
    const hit = document.elementFromPoint(r.x + r.width / 2, r.y + r.height / 2);
    return { r: r.toJSON(), onTop: !!hit && b.contains(hit), overAbout: r.y < document.getElementById('about').getBoundingClientRect().bottom };
  });
  expect(above.overAbout, `the box was not moved over the about window: ${JSON.stringify(above.r)}`);
  expect(above.onTop, 'the about window came up over the error box');
  await page.click('#about .close');
  // The game still answers: ON/OFF switches it off, and the effect channel, whose last
  // open failed, reports its own text in a second box.
  await clickElement(page, 'Im_OnOff');
  await until(page, () => window.dunaclivo.state().Acceso === 0);
  const texts = await page.$$eval('.errorbox .message', (ms) => ms.map((m) => m.textContent));
  expect(JSON.stringify(texts) === JSON.stringify([text, 'No MCI device open.']), `boxes: ${texts}`);
  for (let i = 0; i < 2; i++) await page.click('.errorbox .client button');
  expect((await page.$$('.errorbox')).length === 0, 'OK left a box open');
  await page.close();
});

test('a sound missing at start shows its error box over the splash, and PLAY still plays', async () => {
  const missingUrl = await serve(['--missing', 'SOUND/INIZIO.WAV']);
  const page = await open(missingUrl);
  await until(page, () => window.dunaclivo.errors.length >= 1 && !!document.querySelector('.errorbox'));
  const onTop = await page.$eval('.errorbox', (b) => {
    const r = b.getBoundingClientRect();
    const hit = document.elementFromPoint(r.x + r.width / 2, r.y + r.height / 2);
    return !!hit && b.contains(hit);
  });
  expect(onTop, 'the error box is hidden under another window');
  expect(!(await page.$eval('#splash', (s) => s.hidden)), 'the splash did not come up');
  await page.click('.errorbox .client button');
  expect((await page.$$('.errorbox')).length === 0, 'OK left the box open');
  await play(page);
  expect(!(await page.$eval('#main', (m) => m.hidden)), 'PLAY did not show the case');
  await page.close();
});

test('on a phone in portrait the case fills the width, and touches play it', async () => {
  const page = await open(url, { viewport: { width: 390, height: 844, deviceScaleFactor: 3 }, touch: true });
  await page.tap('#splash button');
  await until(page, () => !document.getElementById('main').hidden && document.getElementById('splash').hidden);
  const fit = await page.evaluate(() => {
    const c = document.getElementById('face');
    const r = c.getBoundingClientRect();
    return { r: r.toJSON(), backing: c.width, css: r.width, dpr: devicePixelRatio, scale: window.dunaclivo.scale };
  });
  expect(fit.r.x >= 0 && fit.r.right <= 390 && fit.r.bottom <= 844, `the case does not fit: ${JSON.stringify(fit.r)}`);
  expect(fit.r.width >= 0.9 * 390, `the case is ${fit.r.width} CSS px wide on a 390 px screen`);
  // One canvas pixel per device pixel, whatever the scale.
  expect(fit.backing === Math.floor(465 * fit.scale) && Math.abs(fit.css * fit.dpr - fit.backing) < 0.01,
         `the canvas is not at the device's pixels: ${JSON.stringify(fit)}`);
  const centre = async (name) => {
    const r = await rectOf(page, name);
    return [r.x + r.width / 2, r.y + r.height / 2];
  };
  await page.touchscreen.tap(...(await centre('Im_OnOff')));
  await until(page, () => window.dunaclivo.state().Acceso === 1);
  await page.touchscreen.tap(...(await centre('Im_Start')));
  await until(page, () => window.dunaclivo.state().In_Gioco === 1);
  await page.close();
});

// A copy of the site's files in a folder of its own, for a test that changes them.
function siteCopy() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'dunaclivo-site-'));
  copies.push(dir);
  for (const name of fs.readdirSync(opt.site)) {
    const from = path.join(opt.site, name);
    if (['page', 'pictures', 'SOUND', 'icons'].includes(name) ||
        /^(index\.html|page\.js|page\.css|sw\.js|manifest\.webmanifest|dunaclivo\.(js|wasm)|readme\.txt|whatsnew\.txt)$/.test(name)) {
      fs.cpSync(from, path.join(dir, name), { recursive: true });
    }
  }
  return dir;
}
const copies = [];

test('the page is installable: a web app manifest with its icons, and a service worker', async () => {
  const page = await open(url);
  await until(page, () => navigator.serviceWorker.getRegistration().then((r) => !!(r && r.active)));
  const cdp = await page.target().createCDPSession();
  const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
  expect(installabilityErrors.length === 0, `not installable: ${JSON.stringify(installabilityErrors)}`);
  const manifest = await cdp.send('Page.getAppManifest');
  expect(manifest.errors.length === 0, `manifest errors: ${JSON.stringify(manifest.errors)}`);
  await page.close();
});

test('after a first visit the game plays offline; a new version served replaces the cached one', async () => {
  const dir = siteCopy();
  const first = await serve(['--root', dir]);
  const server = servers[servers.length - 1];
  const port = new URL(first).port;
  const page = await open(first);
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: TIMEOUT });
  const cached = await page.evaluate(() => caches.keys());
  // The test's own hooks are no part of the site: fetched once through the worker, they
  // are kept for offline use as any other file of the site would be.
  await page.evaluate(() => fetch('page/hooks.js'));
  // The server goes away: the page reloads and plays from the cache.
  await new Promise((r) => { server.once('exit', r); server.kill(); });
  await page.reload();
  await page.waitForFunction(() => window.dunaclivo && (window.dunaclivo.ready || window.dunaclivo.failed), { timeout: TIMEOUT });
  expect(await page.evaluate(() => window.dunaclivo.ready), 'the page did not start offline');
  await play(page);
  await switchOn(page);
  await page.keyboard.press('Control');
  await until(page, () => window.dunaclivo.state().In_Gioco === 1);
  // A new version on the same address: its files replace the cached ones, and only its
  // cache is left.
  fs.appendFileSync(path.join(dir, 'whatsnew.txt'), '\nA version made by the test.\n');
  const made = spawn(process.execPath, [path.join(repo, 'frontends/web/make_sw.mjs'), path.join(repo, 'frontends/web/sw.js'), dir]);
  await new Promise((r) => made.once('exit', r));
  await serve(['--root', dir, '--port', port]);
  await page.reload();
  await until(page, (old) => caches.keys().then((k) => k.length === 1 && k[0] !== old), cached[0]);
  await page.reload();
  await page.waitForFunction(() => window.dunaclivo && window.dunaclivo.ready, { timeout: TIMEOUT });
  const text = await page.evaluate(() => fetch('whatsnew.txt').then((r) => r.text()));
  expect(text.includes('A version made by the test.'), 'the cached whatsnew.txt is the old one');
  await page.close();
});

// One answer of a server to a GET with that Accept-Encoding: its headers and its body
// decoded as its Content-Encoding says.
function fetchRaw(base, file, acceptEncoding) {
  return new Promise((resolve, reject) => {
    http.get(new URL(file, base), { headers: { 'Accept-Encoding': acceptEncoding } }, (res) => {
      const parts = [];
      res.on('data', (d) => parts.push(d));
      res.on('end', () => {
        const raw = Buffer.concat(parts), enc = res.headers['content-encoding'];
        const body = enc === 'br' ? zlib.brotliDecompressSync(raw) : enc === 'gzip' ? zlib.gunzipSync(raw) : raw;
        resolve({ headers: res.headers, sent: raw.length, body });
      });
    }).on('error', reject);
  });
}

test('the server sends the files compressed when the browser takes it', async () => {
  const base = await serve();
  const answers = [
    // Accept-Encoding, file, the encoding expected
    ['gzip, deflate, br', 'dunaclivo.wasm', 'br'],
    ['gzip, deflate', 'dunaclivo.wasm', 'gzip'],
    ['gzip;q=0, br;q=0', 'page.js', undefined],
    ['', 'SOUND/INIZIO.WAV', undefined],
    ['gzip', 'SOUND/INIZIO.WAV', 'gzip'],
    ['gzip, br', 'pictures/Im_ACL.jpg', undefined],
  ];
  for (const [accept, file, expected] of answers) {
    const a = await fetchRaw(base, file, accept);
    const bytes = fs.readFileSync(path.join(opt.site, file));
    expect(a.headers['content-encoding'] === expected, `${file} for "${accept}" came as ${a.headers['content-encoding']}`);
    expect(a.body.equals(bytes), `${file} for "${accept}" is not the file once decoded`);
    expect(/Accept-Encoding/i.test(a.headers.vary || ''), `${file}: no Vary: Accept-Encoding`);
    if (expected) expect(a.sent < bytes.length, `${file} compressed is ${a.sent} bytes, the file ${bytes.length}`);
  }
  // The browser takes the compressed game and plays it.
  const page = await browser.newPage();
  const encodings = new Map();
  page.on('response', (r) => encodings.set(new URL(r.url()).pathname, r.headers()['content-encoding']));
  await withHooks(page);
  await page.goto(base);
  await page.waitForFunction(() => window.dunaclivo && window.dunaclivo.ready, { timeout: TIMEOUT });
  for (const file of ['/dunaclivo.wasm', '/dunaclivo.js', '/page.js', '/SOUND/INIZIO.WAV']) {
    expect(['gzip', 'br'].includes(encodings.get(file)), `${file} reached the browser as ${encodings.get(file)}`);
  }
  await play(page);
  await switchOn(page);
  await page.close();
});

test('on a phone, between whole scales, the segments stay sharp', async () => {
  const page = await open(url, { viewport: { width: 390, height: 844, deviceScaleFactor: 3 }, touch: true });
  await page.tap('#splash button');
  await until(page, () => document.getElementById('splash').hidden);
  const on = await rectOf(page, 'Im_OnOff');
  await page.touchscreen.tap(on.x + on.width / 2, on.y + on.height / 2);
  await until(page, () => window.dunaclivo.state().Acceso === 1);
  await painted(page);
  const view = await page.evaluate(() => {
    const r = document.getElementById('face').getBoundingClientRect();
    return { x: r.x, y: r.y, width: r.width, height: r.height, scale: window.dunaclivo.scale, dpr: devicePixelRatio };
  });
  expect(!Number.isInteger(view.scale), `the scale is ${view.scale}, a whole number`);
  const shot = decodePng(await page.screenshot({ type: 'png', clip: { x: view.x, y: view.y, width: view.width, height: view.height } }));
  // Every device pixel whose centre falls on a black pixel of a segment's picture is
  // black: none is blended with the LCD behind it.
  for (const name of ['Im_GameOver', 'Im_Num00', 'Im_Cruscotto']) {
    const pic = pbm(name);
    const e = await page.evaluate((n) => window.dunaclivo.elementRect(n), name);
    const ex = Math.round((e.x - view.x) / (view.scale / view.dpr)), ey = Math.round((e.y - view.y) / (view.scale / view.dpr));
    let black = 0, dark = 0;
    for (let dy = Math.floor(ey * view.scale); dy < Math.ceil((ey + pic.height) * view.scale); dy++) {
      for (let dx = Math.floor(ex * view.scale); dx < Math.ceil((ex + pic.width) * view.scale); dx++) {
        const mx = Math.floor((dx + 0.5) / view.scale) - ex, my = Math.floor((dy + 0.5) / view.scale) - ey;
        if (mx < 0 || my < 0 || mx >= pic.width || my >= pic.height || !pic.black(mx, my)) continue;
        black++;
        const [r0, g0, b0] = shot.pixel(dx, dy);
        if (r0 + g0 + b0 < 120) dark++;
      }
    }
    expect(black > 0 && dark / black >= 0.99, `${name}: ${dark} of ${black} device pixels on its black are black`);
  }
  await page.close();
});

test('a phone turned before PLAY keeps PLAY and the case on the screen', async () => {
  const page = await open(url, { viewport: { width: 390, height: 844, deviceScaleFactor: 3 }, touch: true });
  await page.setViewport({ width: 844, height: 390, deviceScaleFactor: 3, hasTouch: true, isMobile: true });
  await until(page, () => innerWidth === 844);
  await frames(page);
  const button = await page.$eval('#splash button', (b) => {
    const r = b.getBoundingClientRect();
    return { r: r.toJSON(), top: document.elementFromPoint(r.x + r.width / 2, r.y + r.height / 2) === b };
  });
  expect(button.r.x >= 0 && button.r.y >= 0 && button.r.right <= 844 && button.r.bottom <= 390 && button.top,
         `PLAY is at ${JSON.stringify(button)} on an 844x390 screen`);
  await page.tap('#splash button');
  await until(page, () => !document.getElementById('main').hidden && document.getElementById('splash').hidden);
  const face = await page.$eval('#face', (c) => c.getBoundingClientRect().toJSON());
  expect(face.x >= 0 && face.y >= 0 && face.right <= 844 && face.bottom <= 390, `the case is at ${JSON.stringify(face)}`);
  await page.close();
});

test('a page made smaller after the case was dragged down keeps the case on it', async () => {
  const page = await open(url);
  await play(page);
  const r = await rectOf(page, 'Sh_Su');
  await page.mouse.move(r.x + 5, r.y + 5);
  await page.mouse.down();
  for (let i = 1; i <= 5; i++) await page.mouse.move(r.x + 5, r.y + 5 + 50 * i);
  await page.mouse.up();
  expect((await page.$eval('#face', (c) => c.getBoundingClientRect().y)) === 250, 'the drag did not move the case');
  await page.setViewport({ width: 1024, height: 760 });
  await until(page, () => innerHeight === 760);
  await frames(page);
  const face = await page.$eval('#face', (c) => c.getBoundingClientRect().toJSON());
  expect(face.y >= 0 && face.bottom <= 760, `on a 760 px page the case is at ${face.y} to ${face.bottom}`);
  await page.close();
});

test('on a phone a finger beside a small control still works it', async () => {
  const page = await open(url, { viewport: { width: 390, height: 844, deviceScaleFactor: 3 }, touch: true });
  await page.tap('#splash button');
  await until(page, () => document.getElementById('splash').hidden);
  // A point 6 face pixels off a control's edge, outside it: below ON/OFF, left of LEFT.
  const beside = async (name, side) => {
    const r = await rectOf(page, name);
    const px = r.width / (name === 'Im_OnOff' ? 34 : 38);
    return side === 'below' ? [r.x + r.width / 2, r.y + r.height + 6 * px] : [r.x - 6 * px, r.y + r.height / 2];
  };
  await page.touchscreen.tap(...(await beside('Im_OnOff', 'below')));
  await until(page, () => window.dunaclivo.state().Acceso === 1);
  const start = await rectOf(page, 'Im_Start');
  await page.touchscreen.tap(start.x + start.width / 2, start.y + start.height / 2);
  await until(page, () => window.dunaclivo.state().Timer_Pista === 1);
  await page.touchscreen.tap(...(await beside('Sh_Sx', 'left')));
  await until(page, () => window.dunaclivo.state().Corsia === 1);
  await page.close();
});

test('on a phone each arm of the pad works as its key', async () => {
  const page = await open(url, { viewport: { width: 390, height: 844, deviceScaleFactor: 3 }, touch: true });
  await page.tap('#splash button');
  await until(page, () => document.getElementById('splash').hidden);
  const tap = async (name) => {
    const r = await rectOf(page, name);
    await page.touchscreen.tap(r.x + r.width / 2, r.y + r.height / 2);
  };
  await tap('Im_OnOff');
  await until(page, () => window.dunaclivo.state().Acceso === 1);
  await tap('Im_Start');
  await until(page, () => window.dunaclivo.state().Timer_Pista === 1);
  // arm, what it changes, which way
  const arms = [
    ['Sh_Dx', 'Corsia', +1],
    ['Sh_Sx', 'Corsia', -1],
    ['Sh_Su', 'Velocita', +1],
    ['Sh_Giu', 'Velocita', -1],
  ];
  for (const [arm, field, way] of arms) {
    const before = (await state(page))[field];
    await tap(arm);
    await until(page, ([f, b, w]) => Math.sign(window.dunaclivo.state()[f] - b) === w, [field, before, way])
      .catch(() => { throw new Error(`a tap on ${arm} did not move ${field} ${way > 0 ? 'up' : 'down'} from ${before}`); });
  }
  await page.close();
});

test('the full-screen button takes the page full screen and back', async () => {
  const page = await open(url, { viewport: { width: 390, height: 844, deviceScaleFactor: 3 }, touch: true });
  const button = await page.$eval('#fullscreen', (b) => ({ hidden: b.hidden, r: b.getBoundingClientRect().toJSON() }));
  expect(!button.hidden && button.r.width >= 44 && button.r.height >= 44, `full-screen button: ${JSON.stringify(button)}`);
  await page.tap('#fullscreen');
  await until(page, () => document.fullscreenElement === document.documentElement);
  await page.tap('#fullscreen');
  await until(page, () => document.fullscreenElement === null);
  await page.close();
});

// Two fingers moving apart at (x, y), as a pinch to zoom in.
async function spread(page, x, y) {
  const cdp = await page.target().createCDPSession();
  const at = (d) => [{ x: x - d, y, id: 1 }, { x: x + d, y, id: 2 }];
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: at(20) });
  for (let d = 25; d <= 120; d += 5) {
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: at(d) });
    await new Promise((r) => setTimeout(r, 16));
  }
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
}

test('on a phone the page zooms, the case never does', async () => {
  const phone = { viewport: { width: 390, height: 844, deviceScaleFactor: 3 }, touch: true };
  const zoomAfter = async (where) => {
    const page = await open(url, phone);
    await page.tap('#splash button');
    await until(page, () => document.getElementById('splash').hidden);
    const face = await page.$eval('#face', (c) => c.getBoundingClientRect().toJSON());
    const [x, y] = where === 'case' ? [face.x + face.width / 2, face.y + face.height / 2]
      : [195, Math.round((face.bottom + 844) / 2)];
    await spread(page, x, y);
    await new Promise((r) => setTimeout(r, 300));
    const zoom = await page.evaluate(() => visualViewport.scale);
    await page.close();
    return zoom;
  };
  const onPage = await zoomAfter('page');
  expect(onPage > 1.5, `a pinch on the page beside the case zoomed it to ${onPage}`);
  const onCase = await zoomAfter('case');
  expect(onCase === 1, `a pinch on the case zoomed the page to ${onCase}`);
});

// ---- run ---------------------------------------------------------------------------

let passed = 0, failed = 0;
for (const c of cases) {
  if (opt.only && !c.name.includes(opt.only)) continue;
  const t0 = Date.now();
  try {
    await c.fn();
    passed++;
    console.log(`ok   ${c.name} (${Date.now() - t0} ms)`);
  } catch (e) {
    failed++;
    console.log(`FAIL ${c.name}: ${e.message}`);
  }
}
await cleanUp();
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
