; The kiosk's Windows installer. scripts/package-windows defines VERSION, SOURCE (the package
; folder), OUTFILE, and FILES and UNFILES: generated lists of what to install and remove, so that
; the uninstaller removes exactly what was installed. /S installs or uninstalls silently.
; A 64-bit installer, as the program is: it runs where 32-bit programs cannot.
Target amd64-unicode
SetCompressor /SOLID lzma

Name "Velkorand Escaperoom"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Velkorand Kiosk"
RequestExecutionLevel admin
Icon "${SOURCE}\velkorand-kiosk.ico"
UninstallIcon "${SOURCE}\velkorand-kiosk.ico"
VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "Velkorand Escaperoom"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "Velkorand Escaperoom kiosk installer"
VIAddVersionKey "LegalCopyright" "Velkorand"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\VelkorandKiosk"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section
    SetShellVarContext all
    !include "${FILES}"
    WriteUninstaller "$INSTDIR\uninstall.exe"
    CreateShortCut "$SMPROGRAMS\Velkorand Escaperoom.lnk" "$INSTDIR\velkorand-kiosk.exe" "" \
        "$INSTDIR\velkorand-kiosk.ico"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Velkorand Escaperoom"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Velkorand"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\velkorand-kiosk.ico"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
SectionEnd

Section "Uninstall"
    SetShellVarContext all
    Delete "$SMPROGRAMS\Velkorand Escaperoom.lnk"
    !include "${UNFILES}"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
