#!/usr/bin/env python3
"""Figures of the real Dunaclivo.exe under Wine on a private Xvfb (and, where PipeWire is
installed, a private sound server):
  first frame   from starting the program to the splash's miniature on screen (median
                and spread over RUNS starts; the main window waits off screen then)
  riding CPU    CPU time of the game's process over SECONDS of riding at the first
                speed, as a share of one core, with the sound heard by the server
Usage: game_bench.py PLAY_DIR PROBE_EXE [RUNS] [SECONDS]"""
import os
import statistics
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(HERE)), "tests", "win32"))
import e2e  # noqa: E402
import sound_server  # noqa: E402


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def first_frame(desk, play, runs):
    times = []
    for _ in range(runs):
        game = e2e.Game(desk, e2e.copy_play(play), start=False)
        mini = game.window_rects[("SplashForm", "Im_Piccina")]
        start = time.monotonic()
        game.proc = desk.start_game(game.folder)

        def drawn():
            splash = game.splash()
            if not splash:
                return False
            ox, oy = e2e.Game.client_origin(splash, 161, 322)
            shot = desk.shot()
            x, y = ox + mini[0] + mini[2] // 2, oy + mini[1] + mini[3] // 2
            return shot.pixel(x, y) != (0, 0, 0)
        e2e.wait_until("the splash drawn", drawn, 60, 0.005)
        times.append(time.monotonic() - start)
        game.proc.terminate()
        game.proc.wait(10)
        e2e.wait_until("the windows gone", lambda: not desk.windows("Dunaclivo 2.00"), 30)
    return times


def riding_cpu(desk, play, seconds, env):
    game = e2e.Game(desk, e2e.copy_play(play), env, start=False)
    game.proc = desk.start_game(game.folder, env)
    game.start_and_play()
    game.switch_on()
    desk.xdotool("key", "ctrl")
    e2e.wait_riding(game)
    before, t0 = cpu_seconds(game.proc.pid), time.monotonic()
    time.sleep(seconds)   # the measured interval itself
    used, wall = cpu_seconds(game.proc.pid) - before, time.monotonic() - t0
    game.proc.terminate()
    game.proc.wait(10)
    return used, wall


def main():
    play, probe = sys.argv[1], sys.argv[2]
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    seconds = float(sys.argv[4]) if len(sys.argv) > 4 else 20
    reason = e2e.ensure_wine(probe)
    if reason:
        print("skipped:", reason)
        return 0
    desk = e2e.Desktop(probe)
    server = None
    try:
        times = first_frame(desk, play, runs)
        print("first frame (start to splash drawn), %d starts: median %.0f ms, min %.0f, max %.0f"
              % (runs, statistics.median(times) * 1000, min(times) * 1000, max(times) * 1000))
        env = {}
        if not sound_server.available():
            server = sound_server.SoundServer()
            if server.start() is None:
                env = {k: server.env[k] for k in ("XDG_RUNTIME_DIR", "DBUS_SESSION_BUS_ADDRESS")}
        used, wall = riding_cpu(desk, play, seconds, env)
        print("riding CPU (game process, %s): %.2f s over %.1f s = %.1f %% of one core"
              % ("sound to a private PipeWire" if env else "no sound server", used, wall, 100 * used / wall))
    finally:
        if server:
            server.stop()
        desk.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
