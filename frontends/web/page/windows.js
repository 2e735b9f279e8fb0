// The splash (shown at the first activation, gone for good after PLAY), the about
// window (one, shown by About, hidden by its close button) and the error boxes (made,
// raised and closed as the game says).
import { M, data, running, status } from './game.js';
import { counting, LoadError, showLoading } from './loading.js';
import { canvas, pageWidth } from './view.js';
import { answerKeys, dialog, fillWindow, placeCentred, placeFirst, raise } from './dialogs.js';

let splash = null;
let splashUp = null;
export let played = false;
let playAsked = false;

// The splash, made from the window data as soon as the page has that data, so that it is
// up while the sounds and the case's pictures still arrive; it shows once its own
// pictures are there (a failed one fails the start-up). The game's own call to show it
// (its first activation) finds it up.
export function openSplash() {
  if (splashUp) return splashUp;
  const s = data.splash;
  splash = dialog(s.caption, s.width, s.height, s.background, s.closable, play);
  splash.box.id = 'splash';
  splash.box.style.visibility = 'hidden';
  fillWindow(splash.client, s, { Puls_Play: play });
  answerKeys(splash.box, 'splash', () => pressButton(splash, s.defaultButton), () => {});
  placeFirst(splash.box, 'splash');
  const pictures = [...splash.client.querySelectorAll('img')].map((img) =>
    counting(img.decode().catch(() => { throw new LoadError(img.getAttribute('src'), 'could not be loaded.'); })));
  splashUp = Promise.all(pictures).then(() => {
    splash.box.style.visibility = '';
    splash.box.focus({ preventScroll: true });
    // When the splash's first frame is on screen, counted from the navigation's start.
    requestAnimationFrame(() => setTimeout(() => { status.splashFrame = performance.now(); }, 0));
  });
  return splashUp;
}

export function showSplash() { openSplash(); }

// A window's default button (by its name in the window data) pressed from the keyboard.
function pressButton(win, name) {
  const button = name && win.client.querySelector(`[data-name="${name}"]`);
  if (button) button.click();
}

// PLAY before the game has started (its sounds or the case's pictures still on their
// way) is carried out as soon as it has.
function play() {
  if (!running()) {
    playAsked = true;
    showLoading(true);
    return;
  }
  played = true;
  M.placeForPlay(pageWidth());
  splash.box.hidden = true;
  canvas.focus({ preventScroll: true });
}

export function started() {
  if (playAsked) {
    showLoading(false);
    play();
  }
}

let about = null;
let aboutShownOnce = false;
let aboutReturnTo = null;   // where the keyboard was when the about window came up
export function showAbout() {
  const s = data.about;
  if (!about) {
    const close = () => {
      about.box.hidden = true;
      const back = aboutReturnTo;
      (back && back !== document.body && back.isConnected && back.getClientRects().length ? back : canvas).focus({ preventScroll: true });
    };
    about = dialog(s.caption, s.width, s.height, s.background, s.closable, close);
    about.box.id = 'about';
    fillWindow(about.client, s, {});
    answerKeys(about.box, 'about', () => pressButton(about, s.defaultButton), close);
  }
  about.box.hidden = false;
  if (!aboutShownOnce) {
    aboutShownOnce = true;
    placeFirst(about.box, 'about');
  }
  raise(about.box);
  if (!about.box.contains(document.activeElement)) aboutReturnTo = document.activeElement;
  about.box.focus({ preventScroll: true });
}

// A listener told of every error text shown, repeats included (the tests').
export const errorLog = { observer: null };

// The error boxes the game asked for, by text. The game decides which text opens a box
// and which raises the one showing; the page makes, raises and closes them, and tells
// the game when the player closes one.
const errorBoxes = new Map();
let errorBoxesMade = 0;

export function raiseErrorBox(text) {
  if (errorLog.observer) errorLog.observer(text);
  const open = errorBoxes.get(text);
  if (open) raise(open.box);
}

export function openErrorBox(text) {
  if (errorLog.observer) errorLog.observer(text);
  const returnTo = document.activeElement;
  const d = dialog(data.title, 0, 0, null, true, () => close());
  d.box.classList.add('errorbox');
  raise(d.box);
  d.box.setAttribute('role', 'alertdialog');
  const msg = document.createElement('div');
  msg.className = 'message';
  msg.id = `error-message-${++errorBoxesMade}`;
  msg.textContent = text;
  d.box.setAttribute('aria-describedby', msg.id);
  const ok = document.createElement('button');
  ok.textContent = 'OK';
  d.client.append(msg, ok);
  const close = () => {
    d.box.remove();
    errorBoxes.delete(text);
    if (running()) M.errorBoxClosed(text);
    if (document.activeElement === document.body || !document.activeElement) {
      (returnTo && returnTo.isConnected && !returnTo.hidden ? returnTo : canvas).focus({ preventScroll: true });
    }
  };
  ok.addEventListener('click', close);
  d.box.addEventListener('keydown', (e) => {
    if (e.key === 'Enter' || e.key === 'Escape' || e.key === ' ') { e.preventDefault(); close(); }
  });
  errorBoxes.set(text, d);
  placeCentred(d.box);
  ok.focus({ preventScroll: true });
}
