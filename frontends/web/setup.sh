#!/usr/bin/env bash
# The browser build: installs what is missing, builds libsndfile for WebAssembly,
# then the game and its page into build-web/ (a static folder any web server serves).
#   frontends/web/setup.sh [build]  build the page and the unit tests
#   frontends/web/setup.sh serve    build, then serve build-web on 127.0.0.1 (PORT, 8000)
#   frontends/web/setup.sh test     build, then run the unit tests under Node and the
#                                   page tests in headless Chromium (ctest)
#   frontends/web/setup.sh bench    build, then print the page's figures
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
cd "$ROOT"
# shellcheck source=/dev/null
source .ci/lib.sh

BUILD=${BUILD_WEB_DIR:-$ROOT/build-web}
DEPS=$BUILD/deps
JOBS=${JOBS:-2}
# A Node from outside Debian finds Debian's acorn (emscripten's optimiser needs it)
# only through NODE_PATH.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

# How long each step took, for the CI budget.
step_start=$SECONDS
report() {
  echo "web: $1 took $((SECONDS - step_start)) s"
  step_start=$SECONDS
}

need_packages emscripten chromium cmake pkg-config make dpkg-dev googletest
command -v node >/dev/null || need_packages nodejs
command -v npm >/dev/null || need_packages npm
report "packages"

# libsndfile from Debian's source package, built for the browser with its codecs off
# (the game reads plain PCM WAV files only).
sndfile_prefix=$DEPS/sndfile
if [[ ! -f $sndfile_prefix/lib/pkgconfig/sndfile.pc ]]; then
  need_deb_src
  work=$(mktemp -d /tmp/dunaclivo-sndfile.XXXXXX)
  # Unpacked with Debian's patches applied.
  (cd "$work" && { apt-get source -qq libsndfile >source.log 2>&1 || { cat source.log; exit 1; }; } \
     && mv libsndfile-*/ src)
  # Quiet unless it fails: the build logs stay in the work folder until then.
  emcmake cmake -S "$work/src" -B "$work/build" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$sndfile_prefix" -DBUILD_SHARED_LIBS=OFF \
    -DENABLE_EXTERNAL_LIBS=OFF -DENABLE_MPEG=OFF -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF \
    -DBUILD_TESTING=OFF -DENABLE_CPACK=OFF -DINSTALL_MANPAGES=OFF -DENABLE_PACKAGE_CONFIG=ON \
    -DCMAKE_DISABLE_FIND_PACKAGE_ALSA=ON -DCMAKE_DISABLE_FIND_PACKAGE_Sqlite3=ON \
    >"$work/configure.log" 2>&1 || { cat "$work/configure.log"; exit 1; }
  cmake --build "$work/build" -j"$JOBS" >"$work/build.log" 2>&1 || { tail -50 "$work/build.log"; exit 1; }
  cmake --install "$work/build" >/dev/null
  rm -rf "$work"
  report "libsndfile for the browser"
fi

# The game, its page and the unit tests, built with emscripten.
cmake -S . -B "$BUILD" -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/toolchains/emscripten.cmake" \
  -DDUNACLIVO_WEB_DEPS="$DEPS" -DDUNACLIVO_FRONTEND=web -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD" -j"$JOBS"
report "build"

# puppeteer-core for the page tests, as the lock file pins it (it downloads no browser:
# the tests drive Debian's chromium).
web_tests=$ROOT/tests/web
if [[ ! -f $web_tests/node_modules/.package-lock.json || \
      $web_tests/package-lock.json -nt $web_tests/node_modules/.package-lock.json ]]; then
  (cd "$web_tests" && npm ci --no-audit --no-fund --ignore-scripts --loglevel=error)
  report "puppeteer-core"
fi

case "${1:-build}" in
  build) ;;
  serve)
    exec node "$ROOT/frontends/web/serve.mjs" --root "$BUILD" --port "${PORT:-8000}"
    ;;
  test)
    ctest --test-dir "$BUILD" --output-on-failure -j"$JOBS"
    report "tests"
    ;;
  bench)
    node "$ROOT/bench/web/web_bench.mjs" --site "$BUILD" "${@:2}"
    ;;
  *) echo "usage: $0 [build|serve|test|bench]" >&2; exit 2 ;;
esac
