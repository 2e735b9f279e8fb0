#!/usr/bin/env bash
# Installs what is missing, builds, then plays or tests.
#   ./setup.sh play           build the Linux game (Release) and start it in build/play
#   ./setup.sh test           build and run every test headless
#   ./setup.sh build          only build
#   ./setup.sh windows [...]  the Windows build (frontends/win32/setup.sh)
#   ./setup.sh web [...]      the browser build (frontends/web/setup.sh)
set -euo pipefail
cd "$(dirname "$0")"
source .ci/lib.sh

case "${1:-build}" in
  windows|web)
    front=$1; shift
    exec bash "frontends/${front/windows/win32}/setup.sh" "$@"
    ;;
esac

# What building and playing the Linux game needs.
# The Wayland title bars are a Qt plugin built against Qt's private headers: QtGui's
# from a package, QtWaylandClient's from Debian's source package (hence deb-src).
PLAY_PACKAGES=(build-essential cmake pkg-config
               qt6-base-dev qt6-wayland libgl-dev libx11-dev libsndfile1-dev libpulse-dev
               qt6-wayland-dev qt6-base-private-dev
               fonts-liberation xdg-utils)
# What the tests need besides: GoogleTest, a headless X server and X input, Weston, a
# private sound server, AT-SPI, the packaging checkers, and the benchmarks' libraries.
TEST_PACKAGES=(libgtest-dev fonts-dejavu-core openbox imagemagick
               xvfb xauth xdotool x11-utils libxcomposite-dev libxdamage-dev weston
               at-spi2-core python3-pyatspi
               desktop-file-utils appstream dpkg-dev fakeroot file binutils-mingw-w64-x86-64
               pipewire pipewire-bin wireplumber pipewire-pulse pulseaudio-utils libpipewire-0.3-dev
               dbus dbus-daemon dbus-user-session)

BUILD=${BUILD_DIR:-build}
configure() {
  need_deb_src
  cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
  cmake --build "$BUILD" -j"$(nproc)"
}

case "${1:-build}" in
  play)
    need_packages "${PLAY_PACKAGES[@]}"
    configure -DDUNACLIVO_TESTS=OFF -DDUNACLIVO_BENCH=OFF
    cd "$BUILD/play"
    exec ./dunaclivo
    ;;
  test)
    need_packages "${PLAY_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
    configure -DDUNACLIVO_TESTS=ON -DDUNACLIVO_BENCH=ON
    export QT_QPA_PLATFORM=offscreen
    ctest --test-dir "$BUILD" --output-on-failure -j"$(nproc)"
    ;;
  build)
    need_packages "${PLAY_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
    configure -DDUNACLIVO_TESTS=ON -DDUNACLIVO_BENCH=ON
    ;;
  *) echo "usage: $0 [play|test|build|windows ...|web ...]" >&2; exit 2 ;;
esac
