#!/usr/bin/env bash
# The Windows builds: installs what is missing (MinGW-w64, Wine, NSIS, the X tools the
# tests use), cross-builds libsndfile from Debian's source package, then builds the
# 32-bit and the 64-bit program, each with its unit suite, portable zip and installer, in
# build-windows/win32 and build-windows/win64.
#   ./setup.sh windows [build]   only build
#   ./setup.sh windows test      build, then test each build under its Wine: the 64-bit
#                                one everywhere (every case), the 32-bit one where this
#                                host runs 32-bit programs (the cases labelled every_build)
#   ./setup.sh windows play      build, then start the game under the Wine the host runs
#   ./setup.sh windows bench     build, then run the benchmarks in bench/win32
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
cd "$ROOT"
# shellcheck source=/dev/null
source .ci/lib.sh

OUT=${BUILD_WINDOWS_DIR:-$ROOT/build-windows}
JOBS=${JOBS:-2}
ARCHS=(win32 win64)
mkdir -p "$OUT"
export WIN32_BUILD_OUT=$OUT

seconds() { date +%s; }
# Wait for another apt run to finish instead of failing on its lock.
apt_conf=$(mktemp)
cleanup() {
  rm -f "$apt_conf"
  # The tests' Wine sessions: each build's prefix, and the 32-bit build's on 64-bit Windows.
  local prefix
  for prefix in "$OUT"/win32/wineprefix "$OUT"/win32/wineprefix-win64 "$OUT"/win64/wineprefix; do
    [[ -d $prefix ]] && (DUNACLIVO_WIN_ARCH=win64 WINEPREFIX=$prefix; source "$ROOT/tests/win32/wine_env.sh" && wine_session_stop)
  done
  return 0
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
  # 32-bit Wine is the i386 half of Debian's Wine.
  $sudo dpkg --add-architecture i386
  $sudo env APT_CONFIG="$APT_CONFIG" apt-get update -qq
fi
need_packages build-essential cmake pkg-config dpkg-dev googletest \
  g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix mingw-w64-tools \
  wine wine64 wine32:i386 libpulse0:i386 \
  nsis zip unzip xvfb xauth xdotool x11-utils x11-apps x11-xserver-utils python3 \
  pipewire pipewire-bin wireplumber pipewire-pulse pulseaudio-utils \
  dbus dbus-daemon dbus-user-session
report "packages" "$t0"

toolchain() { [[ $1 == win32 ]] && echo "$ROOT/cmake/toolchains/mingw-i686.cmake" || echo "$ROOT/cmake/toolchains/mingw-x86_64.cmake"; }

# --- libsndfile, cross-built from Debian's source package, once per architecture ----
build_sndfile() {
  local arch=$1 deps=$OUT/deps-$1 src=$OUT/src-$1 t0 dir
  [[ -f $deps/lib/pkgconfig/sndfile.pc ]] && return 0
  t0=$(seconds)
  need_deb_src
  rm -rf "$src"
  mkdir -p "$src"
  (cd "$src" && apt-get source -qq libsndfile 2>&1 | grep -v '^W: Download is performed unsandboxed' || true)
  dir=$(find "$src" -mindepth 1 -maxdepth 1 -type d -name 'libsndfile-*' | head -n1)
  [[ -n $dir ]] || { echo "apt-get source libsndfile gave no source folder" >&2; exit 1; }
  # Static, no external codecs (FLAC, Ogg, Opus, MPEG): the game reads WAV only.
  cmake -S "$dir" -B "$src/build" -G "Unix Makefiles" -Wno-dev -Wno-deprecated \
    -DCMAKE_TOOLCHAIN_FILE="$(toolchain "$arch")" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$deps" \
    -DBUILD_SHARED_LIBS=OFF -DENABLE_EXTERNAL_LIBS=OFF -DENABLE_MPEG=OFF \
    -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF -DBUILD_REGTEST=OFF \
    -DENABLE_CPACK=OFF -DENABLE_PACKAGE_CONFIG=OFF -DINSTALL_PKGCONFIG_MODULE=ON \
    -DINSTALL_MANPAGES=OFF -DENABLE_BOW_DOCS=OFF >"$src/configure.log" 2>&1 \
    || { cat "$src/configure.log"; exit 1; }
  cmake --build "$src/build" -j"$JOBS" >"$src/build.log" 2>&1 || { tail -50 "$src/build.log"; exit 1; }
  cmake --install "$src/build" >/dev/null
  rm -rf "$src"
  report "libsndfile ($arch)" "$t0"
}

# --- the game ----------------------------------------------------------------------
build_game() {
  local arch=$1 t0
  t0=$(seconds)
  cmake -S . -B "$OUT/$arch" -G "Unix Makefiles" \
    -DCMAKE_TOOLCHAIN_FILE="$(toolchain "$arch")" \
    -DDUNACLIVO_WIN32_DEPS="$OUT/deps-$arch" -DDUNACLIVO_FRONTEND=win32 \
    -DCMAKE_BUILD_TYPE=Release -DDUNACLIVO_TOOLS=OFF >/dev/null
  # The program, the probe, the unit suite, the zip and the installer.
  cmake --build "$OUT/$arch" -j"$JOBS"
  report "build ($arch)" "$t0"
}

for arch in "${ARCHS[@]}"; do
  build_sndfile "$arch"
  build_game "$arch"
done

# Which Wine runs here: 64-bit Wine on every x86-64 host; 32-bit Wine only where the
# kernel runs 32-bit programs. Sets `runs` and `why_not`.
host_runs() {
  why_not=$(DUNACLIVO_WIN_ARCH=$1; source "$ROOT/tests/win32/wine_env.sh" && wine_runs) && runs=1 || runs=0
}

case "${1:-build}" in
  build) ;;
  test)
    t0=$(seconds)
    summary=()
    failed=0
    for arch in win64 win32; do
      host_runs "$arch"
      # The 64-bit Wine runs on every host this project supports: not running it is a
      # broken installation, not a limit of the host.
      if ((!runs)) && [[ $arch == win64 ]]; then
        echo "64-bit Wine does not run here: $why_not" >&2
        exit 1
      fi
      # The 64-bit build shows every case; the 32-bit one those that differ by build (where
      # the host runs no 32-bit program its Wine cases skip, and the binaries check runs).
      label=()
      [[ $arch == win32 ]] && label=(-L every_build)
      log=$OUT/$arch/ctest.log
      if ctest --test-dir "$OUT/$arch" --output-on-failure -j"$JOBS" "${label[@]}" 2>&1 | tee "$log"; then :; else failed=1; fi
      # Counted: the tests that ran under Wine (win32_binaries reads the files only).
      ran=$(grep -E 'Test +#[0-9]+: .*(Passed|\*\*\*Failed)' "$log" | grep -vc 'win32_binaries' || true)
      skipped=$(grep -E 'Test +#[0-9]+: .*\*\*\*Skipped' "$log" | sed -E 's/.*Test +#[0-9]+: ([^ ]+).*/\1/' | tr '\n' ' ' || true)
      line="$arch: $ran tests ran under Wine${label:+ (label every_build)}"
      [[ -n $skipped ]] && line+="; skipped: ${skipped% }"
      ((runs)) || line+=" ($why_not)"
      summary+=("$line")
      # A build whose Wine runs here and that ran nothing under it has shown nothing.
      if ((runs && ran == 0)); then
        echo "$arch: no test ran under Wine" >&2
        failed=1
      fi
    done
    echo "== Windows tests"
    printf '   %s\n' "${summary[@]}"
    report "tests" "$t0"
    exit $failed
    ;;
  play|bench)
    host_runs win32
    arch=win64
    # The program as it has always been where the host runs it; else the 64-bit one.
    ((runs)) && arch=win32
    echo "== the $arch build under $arch Wine${why_not:+ (not win32: $why_not)}"
    if [[ $1 == play ]]; then
      cd "$OUT/$arch/play"
      export DUNACLIVO_WIN_ARCH=$arch WINEPREFIX=$OUT/$arch/wineprefix
      source "$ROOT/tests/win32/wine_env.sh"
      trap - EXIT
      exec "$DUNACLIVO_WINE" ./Dunaclivo.exe
    fi
    # The rides freeze the time of day (libfaketime) so that the game rides the recorded road.
    need_packages libfaketime $([[ $arch == win32 ]] && echo libfaketime:i386)
    DUNACLIVO_WIN_ARCH=$arch bash "$ROOT/bench/win32/run.sh" "$OUT/$arch"
    ;;
  *) echo "usage: ./setup.sh windows [build|test|play|bench]" >&2; exit 2 ;;
esac
