#!/usr/bin/env bash
# The Windows build's benchmarks under Wine, each beside a bare Windows program doing the
# same visible work (bench/win32/bare_*.cpp: Windows' own libraries only), the two
# taking turns so that both meet the same load: timer lateness (the game's queue and a
# bare waitable timer), play call to sound at a private PipeWire server (the game's
# outputs and bare waveOut and WASAPI players of the tick), first frame and peak working
# set (a bare window showing the case photograph and a caption), CPU and wake-ups while
# riding (a bare window repainting a ride's rectangles at its moments), then ten minutes
# of random input to the game with its working set sampled each second. Ends with one
# table of the medians, game / bare, against the target of 1.1. Prints figures; asserts
# nothing. The Linux build's figures are printed beside them where that build is there.
#   bench/win32/run.sh [WINDOWS_BUILD] [LINUX_BUILD] [SECONDS]
# WINDOWS_BUILD: build-windows/win32 or build-windows/win64 (default: the one whose Wine
# this host runs, the 32-bit where it can); it runs under its architecture's Wine.
# DUNACLIVO_WIN_BENCH_RUNS: runs of each (default 3); DUNACLIVO_WIN_SOAK_SECONDS: the
# soak's length (default 600; 0 leaves it out).
# The sound figures need PipeWire, WirePlumber, pipewire-pulse and libpipewire-0.3-dev; the
# riding figures compare like with like only with libfaketime (package libfaketime; libfaketime:i386 for the 32-bit build).
# Wine is not Windows: the timer, first-frame and CPU figures here measure Wine's
# waitable timers, its X11 driver and its wineserver round trips as much as the program;
# the bare programs pay those too, so game / bare is what the program itself adds here.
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

runs=${DUNACLIVO_WIN_BENCH_RUNS:-3}
soak_seconds=${DUNACLIVO_WIN_SOAK_SECONDS:-600}
figures=$(mktemp)   # "figure NAME GAME BARE UNIT" lines for the table at the end
load_start=$(cut -d' ' -f1-3 /proc/loadavg)

echo "== timer lateness: the game's queue and a bare waitable timer, $runs runs each of $seconds s"
for ((i = 1; i <= runs; ++i)); do
  for who in game bare; do
    exe=$win/bench/win32/timer_lateness.exe
    [[ $who == bare ]] && exe=$win/bench/win32/bare_timer.exe
    out=$(DISPLAY= wine "$exe" "$seconds" 2>/dev/null | tr -d '\r' || true)
    echo "$who, run $i:"
    echo "$out"
    # The stripes' interval (100 ms): the most ticks.
    echo "$out" | awk -v who=$who '$1 == 100 && $2 == "ms" { print "lateness", who, $4, $5 }' >> "$figures.lateness"
  done
done
python3 - "$figures.lateness" >> "$figures" <<'PY'
import statistics, sys
rows = {}
for line in open(sys.argv[1]):
    _, who, median, p99 = line.split()
    rows.setdefault(who, []).append((float(median), float(p99)))
if "game" in rows and "bare" in rows:
    for i, name in ((0, "timer_lateness_median_ms"), (1, "timer_lateness_p99_ms")):
        print("figure %s %.3f %.3f ms" % (name, statistics.median(r[i] for r in rows["game"]),
                                           statistics.median(r[i] for r in rows["bare"])))
PY
rm -f "$figures.lateness"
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
  python3 - "$table" "$figures" <<'PY'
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
    with open(sys.argv[2], "a") as out:
        out.write("figure play_to_sound_ms %.1f %.1f ms\n" % (med(("game", "wasapi"), 0), med(best, 0)))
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
echo "== the game and the bare windows under Wine, $runs runs each"
python3 "$here/game_bench.py" "$win/play" "$win/tests/win32/win32_probe.exe" "$win/bench/win32" "$runs" "$seconds" |
  tee "$figures.game"
grep '^figure ' "$figures.game" >> "$figures" || true
rm -f "$figures.game"
if ((soak_seconds > 0)); then
  echo "== soak: $soak_seconds s of random input to the game"
  python3 "$root/tests/win32/soak.py" --play "$win/play" --probe "$win/tests/win32/win32_probe.exe" \
    --seconds "$soak_seconds" --memory | tee "$figures.soak" || true
  grep '^summary soak ' "$figures.soak" | awk '{ printf "soak %.2f %.1f %d\n", $3 / 1024, $4 / 1024, $5 }' >> "$figures" || true
  rm -f "$figures.soak"
fi

echo
echo "== the $DUNACLIVO_WIN_ARCH build under Wine beside the bare programs (medians of $runs runs;" \
  "load average $load_start at the start, $(cut -d' ' -f1-3 /proc/loadavg) at the end, $(nproc) cores)"
python3 - "$figures" <<'PY'
import sys
names = {
    "timer_lateness_median_ms": ("timer lateness, median (100 ms ticks)", "bare waitable timer"),
    "timer_lateness_p99_ms": ("timer lateness, p99 (100 ms ticks)", "bare waitable timer"),
    "play_to_sound_ms": ("play call to sound, median (WASAPI)", "best bare player"),
    "first_frame_ms": ("first frame", "bare photograph window"),
    "peak_working_set_MB": ("peak working set", "bare photograph window"),
    "riding_cpu_pct": ("riding CPU, % of a core (muted)", "bare repaint window"),
    "riding_wakeups_per_s": ("riding wake-ups per second", "bare repaint window"),
    "riding_wineserver_cpu_pct": ("Wine server CPU meanwhile, %", "bare repaint window"),
    "riding_xserver_cpu_pct": ("X server CPU meanwhile, %", "bare repaint window"),
}
print("%-40s %10s %10s %5s %8s %7s  %s" % ("figure", "game", "bare", "unit", "ratio", "<= 1.1", "bare program"))
soak = None
for line in open(sys.argv[1]):
    parts = line.split()
    if parts[0] == "soak":
        soak = parts[1:]
        continue
    _, name, game, bare, unit = parts
    label, who = names.get(name, (name, ""))
    g, b = float(game), float(bare)
    ratio = g / b if b > 0 else float("nan")
    print("%-40s %10s %10s %5s %8.2f %7s  %s" % (label, game, bare, unit, ratio,
                                                "yes" if ratio <= 1.1 else "NO", who))
if soak:
    growth, peak, seconds = soak
    print("soak, %s s of random input: working set growth after the first 2 minutes %s MB (target under 1 MB: %s),"
          " peak %s MB" % (seconds, growth, "yes" if float(growth) < 1 else "NO", peak))
PY
rm -f "$figures"
