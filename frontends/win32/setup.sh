#!/usr/bin/env bash
# The Windows build: installs what is missing (MinGW-w64, Wine, NSIS, the X tools the
# tests use), cross-builds libsndfile from Debian's source package, then builds
# Dunaclivo.exe, the unit suite, the portable zip and the installer in build-windows/.
#   ./setup.sh windows [build]   only build
#   ./setup.sh windows test      build, then run the unit suite and the Wine tests
#   ./setup.sh windows play      build, then start the game under Wine
#   ./setup.sh windows bench     build, then run the benchmarks in bench/win32
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
cd "$ROOT"
# shellcheck source=/dev/null
source .ci/lib.sh

OUT=${BUILD_WINDOWS_DIR:-$ROOT/build-windows}
DEPS=$OUT/deps
BUILD=$OUT/build
JOBS=${JOBS:-2}
mkdir -p "$OUT"

seconds() { date +%s; }
# Wait for another apt run to finish instead of failing on its lock.
apt_conf=$(mktemp)
cleanup() {
  rm -f "$apt_conf"
  if declare -F wine_session_stop >/dev/null; then wine_session_stop; fi
}
trap cleanup EXIT
echo 'DPkg::Lock::Timeout "900";' >"$apt_conf"
export APT_CONFIG=$apt_conf
report() { echo "== $1: $(( $(seconds) - $2 )) s"; }

# --- packages ---------------------------------------------------------------------
t0=$(seconds)
sudo=""
[[ $(id -u) -ne 0 ]] && sudo="sudo"
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  # Wine runs 32-bit programs with its i386 half.
  $sudo dpkg --add-architecture i386
  $sudo env APT_CONFIG="$APT_CONFIG" apt-get update -qq
fi
need_packages build-essential cmake pkg-config dpkg-dev googletest \
  g++-mingw-w64-i686-posix mingw-w64-tools wine wine32:i386 libpulse0:i386 \
  nsis zip unzip xvfb xauth xdotool x11-utils x11-apps x11-xserver-utils python3 \
  pipewire pipewire-bin wireplumber pipewire-pulse pulseaudio-utils \
  dbus dbus-daemon dbus-user-session
report "packages" "$t0"

# --- libsndfile, cross-built from Debian's source package ---------------------------
sndfile_pc=$DEPS/lib/pkgconfig/sndfile.pc
if [[ ! -f $sndfile_pc ]]; then
  t0=$(seconds)
  need_deb_src
  src=$OUT/src
  rm -rf "$src"
  mkdir -p "$src"
  (cd "$src" && apt-get source -qq libsndfile 2>&1 | grep -v '^W: Download is performed unsandboxed' || true)
  dir=$(find "$src" -mindepth 1 -maxdepth 1 -type d -name 'libsndfile-*' | head -n1)
  [[ -n $dir ]] || { echo "apt-get source libsndfile gave no source folder" >&2; exit 1; }
  # Static, no external codecs (FLAC, Ogg, Opus, MPEG): the game reads WAV only.
  cmake -S "$dir" -B "$src/build" -G "Unix Makefiles" \
    -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/toolchains/mingw-i686.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$DEPS" \
    -DBUILD_SHARED_LIBS=OFF -DENABLE_EXTERNAL_LIBS=OFF -DENABLE_MPEG=OFF \
    -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF -DBUILD_REGTEST=OFF \
    -DENABLE_CPACK=OFF -DENABLE_PACKAGE_CONFIG=OFF -DINSTALL_PKGCONFIG_MODULE=ON \
    -DINSTALL_MANPAGES=OFF -DENABLE_BOW_DOCS=OFF >"$src/configure.log"
  cmake --build "$src/build" -j"$JOBS" >"$src/build.log"
  cmake --install "$src/build" >/dev/null
  rm -rf "$src"
  report "libsndfile" "$t0"
fi

# --- the game ----------------------------------------------------------------------
t0=$(seconds)
cmake -S . -B "$BUILD" -G "Unix Makefiles" \
  -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/toolchains/mingw-i686.cmake" \
  -DDUNACLIVO_WIN32_DEPS="$DEPS" -DDUNACLIVO_FRONTEND=win32 \
  -DCMAKE_BUILD_TYPE=Release -DDUNACLIVO_TOOLS=OFF >/dev/null
# Test discovery runs the unit suite under Wine: have a Wine session ready first.
source "$ROOT/tests/win32/wine_env.sh"
wine_session_start
cmake --build "$BUILD" -j"$JOBS"   # the program, the probe, the unit suite, the zip and the installer
report "build" "$t0"

case "${1:-build}" in
  build) ;;
  test)
    t0=$(seconds)
    ctest --test-dir "$BUILD" --output-on-failure -j"$JOBS"
    report "tests" "$t0"
    ;;
  play)
    cd "$BUILD/play" && exec wine ./Dunaclivo.exe
    ;;
  bench)
    bash "$ROOT/bench/win32/run.sh" "$BUILD"
    ;;
  *) echo "usage: ./setup.sh windows [build|test|play|bench]" >&2; exit 2 ;;
esac
