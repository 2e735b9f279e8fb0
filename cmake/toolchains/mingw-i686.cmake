# Cross build for 32-bit Windows with MinGW-w64 (posix thread model: std::mutex and
# std::thread need it). Programs run under Wine for tests and generators.
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-i686.cmake
# DUNACLIVO_WIN32_DEPS: the prefix holding the cross-built libsndfile (lib/pkgconfig).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(_triple i686-w64-mingw32)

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

# Test programs run under Wine (ctest, gtest_discover_tests).
find_program(DUNACLIVO_WINE wine)
if(DUNACLIVO_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${DUNACLIVO_WINE})
endif()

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
