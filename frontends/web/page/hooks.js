// The tests' and the benchmark's view into the page, as window.dunaclivo. Loaded only
// when they ask for it (window.dunaclivoHooks set before the page loads); nothing in the
// page reads it. What it keeps is bounded.
import { M, data, status, running, elementNamed, elementIndex } from './game.js';
import { canvas, scale, unit } from './view.js';
import { paintStats, pendingRects } from './paint.js';
import { gameNow, timerArmed, timerStats } from './timer.js';
import { audioState, outputAnalyser } from './audio.js';
import { errorLog } from './windows.js';
import { keyLog } from './input.js';

const kKept = 4096;   // the most entries a list keeps: the oldest go first
function keep(list, entry) {
  if (list.length >= kKept) list.shift();
  list.push(entry);
}

export function install() {
  const hooks = {
    errors: [],      // every error text shown, repeats included
    gameKeys: [],    // the code of every key press handed to the game
    lateness: [],    // how late each timer wake came, ms
    wakes: [],       // the due time on the game's clock of each timer wake
    paintLog: null,  // set to [] to record each frame's time and rectangles
    get ready() { return status.ready; },
    get failed() { return status.failed; },
    get firstFrame() { return status.firstFrame; },
    get splashFrame() { return status.splashFrame; },
    get ended() { return status.ended; },
    get scale() { return scale; },
    get paints() { return paintStats.paints; },
    get paintedPixels() { return paintStats.paintedPixels; },
    get dirty() { return pendingRects(); },
    get ticks() { return timerStats.ticks; },
    timerArmed,
    audioState,
    // The loudest sample the game's output carried over the last 2048 samples (0..1).
    level() {
      const analyser = outputAnalyser();
      if (!analyser) return 0;
      const buf = new Float32Array(analyser.fftSize);
      analyser.getFloatTimeDomainData(buf);
      let peak = 0;
      for (const v of buf) peak = Math.max(peak, Math.abs(v));
      return peak;
    },
    decodeFrames: (path) => M.decodeFrames(path),
    state: () => (running() ? JSON.parse(M.stateJson()) : null),
    // Every element that shows, with the picture it shows.
    shown: () => data.elements.map((e, i) => [e.name, M.pictureOf(i)]).filter(([, p]) => p !== 0),
    gameNow,
    visible(name) {
      const i = elementIndex(name);
      return i >= 0 && M.pictureOf(i) !== 0;
    },
    elementRect(name) {
      const e = elementNamed(name);
      const r = canvas.getBoundingClientRect();
      return e && { x: r.left + e.rect[0] * unit, y: r.top + e.rect[1] * unit, width: e.rect[2] * unit, height: e.rect[3] * unit };
    },
    elementHint(name) {
      const e = elementNamed(name);
      return e && e.hint;
    },
    keyboardOwner() {
      const a = document.activeElement;
      if (a === canvas) return 'game';
      const box = a && a.closest && a.closest('.window, .menu');
      return box ? (box.id || box.className) : 'none';
    },
  };
  errorLog.observer = (text) => keep(hooks.errors, text);
  keyLog.observer = (code) => keep(hooks.gameKeys, code);
  timerStats.observer = (late, due) => { keep(hooks.lateness, late); keep(hooks.wakes, due); };
  paintStats.observer = (rects) => { if (hooks.paintLog) keep(hooks.paintLog, { t: performance.now(), rects }); };
  window.dunaclivo = hooks;
}
