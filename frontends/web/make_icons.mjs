// The web app's icons, made from the program's icon art (the 256-pixel icon): 192 and
// 512 pixels as they are, a maskable 512 whose art sits inside the safe circle on the
// case's red, and a 180-pixel apple-touch-icon on the same red (it may not be transparent).
//   node make_icons.mjs ICON256.png OUTDIR
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

const [source, outDir] = process.argv.slice(2);
const kCaseRed = [179, 32, 31];   // the case's red, darkened as the page's loading view

// ---- PNG: 8-bit RGBA, non-interlaced, in and out ----------------------------------------

function decode(buf) {
  let pos = 8, width = 0, height = 0;
  const idat = [];
  while (pos < buf.length) {
    const len = buf.readUInt32BE(pos), type = buf.toString('latin1', pos + 4, pos + 8);
    const body = buf.subarray(pos + 8, pos + 8 + len);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[9] !== 6 || body[12] !== 0) throw new Error(`${source}: not an 8-bit RGBA PNG`);
    } else if (type === 'IDAT') {
      idat.push(body);
    }
    pos += 12 + len;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * 4, px = new Uint8Array(stride * height);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    for (let x = 0; x < stride; x++) {
      const v = raw[y * (stride + 1) + 1 + x];
      const a = x >= 4 ? px[y * stride + x - 4] : 0, b = y ? px[(y - 1) * stride + x] : 0;
      const c = x >= 4 && y ? px[(y - 1) * stride + x - 4] : 0;
      let p = v;
      if (filter === 1) p = v + a;
      else if (filter === 2) p = v + b;
      else if (filter === 3) p = v + ((a + b) >> 1);
      else if (filter === 4) {
        const q = a + b - c, pa = Math.abs(q - a), pb = Math.abs(q - b), pc = Math.abs(q - c);
        p = v + (pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
      }
      px[y * stride + x] = p & 255;
    }
  }
  return { width, height, px };
}

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(buf) {
  let c = 0xffffffff;
  for (const b of buf) c = crcTable[(c ^ b) & 255] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}
function chunk(type, body) {
  const out = Buffer.alloc(12 + body.length);
  out.writeUInt32BE(body.length, 0);
  out.write(type, 4, 'latin1');
  body.copy(out, 8);
  out.writeUInt32BE(crc32(out.subarray(4, 8 + body.length)), 8 + body.length);
  return out;
}
function encode({ width, height, px }) {
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(width, 0);
  ihdr.writeUInt32BE(height, 4);
  ihdr.set([8, 6, 0, 0, 0], 8);
  const raw = Buffer.alloc((width * 4 + 1) * height);
  for (let y = 0; y < height; y++) Buffer.from(px.buffer, y * width * 4, width * 4).copy(raw, y * (width * 4 + 1) + 1);
  return Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), chunk('IHDR', ihdr),
                        chunk('IDAT', zlib.deflateSync(raw, { level: 9 })), chunk('IEND', Buffer.alloc(0))]);
}

// ---- scaling and placing ------------------------------------------------------------

// The picture at size x size: each target pixel the average of the source area it covers
// (premultiplied, so transparent edges do not darken), bilinear where it grows.
function scaled(img, size) {
  const out = new Uint8Array(size * size * 4), f = img.width / size;
  const at = (x, y, c) => img.px[(Math.min(img.height - 1, Math.max(0, y)) * img.width + Math.min(img.width - 1, Math.max(0, x))) * 4 + c];
  for (let y = 0; y < size; y++) {
    for (let x = 0; x < size; x++) {
      const acc = [0, 0, 0, 0];
      let n = 0;
      const samples = Math.max(1, Math.ceil(f));
      for (let j = 0; j < samples; j++) {
        for (let i = 0; i < samples; i++) {
          const sx = (x + (i + 0.5) / samples) * f - 0.5, sy = (y + (j + 0.5) / samples) * f - 0.5;
          const x0 = Math.floor(sx), y0 = Math.floor(sy), tx = sx - x0, ty = sy - y0;
          for (const [dx, dy, w] of [[0, 0, (1 - tx) * (1 - ty)], [1, 0, tx * (1 - ty)], [0, 1, (1 - tx) * ty], [1, 1, tx * ty]]) {
            const a = at(x0 + dx, y0 + dy, 3) / 255;
            for (let c = 0; c < 3; c++) acc[c] += w * a * at(x0 + dx, y0 + dy, c);
            acc[3] += w * a;
          }
          n++;
        }
      }
      const a = acc[3] / n, o = (y * size + x) * 4;
      for (let c = 0; c < 3; c++) out[o + c] = a > 0 ? Math.round(acc[c] / n / a) : 0;
      out[o + 3] = Math.round(a * 255);
    }
  }
  return { width: size, height: size, px: out };
}

// The art at artSize, centred on an opaque square of the case's red.
function onRed(img, size, artSize) {
  const art = scaled(img, artSize), out = new Uint8Array(size * size * 4), off = Math.floor((size - artSize) / 2);
  for (let y = 0; y < size; y++) {
    for (let x = 0; x < size; x++) {
      const o = (y * size + x) * 4, ax = x - off, ay = y - off;
      const inside = ax >= 0 && ay >= 0 && ax < artSize && ay < artSize;
      const a = inside ? art.px[(ay * artSize + ax) * 4 + 3] / 255 : 0;
      for (let c = 0; c < 3; c++) out[o + c] = Math.round(a * (inside ? art.px[(ay * artSize + ax) * 4 + c] : 0) + (1 - a) * kCaseRed[c]);
      out[o + 3] = 255;
    }
  }
  return { width: size, height: size, px: out };
}

const icon = decode(fs.readFileSync(source));
fs.mkdirSync(outDir, { recursive: true });
const write = (name, img) => fs.writeFileSync(path.join(outDir, name), encode(img));
write('icon-192.png', scaled(icon, 192));
write('icon-512.png', scaled(icon, 512));
// A maskable icon's safe zone is the central circle of 80 % of its width: the art's
// square fits in it at 56 %.
write('icon-maskable-512.png', onRed(icon, 512, 288));
write('apple-touch-icon.png', onRed(icon, 180, 140));
