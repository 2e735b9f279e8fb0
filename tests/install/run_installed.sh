#!/usr/bin/env bash
# An installed Dunaclivo started as a user starts it: from a folder that is not its
# data folder, under a real X server (Xvfb).
#
#   run_installed.sh LAUNCHER DATADIR DESKTOPFILE
#       Starts the launcher. Passes when the main window and the splash come up, no
#       error box shows (the sounds were found), the program runs in DATADIR, its
#       window class is the desktop entry's StartupWMClass, and F2 / F3 open
#       DATADIR's readme.txt and whatsnew.txt.
#   run_installed.sh --bare PROGRAM
#       Starts the program file itself, without the launcher: it cannot find its
#       sounds there, so the error box must show. This proves the error-box check
#       above can see a box.
set -euo pipefail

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

bare=false
if [[ "${1:-}" == "--bare" ]]; then
  bare=true
  PROGRAM=$2
else
  LAUNCHER=$1
  DATADIR=$(readlink -f "$2")
  DESKTOP=$3
fi

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$WORK/display" >"$WORK/xvfb.log" 2>&1 &
XVFB_PID=$!
for _ in $(seq 100); do [[ -s "$WORK/display" ]] && break; sleep 0.1; done
[[ -s "$WORK/display" ]] || fail "Xvfb did not start: $(cat "$WORK/xvfb.log")"
export DISPLAY=:$(cat "$WORK/display")
xdpyinfo >/dev/null 2>&1 || fail "cannot reach Xvfb on $DISPLAY"

# Prints the id of the visible window with exactly this title once it shows.
wait_window() {
  local title=$1 tries=${2:-100} id
  for _ in $(seq "$tries"); do
    id=$(xdotool search --onlyvisible --name "^${title}\$" 2>/dev/null | head -1 || true)
    [[ -n "$id" ]] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}
position() { xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF} END{print x, y}'; }

# A folder with nothing of the game in it, and an xdg-open that records what the
# program asks it to open (Qt hands documents to xdg-open).
mkdir -p "$WORK/elsewhere" "$WORK/bin"
cat >"$WORK/bin/xdg-open" <<STUB
#!/bin/sh
echo "\$1" >>"$WORK/opened"
STUB
chmod +x "$WORK/bin/xdg-open"
cd "$WORK/elsewhere"
unset XDG_CURRENT_DESKTOP DESKTOP_SESSION KDE_FULL_SESSION GNOME_DESKTOP_SESSION_ID
export PATH="$WORK/bin:$PATH" QT_QPA_PLATFORM=xcb

if $bare; then
  "$PROGRAM" >"$WORK/game.log" 2>&1 &
  GAME_PID=$!
  wait_window "Dunaclivo 2.00" >/dev/null || fail "main window never showed"
  wait_window "Dunaclivo" 50 >/dev/null || fail "no error box from the program started without its sounds"
  echo "ok: started without the launcher, the program shows the error box (no sounds in $PWD)"
  exit 0
fi

"$LAUNCHER" >"$WORK/game.log" 2>&1 &
GAME_PID=$!
MAIN=$(wait_window "Dunaclivo 2.00") || fail "main window never showed"
SPLASH=$(wait_window "About Dunax...") || fail "splash window never showed"
# An error box would come up during start-up, before the windows: give it a moment.
sleep 1
kill -0 "$GAME_PID" 2>/dev/null || fail "the program ended"
if wait_window "Dunaclivo" 1 >/dev/null; then
  fail "an error box showed: $(xdotool search --name '' getwindowname %@ 2>/dev/null | tr '\n' '|')"
fi
echo "ok: main window and splash shown, no error box"

cwd=$(readlink -f "/proc/$GAME_PID/cwd")
[[ "$cwd" == "$DATADIR" ]] || fail "program runs in $cwd, expected $DATADIR"
echo "ok: the program runs in $cwd"

wm_class=$(xprop -id "$MAIN" WM_CLASS | sed -n 's/.*= "\(.*\)", "\(.*\)"/\2/p')
wanted=$(sed -n 's/^StartupWMClass=//p' "$DESKTOP")
[[ -n "$wm_class" && "$wm_class" == "$wanted" ]] ||
  fail "window class '$wm_class', the desktop entry says StartupWMClass=$wanted"
echo "ok: window class $wm_class matches the desktop entry"

# PLAY (48,280 65x25 in the splash), then F2 and F3 in the main window.
read -r sx sy < <(position "$SPLASH")
xdotool mousemove $((sx + 80)) $((sy + 292)) click 1
for _ in $(seq 50); do
  xdotool search --onlyvisible --name '^About Dunax\.\.\.$' >/dev/null 2>&1 || break
  sleep 0.1
done
xdotool windowfocus --sync "$MAIN"
xdotool key F2
for _ in $(seq 50); do [[ -s "$WORK/opened" ]] && break; sleep 0.1; done
xdotool key F3
for _ in $(seq 50); do [[ $(wc -l <"$WORK/opened" 2>/dev/null || echo 0) -ge 2 ]] && break; sleep 0.1; done
expected=$(printf 'file://%s/readme.txt\nfile://%s/whatsnew.txt' "$DATADIR" "$DATADIR")
[[ "$(cat "$WORK/opened" 2>/dev/null)" == "$expected" ]] ||
  fail "F2/F3 opened '$(cat "$WORK/opened" 2>/dev/null | tr '\n' ' ')', expected the data folder's documents"
[[ -f "$DATADIR/readme.txt" && -f "$DATADIR/whatsnew.txt" ]] || fail "documents missing from $DATADIR"
echo "ok: F2 and F3 open $DATADIR/readme.txt and whatsnew.txt"
