#!/usr/bin/env bash
# Checks what Windows needs of the built programs before it runs them:
# - they import only Windows' own DLLs: every DLL in their import tables is one that Wine
#   carries as a system DLL for the architecture, so nothing of the compiler's runtime
#   (libstdc++, libgcc, winpthread) or of a library has to travel with them;
# - a manifest naming the program's own assembly names the program's architecture (x86,
#   amd64 or *): Windows refuses to start a program whose manifest names another, which
#   Wine lets pass.
#   binaries.sh win32|win64 PROGRAM.exe...
set -euo pipefail
arch=$1; shift
case $arch in
  win32) dirs=(/usr/lib/*/wine/i386-windows); machine="i386"; manifest_arch="x86" ;;
  win64) dirs=(/usr/lib/*/wine/x86_64-windows); machine="i386:x86-64"; manifest_arch="amd64" ;;
  *) echo "arch is win32 or win64" >&2; exit 2 ;;
esac
objdump=$(command -v x86_64-w64-mingw32-objdump || command -v i686-w64-mingw32-objdump || true)
[[ -n $objdump ]] || { echo "skipped: no MinGW-w64 objdump"; exit 77; }
system=$(find "${dirs[@]}" -maxdepth 1 -iname '*.dll' -printf '%f\n' 2>/dev/null | tr 'A-Z' 'a-z' | sort -u)
[[ -n $system ]] || { echo "skipped: no Wine system DLLs for $arch in ${dirs[*]}"; exit 77; }
status=0
fail() { echo "FAIL: $*"; status=1; }
for exe in "$@"; do
  name=$(basename "$exe")
  got=$("$objdump" -f "$exe" | sed -n 's/^architecture: \([^,]*\),.*/\1/p')
  [[ $got == "$machine" ]] || fail "$name is built for $got, not $machine"
  imports=$("$objdump" -p "$exe" | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u)
  [[ -n $imports ]] || { fail "$name has no import table"; continue; }
  foreign=$(comm -23 <(echo "$imports") <(echo "$system"))
  [[ -z $foreign ]] || fail "$name imports DLLs that are not Windows' own: $(echo $foreign)"
  # The program's own assembly is the manifest's first identity (the others are the
  # assemblies it depends on).
  identity=$(grep -a -o '<assemblyIdentity[^>]*>' "$exe" | head -n1 || true)
  if [[ -n $identity ]]; then
    declared=$(sed -n 's/.*processorArchitecture="\([^"]*\)".*/\1/p' <<<"$identity")
    [[ $declared == "$manifest_arch" || $declared == "*" ]] \
      || fail "$name's manifest names processorArchitecture \"$declared\", not \"$manifest_arch\""
  fi
  echo "checked: $name ($got) imports $(echo $imports)${identity:+; manifest: ${declared:-none}}"
done
exit $status
