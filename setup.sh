#!/usr/bin/env bash
# Installs what is missing, builds, then plays or tests.
#   ./setup.sh play   build (Release) and start the game in build/play
#   ./setup.sh test   build and run every test headless
#   ./setup.sh build  only build
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(build-essential cmake pkg-config
          qt6-base-dev qt6-multimedia-dev libgl-dev libsndfile1-dev
          libgtest-dev fonts-liberation fonts-dejavu-core
          xvfb xauth xdotool x11-utils libx11-dev libxcomposite-dev libxdamage-dev libpulse-dev libpipewire-0.3-dev weston qt6-wayland at-spi2-core python3-pyatspi
          desktop-file-utils appstream dpkg-dev fakeroot file binutils-mingw-w64-x86-64
          pipewire pipewire-bin wireplumber pipewire-pulse pulseaudio-utils libpipewire-0.3-dev
          dbus dbus-daemon dbus-user-session)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [[ $(id -u) -ne 0 ]] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

BUILD=${BUILD_DIR:-build}
cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD" -j"$(nproc)"

case "${1:-build}" in
  play)
    cd "$BUILD/play"
    exec ./dunaclivo
    ;;
  test)
    export QT_QPA_PLATFORM=offscreen
    ctest --test-dir "$BUILD" --output-on-failure -j"$(nproc)"
    ;;
  build) ;;
  *) echo "usage: $0 [play|test|build]" >&2; exit 2 ;;
esac
