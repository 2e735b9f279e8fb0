#!/usr/bin/env bash
# Runs a test program on a private Xvfb (no window manager) with Qt's X11 platform.
# Exits 77 (skipped) with the reason when the X server cannot start.
#   xvfb.sh [--screen WxHxD] <program> [args...]
set -uo pipefail
SCREEN=1024x768x24
if [[ "${1:-}" == --screen ]]; then SCREEN=$2; shift 2; fi
WORK=$(mktemp -d)
cleanup() {
  [[ -n "${XVFB_PID:-}" ]] && kill "$XVFB_PID" 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT

command -v Xvfb >/dev/null || { echo "SKIP: Xvfb is not installed"; exit 77; }
Xvfb -displayfd 3 -screen 0 "$SCREEN" -nolisten tcp -noreset 3>"$WORK/display" >"$WORK/xvfb.log" 2>&1 &
XVFB_PID=$!
for _ in $(seq 100); do [[ -s "$WORK/display" ]] && break; sleep 0.1; done
if [[ ! -s "$WORK/display" ]]; then
  echo "SKIP: Xvfb did not start: $(cat "$WORK/xvfb.log")"
  exit 77
fi
export DISPLAY=:$(cat "$WORK/display")
export QT_QPA_PLATFORM=xcb
"$@"
