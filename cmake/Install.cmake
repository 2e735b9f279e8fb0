# Installation and packages. The program keeps reading ./SOUND/..., ./readme.txt and
# ./whatsnew.txt from its working directory; the launcher on the PATH starts it in the
# data folder, so an installed game finds them from any terminal and from the menu.
#
#   bin/dunaclivo                         the launcher (a shell script); games/ in the .deb
#   libexec/dunaclivo/dunaclivo           the program
#   libexec/dunaclivo/wayland-decoration-client/   its Wayland title bar (a Qt plugin)
#   share/dunaclivo/                      SOUND/, readme.txt, whatsnew.txt
#   share/applications/                   io.github.dunaclivo.Dunaclivo.desktop
#   share/icons/hicolor/NxN/apps/         io.github.dunaclivo.Dunaclivo.png
#   share/metainfo/                       io.github.dunaclivo.Dunaclivo.metainfo.xml
#   share/man/man6/                       dunaclivo.6.gz
#   share/doc/dunaclivo/                  copyright, changelog.gz
#   share/lintian/overrides/              dunaclivo (the package checker's accepted tags)
include(GNUInstallDirs)

set(DUNACLIVO_APP_ID io.github.dunaclivo.Dunaclivo)
set(DUNACLIVO_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/dunaclivo)
set(DUNACLIVO_INSTALL_PROGRAMDIR ${CMAKE_INSTALL_LIBEXECDIR}/dunaclivo)
# The date of this program's own release in the AppStream file.
set(DUNACLIVO_RELEASE_DATE 2026-12-17)

set(_packaging ${CMAKE_SOURCE_DIR}/packaging)
set(_generated ${CMAKE_BINARY_DIR}/packaging)

# The launcher finds the data folder and the program relative to its own folder;
# the paths are computed from the install layout, not the prefix, so
# `cmake --install --prefix ANYWHERE` and DESTDIR staging both keep working.
# An install from source puts it in bin/. Debian keeps the commands of games in
# /usr/games, which is on its users' PATH, so the .deb puts it there: CPack installs
# with DUNACLIVO_LAUNCHER_DIR=games (set below), and each folder has its own launcher.
foreach(_launcher_dir ${CMAKE_INSTALL_BINDIR} games)
  file(RELATIVE_PATH LAUNCHER_TO_DATA
    ${CMAKE_INSTALL_PREFIX}/${_launcher_dir} ${CMAKE_INSTALL_PREFIX}/${DUNACLIVO_INSTALL_DATADIR})
  file(RELATIVE_PATH LAUNCHER_TO_PROGRAM
    ${CMAKE_INSTALL_PREFIX}/${_launcher_dir} ${CMAKE_INSTALL_PREFIX}/${DUNACLIVO_INSTALL_PROGRAMDIR}/dunaclivo)
  configure_file(${_packaging}/dunaclivo.sh.in ${_generated}/launcher/${_launcher_dir}/dunaclivo @ONLY)
endforeach()
configure_file(${_packaging}/${DUNACLIVO_APP_ID}.metainfo.xml.in
  ${_generated}/${DUNACLIVO_APP_ID}.metainfo.xml @ONLY)

install(TARGETS dunaclivo RUNTIME DESTINATION ${DUNACLIVO_INSTALL_PROGRAMDIR})
# The Wayland title-bar plugin goes beside the program, in the folder Qt searches for
# decoration plugins under the program's own folder.
if(TARGET dunaclivo_titlebar)
  install(TARGETS dunaclivo_titlebar LIBRARY DESTINATION ${DUNACLIVO_INSTALL_PROGRAMDIR}/wayland-decoration-client)
endif()
# A stripped install (CPack strips, CPACK_STRIP_FILES) also drops the compiler's
# .comment and the .note sections, which the program and its plugin do not use.
set(_stripped dunaclivo)
if(TARGET dunaclivo_titlebar)
  list(APPEND _stripped wayland-decoration-client/$<TARGET_FILE_NAME:dunaclivo_titlebar>)
