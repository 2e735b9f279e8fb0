// The page: the face on a canvas, the splash, about and error windows as boxes in the
// page, the popup menu, keys, mouse and touch into the game, one browser timer for the
// game's countdowns and Web Audio for its two sound channels. Everything the windows
// show comes from the core's data. This file puts the parts (page/) together.
import { M, data, status, fetchSounds, loadGame, writeSounds } from './page/game.js';
import { fetchFile, showFailure, showLoading } from './page/loading.js';
import { desk, layout, mainBox, moveMain, pageHeight, pageWidth, placeMain, scale } from './page/view.js';
import { offerFullscreen } from './page/fullscreen.js';
import { loadPictures } from './page/pictures.js';
import { invalidateAll, invalidateRect } from './page/paint.js';
import { openSplash, showSplash, showAbout, openErrorBox, raiseErrorBox, played, started } from './page/windows.js';
import { closeMenu } from './page/menu.js';
import { arm, gameNow, pauseClock, resumeClock, stopTimer } from './page/timer.js';
import { audioHost, closeAudio, resumeAudio, startAudio, suspendAudio } from './page/audio.js';
import { keyboardLost, setActionHandler } from './page/input.js';
import { faceChanged, makeAccessLayer } from './page/a11y.js';

// The tests and the benchmark ask for their hooks before the page loads; a player's
// page never loads them.
if (window.dunaclivoHooks) (await import('./page/hooks.js')).install();

// The game's calls into the page.
const host = {
  invalidate(id) {
    invalidateRect(data.elements[id].rect);
    faceChanged(id);
  },
  now: gameNow,
  arm,
  showSplash,
  openErrorBox,
  raiseErrorBox,
  moveWindow: moveMain,
  ...audioHost,
};

// A page of another size (a window resized, a phone turned) centres the case again, as
// PLAY does, and keeps it on the page; before PLAY it stays off the page.
function relayout() {
  layout();
  if (played && M.running()) M.placeOnPage(pageWidth(), pageHeight());
  placeMain();
  invalidateAll();
}

// A menu item chosen (in the menu or by its shortcut key): what it does is the game's call.
function runAction(action) {
  const choice = JSON.parse(M.menuChoice(action));
  if (choice.effect === 'about') {
    showAbout();
  } else if (choice.effect === 'document') {
    window.open(choice.document, '_blank', 'noopener');
  } else if (choice.effect === 'end') {
    exit();
  }
}
setActionHandler(runAction);

// Exit: the game ends and nothing of it stays on the page but a plain end view, whose
// button starts the page again, as starting the program again would.
function exit() {
  M.quit();
  stopTimer();
  for (const box of desk.querySelectorAll('.window')) box.hidden = true;
  closeMenu();
  closeAudio();
  status.ended = true;
  document.getElementById('fullscreen').hidden = true;
  const ended = document.getElementById('ended');
  ended.hidden = false;
  const again = document.getElementById('play-again');
  again.onclick = () => location.reload();
  again.focus({ preventScroll: true });
  window.close();
}

// Hidden means paused: the game's clock stops, so no tick is due, and the sound is
// suspended; both go on from the same instant when the page shows again. A hidden page
// has lost the keyboard: a CTRL held into it stops repeating, as its release will not
// come back.
document.addEventListener('visibilitychange', () => {
  if (document.hidden) {
    keyboardLost();
    pauseClock();
    suspendAudio();
  } else {
    resumeClock();
    resumeAudio();
  }
});

// The desk never scrolls: everything on it is placed, and a window partly off the
// page stays so, as on a display.
desk.addEventListener('scroll', () => { desk.scrollLeft = 0; desk.scrollTop = 0; });

// Start-up: the loading view is in the page from its first frame. The game's files come
// first and the splash comes up as soon as the game's data and the splash's own pictures
// are in; the sounds and the case's pictures are fetched once the splash is on screen,
// so that they do not hold it back, and the game starts (its creation handler opens the
// sounds) once they are there.
async function main() {
  const t0 = performance.now();
  const wasm = fetchFile('dunaclivo.wasm');
  wasm.catch(() => {});   // its failure is reported where the game waits for it
  await loadGame(host, wasm);
  document.title = data.main.caption;
  relayout();
  await openSplash();
  showLoading(false);
  // Two frames on: one frame's callback still runs before that frame is on screen, and a
  // request made then would count as holding the splash back.
  await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(resolve, 0))));
  const sounds = fetchSounds();
  const pictures = loadPictures(scale);
  pictures.catch(() => {});
  const [soundFiles] = await Promise.all([sounds, pictures]);
  writeSounds(M.FS, soundFiles);
  startAudio();
  window.addEventListener('resize', relayout);
  mainBox.hidden = false;
  makeAccessLayer(document.getElementById('lcd'), document.getElementById('spots'));
  M.start();
  invalidateAll();
  started();
  offerFullscreen();
  requestAnimationFrame(() => {
    status.firstFrame = performance.now() - t0;
    status.ready = true;
  });
  // The service worker, once the game runs: it caches the site for offline play.
  if ('serviceWorker' in navigator) {
    navigator.serviceWorker.register('sw.js').catch((e) => console.warn('no offline play:', e));
  }
}

main().catch((e) => {
  status.failed = String(e && e.stack || e);
  console.error(e);
  showFailure(e);
});
