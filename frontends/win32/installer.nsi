; The installer: Dunaclivo.exe, SOUND\, readme.txt and whatsnew.txt into Program
; Files, a Start-menu shortcut whose working folder is the install folder (the game
; reads its sounds and documents relative to it), and an uninstaller registered with
; Windows that removes all of it. /S installs and uninstalls silently.
;   makensis -DARCH=win32|win64 -DVERSION=2.0.0 -DVERSION_RC=2.0.0.0 -DSRC=<play folder> -DICON=<.ico> -DOUTFILE=<setup.exe> installer.nsi
; win32: a 32-bit installer for the 32-bit program, into Program Files (x86) on 64-bit
; Windows, registered in the 32-bit registry view. win64: a 64-bit installer (so that a
; host with only 64-bit Wine can run it) for the 64-bit program, into Program Files and,
; being a 64-bit process, the 64-bit registry view; 32-bit Windows refuses to start it.
Unicode true
SetCompressor /SOLID lzma
RequestExecutionLevel admin
!include "FileFunc.nsh"

!define APP "Dunaclivo"
!define PUBLISHER "The Dunaclivo developers"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${APP}"

!if "${ARCH}" == "win64"
  Target amd64-unicode
  InstallDir "$PROGRAMFILES64\${APP}"
  !define DISPLAY_NAME "${APP} (64-bit)"
!else if "${ARCH}" == "win32"
  InstallDir "$PROGRAMFILES\${APP}"
  !define DISPLAY_NAME "${APP}"
!else
  !error "ARCH is win32 or win64"
!endif

Name "${APP}"
OutFile "${OUTFILE}"
Icon "${ICON}"
UninstallIcon "${ICON}"
VIProductVersion "${VERSION_RC}"
VIAddVersionKey "ProductName" "${APP}"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "FileDescription" "${APP} setup"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "${PUBLISHER}"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section "Install"
  SetShellVarContext all
  SetOutPath "$INSTDIR"
  File "${SRC}/Dunaclivo.exe"
  File "${SRC}/readme.txt"
  File "${SRC}/whatsnew.txt"
  SetOutPath "$INSTDIR\SOUND"
  File "${SRC}/SOUND/*.WAV"
  WriteUninstaller "$INSTDIR\Uninstall.exe"

  ; The shortcut's working folder is the output path in force when it is made.
  SetOutPath "$INSTDIR"
  CreateDirectory "$SMPROGRAMS\${APP}"
  CreateShortcut "$SMPROGRAMS\${APP}\${APP}.lnk" "$INSTDIR\Dunaclivo.exe" "" "$INSTDIR\Dunaclivo.exe" 0

  ; The entry in the system's list of installed apps.
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${DISPLAY_NAME}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Dunaclivo.exe,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetShellVarContext all
  Delete "$SMPROGRAMS\${APP}\${APP}.lnk"
  RMDir "$SMPROGRAMS\${APP}"
  Delete "$INSTDIR\SOUND\*.WAV"
  RMDir "$INSTDIR\SOUND"
  Delete "$INSTDIR\Dunaclivo.exe"
  Delete "$INSTDIR\readme.txt"
  Delete "$INSTDIR\whatsnew.txt"
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
