#!/usr/bin/env bash
# Every benchmark in one go, each with short settings, its figures under a heading.
#   bench/table.sh BUILD_DIR [long]
# "long" runs each at the length its own header suggests (about half an hour in all);
# the default takes a few minutes. A benchmark that cannot run here (no sound server,
# no Xvfb, a target not built) prints why and the table goes on.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/.." && pwd)
build=$(cd "${1:?build folder}" && pwd)
long=${2:-}

if [[ $long == long ]]; then
  lateness_s=60 paint_rounds=2000 soak_hours=1000 sound_s=60 hours=10 startup_runs=10 ride_s=30 ride_runs=3
else
  lateness_s=10 paint_rounds=500 soak_hours=50 sound_s=10 hours=1 startup_runs=5 ride_s=10 ride_runs=2
fi

section() { printf '\n== %s\n' "$*"; }
run() {   # run PROGRAM ARGS...: the program's own output, or why it did not run
  if [[ ! -x $1 && $1 != bash ]]; then
    echo "not built: $1"
    return
  fi
  "$@" 2>&1
  local status=$?
  [[ $status -eq 0 ]] || echo "(exit status $status)"
}

echo "machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"

section "timer lateness ($lateness_s s)"
run "$build/bench/timer_lateness" "$lateness_s"

section "paint cost ($paint_rounds rounds, offscreen)"
QT_QPA_PLATFORM=offscreen run "$build/bench/paint_cost" "$paint_rounds"

section "game machine per game-hour, real mixer and silent output ($hours game-hours)"
(cd "$source_dir" && run "$build/bench/game_hour" "$hours")

section "soak ($soak_hours game-hours of random input)"
run "$build/bench/soak" "$soak_hours" 1

section "sound path against a private PipeWire server ($sound_s s per tick interval)"
run bash "$here/sound_path.sh" "$build" "$sound_s"

section "a ride at speed 3 under Xvfb, muted and with sound ($ride_runs runs of $ride_s s)"
run bash "$here/ride_cost.sh" "$build" "$ride_s" "$ride_runs"

section "start-up and memory next to a bare Qt window and one carrying the case, a caption and the sound libraries ($startup_runs runs each)"
run bash "$here/startup.sh" "$build" "$startup_runs"
