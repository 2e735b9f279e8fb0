#!/usr/bin/env bash
# The Windows build's benchmarks under Wine, with the Linux build's figures beside them
# where that build is there (./setup.sh build). Prints figures; asserts nothing.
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
