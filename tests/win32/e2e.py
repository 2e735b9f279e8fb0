#!/usr/bin/env python3
"""The real Dunaclivo.exe under Wine on a private Xvfb, driven by xdotool and checked
with xwininfo and screenshots. One case per run:
  startup    the splash alone at start, the main window at -480, 0; PLAY centres it;
             ON/OFF switches on; CTRL starts a game and the level start shows
  keys       Return on the splash is PLAY; a held RIGHT moves the bike one lane
  held_ctrl  a held CTRL (repeated key-downs sent through SendInput, as Windows
             repeats a held key) collects a wrench
  menu       a right click opens the menu at the pointer; F1 shows the about window
             at 0, 0; Exit from the menu ends the program
  error_box  without SOUND\\INIZIO.WAV the error box shows libsndfile's text; it stays
             above the splash, the main window after PLAY and the about window
  error_repeat  without SOUND\\TEMPO.WAV every tick fails alike: one box, raised again
             without taking the keyboard (the arrows still move the bike)
  installer  the installer run silently, the game started from its shortcut with no
             error box, the uninstaller leaving nothing
  sound      every sound the game plays reaches a private PipeWire server
  shell      the splash's links open their addresses through the protocols' handler;
             Alt+F4 on the splash is PLAY; the face's hints show as tooltips, none over
             a pressed (hidden) button; F2 and F3 open the documents in the text files'
             program
  scale2     at 192 dpi the main window is twice the face, drawn from the twice-size
             pictures
  a11y       what a screen reader in another process reads and does through oleacc: the
             case's buttons and the LCD's parts by name, ON/OFF, START and LEFT pressed
             through their default actions, the LCD's name changes heard by an event hook
  a11y_windows  the error box, the splash and the about window through oleacc: their texts,
             links, pictures and buttons by name; OK and PLAY pressed through it
Runs under the Wine of the build's architecture (DUNACLIVO_WIN_ARCH, WINEPREFIX: see
wine_env.sh). Exit status 77 (skipped) with the reason printed where this host cannot run
that Wine (32-bit Wine on a kernel without 32-bit support); a Wine that runs here but does
not start the session is a failure."""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)
import screen  # noqa: E402

SKIP = 77
# The loader of the build's architecture (tests/win32/wine_env.sh sets it): 64-bit Wine
# for the 64-bit build, 32-bit Wine for the 32-bit one.
WINE = os.environ.get("DUNACLIVO_WINE", "wine")
CLIENT_W, CLIENT_H = 465, 739
SCREEN_W, SCREEN_H = 1280, 1024


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def poll_until(predicate, timeout, interval=0.05):
    """Polls until predicate() gives a true value; returns it, or None after the timeout."""
    end = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > end:
            return None
        time.sleep(interval)


def wait_until(what, predicate, timeout=60.0, interval=0.05):
    """Polls until predicate() gives a true value; returns it, or fails naming `what`."""
    value = poll_until(predicate, timeout, interval)
    if not value:
        raise Failure("timed out waiting for " + what)
    return value


