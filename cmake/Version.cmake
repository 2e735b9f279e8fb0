# The program's version, from project(... VERSION) alone: the window caption, the
# splash, the Windows version record and the packages all take it from here.
#   DUNACLIVO_VERSION_TEXT   "2.00" for 2.0.0: major, a dot, the minor in two digits
#   DUNACLIVO_RC_VERSION     "2,0,0,0", the version record's fixed part
#   DUNACLIVO_RC_VERSION_DOTTED "2.0.0.0", its file version text
set(_minor ${PROJECT_VERSION_MINOR})
string(LENGTH "${_minor}" _minor_length)
if(_minor_length LESS 2)
  set(_minor "0${_minor}")
endif()
set(DUNACLIVO_VERSION_TEXT "${PROJECT_VERSION_MAJOR}.${_minor}")
set(DUNACLIVO_RC_VERSION "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0")
set(DUNACLIVO_RC_VERSION_DOTTED "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0")
# The product version text of the 2.00 program file, which differs from its file
# version there; the record keeps it as it was.
set(DUNACLIVO_RC_PRODUCT_VERSION_TEXT "1.0.0.0")
unset(_minor)
unset(_minor_length)

# Generated headers live under build/generated, included as "version.h".
set(DUNACLIVO_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
configure_file(${CMAKE_CURRENT_LIST_DIR}/version.h.in ${DUNACLIVO_GENERATED_DIR}/version.h @ONLY)

# The version record and the program file's icon, for every Windows build of a front
# end (and the windows_resource test): build/generated/dunaclivo.rc.
set(DUNACLIVO_ICO ${CMAKE_SOURCE_DIR}/assets/icons/dunaclivo.ico)
set(DUNACLIVO_RC ${DUNACLIVO_GENERATED_DIR}/dunaclivo.rc)
configure_file(${CMAKE_CURRENT_LIST_DIR}/dunaclivo.rc.in ${DUNACLIVO_RC} @ONLY)
