#!/usr/bin/env bash
# The Debian package end to end, on a Debian 12 machine with root (or sudo): builds it
# with CPack, checks it with lintian, installs it with apt, starts the installed game
# through its launcher on a user's PATH from an unrelated folder under Xvfb
# (tests/install/run_installed.sh), then purges it and checks that none of its files is left.
# Runs after ./setup.sh test, which installs the build tools and builds $BUILD_DIR.
set -euo pipefail
cd "$(dirname "$0")/.."
source .ci/lib.sh
need_packages cmake dpkg-dev fakeroot file desktop-file-utils appstream xvfb xauth xdotool x11-utils lintian
BUILD=${BUILD_DIR:-build}
ID=io.github.dunaclivo.Dunaclivo
SUDO=""
[[ $(id -u) -ne 0 ]] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive

fail() { echo "FAIL: $*" >&2; exit 1; }
if dpkg-query -W -f='${Status}' dunaclivo 2>/dev/null | grep -q "ok installed"; then
  fail "dunaclivo is already installed here; remove it first (this test installs and purges it)"
fi

OUT=$BUILD/deb
rm -rf "$OUT"
cmake -S . -B "$BUILD" >/dev/null
cpack --config "$BUILD/CPackConfig.cmake" -G DEB -B "$OUT" >"$BUILD/cpack.log" 2>&1 ||
  { cat "$BUILD/cpack.log" >&2; fail "cpack failed"; }
DEB=$(find "$OUT" -maxdepth 1 -name 'dunaclivo_*.deb')
[[ -f "$DEB" ]] || fail "no .deb in $OUT"
echo "package: $DEB ($(stat -c %s "$DEB") bytes)"
depends=$(dpkg-deb -f "$DEB" Depends)
echo "Depends: $depends"
# dpkg-shlibdeps found the libraries the program links (the sound output speaks the
# PulseAudio protocol through libpulse0).
for lib in libqt6widgets6 libpulse0 libsndfile1 libc6; do
  [[ ",$depends" == *", $lib "* || ",$depends" == *",$lib "* ]] || fail "Depends lacks $lib"
done

# Debian's package checker: any error or warning fails. The tags the package keeps on
# purpose are overridden in it (packaging/lintian-overrides), each with its reason;
# info tags are shown, not failed on.
lintian --fail-on error,warning --display-info --tag-display-limit 0 "$DEB" ||
  fail "lintian reports errors or warnings in $DEB"
echo "ok: lintian finds no error and no warning"

installed=false
cleanup() { $installed && $SUDO apt-get purge -y -qq dunaclivo >/dev/null 2>&1 || true; }
trap cleanup EXIT

$SUDO apt-get install -y -qq --no-install-recommends "$(readlink -f "$DEB")" >/dev/null
installed=true
dpkg-query -W -f='${Status} ${Version}\n' dunaclivo
dpkg -L dunaclivo >"$OUT/files"
# The launcher is in /usr/games, which is on the PATH Debian gives its users (not root's).
USER_PATH=$(sed -n 's/^ENV_PATH[[:space:]]*PATH=//p' /etc/login.defs)
[[ -n "$USER_PATH" ]] || fail "no ENV_PATH in /etc/login.defs"
launcher=$(PATH=$USER_PATH command -v dunaclivo || true)
[[ "$launcher" == /usr/games/dunaclivo ]] || fail "dunaclivo on a user's PATH ($USER_PATH) is '$launcher'"

bash tests/install/validate.sh /usr/share/applications/$ID.desktop /usr/share/metainfo/$ID.metainfo.xml
PATH="$USER_PATH:$PATH" bash tests/install/run_installed.sh dunaclivo /usr/share/dunaclivo /usr/share/applications/$ID.desktop

$SUDO apt-get purge -y -qq dunaclivo >/dev/null
installed=false
if dpkg-query -W -f='${Status}' dunaclivo 2>/dev/null | grep -q "ok installed"; then
  fail "dunaclivo still installed after purge"
fi
left=0
while read -r f; do
  [[ -f "$f" || -L "$f" ]] && { echo "left behind: $f" >&2; left=$((left + 1)); }
done <"$OUT/files"
for d in /usr/share/dunaclivo /usr/libexec/dunaclivo; do
  [[ -e "$d" ]] && { echo "left behind: $d" >&2; left=$((left + 1)); }
done
((left == 0)) || fail "$left paths left after purge"
echo "ok: purged; none of the $(wc -l <"$OUT/files") paths the package listed is left"
