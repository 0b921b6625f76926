; The kiosk's Windows installer. packaging/windows/make-installer defines VERSION, SOURCE (the
; package folder), OUTFILE, and FILES and UNFILES: generated lists of the program's files to
; install and remove, so that the uninstaller removes exactly what was installed. /S installs or
; uninstalls silently, /D=folder chooses the folder. Run over an installed version, it first
; removes that version with its own uninstaller, so that none of its files stays behind and there
; is one entry in Add/Remove Programs.
; The data file and the logo are the operator's: they live in the data folder, "Velkorand Kiosk"
; in ProgramData, which the machine's users may change, so that the game master edits in.txt
; without an administrator. The installer writes the shipped ones only where none stand, and the
; uninstaller keeps the folder unless the operator says otherwise (/S keeps it).
; "Start the kiosk when this user signs in", a page of its own and unchecked on a new install
; (/AUTOSTART on the silent command line), puts a shortcut in the Startup folder of the user who
; runs the installer, or of all users with /ALLUSERS besides; it starts the kiosk in kiosk mode
; (--kiosk), full screen, and with the kiosk's own keyboard where the page's second box asks for
; it (/KEYBOARD). An upgrade keeps both choices, which the uninstall entry records; the
; uninstaller removes the shortcut.
; A 64-bit installer, as the program is: it runs where 32-bit programs cannot.
Target amd64-unicode
SetCompressor /SOLID lzma
; The installed files take the time they are installed: the installer keeps none of the build's,
; so that the same package folder gives the same installer.
SetDateSave off
!include FileFunc.nsh
!include LogicLib.nsh
!include nsDialogs.nsh

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\VelkorandKiosk"
; With SetShellVarContext all, $APPDATA is ProgramData, the kiosk's shared data folder's parent.
!define DATA_FOLDER "$APPDATA\Velkorand Kiosk"
; Every user of the machine, by its well-known SID, whatever the system's language.
!define USERS "*S-1-5-32-545"
!define NOT_CHANGEABLE "The data folder ${DATA_FOLDER} could not be made changeable for the machine's users: editing in.txt there needs an administrator."
!define REMOVE_DATA "Also remove the data folder ${DATA_FOLDER}, with in.txt, the logo, the room settings and kiosk.log?$\n$\nChoose No to keep them for a later install."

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
Page custom AutostartPage AutostartPageLeave
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

; Moves the operator's file NAME from FOLDER, where an older version kept it, into the data
; folder, unless the data folder has one; copies it where the two are on different drives.
!macro KeepOperatorsFile FOLDER NAME
    ${If} ${FileExists} "${FOLDER}\${NAME}"
    ${AndIfNot} ${FileExists} "${DATA_FOLDER}\${NAME}"
        ClearErrors
        Rename "${FOLDER}\${NAME}" "${DATA_FOLDER}\${NAME}"
        ${If} ${Errors}
            CopyFiles /SILENT "${FOLDER}\${NAME}" "${DATA_FOLDER}\${NAME}"
        ${EndIf}
    ${EndIf}
!macroend

