# Shared by setup.sh and the CI stages: installs the Debian packages a step needs when
# missing (as root, or through sudo). Waits for another apt run to finish instead of failing.
need_packages() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  ((${#missing[@]})) || return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [[ $(id -u) -ne 0 ]] && sudo="sudo"
  $sudo apt-get -o DPkg::Lock::Timeout=600 update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}"
}

# Adds a deb-src entry beside each deb entry the machine has, once, so that `apt-get
# source` can fetch Debian's source packages (some build inputs come only from them);
# fetches the source lists when they are missing.
need_deb_src() {
  local sudo="" f tmp
  [[ $(id -u) -ne 0 ]] && sudo="sudo"
  if ! grep -rqsE '^(deb-src|Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    tmp=$(mktemp)
    for f in /etc/apt/sources.list.d/*.sources; do
      [[ -f $f ]] && { sed -E 's/^Types:.*/Types: deb-src/' "$f"; echo; }
    done >"$tmp"
    [[ -s $tmp ]] && $sudo install -m 644 "$tmp" /etc/apt/sources.list.d/dunaclivo-deb-src.sources
    grep -hE '^deb ' /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null \
      | sed -E 's/^deb /deb-src /' >"$tmp" || true
    [[ -s $tmp ]] && $sudo install -m 644 "$tmp" /etc/apt/sources.list.d/dunaclivo-deb-src.list
    rm -f "$tmp"
  elif compgen -G '/var/lib/apt/lists/*_Sources*' >/dev/null; then
    return 0
  fi
  $sudo apt-get -o DPkg::Lock::Timeout=600 update -qq
}
