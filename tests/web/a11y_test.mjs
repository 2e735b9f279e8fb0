// The page as a screen reader meets it: in Debian's headless Chromium, read through the
// browser's own accessibility tree (the DevTools protocol's Accessibility domain), the
// case's buttons found by name and pressed through it, what the LCD says read from it, the
// live regions' announcements recorded over a ride, and axe-core's audit of each window.
//   node a11y_test.mjs --site build-web --chromium /usr/bin/chromium [--only NAME]
//                      [--record FILE]   (what a reader is told during one lap)
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';

const here = path.dirname(fileURLToPath(import.meta.url));
const repo = path.resolve(here, '../..');
const args = process.argv.slice(2);
const opt = { site: path.join(repo, 'build-web'), chromium: '/usr/bin/chromium', only: null,
              record: path.join(os.tmpdir(), 'dunaclivo-a11y-lap.txt') };
for (let i = 0; i < args.length; i++) {
  if (args[i] === '--site') opt.site = args[++i];
  else if (args[i] === '--chromium') opt.chromium = args[++i];
  else if (args[i] === '--only') opt.only = args[++i];
  else if (args[i] === '--record') opt.record = args[++i];
}
const axeSource = fs.readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');

const TIMEOUT = 30000;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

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
  targetFilter: (target) => target.type() !== 'service_worker',
});

// A page with the test hooks (window.dunaclivo: the game's state, for the autopilot and
// for checks beside the tree) and a DevTools session with its accessibility domain on.
async function open(url) {
  const page = await browser.newPage();
  const problems = [];
  page.on('pageerror', (e) => problems.push(e.message));
  await page.setViewport({ width: 1024, height: 800 });
  await page.evaluateOnNewDocument(() => { window.dunaclivoHooks = true; });
  await page.goto(url);
  await page.waitForFunction(() => window.dunaclivo && (window.dunaclivo.ready || window.dunaclivo.failed), { timeout: TIMEOUT });
  const failed = await page.evaluate(() => window.dunaclivo.failed);
  if (failed) throw new Error(`page failed to start: ${failed}`);
  page.problems = problems;
  page.cdp = await page.target().createCDPSession();
  await page.cdp.send('Accessibility.enable');
  return page;
}

function expect(cond, what) {
  if (!cond) throw new Error(what);
}

const state = (page) => page.evaluate(() => window.dunaclivo.state());
const until = (page, fn, arg) => page.waitForFunction(fn, { timeout: TIMEOUT, polling: 10 }, arg);

// ---- the accessibility tree --------------------------------------------------------

const roleOf = (n) => (n.role && n.role.value) || '';
const nameOf = (n) => (n.name && n.name.value) || '';
const propOf = (n, p) => { const x = (n.properties || []).find((q) => q.name === p); return x ? x.value.value : undefined; };

// The whole tree as Chromium gives it to assistive technology, ignored nodes left out.
async function axTree(page) {
  const { nodes } = await page.cdp.send('Accessibility.getFullAXTree');
  const byId = new Map(nodes.map((n) => [n.nodeId, n]));
  const parent = new Map();
  for (const n of nodes) for (const c of n.childIds || []) parent.set(c, n.nodeId);
  const shown = nodes.filter((n) => !n.ignored);
  const tree = {
    find: (role, name) => shown.find((n) => roleOf(n) === role && (name === undefined || nameOf(n) === name)),
    all: (role) => shown.filter((n) => roleOf(n) === role),
    // The text a node holds: its static texts, in order.
    text(node) {
      const out = [];
      const walk = (n) => {
        if (!n) return;
        if (roleOf(n) === 'StaticText' && !n.ignored) { out.push(nameOf(n)); return; }
        for (const c of n.childIds || []) walk(byId.get(c));
      };
      walk(node);
      return out.join('');
    },
    // The node with the keyboard (the document reports itself focused too).
    focused: () => shown.filter((n) => propOf(n, 'focused') === true && roleOf(n) !== 'RootWebArea').pop(),
    ancestor(node, role) {
      for (let id = parent.get(node.nodeId); id; id = parent.get(id)) {
        const a = byId.get(id);
        if (a && roleOf(a) === role) return a;
      }
      return null;
    },
  };
  return tree;
}

