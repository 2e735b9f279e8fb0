#!/usr/bin/env bash
# What a muted ride at speed 3 costs the program (build/bench/ride_cost), under a private
# Xvfb with no window manager and no sound server (a private, empty XDG_RUNTIME_DIR), run
# from the play folder. Each run is a fresh program; prints every run's figures, then the
# median CPU and wake-ups per second, and the machine's load around the runs.
#   bench/ride_cost.sh BUILD_DIR [SECONDS] [RUNS]        (defaults 30 and 3)
# QT_SCALE_FACTOR=2 in the environment measures the face drawn twice as large.
set -euo pipefail
build=$(cd "${1:?build folder}" && pwd)
seconds=${2:-30}
runs=${3:-3}
program=$build/bench/ride_cost
[[ -x $program ]] || { echo "missing $program (build the ride_cost target)"; exit 2; }
command -v Xvfb >/dev/null || { echo "SKIP: Xvfb is not installed"; exit 77; }

work=$(mktemp -d)
cleanup() {
  [[ -n ${xvfb_pid:-} ]] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
Xvfb -displayfd 3 -screen 0 1024x1536x24 -nolisten tcp -noreset 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.1; done
[[ -s $work/display ]] || { echo "SKIP: Xvfb did not start: $(cat "$work/xvfb.log")"; exit 77; }
export DISPLAY=:$(cat "$work/display") QT_QPA_PLATFORM=xcb
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset PULSE_SERVER

echo "load before: $(uptime)"
cd "$build/play"
for ((i = 1; i <= runs; ++i)); do
  "$program" "$seconds" | tee "$work/result.$i"
  grep -q '^riding' "$work/result.$i" || { echo "run $i failed"; exit 1; }
done
echo "load after:  $(uptime)"

median() { sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
cpu=$(cat "$work"/result.* | sed -n 's/^riding.*CPU \([0-9.]*\) %.*/\1/p' | median)
wakes=$(cat "$work"/result.* | sed -n 's/^riding.*, \([0-9.]*\) wake-ups\/s$/\1/p' | median)
echo "median of $runs runs of $seconds s: CPU $cpu % of a core, $wakes wake-ups/s (scale ${QT_SCALE_FACTOR:-1})"
