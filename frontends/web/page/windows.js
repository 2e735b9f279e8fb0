// The splash (shown at the first activation, gone for good after PLAY), the about
// window (one, shown by About, hidden by its close button) and the error boxes (one per
// distinct text; a repeat is raised, not focused).
import { M, data, status } from './game.js';
import { canvas, pageWidth } from './view.js';
import { dialog, fillWindow, placeFirst, raise } from './dialogs.js';

let splash = null;
export let played = false;

export function showSplash() {
  if (splash) return;
  const s = data.splash;
  splash = dialog(s.caption, s.width, s.height, s.background, s.closable, play);
  splash.box.id = 'splash';
  fillWindow(splash.client, s, { Puls_Play: play });
  placeFirst(splash.box, s.placement, s.left, s.top);
  splash.box.focus({ preventScroll: true });
  // When the splash's first frame is on screen, counted from the navigation's start.
  requestAnimationFrame(() => setTimeout(() => { status.splashFrame = performance.now(); }, 0));
}

function play() {
  played = true;
  M.placeForPlay(pageWidth());
  splash.box.hidden = true;
  canvas.focus({ preventScroll: true });
}

let about = null;
let aboutShownOnce = false;
export function showAbout() {
  const s = data.about;
  if (!about) {
    about = dialog(s.caption, s.width, s.height, s.background, s.closable, () => {
      about.box.hidden = true;
      canvas.focus({ preventScroll: true });
    });
    about.box.id = 'about';
    fillWindow(about.client, s, {});
  }
  about.box.hidden = false;
  if (!aboutShownOnce) {
    aboutShownOnce = true;
    placeFirst(about.box, s.placement, s.left, s.top);
  }
  raise(about.box);
  about.box.focus({ preventScroll: true });
}

// A listener told of every error text shown, repeats included (the tests').
export const errorLog = { observer: null };

const errorBoxes = new Map();
export function showError(text) {
  if (errorLog.observer) errorLog.observer(text);
  const open = errorBoxes.get(text);
  if (open) { raise(open.box); return; }
  const returnTo = document.activeElement;
  const d = dialog(data.title, 0, 0, null, true, () => close());
  d.box.classList.add('errorbox');
  raise(d.box);
  d.box.setAttribute('role', 'alertdialog');
  const msg = document.createElement('div');
  msg.className = 'message';
  msg.textContent = text;
  const ok = document.createElement('button');
  ok.textContent = 'OK';
  d.client.append(msg, ok);
  const close = () => {
    d.box.remove();
    errorBoxes.delete(text);
    if (document.activeElement === document.body || !document.activeElement) {
      (returnTo && returnTo.isConnected && !returnTo.hidden ? returnTo : canvas).focus({ preventScroll: true });
    }
  };
  ok.addEventListener('click', close);
  d.box.addEventListener('keydown', (e) => {
    if (e.key === 'Enter' || e.key === 'Escape' || e.key === ' ') { e.preventDefault(); close(); }
  });
  errorBoxes.set(text, d);
  placeFirst(d.box, 'centred', 0, 0);
  ok.focus({ preventScroll: true });
}
