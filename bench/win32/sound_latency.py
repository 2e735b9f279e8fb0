#!/usr/bin/env python3
"""Play call to sound at the server, for the Windows build's sound output under Wine:
sound_latency.exe plays the game's sounds through the program's output into a
private PipeWire server (Wine's PulseAudio driver, PipeWire's PulseAudio service),
whose sink's monitor monitor_recorder records with each buffer's mixing time. Both
sides read the realtime clock. Prints, per kind of sound, the latency from the play
call to the sound's first audible sample at the sink (median, p95, worst), the sounds
never heard, the sounds cut short (heard for less than 90 % of the clip's first
stretch of sound), and the program's CPU while riding and while idle.
Usage: sound_latency.py SOUND_LATENCY_EXE RECORDER SOUND_DIR PROBE_EXE [SECONDS [API]]
API (waveout or wasapi) picks sound_latency.exe's output (default: the game's choice);
with bare_player.exe as the program it is run as "bare_player.exe API
SOUND_DIR\\TEMPO.WAV SECONDS": the same ticks from a bare player.
The last line, "summary KIND MEDIAN_MS P95_MS NEVER_HEARD CUT_SHORT RIDING_CPU_%", is for run.sh.
SOUND_LATENCY_KEEP=PATH keeps the recording (and the program's lines in PATH.txt)."""
import array
import os
import select
import shutil
import statistics
import struct
import subprocess
import sys
import time
import wave

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(HERE)), "tests", "win32"))
import e2e  # noqa: E402
import sound_server  # noqa: E402

RATE = 48000
ONSET = 100 / 32768.0   # about -50 dB: a sound's first audible sample, in the clip and at the sink


def read_recording(path):
    times, firsts, samples = [], [], array.array("f")
    with open(path, "rb") as f:
        data = f.read()
    at = 0
    while at + 16 <= len(data):
        ns, frames = struct.unpack_from("<qq", data, at)
        at += 16
        chunk = data[at:at + frames * 4]
        at += frames * 4
        if len(chunk) < frames * 4:
            break
        times.append(ns)
        firsts.append(len(samples))
        samples.frombytes(chunk)
    return times, firsts, samples