// An LCD part's text, found as the tree names it (its live region carries the part's name).
async function lcd(page, part) {
  const tree = await axTree(page);
  const region = tree.all('status').find((n) => nameOf(n) === part);
  return region ? tree.text(region) : undefined;
}

async function untilTree(page, what, fn, ms = TIMEOUT) {
  const deadline = Date.now() + ms;
  let last;
  for (;;) {
    last = await fn(await axTree(page));
    if (last === true) return;
    if (Date.now() > deadline) throw new Error(`${what} (last seen: ${JSON.stringify(last)})`);
    await sleep(50);
  }
}

const untilPart = (page, part, text, ms) =>
  untilTree(page, `LCD ${part} never read ${JSON.stringify(text)}`, (t) => {
    const region = t.all('status').find((n) => nameOf(n) === part);
    const now = region ? t.text(region) : undefined;
    return now === text || now;
  }, ms);

// Presses the node as a keyboard user does: the keyboard put on its DOM node, then the
// key pressed there.
async function pressNode(page, node, key = 'Space') {
  expect(node && node.backendDOMNodeId, 'no DOM node behind the accessible node');
  await page.cdp.send('DOM.focus', { backendNodeId: node.backendDOMNodeId });
  await page.keyboard.press(key);
}

async function pressButton(page, name, key = 'Space') {
  const node = (await axTree(page)).find('button', name);
  expect(node, `no button named ${JSON.stringify(name)} in the accessibility tree`);
  await pressNode(page, node, key);
}

// The splash's PLAY, pressed through the tree; the case comes up.
async function play(page) {
  await pressButton(page, '- PLAY -', 'Enter');
  await untilTree(page, 'no ON/OFF button after PLAY', (t) => !!t.find('button', 'ON/OFF') || null);
}

// The case's key spots, as the core names them, in their order.
const kSpots = ['ON/OFF', 'SOUND', 'ACL', 'START', 'ACC (up)', 'LEFT', 'RIGHT', 'BRAKE (down)'];
const kParts = ['number row', 'bike', 'opponents', 'lives', 'fuel', 'speed', 'start lights', 'pit signals',
                'game over', 'sound'];

// ---- the cases -------------------------------------------------------------------

const url = await serve();
const cases = [];
const test = (name, fn) => cases.push({ name, fn });

test('the case is read and played through the accessibility tree', async () => {
  const page = await open(url);
  await play(page);
  // Every LCD part is a polite live region named by its part; the switched-off LCD
  // says nothing.
  const tree = await axTree(page);
  const regions = tree.all('status');
  expect(JSON.stringify(regions.map(nameOf)) === JSON.stringify(kParts), `LCD parts: ${regions.map(nameOf)}`);
  for (const r of regions) {
    expect(propOf(r, 'live') === 'polite', `${nameOf(r)}: live ${propOf(r, 'live')}`);
    expect(tree.text(r) === '', `${nameOf(r)} reads ${JSON.stringify(tree.text(r))} while switched off`);
  }
  // Tab goes from the case through its buttons, in order, named as the core names them.
  expect(nameOf(tree.focused() || {}) === 'The hand-held', 'PLAY did not give the case the keyboard');
  const tabbed = [];
  for (let i = 0; i < kSpots.length; i++) {
    await page.keyboard.press('Tab');
    const f = (await axTree(page)).focused();
    tabbed.push(f && roleOf(f) === 'button' ? nameOf(f) : `${f && roleOf(f)} ${f && nameOf(f)}`);
  }
  expect(JSON.stringify(tabbed) === JSON.stringify(kSpots), `Tab reaches ${JSON.stringify(tabbed)}`);
  // ON/OFF and START pressed through the tree with Space: the ride begins.
  await pressButton(page, 'ON/OFF');
  await untilPart(page, 'game over', 'GAME OVER');
  await untilPart(page, 'number row', '00');
  await pressButton(page, 'START');
  await untilPart(page, 'start lights', '3 lit');
  await untilPart(page, 'speed', '1');
  expect(await lcd(page, 'bike') === 'lane 2', `the bike reads ${JSON.stringify(await lcd(page, 'bike'))}`);
  expect(await lcd(page, 'lives') === '4', `the lives read ${JSON.stringify(await lcd(page, 'lives'))}`);
  expect(await lcd(page, 'fuel') === '3 of 3', `the fuel reads ${JSON.stringify(await lcd(page, 'fuel'))}`);
  // LEFT, pressed with Return this time.
  await pressButton(page, 'LEFT', 'Enter');
  await untilPart(page, 'bike', 'lane 1', 5000);
  // The game's own keys still play from a button: RIGHT on the keyboard while LEFT has it.
  await page.keyboard.press('ArrowRight');
  const s = await state(page);
  expect(s.Corsia === 2 || s.Vite < 4, `ArrowRight on the LEFT button left the bike in lane ${s.Corsia}`);
  // A screen reader's own press (a click with no key): SOUND switches the sound off.
  const sound = (await axTree(page)).find('button', 'SOUND');
  const { object } = await page.cdp.send('DOM.resolveNode', { backendNodeId: sound.backendDOMNodeId });
  await page.cdp.send('Runtime.callFunctionOn', { objectId: object.objectId, functionDeclaration: 'function () { this.click(); }' });
  await untilPart(page, 'sound', 'off', 5000);
  expect((await state(page)).Suono === 0, 'the click on SOUND left the sound on');
  // The buttons are not in the pointer's way: the canvas is what is under each of them.
  const under = await page.evaluate(() => [...document.querySelectorAll('#spots .spot')].map((b) => {
    const r = b.getBoundingClientRect();
    return document.elementFromPoint(r.x + r.width / 2, r.y + r.height / 2).id;
  }));
  expect(under.length === kSpots.length && under.every((id) => id === 'face'), `under the buttons: ${under}`);
  expect(page.problems.length === 0, `page errors: ${page.problems}`);
  await page.close();
});