class Desktop:
    """A private Xvfb and the Wine prefix of the Windows build."""

    def __init__(self, probe, size=(SCREEN_W, SCREEN_H)):
        self.probe = probe
        self.procs = []
        self.size = size
        read_fd, write_fd = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "%dx%dx24" % size,
             "-nolisten", "tcp"], pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        with os.fdopen(read_fd) as f:
            number = f.readline().strip()
        if not number:
            raise Failure("Xvfb did not start")
        self.display = ":" + number
        self.env = dict(os.environ, DISPLAY=self.display)
        self.env.setdefault("WINEDEBUG", "-all")
        self.env.setdefault("WINEDLLOVERRIDES", "winemenubuilder.exe=d;mscoree=d;mshtml=d")

    def close(self):
        for p in self.procs:
            if p.poll() is None:
                p.terminate()
                try:
                    p.wait(10)
                except subprocess.TimeoutExpired:
                    p.kill()
        self.xvfb.terminate()
        self.xvfb.wait(10)
        # Wine's desktop process stays with the display it was started for: the next
        # test's display gets a fresh session (detached, without a display, as at first).
        subprocess.run(["bash", "-c", "source '%s/wine_env.sh' && wine_session_stop && wineserver -w; "
                        "wine_session_start" % HERE], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=300)

    def run(self, *args, timeout=60):
        return subprocess.run(list(args), env=self.env, capture_output=True, text=True, timeout=timeout)

    def wine(self, *args, timeout=60):
        """Runs a Windows program (or one of Wine's: reg, winepath, taskkill) in the prefix."""
        return self.run(WINE, *args, timeout=timeout)

    def wine_probe(self, *args, timeout=60, display=True):
        env = self.env if display else dict(self.env, DISPLAY="")
        out = subprocess.run([WINE, self.probe, *args], env=env, capture_output=True, text=True,
                             timeout=timeout)
        if out.returncode != 0:
            raise Failure("probe %s failed (exit status %d): %s" % (" ".join(args), out.returncode, out.stderr[-500:]))
        return out.stdout

    def xdotool(self, *args):
        out = self.run("xdotool", *[str(a) for a in args])
        if out.returncode != 0:
            raise Failure("xdotool %s: %s" % (" ".join(map(str, args)), out.stderr))
        return out.stdout

    def windows(self, title):
        """[(x, y, width, height, viewable)] of the top-level X windows with this title."""
        out = self.run("xwininfo", "-root", "-children").stdout
        found = []
        for line in out.splitlines():
            line = line.strip()
            if not line.startswith("0x") or ('"%s"' % title) not in line:
                continue
            wid = line.split()[0]
            info = self.run("xwininfo", "-id", wid).stdout
            fields = {}
            for row in info.splitlines():
                if ":" in row:
                    k, v = row.split(":", 1)
                    fields[k.strip()] = v.strip()
            try:
                found.append((int(fields["Absolute upper-left X"]), int(fields["Absolute upper-left Y"]),
                              int(fields["Width"]), int(fields["Height"]),
                              fields.get("Map State") == "IsViewable", wid))
            except KeyError:
                continue
        return found

    def window(self, title):
        """The game's visible window of this title as Windows places it: (left, top,
        width, height, client left, client top), or None. Wine draws the frame itself or
        leaves it to a window manager, so X sees the outer or the client rectangle; Windows'
        own figures are the same either way (and a window wholly off screen has no mapped
        X window). Asked only once X has a window of that title: the probe then finds Wine's desktop process running (two programs that
        both start it at once can wait on each other)."""
        if not self.windows(title):
            return None
        for line in self.wine_probe("rects").splitlines():
            parts = line.split("\t")
            if len(parts) == 4 and parts[0] == "rect" and parts[1] == title:
                outer = [int(v) for v in parts[2].split()]
                client = [int(v) for v in parts[3].split()]
                return tuple(outer + client)
        return None

    def start_game(self, folder, extra_env=None):
        env = dict(self.env, **(extra_env or {}))
        p = subprocess.Popen([WINE, "Dunaclivo.exe"], cwd=folder, env=env, stdin=subprocess.DEVNULL,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.procs.append(p)
        return p

    def error_boxes(self):
        """Each error box's title and text, as Windows has them."""
        return [line.split("\t")[1:] for line in self.wine_probe("boxes").splitlines() if line.startswith("box\t")]

    def stacking(self):
        """The titles of the game's visible windows in Windows' z-order, top first."""
        return [line.split("\t", 1)[1] for line in self.wine_probe("zorder").splitlines()
                if line.startswith("window\t")]

    def above(self, upper, lower):
        """True when the window titled `upper` is above the one titled `lower`, as Windows
        stacks them (both shown)."""
        order = self.stacking()
        return upper in order and lower in order and order.index(upper) < order.index(lower)

    def click_ok(self, box):
        """Clicks the OK button of the box window at `box` (its bottom middle)."""
        self.xdotool("mousemove", box[0] + box[2] // 2, box[1] + box[3] - 20, "click", 1)

    def shot(self, name=None):
        s = screen.grab(self.display)
        if name and os.environ.get("WIN32_E2E_SHOTS"):
            s.save_png(os.path.join(os.environ["WIN32_E2E_SHOTS"], name + ".png"))
        return s


def ensure_wine(probe):
    """Starts this prefix's Wine session (detached); returns the reason when this host cannot
    run the build's Wine, and fails when a Wine that runs here does not start the session."""
    global WINE
    if not shutil.which("Xvfb") or not shutil.which("xdotool"):
        return "Xvfb or xdotool is missing"
    # The build's Wine (architecture, loader, prefix, DLL overrides), and its session running.
    started = subprocess.run(["bash", "-c", "source '%s/wine_env.sh' && { reason=$(wine_runs) || "
                              "{ echo \"$reason\" >&2; exit 77; }; } && wine_session_start && env -0" % HERE],
                             stdin=subprocess.DEVNULL, capture_output=True, timeout=300)
    if started.returncode == SKIP:
        return started.stderr.decode(errors="replace").strip()
    if started.returncode != 0:
        raise Failure("the Wine session does not start in %s" % os.environ.get("WINEPREFIX", "the default prefix"))
    for entry in started.stdout.split(b"\0"):
        key, _, value = entry.decode(errors="replace").partition("=")
        if key.startswith("WINE") or key.startswith("DUNACLIVO_WIN"):
            os.environ[key] = value
    WINE = os.environ["DUNACLIVO_WINE"]
    out = subprocess.run([WINE, probe, "catalogue"], capture_output=True, text=True, timeout=120,
                         env=dict(os.environ, DISPLAY=""))
    if out.returncode != 0 or "Im_Principale" not in out.stdout:
        raise Failure("Wine runs no program of this build: " + (out.stderr or out.stdout)[-300:])
    return None


class Game:
    """The game's windows on the desktop, with the face's element rectangles."""

    def __init__(self, desk, folder, extra_env=None, start=True):
        self.desk = desk
        self.folder = folder
        # The data first, from a probe without a display (it draws nothing).
        self.rects = {}
        for line in desk.wine_probe("catalogue", display=False).splitlines():
            name, *nums = line.split()
            self.rects[name] = tuple(int(n) for n in nums)
        self.window_rects = {}
        for line in desk.wine_probe("windows", display=False).splitlines():
            window, name, *nums = line.split()
            self.window_rects[(window, name)] = tuple(int(n) for n in nums)
        self.pbm = {}
        self.cached_main = None
        self.proc = desk.start_game(folder, extra_env) if start else None

    def main(self):
        self.cached_main = self.desk.window("Dunaclivo 2.00")
        return self.cached_main

    def splash(self):
        return self.desk.window("About Dunax...")

    @staticmethod
    def client_origin(win, client_w=None, client_h=None):
        return win[4], win[5]

    def face_point(self, element):
        win = self.main()
        check(win, "the main window is not shown")
        ox, oy = self.client_origin(win, CLIENT_W, CLIENT_H)
        l, t, w, h = self.rects[element]
        return ox + l + w // 2, oy + t + h // 2

    def click_element(self, element, button=1):
        x, y = self.face_point(element)
        self.desk.xdotool("mousemove", x, y, "click", button)

    def segment(self, name):
        if name not in self.pbm:
            with open(os.path.join(ROOT, "assets", "pictures", name + ".pbm")) as f:
                tokens = f.read().split()
            w, h = int(tokens[1]), int(tokens[2])
            bits = "".join(tokens[3:])
            self.pbm[name] = [(i % w, i // w) for i, b in enumerate(bits[:w * h]) if b == "1"]
        return self.pbm[name]

    def shown(self, name, shot=None):
        """True when the segment's black pixels are black on screen."""
        shot = shot or self.desk.shot()
        win = self.cached_main or self.main()
        if not win:
            return False
        ox, oy = self.client_origin(win, CLIENT_W, CLIENT_H)
        l, t = self.rects[name][:2]
        points = self.segment(name)
        dark = 0
        for (px, py) in points:
            x, y = ox + l + px, oy + t + py
            if 0 <= x < shot.width and 0 <= y < shot.height and max(shot.pixel(x, y)) < 60:
                dark += 1
        return dark >= 0.9 * len(points)

    def wait_shown(self, name, shown=True, timeout=60):
        wait_until("%s %s" % (name, "shown" if shown else "hidden"), lambda: self.shown(name) == shown, timeout)

    def give_keyboard(self):
        """A click on the case below the LCD, away from its buttons: the game takes the keyboard."""
        main = self.main()
        self.desk.xdotool("mousemove", main[0] + main[2] // 2, main[1] + 200, "click", 1)

    def switch_on(self):
        """ON/OFF (GAME OVER shows), then the keyboard to the game."""
        self.click_element("Im_OnOff")
        self.wait_shown("Im_GameOver")
        self.give_keyboard()

    def start_and_play(self, key=None):
        """Waits for the splash, clicks PLAY (or presses `key` there), waits for the main
        window centred."""
        splash = wait_until("the splash", self.splash)
        ox, oy = self.client_origin(splash, 161, 322)
        l, t, w, h = self.window_rects[("SplashForm", "Puls_Play")]
        if key:
            self.desk.xdotool("key", key)
        else:
            self.desk.xdotool("mousemove", ox + l + w // 2, oy + t + h // 2, "click", 1)
        wait_until("the main window in view", lambda: (self.main() or (-1000,))[0] >= 0)
        self.main()
        wait_until("the splash gone", lambda: not self.splash())


def copy_play(play, without=()):
    folder = tempfile.mkdtemp(prefix="dunaclivo-win32-")
    shutil.copytree(play, folder, dirs_exist_ok=True)
    for name in without:
        os.remove(os.path.join(folder, name))
    return folder


# ---- the cases ----------------------------------------------------------------------

def case_startup(desk, args):
    folder = copy_play(args.play)
    game = Game(desk, folder)
    splash = wait_until("the splash", game.splash)
    check(desk.windows("Dunaclivo 2.00"), "no main window on the X display")
    main = wait_until("the main window", lambda: desk.window("Dunaclivo 2.00"))
    check(main[:2] == (-480, 0), "main window at %s, not -480, 0" % (main[:2],))
    x, y, w, h = splash[:4]
    check((x, y) == (max(0, (SCREEN_W - w) // 2), max(0, (SCREEN_H - h) // 2)),
          "splash at %d, %d is not centred (%dx%d)" % (x, y, w, h))
    # Alone on screen: nothing drawn outside the splash (the main window is off screen).
    shot = desk.shot("startup-splash")
    outside = sum(1 for yy in range(0, SCREEN_H, 4) for xx in range(0, SCREEN_W, 4)
                  if not (x <= xx < x + w and y <= yy < y + h) and shot.pixel(xx, yy) != (0, 0, 0))
    check(outside == 0, "%d pixels drawn outside the splash" % outside)
    mini = game.window_rects[("SplashForm", "Im_Piccina")]
    ox, oy = Game.client_origin(splash, 161, 322)
    lit = shot.count((0, 0, 0), ox + mini[0], oy + mini[1], ox + mini[0] + mini[2], oy + mini[1] + mini[3], 20)
    check(lit < mini[2] * mini[3] // 2, "the splash's miniature is not drawn")

    game.start_and_play()
    main = game.main()
    check(main[0] == (SCREEN_W - main[2]) // 2 and main[1] == 0, "PLAY put the main window at %s" % (main[:2],))
    shot = desk.shot("startup-play")
    check(not game.shown("Im_GameOver", shot), "the LCD shows GAME OVER before ON")

    game.click_element("Im_OnOff")
    game.wait_shown("Im_GameOver")
    game.wait_shown("Im_Num00")
    desk.shot("startup-on")
    desk.xdotool("key", "ctrl")
    game.wait_shown("Im_Moto2")
    game.wait_shown("Im_GameOver", False)
    desk.shot("startup-level-start")


def wait_riding(game, interval=0.05):
    """Waits for the ride: the level start hides the speed marks, the ride shows the first."""
    wait_until("Im_Speed1 shown", lambda: game.shown("Im_Speed1"), 30, interval)


def case_keys(desk, args):
    folder = copy_play(args.play)
    game = Game(desk, folder)
    game.start_and_play(key="Return")   # PLAY is the splash's default button
    game.switch_on()
    desk.xdotool("key", "ctrl")
    game.wait_shown("Im_Moto2")
    wait_riding(game)
    # One press: lane 1. Then RIGHT held well past the keyboard's repeat delay, its
    # repeats arriving as key-downs: the bike moves one lane, to the middle, and stays.
    repeat = desk.run("xset", "q").stdout
    check("auto repeat:  on" in repeat, "the X server does not repeat held keys: %s" % repeat[:300])
    desk.xdotool("key", "Left")
    game.wait_shown("Im_Moto1", timeout=10)
    desk.xdotool("keydown", "Right")
    try:
        game.wait_shown("Im_Moto2", timeout=10)
        end = time.monotonic() + 1.5
        while time.monotonic() < end:
            check(not game.shown("Im_Moto3"), "a held RIGHT moved the bike past the middle lane")
    finally:
        desk.xdotool("keyup", "Right")
    check(game.shown("Im_Moto2") and not game.shown("Im_Moto1"), "the bike left the middle lane")
    desk.shot("keys-right-held")



def case_held_ctrl(desk, args):
    folder = copy_play(args.play)
    game = Game(desk, folder)
    game.start_and_play()
    game.switch_on()
    desk.xdotool("key", "ctrl")
    wait_riding(game)
    # A held CTRL, as Windows delivers it (repeated key-downs, one key-up), collects a
    # wrench once the bike is on its side: the wrench goes at once instead of staying
    # its 4 s, and the bike is still there (a crash would also hide the wrench).
    # A wrench is offered only after a life is lost, 10 to 45 s into a ride; from then
    # on the test steers clear of the traffic so that no crash starts that wait again.
    lanes = {1: "Im_Moto1", 2: "Im_Moto2", 3: "Im_Moto3"}

    def bike_lane(shot):
        return next((lane for lane, name in lanes.items() if game.shown(name, shot)), None)

    def danger(shot, lane):
        return any(game.shown("Im_Avv%d%d" % (row, lane), shot) for row in (1, 2))

    def move(lane, target):
        if target != lane:
            desk.xdotool("key", "Left" if target < lane else "Right")

    holder = subprocess.Popen([WINE, args.probe, "hold-ctrl", "33", "15000"], env=desk.env,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    desk.procs.append(holder)
    try:
        collected, attempts = False, 0
        end = time.monotonic() + 420
        while not collected and attempts < 4:
            check(time.monotonic() < end, "no wrench to collect in 7 minutes of riding")
            check(holder.poll() is None, "the held CTRL ended early")
            shot = desk.shot()
            side = next((n for n in ("Im_Chiave1", "Im_Chiave2") if game.shown(n, shot)), None)
            lane = bike_lane(shot)
            if lane is None:
                continue   # a crash blinks the bike
            if not side:
                if not game.shown("Im_Errori1", shot) and danger(shot, lane):
                    safe = [t for t in sorted((1, 2, 3), key=lambda t: abs(t - lane)) if not danger(shot, t)]
                    if safe:
                        move(lane, safe[0])
                continue
            attempts += 1
            seen = time.monotonic()
            target = 1 if side == "Im_Chiave1" else 3
            while lane != target and time.monotonic() - seen < 2:
                move(lane, target)
                # A crash that starts now blinks the bike and holds it where it is: this
                # wrench is missed, and the next one is tried.
                if not poll_until(lambda: bike_lane(desk.shot()) not in (lane, None), 1, 0.01):
                    break
                lane = bike_lane(desk.shot()) or lane
            wait_until("the wrench gone", lambda: not game.shown(side), 5, 0.01)
            gone = time.monotonic() - seen
            desk.shot("held-ctrl-wrench-%d" % attempts)
            collected = gone < 3.0 and game.shown(lanes[target])
            print("wrench %d on %s: gone after %.2f s, bike %s" % (attempts, side, gone,
                                                                "there" if collected else "not there"))
        check(collected, "a held CTRL did not collect a wrench")
    finally:
        if holder.poll() is None:
            holder.terminate()
            holder.wait(10)


def case_menu(desk, args):
    folder = copy_play(args.play)
    game = Game(desk, folder)
    game.start_and_play()
    x, y = game.face_point("Im_Principale")
    x, y = x - 100, y - 150
    listed = set(desk.run("xwininfo", "-root", "-children").stdout.split())
    desk.xdotool("mousemove", x, y, "click", 3)

    def menu_window():
        out = desk.run("xwininfo", "-root", "-children").stdout
        for line in out.splitlines():
            line = line.strip()
            if line.startswith("0x") and line.split()[0] not in listed:
                info = desk.run("xwininfo", "-id", line.split()[0]).stdout
                if "IsViewable" in info:
                    fields = dict(r.split(":", 1) for r in info.splitlines() if ":" in r)
                    return int(fields["  Absolute upper-left X"]), int(fields["  Absolute upper-left Y"])
        return None
    at = wait_until("the popup menu", menu_window)
    desk.shot("menu-open")
    check(abs(at[0] - x) <= 2 and abs(at[1] - y) <= 2, "menu at %s, pointer at %s" % (at, (x, y)))
    desk.xdotool("key", "Escape")
    wait_until("the menu closed", lambda: not menu_window(), 10)

    desk.xdotool("key", "F1")
    about = wait_until("the about window", lambda: desk.window("About he author..."))
    check(about[:2] == (0, 0), "about window at %s: %s" % (about[:2], desk.run("xwininfo", "-root", "-tree").stdout))
    desk.shot("menu-about")
    # It has the keyboard, and Escape closes it as a dialog's close button would.
    desk.xdotool("key", "Escape")
    wait_until("the about window closed", lambda: not desk.window("About he author..."), 10)

    # Exit from the menu, chosen by its mnemonic, ends the program.
    desk.xdotool("mousemove", x, y, "click", 3)
    wait_until("the popup menu", menu_window)
    desk.xdotool("key", "x")
    wait_until("the program to end", lambda: game.proc.poll() is not None, 30)


def case_error_box(desk, args):
    folder = copy_play(args.play, without=[os.path.join("SOUND", "INIZIO.WAV")])
    game = Game(desk, folder)
    # The box's window on the display first; then its title and text through Windows.
    wait_until("the error box's window", lambda: desk.window("Dunaclivo"))
    found = wait_until("the error box", desk.error_boxes)
    desk.shot("error-box")
    check(len(found) == 1, "%d error boxes" % len(found))
    title, text = found[0][0], found[0][1] if len(found[0]) > 1 else ""
    check(title == "Dunaclivo", "box title %r" % title)
    check(text.startswith("System error : "), "box text %r is not libsndfile's" % text)
    # The splash comes up under the box.
    wait_until("the splash", game.splash)
    wait_until("the box above the splash", lambda: desk.above("Dunaclivo", "About Dunax..."), 10)
    box = desk.window("Dunaclivo")

    # PLAY (Return: the splash has the keyboard) brings the centred case under the box,
    # which stays above it: Windows stacks it there, and the screen no longer shows the
    # case where the box lies over it.
    game.start_and_play(key="Return")
    main = game.main()
    wait_until("the box above the main window", lambda: desk.above("Dunaclivo", "Dunaclivo 2.00"), 10)
    # A block of the case inside the box's client area, clear of the case's buttons.
    bx, by, bw, bh = 130, 520, 60, 20
    left, top = main[4] + bx, main[5] + by
    check(box[4] <= left and left + bw <= box[4] + box[6] and box[5] <= top and top + bh <= box[5] + box[7],
          "the block at %d, %d is not inside the box's client area %s" % (left, top, box[4:8]))
    case = picture_pixels(desk, "Im_Principale.jpg", bx, by, bw, bh)

    def case_hidden():
        shot = desk.shot()
        seen = [shot.pixel(left + i, top + j) for j in range(bh) for i in range(bw)]
        return sum(1 for p, q in zip(seen, case) if max(abs(p[k] - q[k]) for k in range(3)) <= 6) < 0.1 * len(case)
    try:
        wait_until("the case hidden under the box", case_hidden, 10, 0.2)
    finally:
        desk.shot("error-box-after-play")

    # The about window (F1) comes up under the box too, and keeps the keyboard; so it
    # does when it is clicked again after the main window.
    desk.xdotool("key", "F1")
    about = wait_until("the about window", lambda: desk.window("About he author..."))
    wait_until("the box above the about window", lambda: desk.above("Dunaclivo", "About he author..."), 10)
    check(desk.wine_probe("foreground").strip() == "About he author...",
          "the about window lost the keyboard to %r" % desk.wine_probe("foreground").strip())
    game.give_keyboard()
    wait_until("the game active", lambda: desk.wine_probe("foreground").strip() == "Dunaclivo 2.00", 10)
    desk.xdotool("mousemove", about[0] + about[2] // 2, about[1] + max(2, (about[5] - about[1]) // 2), "click", 1)
    wait_until("the about window active", lambda: desk.wine_probe("foreground").strip() == "About he author...", 10)
    check(desk.above("Dunaclivo", "About he author..."), "the clicked about window went above the box: %s"
          % desk.stacking())
    desk.shot("error-box-about")

    # OK closes the box.
    desk.click_ok(desk.window("Dunaclivo"))
    wait_until("the box closed", lambda: not desk.error_boxes(), 20)


def case_error_repeat(desk, args):
    # Without the tick's sound every traffic tick fails the same way: one box for that
    # text, raised again on every tick without taking the keyboard from the game.
    folder = copy_play(args.play, without=[os.path.join("SOUND", "TEMPO.WAV")])
    game = Game(desk, folder)
    box = wait_until("the open error's box", lambda: desk.window("Dunaclivo"))
    desk.click_ok(box)
    wait_until("the box closed", lambda: not desk.window("Dunaclivo"), 20)
    game.start_and_play()
    game.switch_on()
    desk.xdotool("key", "ctrl")
    wait_riding(game)
    wait_until("the tick's error box", lambda: desk.window("Dunaclivo"), 10)
    # The first showing takes the keyboard; the player clicks the game to take it back.
    game.give_keyboard()
    first = desk.error_boxes()
    check(len(first) == 1 and first[0][1].startswith("No MCI device open"), "boxes: %s" % first)
    # Ticks go on failing meanwhile; the arrows still reach the game.
    for key, lane in (("Left", "Im_Moto1"), ("Right", "Im_Moto2")):
        desk.xdotool("key", key)
        game.wait_shown(lane, timeout=5)
    check(desk.error_boxes() == first, "more boxes after the repeats: %s" % desk.error_boxes())
    desk.shot("error-repeat")


def wine_path(desk, windows_path):
    out = desk.wine("winepath", "-u", windows_path)
    return out.stdout.strip()


def case_installer(desk, args):
    check(args.installer and os.path.isfile(args.installer), "no installer at %s" % args.installer)
    # A 32-bit program on 64-bit Windows goes to Program Files (x86) and the 32-bit
    # registry view; otherwise Program Files, in the system's own view.
    wow64 = os.environ["DUNACLIVO_WIN_ARCH"] == "win32" and os.environ["DUNACLIVO_WINDOWS"] == "win64"
    install_dir = "C:\\Program Files (x86)\\Dunaclivo" if wow64 else "C:\\Program Files\\Dunaclivo"
    view = ["/reg:32"] if wow64 else []
    folder = wine_path(desk, install_dir)
    menu = wine_path(desk, "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Dunaclivo")
    key = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Dunaclivo"
    check(not os.path.exists(folder), "%s exists before the install" % folder)
    out = desk.wine(args.installer, "/S", timeout=120)
    check(out.returncode == 0, "the silent install failed: %s" % out.stderr[-300:])
    expected = {"Dunaclivo.exe", "readme.txt", "whatsnew.txt", "Uninstall.exe", "SOUND"}
    check(set(os.listdir(folder)) == expected, "installed: %s" % sorted(os.listdir(folder)))
    check(sorted(os.listdir(os.path.join(folder, "SOUND"))) == sorted(os.listdir(os.path.join(args.play, "SOUND"))),
          "SOUND folder differs from the build's")
    check(os.path.isfile(os.path.join(menu, "Dunaclivo.lnk")), "no Start-menu shortcut")
    # The entry in the list of installed apps, as Windows reads it.
    registered = desk.wine("reg", "query", key, *view)
    check(registered.returncode == 0, "no uninstall entry at %s %s" % (key, " ".join(view)))
    values = {}
    for line in registered.stdout.splitlines():
        parts = line.strip().split(None, 2)
        if len(parts) == 3 and parts[1].startswith("REG_"):
            values[parts[0]] = parts[2]
    uninstaller = install_dir + "\\Uninstall.exe"
    expected_values = {
        "DisplayName": "Dunaclivo (64-bit)" if os.environ["DUNACLIVO_WIN_ARCH"] == "win64" else "Dunaclivo",
        "DisplayVersion": args.version,
        "Publisher": "The Dunaclivo developers",
        "DisplayIcon": install_dir + "\\Dunaclivo.exe,0",
        "InstallLocation": install_dir,
        "UninstallString": '"%s"' % uninstaller,
        "QuietUninstallString": '"%s" /S' % uninstaller,
        "NoModify": "0x1",
        "NoRepair": "0x1",
    }
    for name, value in expected_values.items():
        check(values.get(name) == value, "uninstall entry %s is %r, not %r" % (name, values.get(name), value))
    size_kb = int(values.get("EstimatedSize", "0"), 16)
    files_kb = sum(os.path.getsize(os.path.join(d, f)) for d, _, fs in os.walk(folder) for f in fs) // 1024
    check(abs(size_kb - files_kb) <= 64, "EstimatedSize %d KB, the install folder holds %d KB" % (size_kb, files_kb))

    # Started through the shortcut (its working folder): the windows come up, no error box.
    started = subprocess.Popen([WINE, "start", "/unix", os.path.join(menu, "Dunaclivo.lnk")], env=desk.env,
                               stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    desk.procs.append(started)
    wait_until("the splash", lambda: desk.window("About Dunax..."))
    wait_until("the main window", lambda: desk.windows("Dunaclivo 2.00"))
    # Every sound is opened at start-up: a wrong working folder shows its error box by now.
    boxes = [line for line in desk.wine_probe("boxes").splitlines() if line.startswith("box\t")]
    check(not boxes and not desk.window("Dunaclivo"), "error box from the shortcut's start: %s" % boxes)
    desk.shot("installer-started")
    out = desk.wine("taskkill", "/im", "Dunaclivo.exe", "/f")
    wait_until("the game to end", lambda: not desk.windows("Dunaclivo 2.00"), 30)

    # The uninstaller copies itself away and removes everything, then itself.
    out = desk.wine(os.path.join(folder, "Uninstall.exe"), "/S", timeout=120)
    wait_until("the install folder removed", lambda: not os.path.exists(folder), 60)
    check(not os.path.exists(menu), "the Start-menu folder is left")
    gone = desk.wine("reg", "query", key, *view)
    check(gone.returncode != 0, "the uninstall key is left")


def case_sound(desk, args):
    import sound_server
    missing = sound_server.available()
    if missing:
        print("SKIP (sound): no PipeWire here,", missing)
        raise SystemExit(SKIP)
    server = sound_server.SoundServer()
    try:
        reason = server.start()
        if reason:
            print("SKIP (sound):", reason)
            raise SystemExit(SKIP)
        folder = copy_play(args.play)
        game = Game(desk, folder, {k: server.env[k] for k in ("XDG_RUNTIME_DIR", "DBUS_SESSION_BUS_ADDRESS")})
        game.start_and_play()
        game.switch_on()
        raw = os.path.join(server.dir, "monitor.raw")
        server.record(raw)
        # The recorder is capturing (a tenth of a second written) before the first sound.
        wait_until("the recorder", lambda: os.path.exists(raw) and os.path.getsize(raw) > sound_server.RATE * 4 // 10,
                   15, 0.02)
        desk.xdotool("key", "ctrl")
        # The start tune, the start lights' sound, then the ride's traffic ticks. The
        # screen is looked at seldom meanwhile: each look (a screenshot read in Python)
        # takes processor time that Wine's sound driver and the server need on a busy
        # machine.
        wait_riding(game, 0.5)
        ride = time.monotonic()
        wait_until("three seconds of riding", lambda: time.monotonic() - ride > 3.0 and game.shown("Im_Speed1"),
                   20, 0.5)
        samples = server.stop_recording()
        if os.environ.get("WIN32_E2E_SHOTS"):
            shutil.copy(os.path.join(server.dir, "monitor.raw"), os.path.join(os.environ["WIN32_E2E_SHOTS"], "sound.raw"))
    finally:
        server.stop()
    envelope = sound_server.envelope_of_stereo(samples)
    check(max(envelope or [0]) > 100, "the server heard nothing from the game")
    sound_dir = os.path.join(args.play, "SOUND")
    found = {}
    for name in ("INIZIO", "SEMAFORO"):
        corr, at = sound_server.best_match(envelope, sound_server.envelope_of_wav(os.path.join(sound_dir, name + ".WAV")))
        found[name] = (round(corr, 3), at)
        # The fit of the envelopes: 0.9 and more for a whole copy; a copy with holes of
        # 10 to 50 ms here and there fell to 0.53 to 0.68; the game's other sounds, which
        # it did not play, fit 0.12 to 0.49 (the half-second pit chime up to 0.77).
        check(corr > 0.8, "%s.WAV not found whole in what the server played (best fit %.2f)" % (name, corr))
    check(found["INIZIO"][1] < found["SEMAFORO"][1], "the start lights' sound came before the start tune")
    # Ticks: short bursts after the start lights' sound has ended.
    tail_start = found["SEMAFORO"][1] + len(sound_server.envelope_of_wav(os.path.join(sound_dir, "SEMAFORO.WAV")))
    tail = envelope[tail_start:]
    ticks = sound_server.onsets(tail, max(tail or [0]) * 0.3) if tail else []
    check(len(ticks) >= 3, "%d traffic ticks reached the server" % len(ticks))
    print("sounds found (fit, at x10 ms):", found, "ticks:", len(ticks))


def case_shell(desk, args):
    """What the windows hand to Windows: the splash's links open their addresses through
    the protocol's handler, Alt+F4 on the splash is PLAY, the face's hints show as
    tooltips (none over a pressed button), F2 and F3 open the documents in the program registered for text files."""
    # The protocols' handler in this prefix: the probe writing the address it is given.
    out_file = os.path.join(tempfile.mkdtemp(prefix="dunaclivo-shell-"), "opened.txt")
    win_out = wine_path_w(desk, out_file)
    win_probe = wine_path_w(desk, args.probe)
    saved = {}
    for protocol in ("http", "mailto"):
        key = "HKCR\\%s\\shell\\open\\command" % protocol
        saved[key] = registry_default(desk, key)
        set_registry_default(desk, key, '"%s" write-arg "%s" "%%1"' % (win_probe, win_out))
    # Text files as Windows associates them (a Wine prefix has txtfile, opened by its
    # notepad, but no .txt entry pointing to it).
    saved["HKCR\\.txt"] = registry_default(desk, "HKCR\\.txt")
    set_registry_default(desk, "HKCR\\.txt", "txtfile")
    try:
        folder = copy_play(args.play)
        game = Game(desk, folder)
        # Alt+F4 on the splash is PLAY: the splash goes, the main window comes centred.
        game.start_and_play(key="alt+F4")
        main = game.main()
        check(main[0] == (SCREEN_W - main[2]) // 2 and main[1] == 0, "Alt+F4 put the main window at %s" % (main,))
        check(game.proc.poll() is None, "Alt+F4 on the splash ended the program")

        # Each hint as a tooltip near the pointer resting on its element.
        hints = [line.split("\t", 1) for line in desk.wine_probe("hints", display=False).splitlines() if "\t" in line]
        check(hints, "no hints in the face's data")
        lcd = game.face_point("Im_Principale")

        def tips():
            return [line.split("\t")[1:] for line in desk.wine_probe("tips").splitlines() if line.startswith("tip\t")]
        for name, hint in hints:
            desk.xdotool("mousemove", lcd[0], 5)
            wait_until("no tooltip before %s" % name, lambda: not tips(), 15)
            x, y = game.face_point(name)
            desk.xdotool("mousemove", x, y)
            shown = wait_until("the tooltip of %s" % name, tips, 15)
            text, rect = shown[0][0], [int(v) for v in shown[0][1].split()]
            check(text == hint, "%s shows %r, not %r" % (name, text, hint))
            check(abs(rect[0] - x) < 60 and 0 <= rect[1] - y < 60, "%s's tooltip at %s, the pointer at %s"
                  % (name, rect[:2], (x, y)))

            def drawn():
                shot = desk.shot()
                left, top, width, height = rect
                return shot.count((0, 0, 0), left, top, left + width, top + height, 30) < width * height // 2
            wait_until("%s's tooltip drawn" % name, drawn, 10, 0.2)
            desk.shot("shell-tooltip-%s" % name)

        # A pressed case button is hidden, the case's own drawing showing where it was:
        # the pointer resting or moving on it while it is held shows no hint. Released,
        # the button is back and so is its hint.
        x, y = game.face_point("Im_Sound")
        sound_hint = dict(hints)["Im_Sound"]
        desk.xdotool("mousemove", lcd[0], 5)
        wait_until("no tooltip before the press", lambda: not tips(), 15)
        desk.xdotool("mousemove", x, y, "mousedown", 1)
        try:
            desk.xdotool("mousemove", x + 2, y + 1)
            held = time.monotonic()
            while time.monotonic() - held < 2.5:
                shown = tips()
                check(not shown, "a tooltip over the pressed SOUND button: %s" % shown)
        finally:
            desk.xdotool("mouseup", 1)
        desk.xdotool("mousemove", x, y)
        shown = wait_until("the SOUND button's tooltip after the release", tips, 15)
        check(shown[0][0] == sound_hint, "the released SOUND button shows %r, not %r" % (shown[0][0], sound_hint))

        # F2 and F3: the documents in the text files' program (Wine's notepad).
        desk.xdotool("mousemove", lcd[0], lcd[1], "click", 1)
        wait_until("the game active", lambda: desk.wine_probe("foreground").strip() == "Dunaclivo 2.00", 15)
        for key, document in (("F2", "readme"), ("F3", "whatsnew")):
            desk.xdotool("key", key)
            try:
                wait_until("%s opening %s.txt" % (key, document),
                           lambda: any(document in title.lower() and "notepad" in title.lower()
                                       for title in x_titles(desk)), 30)
            except Failure:
                raise Failure("%s opened no notepad window for %s.txt; windows: %s, active: %r"
                              % (key, document, x_titles(desk), desk.wine_probe("foreground").strip()))
            desk.shot("shell-%s" % document)
            # Notepad closed, the keyboard back to the game.
            desk.wine("taskkill", "/im", "notepad.exe", "/f")
            wait_until("notepad closed", lambda: not any("notepad" in t.lower() for t in x_titles(desk)), 30)
            desk.xdotool("mousemove", lcd[0], lcd[1], "click", 1)
            wait_until("the game active", lambda: desk.wine_probe("foreground").strip() == "Dunaclivo 2.00", 15)

        # The links, on the splash of a second start.
        game.proc.terminate()
        game.proc.wait(30)
        wait_until("the first start's windows gone", lambda: not desk.windows("Dunaclivo 2.00"), 30)
        game = Game(desk, folder)
        splash = wait_until("the splash", game.splash)
        ox, oy = Game.client_origin(splash)
        links = dict(line.split("\t", 1) for line in desk.wine_probe("links", display=False).splitlines() if "\t" in line)
        check(links, "no links in the window data")
        for name, target in sorted(links.items()):
            if os.path.exists(out_file):
                os.remove(out_file)
            l, t, w, h = game.window_rects[("SplashForm", name)]
            desk.xdotool("mousemove", ox + l + w // 2, oy + t + h // 2, "click", 1)
            opened = wait_until("%s opened" % name, lambda: os.path.exists(out_file) and open(out_file).read(), 30)
            check(opened == target, "%s opened %r, not %r" % (name, opened, target))
    finally:
        for key, value in saved.items():
            if value is not None:
                set_registry_default(desk, key, value)
            else:
                desk.wine("reg", "delete", key, "/f")


def wine_path_w(desk, unix_path):
    return desk.wine("winepath", "-w", unix_path).stdout.strip()


def registry_default(desk, key):
    out = desk.wine("reg", "query", key, "/ve")
    for line in out.stdout.splitlines():
        if "REG_SZ" in line:
            return line.split("REG_SZ", 1)[1].strip()
    return None


def set_registry_default(desk, key, value):
    out = desk.wine("reg", "add", key, "/ve", "/t", "REG_SZ", "/d", value, "/f")
    check(out.returncode == 0, "reg add %s failed: %s" % (key, out.stderr[-300:]))


def x_titles(desk):
    titles = []
    for line in desk.run("xwininfo", "-root", "-children").stdout.splitlines():
        if '"' in line:
            titles.append(line.split('"')[1])
    return titles


def restart_wine_session():
    subprocess.run(["bash", "-c", "source '%s/wine_env.sh' && wine_session_stop && wineserver -w; wine_session_start"
                    % HERE], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   timeout=300)


def picture_pixels(desk, name, x, y, w, h):
    path = wine_path_w(desk, os.path.join(ROOT, "assets", "pictures", name))
    out = desk.wine_probe("pixels", path, str(x), str(y), str(w), str(h), display=False)
    return [tuple(int(v) for v in line.split()) for line in out.splitlines() if line.strip()]


def case_scale2(desk, args):
    """At a whole-display scale of 2 (192 dpi in the prefix) the main window's client is
    twice the face, and its scenery is the twice-size picture, device pixel for pixel."""
    key = "HKCU\\Control Panel\\Desktop"
    set_dpi = desk.wine("reg", "add", key, "/v", "LogPixels", "/t", "REG_DWORD", "/d", "192", "/f")
    check(set_dpi.returncode == 0, "cannot set the prefix's dpi: %s" % set_dpi.stderr[-300:])
    try:
        restart_wine_session()   # the dpi is read when the session starts
        game = Game(desk, copy_play(args.play))
        game.start_and_play()
        main = game.main()
        check(main[6:8] == (2 * CLIENT_W, 2 * CLIENT_H), "client %s at 192 dpi, not %dx%d"
              % (main[6:8], 2 * CLIENT_W, 2 * CLIENT_H))
        check(main[0] == (desk.size[0] - main[2]) // 2 and main[1] == 0, "PLAY put the main window at %s"
              % (main[:2],))
        # A block of the case's picture, clear of every segment and button: on screen it is
        # the twice-size picture, not the designed one doubled.
        bx, by, bw, bh = 320, 670, 60, 30   # device pixels in the client: the name on the case
        shot = desk.shot("scale2")
        ox, oy = main[4], main[5]
        seen = [shot.pixel(ox + bx + i, oy + by + j) for j in range(bh) for i in range(bw)]
        fine = picture_pixels(desk, "Im_Principale@2x.jpg", bx, by, bw, bh)
        plain = picture_pixels(desk, "Im_Principale.jpg", bx // 2, by // 2, bw // 2, bh // 2)
        doubled = [plain[(j // 2) * (bw // 2) + i // 2] for j in range(bh) for i in range(bw)]

        def close(a, b):
            return sum(1 for p, q in zip(a, b) if max(abs(p[k] - q[k]) for k in range(3)) <= 6)
        fine_match, doubled_match = close(seen, fine), close(seen, doubled)
        check(fine_match >= 0.95 * len(seen), "only %d of %d pixels as in the twice-size picture (%d as the "
              "designed one doubled)" % (fine_match, len(seen), doubled_match))
        check(doubled_match < fine_match * 0.8, "the block matches the designed picture doubled as well (%d, %d): "
              "the block shows no detail" % (doubled_match, fine_match))
        print("scale 2: %d of %d pixels as the twice-size picture, %d as the designed one doubled"
              % (fine_match, len(seen), doubled_match))
    finally:
        desk.wine("reg", "delete", key, "/v", "LogPixels", "/f")


MAIN_TITLE, SPLASH_TITLE = "Dunaclivo 2.00", "About Dunax..."
KEY_SPOTS = ["ON/OFF", "SOUND", "ACL", "START", "ACC (up)", "LEFT", "RIGHT", "BRAKE (down)"]
LCD_PARTS = ["number row", "bike", "opponents", "lives", "fuel", "speed", "start lights", "pit signals",
             "game over", "sound"]


def accessible_objects(desk, title):
    """What a reader finds in the window through oleacc: [{depth, role, name, description,
    action, rect}] in the order it walks them."""
    found = []
    for line in desk.wine_probe("read", title).splitlines():
        f = line.split("\t")
        if len(f) == 7 and f[0] == "object":
            found.append({"depth": int(f[1]), "role": f[2], "name": f[3], "description": f[4], "action": f[5],
                          "rect": tuple(int(v) for v in f[6].split())})
    return found


def lcd_texts(desk):
    return {o["description"][4:]: o["name"] for o in accessible_objects(desk, MAIN_TITLE)
            if o["description"].startswith("LCD ")}


def case_a11y(desk, args):
    """A screen reader's view, from another process through oleacc (AccessibleObjectFromWindow,
    AccessibleChildren, accDoDefaultAction, an out-of-context WinEvent hook): the names are
    the core's, the default actions play the game, the LCD's changes are announced."""
    game = Game(desk, copy_play(args.play))
    wait_until("the splash", game.splash)
    wait_until("the main window", game.main)

    # Before PLAY the main window is off screen; a reader reaches it all the same.
    main = accessible_objects(desk, MAIN_TITLE)
    buttons = {o["name"]: o for o in main if o["role"] == "push button"}
    for name in KEY_SPOTS:
        check(name in buttons and buttons[name]["action"] == "Press",
              "case button %s: %s" % (name, buttons.get(name)))
    parts = {o["description"][4:]: o for o in main if o["description"].startswith("LCD ")}
    check(sorted(parts) == sorted(LCD_PARTS) and all(o["role"] == "static text" for o in parts.values()),
          "the LCD's parts: %s" % [(o["role"], o["description"]) for o in main if o["role"] != "push button"])
    check(all(o["name"] == "" for o in parts.values()), "the LCD reads while off: %s"
          % {k: o["name"] for k, o in parts.items() if o["name"]})

    game.start_and_play()
    # A reader's event hook, in its own process, hears every name change from here on.
    listener = subprocess.Popen([WINE, args.probe, "listen", MAIN_TITLE, "60"], env=desk.env, stdout=subprocess.PIPE,
                                stderr=subprocess.DEVNULL, text=True)
    desk.procs.append(listener)
    check(listener.stdout.readline().strip() == "listening", "the event hook is not set")
    # Each button where it is drawn: ON/OFF's designed rectangle in the client area.
    win = game.main()
    l, t, w, h = game.rects["Im_OnOff"]
    on_off = next(o for o in accessible_objects(desk, MAIN_TITLE) if o["name"] == "ON/OFF")
    check(on_off["rect"] == (win[4] + l, win[5] + t, w, h),
          "ON/OFF at %s, drawn at %s" % (on_off["rect"], (win[4] + l, win[5] + t, w, h)))
    desk.wine_probe("press", MAIN_TITLE, "ON/OFF")
    wait_until("the number row reading 00 after ON/OFF", lambda: lcd_texts(desk)["number row"] == "00", 20)
    check(game.shown("Im_Num00"), "ON/OFF pressed through oleacc: the LCD reads 00 but does not show it")
    desk.wine_probe("press", MAIN_TITLE, "START")
    lcd = wait_until("the speed reading 1 after START", lambda: (lambda t: t if t["speed"] == "1" else None)(lcd_texts(desk)), 30)
    check(lcd["bike"] == "lane 2" and lcd["lives"] == "4", "riding: the bike reads %r, the lives %r"
          % (lcd["bike"], lcd["lives"]))
    desk.wine_probe("press", MAIN_TITLE, "LEFT")
    wait_until("the bike reading lane 1 after LEFT", lambda: lcd_texts(desk)["bike"] == "lane 1", 10)
    check(game.shown("Im_Moto1"), "LEFT pressed through oleacc: the bike reads lane 1 but is not drawn there")
    wait_until("an opponent read", lambda: lcd_texts(desk)["opponents"].startswith("row "), 20)
    listener.wait(90)
    heard = []
    for line in listener.stdout.read().splitlines():
        f = line.split("\t")
        if len(f) == 7 and f[0] == "heard" and f[2] == MAIN_TITLE and f[3] == "-4":
            heard.append((int(f[1]), f[5], f[6]))
    check(any(d == "LCD bike" and n == "lane 1" for _, d, n in heard),
          "the bike's new lane was not heard: %s" % heard[-10:])
    # Every name heard is the object's name as read back at once: none is empty of its part.
    check(all(d.startswith("LCD ") for _, d, _ in heard), "name changes of other objects: %s"
          % [h for h in heard if not h[1].startswith("LCD ")])
    # What a reader is told, in order, for the record.
    record = ["%6.1f s  %-16s %s" % (ms / 1000, d[4:], n if n else "(nothing)") for ms, d, n in heard]
    print("heard by a reader from ON/OFF through the first minute:\n  " + "\n  ".join(record))
    with open(os.path.join(os.path.dirname(os.path.abspath(args.play)), "win32_a11y_heard.txt"), "w") as f:
        f.write("\n".join(record) + "\n")


def case_a11y_windows(desk, args):
    """The program's other windows as a reader finds them through oleacc: every text, link,
    picture and button by name, the buttons pressed through their default actions."""
    game = Game(desk, copy_play(args.play, without=[os.path.join("SOUND", "INIZIO.WAV")]))
    # The box's window on the display before any probe runs (see Desktop.window).
    wait_until("the error box's window", lambda: desk.window("Dunaclivo"))
    wait_until("the error box", desk.error_boxes)
    box = [(o["role"], o["name"], o["action"]) for o in accessible_objects(desk, "Dunaclivo")]
    check(len(box) == 2 and box[0][0] == "static text" and box[0][1].startswith("System error : ")
          and box[1] == ("push button", "OK", "Press"), "the error box reads %s" % box)

    wait_until("the splash", game.splash)
    splash = accessible_objects(desk, SPLASH_TITLE)
    print("splash:", [(o["role"], o["name"], o["action"]) for o in splash])
    links = sorted((o["name"], o["action"]) for o in splash if o["role"] == "link")
    check(links == [("http://quarzolo.example.org/", "Jump"), ("quarzolo@example.org", "Jump")],
          "the splash's links: %s" % links)
    pictures = [o["name"] for o in splash if o["role"] == "graphic"]
    check(len(pictures) == 1 and pictures[0], "the splash's picture: %s" % pictures)
    check(all(o["name"] for o in splash), "unnamed objects on the splash: %s" % [o for o in splash if not o["name"]])
    play = [(o["name"], o["action"]) for o in splash if o["role"] == "push button"]
    check(play == [("- PLAY -", "Press")], "the splash's button: %s" % play)
    # The PLAY object lies where the button is drawn.
    win = game.splash()
    l, t, w, h = game.window_rects[("SplashForm", "Puls_Play")]
    at = next(o["rect"] for o in splash if o["role"] == "push button")
    check(at == (win[4] + l, win[5] + t, w, h), "PLAY at %s, drawn at %s" % (at, (win[4] + l, win[5] + t, w, h)))

    desk.wine_probe("press", "Dunaclivo", "OK")
    wait_until("the error box closed by its OK", lambda: not desk.error_boxes(), 10)
    desk.wine_probe("press", SPLASH_TITLE, "- PLAY -")
    wait_until("the main window in view after PLAY", lambda: (game.main() or (-1000,))[0] >= 0, 20)
    wait_until("the splash gone", lambda: not game.splash(), 10)

    game.give_keyboard()
    desk.xdotool("key", "F1")
    wait_until("the about window", lambda: desk.window("About he author..."))
    about = accessible_objects(desk, "About he author...")
    print("about:", [(o["role"], o["name"]) for o in about])
    check(about and all(o["name"] for o in about), "unnamed objects in the about window: %s" % about)
    check(len([o for o in about if o["role"] == "graphic"]) == 1, "the about window's photograph: %s" % about)


CASES = {"startup": case_startup, "keys": case_keys, "held_ctrl": case_held_ctrl, "installer": case_installer,
         "error_repeat": case_error_repeat, "menu": case_menu, "error_box": case_error_box,
         "sound": case_sound, "shell": case_shell,
         "scale2": case_scale2, "a11y": case_a11y,
         "a11y_windows": case_a11y_windows}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("case", choices=sorted(CASES))
    parser.add_argument("--play", required=True)
    parser.add_argument("--probe", required=True)
    parser.add_argument("--installer")
    parser.add_argument("--version", default="2.0.0")
    args = parser.parse_args()
    try:
        reason = ensure_wine(args.probe)
    except Failure as e:
        print("FAIL:", e)
        return 1
    if reason:
        print("SKIP:", reason)
        return SKIP
    print("the %s program on %s Windows under Wine (%s), prefix %s"
          % (os.environ["DUNACLIVO_WIN_ARCH"], os.environ["DUNACLIVO_WINDOWS"], WINE, os.environ["WINEPREFIX"]))
    desk = Desktop(args.probe)
    try:
        CASES[args.case](desk, args)
    except Failure as e:
        print("FAIL:", e)
        return 1
    finally:
        desk.close()
    print("ok:", args.case)
    return 0


if __name__ == "__main__":
    sys.exit(main())
