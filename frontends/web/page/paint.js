// Painting the face: only the rectangles that changed, once a frame, each filled with
// the case's colour and drawn over with the pictures the core says show there.
import { M, data, running } from './game.js';
import { pictures } from './pictures.js';
import { canvas, scale } from './view.js';

const ctx = canvas.getContext('2d', { alpha: false });
let dirty = [];
let frameAsked = false;

// Counters, and a listener told of each frame's rectangles (the benchmark's).
export const paintStats = { paints: 0, paintedPixels: 0, observer: null };
export function pendingRects() { return dirty.length; }

export function invalidateRect(r) {
  for (const d of dirty) {
    if (d[0] === r[0] && d[1] === r[1] && d[2] === r[2] && d[3] === r[3]) return;
  }
  dirty.push(r);
  if (!frameAsked) {
    frameAsked = true;
    requestAnimationFrame(paint);
  }
}

export function invalidateAll() { invalidateRect([0, 0, data.main.width, data.main.height]); }

function intersects(a, b) {
  return a[0] < b[0] + b[2] && b[0] < a[0] + a[2] && a[1] < b[1] + b[3] && b[1] < a[1] + a[3];
}

function paint() {
  frameAsked = false;
  if (!running()) { dirty = []; return; }
  const bg = data.main.background;
  if (paintStats.observer) paintStats.observer(dirty.slice());
  for (const r of dirty) {
    // The rectangle in whole device pixels (widened where the scale is not a whole
    // number), so that no edge is blended with what was there.
    const x0 = Math.floor(r[0] * scale), y0 = Math.floor(r[1] * scale);
    const x1 = Math.ceil((r[0] + r[2]) * scale), y1 = Math.ceil((r[1] + r[3]) * scale);
    const covered = [x0 / scale, y0 / scale, (x1 - x0) / scale, (y1 - y0) / scale];
    ctx.save();
    ctx.beginPath();
    ctx.rect(x0, y0, x1 - x0, y1 - y0);
    ctx.clip();
    ctx.fillStyle = `rgb(${bg[0]},${bg[1]},${bg[2]})`;
    ctx.fillRect(x0, y0, x1 - x0, y1 - y0);
    ctx.setTransform(scale, 0, 0, scale, 0, 0);
    data.elements.forEach((e, i) => {
      if (!intersects(e.rect, covered)) return;
      const p = M.pictureOf(i);
      if (!p) return;
      const pic = pictures[p - 1];
      if (!pic || !(pic.plain || pic.fine)) return;
      const x = e.rect[0], y = e.rect[1];
      if (pic.fine) {
        ctx.imageSmoothingEnabled = scale !== 2;
        ctx.drawImage(pic.fine, x, y, pic.fine.width / 2, pic.fine.height / 2);
      } else {
        // Photographs may be smoothed when scaled; pixel art and segments never: each
        // device pixel takes its face pixel's colour, so they stay sharp at any scale.
        ctx.imageSmoothingEnabled = !!pic.photo && scale > 1;
        ctx.drawImage(pic.plain, x, y);
      }
    });
    ctx.restore();
    paintStats.paintedPixels += r[2] * r[3];
  }
  dirty = [];
  paintStats.paints++;
}
