#!/usr/bin/env bash
# Runs a test program under a real Wayland compositor: Weston's headless backend, in
# debug mode so that weston-screenshooter may take screenshots. Exits 77 (skipped) with
# the reason when Weston or Qt's Wayland platform is missing or the compositor cannot start.
#   wayland.sh <program> [args...]
set -uo pipefail
command -v weston >/dev/null || { echo "SKIP: weston is not installed"; exit 77; }
command -v weston-screenshooter >/dev/null || { echo "SKIP: weston-screenshooter is not installed"; exit 77; }
plugins=$(qtpaths6 --query QT_INSTALL_PLUGINS 2>/dev/null || true)
compgen -G "${plugins:-/nonexistent}/platforms/libqwayland-*.so" >/dev/null \
  || { echo "SKIP: Qt's Wayland platform plugin is not installed"; exit 77; }

WORK=$(mktemp -d)
cleanup() {
  [[ -n "${WESTON_PID:-}" ]] && kill "$WESTON_PID" 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT
export XDG_RUNTIME_DIR=$WORK/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
SOCKET=wayland-dunaclivo-test
weston --backend=headless-backend.so --use-pixman --debug --socket=$SOCKET --width=1024 --height=768 \
  --idle-time=0 >"$WORK/weston.log" 2>&1 &
WESTON_PID=$!
for _ in $(seq 100); do [[ -S "$XDG_RUNTIME_DIR/$SOCKET" ]] && break; sleep 0.1; done
if [[ ! -S "$XDG_RUNTIME_DIR/$SOCKET" ]]; then
  echo "SKIP: Weston did not start:"; sed 's/^/  /' "$WORK/weston.log"
  exit 77
fi
sleep 1   # the desktop shell's panel and background come up
export WAYLAND_DISPLAY=$SOCKET QT_QPA_PLATFORM=wayland
unset DISPLAY
"$@"