endif()
foreach(_file ${_stripped})
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${DUNACLIVO_INSTALL_PROGRAMDIR}/${_file}\"
        COMMAND_ERROR_IS_FATAL ANY)
    endif()
  ")
endforeach()
install(CODE "
  set(_launcher_dir ${CMAKE_INSTALL_BINDIR})
  if(DUNACLIVO_LAUNCHER_DIR STREQUAL games)
    set(_launcher_dir games)
  endif()
  file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/\${_launcher_dir}\" TYPE PROGRAM
    FILES \"${_generated}/launcher/\${_launcher_dir}/dunaclivo\")
")
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/SOUND DESTINATION ${DUNACLIVO_INSTALL_DATADIR})
install(FILES ${CMAKE_SOURCE_DIR}/assets/readme.txt ${CMAKE_SOURCE_DIR}/assets/whatsnew.txt
  DESTINATION ${DUNACLIVO_INSTALL_DATADIR})
install(FILES ${_packaging}/${DUNACLIVO_APP_ID}.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${_generated}/${DUNACLIVO_APP_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${_packaging}/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/dunaclivo)
install(FILES ${_packaging}/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
  RENAME dunaclivo)

# The manual page and the package's changelog go in gzipped with no name or time stamp
# in the header (gzip -9n), so the same sources give the same bytes.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_packaging}/changelog)
file(STRINGS ${_packaging}/changelog _changelog_head LIMIT_COUNT 1)
if(NOT _changelog_head MATCHES "^dunaclivo \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog starts with '${_changelog_head}': "
    "its latest entry must be for version ${PROJECT_VERSION}")
endif()
find_program(DUNACLIVO_GZIP gzip REQUIRED)
set(_gzipped)
foreach(_name dunaclivo.6 changelog)
  add_custom_command(OUTPUT ${_generated}/${_name}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${_packaging}/${_name} ${_generated}/${_name}
    COMMAND ${DUNACLIVO_GZIP} -9nf ${_generated}/${_name}
    DEPENDS ${_packaging}/${_name}
    VERBATIM)
  list(APPEND _gzipped ${_generated}/${_name}.gz)
endforeach()
add_custom_target(dunaclivo_gzipped_docs ALL DEPENDS ${_gzipped})
install(FILES ${_generated}/dunaclivo.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${_generated}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/dunaclivo)

# The same picture as the window icon, which is Icon16/Icon32 of assets/pictures.
foreach(size 16 32 48 64 128 256)
  install(FILES ${CMAKE_SOURCE_DIR}/assets/icons/dunaclivo-${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
    RENAME ${DUNACLIVO_APP_ID}.png)
endforeach()

# The Debian package: `cpack -G DEB` in the build folder (.ci/package.sh builds,
# installs and removes it).
set(CPACK_PACKAGE_NAME dunaclivo)
set(CPACK_PACKAGE_VENDOR "Quarzolo")
set(CPACK_PACKAGE_CONTACT "Quarzolo <quarzolo@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "motocross LCD hand-held game")
set(CPACK_PACKAGE_DESCRIPTION
  "Dunaclivo is a motocross hand-held LCD game in a window: a picture of the red
case with its screen, where every figure is a fixed segment that is only ever
shown or hidden. Steer across three lanes past the traffic, collect wrenches
and fuel pumps, and finish five levels.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_CUSTOM_INSTALL_VARIABLES DUNACLIVO_LAUNCHER_DIR=games)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The dependencies are the libraries the program links, found by dpkg-shlibdeps
# (Qt's xcb and JPEG plugins come with libqt6gui6, the sound output with libpulse0,
# which PipeWire and PulseAudio servers both answer). The splash and about windows ask for Arial, which Liberation
# Sans stands in for; the documents open through xdg-open.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation, xdg-utils")
include(CPack)
