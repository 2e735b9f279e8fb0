// In-page windows: a box with a caption bar (dragged to move the box) and a client area
// filled with the elements the core lists, stacked in the order they were raised.
import { M, data, running } from './game.js';
import { desk, unit, pageWidth, pageHeight } from './view.js';

let zTop = 10;

function toFront(box) { box.style.zIndex = String(++zTop); }

// A window brought to the front. Another window than an error box coming up is told to
// the game, which raises its error boxes above it, so that none is hidden.
export function raise(box) {
  toFront(box);
  if (!box.classList.contains('errorbox') && running()) M.windowShown();
}

export function css(c) { return `rgb(${c[0]},${c[1]},${c[2]})`; }

export function dialog(caption, width, height, background, closable, onClose) {
  const box = document.createElement('div');
  box.className = 'window dialog';
  box.tabIndex = -1;
  box.setAttribute('role', 'dialog');
  box.setAttribute('aria-label', caption);
  const bar = document.createElement('div');
  bar.className = 'caption';
  bar.textContent = caption;
  box.appendChild(bar);
  if (closable) {
    const x = document.createElement('button');
    x.className = 'close';
    x.textContent = '\u00d7';
    x.setAttribute('aria-label', 'Close');
    x.tabIndex = -1;
    x.addEventListener('click', onClose);
    bar.appendChild(x);
  }
  const client = document.createElement('div');
  client.className = 'client';
  if (width) client.style.width = width + 'px';
  if (height) client.style.height = height + 'px';
  if (background) client.style.background = css(background);
  box.appendChild(client);
  box.style.transform = `scale(${unit})`;
  box.addEventListener('pointerdown', () => raise(box));
  bar.addEventListener('pointerdown', (e) => {
    if (e.button !== 0 || e.target !== bar) return;
    const sx = e.clientX, sy = e.clientY, l = parseFloat(box.style.left) || 0, t = parseFloat(box.style.top) || 0;
    bar.setPointerCapture(e.pointerId);
    const move = (m) => { box.style.left = (l + m.clientX - sx) + 'px'; box.style.top = (t + m.clientY - sy) + 'px'; };
    const up = () => { bar.removeEventListener('pointermove', move); bar.removeEventListener('pointerup', up); };
    bar.addEventListener('pointermove', move);
    bar.addEventListener('pointerup', up);
  });
  desk.appendChild(box);
  toFront(box);
  return { box, client };
}

// The elements of the splash or about window, as the core lists them.
export function fillWindow(client, windowData, handlers) {
  for (const e of windowData.elements) {
    let el;
    if (e.kind === 'picture') {
      el = document.createElement('img');
      el.src = 'pictures/' + e.picture;
      el.srcset = `pictures/${e.picture} 1x, pictures/${e.picture.replace(/\.jpg$/, '@2x.jpg')} 2x`;
      el.alt = e.text;
      el.draggable = false;
    } else if (e.kind === 'link') {
      el = document.createElement('a');
      el.href = e.target;
      el.target = '_blank';
      el.rel = 'noopener';
      el.textContent = e.text;
    } else if (e.kind === 'button') {
      el = document.createElement('button');
      el.textContent = e.text;
      if (handlers[e.name]) el.addEventListener('click', handlers[e.name]);
    } else if (e.kind === 'bevel') {
      el = document.createElement('div');
      el.className = 'bevel';
    } else {
      el = document.createElement('div');
      el.textContent = e.text;
    }
    el.dataset.name = e.name;
    const [x, y, w, h] = e.rect;
    Object.assign(el.style, { left: x + 'px', top: y + 'px', width: w + 'px', height: h + 'px' });
    if (e.kind !== 'picture' && e.kind !== 'bevel') {
      Object.assign(el.style, {
        fontFamily: e.font.families.map((f) => `"${f}"`).join(', ') + ', sans-serif',
        fontSize: e.font.size + 'px', lineHeight: h + 'px', fontWeight: e.font.bold ? 'bold' : 'normal',
        textDecoration: e.font.underline ? 'underline' : 'none', textAlign: e.align,
        color: e.systemLight ? '#ffffff' : css(e.colour),
      });
      if (e.kind === 'button') el.style.lineHeight = (h - 4) + 'px';
    }
    el.style.cursor = e.cursor;
    if (!e.tabStop) el.tabIndex = -1;
    client.appendChild(el);
  }
}

// Where the splash or the about window goes when first shown, as the game places it for
// the page's size; an error box is centred.
export function placeFirst(box, windowName) {
  moveTo(box, JSON.parse(M.placedAt(windowName, pageWidth(), pageHeight(), box.offsetWidth, box.offsetHeight)));
}

export function placeCentred(box) {
  moveTo(box, JSON.parse(M.centred(pageWidth(), pageHeight(), box.offsetWidth, box.offsetHeight)));
}

function moveTo(box, at) {
  box.style.left = (at[0] * unit) + 'px';
  box.style.top = (at[1] * unit) + 'px';
}

// The keys the splash or the about window answers, as the game says: Return, Enter and
// Space press its default button, Escape closes it; pressDefault and close do it.
export function answerKeys(box, windowName, pressDefault, close) {
  box.addEventListener('keydown', (e) => {
    const k = data.keys;
    const code = e.key === 'Enter' ? k.return : e.key === 'Escape' ? k.escape : e.key === ' ' ? k.space : 0;
    if (!code) return;
    const mods = (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0);
    const answer = M.dialogKey(windowName, code, mods);
    if (answer === data.dialogKeys.pressDefault) {
      e.preventDefault();
      pressDefault();
    } else if (answer === data.dialogKeys.close) {
      e.preventDefault();
      close();
    }
  });
}
