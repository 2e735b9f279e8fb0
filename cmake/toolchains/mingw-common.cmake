# Shared by the MinGW-w64 toolchains (mingw-i686.cmake, mingw-x86_64.cmake), which set
# _triple and DUNACLIVO_WIN_ARCH first. posix thread model: std::mutex and std::thread
# need it.
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${_triple}-windres)
set(CMAKE_AR ${_triple}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${_triple}-gcc-ranlib-posix CACHE FILEPATH "")

set(CMAKE_FIND_ROOT_PATH /usr/${_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The C and C++ runtimes and winpthreads linked in: the program needs no DLL beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Test programs run under the Wine of this architecture, in the build's own prefix
# (tests/win32/wine-run picks the loader and exits 77, skipped, where this host cannot
# run it: a kernel without 32-bit support runs no 32-bit Wine).
set(DUNACLIVO_WINEPREFIX "${CMAKE_BINARY_DIR}/wineprefix" CACHE PATH "The Wine prefix the tests and benchmarks use")
set(CMAKE_CROSSCOMPILING_EMULATOR
    ${CMAKE_CURRENT_LIST_DIR}/../../tests/win32/wine-run ${DUNACLIVO_WIN_ARCH} ${DUNACLIVO_WINEPREFIX})

# pkg-config reads only the cross prefix's .pc files.
if(NOT DEFINED DUNACLIVO_WIN32_DEPS)
  set(DUNACLIVO_WIN32_DEPS "$ENV{DUNACLIVO_WIN32_DEPS}")
endif()
if(DUNACLIVO_WIN32_DEPS)
  list(APPEND CMAKE_FIND_ROOT_PATH ${DUNACLIVO_WIN32_DEPS})
  set(ENV{PKG_CONFIG_LIBDIR} "${DUNACLIVO_WIN32_DEPS}/lib/pkgconfig")
  set(ENV{PKG_CONFIG_PATH} "")
  set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
endif()
