// The face's pictures, by element index: { plain, fine, photo }. Segments come as PBM
// text and are drawn black on transparent; photographs as JPEG (an @2x one made for
// twice the pixels where the scale is 2 or more); pixel art as BMP.
import { data } from './game.js';
import { counting, fetchFile, LoadError } from './loading.js';

export const pictures = [];

// A picture the face needs (required) fails the start-up, naming it; one that may be
// missing (an @2x photograph) comes back as null.
export function loadImage(src, required = true) {
  return counting(new Promise((resolve, reject) => {
    const img = new Image();
    img.onload = () => resolve(img);
    img.onerror = () => (required ? reject(new LoadError(src, 'could not be loaded.')) : resolve(null));
    img.src = src;
  }));
}

// A two-colour PBM picture drawn transparent: only its black pixels.
function blackOnTransparent(text) {
  const tokens = text.replace(/#[^\n]*/g, ' ').trim().split(/\s+/);
  if (tokens[0] !== 'P1') return null;
  const w = parseInt(tokens[1], 10), h = parseInt(tokens[2], 10);
  const bits = tokens.slice(3).join('');
  const c = document.createElement('canvas');
  c.width = w; c.height = h;
  const g = c.getContext('2d');
  const img = g.createImageData(w, h);
  for (let i = 0; i < w * h && i < bits.length; i++) {
    if (bits.charCodeAt(i) === 49) img.data[i * 4 + 3] = 255;   // '1' is black
  }
  g.putImageData(img, 0, 0);
  return c;
}

export async function loadPictures(scale) {
  const jobs = data.elements.map(async (e, i) => {
    const base = 'pictures/' + e.name;
    if (e.picture === 'pbm') {
      const r = await fetchFile(base + '.pbm');
      const plain = blackOnTransparent(await r.text());
      if (!plain) throw new LoadError(base + '.pbm', 'is not a PBM picture.');
      pictures[i] = { plain };
    } else if (e.picture === 'jpg') {
      // At a scale of 2 or more the photograph made for twice the pixels, when there is
      // one; the plain one only where it is missing.
      const fine = scale >= 2 ? await loadImage(base + '@2x.jpg', false) : null;
      const plain = fine ? null : await loadImage(base + '.jpg');
      pictures[i] = { plain, fine, photo: true };
    } else if (e.picture === 'bmp') {
      pictures[i] = { plain: await loadImage(base + '.bmp') };
    } else {
      pictures[i] = { plain: null };
    }
  });
  await Promise.all(jobs);
}
