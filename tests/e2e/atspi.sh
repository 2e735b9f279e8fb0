#!/usr/bin/env bash
# The real program's accessibility tree through AT-SPI, under Xvfb (no window manager)
# on a private session bus: atspi_walk.py checks roles, names, actions and on-screen
# extents as a screen reader finds them, presses PLAY through it, opens the popup menu
# and ends the program with its Exit item; then, started without a sound file, the error
# box. It runs at a display scale of 1 and of 2
# (QT_SCALE_FACTOR=2 on a screen twice as large, so the desktop in device-independent
# pixels stays 1024 x 768).
#   atspi.sh <play folder>
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../lib/x.sh"
PLAY_DIR=$(cd "$1" && pwd)
HERE=$(cd "$(dirname "$0")" && pwd)
[[ -x /usr/libexec/at-spi-bus-launcher ]] || { echo "SKIP: at-spi2-core is not installed"; exit 77; }
command -v dbus-run-session >/dev/null || { echo "SKIP: dbus-run-session is not installed"; exit 77; }
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || { echo "SKIP: pyatspi is not installed"; exit 77; }

if [[ -z "${DUNACLIVO_IN_SESSION:-}" ]]; then
  for scale in 1 2; do
    echo "== display scale $scale"
    DUNACLIVO_IN_SESSION=1 DUNACLIVO_SCALE=$scale dbus-run-session -- bash "$0" "$@" 2> >(grep -v 'fd limit' >&2)
    status=$?
    [[ $status -ne 0 ]] && exit $status
  done
  exit 0
fi
SCALE=$DUNACLIVO_SCALE

WORK=$(mktemp -d)
cleanup() {
  [[ -n "${GAME_PID:-}" ]] && kill "$GAME_PID" 2>/dev/null
  [[ -n "${BUS_PID:-}" ]] && kill "$BUS_PID" 2>/dev/null
  [[ -n "${XVFB_PID:-}" ]] && kill "$XVFB_PID" 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT

start_xvfb "$WORK" $((1024 * SCALE))x$((768 * SCALE))x24 || { echo "SKIP: no X server"; exit 77; }

/usr/libexec/at-spi-bus-launcher --launch-immediately >"$WORK/bus.log" 2>&1 &
BUS_PID=$!
# The launcher takes its name on the session bus once the accessibility bus is up.
a11y_bus_up() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner \
    string:org.a11y.Bus 2>/dev/null | grep -q 'boolean true'
}
for _ in $(seq 100); do a11y_bus_up && break; sleep 0.1; done
a11y_bus_up || { echo "FAIL: the accessibility bus did not come up"; sed 's/^/  bus: /' "$WORK/bus.log"; exit 1; }

cd "$PLAY_DIR"
QT_SCALE_FACTOR=$SCALE QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb ./dunaclivo >"$WORK/game.log" 2>&1 &
GAME_PID=$!
/usr/bin/python3 "$HERE/atspi_walk.py" "$SCALE"
status=$?
# The walk ends with Exit chosen through AT-SPI: the program must have ended cleanly.
if [[ $status -eq 0 ]]; then
  for _ in $(seq 30); do kill -0 "$GAME_PID" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$GAME_PID" 2>/dev/null; then
    echo "FAIL: the program still runs after Exit"; status=1
  else
    wait "$GAME_PID"; game_status=$?; GAME_PID=
    [[ $game_status -ne 0 ]] && { echo "FAIL: the program exited with status $game_status"; status=1; }
  fi
fi
[[ $status -ne 0 ]] && { sed 's/^/  game: /' "$WORK/game.log"; exit $status; }

# The error box: a play folder without the first sound the game opens shows one at start.
cp -r "$PLAY_DIR" "$WORK/broken"
rm "$WORK/broken/SOUND/INIZIO.WAV"
cd "$WORK/broken"
QT_SCALE_FACTOR=$SCALE QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb ./dunaclivo >"$WORK/game.log" 2>&1 &
GAME_PID=$!
/usr/bin/python3 "$HERE/atspi_walk.py" "$SCALE" error-box
status=$?
[[ $status -ne 0 ]] && sed 's/^/  game: /' "$WORK/game.log"
exit $status
