// The game's clock and its countdowns on one browser timer, armed for the earliest due
// tick. The clock is performance.now() less the time the page spent hidden: while the
// page is hidden it stands still and nothing is armed, so the game stands still too and
// goes on from the same instant when the page shows again.
import { M } from './game.js';

let timer = null;
let armedFor = -1;   // the due time on the game's clock, -1 for none
let pausedAt = document.hidden ? performance.now() : -1;
let pausedFor = 0;

// Wakes counted, and a listener told how late each wake came and the due time it was
// armed for (the benchmark's and the tests').
export const timerStats = { ticks: 0, observer: null };
export function timerArmed() { return timer !== null; }

export function gameNow() { return (pausedAt >= 0 ? pausedAt : performance.now()) - pausedFor; }

export function arm(due) {
  if (timer !== null) { clearTimeout(timer); timer = null; }
  armedFor = due;
  if (due < 0 || pausedAt >= 0) return;
  timer = setTimeout(fire, Math.max(0, Math.ceil(due - gameNow())));
}

export function stopTimer() {
  clearTimeout(timer);
  timer = null;
  armedFor = -1;
}

export function pauseClock() {
  if (pausedAt >= 0) return;
  pausedAt = performance.now();
  clearTimeout(timer);
  timer = null;
}

export function resumeClock() {
  if (pausedAt < 0) return;
  pausedFor += performance.now() - pausedAt;
  pausedAt = -1;
  arm(armedFor);
}

function fire() {
  timer = null;
  if (armedFor >= 0 && timerStats.observer) timerStats.observer(gameNow() - armedFor, armedFor);
  timerStats.ticks++;
  M.timerFired();
}
