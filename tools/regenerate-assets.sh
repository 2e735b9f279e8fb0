#!/bin/sh
# Rebuilds the asset generators and runs them again: every picture in
# assets/pictures and assets/icons (genart), and the sounds in assets/SOUND
# (gensounds, when its tool is in the tree).
#
#   tools/regenerate-assets.sh [--redraw-segments]
#
# --redraw-segments draws the LCD segment pictures afresh; without it the segment
# files already in assets/pictures are kept as they are (they are hand-editable
# plain PBM sources). BUILD_DIR chooses the build directory (default build-assets).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-assets}

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target genart -j 2
QT_QPA_PLATFORM=offscreen "$build/tools/art/genart" --root "$root" "$@"

if [ -f "$root/tools/sounds/CMakeLists.txt" ]; then
    cmake --build "$build" --target gensounds -j 2
    "$build/tools/sounds/gensounds" "$root/tools/sounds/tunes" "$root/assets/SOUND"
fi
echo "Assets regenerated. Review with: git status -- assets"
