#!/usr/bin/env bash
# The real program under a real X server (Xvfb, no window manager), started as a user
# starts it: in its play folder. Checks the start-up placement, the splash window, PLAY,
# a right click opening the menu and Exit ending the program.
#   startup.sh <play folder>
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../lib/x.sh"
PLAY_DIR=$(cd "$1" && pwd)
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

start_xvfb "$WORK" 1024x768x24 || fail "no X server"
xdpyinfo >/dev/null 2>&1 || fail "cannot reach Xvfb on $DISPLAY"


cd "$PLAY_DIR"
QT_QPA_PLATFORM=xcb ./dunaclivo >"$WORK/game.log" 2>&1 &
GAME_PID=$!

MAIN=$(wait_window "Dunaclivo 2.00") || fail "main window never showed"
SPLASH=$(wait_window "About Dunax...") || fail "splash window never showed"

read -r mx my < <(position "$MAIN")
[[ "$mx $my" == "-480 0" ]] || fail "main window at $mx,$my, expected -480,0 behind the splash"
read -r sx sy < <(position "$SPLASH")
[[ "$sx $sy" == "431 223" ]] || fail "splash at $sx,$sy, expected centred at 431,223"
echo "ok: main window off screen at -480,0; splash centred at 431,223"

# PLAY: 48,280 65x25 in the splash
xdotool mousemove $((sx + 80)) $((sy + 292)) click 1
for _ in $(seq 50); do
  read -r mx my < <(position "$MAIN")
  [[ "$mx $my" == "279 0" ]] && break
  sleep 0.1
done
[[ "$mx $my" == "279 0" ]] || fail "after PLAY main window at $mx,$my, expected 279,0"
xdotool search --onlyvisible --name '^About Dunax\.\.\.$' >/dev/null 2>&1 && fail "splash still shown after PLAY"
echo "ok: PLAY centres the main window at 279,0 and hides the splash"

# Right click on the case opens the menu; x chooses Exit and the program ends.
xdotool mousemove $((mx + 40)) $((my + 650)) click 3
# The menu is a window of its own, titled with the application title: x goes to it
# once it is on screen.
menu_shown() {
  local id
  id=$(xwininfo -root -children | awk '/"Dunaclivo": \("dunaclivo"/ {print $1; exit}')
  [[ -n "$id" ]] && xwininfo -id "$id" | grep -q IsViewable
}
for _ in $(seq 50); do menu_shown && break; sleep 0.1; done
menu_shown || fail "the right click opened no menu"
xdotool key x
for _ in $(seq 50); do kill -0 "$GAME_PID" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$GAME_PID" 2>/dev/null; then fail "program still running after Exit"; fi
wait "$GAME_PID" || fail "program exited with an error"
GAME_PID=
echo "ok: right click, x (Exit) ends the program"
echo "1 passed, 0 failed"
