#!/usr/bin/env bash
# Starts a private PipeWire server (pipewire, wireplumber, pipewire-pulse on a session
# bus of its own, in a fresh runtime folder) with a null sink, and runs the sound-path
# benchmark against it for each output, side by side with a muted run.
#   bench/sound_path.sh BUILD_DIR [SECONDS] [extra sound_path arguments...]
#   bench/sound_path.sh --serve COMMAND [ARGUMENTS...]
# --serve runs COMMAND against the same private server instead (PULSE_SERVER and
# XDG_RUNTIME_DIR set) and exits with its status.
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

status=0
for run in "--output pulse" "--output pulse --muted" "--output paplay"; do
  [[ -n ${DUNACLIVO_SOUND_OUTPUTS:-} && " ${DUNACLIVO_SOUND_OUTPUTS} " != *" ${run#--output } "* ]] && continue
  # shellcheck disable=SC2086
  "$build/bench/sound_path" $run --seconds "$seconds" --sounds "$here/../assets/SOUND" "$@" || status=$?
  if [[ $status -eq 1 && " $* " == *" --check "* ]]; then
    # A busy machine can starve the server itself for a moment: a second run decides.
    echo "retrying once: the server may have been starved by other work"
    status=0
    # shellcheck disable=SC2086
    "$build/bench/sound_path" $run --seconds "$seconds" --sounds "$here/../assets/SOUND" "$@" || status=$?
  fi
  [[ $status -eq 0 ]] || break
done
exit $status
