# The browser build: emscripten's own CMake platform, C++ exceptions on (a platform
# failure is an exception that every entry into the game catches), programs run
# under Node for ctest, and libsndfile from the prefix frontends/web/setup.sh builds.
set(DUNACLIVO_WEB_DEPS "${CMAKE_CURRENT_LIST_DIR}/../../build-web/deps" CACHE PATH
    "Where frontends/web/setup.sh installs the browser builds of the libraries")
get_filename_component(DUNACLIVO_WEB_DEPS "${DUNACLIVO_WEB_DEPS}" ABSOLUTE)

# Node 20's own fetch replaces the loader's file reading; Debian's emscripten expects
# it off.
set(CMAKE_CROSSCOMPILING_EMULATOR "node;--no-experimental-fetch" CACHE STRING
    "Runs the target's programs")

if(EXISTS /usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
  include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
else()
  execute_process(COMMAND em-config EMSCRIPTEN_ROOT OUTPUT_VARIABLE _em_root
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  include(${_em_root}/cmake/Modules/Platform/Emscripten.cmake)
endif()

set(CMAKE_CXX_FLAGS_INIT "${CMAKE_CXX_FLAGS_INIT} -fexceptions")
set(CMAKE_C_FLAGS_INIT "${CMAKE_C_FLAGS_INIT} -fexceptions")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${CMAKE_EXE_LINKER_FLAGS_INIT} -fexceptions")

# pkg-config looks at the browser libraries only.
set(ENV{PKG_CONFIG_LIBDIR} "${DUNACLIVO_WEB_DEPS}/sndfile/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
list(APPEND CMAKE_FIND_ROOT_PATH "${DUNACLIVO_WEB_DEPS}/sndfile")
