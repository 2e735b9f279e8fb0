#!/usr/bin/env bash
# Start-up and memory of the game next to two references of the same window size, under a
# private Xvfb (no window manager): a bare Qt window, and the same window carrying what the
# game cannot start without (its case photograph painted, a caption in a second window,
# the sound libraries loaded; bench/bare_window.cpp). Each run starts the program from its
# play folder and times, from just before the start to the first drawing into its main
# window as the X server sees it (build/bench/first_frame); a second later it reads the
# peak resident memory (VmHWM) and ends the program. The programs take turns, RUNS times
# each; the figures are the medians.
#   bench/startup.sh BUILD_DIR [RUNS]
# On a machine busy with other work the wall-clock figures follow the scheduler more than
# the programs; `chrt -f 10 bench/startup.sh ...` (as root) runs both at a real-time
# priority, which steadies them.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../tests/lib/x.sh"
build=$(cd "${1:?build folder}" && pwd)
runs=${2:-10}
observer=$build/bench/first_frame
for f in "$observer" "$build/bench/bare_window" "$build/bench/bare_window_carry" "$build/play/dunaclivo"; do
  [[ -x $f ]] || { echo "missing $f (build the dunaclivo, bare_window, bare_window_carry and first_frame targets)"; exit 2; }
done
# The main window's size, from the catalogue both programs take it from.
catalogue=$(cd "$(dirname "$0")/.." && pwd)/face/catalogue.h
width=$(sed -n 's/.*kClientWidth = \([0-9]*\);/\1/p' "$catalogue")
height=$(sed -n 's/.*kClientHeight = \([0-9]*\);/\1/p' "$catalogue")

work=$(mktemp -d)
cleanup() {
  [[ -n ${XVFB_PID:-} ]] && kill "$XVFB_PID" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
start_xvfb "$work" 1024x768x24 || exit 1
export QT_QPA_PLATFORM=xcb
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"

cd "$build/play"
for ((i = 1; i <= runs; ++i)); do
  for program in game bare carry; do
    cmd=(./dunaclivo)
    [[ $program == bare ]] && cmd=("$build/bench/bare_window")
    [[ $program == carry ]] && cmd=("$build/bench/bare_window_carry" --carry)
    "$observer" "$width" "$height" 1000 "${cmd[@]}" >>"$work/$program" 2>"$work/log" ||
      { echo "run $i of ${cmd[*]} failed:"; cat "$work/log"; exit 1; }
  done
done

median() { sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
ms() { cut -d' ' -f1 "$work/$1" | median; }
kb() { cut -d' ' -f2 "$work/$1" | median; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }
mb() { awk -v k="$1" 'BEGIN {printf "%.1f", k / 1024}'; }
echo "start to first frame, median of $runs: game $(ms game) ms, bare window $(ms bare) ms," \
  "carrying window $(ms carry) ms; game/bare $(ratio "$(ms game)" "$(ms bare)")," \
  "game/carrying $(ratio "$(ms game)" "$(ms carry)")"
echo "peak RSS (VmHWM) 1 s after the first frame, median: game $(mb "$(kb game)") MB," \
  "bare window $(mb "$(kb bare)") MB, carrying window $(mb "$(kb carry)") MB;" \
  "game/bare $(ratio "$(kb game)" "$(kb bare)"), game/carrying $(ratio "$(kb game)" "$(kb carry)")"
for program in game bare carry; do
  echo "$program runs (ms, KB): $(tr '\n' ' ' <"$work/$program")"
done
