# Cross build for 64-bit Windows with MinGW-w64. Tests run under 64-bit Wine, which
# every x86-64 host runs.
#   cmake -S . -B build-windows/win64 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-x86_64.cmake
# DUNACLIVO_WIN32_DEPS: the prefix holding the cross-built libsndfile (lib/pkgconfig).
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(_triple x86_64-w64-mingw32)
set(DUNACLIVO_WIN_ARCH win64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