; Where the kiosk starts at sign-in: "" (nowhere), "user" or "all" (every user's Startup folder).
Var Autostart
Var AutostartBox
; Whether the kiosk started at sign-in shows its own keyboard: "" or "yes".
Var Keyboard
Var KeyboardBox

Function .onInit
    ${GetOptions} $CMDLINE "/AUTOSTART" $0
    ${IfNot} ${Errors}
        StrCpy $Autostart "user"
        ${GetOptions} $CMDLINE "/ALLUSERS" $0
        ${IfNot} ${Errors}
            StrCpy $Autostart "all"
        ${EndIf}
    ${Else}
        ; An upgrade keeps what the installed version was told.
        ReadRegStr $Autostart HKLM "${UNINSTALL_KEY}" "Autostart"
    ${EndIf}
    ${GetOptions} $CMDLINE "/KEYBOARD" $0
    ${IfNot} ${Errors}
        StrCpy $Keyboard "yes"
    ${Else}
        ReadRegStr $Keyboard HKLM "${UNINSTALL_KEY}" "OnScreenKeyboard"
    ${EndIf}
FunctionEnd

Function AutostartPage
    nsDialogs::Create 1018
    Pop $0
    ${NSD_CreateCheckbox} 0 0 100% 12u "Start the kiosk when this user signs in"
    Pop $AutostartBox
    ${If} $Autostart != ""
        ${NSD_Check} $AutostartBox
    ${EndIf}
    ${NSD_CreateCheckbox} 0 16u 100% 12u "Show the kiosk's own keyboard, for a touch screen without one"
    Pop $KeyboardBox
    ${If} $Keyboard != ""
        ${NSD_Check} $KeyboardBox
    ${EndIf}
    nsDialogs::Show
FunctionEnd

Function AutostartPageLeave
    ${NSD_GetState} $AutostartBox $0
    ${If} $0 != ${BST_CHECKED}
        StrCpy $Autostart ""
    ${ElseIf} $Autostart == ""
        StrCpy $Autostart "user"
    ${EndIf}
    ${NSD_GetState} $KeyboardBox $0
    ${If} $0 == ${BST_CHECKED}
        StrCpy $Keyboard "yes"
    ${Else}
        StrCpy $Keyboard ""
    ${EndIf}
FunctionEnd

; Removes the Startup shortcut from this user's Startup folder and from all users'.
!macro RemoveStartupShortcut
    SetShellVarContext current
    Delete "$SMSTARTUP\Velkorand Escaperoom.lnk"
    SetShellVarContext all
    Delete "$SMSTARTUP\Velkorand Escaperoom.lnk"
!macroend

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
    CreateDirectory "${DATA_FOLDER}"
    ${If} $0 != ""
    ${AndIf} ${FileExists} "$0\uninstall.exe"
        ; Versions before the data folder kept the operator's files beside the program, where
        ; their uninstaller removes them: they move to the data folder first, unless it has its
        ; own.
        !insertmacro KeepOperatorsFile "$0" in.txt
        !insertmacro KeepOperatorsFile "$0" brevolt.png
        ; _? runs the uninstaller in place and waits for it; it leaves itself, and so its folder.
        ExecWait '"$0\uninstall.exe" /S _?=$0'
        Delete "$0\uninstall.exe"
        RMDir "$0"
    ${EndIf}
    !include "${FILES}"
    ; The mark that tells the kiosk to read its files from the data folder.
    SetOutPath "$INSTDIR"
    File "${__FILEDIR__}\installed.txt"
    WriteUninstaller "$INSTDIR\uninstall.exe"

    ; The data folder, which the machine's users may change (and what they put in it), before
    ; the shipped files go in; those only where the operator has none.
    nsExec::ExecToStack '"$SYSDIR\icacls.exe" "${DATA_FOLDER}" /grant ${USERS}:(OI)(CI)M'
    Pop $1
    Pop $2
    DetailPrint "icacls ${DATA_FOLDER}: $1 $2"
    ${If} $1 != 0
        MessageBox MB_OK|MB_ICONEXCLAMATION "${NOT_CHANGEABLE} ($2)" /SD IDOK
    ${EndIf}
    SetOutPath "${DATA_FOLDER}"
    SetOverwrite off
    File "${SOURCE}\in.txt"
    File "${SOURCE}\brevolt.png"
    File "${SOURCE}\room.txt"
    SetOverwrite on
    SetOutPath "$INSTDIR"

    CreateShortCut "$SMPROGRAMS\Velkorand Escaperoom.lnk" "$INSTDIR\velkorand-kiosk.exe" "" \
        "$INSTDIR\velkorand-kiosk.ico"
    CreateShortCut "$SMPROGRAMS\Velkorand Escaperoom data folder.lnk" "${DATA_FOLDER}"
    CreateShortCut "$SMPROGRAMS\Velkorand Escaperoom operators' guide.lnk" "$INSTDIR\operators.txt"
    !insertmacro RemoveStartupShortcut
    ${If} $Autostart == "user"
        SetShellVarContext current
    ${EndIf}
    ${If} $Autostart != ""
        ; A machine that starts the kiosk at sign-in is a kiosk: full screen, and Alt+F4 does not
        ; end it.
        StrCpy $0 "--kiosk"
        ${If} $Keyboard != ""
            StrCpy $0 "--kiosk --on-screen-keyboard"
        ${EndIf}
        CreateShortCut "$SMSTARTUP\Velkorand Escaperoom.lnk" "$INSTDIR\velkorand-kiosk.exe" $0 \
            "$INSTDIR\velkorand-kiosk.ico"
    ${EndIf}
    SetShellVarContext all
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Autostart" $Autostart
    WriteRegStr HKLM "${UNINSTALL_KEY}" "OnScreenKeyboard" $Keyboard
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
    Delete "$SMPROGRAMS\Velkorand Escaperoom data folder.lnk"
    Delete "$SMPROGRAMS\Velkorand Escaperoom operators' guide.lnk"
    !insertmacro RemoveStartupShortcut
    !include "${UNFILES}"
    Delete "$INSTDIR\installed.txt"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
    ; The operator's files stay unless the operator says otherwise; /S keeps them.
    MessageBox MB_YESNO|MB_ICONQUESTION|MB_DEFBUTTON2 "${REMOVE_DATA}" /SD IDNO IDNO keep
    RMDir /r "${DATA_FOLDER}"
    keep:
SectionEnd
