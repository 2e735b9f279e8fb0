// The bridge to the game: the WebAssembly module, the face and window data it gives the
// page, its sounds written into its file system, and where the page's start-up stands.

export let M = null;      // the game module
export let data = null;   // the face and window data (Module.dataJson())

// Start-up and end, as the page has reached them.
export const status = { ready: false, failed: null, firstFrame: null, splashFrame: null, ended: false };

export function running() { return !!M && M.running(); }

// The game's module, made with the page's side of the calls (host).
export async function loadGame(host) {
  M = await Dunaclivo({ host });
  data = JSON.parse(M.dataJson());
  return M;
}

// The sounds go into the game's file system under ./SOUND/, as they lie beside the
// desktop program; one that cannot be fetched is simply not there.
export async function loadSounds(FS) {
  let names = [];
  try {
    const r = await fetch('SOUND/index.json');
    if (r.ok) names = await r.json();
  } catch (e) { /* no sounds */ }
  FS.mkdirTree('/game/SOUND');
  await Promise.all(names.map(async (name) => {
    try {
      const r = await fetch('SOUND/' + encodeURIComponent(name));
      if (!r.ok) return;
      FS.writeFile('/game/SOUND/' + name, new Uint8Array(await r.arrayBuffer()));
    } catch (e) { /* left out */ }
  }));
  FS.chdir('/game');
}

// The element of the face with that name, and its number.
export function elementNamed(name) { return data.elements.find((e) => e.name === name); }
export function elementIndex(name) { return data.elements.findIndex((e) => e.name === name); }
