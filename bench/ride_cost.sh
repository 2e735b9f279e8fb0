#!/usr/bin/env bash
# What a ride at speed 3 costs the program (build/bench/ride_cost), under a private Xvfb
# with no window manager, run from the play folder: muted with no sound server (a private,
# empty XDG_RUNTIME_DIR), then with its sounds played to a private PipeWire server with a
# null sink (started by bench/sound_path.sh --serve), then the same measurement of a bare
# Qt window making the same repaints (ride_cost --bare: the floor for any Qt widget window
# here). Each run is a fresh program. Prints every run's figures, then the medians, and the
# machine's load.
#   bench/ride_cost.sh BUILD_DIR [SECONDS] [RUNS]        (defaults 30 and 3)
# QT_SCALE_FACTOR=2 in the environment measures the face drawn twice as large;
# DUNACLIVO_RIDE_SOUND=0 leaves out the runs with sound (so does a machine without
# PipeWire).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/../tests/lib/x.sh"
if [[ ${DUNACLIVO_RIDE_SOUND:-1} != 0 && -z ${DUNACLIVO_RIDE_SERVER:-} ]]; then
  if command -v pipewire >/dev/null && command -v pipewire-pulse >/dev/null && command -v wireplumber >/dev/null; then
    exec env DUNACLIVO_RIDE_SERVER=1 bash "$here/sound_path.sh" --serve bash "$0" "$@"
  fi
  echo "no PipeWire here: the runs with sound are left out"
  export DUNACLIVO_RIDE_SOUND=0
fi
sound_env=()
[[ ${DUNACLIVO_RIDE_SOUND:-1} != 0 ]] && sound_env=(XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR" PULSE_SERVER="$PULSE_SERVER")
build=$(cd "${1:?build folder}" && pwd)
seconds=${2:-30}
runs=${3:-3}
program=$build/bench/ride_cost
[[ -x $program ]] || { echo "missing $program (build the ride_cost target)"; exit 2; }
command -v Xvfb >/dev/null || { echo "SKIP: Xvfb is not installed"; exit 77; }

work=$(mktemp -d)
cleanup() {
  [[ -n ${XVFB_PID:-} ]] && kill "$XVFB_PID" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
start_xvfb "$work" 1024x1536x24 || { echo "SKIP: no X server"; exit 77; }
export QT_QPA_PLATFORM=xcb
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset PULSE_SERVER

echo "load before: $(uptime)"
cd "$build/play"
# The game and the bare reference window take turns, so all meet the same machine load.
kinds=(game bare)
[[ ${#sound_env[@]} -gt 0 ]] && kinds=(game sound bare)
for ((i = 1; i <= runs; ++i)); do
  for what in "${kinds[@]}"; do
    case $what in
      game) run=("$program" "$seconds") ;;
      sound) run=(env "${sound_env[@]}" "$program" --sound "$seconds") ;;
      bare) run=("$program" --bare "$seconds") ;;
    esac
    "${run[@]}" | tee "$work/$what.$i"
    grep -q ' s: CPU ' "$work/$what.$i" || { echo "run $i ($what) failed"; exit 1; }
  done
done
echo "load after:  $(uptime)"

median() { sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
figure() { cat "$work/$1".* | sed -n "s/.* s: CPU \([0-9.]*\) % of a core.*, \([0-9.]*\) wake-ups\/s$/\\$2/p" | median; }
with_sound=
[[ ${#sound_env[@]} -gt 0 ]] && with_sound=" with sound $(figure sound 1) %, $(figure sound 2) wake-ups/s;"
echo "median of $runs runs of $seconds s (scale ${QT_SCALE_FACTOR:-1}):" \
  "game muted $(figure game 1) % of a core, $(figure game 2) wake-ups/s;$with_sound" \
  "bare Qt window with the same repaints $(figure bare 1) %, $(figure bare 2) wake-ups/s"
