// The accessible layer beside the canvas, made from the core's data (Module.accessJson,
// Module.lcdReadout, the key spots of the game's data): each part of the LCD as text in a polite live region, and the
// case's key spots as buttons with their accessible names. Neither shows to a sighted
// player (a spot's outline only while the keyboard is on it) nor takes the pointer: the
// canvas under them gets every click and touch.
import { M, data, running } from './game.js';
import { canvas } from './view.js';
import { keyboardLost } from './input.js';

let parts = [];      // per LCD part: { status, text }
let read = null;     // the elements any part reads (their numbers)
let stale = false, frameAsked = false;

// Places a layer element over a rectangle of the face, in shares of the main window, so
// that it follows any scale.
function placeOver(el, [x, y, w, h]) {
  const fw = data.main.width, fh = data.main.height;
  Object.assign(el.style, { left: `${(100 * x) / fw}%`, top: `${(100 * y) / fh}%`,
                            width: `${(100 * w) / fw}%`, height: `${(100 * h) / fh}%` });
}

function union(rects) {
  const l = Math.min(...rects.map((r) => r[0])), t = Math.min(...rects.map((r) => r[1]));
  const r = Math.max(...rects.map((q) => q[0] + q[2])), b = Math.max(...rects.map((q) => q[1] + q[3]));
  return [l, t, r - l, b - t];
}

// The LCD parts go into lcd (named by its part's name, its text in a live region), the
// key spots after it into spots.
export function makeAccessLayer(lcd, spots) {
  const access = JSON.parse(M.accessJson());
  read = new Set(access.parts.flatMap((p) => p.elements));
  parts = access.parts.map((p, i) => {
    const part = document.createElement('div');
    part.className = 'lcd-part';
    placeOver(part, union(p.elements.map((e) => data.elements[e].rect)));
    const label = document.createElement('span');
    label.id = `lcd-part-${i}`;
    label.textContent = p.name;
    const status = document.createElement('span');
    status.setAttribute('role', 'status');
    status.setAttribute('aria-live', 'polite');
    status.setAttribute('aria-atomic', 'true');
    status.setAttribute('aria-labelledby', label.id);
    part.append(label, ' ', status);
    lcd.appendChild(part);
    return { status, text: '' };
  });
  for (const s of data.keySpots) spots.appendChild(spotButton(s, data.elements[s.element]));
}

// The face changed at element id: the readout is asked for again at the next frame,
// once, and only if a part reads that element (the track's stripes, say, are no part).
export function faceChanged(id) {
  if (!read || !read.has(id)) return;
  stale = true;
  if (!frameAsked) {
    frameAsked = true;
    requestAnimationFrame(readOut);
  }
}

// Only a part whose text changed is written: each write is what a reader announces.
function readOut() {
  frameAsked = false;
  if (!stale || !running()) return;
  stale = false;
  const texts = JSON.parse(M.lcdReadout());
  texts.forEach((text, i) => {
    if (text === parts[i].text) return;
    parts[i].text = text;
    parts[i].status.textContent = text;
  });
}

// ---- the case's key spots ------------------------------------------------------------

// Keys a spot keeps for itself; any other key pressed on it goes to the game, as on the
// canvas, so that the arrows and CTRL play wherever the keyboard is in the case.
const kOwnKeys = new Set(['Tab', 'Enter', ' ', 'Escape']);

function mods(e) { return (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0); }

// A spot acts as the case does under a finger: START and the pad's arms are their keys,
// held while Return or Space is; a button is a left press at its middle on the key's
// press and the release there on the key's release.
function spotButton(spot, element) {
  const b = document.createElement('button');
  b.type = 'button';
  b.className = 'spot';
  b.setAttribute('aria-label', spot.name);
  if (element.hint) b.setAttribute('aria-description', element.hint);
  placeOver(b, element.rect);
  const [x, y, w, h] = element.rect;
  const mx = x + (w >> 1), my = y + (h >> 1);
  let held = false;
  const press = (m, repeat) => {
    if (!running()) return;
    if (spot.key) {
      // A held key's own repeats go to the game as repeats, which it drops.
      if (repeat) M.keyRepeated(spot.key, m); else M.keyDown(spot.key, m);
    } else if (!repeat) {
      M.mousePress(0, mx, my, m | 8, false);
    }
  };
  const release = (m) => {
    if (!running()) return;
    if (spot.key) M.keyUp(spot.key, m);
    else M.mouseRelease(0, mx, my, m);
  };
  b.addEventListener('keydown', (e) => {
    if (e.key === 'Enter' || e.key === ' ') {
      // The key is the press; no click follows it.
      e.preventDefault();
      if (held && !e.repeat) return;
      held = true;
      press(mods(e), e.repeat);
    } else if (!kOwnKeys.has(e.key)) {
      forward(e);
    }
  });
  b.addEventListener('keyup', (e) => {
    if (e.key === 'Enter' || e.key === ' ') {
      e.preventDefault();
      if (!held) return;
      held = false;
      release(mods(e));
    } else if (!kOwnKeys.has(e.key)) {
      forward(e);
    }
  });
  // The keyboard leaving the spot mid-press: the release comes from here, away from the
  // button (no click). A CTRL passed on to the game stops repeating, as on the canvas.
  b.addEventListener('blur', () => {
    keyboardLost();
    if (!held) return;
    held = false;
    if (!running()) return;
    if (spot.key) M.keyUp(spot.key, 0);
    else M.mouseRelease(0, -1, -1, 0);
  });
  // A click without the keys: a screen reader's own press of the button.
  b.addEventListener('click', (e) => {
    e.preventDefault();
    if (held) return;
    press(0, false);
    release(0);
  });
  return b;
}

// A key on a spot that the spot does not take, handed to the canvas's own handlers.
function forward(e) {
  const copy = new KeyboardEvent(e.type, {
    key: e.key, code: e.code, location: e.location, repeat: e.repeat, cancelable: true,
    shiftKey: e.shiftKey, ctrlKey: e.ctrlKey, altKey: e.altKey, metaKey: e.metaKey,
  });
  if (!canvas.dispatchEvent(copy)) e.preventDefault();
}
