// A button outside the case that takes the page full screen and back, where the browser
// offers it (not in an installed app's own window, which has no browser around it).
const button = document.getElementById('fullscreen');

function label() {
  const full = !!document.fullscreenElement;
  button.setAttribute('aria-pressed', String(full));
  button.title = full ? 'Leave full screen' : 'Full screen';
}

export function offerFullscreen() {
  if (!document.fullscreenEnabled || matchMedia('(display-mode: standalone)').matches) return;
  label();
  button.hidden = false;
  button.addEventListener('click', () => {
    const done = document.fullscreenElement ? document.exitFullscreen() : document.documentElement.requestFullscreen();
    done.catch(() => {});
  });
  document.addEventListener('fullscreenchange', label);
}