// The autopilot: keeps the bike out of the way of the front row, with the keyboard on
// whichever button has it (the arrows reach the game from there).
async function steer(page) {
  const v = await page.evaluate(() => {
    const d = window.dunaclivo, s = d.state();
    return s && { riding: s.Timer_Pista === 1, lane: s.Corsia,
                  front: [0, d.visible('Im_Avv11'), d.visible('Im_Avv12'), d.visible('Im_Avv13')] };
  });
  if (!v || !v.riding || !v.front[v.lane]) return;
  const to = [1, 2, 3].find((l) => !v.front[l]);
  if (to) for (let i = 0; i < Math.abs(to - v.lane); i++) await page.keyboard.press(to < v.lane ? 'ArrowLeft' : 'ArrowRight');
}

test('a reader is told each change of the LCD during a lap, and nothing more', async () => {
  const page = await open(url);
  await play(page);
  // Every change of a live region's text, in order, with the frames counted meanwhile.
  await page.evaluate(() => {
    const log = window.lcdLog = { entries: [], frames: 0 };
    const count = () => { log.frames++; requestAnimationFrame(count); };
    requestAnimationFrame(count);
    const t0 = performance.now();
    new MutationObserver((records) => {
      for (const r of records) {
        const region = r.target.closest('[role=status]');
        if (!region) continue;
        log.entries.push({ t: Math.round(performance.now() - t0), frame: log.frames,
                           part: document.getElementById(region.getAttribute('aria-labelledby')).textContent,
                           text: region.textContent });
      }
    }).observe(document.getElementById('lcd'), { childList: true, characterData: true, subtree: true });
  });
  await pressButton(page, 'ON/OFF');
  await pressButton(page, 'START');
  await untilPart(page, 'speed', '1');
  // Up to the fastest track, then ride the lap out: level 1 done, or the game lost.
  await page.keyboard.press('ArrowUp');
  await page.keyboard.press('ArrowUp');
  const rideFrom = await page.evaluate(() => ({ n: window.lcdLog.entries.length, frames: window.lcdLog.frames }));
  const deadline = Date.now() + 120000;
  let s = await state(page);
  while (s.Livello === 1 && s.In_Gioco === 1 && Date.now() < deadline) {
    await steer(page);
    await sleep(40);
    s = await state(page);
  }
  expect(s.Livello === 2 || s.In_Gioco === 0, `the lap did not end in 120 s: ${JSON.stringify(s)}`);
  // The level change is told up to the next level's display; a lost game to its end.
  if (s.Livello === 2) await untilPart(page, 'number row', 'L-2', 15000);
  else await untilPart(page, 'game over', 'GAME OVER', 15000);
  await sleep(1000);
  const log = await page.evaluate(() => window.lcdLog);
  const rode = log.entries.slice(rideFrom.n);
  const frames = log.frames - rideFrom.frames;
  // Each announcement is a change: no part is told its text again.
  const last = {};
  for (const e of log.entries) {
    expect(last[e.part] !== e.text, `${e.part} told ${JSON.stringify(e.text)} again at ${e.t} ms`);
    last[e.part] = e.text;
  }
  // The ride is told as the game moves, far less often than the page draws frames.
  const told = (part) => rode.filter((e) => e.part === part).length;
  expect(told('opponents') > 0 && told('number row') > 0 && told('bike') > 0,
         `the ride told opponents ${told('opponents')}, score ${told('number row')}, bike ${told('bike')} times`);
  expect(rode.length < frames / 2, `${rode.length} announcements in ${frames} frames`);
  // What the live regions hold at the end is what the tree reads.
  const tree = await axTree(page);
  for (const part of Object.keys(last)) {
    const region = tree.all('status').find((n) => nameOf(n) === part);
    expect(tree.text(region) === last[part], `${part}: the tree reads ${JSON.stringify(tree.text(region))}, the log ${JSON.stringify(last[part])}`);
  }
  const seconds = (log.entries[log.entries.length - 1].t - log.entries[rideFrom.n].t) / 1000;
  const lines = log.entries.map((e) => `${String(e.t).padStart(7)} ms  ${e.part}: ${e.text === '' ? '(empty)' : e.text}`);
  fs.writeFileSync(opt.record, `What a reader is told from ON/OFF to the end of level 1 (${s.Livello === 2 ? 'completed' : 'game lost'}), ` +
                   `one line per live-region change:\n${lines.join('\n')}\n`);
  console.log(`     ${log.entries.length} announcements in all; riding ${seconds.toFixed(1)} s at speed 3: ${rode.length} ` +
              `in ${frames} frames (opponents ${told('opponents')}, number row ${told('number row')}, bike ${told('bike')}); ` +
              `record in ${opt.record}`);
  await page.close();
});

