// Keys, mouse and touch into the game: keys as virtual-key codes to the game's key
// handlers, the mouse through the core's FaceMouse in face pixels, touches on the pad
// and START as keys held by the finger and on the case buttons as clicks.
import { M, data, running, elementNamed } from './game.js';
import { canvas, desk, facePoint, unit } from './view.js';
import { closeMenu, openMenu } from './menu.js';

// The browser's key names as the game's key codes (from the game's data).
let vk = null;
function keyCodes() {
  if (!vk) {
    const k = data.keys;
    vk = { Control: k.control, ArrowLeft: k.left, ArrowUp: k.up, ArrowRight: k.right, ArrowDown: k.down,
           F1: k.f1, F2: k.f2, F3: k.f3 };
  }
  return vk;
}

let runAction = () => {};

function mods(e, extra) {
  return (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0) |
    ((e.buttons & 1) ? 8 : 0) | ((e.buttons & 2) ? 16 : 0) | ((e.buttons & 4) ? 32 : 0) | (extra || 0);
}

function vkOf(e) {
  const codes = keyCodes();
  if (e.key === 'Control' || e.code === 'ControlLeft' || e.code === 'ControlRight') return codes.Control;
  return codes[e.key] || 0;
}

// The page lost the keyboard: a held START stops repeating (the game repeats it, and its
// release will not come back here).
export function keyboardLost() {
  if (running()) M.keyboardLost();
}

// A listener told of every key press the page hands the game (the tests').
export const keyLog = { observer: null };

// A key that is a menu shortcut comes back from the game as its item's action.
// repeat: the browser's own auto-repeat of a held key.
function keyDown(code, m, repeat) {
  if (keyLog.observer) keyLog.observer(code);
  const action = repeat ? M.keyRepeated(code, m) : M.keyDown(code, m);
  if (action) runAction(action);
}

// ---- keys ------------------------------------------------------------------------

canvas.addEventListener('keydown', (e) => {
  if (!running()) return;
  const code = vkOf(e);
  // The game's keys are the game's: no scrolling, no help page, no find bar.
  if (code) e.preventDefault();
  keyDown(code, mods(e), e.repeat);
});
canvas.addEventListener('keyup', (e) => {
  if (!running()) return;
  const code = vkOf(e);
  if (code) e.preventDefault();
  M.keyUp(code, mods(e));
});
// Keys released elsewhere never come back.
canvas.addEventListener('blur', keyboardLost);
window.addEventListener('blur', keyboardLost);
// The game's shortcut keys are held off from the browser wherever the page has focus.
window.addEventListener('keydown', (e) => {
  if (e.key === 'F1' || e.key === 'F2' || e.key === 'F3') e.preventDefault();
});

// ---- mouse ----------------------------------------------------------------------

// The mouse (and a pen): presses and releases by their mouse events, which carry the
// click count; moves by pointer events, with the buttons really held.
// While a button is down the face captures the pointer, so its moves and its release come
// here wherever it goes. A release the page never hears of (made outside the browser, or
// the capture taken away) ends the game's hold as the game says: at the next move with
// the left button up, or at once when the browser cancels the pointer or its capture.
const kButtonBit = [1, 4, 2];   // e.button -> its bit in e.buttons
let pressed = 0;   // the buttons pressed on the face and not yet released (e.buttons' bits)

canvas.addEventListener('pointerdown', (e) => {
  if (running() && e.pointerType !== 'touch') canvas.setPointerCapture(e.pointerId);
});
canvas.addEventListener('mousedown', (e) => {
  if (!running() || e.button > 2) return;
  e.preventDefault();
  canvas.focus({ preventScroll: true });
  closeMenu();
  pressed |= kButtonBit[e.button];
  const [x, y] = facePoint(e);
  M.mousePress(e.button, x, y, mods(e), e.detail > 1 && e.detail % 2 === 0);
});
// Moves anywhere on the page: the one that comes back after a release outside may be
// over the face or beside it.
window.addEventListener('pointermove', (e) => {
  if (!running() || e.pointerType === 'touch') return;
  // A button found up was released where the page never heard of it (a move that
  // changes a button is followed by that button's own mouse event).
  if (e.button < 0) pressed &= e.buttons;
  if (e.target !== canvas && !pressed && !M.holder()) return;
  const [x, y] = facePoint(e);
  M.mouseMove(x, y, mods(e));
  if (e.target === canvas && !M.holder()) {
    const hit = M.topmostAt(x, y);
    const el = hit ? data.elements[hit - 1] : null;
    canvas.style.cursor = el ? el.cursor : 'default';
    canvas.title = el ? el.hint : '';
  }
});
canvas.addEventListener('mouseup', (e) => {
  if (!running() || e.button > 2 || !(pressed & kButtonBit[e.button])) return;
  pressed &= ~kButtonBit[e.button];
  const [x, y] = facePoint(e);
  M.mouseRelease(e.button, x, y, mods(e));
  if (e.button === 2) {
    const d = desk.getBoundingClientRect();
    openMenu(e.clientX - d.left, e.clientY - d.top, runAction);
  }
});
// The browser cancelled the pointer or took the capture away with a button still down
// (after a release the capture goes only once its mouseup is handled): no release will
// come here.
function pointerLost(e) {
  if (!running() || e.pointerType === 'touch' || !pressed) return;
  pressed = 0;
  const [x, y] = facePoint(e);
  M.mouseLost(x, y);
}
canvas.addEventListener('pointercancel', pointerLost);
canvas.addEventListener('lostpointercapture', pointerLost);
canvas.addEventListener('contextmenu', (e) => e.preventDefault());

