; The kiosk's Windows installer. packaging/windows/make-installer defines VERSION, SOURCE (the
; package folder), OUTFILE, and FILES and UNFILES: generated lists of what to install and remove,
; so that the uninstaller removes exactly what was installed. /S installs or uninstalls silently,
; /D=folder chooses the folder. Run over an installed version, it first removes that version with
; its own uninstaller, so that none of its files stays behind and there is one entry in
; Add/Remove Programs.
; A 64-bit installer, as the program is: it runs where 32-bit programs cannot.
Target amd64-unicode
SetCompressor /SOLID lzma
!include FileFunc.nsh
!include LogicLib.nsh

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\VelkorandKiosk"

Name "Velkorand Escaperoom"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Velkorand Kiosk"
; An upgrade goes where the installed version is, unless /D says otherwise.
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
RequestExecutionLevel admin
Icon "${SOURCE}\velkorand-kiosk.ico"
UninstallIcon "${SOURCE}\velkorand-kiosk.ico"
VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "Velkorand Escaperoom"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "Velkorand Escaperoom kiosk installer"
VIAddVersionKey "LegalCopyright" "Velkorand"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

; The folder of the installed version, from its uninstaller's entry; empty when none is installed.
Function InstalledFolder
    ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $0 == ""
        ; An installer that wrote no InstallLocation left the uninstaller's command, in quotes.
        ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "UninstallString"
        ${If} $0 != ""
            StrCpy $0 $0 -1 1
            ${GetParent} $0 $0
        ${EndIf}
    ${EndIf}
    Push $0
FunctionEnd

Section
    SetShellVarContext all
    Call InstalledFolder
    Pop $0
    ${If} $0 != ""
    ${AndIf} ${FileExists} "$0\uninstall.exe"
        ; _? runs the uninstaller in place and waits for it; it leaves itself, and so its folder.
        ExecWait '"$0\uninstall.exe" /S _?=$0'
        Delete "$0\uninstall.exe"
        RMDir "$0"
    ${EndIf}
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
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    IntFmt $0 "0x%08X" $0
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "Uninstall"
    SetShellVarContext all
    Delete "$SMPROGRAMS\Velkorand Escaperoom.lnk"
    !include "${UNFILES}"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
