// The game's countdowns on one browser timer, armed for the earliest due tick on the
// same clock as the game's (performance.now()).
import { M, running } from './game.js';

let timer = null;
let armedFor = -1;

// Wakes counted, and a listener told how late each wake came (the benchmark's).
export const timerStats = { ticks: 0, observer: null };
export function timerArmed() { return timer !== null; }

export function arm(due) {
  if (timer !== null) { clearTimeout(timer); timer = null; }
  armedFor = due;
  if (due < 0) return;
  timer = setTimeout(fire, Math.max(0, Math.ceil(due - performance.now())));
}

export function stopTimer() {
  clearTimeout(timer);
  timer = null;
}

function fire() {
  timer = null;
  if (armedFor >= 0 && timerStats.observer) timerStats.observer(performance.now() - armedFor);
  timerStats.ticks++;
  M.timerFired();
}

// A hidden tab's timers are held back by the browser (to about once a second, later
// once a minute). The queue skips missed periods, so the game just moves on slowly
// meanwhile; once the tab shows again, what fell due is delivered once, at once.
document.addEventListener('visibilitychange', () => {
  if (document.visibilityState === 'visible' && running() && armedFor >= 0 &&
      armedFor <= performance.now()) {
    fire();
  }
});
