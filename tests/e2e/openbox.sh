#!/usr/bin/env bash
# The real program under a window manager that places windows its own way (openbox,
# which moves a window asked at -480, 0 back on screen), on a private Xvfb, driven
# with real X keys:
#  - before PLAY no pixel of the case shows at the screen's left edge, for a first and
#    a second instance, screenshots taken from the start until the splash is up;
#  - Return on the splash is PLAY, and the case comes into view;
#  - no window may be maximised (the desktop is refused, and the window keeps its size),
#    and each asks in its hints for only the title-bar buttons it has,
#    and the program survives a maximise request and a minimise of every window;
#  - F1 opens the about window and Escape closes it;
#  - the error box's OK takes Return.
#   openbox.sh <play folder>
set -euo pipefail
PLAY_DIR=$(cd "$1" && pwd)
for tool in Xvfb openbox xdotool xwininfo xprop import convert; do
  command -v $tool >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
WORK=$(mktemp -d)
GAME_PIDS=()
cleanup() {
  for pid in "${GAME_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  [[ -n "${WM_PID:-}" ]] && kill "$WM_PID" 2>/dev/null || true
  [[ -n "${XVFB_PID:-}" ]] && kill "$XVFB_PID" 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  for log in "$WORK"/game*.log; do [[ -s "$log" ]] && sed "s|^|  $(basename "$log"): |" "$log" >&2; done
  exit 1
}

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$WORK/display" >"$WORK/xvfb.log" 2>&1 &
XVFB_PID=$!
for _ in $(seq 100); do [[ -s "$WORK/display" ]] && break; sleep 0.1; done
if [[ ! -s "$WORK/display" ]]; then echo "SKIP: Xvfb did not start: $(cat "$WORK/xvfb.log")"; exit 77; fi
export DISPLAY=:$(cat "$WORK/display")
HOME=$WORK openbox --sm-disable >"$WORK/openbox.log" 2>&1 &
WM_PID=$!
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done
xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id' || { echo "SKIP: openbox did not start"; exit 77; }

# Pixels of the case's red (236, 50, 51, and the photograph's reds near it) in a part of
# the screen: "x y w h" -> count.
red_in() {
  import -window root -crop "$3x$4+$1+$2" +repage -depth 8 "ppm:$WORK/shot.ppm" 2>/dev/null
  python3 - "$WORK/shot.ppm" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
# P6 header: magic, width, height, maxval, then the RGB bytes.
fields, pos = [], 0
while len(fields) < 4:
    while data[pos:pos + 1].isspace():
        pos += 1
    end = pos
    while not data[end:end + 1].isspace():
        end += 1
    fields.append(data[pos:end])
    pos = end
pixels = data[pos + 1:]
r, g, b = pixels[0::3], pixels[1::3], pixels[2::3]
print(sum(1 for i in range(len(r)) if r[i] > 180 and g[i] < 90 and b[i] < 90))
PY
}
visible_window() {
  xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1 || true
}
wait_window() {
  local id
  for _ in $(seq 100); do
    id=$(visible_window "$1")
    [[ -n "$id" ]] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}
wait_gone() {
  for _ in $(seq 50); do
    [[ -z "$(visible_window "$1")" ]] && return 0
    sleep 0.1
  done
  return 1
}
size() { xwininfo -id "$1" | awk '/^ *Width:/{w=$NF} /^ *Height:/{h=$NF} END{print w "x" h}'; }
alive() { kill -0 "$1" 2>/dev/null; }
# The title-bar buttons a window asks for in _MOTIF_WM_HINTS (set by Qt from the
# window's flags): window managers that honour the hints (xfwm4, Metacity, KWin) show
# those only. openbox does not: it keeps iconify and close on every decorated window
# whatever the hints say, so its own frame is not checked here.
#   title_bar_asks <name> <window> <close: yes|no>
# also checks that openbox does not offer to maximise it.
title_bar_asks() {
  local hints flags functions want_close has_close actions
  actions=$(xprop -id "$2" _NET_WM_ALLOWED_ACTIONS)
  [[ "$actions" != *MAXIMIZE* ]] || fail "$1 may be maximised: $actions"
  hints=$(xprop -id "$2" _MOTIF_WM_HINTS)
  read -r flags functions _ < <(echo "${hints#*= }" | tr -d ',')
  [[ -n "$functions" ]] || fail "$1: no _MOTIF_WM_HINTS ($hints)"
  (( flags & 1 )) || fail "$1: its _MOTIF_WM_HINTS give no functions ($hints)"
  (( (functions & 1) == 0 )) || fail "$1: its _MOTIF_WM_HINTS allow every function ($hints)"
  (( (functions & 0x18) == 0 )) || fail "$1: its _MOTIF_WM_HINTS allow minimise or maximise ($hints)"
  has_close=no
  (( functions & 0x20 )) && has_close=yes
  want_close=$3
  [[ $has_close == "$want_close" ]] || fail "$1: close in its _MOTIF_WM_HINTS is $has_close, expected $want_close ($hints)"
  ok "$1: its _MOTIF_WM_HINTS ask for close: $has_close, no minimise, no maximise"
}
PASSED=0
ok() {
  echo "ok: $*"
  PASSED=$((PASSED + 1))
}

