#!/usr/bin/python3
"""Walks the running program's accessibility tree through AT-SPI, as a screen reader does,
checks what it finds, and presses PLAY through it. Prints each check; exits 1 on a failure.
  atspi_walk.py <display scale>
Positions and sizes are checked in screen pixels, as AT-SPI clients use them: the windows
against the X server's own geometry (xwininfo), a case button against its designed
rectangle times the scale, the popup menu's items by a click at their reported centres."""
import re
import subprocess
import sys
import time

import pyatspi
from gi.repository import Gio, GLib

failures = []


def check(ok, what):
    print(("ok: " if ok else "FAIL: ") + what)
    if not ok:
        failures.append(what)


def application():
    for _ in range(100):
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.name == "Dunaclivo":
                return app
        time.sleep(0.1)
    return None


def descendants(node):
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is None:
            continue
        yield child
        yield from descendants(child)


def actions(node):
    try:
        a = node.queryAction()
    except NotImplementedError:
        return {}
    return {a.getName(i).lower(): i for i in range(a.nActions)}


def extents(node):
    e = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return e.x, e.y, e.width, e.height


def x_geometry(title):
    out = subprocess.run(["xwininfo", "-name", title], capture_output=True, text=True).stdout
    field = lambda name: int(re.search(name + r":\s+(-?\d+)", out).group(1))
    return (field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"), field("Height"))


def x_viewable(title):
    out = subprocess.run(["xwininfo", "-name", title], capture_output=True, text=True).stdout
    return "IsViewable" in out


def x_program_window():
    """The top-level X window named after the program, with its class: the open popup menu,
    or the error box."""
    out = subprocess.run(["xwininfo", "-root", "-children"], capture_output=True, text=True).stdout
    m = re.search(r'"Dunaclivo": \("dunaclivo" "Dunaclivo"\)\s+(\d+)x(\d+)\+(-?\d+)\+(-?\d+)', out)
    return (int(m.group(3)), int(m.group(4)), int(m.group(1)), int(m.group(2))) if m else None


def pump(seconds, until=lambda: False):
    """Runs the event loop that delivers AT-SPI events, for a while or until a condition holds."""
    end = time.time() + seconds
    context = GLib.MainContext.default()
    while time.time() < end and not until():
        context.iteration(False)
        time.sleep(0.01)


def x_focus_on(title):
    """Waits until the X server gives the keyboard to the window with this title: keys
    sent after that reach it."""
    ids = subprocess.run(["xdotool", "search", "--name", "^%s$" % re.escape(title)],
                         capture_output=True, text=True).stdout.split()
    for _ in range(100):
        focus = subprocess.run(["xdotool", "getwindowfocus", "-f"], capture_output=True, text=True).stdout.strip()
        if focus in ids:
            return True
        time.sleep(0.1)
    return False


def menu_mapped():
    """Waits until the popup menu's window is on the X server: the program has opened the
    menu, so a key sent now reaches it."""
    for _ in range(100):
        out = subprocess.run(["xwininfo", "-root", "-children"], capture_output=True, text=True).stdout
        for m in re.finditer(r'(0x[0-9a-f]+) "Dunaclivo": \("dunaclivo" "Dunaclivo"\)', out):
            state = subprocess.run(["xwininfo", "-id", m.group(1)], capture_output=True, text=True).stdout
            if "IsViewable" in state:
                return True
        time.sleep(0.05)
    return False


def program_hears(event, program_window):
    """Waits until the program knows of a listener for the event, so that it sends such
    events: the registry lists the listener, and the program then answers a call (the
    registry told it of the listener before answering, and the program takes its
    messages in order)."""
    session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    address = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None,
                                GLib.VariantType("(s)"), Gio.DBusCallFlags.NONE, 5000, None).unpack()[0]
    bus = Gio.DBusConnection.new_for_address_sync(
        address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
        None, None)
    for _ in range(100):
        listeners = bus.call_sync("org.a11y.atspi.Registry", "/org/a11y/atspi/registry", "org.a11y.atspi.Registry",
                                  "GetRegisteredEvents", None, None, Gio.DBusCallFlags.NONE, 5000, None).unpack()[0]
        # Listed in D-Bus form: "Object:StateChanged:Focused".
        if any(e.lower() == event.replace("-", "") for _, e in listeners):
            break
        time.sleep(0.1)
    else:
        print("registered events: %s" % listeners)
        return False
    # The registry told the program before it answered; this call reaches the program after that.
    program_window.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return True


