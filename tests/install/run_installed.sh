#!/usr/bin/env bash
# An installed Dunaclivo started as a user starts it: from a folder that is not its
# data folder, under a real X server (Xvfb).
#
#   run_installed.sh LAUNCHER DATADIR DESKTOPFILE
#       Starts the launcher. Passes when the main window and the splash come up, no
#       error box shows (the sounds were found), the program runs in DATADIR, its
#       window class is the desktop entry's StartupWMClass, and F2 / F3 open
#       DATADIR's readme.txt and whatsnew.txt. With PipeWire installed, the test starts
#       its own sound server first and checks that starting a game plays the start
#       tune through it.
#   run_installed.sh --bare PROGRAM
#       Starts the program file itself, without the launcher: it cannot find its
#       sounds there, so the error box must show. This proves the error-box check
#       above can see a box.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../lib/x.sh"

WORK=$(mktemp -d)
SOUND_PIDS=()
cleanup() {
  local pid
  for pid in ${GAME_PID:-} "${SOUND_PIDS[@]}" ${XVFB_PID:-}; do kill "$pid" 2>/dev/null || true; done
  for pid in ${GAME_PID:-} "${SOUND_PIDS[@]}" ${XVFB_PID:-}; do wait "$pid" 2>/dev/null || true; done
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

start_xvfb "$WORK" 1024x768x24 || fail "no X server"
xdpyinfo >/dev/null 2>&1 || fail "cannot reach Xvfb on $DISPLAY"


# A folder with nothing of the game in it, and an xdg-open that records what the
# program asks it to open (Qt hands documents to xdg-open).
mkdir -p "$WORK/elsewhere" "$WORK/bin"
cat >"$WORK/bin/xdg-open" <<STUB
#!/bin/sh
echo "\$1" >>"$WORK/opened"
echo "\${QT_WAYLAND_DECORATION-}" >>"$WORK/opener_decoration"
STUB
chmod +x "$WORK/bin/xdg-open"
cd "$WORK/elsewhere"
unset XDG_CURRENT_DESKTOP DESKTOP_SESSION KDE_FULL_SESSION GNOME_DESKTOP_SESSION_ID QT_WAYLAND_DECORATION
export PATH="$WORK/bin:$PATH" QT_QPA_PLATFORM=xcb

if $bare; then
  "$PROGRAM" >"$WORK/game.log" 2>&1 &
  GAME_PID=$!
  wait_window "Dunaclivo 2.00" >/dev/null || fail "main window never showed"
  wait_window "Dunaclivo" 50 >/dev/null || fail "no error box from the program started without its sounds"
  echo "ok: started without the launcher, the program shows the error box (no sounds in $PWD)"
  exit 0
fi

# A sound server of the test's own, in a private runtime folder with its own session
# bus (WirePlumber needs one): PipeWire with its PulseAudio service, which offers a
# null sink when there is no sound card.
start_sound_server() {
  export XDG_RUNTIME_DIR=$WORK/run$1
  mkdir -m 700 "$XDG_RUNTIME_DIR"
  export DBUS_SESSION_BUS_ADDRESS=unix:path=$XDG_RUNTIME_DIR/bus
  dbus-daemon --session --nofork --address="$DBUS_SESSION_BUS_ADDRESS" >"$WORK/dbus.log" 2>&1 & SOUND_PIDS+=($!)
  for _ in $(seq 50); do [[ -S "$XDG_RUNTIME_DIR/bus" ]] && break; sleep 0.1; done
  pipewire >"$WORK/pipewire.log" 2>&1 & SOUND_PIDS+=($!)
  for _ in $(seq 50); do [[ -S "$XDG_RUNTIME_DIR/pipewire-0" ]] && break; sleep 0.1; done
  wireplumber >"$WORK/wireplumber.log" 2>&1 & SOUND_PIDS+=($!)
  pipewire-pulse >"$WORK/pipewire-pulse.log" 2>&1 & SOUND_PIDS+=($!)
  for _ in $(seq 100); do
    [[ -n "$(pactl list short sinks 2>/dev/null)" ]] && break
    sleep 0.1
  done
  # It counts as started once it plays a sound of its own to the end.
  sound_server_plays
}
sound_server_plays() { timeout 10 paplay "$DATADIR/SOUND/SERVIZ1.WAV" 2>"$WORK/paplay.log"; }
stop_sound_server() {
  local pid
  for pid in "${SOUND_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${SOUND_PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
  SOUND_PIDS=()
}
sound=false
if command -v pipewire >/dev/null && command -v wireplumber >/dev/null &&
   command -v pipewire-pulse >/dev/null && command -v paplay >/dev/null &&
   command -v dbus-daemon >/dev/null; then
  unset PULSE_SERVER
  # A busy machine sometimes brings PipeWire up unable to play; start it afresh then.
  for attempt in 1 2 3; do
    start_sound_server "$attempt" && { sound=true; break; }
    echo "note: the test's PipeWire did not play (start $attempt): $(cat "$WORK/paplay.log")"
    stop_sound_server
  done
  $sound || echo "SKIP (sound): the test's PipeWire did not play in 3 starts: $(cat "$WORK/paplay.log")"
else
  echo "SKIP (sound): no PipeWire here (packages pipewire, wireplumber, pipewire-pulse, pulseaudio-utils, dbus-daemon)"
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
# The program asks Qt for its own Wayland title bars; what opens the documents must not
# be told to look for them.
[[ -z "$(tr -d '\n' <"$WORK/opener_decoration")" ]] ||
  fail "the documents' opener got QT_WAYLAND_DECORATION=$(head -1 "$WORK/opener_decoration")"
echo "ok: F2 and F3 open $DATADIR/readme.txt and whatsnew.txt, the opener without the program's own settings"

if $sound; then
  # The game's streams (one per sound channel): "no" while any of them plays, "yes"
  # while all are corked (silent), "" when it has none.
  stream_corked() {
    pactl list sink-inputs 2>/dev/null | awk -v pid="$GAME_PID" '
      /^Sink Input #/ { corked = "" }
      /Corked:/ { corked = $2 }
      /application.process.id = / { gsub(/"/, "", $3); if ($3 == pid) { seen = 1; if (corked == "no") playing = 1 } }
      END { if (playing) print "no"; else if (seen) print "yes" }'
  }
  [[ "$(stream_corked)" != "no" ]] || fail "the game plays a sound before a game starts"
  # ON/OFF (195,475 34x38 on the face), then CTRL starts a game: the start tune, the
  # start lights, then the traffic ticks, all from the data folder's SOUND/.
  read -r mx my < <(position "$MAIN")
  xdotool mousemove $((mx + 212)) $((my + 494)) click 1
  sleep 0.3
  xdotool windowfocus --sync "$MAIN" key Control_L
  t0=$SECONDS
  until [[ "$(stream_corked)" == "no" ]] || ((SECONDS - t0 >= 12)); do sleep 0.1; done
  if [[ "$(stream_corked)" != "no" ]]; then
    sound_server_plays ||
      { echo "SKIP (sound): the test's sound server stopped playing: $(cat "$WORK/paplay.log")"; exit 0; }
    fail "no sound from the game in the 12 s after starting a game (its stream: '$(stream_corked)')"
  fi
  echo "ok: the game's sounds play through the sound server ($((SECONDS - t0)) s after CTRL)"
fi
