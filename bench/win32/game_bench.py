#!/usr/bin/env python3
"""Figures of the real Dunaclivo.exe under Wine on a private Xvfb, each beside a bare
Windows program doing the same visible work, the two taking turns so that both meet the
same load (medians of RUNS runs each):
  first frame   from starting the program to its first picture on screen: the game's
                splash miniature (the main window waits off screen then), the bare
                photograph window's photograph (bare_photo.exe)
  peak working set  the process's peak resident memory three seconds after that frame
                (the sound output's one-time set-up, made at start-up, included)
  riding CPU    CPU of the process (every thread, Wine's own included) as a share of one
                core, and its wake-ups (context switches) per second, over SECONDS of
                riding at the first speed, muted; beside it bare_repaints.exe replaying
                the repaints of a ride of the game machine (ride_repaints.exe); with the
                Wine server's and the X server's CPU meanwhile (each serves whatever runs
                in the prefix and on the display: the program and Wine's desktop process)
Both rides run with the time of day standing still at 00:00:00.028 (libfaketime, package
libfaketime; the monotonic clock left alone): every random draw of the game reseeds from it,
and that one draws an empty road, so the game rides exactly the road the recording rode
(the stripes scrolling, no traffic, no crash). Without libfaketime the game's traffic is
random and its ride differs from the recorded one; the figures say so.
Prints each run, a per-thread breakdown of the last ride of each, and lines
"figure NAME GAME BARE UNIT" for run.sh's table.
Usage: game_bench.py PLAY_DIR PROBE_EXE BENCH_DIR [RUNS] [SECONDS]"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tests", "win32"))
import e2e  # noqa: E402

def status_kb(pid, key):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith(key + ":"):
                return int(line.split()[1])
    return 0


def threads(pid):
    """{tid: (name, context switches, CPU s)} of the process's threads."""
    out = {}
    for tid in os.listdir("/proc/%d/task" % pid):
        base = "/proc/%d/task/%s/" % (pid, tid)
        try:
            with open(base + "comm") as f:
                name = f.read().strip()
            switches = 0
            with open(base + "status") as f:
                for line in f:
                    if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                        switches += int(line.split()[1])
            with open(base + "schedstat") as f:
                on_cpu_ns = int(f.read().split()[0])
            out[int(tid)] = (name, switches, on_cpu_ns / 1e9)
        except OSError:
            continue
    return out


def wineserver_pid():
    """The Wine server of this prefix: the one working in its server directory."""
    st = os.stat(os.environ["WINEPREFIX"])
    server_dir = "server-%x-%x" % (st.st_dev, st.st_ino)
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            with open("/proc/%s/comm" % pid) as f:
                if not f.read().startswith("wineserver"):
                    continue
            if os.path.basename(os.readlink("/proc/%s/cwd" % pid)) == server_dir:
                return int(pid)
        except OSError:
            continue
    return None


def process_cpu(pid):
    """Time on a CPU of the process's threads, in seconds (to the nanosecond)."""
    return sum(t[2] for t in threads(pid).values())


def measure(pid, seconds, xserver):
    """CPU share of a core, wake-ups per second, the Wine server's and the X server's CPU
    shares, per thread. CPU and wake-ups are those of the threads alive at both ends of
    the interval."""
    server = wineserver_pid()
    before = threads(pid)
    s_before = process_cpu(server) if server else 0
    x_before = process_cpu(xserver)
    t0 = time.monotonic()
    time.sleep(seconds)   # the measured interval itself
    wall = time.monotonic() - t0
    after = threads(pid)
    s_after = process_cpu(server) if server else 0
    x_after = process_cpu(xserver)
    both = [tid for tid in after if tid in before]
    wakes = sum(after[tid][1] - before[tid][1] for tid in both)
    used = sum(after[tid][2] - before[tid][2] for tid in both)
    per_thread = []
    for tid, (name, sw, cpu) in sorted(after.items()):
        b = before.get(tid, (name, 0, 0))
        per_thread.append((tid, name, (sw - b[1]) / wall, 100 * (cpu - b[2]) / wall))
    return (100 * used / wall, wakes / wall, 100 * (s_after - s_before) / wall if server else float("nan"),
            100 * (x_after - x_before) / wall, per_thread)


# The library must match the Wine loader's word size: the 32-bit build runs under the
# i386 loader.
FAKETIME_LIB = ("/usr/lib/i386-linux-gnu/faketime/libfaketime.so.1"
                if os.environ.get("DUNACLIVO_WIN_ARCH") == "win32"
                else "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1")
TIME_OF_DAY_MS = 28


