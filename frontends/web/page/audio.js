// The game's sound through Web Audio: each decoded clip becomes an AudioBuffer once, and
// each of the game's channels is a voice that starts its clip at the offset the game
// gives, or stops it; where a play starts and when it is over is the game's reckoning,
// on the audio context's clock (audioNow).

let audio = null;   // { ctx, master, clips, voices }

export function startAudio() {
  const Ctx = window.AudioContext || window.webkitAudioContext;
  if (!Ctx) return;
  const ctx = new Ctx();
  const master = ctx.createGain();
  master.connect(ctx.destination);
  audio = { ctx, master, clips: new Map(), voices: [] };
  // Browsers let a page sound only after a gesture: the first click or key starts it.
  const resume = () => {
    if (ctx.state === 'suspended' && !audio.hiddenSuspend) ctx.resume();
  };
  for (const type of ['pointerdown', 'pointerup', 'keydown', 'touchend']) {
    window.addEventListener(type, resume, { capture: true, passive: true });
  }
  if (document.hidden) suspendAudio();
}

// A hidden page is silent: its sound is suspended where it stands and resumed from
// there. A context the browser has not let start yet stays as it is.
export function suspendAudio() {
  if (!audio || audio.ctx.state === 'closed' || audio.hiddenSuspend) return;
  audio.hiddenSuspend = true;
  audio.ctx.suspend();
}

export function resumeAudio() {
  if (!audio || !audio.hiddenSuspend) return;
  audio.hiddenSuspend = false;
  if (audio.ctx.state !== 'closed') audio.ctx.resume();
}

export function closeAudio() {
  if (audio) audio.ctx.close();
}

// What the game's output carries, for the tests: the context's state and an analyser
// fed from the same output (made when first asked for).
export function audioState() { return audio ? audio.ctx.state : 'none'; }
export function outputAnalyser() {
  if (!audio) return null;
  if (!audio.analyser) {
    audio.analyser = audio.ctx.createAnalyser();
    audio.analyser.fftSize = 2048;
    audio.master.connect(audio.analyser);
  }
  return audio.analyser;
}

class Voice {
  constructor() { this.clip = null; this.node = null; }
  halt() {
    if (!this.node) return;
    this.node.onended = null;
    try { this.node.stop(); } catch (e) { /* already ended */ }
    this.node.disconnect();
    this.node = null;
  }
  load(clip) { this.halt(); this.clip = clip; }
  // The clip from `offset` seconds on.
  start(offset) {
    this.halt();
    if (!this.clip) return;
    const node = audio.ctx.createBufferSource();
    node.buffer = this.clip;
    node.connect(audio.master);
    node.onended = () => {
      if (this.node === node) { this.node = null; node.disconnect(); }
    };
    this.node = node;
    node.start(0, offset);
  }
  stop() { this.halt(); }
  close() { this.halt(); this.clip = null; }
}

// The game's side of the sound: voices by number (from 1), clips by the game's id.
export const audioHost = {
  voiceCreate() {
    if (!audio) return 0;
    audio.voices.push(new Voice());
    return audio.voices.length;
  },
  clip(id, samples, channels, rate) {
    if (!audio) return;
    const frames = Math.floor(samples.length / channels);
    const buffer = audio.ctx.createBuffer(channels, Math.max(1, frames), rate);
    for (let c = 0; c < channels; c++) {
      const out = buffer.getChannelData(c);
      for (let i = 0; i < frames; i++) out[i] = samples[i * channels + c] / 32768;
    }
    audio.clips.set(id, buffer);
  },
  voiceLoad(voice, clip) { if (audio && voice) audio.voices[voice - 1].load(audio.clips.get(clip) || null); },
  // The sound's clock, in seconds: the context's time (standing still while it is
  // suspended), or the page's where there is no sound.
  audioNow() { return audio ? audio.ctx.currentTime : performance.now() / 1000; },
  voiceStart(voice, offset) { if (audio && voice) audio.voices[voice - 1].start(offset); },
  voiceStop(voice) { if (audio && voice) audio.voices[voice - 1].stop(); },
  voiceClose(voice) { if (audio && voice) audio.voices[voice - 1].close(); },
};
