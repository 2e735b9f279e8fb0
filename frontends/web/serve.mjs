// Serves the page's folder on 127.0.0.1, compressed as a web host would, and prints its
// address.
//   node serve.mjs [--root DIR] [--port N] [--missing PATH]... [--broken PATH]... [--delay PREFIX=MS]...
// --port 0 (the default) takes a free port. --missing answers 404 for a path,
// --broken serves bytes that are no sound file in its place and --delay holds back the
// answers for paths starting with PREFIX by MS milliseconds (the tests use them).
// Only the page's own files are served, never the build's other files.
import crypto from 'node:crypto';
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import zlib from 'node:zlib';

const args = process.argv.slice(2);
const opt = { root: path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../build-web'), port: 0,
              missing: new Set(), broken: new Set(), delays: [] };
for (let i = 0; i < args.length; i++) {
  const a = args[i];
  if (a === '--root') opt.root = path.resolve(args[++i]);
  else if (a === '--port') opt.port = Number(args[++i]);
  else if (a === '--missing') opt.missing.add(args[++i].replace(/^\/+/, ''));
  else if (a === '--broken') opt.broken.add(args[++i].replace(/^\/+/, ''));
  else if (a === '--delay') {
    const [prefix, ms] = args[++i].split('=');
    opt.delays.push({ prefix: prefix.replace(/^\/+/, ''), ms: Number(ms) });
  }
  else { console.error(`unknown option ${a}`); process.exit(2); }
}

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.mjs': 'text/javascript', '.css': 'text/css',
  '.wasm': 'application/wasm', '.json': 'application/json', '.webmanifest': 'application/manifest+json', '.jpg': 'image/jpeg', '.png': 'image/png',
  '.bmp': 'image/bmp', '.pbm': 'image/x-portable-bitmap', '.wav': 'audio/wav', '.txt': 'text/plain; charset=utf-8',
};
// What is sent compressed when the browser takes it, and each file's compressed bodies,
// made once (by content) and kept.
const packable = new Set(['.html', '.js', '.mjs', '.css', '.wasm', '.json', '.webmanifest', '.txt', '.wav', '.pbm', '.bmp']);
const packedBodies = new Map();
function packed(hash, encoding, body) {
  const key = `${hash}-${encoding}`;
  if (!packedBodies.has(key)) {
    packedBodies.set(key, encoding === 'br'
      ? zlib.brotliCompressSync(body, { params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 9,
                                                  [zlib.constants.BROTLI_PARAM_SIZE_HINT]: body.length } })
      : zlib.gzipSync(body, { level: 9 }));
  }
  return packedBodies.get(key);
}

// The encoding to send in: brotli or gzip when Accept-Encoding takes it (q above 0).
function encodingFor(req) {
  const taken = new Set();
  for (const part of String(req.headers['accept-encoding'] || '').split(',')) {
    const [name, ...params] = part.trim().toLowerCase().split(';');
    const q = params.map((p) => p.trim()).find((p) => p.startsWith('q='));
    if (name && !(q && Number(q.slice(2)) === 0)) taken.add(name);
  }
  return taken.has('br') ? 'br' : taken.has('gzip') ? 'gzip' : null;
}

// The page: its top-level files, its modules, its service worker and manifest, and the
// pictures, sounds and icons folders.
const allowed = /^(index\.html|page\.js|page\.css|sw\.js|manifest\.webmanifest|dunaclivo\.js|dunaclivo\.wasm|readme\.txt|whatsnew\.txt|(pictures|SOUND|icons)\/[A-Za-z0-9_@.-]+|page\/[a-z0-9_]+\.js)$/;

const server = http.createServer((req, res) => {
  let rel = decodeURIComponent(new URL(req.url, 'http://x').pathname).replace(/^\/+/, '');
  if (rel === '') rel = 'index.html';
  const delay = opt.delays.find((d) => rel.startsWith(d.prefix));
  if (delay) setTimeout(() => answer(rel, req, res), delay.ms);
  else answer(rel, req, res);
});

function answer(rel, req, res) {
  if (!allowed.test(rel) || opt.missing.has(rel)) {
    res.writeHead(404, { 'Content-Type': 'text/plain' });
    res.end('not found\n');
    return;
  }
  const type = types[path.extname(rel).toLowerCase()] || 'application/octet-stream';
  if (opt.broken.has(rel)) {
    res.writeHead(200, { 'Content-Type': type, 'Cache-Control': 'no-store' });
    res.end(Buffer.from('RIFF\x24\x00\x00\x00WAVEfmt \x10\x00\x00\x00garbage, not a sound at all'));
    return;
  }
  fs.readFile(path.join(opt.root, rel), (err, body) => {
    if (err) {
      res.writeHead(404, { 'Content-Type': 'text/plain' });
      res.end('not found\n');
      return;
    }
    // Compressed when the browser takes it (brotli before gzip), except what is
    // compressed already (JPEG, PNG). Every answer is checked again before use
    // (no-cache); one the browser holds already comes back as 304 without its body.
    const hash = crypto.createHash('sha1').update(body).digest('base64url');
    const encoding = packable.has(path.extname(rel).toLowerCase()) ? encodingFor(req) : null;
    const etag = `"${hash}${encoding ? '-' + encoding : ''}"`;
    const headers = { 'Content-Type': type, 'Cache-Control': 'no-cache', ETag: etag, Vary: 'Accept-Encoding' };
    if (req.headers['if-none-match'] === etag) {
      res.writeHead(304, headers);
      res.end();
      return;
    }
    if (encoding) {
      headers['Content-Encoding'] = encoding;
      body = packed(hash, encoding, body);
    }
    res.writeHead(200, { ...headers, 'Content-Length': body.length });
    res.end(req.method === 'HEAD' ? undefined : body);
  });
}
// A port in use gives way to a free one; the address printed is the one to open.
server.on('error', (err) => {
  if (err.code === 'EADDRINUSE' && opt.port !== 0) {
    opt.port = 0;
    server.listen(0, '127.0.0.1');
  } else {
    throw err;
  }
});
server.listen(opt.port, '127.0.0.1');
server.on('listening', () => {
  console.log(`http://127.0.0.1:${server.address().port}/`);
});
for (const sig of ['SIGINT', 'SIGTERM']) process.on(sig, () => server.close(() => process.exit(0)));