def inside(inner, outer):
    x, y, w, h = inner
    ox, oy, ow, oh = outer
    return ox <= x and oy <= y and x + w <= ox + ow and y + h <= oy + oh


SCALE = int(sys.argv[1]) if len(sys.argv) > 1 else 1
app = application()
if app is None:
    print("FAIL: the program never showed up on the accessibility bus")
    sys.exit(1)

if len(sys.argv) > 2 and sys.argv[2] == "error-box":
    # The box is up with the splash; it reads as an alert with its message, lies where
    # the X server has it, and a click at its OK button's reported centre closes it.
    box = None
    for _ in range(50):
        box = next((app.getChildAtIndex(i) for i in range(app.childCount)
                    if app.getChildAtIndex(i).getRoleName() == "alert"), None)
        if box is not None and x_program_window() is not None:
            break
        time.sleep(0.1)
    if box is None:
        check(False, "the error box is an alert")
        sys.exit(1)
    texts = [n.name for n in descendants(box) if n.getRoleName() == "label"]
    check(box.name == "Dunaclivo" and any("No such file or directory" in t for t in texts),
          "the error box is an alert: %r, labels %r" % (box.name, texts))
    real = x_program_window()
    check(extents(box) == real, "error box: extents %s, on the X server %s" % (extents(box), real))
    ok = next((n for n in descendants(box) if n.getRoleName() == "push button" and n.name == "OK"), None)
    check(ok is not None and inside(extents(ok), extents(box)),
          "its OK button %s lies in it" % (extents(ok) if ok else None,))
    if ok is not None:
        x, y, w, h = extents(ok)
        subprocess.run(["xdotool", "mousemove", str(x + w // 2), str(y + h // 2), "click", "1"])
        for _ in range(30):
            if x_program_window() is None:
                break
            time.sleep(0.1)
        check(x_program_window() is None, "a click at OK's reported centre closes the box")
    sys.exit(1 if failures else 0)

windows = {app.getChildAtIndex(i).name: app.getChildAtIndex(i) for i in range(app.childCount)}
main = windows.get("Dunaclivo 2.00")
splash = windows.get("About Dunax...")
check(main is not None and main.getRoleName() == "frame",
      "main window is a frame (%s)" % (main.getRoleName() if main else "missing"))
check(splash is not None and splash.getRoleName() == "dialog",
      "splash is a dialog (%s)" % (splash.getRoleName() if splash else "missing"))
if main is None or splash is None:
    sys.exit(1)

for title, window in [("Dunaclivo 2.00", main), ("About Dunax...", splash)]:
    real = x_geometry(title)
    check(extents(window) == real, "%s: extents %s, on the X server %s" % (title, extents(window), real))

buttons = {n.name: n for n in descendants(main) if n.getRoleName() == "push button"}
for name in ["ON/OFF", "SOUND", "ACL", "START", "ACC (up)", "LEFT", "RIGHT", "BRAKE (down)"]:
    check(name in buttons and "press" in actions(buttons[name]), "case button %s can be pressed" % name)

# ON/OFF's designed rectangle in the client area is 195, 475, 34 x 38.
if "ON/OFF" in buttons:
    mx, my = x_geometry("Dunaclivo 2.00")[:2]
    designed = (mx + 195 * SCALE, my + 475 * SCALE, 34 * SCALE, 38 * SCALE)
    check(extents(buttons["ON/OFF"]) == designed,
          "ON/OFF: extents %s, designed %s" % (extents(buttons["ON/OFF"]), designed))

# The LCD's number row reads as text; ON/OFF pressed through AT-SPI switches the
# hand-held on, which lights the row's fixed zeros.
rows = [n for n in descendants(main) if n.description == "LCD number row"]
check(len(rows) == 1 and rows[0].getRoleName() == "label" and rows[0].name == "",
      "the LCD number row is a label, empty while off (%s)"
      % [(n.getRoleName(), n.name) for n in rows])
if rows and "ON/OFF" in buttons:
    buttons["ON/OFF"].queryAction().doAction(actions(buttons["ON/OFF"])["press"])
    for _ in range(30):
        if rows[0].name == "00":
            break
        time.sleep(0.1)
    check(rows[0].name == "00", "ON/OFF pressed through AT-SPI: the number row reads %r" % rows[0].name)

# Every part of the LCD reads as text and announces its changes: START pressed through
# AT-SPI starts a game; the bike's lane, the lives and the speed read once it rides, and
# LEFT pressed through AT-SPI moves the bike, which its text follows with a name change.
parts = {n.description: n for n in descendants(main) if n.description.startswith("LCD ")}
check({"LCD bike", "LCD opponents", "LCD lives", "LCD fuel", "LCD speed", "LCD start lights",
       "LCD pit signals", "LCD game over", "LCD sound"} <= set(parts),
      "the LCD's parts read as text: %s" % sorted(parts))
renamed = []
def on_name(event):
    if event.source is not None and event.source.description.startswith("LCD "):
        renamed.append((event.source.description, event.source.name))
pyatspi.Registry.registerEventListener(on_name, "object:property-change:accessible-name")


def wait_for(predicate, seconds):
    end = time.time() + seconds
    while time.time() < end:
        while GLib.MainContext.default().iteration(False):
            pass
        if predicate():
            return True
        time.sleep(0.05)
    return predicate()


if "LCD bike" in parts and "START" in buttons and "LEFT" in buttons:
    buttons["START"].queryAction().doAction(actions(buttons["START"])["press"])
    # The ride begins once the start lights are out: speed 1.
    check(wait_for(lambda: parts["LCD speed"].name == "1", 20),
          "START pressed through AT-SPI: riding at speed %r" % parts["LCD speed"].name)
    check(parts["LCD bike"].name == "lane 2" and parts["LCD lives"].name == "4",
          "the bike %r, lives %r" % (parts["LCD bike"].name, parts["LCD lives"].name))
    buttons["LEFT"].queryAction().doAction(actions(buttons["LEFT"])["press"])
    check(wait_for(lambda: parts["LCD bike"].name == "lane 1", 5),
          "LEFT pressed through AT-SPI: the bike reads %r" % parts["LCD bike"].name)
    check(wait_for(lambda: ("LCD bike", "lane 1") in renamed, 5),
          "the bike's new lane was announced (%s)" % renamed[-5:])
    check(wait_for(lambda: parts["LCD opponents"].name.startswith("row "), 20),
          "an opponent reads as %r" % parts["LCD opponents"].name)
pyatspi.Registry.deregisterEventListener(on_name, "object:property-change:accessible-name")

in_splash = list(descendants(splash))
links = [n for n in in_splash if n.getRoleName() == "link"]
check(sorted(n.name for n in links) == ["http://quarzolo.example.org/", "quarzolo@example.org"],
      "splash links: %s" % [n.name for n in links])
check(all("press" in actions(n) for n in links), "the links can be pressed")
images = [n for n in in_splash if n.getRoleName() in ("image", "icon")]
check(len(images) == 1 and images[0].name != "", "the splash picture is named (%s)" % [n.name for n in images])

play = next((n for n in in_splash if n.getRoleName() == "push button" and "PLAY" in n.name), None)
check(play is not None and "press" in actions(play), "PLAY can be pressed")
if play is not None:
    play.queryAction().doAction(actions(play)["press"])
    played = (279 * SCALE, 0)
    for _ in range(50):
        if extents(main)[:2] == played:
            break
        time.sleep(0.1)
    check(extents(main)[:2] == played, "PLAY pressed through AT-SPI brings the main window to %s (%s)"
          % (played, extents(main)[:2]))
    real = x_geometry("Dunaclivo 2.00")
    check(extents(main) == real, "after PLAY: extents %s, on the X server %s" % (extents(main), real))
    # Hit-testing takes screen pixels too: the point at ON/OFF's centre finds ON/OFF.
    if "ON/OFF" in buttons:
        x, y, w, h = extents(buttons["ON/OFF"])
        hit = main.queryComponent().getAccessibleAtPoint(x + w // 2, y + h // 2, pyatspi.DESKTOP_COORDS)
        check(hit is not None and hit.name == "ON/OFF",
              "the point %s finds %r" % ((x + w // 2, y + h // 2), hit.name if hit is not None else None))

# The popup menu, found as a screen reader finds it: through the focus event of its first
# item (Qt lists popups under no window). A right click opens it at the pointer, in
# screen pixels; its items must lie where they are drawn, so that a click at an item's
# reported centre chooses that item.
focused = []
pyatspi.Registry.registerEventListener(lambda e: focused.append(e.source), "object:state-changed:focused")
check(program_hears("object:state-changed:focused", main), "the program hears of the focus listener")
check(x_focus_on("Dunaclivo 2.00"), "the main window has the keyboard")
mx, my = x_geometry("Dunaclivo 2.00")[:2]
click = (mx + 60 * SCALE, my + 600 * SCALE)
subprocess.run(["xdotool", "mousemove", str(click[0]), str(click[1]), "click", "3"])
check(menu_mapped(), "a right click maps the menu's window")
subprocess.run(["xdotool", "key", "Down"])
pump(3, lambda: any(n.getRoleName() == "menu item" for n in focused))
items_seen = [n for n in focused if n.getRoleName() == "menu item"]
check(len(items_seen) > 0 and items_seen[0].name == "About...",
      "Down in the open menu focuses About... (%s)" % [(n.getRoleName(), n.name) for n in focused])
if items_seen:
    menu = items_seen[0].parent
    real = x_program_window()
    check(menu.getRoleName() == "popup menu" and extents(menu) == real and extents(menu)[:2] == click,
          "menu: %s, extents %s, on the X server %s, opened at %s"
          % (menu.getRoleName(), extents(menu), real, click))
    items = [menu.getChildAtIndex(i) for i in range(menu.childCount)]
    check([n.name for n in items] == ["About...", "", "View 'Readme.txt'", "View 'Whatsnew.txt'", "", "Exit"],
          "menu items: %s" % [n.name for n in items])
    keys = [items[i].queryAction().getKeyBinding(actions(items[i])["press"]) for i in (0, 2, 3)]
    check(keys == ["F1", "F2", "F3"], "the items' shortcut keys: %s" % keys)
    boxes = [extents(n) for n in items]
    stacked = all(a[1] + a[3] <= b[1] for a, b in zip(boxes, boxes[1:]))
    check(all(inside(b, extents(menu)) for b in boxes) and stacked,
          "the items lie in the menu, top to bottom: %s" % boxes)
    exit_box = boxes[-1]
    hit = menu.queryComponent().getAccessibleAtPoint(exit_box[0] + exit_box[2] // 2, exit_box[1] + exit_box[3] // 2,
                                                     pyatspi.DESKTOP_COORDS)
    check(hit is not None and hit.name == "Exit", "Exit's centre finds %r" % (hit.name if hit is not None else None))
    x, y, w, h = boxes[0]
    subprocess.run(["xdotool", "mousemove", str(x + w // 2), str(y + h // 2), "click", "1"])
    for _ in range(30):
        if x_viewable("About he author..."):
            break
        time.sleep(0.1)
    check(x_viewable("About he author..."), "a click at About...'s reported centre shows the about window")
    about = next((app.getChildAtIndex(i) for i in range(app.childCount)
                  if app.getChildAtIndex(i).name == "About he author..."), None)
    if about is not None and x_viewable("About he author..."):
        real = x_geometry("About he author...")
        check(about.getRoleName() == "dialog" and extents(about) == real,
              "about window: %s, extents %s, on the X server %s" % (about.getRoleName(), extents(about), real))
        # The photograph's designed rectangle in the client area is 8, 8, 252 x 200.
        photos = [n for n in descendants(about) if n.getRoleName() in ("image", "icon")]
        designed = (real[0] + 8 * SCALE, real[1] + 8 * SCALE, 252 * SCALE, 200 * SCALE)
        check(len(photos) == 1 and photos[0].name != "" and extents(photos[0]) == designed,
              "the about window's photograph: %s, designed %s"
              % ([(n.name, extents(n)) for n in photos], designed))

    # Opened from the keyboard and chosen through AT-SPI: Exit ends the program.
    focused.clear()
    subprocess.run(["xdotool", "mousemove", str(click[0]), str(click[1]), "click", "1"])
    check(x_focus_on("Dunaclivo 2.00"), "a click on the case gives the main window the keyboard back")
    subprocess.run(["xdotool", "key", "shift+F10"])
    check(menu_mapped(), "Shift+F10 maps the menu's window")
    subprocess.run(["xdotool", "key", "Down"])
    pump(3, lambda: any(n.getRoleName() == "menu item" for n in focused))
    reopened = [n for n in focused if n.getRoleName() == "menu item"]
    check(len(reopened) > 0, "Shift+F10 opens the menu (%s)" % [(n.getRoleName(), n.name) for n in focused])
    if reopened:
        exit_item = reopened[0].parent.getChildAtIndex(5)
        exit_item.queryAction().doAction(actions(exit_item)["press"])
        for _ in range(30):
            if not x_viewable("Dunaclivo 2.00"):
                break
            time.sleep(0.1)
        check(not x_viewable("Dunaclivo 2.00"), "Exit pressed through AT-SPI ends the program")

sys.exit(1 if failures else 0)
