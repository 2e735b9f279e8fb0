#!/usr/bin/env bash
# The Windows build's benchmarks under Wine, with the Linux build's figures beside them
# where that build is there (./setup.sh build), and a bare Windows program's beside the
# game's sound (bare_player.exe, the tick through waveOut and through WASAPI, measured
# alike: DUNACLIVO_WIN_BENCH_RUNS runs each, default 3). Prints figures; asserts nothing.
#   bench/win32/run.sh [WINDOWS_BUILD] [LINUX_BUILD] [SECONDS]
# WINDOWS_BUILD: build-windows/win32 or build-windows/win64 (default: the one whose Wine
# this host runs, the 32-bit where it can); it runs under its architecture's Wine.
# The sound figures need PipeWire, WirePlumber, pipewire-pulse and libpipewire-0.3-dev.
# Wine is not Windows: the timer, first-frame and CPU figures here measure Wine's
# waitable timers, its X11 driver and its wineserver round trips; only a real Windows
# shows what the program costs there.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
if [[ -n ${1:-} ]]; then
  win=$(cd "$1" && pwd)
  # The architecture the build was configured for.
  export DUNACLIVO_WIN_ARCH=$(grep -q 'mingw-i686' "$win/CMakeCache.txt" && echo win32 || echo win64)
else
  export DUNACLIVO_WIN_ARCH=win32
  (source "$root/tests/win32/wine_env.sh" && wine_runs >/dev/null) || DUNACLIVO_WIN_ARCH=win64
  win=$root/build-windows/$DUNACLIVO_WIN_ARCH
fi
export WINEPREFIX=$win/wineprefix
linux=${2:-$root/build}
seconds=${3:-20}
source "$root/tests/win32/wine_env.sh"
wine_session_start || { echo "skipped: the $DUNACLIVO_WIN_ARCH Wine session does not start: $(wine_runs)"; exit 0; }
trap wine_session_stop EXIT
echo "== the $DUNACLIVO_WIN_ARCH build ($win) under $DUNACLIVO_WIN_ARCH Wine"

echo "== timer lateness, Windows build under Wine ($seconds s)"
DISPLAY= wine "$win/bench/win32/timer_lateness.exe" "$seconds" 2>/dev/null | tr -d '\r'
if [[ -x $linux/bench/timer_lateness ]]; then
  echo "== timer lateness, Linux build ($seconds s)"
  QT_QPA_PLATFORM=offscreen "$linux/bench/timer_lateness" "$seconds"
fi
echo "== sound: play call to the server, Windows output under Wine"
recorder=$(mktemp -d)/monitor_recorder
if pkg-config --exists libpipewire-0.3 &&
   g++ -std=c++17 -O2 -Wall -Wextra -o "$recorder" "$here/monitor_recorder.cpp" $(pkg-config --cflags --libs libpipewire-0.3); then
  python3 "$here/sound_latency.py" "$win/bench/win32/sound_latency.exe" "$recorder" "$win/play/SOUND" \
    "$win/tests/win32/win32_probe.exe" "$(( seconds / 2 ))"
  # The game's two outputs and the bare players of the tick, taking turns so that all
  # meet the same load; medians of the runs.
  runs=${DUNACLIVO_WIN_BENCH_RUNS:-3}
  echo "== sound side by side: the traffic ticks, $runs runs each of $(( seconds / 2 )) s per tick interval"
  echo "load before: $(uptime)"
  table=$(mktemp)
  for ((i = 1; i <= runs; ++i)); do
    for what in "game wasapi" "game waveout" "bare wasapi" "bare waveout"; do
      set -- $what
      exe=$win/bench/win32/sound_latency.exe
      [[ $1 == bare ]] && exe=$win/bench/win32/bare_player.exe
      line=$(python3 "$here/sound_latency.py" "$exe" "$recorder" "$win/play/SOUND" \
               "$win/tests/win32/win32_probe.exe" "$(( seconds / 2 ))" "$2" | grep '^summary ' || true)
      echo "$1 $2 ${line:-summary tick nan nan 0 0 nan}" >> "$table"
    done
  done
  echo "load after:  $(uptime)"
  python3 - "$table" <<'PY'
import math, statistics, sys
rows = {}
for line in open(sys.argv[1]):
    who, api, _, _, median, p95, never, short, cpu = line.split()
    rows.setdefault((who, api), []).append((float(median), float(p95), int(never), int(short), float(cpu)))
def med(key, i):
    v = [r[i] for r in rows.get(key, []) if not math.isnan(r[i])]
    return statistics.median(v) if v else float("nan")
print("%-14s %12s %10s %13s %11s %12s" % ("", "median ms", "p95 ms", "never heard", "cut short", "CPU % core"))
for key in (("game", "wasapi"), ("game", "waveout"), ("bare", "wasapi"), ("bare", "waveout")):
    print("%-14s %12.1f %10.1f %13.1f %11.1f %12.2f" % (("%s %s" % key,) + tuple(med(key, i) for i in range(5))))
bare = [k for k in (("bare", "wasapi"), ("bare", "waveout")) if not math.isnan(med(k, 0))]
if bare:
    best = min(bare, key=lambda k: med(k, 0))
    for game in (("game", "wasapi"), ("game", "waveout")):
        print("%s %s / best bare (%s %s): median latency %.2f, riding CPU %.2f"
              % (game + best + (med(game, 0) / med(best, 0), med(game, 4) / med(best, 4))))
PY
  rm -f "$table"
else
  echo "skipped: no libpipewire-0.3 headers to build the recorder (libpipewire-0.3-dev)"
fi
rm -rf "$(dirname "$recorder")"
if [[ -x $linux/bench/sound_path ]]; then
  echo "== sound: play call to the server, Linux build (libpulse output)"
  DUNACLIVO_SOUND_OUTPUTS=pulse bash "$root/bench/sound_path.sh" "$linux" "$(( seconds / 2 ))" || true
fi
echo "== the game under Wine"
python3 "$here/game_bench.py" "$win/play" "$win/tests/win32/win32_probe.exe" 5 "$seconds"