def clip_lead_ns(path):
    """Time from a clip's start to its first audible sample."""
    with wave.open(path) as w:
        rate, channels = w.getframerate(), w.getnchannels()
        data = array.array("h")
        data.frombytes(w.readframes(w.getnframes()))
    for i, v in enumerate(data):
        if abs(v) > 100:
            return (i // channels) * 1_000_000_000 // rate
    return None


def audible_ms(samples, rate, start, threshold, gap_ms=5):
    """How long the sound from `start` on stays audible, across quiet spells under gap_ms."""
    gap = rate * gap_ms // 1000
    last = i = start
    while i < len(samples) and i - last < gap:
        if abs(samples[i]) > threshold:
            last = i
        i += 1
    return (last - start) * 1000 / rate


def clip_audible_ms(path):
    """The clip's first stretch of sound, as audible_ms measures it at the sink."""
    with wave.open(path) as w:
        rate, channels = w.getframerate(), w.getnchannels()
        data = array.array("h")
        data.frombytes(w.readframes(w.getnframes()))
    mono = data[::channels]
    start = next((i for i, v in enumerate(mono) if abs(v) > 100), 0)
    return audible_ms(mono, rate, start, 100)


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def percentile(values, p):
    v = sorted(values)
    return v[min(len(v) - 1, max(0, int(-(-p * len(v) // 1)) - 1))]


def record(desk, server, exe, recorder, sounds, seconds, api=None):
    """Runs the program with the server's monitor recorded: (its run, the recording), or
    None (the reason printed) when nothing could be measured."""
    reason = server.start()
    if reason:
        print("skipped:", reason)
        return None
    rec_path = os.path.join(server.dir, "monitor.bin")
    # The server's default sink (its null sink), where Wine's streams go.
    sink = subprocess.run(["pactl", "get-default-sink"], env=server.env, capture_output=True,
                          text=True).stdout.strip()
    ready_r, ready_w = os.pipe()
    with open(rec_path, "wb") as out:
        rec_proc = subprocess.Popen([recorder, sink, str(ready_w)], env=server.env, stdout=out,
                                    stderr=subprocess.DEVNULL, pass_fds=(ready_w,))
    os.close(ready_w)
    try:
        readable, _, _ = select.select([ready_r], [], [], 15)
        ok = readable and os.read(ready_r, 1) == b"\x01"
        os.close(ready_r)
        if not ok:
            print("skipped: cannot record the monitor of the server's sink", sink)
            return None
        env = dict(desk.env, **{k: server.env[k] for k in ("XDG_RUNTIME_DIR", "DBUS_SESSION_BUS_ADDRESS")})
        win_sounds = subprocess.run(["winepath", "-w", sounds], env=env, capture_output=True,
                                    text=True).stdout.strip()
        if os.path.basename(exe).startswith("bare_player"):
            args = [api, win_sounds + "\\TEMPO.WAV", seconds]
        else:
            args = [win_sounds, seconds] + ([api] if api else [])
        proc = subprocess.Popen([e2e.WINE, exe] + args, env=env, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, text=True)
        lines = []
        for line in proc.stdout:
            lines.append(line)
            if line.strip() == "idle":
                # The process's CPU as Linux counts it (every thread, Wine's own included).
                before, t0 = cpu_seconds(proc.pid), time.monotonic()
                time.sleep(4.5)
                lines.append("cpu idle-linux %.1f %.1f\n" % ((cpu_seconds(proc.pid) - before) * 1000,
                                                           (time.monotonic() - t0) * 1000))
        proc.wait(60)
        run = subprocess.CompletedProcess(proc.args, proc.returncode, "".join(lines), proc.stderr.read())
        time.sleep(0.3)   # the last buffers past the sink
    finally:
        rec_proc.terminate()
        rec_proc.wait(10)
    if os.environ.get("SOUND_LATENCY_KEEP"):
        shutil.copy(rec_path, os.environ["SOUND_LATENCY_KEEP"])
        with open(os.environ["SOUND_LATENCY_KEEP"] + ".txt", "w") as f:
            f.write(run.stdout)
    return run, read_recording(rec_path)


def main():
    exe, recorder, sounds, probe = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4]
    seconds = sys.argv[5] if len(sys.argv) > 5 else "10"
    api = sys.argv[6] if len(sys.argv) > 6 else None
    reason = e2e.ensure_wine(probe)
    if reason:
        print("skipped:", reason)
        return 0
    missing = sound_server.available()
    if missing:
        print("skipped: no PipeWire here,", missing)
        return 0
    # On a display, as the game runs.
    desk = e2e.Desktop(probe)
    server = sound_server.SoundServer()
    try:
        measured = record(desk, server, exe, recorder, sounds, seconds, api)
    finally:
        server.stop()
        desk.close()
    if measured is None:
        return 0
    run, (times, firsts, samples) = measured
    if run.returncode != 0:
        print("sound_latency.exe failed:", run.stderr[-500:])
        return 1

    plays, cpu, opens = [], {}, None
    for line in run.stdout.replace("\r", "").splitlines():
        parts = line.split()
        if parts[:1] == ["play"]:
            plays.append((parts[1], parts[2], int(parts[3])))
        elif parts[:1] == ["cpu"]:
            cpu[parts[1]] = (float(parts[2]), float(parts[3]))
        elif parts[:1] == ["opens"]:
            opens = int(parts[1])
        elif parts[:1] == ["output"]:
            api = parts[1]

    def index_at(ns):
        import bisect
        c = bisect.bisect_right(times, ns) - 1
        if c < 0:
            return 0
        return min(len(samples), firsts[c] + (ns - times[c]) * RATE // 1_000_000_000)

    def time_of(i):
        import bisect
        c = bisect.bisect_right(firsts, i) - 1
        return times[c] + (i - firsts[c]) * 1_000_000_000 // RATE

    leads, lengths = {}, {}
    latencies, missed, short = {}, {}, {}
    for n, (kind, name, called) in enumerate(plays):
        if name not in leads:
            leads[name] = clip_lead_ns(os.path.join(sounds, name + ".WAV"))
            lengths[name] = clip_audible_ms(os.path.join(sounds, name + ".WAV"))
        # The onset: the first audible sample after the call, within 400 ms. A chime
        # that cuts the other starts after the longest silence near its call.
        start, end = index_at(called - 2_000_000), index_at(called + 400_000_000)
        if kind == "chime" and n > 0 and plays[n - 1][0] == "chime":
            best, best_at, i = 0, start, start
            window = index_at(called + 300_000_000)
            while i < window:
                j = i
                while j < window and samples[j] == 0.0:
                    j += 1
                if j - i > best:
                    best, best_at = j - i, j
                i = j + 1
            start = best_at
        onset = next((i for i in range(start, end) if abs(samples[i]) > ONSET), None)
        if onset is None:
            missed[kind] = missed.get(kind, 0) + 1
            continue
        latencies.setdefault(kind, []).append((time_of(onset) - called - leads[name]) / 1e6)
        # A chime cut by the next one is short on purpose.
        cut_on_purpose = kind == "chime" and n + 1 < len(plays) and plays[n + 1][0] == "chime"
        if not cut_on_purpose and audible_ms(samples, RATE, onset, ONSET) < 0.9 * lengths[name]:
            short[kind] = short.get(kind, 0) + 1

    print("play call -> sound at the server, %s under Wine (%d plays, device opened %s times):"
          % (("a bare %s player" % api) if os.path.basename(exe).startswith("bare_player")
             else "the game's output (%s)" % api, len(plays), opens))
    order = [("tune", "start tune, the first sound: reopens the device"), ("tick", "traffic ticks"),
             ("chime", "pit chimes (the second cuts the first)")]
    for kind, label in order:
        v = latencies.get(kind, [])
        if v:
            print("  %-46s n=%3d  median %6.1f ms  p95 %6.1f ms  worst %6.1f ms"
                  % (label, len(v), statistics.median(v), percentile(v, 0.95), max(v)))
        if missed.get(kind):
            print("  %-46s %d never heard" % (label, missed[kind]))
        if short.get(kind):
            print("  %-46s %d cut short" % (label, short[kind]))
    all_v = [x for k in latencies for x in latencies[k] if k != "tune"]
    if all_v:
        print("  %-46s n=%3d  median %6.1f ms  p95 %6.1f ms  worst %6.1f ms"
              % ("all but the first", len(all_v), statistics.median(all_v), percentile(all_v, 0.95), max(all_v)))
    for phase in ("riding", "idle", "idle-linux"):
        if phase in cpu:
            used, wall = cpu[phase]
            print("  CPU %-8s %.0f ms over %.1f s = %.2f %% of one core" % (phase, used, wall / 1000, 100 * used / wall))
    ticks = latencies.get("tick", [])
    riding = cpu.get("riding", (0.0, 1.0))
    print("summary tick %.1f %.1f %d %d %.2f" % (statistics.median(ticks) if ticks else float("nan"),
          percentile(ticks, 0.95) if ticks else float("nan"), missed.get("tick", 0), short.get("tick", 0),
          100 * riding[0] / riding[1]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
