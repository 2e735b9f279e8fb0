"""A private PipeWire server for the Windows sound test and benchmark: a session bus,
PipeWire, WirePlumber and PipeWire's PulseAudio service (which offers a null sink where
there is no sound card) under a scratch XDG_RUNTIME_DIR, its sink's monitor recorded by
parecord, and the sounds found in the recording by their loudness envelopes."""
import os
import shutil
import subprocess
import tempfile
import time
import wave
import array

RATE = 44100
ENVELOPE_HZ = 100   # one envelope value per 10 ms


def available():
    missing = [p for p in ("dbus-daemon", "pipewire", "wireplumber", "pipewire-pulse", "pactl", "parecord")
               if not shutil.which(p)]
    return "missing: " + " ".join(missing) if missing else None


class SoundServer:
    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="dunaclivo-pw-")
        os.chmod(self.dir, 0o700)
        self.env = dict(os.environ, XDG_RUNTIME_DIR=self.dir,
                        DBUS_SESSION_BUS_ADDRESS="unix:path=%s/bus" % self.dir)
        self.env.pop("PULSE_SERVER", None)
        self.procs = []
        self.recorder = None

    def _start(self, *cmd):
        log = open(os.path.join(self.dir, os.path.basename(cmd[0]) + ".log"), "w")
        p = subprocess.Popen(list(cmd), env=self.env, stdout=log, stderr=log, stdin=subprocess.DEVNULL)
        self.procs.append(p)
        return p

    def _wait(self, predicate, timeout):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            if predicate():
                return True
            time.sleep(0.1)
        return False

    def start(self):
        self._start("dbus-daemon", "--session", "--nofork", "--address=" + self.env["DBUS_SESSION_BUS_ADDRESS"])
        if not self._wait(lambda: os.path.exists(os.path.join(self.dir, "bus")), 5):
            return "the session bus did not start"
        self._start("pipewire")
        if not self._wait(lambda: os.path.exists(os.path.join(self.dir, "pipewire-0")), 5):
            return "PipeWire did not start"
        self._start("wireplumber")
        self._start("pipewire-pulse")

        def sink():
            out = subprocess.run(["pactl", "list", "short", "sinks"], env=self.env, capture_output=True, text=True)
            return out.returncode == 0 and out.stdout.strip()
        if not self._wait(sink, 15):
            return "no sink on the private server"
        return None

    def record(self, path):
        self.recording = path
        self.recorder = subprocess.Popen(
            ["parecord", "--raw", "--format=s16le", "--rate=%d" % RATE, "--channels=2",
             "--latency-msec=10", "--device=@DEFAULT_MONITOR@", path],
            env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def stop_recording(self):
        if self.recorder:
            self.recorder.terminate()
            self.recorder.wait(10)
            self.recorder = None
        return read_raw(self.recording)

    def stop(self):
        if self.recorder:
            self.recorder.terminate()
            self.recorder.wait(10)
        for p in reversed(self.procs):
            p.terminate()
            try:
                p.wait(10)
            except subprocess.TimeoutExpired:
                p.kill()
        shutil.rmtree(self.dir, ignore_errors=True)


def read_raw(path):
    data = array.array("h")
    with open(path, "rb") as f:
        data.frombytes(f.read())
    return data   # interleaved stereo


def envelope_of_stereo(samples, rate=RATE):
    step = rate // ENVELOPE_HZ
    frames = len(samples) // 2
    out = []
    for start in range(0, frames - step + 1, step):
        chunk = samples[2 * start: 2 * (start + step): 2]
        out.append(sum(abs(v) for v in chunk) / step)
    return out


def envelope_of_wav(path):
    with wave.open(path) as w:
        rate, channels, width = w.getframerate(), w.getnchannels(), w.getsampwidth()
        raw = w.readframes(w.getnframes())
    if width != 2:
        raise ValueError("16-bit files only")
    data = array.array("h")
    data.frombytes(raw)
    mono = data[::channels]
    step = max(1, rate // ENVELOPE_HZ)
    return [sum(abs(v) for v in mono[i:i + step]) / step for i in range(0, len(mono) - step + 1, step)]


def best_match(envelope, template):
    """(correlation, index): where the template's shape fits the envelope best."""
    n = len(template)
    if n == 0 or len(envelope) < n:
        return 0.0, -1
    tm = sum(template) / n
    t = [v - tm for v in template]
    tn = sum(v * v for v in t) ** 0.5 or 1.0
    best = (0.0, -1)
    for i in range(0, len(envelope) - n + 1):
        window = envelope[i:i + n]
        wm = sum(window) / n
        wn = sum((v - wm) ** 2 for v in window) ** 0.5
        if wn == 0:
            continue
        c = sum(a * (b - wm) for a, b in zip(t, window)) / (tn * wn)
        if c > best[0]:
            best = (c, i)
    return best


def onsets(envelope, threshold, gap=8):
    """Indices where the envelope rises above threshold after at least `gap` values below it."""
    found, quiet = [], gap
    for i, v in enumerate(envelope):
        if v >= threshold:
            if quiet >= gap:
                found.append(i)
            quiet = 0
        else:
            quiet += 1
    return found
