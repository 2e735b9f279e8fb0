#!/usr/bin/env bash
# Debian ships no package with QtWaylandClient's private headers, which a title-bar
# plugin for Qt's Wayland platform needs. They come from Debian's source package of the
# installed Qt Wayland (the same version, since the private interface changes between
# releases): only the two headers the plugin includes are kept, laid out as
# <dest>/QtWaylandClient/private/*.h, with the version in <dest>/VERSION.
#   fetch_headers.sh <dest>
# Needs a deb-src entry for the machine's Debian release and the packages
# qt6-wayland-dev and qt6-base-private-dev. Does nothing when <dest> already holds the
# headers of the installed version.
set -euo pipefail
dest=${1:?usage: fetch_headers.sh <dest>}
version=$(dpkg-query -W -f='${source:Version}' libqt6waylandclient6 2>/dev/null || true)
[[ -n $version ]] || { echo "libqt6waylandclient6 is not installed" >&2; exit 1; }
headers=(qwaylandabstractdecoration_p.h qwaylanddecorationplugin_p.h)
if [[ -f $dest/VERSION && $(cat "$dest/VERSION") == "$version" ]]; then
  exit 0
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && apt-get source -qq --download-only "qt6-wayland=$version" 2>&1 \
  | grep -v '^W: Download is performed unsandboxed' || true)
orig=$(find "$work" -maxdepth 1 -name 'qt6-wayland_*.orig.tar.*' | head -n1)
[[ -n $orig ]] || { echo "apt-get source qt6-wayland=$version gave no source tarball (is there a deb-src entry?)" >&2; exit 1; }
members=()
for h in "${headers[@]}"; do members+=("--wildcards" "*/src/client/$h"); done
tar -xf "$orig" -C "$work" "${members[@]}"
rm -rf "$dest"
mkdir -p "$dest/QtWaylandClient/private"
for h in "${headers[@]}"; do
  found=$(find "$work" -path "*/src/client/$h" | head -n1)
  [[ -n $found ]] || { echo "$h is not in $orig" >&2; exit 1; }
  cp "$found" "$dest/QtWaylandClient/private/"
done
echo "$version" >"$dest/VERSION"