# openbox has handled what a program asked for at start-up: its main window taken off
# the desktop (unmapped, and openbox's WM_STATE gone from it) and its splash, mapped
# after that, managed (openbox's WM_STATE on it). openbox takes a client's requests in
# the order they were made, so nothing asked before the splash can still be pending.
#   startup_handled <program's pid>
startup_handled() {
  local main splash
  for _ in $(seq 100); do
    main=$(xdotool search --all --pid "$1" --name '^Dunaclivo 2\.00$' 2>/dev/null | head -1 || true)
    splash=$(xdotool search --all --pid "$1" --name '^About Dunax\.\.\.$' 2>/dev/null | head -1 || true)
    if [[ -n "$main" && -n "$splash" ]] &&
       xwininfo -id "$main" | grep -q IsUnMapped &&
       ! xprop -id "$main" WM_STATE | grep -q 'window state' &&
       xprop -id "$splash" WM_STATE | grep -q 'window state: Normal'; then
      return 0
    fi
    sleep 0.1
  done
  return 1
}

# Asks openbox to activate a window and waits until the X server has given it the
# keyboard (xdotool's own --sync reads _NET_ACTIVE_WINDOW, which openbox sets apart
# from the focus): keys sent after that reach the window.
#   activate <window>
activate() {
  xdotool windowactivate "$1" 2>/dev/null
  for _ in $(seq 100); do
    [[ "$(xdotool getwindowfocus 2>/dev/null)" == "$1" ]] && return 0
    sleep 0.1
  done
  return 1
}

start_game() {   # <log name> [folder]
  (cd "${2:-$PLAY_DIR}" && exec env QT_QPA_PLATFORM=xcb "$PLAY_DIR/dunaclivo") >"$WORK/$1.log" 2>&1 &
  GAME_PIDS+=($!)
  GAME_PID=$!
}

# --- before PLAY nothing of the case is on screen, first and second instance -------
for instance in first second; do
  start_game "game-$instance"
  shots=0
  for _ in $(seq 150); do
    n=$(red_in 0 0 64 768)
    shots=$((shots + 1))
    [[ $n -eq 0 ]] || fail "$instance instance: $n red pixels at the screen's left edge before PLAY"
    [[ -n "$(visible_window '^About Dunax\.\.\.$')" ]] && break
    sleep 0.05
  done
  SPLASH=$(wait_window '^About Dunax\.\.\.$') || fail "$instance instance: the splash never showed"
  startup_handled "$GAME_PID" ||
    fail "$instance instance: openbox has not withdrawn the main window and managed the splash"
  n=$(red_in 0 0 64 768)
  shots=$((shots + 1))
  [[ $n -eq 0 ]] || fail "$instance instance: $n red pixels at the screen's left edge with the splash up"
  ok "$instance instance: no red pixel at the left edge in $shots screenshots before PLAY"
  [[ $instance == first ]] && FIRST_PID=$GAME_PID
done
SECOND_PID=$GAME_PID
kill "$FIRST_PID"
wait "$FIRST_PID" 2>/dev/null || true
for _ in $(seq 50); do
  [[ $(xdotool search --onlyvisible --name '^About Dunax\.\.\.$' 2>/dev/null | wc -l) -eq 1 ]] && break
  sleep 0.1
done
SPLASH=$(wait_window '^About Dunax\.\.\.$') || fail "the second instance's splash went away"

# The splash cannot be maximised either.
title_bar_asks "the splash" "$SPLASH" no

