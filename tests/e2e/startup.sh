#!/usr/bin/env bash
# The real program under a real X server (Xvfb, no window manager), started as a user
# starts it: in its play folder. Checks the start-up placement, the splash window, PLAY,
# a right click opening the menu and Exit ending the program.
#   startup.sh <play folder>
set -euo pipefail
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

# Xvfb picks a free display number itself and writes it once it is ready; -noreset
# keeps it from resetting (and refusing connections) when a probe client leaves.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$WORK/display" >"$WORK/xvfb.log" 2>&1 &
XVFB_PID=$!
for _ in $(seq 100); do [[ -s "$WORK/display" ]] && break; sleep 0.1; done
[[ -s "$WORK/display" ]] || fail "Xvfb did not start: $(cat "$WORK/xvfb.log")"
export DISPLAY=:$(cat "$WORK/display")
xdpyinfo >/dev/null 2>&1 || fail "cannot reach Xvfb on $DISPLAY"

# Wait for a visible window with this exact title; prints its id.
wait_window() {
  local title=$1 id
  for _ in $(seq 100); do
    id=$(xdotool search --onlyvisible --name "^${title}\$" 2>/dev/null | head -1 || true)
    [[ -n "$id" ]] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}
# Prints "x y" of a window's top-left corner on the screen.
position() { xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF} END{print x, y}'; }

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
sleep 0.5
xdotool key x
for _ in $(seq 50); do kill -0 "$GAME_PID" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$GAME_PID" 2>/dev/null; then fail "program still running after Exit"; fi
wait "$GAME_PID" || fail "program exited with an error"
GAME_PID=
echo "ok: right click, x (Exit) ends the program"
echo "1 passed, 0 failed"