def still_time():
    """The environment that stops the time of day for a Wine program, or {} without libfaketime."""
    if not os.path.exists(FAKETIME_LIB):
        return {}
    return {"LD_PRELOAD": FAKETIME_LIB, "FAKETIME": "2026-01-01 00:00:00.%03d" % TIME_OF_DAY_MS,
            "FAKETIME_DONT_FAKE_MONOTONIC": "1", "TZ": "UTC"}


def drawn_at(desk, x, y):
    return desk.shot().pixel(x, y) != (0, 0, 0)


def game_first_frame(desk, play):
    game = e2e.Game(desk, e2e.copy_play(play), start=False)
    mini = game.window_rects[("SplashForm", "Im_Piccina")]
    start = time.monotonic()
    game.proc = desk.start_game(game.folder)

    def drawn():
        splash = game.splash()
        if not splash:
            return False
        ox, oy = e2e.Game.client_origin(splash)
        return drawn_at(desk, ox + mini[0] + mini[2] // 2, oy + mini[1] + mini[3] // 2)
    e2e.wait_until("the splash drawn", drawn, 60, 0.005)
    took = time.monotonic() - start
    time.sleep(3)
    peak = status_kb(game.proc.pid, "VmHWM")
    game.proc.terminate()
    game.proc.wait(10)
    e2e.wait_until("the windows gone", lambda: not desk.windows("Dunaclivo 2.00"), 30)
    return took * 1000, peak


def bare_first_frame(desk, bench, photo):
    start = time.monotonic()
    proc = subprocess.Popen([e2e.WINE, os.path.join(bench, "bare_photo.exe"), photo], env=desk.env,
                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    desk.procs.append(proc)

    def drawn():
        win = desk.windows("Bare photograph")
        if not win or not win[0][4]:
            return False
        x, y, w, h = win[0][:4]
        # The middle of the photograph (the client area is most of the window).
        return drawn_at(desk, x + w // 2, y + h // 2)
    e2e.wait_until("the bare photograph drawn", drawn, 60, 0.005)
    took = time.monotonic() - start
    time.sleep(3)
    peak = status_kb(proc.pid, "VmHWM")
    proc.terminate()
    proc.wait(10)
    e2e.wait_until("the bare window gone", lambda: not desk.windows("Bare photograph"), 30)
    return took * 1000, peak


def bare_player_peak(desk, bench, play):
    """Peak resident memory of the bare WASAPI player playing the tick for a few seconds:
    what Wine's sound stack alone weighs in a process (no window drawn)."""
    tempo = desk.wine("winepath", "-w", os.path.join(play, "SOUND", "TEMPO.WAV")).stdout.strip()
    proc = subprocess.Popen([e2e.WINE, os.path.join(bench, "bare_player.exe"), "wasapi", tempo, "1"], env=desk.env,
                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    peak = 0
    while proc.poll() is None:
        try:
            peak = max(peak, status_kb(proc.pid, "VmHWM"))
        except OSError:
            break
        time.sleep(0.1)
    return peak


def game_ride(desk, play, seconds):
    game = e2e.Game(desk, e2e.copy_play(play), start=False)
    game.proc = desk.start_game(game.folder, still_time())
    game.start_and_play()
    game.switch_on()
    game.click_element("Im_Sound")   # muted, as the recorded ride
    game.wait_shown("Im_Suoni")
    game.give_keyboard()
    desk.xdotool("key", "ctrl")
    e2e.wait_riding(game)
    # START released once more: a CTRL the game still took for held (its repeat every
    # 33 ms wakes it 150 times a second more) showed in one ride in three here.
    desk.xdotool("keyup", "ctrl")
    figures = measure(game.proc.pid, seconds, desk.xvfb.pid)
    game.proc.terminate()
    game.proc.wait(10)
    e2e.wait_until("the windows gone", lambda: not desk.windows("Dunaclivo 2.00"), 30)
    return figures


def bare_ride(desk, bench, plan, seconds):
    proc = subprocess.Popen([e2e.WINE, os.path.join(bench, "bare_repaints.exe"), plan], env=dict(desk.env, **still_time()),
                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    desk.procs.append(proc)
    e2e.wait_until("the bare repaint window", lambda: any(w[4] for w in desk.windows("Bare repaints")), 60)
    time.sleep(1)
    figures = measure(proc.pid, seconds, desk.xvfb.pid)
    proc.terminate()
    proc.wait(10)
    e2e.wait_until("the bare window gone", lambda: not desk.windows("Bare repaints"), 30)
    return figures


def record_plan(desk, play, bench, seconds):
    """The repaints of a ride of the game machine, long enough for the measured interval."""
    folder = e2e.copy_play(play)
    out = subprocess.run([e2e.WINE, os.path.join(bench, "ride_repaints.exe"), str(int(seconds) + 30),
                          str(TIME_OF_DAY_MS)], cwd=folder,
                         env=dict(desk.env, DISPLAY=""), capture_output=True, text=True, timeout=300)
    if out.returncode != 0:
        raise e2e.Failure("ride_repaints.exe failed: " + out.stderr[-300:])
    fd, plan = tempfile.mkstemp(prefix="dunaclivo-repaints-", suffix=".txt")
    with os.fdopen(fd, "w") as f:
        f.write(out.stdout.replace("\r", ""))
    lines = [line for line in out.stdout.splitlines() if line.startswith("repaint ")]
    moments = len({line.split()[1] for line in lines})
    print("the ride's repaints (the game machine on the virtual clock, muted, first speed, time of day "
          "00:00:00.%03d): %d rectangles at %d moments in %d s" % (TIME_OF_DAY_MS, len(lines), moments, int(seconds) + 30))
    if not still_time():
        print("no libfaketime (package libfaketime): the game rides at the real time of day, its traffic random; "
              "its ride is not the recorded one")
    return plan


def print_threads(who, per_thread):
    print("  %s, per thread:" % who)
    for tid, name, wakes, cpu in per_thread:
        if wakes >= 0.05 or cpu >= 0.05:
            print("    %-7d %-18s %7.1f wake-ups/s %6.2f %% CPU" % (tid, name, wakes, cpu))


def main():
    play, probe, bench = (os.path.abspath(a) for a in sys.argv[1:4])
    runs = int(sys.argv[4]) if len(sys.argv) > 4 else 3
    seconds = float(sys.argv[5]) if len(sys.argv) > 5 else 20
    reason = e2e.ensure_wine(probe)
    if reason:
        print("skipped:", reason)
        return 0
    desk = e2e.Desktop(probe)
    photo = desk.wine("winepath", "-w", os.path.join(ROOT, "assets", "pictures", "Im_Principale.jpg")).stdout.strip()
    try:
        plan = record_plan(desk, play, bench, seconds)
        # Wine's desktop process for the display, which the first program shown there
        # starts and waits for, up before either is timed; then one start of each unmeasured
        # (files in the page cache alike).
        desk.wine_probe("rects")
        game_first_frame(desk, play)
        bare_first_frame(desk, bench, photo)
        print("load before: %s" % open("/proc/loadavg").read().strip())
        start = {"game": [], "bare": []}
        ride = {"game": [], "bare": []}
        for i in range(runs):
            start["game"].append(game_first_frame(desk, play))
            start["bare"].append(bare_first_frame(desk, bench, photo))
            print("run %d: first frame game %.0f ms, bare %.0f ms; peak working set game %.1f MB, bare %.1f MB"
                  % (i + 1, start["game"][-1][0], start["bare"][-1][0], start["game"][-1][1] / 1024,
                     start["bare"][-1][1] / 1024))
        print("for reference, the bare WASAPI player (no window) peaks at %.1f MB"
              % (bare_player_peak(desk, bench, play) / 1024))
        for i in range(runs):
            ride["game"].append(game_ride(desk, play, seconds))
            ride["bare"].append(bare_ride(desk, bench, plan, seconds))
            print("run %d: riding %.0f s: game %.2f %% of a core, %.1f wake-ups/s (Wine server %.2f %%, X server "
                  "%.2f %%); bare repaints %.2f %%, %.1f wake-ups/s (Wine server %.2f %%, X server %.2f %%)"
                  % ((i + 1, seconds) + ride["game"][-1][:4] + ride["bare"][-1][:4]))
        print("load after: %s" % open("/proc/loadavg").read().strip())
        print_threads("game, last ride", ride["game"][-1][4])
        print_threads("bare repaints, last run", ride["bare"][-1][4])

        def med(values):
            return statistics.median(values)
        print("figure first_frame_ms %.1f %.1f ms" % (med([r[0] for r in start["game"]]),
                                                     med([r[0] for r in start["bare"]])))
        print("figure peak_working_set_MB %.1f %.1f MB" % (med([r[1] for r in start["game"]]) / 1024,
                                                          med([r[1] for r in start["bare"]]) / 1024))
        print("figure riding_cpu_pct %.2f %.2f %%" % (med([r[0] for r in ride["game"]]), med([r[0] for r in ride["bare"]])))
        print("figure riding_wakeups_per_s %.1f %.1f /s" % (med([r[1] for r in ride["game"]]),
                                                            med([r[1] for r in ride["bare"]])))
        print("figure riding_wineserver_cpu_pct %.2f %.2f %%" % (med([r[2] for r in ride["game"]]),
                                                              med([r[2] for r in ride["bare"]])))
        print("figure riding_xserver_cpu_pct %.2f %.2f %%" % (med([r[3] for r in ride["game"]]),
                                                           med([r[3] for r in ride["bare"]])))
        os.remove(plan)
    finally:
        desk.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
