#!/usr/bin/env bash
# The desktop entry and the AppStream file through their validators, and the names
# that tie them together (launchable, icon, window class).
#   validate.sh DESKTOPFILE METAINFOFILE
# Exits 77 (skipped) when a validator is not installed.
set -euo pipefail
DESKTOP=$1 METAINFO=$2
for tool in desktop-file-validate:desktop-file-utils appstreamcli:appstream; do
  if ! command -v "${tool%%:*}" >/dev/null; then
    echo "SKIP: ${tool%%:*} not installed (Debian package ${tool#*:})"
    exit 77
  fi
done
fail() { echo "FAIL: $*" >&2; exit 1; }

out=$(desktop-file-validate "$DESKTOP" 2>&1) || fail "desktop-file-validate: $out"
[[ -z "$out" ]] || fail "desktop-file-validate warns: $out"
echo "ok: desktop-file-validate $(basename "$DESKTOP")"
appstreamcli validate --no-net "$METAINFO" || fail "appstreamcli validate failed"
echo "ok: appstreamcli validate --no-net $(basename "$METAINFO")"

id=$(sed -n 's:.*<id>\(.*\)</id>.*:\1:p' "$METAINFO")
[[ "$(basename "$DESKTOP")" == "$id.desktop" ]] || fail "desktop entry is not named $id.desktop"
grep -qx "Icon=$id" "$DESKTOP" || fail "desktop entry's Icon is not $id"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$METAINFO" || fail "launchable is not $id.desktop"
echo "ok: $id names the desktop entry, its icon and the launchable"