test('the windows: roles, names, the keyboard moved into them and back', async () => {
  const page = await open(url);
  // The splash: a dialog named by its caption, holding the keyboard, its links as links.
  let tree = await axTree(page);
  const splash = tree.find('dialog', 'About Dunax...');
  expect(splash, `no splash dialog: ${tree.all('dialog').map(nameOf)}`);
  expect(tree.ancestor(tree.focused(), 'dialog') === splash || tree.focused() === splash, 'the splash lacks the keyboard');
  const links = tree.all('link').map(nameOf);
  expect(links.length === 2 && links.every(Boolean), `splash links: ${JSON.stringify(links)}`);
  await play(page);
  // The about window from F1 on a button (the key reaches the game from there), and its
  // close button: the keyboard goes back to that button.
  await pressNode(page, (await axTree(page)).find('button', 'START'), 'F1');
  await untilTree(page, 'F1 on START opened no about window', (t) => {
    const about = t.find('dialog', 'About he author...');
    const f = t.focused();
    return (about && f && (f === about || t.ancestor(f, 'dialog') === about)) || nameOf(f || {});
  });
  await pressButton(page, 'Close');
  await untilTree(page, 'closing the about window did not give the keyboard back to START',
                  (t) => (!t.find('dialog', 'About he author...') && nameOf(t.focused() || {}) === 'START') || nameOf(t.focused() || {}));
  // The menu: a menu of items named by their captions, with their shortcut keys.
  const face = await page.$eval('#face', (c) => c.getBoundingClientRect().toJSON());
  await page.mouse.click(face.x + 20, face.y + 20, { button: 'right' });
  tree = await axTree(page);
  const menu = tree.find('menu');
  expect(menu && tree.focused() === menu, 'the menu did not take the keyboard');
  const items = tree.all('menuitem');
  const about = items.find((n) => nameOf(n) === 'About...');
  expect(items.length >= 3 && about, `menu items: ${items.map(nameOf)}`);
  expect(propOf(about, 'keyshortcuts') === 'F1', `About... has the shortcut ${propOf(about, 'keyshortcuts')}`);
  await page.keyboard.press('Escape');
  tree = await axTree(page);
  expect(!tree.find('menu') && nameOf(tree.focused() || {}) === 'The hand-held', 'Escape did not give the keyboard back to the case');
  await page.close();

  // An error box: an alert dialog named by the program, its text its description; its
  // OK takes the keyboard and gives it back.
  const missing = await open(await serve(['--missing', 'SOUND/SEMAFORO.WAV']));
  await play(missing);
  await pressButton(missing, 'ON/OFF');
  await pressButton(missing, 'START');
  await untilTree(missing, 'no error box', (t) => !!t.find('alertdialog') || null);
  tree = await axTree(missing);
  const box = tree.find('alertdialog');
  const text = await missing.evaluate(() => window.dunaclivo.errors[0]);
  expect(nameOf(box) === 'Dunaclivo' && box.description && box.description.value === text,
         `the error box is named ${JSON.stringify(nameOf(box))}, described ${JSON.stringify(box.description)}`);
  const f = tree.focused();
  expect(f && roleOf(f) === 'button' && nameOf(f) === 'OK' && tree.ancestor(f, 'alertdialog') === box, 'OK lacks the keyboard');
  await missing.keyboard.press('Enter');
  await untilTree(missing, 'the keyboard did not go back to START', (t) => (!t.find('alertdialog') && nameOf(t.focused() || {}) === 'START') || nameOf(t.focused() || {}));
  await missing.close();
});

