#!/usr/bin/env bash
# Runs a test program on a private Xvfb (no window manager) with Qt's X11 platform.
# Exits 77 (skipped) with the reason when the X server cannot start.
#   xvfb.sh [--screen WxHxD] <program> [args...]
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../lib/x.sh"
SCREEN=1024x768x24
if [[ "${1:-}" == --screen ]]; then SCREEN=$2; shift 2; fi
WORK=$(mktemp -d)
cleanup() {
  [[ -n "${XVFB_PID:-}" ]] && kill "$XVFB_PID" 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT

command -v Xvfb >/dev/null || { echo "SKIP: Xvfb is not installed"; exit 77; }
start_xvfb "$WORK" "$SCREEN" || { echo "SKIP: no X server"; exit 77; }
export QT_QPA_PLATFORM=xcb
"$@"
