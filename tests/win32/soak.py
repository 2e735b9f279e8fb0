#!/usr/bin/env python3
"""Random input to the real Dunaclivo.exe under Wine in Xvfb: keys (the arrows, CTRL
held for a moment), clicks anywhere on the case (its buttons among them), the popup menu
opened and closed, the about window shown and closed. Fails on an error box, on the
program ending, or on a hang: every few seconds ACL is held down and the LCD must show
every segment within 15 s (the window still paints what the game does).
The game's working set (the process's resident memory) is sampled every second; with
--memory the figures are printed: growth after the first two minutes, peak, and the
line "summary soak GROWTH_KB PEAK_KB SECONDS" for bench/win32/run.sh.
Usage: soak.py --play PLAY_DIR --probe PROBE_EXE [--seconds S] [--seed N] [--memory]
Exit status 0 passed, 1 failed, 77 skipped (this host cannot run the build's Wine)."""
import argparse
import os
import random
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import e2e  # noqa: E402
from e2e import Failure, check, wait_until  # noqa: E402

SETTLE_S = 120   # the working set's growth counts from here


def resident_kb(pid):
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None


class Sampler(threading.Thread):
    """The process's resident memory once a second, with the time since the start."""

    def __init__(self, pid):
        super().__init__(daemon=True)
        self.pid, self.samples, self.stop = pid, [], threading.Event()
        self.start_time = time.monotonic()

    def run(self):
        while not self.stop.wait(1.0):
            kb = resident_kb(self.pid)
            if kb is not None:
                self.samples.append((time.monotonic() - self.start_time, kb))


def soak(desk, args):
    rng = random.Random(args.seed)
    game = e2e.Game(desk, e2e.copy_play(args.play))
    sampler = Sampler(game.proc.pid)
    sampler.start()
    game.start_and_play()
    game.switch_on()
    main = game.main()
    ox, oy = game.client_origin(main)
    buttons = ["Im_OnOff", "Im_Sound", "Im_Start", "Im_ACL"]

    def point(name):
        # The window stays where PLAY put it: its place is asked of Windows once.
        left, top, width, height = game.rects[name]
        return ox + left + width // 2, oy + top + height // 2

    def alive():
        check(game.proc.poll() is None, "the program ended (exit status %s)" % game.proc.returncode)

    def no_error_box():
        if desk.windows("Dunaclivo"):
            boxes = desk.error_boxes()
            raise Failure("an error box: %s" % (boxes or "(its text not read)"))

    def responds():
        # ACL held: the LCD shows every segment until the release.
        x, y = point("Im_ACL")
        desk.xdotool("mousemove", x, y, "mousedown", 1)
        try:
            if not e2e.poll_until(lambda: game.shown("Im_Completa"), 15, 0.2):
                alive()
                raise Failure("a hang: ACL held for 15 s and the LCD never showed every segment")
        finally:
            desk.xdotool("mouseup", 1)
        # ACL switched the hand-held off: on again, and a game started, for the next
        # stretch of riding.
        desk.xdotool("mousemove", *point("Im_OnOff"), "click", 1)
        keyboard_to_game()
        desk.xdotool("key", "ctrl")

    def keyboard_to_game():
        desk.xdotool("mousemove", ox + e2e.CLIENT_W // 2, oy + 200, "click", 1)

    events = 0
    end = time.monotonic() + args.seconds
    next_check = time.monotonic() + 5
    while time.monotonic() < end:
        roll = rng.random()
        if roll < 0.55:
            key = rng.choice(["Left", "Right", "Up", "Down", "Left", "Right", "ctrl", "ctrl"])
            desk.xdotool("keydown", key)
            time.sleep(rng.choice([0.02, 0.05, 0.1, 0.3, 0.7]))
            desk.xdotool("keyup", key)
        elif roll < 0.85:
            if rng.random() < 0.5:
                x, y = point(rng.choices(buttons, weights=[1, 2, 4, 1])[0])
            else:
                x, y = ox + rng.randrange(e2e.CLIENT_W), oy + rng.randrange(e2e.CLIENT_H)
            desk.xdotool("mousemove", x, y, "click", 1)
        elif roll < 0.95:
            # The menu at the pointer, then closed without a choice.
            desk.xdotool("mousemove", ox + rng.randrange(e2e.CLIENT_W), oy + rng.randrange(e2e.CLIENT_H), "click", 3)
            time.sleep(rng.choice([0.1, 0.4]))
            desk.xdotool("key", "Escape")
            keyboard_to_game()
        else:
            # F1: the about window, closed by Escape; then the keyboard back to the game.
            keyboard_to_game()
            desk.xdotool("key", "F1")
            if e2e.poll_until(lambda: desk.windows("About he author..."), 10, 0.1):
                desk.xdotool("key", "Escape")
                e2e.poll_until(lambda: not desk.windows("About he author..."), 10, 0.1)
            keyboard_to_game()
        events += 1
        time.sleep(rng.uniform(0.02, 0.15))
        if time.monotonic() >= next_check:
            alive()
            no_error_box()
            responds()
            keyboard_to_game()
            next_check = time.monotonic() + 10
    alive()
    no_error_box()
    responds()
    sampler.stop.set()
    sampler.join()
    print("soak: %d random events over %d s, no error box, no hang" % (events, args.seconds))
    if args.memory:
        report(sampler.samples, args.seconds)


def report(samples, seconds):
    check(samples, "no working-set samples")
    settled = [kb for t, kb in samples if t >= SETTLE_S]
    first = settled[0] if settled else samples[-1][1]
    last = samples[-1][1]
    peak = max(kb for _, kb in samples)
    print("working set (resident memory of the game's process, sampled each second): at %d s %.1f MB, "
          "at the end %.1f MB, peak %.1f MB; growth after the first %d s %+.2f MB"
          % (SETTLE_S, first / 1024, last / 1024, peak / 1024, SETTLE_S, (last - first) / 1024))
    for minute in range(0, int(samples[-1][0]) // 60 + 1):
        at = [kb for t, kb in samples if minute * 60 <= t < minute * 60 + 60]
        if at:
            print("  minute %2d: %.1f MB" % (minute, max(at) / 1024))
    print("summary soak %d %d %d" % (last - first, peak, seconds))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--play", required=True)
    parser.add_argument("--probe", required=True)
    parser.add_argument("--seconds", type=int, default=75)
    parser.add_argument("--seed", type=int, default=int(time.time()))
    parser.add_argument("--memory", action="store_true")
    args = parser.parse_args()
    try:
        reason = e2e.ensure_wine(args.probe)
    except Failure as e:
        print("FAIL:", e)
        return 1
    if reason:
        print("SKIP:", reason)
        return e2e.SKIP
    print("soak of the %s program under Wine (%s), seed %d" % (os.environ["DUNACLIVO_WIN_ARCH"], e2e.WINE, args.seed))
    desk = e2e.Desktop(args.probe)
    try:
        soak(desk, args)
    except Failure as e:
        desk.shot("soak-failure")
        print("FAIL:", e)
        return 1
    finally:
        desk.close()
    print("ok: soak")
    return 0


if __name__ == "__main__":
    sys.exit(main())
