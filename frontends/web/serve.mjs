// Serves the page's folder on 127.0.0.1 and prints its address.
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
    // Every answer is checked again before use (no-cache); one the browser holds already
    // comes back as 304 without its body.
    const etag = '"' + crypto.createHash('sha1').update(body).digest('base64url') + '"';
    const headers = { 'Content-Type': type, 'Cache-Control': 'no-cache', ETag: etag };
    if (req.headers['if-none-match'] === etag) {
      res.writeHead(304, headers);
      res.end();
      return;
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
