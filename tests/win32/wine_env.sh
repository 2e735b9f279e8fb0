# Sourced by the Windows build and its tests: a private Wine prefix and one Wine
# session kept running (wineserver -p), started detached so that no test inherits
# its pipes and none pays the session's start-up.
#   wine_session_start   creates the prefix when needed, starts the session (without a
#                        display; `wine_session_start here` on the current DISPLAY)
#   wine_session_stop    ends this prefix's session
#   wine_usable          true when a 32-bit program runs (else prints why not)

WIN32_BUILD_OUT=${WIN32_BUILD_OUT:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/build-windows}
export WINEPREFIX=${WINEPREFIX:-$WIN32_BUILD_OUT/wineprefix}
export WINEARCH=${WINEARCH:-win32}
export WINEDEBUG=${WINEDEBUG:--all}
# No desktop menu entries, no offers to install Mono or Gecko.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-winemenubuilder.exe=d;mscoree=d;mshtml=d}

wine_session_start() {
  command -v wine >/dev/null && command -v wineserver >/dev/null || return 1
  mkdir -p "$(dirname "$WINEPREFIX")"
  local fresh=0 display=
  [[ -f $WINEPREFIX/system.reg ]] || fresh=1
  # Wine's desktop process serves the display it was started on.
  [[ ${1:-} == here ]] && display=${DISPLAY:-}
  DISPLAY=$display setsid sh -c 'wineserver -p; wine wineboot -i' </dev/null >/dev/null 2>&1 || return 1
  if ((fresh)); then
    # Windows of their own, without the X window manager (none runs in the tests):
    # closing a message box then takes no extra seconds.
    DISPLAY= wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1 || true
    DISPLAY= wine reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /t REG_SZ /d Y /f >/dev/null 2>&1 || true
    # The registry is written when the session ends: restart it.
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
    DISPLAY=$display setsid sh -c 'wineserver -p; wine wineboot' </dev/null >/dev/null 2>&1 || return 1
  fi
  return 0
}

wine_session_stop() {
  command -v wineserver >/dev/null || return 0
  wineserver -k 2>/dev/null || true
}

# True when Wine starts a 32-bit Windows program here; otherwise prints the reason.
wine_usable() {
  if ! command -v wine >/dev/null; then
    echo "wine is not installed"
    return 1
  fi
  if [[ ! -d $WINEPREFIX ]]; then
    echo "no Wine prefix at $WINEPREFIX (wine_session_start failed)"
    return 1
  fi
  local out
  if ! out=$(DISPLAY= timeout 60 wine cmd /c echo wine-ok </dev/null 2>&1) || [[ $out != *wine-ok* ]]; then
    echo "Wine cannot start a program: ${out:0:300}"
    return 1
  fi
  return 0
}
