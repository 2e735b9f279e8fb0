#!/usr/bin/env bash
# The real program's windows as the desktop sees them, under Xvfb with no window
# manager:
#  - the splash and about windows are transient for the main window (one taskbar entry);
#  - the splash has the keyboard when it shows, the main window after PLAY: F1 typed
#    right after PLAY, without a click, opens the about window;
#  - closing the splash the way a window manager does (WM_DELETE_WINDOW) acts as PLAY;
#  - a large-text setting (QT_FONT_DPI=144, or Xft.dpi: 144 in the X resources) leaves
#    every window at its designed size in pixels.
#   windows.sh <play folder> <wm_close program>
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../lib/x.sh"
PLAY_DIR=$(cd "$1" && pwd)
WM_CLOSE=$(realpath "$2")
WORK=$(mktemp -d)
cleanup() {
  [[ -n "${GAME_PID:-}" ]] && kill "$GAME_PID" 2>/dev/null || true
  [[ -n "${XVFB_PID:-}" ]] && kill "$XVFB_PID" 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  [[ -s "$WORK/game.log" ]] && sed 's/^/  game: /' "$WORK/game.log" >&2
  exit 1
}

start_xvfb "$WORK" 1024x768x24 || { echo "SKIP: no X server"; exit 77; }

# The window a window is transient for, in decimal ("none" when unset).
transient_for() {
  local v
  v=$(xprop -id "$1" WM_TRANSIENT_FOR | sed -n 's/.*window id # \(0x[0-9a-f]*\).*/\1/p')
  [[ -n "$v" ]] && printf '%d\n' "$v" || echo none
}
focus_is() {
  local want=$1
  for _ in $(seq 30); do
    [[ "$(xdotool getwindowfocus 2>/dev/null)" == "$want" ]] && return 0
    sleep 0.1
  done
  return 1
}
wait_main_at() {
  local want=$1
  for _ in $(seq 50); do
    [[ "$(position "$MAIN")" == "$want" ]] && return 0
    sleep 0.1
  done
  return 1
}

start_game() {
  cd "$PLAY_DIR"
  env "$@" QT_QPA_PLATFORM=xcb ./dunaclivo >"$WORK/game.log" 2>&1 &
  GAME_PID=$!
  MAIN=$(wait_window "Dunaclivo 2.00") || fail "main window never showed"
  SPLASH=$(wait_window "About Dunax...") || fail "splash window never showed"
}
stop_game() {
  kill "$GAME_PID" 2>/dev/null || true
  wait "$GAME_PID" 2>/dev/null || true
  GAME_PID=
}

# --- ownership, activation, PLAY -------------------------------------------------
start_game
[[ "$(transient_for "$SPLASH")" == "$MAIN" ]] || fail "splash transient for $(transient_for "$SPLASH"), expected the main window $MAIN"
focus_is "$SPLASH" || fail "the splash does not have the keyboard (focus on $(xdotool getwindowfocus))"
echo "ok: splash transient for the main window and has the keyboard"

read -r sx sy < <(position "$SPLASH")
xdotool mousemove $((sx + 80)) $((sy + 292)) click 1
wait_main_at "279 0" || fail "after PLAY main window at $(position "$MAIN"), expected 279,0"
focus_is "$MAIN" || fail "after PLAY the keyboard is on $(xdotool getwindowfocus), not the main window"
xdotool key F1
ABOUT=$(wait_window "About he author...") || fail "F1 right after PLAY did not reach the main window"
[[ "$(transient_for "$ABOUT")" == "$MAIN" ]] || fail "about window transient for $(transient_for "$ABOUT"), expected $MAIN"
echo "ok: after PLAY the main window has the keyboard (F1 opens the about window, transient for it)"
stop_game

# --- closing the splash through the desktop is PLAY --------------------------------
start_game
"$WM_CLOSE" "$SPLASH"
wait_main_at "279 0" || fail "after the desktop closed the splash the main window is at $(position "$MAIN"), expected 279,0"
xdotool search --onlyvisible --name '^About Dunax\.\.\.$' >/dev/null 2>&1 && fail "splash still shown after the desktop closed it"
focus_is "$MAIN" || fail "after the splash closed the keyboard is on $(xdotool getwindowfocus), not the main window"
echo "ok: the desktop closing the splash brings the main window into play"
stop_game

# --- a large-text setting does not scale the windows -------------------------------
check_sizes() {
  local how=$1
  [[ "$(size "$MAIN")" == "465x739" ]] || fail "$how: main window $(size "$MAIN"), expected 465x739"
  [[ "$(size "$SPLASH")" == "161x322" ]] || fail "$how: splash $(size "$SPLASH"), expected 161x322"
  echo "ok: $how: main window 465x739, splash 161x322"
}
start_game QT_FONT_DPI=144
check_sizes "QT_FONT_DPI=144"
stop_game

xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "Xft.dpi:	144"
start_game
check_sizes "Xft.dpi: 144"
stop_game
echo "3 passed, 0 failed"
