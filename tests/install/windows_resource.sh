#!/usr/bin/env bash
# Compiles the generated Windows resource (version record and icon) with the MinGW
# resource compiler, as a Windows build would, then reads the compiled resource back
# and checks what the program file will carry.
#   windows_resource.sh RCFILE VERSION        VERSION as in project(): 2.0.0
# Exits 77 (skipped) when the resource compiler is not installed.
set -euo pipefail
RC=$1
IFS=. read -r major minor patch <<<"$2"
WINDRES=${WINDRES:-x86_64-w64-mingw32-windres}
if ! command -v "$WINDRES" >/dev/null; then
  echo "SKIP: $WINDRES not installed (Debian package binutils-mingw-w64-x86-64)"
  exit 77
fi
# Without the MinGW C compiler, the host's C preprocessor does (the file includes nothing).
pre=()
command -v x86_64-w64-mingw32-gcc >/dev/null || pre=(--preprocessor=cpp)

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$WINDRES" "${pre[@]}" -O coff -i "$RC" -o "$WORK/dunaclivo.res.o" || fail "windres could not compile $RC"
objdump_=${WINDRES%windres}objdump
if command -v "$objdump_" >/dev/null; then
  "$objdump_" -h "$WORK/dunaclivo.res.o" | grep -q '\.rsrc' || fail "no .rsrc section in the object"
fi
"$WINDRES" "${pre[@]}" -O res -i "$RC" -o "$WORK/dunaclivo.res"
"$WINDRES" -i "$WORK/dunaclivo.res" -o "$WORK/back.rc"
back=$WORK/back.rc

expect() { grep -qF -- "$1" "$back" || { sed 's/^/  /' "$back" | grep -v '0x.*L,' >&2; fail "compiled resource lacks: $1"; }; }
expect "1 VERSIONINFO"
expect "FILEVERSION $major, $minor, $patch, 0"
expect "PRODUCTVERSION $major, $minor, $patch, 0"
expect "VALUE \"FileVersion\", \"$major.$minor.$patch.0\""
expect 'VALUE "FileDescription", "Dunaclivo"'
expect 'VALUE "ProductName", "Dunaclivo"'
expect 'VALUE "LegalTrademarks", "Dunaclivo"'
expect 'VALUE "Translation", 0x410, 1252'
expect 'LANGUAGE 16, 1'
# The icon group: two images, 16 and 32 pixels square.
expect 'Has 2 elements'
expect '"\020\020\000\000"'
expect '"\040\040\000\000"'
echo "ok: $RC compiles with $WINDRES; version $major.$minor.$patch.0, icons 16 and 32 px"