// ---- touch ----------------------------------------------------------------------

// The case's key spots, from the game's data: the pad's arms and START pressed as their
// keys, the case buttons as clicks.
let spots = null;
function keySpots() {
  if (!spots) {
    spots = { keys: {}, buttons: new Set() };
    for (const s of data.keySpots) {
      const name = data.elements[s.element].name;
      if (s.key) spots.keys[name] = s.key;
      else spots.buttons.add(name);
    }
  }
  return spots;
}
const touches = new Map();   // identifier -> { key } or { button }

// What a finger touches: the pad's areas, START and the case buttons by their
// rectangles (whether or not they show now), each grown to at least 44 CSS pixels a side
// for a finger; where grown ones overlap, the one nearest the finger. Elsewhere what the
// face shows at that point.
const kFingerCss = 44;
function touchedElement(x, y) {
  const reach = kFingerCss / unit;
  const { keys, buttons } = keySpots();
  let best = null, bestDistance = Infinity;
  for (const name of [...Object.keys(keys), ...buttons]) {
    const [l, t, w, h] = elementNamed(name).rect;
    const gx = Math.max(0, (reach - w) / 2), gy = Math.max(0, (reach - h) / 2);
    if (x < l - gx || x >= l + w + gx || y < t - gy || y >= t + h + gy) continue;
    const dx = Math.max(l - x, 0, x - (l + w - 1)), dy = Math.max(t - y, 0, y - (t + h - 1));
    if (dx * dx + dy * dy < bestDistance) { best = name; bestDistance = dx * dx + dy * dy; }
  }
  if (best) return best;
  const hit = M.topmostAt(x, y);
  return hit ? data.elements[hit - 1].name : null;
}

// A point on a case button for a finger at (x, y) within its grown area: the nearest
// point of its rectangle, where the core's hit test finds it.
function onButton(name, x, y) {
  const [l, t, w, h] = elementNamed(name).rect;
  return [Math.min(Math.max(x, l), l + w - 1), Math.min(Math.max(y, t), t + h - 1)];
}

canvas.addEventListener('touchstart', (e) => {
  if (!running()) return;
  e.preventDefault();
  canvas.focus({ preventScroll: true });
  const { keys, buttons } = keySpots();
  for (const t of e.changedTouches) {
    const [x, y] = facePoint(t);
    const name = touchedElement(x, y);
    if (name in keys) {
      const key = keys[name];
      touches.set(t.identifier, { key });
      keyDown(key, key === data.keys.control ? 2 : 0, false);
    } else if (buttons.has(name)) {
      touches.set(t.identifier, { button: name });
      M.mousePress(0, ...onButton(name, x, y), 8, false);
    }
  }
}, { passive: false });

function touchEnd(e) {
  if (!running()) return;
  e.preventDefault();
  for (const t of e.changedTouches) {
    const touch = touches.get(t.identifier);
    if (!touch) continue;
    touches.delete(t.identifier);
    if (touch.key !== undefined) {
      M.keyUp(touch.key, 0);
    } else if (touch.button) {
      const [x, y] = facePoint(t);
      // A finger lifted within the button's grown area releases on the button; one lifted
      // away from it, or a cancelled touch, releases away from it: no click.
      const [bx, by] = touchedElement(x, y) === touch.button ? onButton(touch.button, x, y) : [x, y];
      M.mouseRelease(0, e.type === 'touchcancel' ? -1 : bx, e.type === 'touchcancel' ? -1 : by, 0);
    }
  }
}
canvas.addEventListener('touchend', touchEnd, { passive: false });
canvas.addEventListener('touchcancel', touchEnd, { passive: false });

// The menu's actions and the keys' shortcuts are carried out by the page (choose).
export function setActionHandler(choose) { runAction = choose; }
