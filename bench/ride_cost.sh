#!/usr/bin/env bash
# What a muted ride at speed 3 costs the program (build/bench/ride_cost), under a private
# Xvfb with no window manager and no sound server (a private, empty XDG_RUNTIME_DIR), run
# from the play folder. Each run is a fresh program, followed by the same measurement of a
# bare Qt window making the same repaints (ride_cost --bare: the floor for any Qt widget
# window here). Prints every run's figures, then the medians, and the machine's load.
#   bench/ride_cost.sh BUILD_DIR [SECONDS] [RUNS]        (defaults 30 and 3)
# QT_SCALE_FACTOR=2 in the environment measures the face drawn twice as large.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../tests/lib/x.sh"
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
# The game and the bare reference window take turns, so both meet the same machine load.
for ((i = 1; i <= runs; ++i)); do
  for what in game bare; do
    args=("$seconds")
    [[ $what == bare ]] && args=(--bare "$seconds")
    "$program" "${args[@]}" | tee "$work/$what.$i"
    grep -q ' s: CPU ' "$work/$what.$i" || { echo "run $i ($what) failed"; exit 1; }
  done
done
echo "load after:  $(uptime)"

median() { sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
figure() { cat "$work/$1".* | sed -n "s/.* s: CPU \([0-9.]*\) % of a core.*, \([0-9.]*\) wake-ups\/s$/\\$2/p" | median; }
echo "median of $runs runs of $seconds s (scale ${QT_SCALE_FACTOR:-1}):" \
  "game $(figure game 1) % of a core, $(figure game 2) wake-ups/s;" \
  "bare Qt window with the same repaints $(figure bare 1) %, $(figure bare 2) wake-ups/s"
