#!/usr/bin/env bash
# `cmake --install` into a scratch prefix, as a user installing from source would with
# --prefix: checks where each file goes, then starts the installed game through its
# launcher from an unrelated folder (run_installed.sh), and the program file alone
# to show that without the launcher it misses its sounds; then uninstalls.
#   install_layout.sh BUILDDIR
set -euo pipefail
BUILD=$1
HERE=$(cd "$(dirname "$0")" && pwd)
ID=io.github.dunaclivo.Dunaclivo
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

PREFIX=$WORK/some/prefix
cmake --install "$BUILD" --prefix "$PREFIX" >"$WORK/install.log" || { cat "$WORK/install.log" >&2; fail "cmake --install failed"; }

[[ -x $PREFIX/bin/dunaclivo ]] || fail "no launcher in bin/"
[[ -x $PREFIX/libexec/dunaclivo/dunaclivo ]] || fail "no program in libexec/dunaclivo/"
for f in SOUND/INIZIO.WAV SOUND/SEMAFORO.WAV SOUND/TEMPO.WAV SOUND/ERRORE.WAV SOUND/SERVIZ1.WAV \
         SOUND/SERVIZ2.WAV SOUND/LIVELLO.WAV SOUND/GAMEOVER.WAV readme.txt whatsnew.txt; do
  [[ -f $PREFIX/share/dunaclivo/$f ]] || fail "share/dunaclivo/$f missing"
done
[[ -f $PREFIX/share/applications/$ID.desktop ]] || fail "desktop entry missing"
[[ -f $PREFIX/share/metainfo/$ID.metainfo.xml ]] || fail "AppStream file missing"
for size in 16 32 48 64 128 256; do
  icon=$PREFIX/share/icons/hicolor/${size}x${size}/apps/$ID.png
  [[ -f $icon ]] || fail "icon ${size}x${size} missing"
  file -b "$icon" | grep -q "PNG image data, $size x $size," || fail "$icon is not a $size px PNG: $(file -b "$icon")"
done
# The menu's icon at 16 and 32 px is the window icon itself.
for size in 16 32; do
  cmp -s "$PREFIX/share/icons/hicolor/${size}x${size}/apps/$ID.png" "$HERE/../../assets/pictures/Icon$size.png" ||
    fail "the installed ${size} px icon differs from the window icon assets/pictures/Icon$size.png"
done
echo "ok: $(find "$PREFIX" -type f | wc -l) files installed where they belong under $PREFIX"

bash "$HERE/run_installed.sh" "$PREFIX/bin/dunaclivo" "$PREFIX/share/dunaclivo" \
  "$PREFIX/share/applications/$ID.desktop"
bash "$HERE/run_installed.sh" --bare "$PREFIX/libexec/dunaclivo/dunaclivo"

# Uninstalling as the README says: the files cmake --install listed, then its folders.
xargs rm -f <"$BUILD/install_manifest.txt"
plugins="$PREFIX/libexec/dunaclivo/wayland-decoration-client"
[[ -d $plugins ]] && rmdir "$plugins"
rmdir "$PREFIX/share/dunaclivo/SOUND" "$PREFIX/share/dunaclivo" "$PREFIX/libexec/dunaclivo"
left=$(find "$PREFIX" -type f -o -type l)
[[ -z "$left" ]] || fail "left after uninstalling: $left"
echo "ok: install_manifest.txt removes every installed file"
