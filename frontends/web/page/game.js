// The bridge to the game: the WebAssembly module, the face and window data it gives the
// page, its sounds written into its file system, and where the page's start-up stands.
import { counting, LoadError } from './loading.js';

export let M = null;      // the game module
export let data = null;   // the face and window data (Module.dataJson())

// Start-up and end, as the page has reached them.
export const status = { ready: false, failed: null, firstFrame: null, splashFrame: null, ended: false };

export function running() { return !!M && M.running(); }

// The game's loader (dunaclivo.js) as a script of the page.
function loadScript(src) {
  return counting(new Promise((resolve, reject) => {
    const script = document.createElement('script');
    script.src = src;
    script.onload = resolve;
    script.onerror = () => reject(new LoadError(src, 'could not be loaded.'));
    document.head.appendChild(script);
  }));
}

// The game's module, made with the page's side of the calls (host), from the
// WebAssembly file the page fetched itself (wasm: the fetch's promise), so that its
// failure names the file.
export async function loadGame(host, wasm) {
  await loadScript('dunaclivo.js');
  if (typeof Dunaclivo !== 'function') throw new LoadError('dunaclivo.js', 'is not the game\'s loader.');
  let failed;
  const failure = new Promise((resolve, reject) => { failed = reject; });
  const instantiate = async (imports) => {
    const response = await wasm;
    try {
      if (WebAssembly.instantiateStreaming && response.headers.get('Content-Type') === 'application/wasm') {
        return await WebAssembly.instantiateStreaming(response, imports);
      }
      return await WebAssembly.instantiate(await response.arrayBuffer(), imports);
    } catch (e) {
      throw new LoadError('dunaclivo.wasm', 'is not a WebAssembly module this browser can run.');
    }
  };
  const made = Dunaclivo({
    host,
    instantiateWasm(imports, receive) {
      instantiate(imports).then((r) => receive(r.instance, r.module), failed);
      return {};
    },
  });
  M = await Promise.race([made, failure]);
  data = JSON.parse(M.dataJson());
  return M;
}

// The sounds, fetched while the rest loads: [{ name, bytes }]. One that cannot be
// fetched is simply not there, and the game says so when it opens it, as on the desktop.
export async function fetchSounds() {
  let names = [];
  try {
    const r = await fetch('SOUND/index.json');
    if (r.ok) names = await r.json();
  } catch (e) { /* no sounds */ }
  const files = await Promise.all(names.map((name) => counting((async () => {
    try {
      // Low priority: the game's own files and the splash's pictures go first.
      const r = await fetch('SOUND/' + encodeURIComponent(name), { priority: 'low' });
      return r.ok ? { name, bytes: new Uint8Array(await r.arrayBuffer()) } : null;
    } catch (e) {
      return null;
    }
  })())));
  return files.filter(Boolean);
}

// The sounds go into the game's file system under ./SOUND/, as they lie beside the
// desktop program, and the game's working folder is the one holding SOUND.
export function writeSounds(FS, files) {
  FS.mkdirTree('/game/SOUND');
  for (const f of files) FS.writeFile('/game/SOUND/' + f.name, f.bytes);
  FS.chdir('/game');
}

// The element of the face with that name, and its number.
export function elementNamed(name) { return data.elements.find((e) => e.name === name); }
export function elementIndex(name) { return data.elements.findIndex((e) => e.name === name); }
