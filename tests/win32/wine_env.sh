# Sourced by the Windows build, its tests and benchmarks: the Wine of one architecture,
# a private prefix for it and one Wine session kept running (wineserver -p), started
# detached so that no test inherits its pipes and none pays the session's start-up.
#   DUNACLIVO_WIN_ARCH   the program's: win64 (default: 64-bit Wine, which every x86-64
#                        host runs) or win32 (32-bit Wine: only where the kernel runs
#                        32-bit programs)
#   DUNACLIVO_WINDOWS    the Windows it runs on (default: the program's): win64 with a
#                        32-bit program is 64-bit Windows running it through WoW64
#   WINEPREFIX           default build-windows/<arch>/wineprefix
# Gives DUNACLIVO_WINE, the loader that runs programs in that Windows, and:
#   wine_runs            true when the loaders the program needs start here (else prints why not)
#   wine_session_start   creates the prefix when needed, starts the session (without a
#                        display; `wine_session_start here` on the current DISPLAY); it
#                        stays until stopped, or DUNACLIVO_WINE_LINGER seconds after its
#                        last program where that is set
#   wine_session_stop    ends this prefix's session
#   wine_usable          true when a program of this architecture runs (else prints why not)
#   wine                 runs a program with that loader

WIN32_BUILD_OUT=${WIN32_BUILD_OUT:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/build-windows}
export DUNACLIVO_WIN_ARCH=${DUNACLIVO_WIN_ARCH:-win64}
export DUNACLIVO_WINDOWS=${DUNACLIVO_WINDOWS:-$DUNACLIVO_WIN_ARCH}
# Debian's loaders, called directly: /usr/bin/wine prefers the 32-bit one whenever it is
# installed, even where the kernel cannot run it. The 64-bit loader starts 32-bit
# programs through the 32-bit one.
wine32_loader=${DUNACLIVO_WINE32_LOADER:-/usr/lib/wine/wine}
wine64_loader=${DUNACLIVO_WINE64_LOADER:-/usr/lib/wine/wine64}
case $DUNACLIVO_WIN_ARCH/$DUNACLIVO_WINDOWS in
  win32/win32) export DUNACLIVO_WINE=$wine32_loader; wine_loaders=("$wine32_loader") ;;
  win32/win64) export DUNACLIVO_WINE=$wine64_loader WINELOADER=$wine64_loader
               wine_loaders=("$wine64_loader" "$wine32_loader") ;;
  win64/win64) export DUNACLIVO_WINE=$wine64_loader WINELOADER=$wine64_loader
               wine_loaders=("$wine64_loader") ;;
  *) echo "wine_env.sh: a win32 or win64 program on win32 or win64 Windows, not $DUNACLIVO_WIN_ARCH on $DUNACLIVO_WINDOWS" >&2
     return 2 ;;
esac
export WINEARCH=$DUNACLIVO_WINDOWS
export WINEPREFIX=${WINEPREFIX:-$WIN32_BUILD_OUT/$DUNACLIVO_WIN_ARCH/wineprefix}
export WINEDEBUG=${WINEDEBUG:--all}
# No desktop menu entries, no offers to install Mono or Gecko.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-winemenubuilder.exe=d;mscoree=d;mshtml=d}

wine() { "$DUNACLIVO_WINE" "$@"; }

wine_runs() {
  local loader out
  for loader in "${wine_loaders[@]}"; do
    if [[ ! -x $loader ]]; then
      echo "Wine for $DUNACLIVO_WIN_ARCH programs is not installed ($loader is missing)"
      return 1
    fi
    if ! out=$("$loader" --version 2>&1 </dev/null); then
      if [[ $out == *"Exec format error"* ]]; then
        echo "this host's kernel runs no 32-bit program, so 32-bit Wine cannot start ($loader: Exec format error)"
      else
        echo "Wine does not start: $loader: ${out:0:300}"
      fi
      return 1
    fi
  done
  return 0
}

wine_session_start() {
  wine_runs >/dev/null && command -v wineserver >/dev/null || return 1
  mkdir -p "$(dirname "$WINEPREFIX")"
  local fresh=0 display=
  [[ -f $WINEPREFIX/system.reg ]] || fresh=1
  # Wine's desktop process serves the display it was started on.
  [[ ${1:-} == here ]] && display=${DISPLAY:-}
  DISPLAY=$display setsid sh -c "wineserver -p${DUNACLIVO_WINE_LINGER:-}; \"\$DUNACLIVO_WINE\" wineboot -i" </dev/null >/dev/null 2>&1 || return 1
  if ((fresh)); then
    # Windows of their own, without the X window manager (none runs in the tests):
    # closing a message box then takes no extra seconds.
    DISPLAY= wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1 || true
    DISPLAY= wine reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /t REG_SZ /d Y /f >/dev/null 2>&1 || true
    # The registry is written when the session ends: restart it.
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
    DISPLAY=$display setsid sh -c "wineserver -p${DUNACLIVO_WINE_LINGER:-}; \"\$DUNACLIVO_WINE\" wineboot" </dev/null >/dev/null 2>&1 || return 1
  fi
  return 0
}

wine_session_stop() {
  command -v wineserver >/dev/null || return 0
  wineserver -k 2>/dev/null || true
}

# True when Wine starts a program of this architecture here; otherwise prints the reason.
wine_usable() {
  wine_runs || return 1
  if [[ ! -d $WINEPREFIX ]]; then
    echo "no Wine prefix at $WINEPREFIX (wine_session_start failed)"
    return 1
  fi
  local out
  if ! out=$(DISPLAY= timeout 60 wine cmd /c echo wine-ok </dev/null 2>&1) || [[ $out != *wine-ok* ]]; then
    echo "$DUNACLIVO_WIN_ARCH Wine cannot start a program: ${out:0:300}"
    return 1
  fi
  return 0
}