// axe-core's audit of the page as it stands: its violations by impact, each node marked
// where it is an element of a window drawn in the colours the window data gives it.
async function audit(page) {
  await page.addScriptTag({ content: axeSource });
  return page.evaluate(async () => {
    const r = await window.axe.run(document, { resultTypes: ['violations'] });
    const designed = (target) => {
      const el = document.querySelector(target);
      return !!el && !!el.parentElement && el.parentElement.matches('.dialog .client') && !!el.dataset.name;
    };
    return r.violations.map((v) => ({ id: v.id, impact: v.impact, help: v.help,
                                      nodes: v.nodes.map((n) => ({ target: n.target.join(' '), designed: designed(n.target.join(' ')) })) }));
  });
}

test('axe-core finds nothing serious on the splash, the case, the about window and an error box', async () => {
  const views = [];
  const page = await open(url);
  views.push(['the splash', await audit(page)]);
  await play(page);
  await pressButton(page, 'ON/OFF');
  await pressButton(page, 'START');
  await untilPart(page, 'speed', '1');
  views.push(['the case, riding', await audit(page)]);
  await page.keyboard.press('F1');
  await until(page, () => { const a = document.getElementById('about'); return a && !a.hidden; });
  views.push(['the about window', await audit(page)]);
  await page.close();
  const missing = await open(await serve(['--missing', 'SOUND/SEMAFORO.WAV']));
  await play(missing);
  await pressButton(missing, 'ON/OFF');
  await pressButton(missing, 'START');
  await until(missing, () => !!document.querySelector('.errorbox'));
  views.push(['an error box', await audit(missing)]);
  await missing.close();
  // Left, and told: anything minor or moderate, and the contrast of a window's texts in
  // the colours its data gives them (the game's look, kept as designed).
  const serious = [];
  for (const [view, violations] of views) {
    for (const v of violations) {
      const kept = v.id === 'color-contrast' && v.nodes.every((n) => n.designed);
      const line = `${view}: ${v.impact} ${v.id} (${v.help}) at ${v.nodes.map((n) => n.target).join(', ')}`;
      if ((v.impact === 'serious' || v.impact === 'critical') && !kept) serious.push(line);
      else console.log(`     left: ${line}`);
    }
  }
  expect(serious.length === 0, serious.join('; '));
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
await browser.close().catch(() => {});
for (const s of servers) s.kill();
fs.rmSync(profile, { recursive: true, force: true });
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
