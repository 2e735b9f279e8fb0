# Shared by the shell tests and benchmarks that run programs under a private X server.
# Source it, then:
#   start_xvfb WORKDIR [WxHxD]   starts Xvfb (no window manager) on a free display and
#                                exports DISPLAY; sets XVFB_PID; returns 1 with the
#                                server's log on stderr when it does not come up
#   wait_window TITLE [TRIES]    prints the id of a visible window with exactly this title
#                                (tries every 0.1 s, 100 times by default)
#   position ID, size ID         "x y" of a window's top-left corner; "WxH"

start_xvfb() {
  local work=$1 screen=${2:-1024x768x24}
  command -v Xvfb >/dev/null || { echo "Xvfb is not installed" >&2; return 1; }
  # Xvfb picks a free display number itself and writes it once it is ready; -noreset
  # keeps it from resetting (and refusing connections) when a probe client leaves.
  Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3>"$work/display" >"$work/xvfb.log" 2>&1 &
  XVFB_PID=$!
  for _ in $(seq 100); do [[ -s "$work/display" ]] && break; sleep 0.1; done
  if [[ ! -s "$work/display" ]]; then
    echo "Xvfb did not start: $(cat "$work/xvfb.log")" >&2
    return 1
  fi
  DISPLAY=:$(cat "$work/display")
  export DISPLAY
}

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
size() { xwininfo -id "$1" | awk '/^ *Width:/{w=$NF} /^ *Height:/{h=$NF} END{print w "x" h}'; }
