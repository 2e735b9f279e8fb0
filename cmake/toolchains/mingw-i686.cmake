# Cross build for 32-bit Windows with MinGW-w64 (the program as it has always been; it
# runs on every Windows). Tests run under 32-bit Wine where the host runs 32-bit programs.
#   cmake -S . -B build-windows/win32 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-i686.cmake
# DUNACLIVO_WIN32_DEPS: the prefix holding the cross-built libsndfile (lib/pkgconfig).
set(CMAKE_SYSTEM_PROCESSOR i686)
set(_triple i686-w64-mingw32)
set(DUNACLIVO_WIN_ARCH win32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
