#!/usr/bin/env bash
# Starts a private PipeWire server (pipewire, wireplumber, pipewire-pulse on a session
# bus of its own, in a fresh runtime folder) with a null sink, and runs the sound-path
# benchmark against it for each output, side by side with a muted run, then prints the
# game's holes per second of sound beside the server's own player's (paplay) from the
# same run, the worst play -> server latency and how many of ten plays of the 3 MB tone
# were heard whole (one play with --check), with the load average at start and end.
#   bench/sound_path.sh BUILD_DIR [SECONDS] [extra sound_path arguments...]
#   bench/sound_path.sh --serve COMMAND [ARGUMENTS...]
# --serve runs COMMAND against the same private server instead (PULSE_SERVER and
# XDG_RUNTIME_DIR set) and exits with its status.
# SOUND_PATH_LOGS=DIR keeps the servers' logs there (PIPEWIRE_DEBUG passes through).
# Exit status 77: the server could not be started here (nothing measured).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if [[ ${1:-} == --serve ]]; then
  build=--serve
  shift
  [[ $# -gt 0 ]] || { echo "usage: $0 --serve COMMAND [ARGUMENTS...]"; exit 2; }
else
  build=$(cd "${1:?build folder}" && pwd)
  seconds=${2:-60}
  shift $(( $# >= 2 ? 2 : 1 ))
fi

for tool in dbus-run-session pipewire wireplumber pipewire-pulse pactl; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done

if [[ -z ${DUNACLIVO_SOUND_SESSION:-} ]]; then
  if [[ $build == --serve ]]; then
    exec env DUNACLIVO_SOUND_SESSION=1 dbus-run-session -- "$0" --serve "$@"
  fi
  exec env DUNACLIVO_SOUND_SESSION=1 dbus-run-session -- "$0" "$build" "$seconds" "$@"
fi

runtime=$(mktemp -d)
chmod 700 "$runtime"
export XDG_RUNTIME_DIR=$runtime PULSE_SERVER=unix:$runtime/pulse/native
unset PIPEWIRE_REMOTE
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  [[ -n ${SOUND_PATH_LOGS:-} ]] && cp "$runtime"/*.log "$SOUND_PATH_LOGS"/ 2>/dev/null
  rm -rf "$runtime"
}
trap cleanup EXIT

pipewire >"$runtime/pipewire.log" 2>&1 & pids+=($!)
sleep 0.3
wireplumber >"$runtime/wireplumber.log" 2>&1 & pids+=($!)
pipewire-pulse >"$runtime/pipewire-pulse.log" 2>&1 & pids+=($!)
for _ in $(seq 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
if ! pactl info >/dev/null 2>&1; then
  echo "skipped: the sound server did not start"; tail -5 "$runtime"/*.log; exit 77
fi
pactl load-module module-null-sink sink_name=dunaclivo_null >/dev/null
pactl set-default-sink dunaclivo_null
sleep 0.3

if [[ $build == --serve ]]; then
  status=0
  "$@" || status=$?
  exit $status
fi

# As a benchmark (not --check) the 3 MB tone is played ten times.
extra=()
[[ " $* " == *" --check "* || " $* " == *" --tone-runs "* ]] || extra=(--tone-runs 10)
# One run of the benchmark (each output's figures also kept in $log for the summary).
measure() {
  set +e
  # shellcheck disable=SC2086
  "$build/bench/sound_path" $run --seconds "$seconds" --sounds "$here/../assets/SOUND" "${extra[@]}" "$@" | tee "$log"
  status=${PIPESTATUS[0]}
  set -e
}
echo "load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)"
status=0
for run in "--output pulse" "--output pulse --muted" "--output paplay"; do
  [[ -n ${DUNACLIVO_SOUND_OUTPUTS:-} && " ${DUNACLIVO_SOUND_OUTPUTS} " != *" ${run#--output } "* ]] && continue
  log="$runtime/run-${run//[^a-z]/}.txt"
  measure "$@"
  if [[ $status -eq 1 && " $* " == *" --check "* ]]; then
    # A busy machine can starve the server itself for a moment: a second run decides.
    echo "retrying once: the server may have been starved by other work"
    measure "$@"
  fi
  [[ $status -eq 0 ]] || break
done
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"

# The game's output beside the server's own player, as measured in this run.
game=$runtime/run-outputpulse.txt server=$runtime/run-outputpaplay.txt
if [[ -s $game && -s $server ]]; then
  rate() { sed -n 's/.*holes per second of sound: //p' "$1" | head -1; }
  echo "side by side (this run): holes per second of sound: game $(rate "$game"), paplay $(rate "$server");" \
    "worst play -> server $(sed -n 's/.*play call -> server, ms: .* max \([0-9.]*\) .*/\1/p' "$game") ms;" \
    "3 MB tone heard whole: $(sed -n 's/.*3 MB heard whole: [a-zA-Z]* (\([0-9]* of [0-9]*\) plays.*/\1/p' "$game")"
fi
exit $status
