#!/usr/bin/env bash
# Runs a test program under a real Wayland compositor with real input: Weston's X11
# backend, whose output is a window on a private Xvfb and whose seat takes that window's
# X pointer and keyboard, so xdotool on the X display drives the Wayland clients through
# the compositor. Weston runs in debug mode so that weston-screenshooter may take
# screenshots. The test program gets the X display in DUNACLIVO_INPUT_DISPLAY (DISPLAY
# itself is unset: the clients are Wayland clients). Exits 77 (skipped) with the reason
# when something needed is missing or the compositor cannot start.
# With --scale 2 the output is scaled twice (its X window and the screenshots are in
# device pixels, twice the desktop's).
#   wayland.sh [--scale N] <program> [args...]
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../lib/x.sh"
SCALE=1
if [[ "${1:-}" == --scale ]]; then SCALE=$2; shift 2; fi
for tool in weston weston-screenshooter Xvfb xdotool; do
  command -v $tool >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
plugins=$(qtpaths6 --query QT_INSTALL_PLUGINS 2>/dev/null || true)
compgen -G "${plugins:-/nonexistent}/platforms/libqwayland-*.so" >/dev/null \
  || { echo "SKIP: Qt's Wayland platform plugin is not installed"; exit 77; }

WORK=$(mktemp -d)
cleanup() {
  [[ -n "${WESTON_PID:-}" ]] && kill "$WESTON_PID" 2>/dev/null
  [[ -n "${XVFB_PID:-}" ]] && kill "$XVFB_PID" 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT

# The output is 1024 x 960: tall enough for the main window (739 pixels of face and the
# window's title bar) to fit whole.
start_xvfb "$WORK" $((1024 * SCALE))x$((1024 * SCALE))x24 || { echo "SKIP: no X server"; exit 77; }
export DUNACLIVO_INPUT_DISPLAY=$DISPLAY

# No panel and a plain background, neither black nor red, so that a screenshot shows
# the program's windows by their colours alone; no animations, so that a window shows
# and goes at once (a closed window would otherwise fade out for a while).
cat >"$WORK/weston.ini" <<'EOF'
[shell]
panel-position=none
background-color=0xff506070
animation=none
close-animation=none
startup-animation=none
focus-animation=none
EOF

export XDG_RUNTIME_DIR=$WORK/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
SOCKET=wayland-dunaclivo-test
DISPLAY=$DUNACLIVO_INPUT_DISPLAY weston --backend=x11-backend.so --use-pixman --debug --config="$WORK/weston.ini" \
  --socket=$SOCKET --width=1024 --height=960 --scale=$SCALE --idle-time=0 >"$WORK/weston.log" 2>&1 &
WESTON_PID=$!
OUTPUT=
for _ in $(seq 100); do
  [[ -S "$XDG_RUNTIME_DIR/$SOCKET" ]] &&
    OUTPUT=$(DISPLAY=$DUNACLIVO_INPUT_DISPLAY xdotool search --class '^Weston Compositor$' 2>/dev/null | head -1)
  [[ -n "$OUTPUT" ]] && break
  kill -0 "$WESTON_PID" 2>/dev/null || break
  sleep 0.1
done
if [[ ! -S "$XDG_RUNTIME_DIR/$SOCKET" || -z "$OUTPUT" ]]; then
  echo "SKIP: Weston's X11 backend did not start:"; sed 's/^/  /' "$WORK/weston.log"
  exit 77
fi
# The output window takes the X keyboard (there is no window manager to hand it over).
DISPLAY=$DUNACLIVO_INPUT_DISPLAY xdotool windowfocus --sync "$OUTPUT"
# The X pointer starts inside the output window. Weston can miss its entry when the
# window maps under it, and its seat then drops the pointer's motion: the pointer leaves
# the window (the screen is taller than the output) and comes back, so that it enters.
DISPLAY=$DUNACLIVO_INPUT_DISPLAY xdotool mousemove 0 $((1024 * SCALE - 1)) mousemove $((512 * SCALE)) $((480 * SCALE))
export WAYLAND_DISPLAY=$SOCKET QT_QPA_PLATFORM=wayland
unset DISPLAY
"$@"
status=$?
[[ $status -ne 0 && $status -ne 77 ]] && sed 's/^/  weston: /' "$WORK/weston.log" | tail -20
exit $status