# --- Return on the splash is PLAY -------------------------------------------------
activate "$SPLASH" || fail "the splash never got the keyboard"
xdotool key Return
wait_gone "^About Dunax\\.\\.\\.\$" || fail "Return did not press PLAY (the splash still shows)"
MAIN=$(wait_window '^Dunaclivo 2\.00$') || fail "after PLAY the main window never showed"
for _ in $(seq 50); do
  n=$(red_in 0 0 1024 768)
  [[ $n -gt 100000 ]] && break
  sleep 0.1
done
[[ $n -gt 100000 ]] || fail "after PLAY only $n red pixels on screen"
ok "Return on the splash is PLAY: the case is on screen ($n red pixels)"

# PLAY centres the frame horizontally with its top edge at the top of the screen, also
# after the window waited unshown.
frame_at() {
  local l r t
  read -r l r t _ < <(xprop -id "$MAIN" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
  xwininfo -id "$MAIN" | awk -v l="$l" -v r="$r" -v t="$t" \
    '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF} /^ *Width:/{w=$NF}
     END{print x - l, y - t, int((1024 - (w + l + r)) / 2)}'
}
for _ in $(seq 50); do
  read -r fx fy want < <(frame_at)
  [[ "$fx $fy" == "$want 0" ]] && break
  sleep 0.1
done
[[ "$fx $fy" == "$want 0" ]] || fail "after PLAY the main window's frame is at $fx,$fy, expected $want,0"
ok "after PLAY the main window's frame is at $fx,$fy: centred, at the top"

# --- no maximise, and the program survives the desktop's requests ------------------
title_bar_asks "the main window" "$MAIN" yes
# A maximise request, then a minimise: openbox gets both in the order they were sent and
# answers them in turn, so once the window is minimised the maximise request is answered.
xdotool windowstate --add MAXIMIZED_VERT,MAXIMIZED_HORZ "$MAIN" 2>/dev/null ||
  xdotool windowsize "$MAIN" 100% 100%
timeout 10 xdotool windowminimize --sync "$MAIN" || fail "the main window was not minimised"
alive "$SECOND_PID" || fail "a maximise request ended the program"
[[ "$(size "$MAIN")" == 465x739 ]] || fail "after a maximise request the main window is $(size "$MAIN")"
activate "$MAIN" || fail "the main window was not restored with the keyboard"
alive "$SECOND_PID" || fail "minimising ended the program"
[[ "$(size "$MAIN")" == 465x739 ]] || fail "after minimise and restore the main window is $(size "$MAIN")"
ok "the main window cannot be maximised and survives a maximise request and a minimise"

# --- F1 opens the about window, Escape closes it ------------------------------------
xdotool key F1
ABOUT=$(wait_window '^About he author\.\.\.$') || fail "F1 did not open the about window"
title_bar_asks "the about window" "$ABOUT" yes
activate "$ABOUT" || fail "the about window never got the keyboard"
xdotool key Escape
wait_gone '^About he author\.\.\.$' || fail "Escape did not close the about window"
alive "$SECOND_PID" || fail "the program ended with the about window"
ok "F1 opens the about window, Escape closes it"

# --- the error box's OK takes Return -----------------------------------------------
# Started where there are no sounds: the creation handler's errors show in boxes.
mkdir "$WORK/nosounds"
start_game game-errors "$WORK/nosounds"
BOX=$(wait_window '^Dunaclivo$') || fail "no error box came up without the sounds"
# The splash comes up after the box (and takes the keyboard): give the box the keyboard after it.
wait_window '^About Dunax\.\.\.$' >/dev/null || fail "no splash came up without the sounds"
boxes=0
while [[ -n "$BOX" ]]; do
  boxes=$((boxes + 1))
  [[ $boxes -le 10 ]] || fail "the error boxes do not go away with Return"
  activate "$BOX" || fail "the error box never got the keyboard"
  xdotool key Return
  for _ in $(seq 30); do
    [[ "$(visible_window '^Dunaclivo$')" != "$BOX" ]] && break
    sleep 0.1
  done
  [[ "$(visible_window '^Dunaclivo$')" != "$BOX" ]] || fail "Return did not press OK in the error box"
  BOX=$(visible_window '^Dunaclivo$')
done
alive "$GAME_PID" || fail "the program ended with its error boxes"
ok "Return presses OK in each of $boxes error boxes"
echo "$PASSED passed, 0 failed"
