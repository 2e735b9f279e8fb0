// Start-up as the player sees it: a loading view (in the page from its first frame, with
// the files counted as they arrive) and, when a part the game needs cannot be had, a
// message naming it with a way to try again.

// A file the page needs could not be had.
export class LoadError extends Error {
  constructor(file, why) {
    super(`${file} ${why}`);
    this.file = file;
  }
}

const view = document.getElementById('loading');
const bar = document.getElementById('loading-progress');
let asked = 0, arrived = 0;

function counted() {
  bar.max = Math.max(1, asked);
  bar.value = arrived;
}

// Counts a file that is on its way until it arrives (or fails).
export async function counting(promise) {
  asked++;
  counted();
  try {
    return await promise;
  } finally {
    arrived++;
    counted();
  }
}

// A file fetched whole; a failure names it.
export function fetchFile(path) {
  return counting((async () => {
    let r;
    try {
      r = await fetch(path);
    } catch (e) {
      throw new LoadError(path, 'could not be fetched: the network failed.');
    }
    if (!r.ok) throw new LoadError(path, `could not be fetched (${r.status}${r.statusText ? ' ' + r.statusText : ''}).`);
    return r;
  })());
}

export function showLoading(shown) { view.hidden = !shown; }

// What failed, in the page, with a button that loads the page again.
export function showFailure(error) {
  view.hidden = true;
  const box = document.getElementById('failure');
  const what = error instanceof LoadError ? error.message
    : `it stopped with an error: ${error && error.message ? error.message : String(error)}`;
  document.getElementById('failure-text').textContent = `${document.title} could not start: ${what}`;
  box.hidden = false;
  const retry = document.getElementById('failure-retry');
  retry.onclick = () => location.reload();
  retry.focus({ preventScroll: true });
}
