#!/usr/bin/env bash
# The Windows installer under Wine, as an operator and their IT person meet it:
# - both programs carry their version resource, read back through the Windows API;
# - version A installed silently into a folder given with /D (A's package holds one file more,
#   added here before its installer is made); its Add/Remove Programs entry; the data file and
#   the logo in the data folder, "Velkorand Kiosk" in ProgramData, not beside the program; the
#   permission call that lets the machine's users change that folder (Wine's icacls changes no
#   permission, so its command line, read from Wine's process trace, and its status are what
#   shows); the Start-menu entries; the installed kiosk started from a foreign working directory,
#   reading its files from the data folder;
# - the operator's own in.txt in the data folder, and a logo where a version before the data
#   folder kept it, beside the program;
# - version B, made with scripts/package-windows --version, run silently over it: it replaces
#   A where A stands, the file only A had is gone, one entry showing B, the operator's in.txt is
#   kept and the older version's logo moved to the data folder, the kiosk logs the one entry;
#   run again, and again with /D, which moves the kiosk to that folder: the same;
# - the kiosk started as Explorer starts it, with no standard output: its log lines go to
#   kiosk.log in the data folder after a line with the start's date and time, and a second start
#   adds to it;
# - the Startup shortcut: none after /S alone; /AUTOSTART makes it in this user's Startup folder,
#   starting the kiosk with --kiosk, an upgrade without the option keeps it, /AUTOSTART
#   /ALLUSERS /KEYBOARD moves it to all users' and adds --on-screen-keyboard, which an upgrade
#   without the options keeps;
# - B's uninstaller, silently: Program Files, the chosen folder, the Start menu and the
#   uninstall entries in the registry are as they were before A; the data folder with the
#   operator's files stays.
#
# Usage: installer_under_wine_test.sh STAGE NEXT_SETUP CLOSE_WINDOW HELPERS
# STAGE is the package folder scripts/package-windows made the zip of (version A); NEXT_SETUP
# the installer of version B; HELPERS the folder of the cross-built test helpers.
set -uo pipefail
stage=$(realpath "$1") next_setup=$(realpath "$2") close_window=$(realpath "$3")
helpers=$(realpath "$4")
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
# shellcheck source=wine_session.sh
source "$(dirname "${BASH_SOURCE[0]}")/wine_session.sh"

version_of() { [[ $1 =~ velkorand-kiosk-([0-9.]+)-win64 ]] && echo "${BASH_REMATCH[1]}"; }
version_a=$(version_of "$stage") version_b=$(version_of "$next_setup")

# The version strings, as the Details tab shows them.
version_strings_are() {  # program (a Windows path), description, version
    local actual expected
    actual=$(wine "$helpers/version_strings.exe" "$1" 2>&1 | tr -d '\r')
    expected=$(printf '%s\n' "ProductName=Velkorand Escaperoom" "FileDescription=$2" \
        "CompanyName=Velkorand" "FileVersion=$3" "ProductVersion=$3" \
        "OriginalFilename=$(basename "${1//\\//}")" \
        "InternalName=$(basename "${1//\\//}" .exe)" \
        "LegalCopyright=Copyright (C) 2026 Velkorand")
    [[ $actual == "$expected" ]] || { printf 'read:\n%s\nexpected:\n%s\n' "$actual" "$expected"; return 1; }
}

# Version A, with one file that version B does not have.
package_a="$work/velkorand-kiosk-$version_a-win64"
cp -r "$stage" "$package_a"
echo "only in version $version_a" >"$package_a/only-in-$version_a.txt"
"$root/packaging/windows/make-installer" "$package_a" "$version_a" "$work/setup-a.exe"

programs="$WINEPREFIX/drive_c/Program Files"
folder_windows='C:\Velkorand'
folder="$WINEPREFIX/drive_c/Velkorand"
data_windows='C:\ProgramData\Velkorand Kiosk'
data="$WINEPREFIX/drive_c/ProgramData/Velkorand Kiosk"
menu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs"
# Wine names the folder StartUp, Windows Startup.
startup_shortcut="StartUp/Velkorand Escaperoom.lnk"
user_menu="$WINEPREFIX/drive_c/users/$(id -un)/AppData/Roaming/Microsoft/Windows/Start Menu/Programs"
uninstall_keys='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
entry="$uninstall_keys\\VelkorandKiosk"
programs_before=$(cd "$programs" && find . | sort)
registry_before=$(wine reg query "$uninstall_keys" /s 2>/dev/null | tr -d '\r')
registry_value() { wine reg query "$entry" /v "$1" 2>/dev/null | tr -d '\r' | awk -v name="$1" '$1 == name { $1 = $2 = ""; sub(/^ +/, ""); print }'; }
# Runs an installer silently with the arguments $2...; Wine's trace of the processes it starts
# goes to $work/trace.
install() {
    local setup=$1
    shift
    WINEDEBUG=trace+process wine "$setup" /S "$@" >/dev/null 2>"$work/trace"
}
# Waits until the entry shows version $1 and the installer's files are in place.
wait_for_version() {
    for _ in $(seq 300); do
        [[ $(registry_value DisplayVersion) == "$1" && -f $folder/uninstall.exe ]] && return 0
        sleep 0.2
    done
    return 1
}
# The installed kiosk, started from a foreign working directory, logs the data folder's files
# and, with the operator's own in.txt, $1 entries.
installed_kiosk_starts() {
    start_kiosk "$folder_windows\\velkorand-kiosk.exe" "$work"
    local main
    main=$(window_named 60 "Velkorand Escaperoom") || { echo "no window"; return 1; }
    sleep 1
    log_is "$(good_start_log "$data_windows" '\' | sed "s/^Loaded 12 entries/Loaded ${1:-12} entries/")" &&
        close_and_expect_status_0 "$main"
}
operators_file_kept() { test "$(tr -d '\r' <"$data/in.txt")" == "Eigen,Nederland,Utrecht,Een eigen record."; }

install "$work/setup-a.exe" "/D=$folder_windows"
check "version $version_a installs into the folder given with /D" wait_for_version "$version_a"
check "version $version_a has its own file" test -f "$folder/only-in-$version_a.txt"
check "the installer makes the Start-menu entry" test -f "$menu/Velkorand Escaperoom.lnk"
check "/S alone starts nothing at sign-in" \
    test ! -e "$user_menu/$startup_shortcut" -a ! -e "$menu/$startup_shortcut"
check "and one for the data folder" test -f "$menu/Velkorand Escaperoom data folder.lnk"
check "and one for the operators' guide" test -f "$menu/Velkorand Escaperoom operators' guide.lnk"
check "the guide beside the program has Windows' line ends" grep -q $'^# .*\r$' "$folder/operators.txt"
check "the shipped data file is in the data folder" cmp -s "$stage/in.txt" "$data/in.txt"
check "and the logo" cmp -s "$stage/brevolt.png" "$data/brevolt.png"
check "and not beside the program" test ! -e "$folder/in.txt" -a ! -e "$folder/brevolt.png"
check "the libraries' licences are beside the program" \
    test -f "$folder/licenses/tcl/license.terms" -a -f "$folder/licenses/icu/LICENSE"
check "the installer lets the machine's users change the data folder" grep -qF \
    'ProgramData\\Velkorand Kiosk\" /grant *S-1-5-32-545:(OI)(CI)M' "$work/trace"
check "the entry names the folder" test "$(registry_value InstallLocation)" == "$folder_windows"
check "the entry offers no change and no repair" \
    test "$(registry_value NoModify)$(registry_value NoRepair)" == 0x10x1
size=$(registry_value EstimatedSize)
check "the entry gives the size in KiB ($size)" test $((size)) -gt 1000
check "the kiosk carries its version resource" version_strings_are \
    "$folder_windows\\velkorand-kiosk.exe" "Velkorand Escaperoom kiosk" "$version_a"
check "the data check carries its version resource" version_strings_are \
    "$folder_windows\\velkorand-check.exe" "Velkorand Escaperoom data file check" "$version_a"
check "the installed kiosk of version $version_a reads the data folder" installed_kiosk_starts

# The operator's own data file; and a logo where a version before the data folder kept it.
printf 'Eigen,Nederland,Utrecht,Een eigen record.\r\n' >"$data/in.txt"
mv "$data/brevolt.png" "$folder/brevolt.png"

install "$next_setup" /AUTOSTART
check "version $version_b replaces $version_a in its folder" wait_for_version "$version_b"
check "/AUTOSTART starts the kiosk when this user signs in" \
    test -f "$user_menu/$startup_shortcut" -a ! -e "$menu/$startup_shortcut"
# A shortcut's arguments, which it keeps as UTF-16 text.
arguments_of() { strings -el "$1" | grep -e '^--'; }
check "in kiosk mode" test "$(arguments_of "$user_menu/$startup_shortcut")" == "--kiosk"
check "the file only version $version_a had is gone" test ! -e "$folder/only-in-$version_a.txt"
entries=$(wine reg query "$uninstall_keys" 2>/dev/null | grep -c -i velkorand)
check "one Add/Remove Programs entry after the upgrade ($entries)" test "$entries" -eq 1
check "the kiosk shows version $version_b" version_strings_are \
    "$folder_windows\\velkorand-kiosk.exe" "Velkorand Escaperoom kiosk" "$version_b"
check "the upgrade keeps the operator's in.txt" operators_file_kept
check "the upgrade moves the older version's logo to the data folder" \
    test -f "$data/brevolt.png" -a ! -e "$folder/brevolt.png"
check "the upgraded kiosk logs the operator's one entry" installed_kiosk_starts 1

install "$next_setup"
check "version $version_b installs again over itself" wait_for_version "$version_b"
check "the reinstall keeps the operator's in.txt" operators_file_kept
check "and starting at sign-in, without the option" test -f "$user_menu/$startup_shortcut"
check "the reinstalled kiosk logs the operator's one entry" installed_kiosk_starts 1

# Run again with /D, the installer moves the kiosk to the folder given.
old_folder=$folder
folder_windows='C:\Escaperoom' folder="$WINEPREFIX/drive_c/Escaperoom"
install "$next_setup" /AUTOSTART /ALLUSERS /KEYBOARD "/D=$folder_windows"
check "run again with /D, the installer puts the kiosk there" wait_for_version "$version_b"
check "/AUTOSTART /ALLUSERS starts it when any user signs in" \
    test -f "$menu/$startup_shortcut" -a ! -e "$user_menu/$startup_shortcut"
check "/KEYBOARD with its own keyboard" \
    test "$(arguments_of "$menu/$startup_shortcut")" == "--kiosk --on-screen-keyboard"
check "and removes it from where it was" test ! -e "$old_folder"
check "the entry names the new folder" test "$(registry_value InstallLocation)" == "$folder_windows"
check "the moved kiosk logs the operator's one entry" installed_kiosk_starts 1
install "$next_setup"
check "installed again without options, the kiosk keeps its own keyboard at sign-in" \
    test "$(arguments_of "$menu/$startup_shortcut")" == "--kiosk --on-screen-keyboard"

# Started as Explorer starts it, the kiosk has no standard output: its log goes to kiosk.log.
started_as_explorer_starts_it() {
    wine start /unix "$folder/velkorand-kiosk.exe" >/dev/null 2>&1
    local main
    main=$(window_named 60 "Velkorand Escaperoom") || return 1
    sleep 1
    "$close_window" "$main"
    no_window_named 15 "Velkorand Escaperoom"
}
log_of_one_start() {
    printf '%s\n' "$(good_start_log "$data_windows" '\' | sed "s/^Loaded 12 entries/Loaded 1 entries/")"
}
check "started as Explorer starts it, the kiosk runs" started_as_explorer_starts_it
check "it writes its log lines to kiosk.log in the data folder, with CR LF" \
    grep -qc $'^File exists: True\r$' "$data/kiosk.log"
first_start=$(tr -d '\r' <"$data/kiosk.log")
check "kiosk.log begins with the start's date and time, then the log lines" \
    test "$(sed 1d <<<"$first_start")" == "$(log_of_one_start)" -a \
    -n "$(head -n 1 <<<"$first_start" | grep -E '^Kiosk started at [0-9]{4}-[0-9]{2}-[0-9]{2} [0-9:]{8}$')"
check "a second start adds to kiosk.log" started_as_explorer_starts_it
check "kiosk.log holds both starts" \
    test "$(grep -c '^Kiosk started at ' "$data/kiosk.log")" -eq 2 -a \
    "$(tr -d '\r' <"$data/kiosk.log" | head -n "$(wc -l <<<"$first_start")")" == "$first_start"

wine "$folder_windows\\uninstall.exe" /S >/dev/null 2>&1
# The uninstaller runs on from a copy of itself; wait for it to have removed the folder.
for _ in $(seq 300); do
    [[ -e $folder ]] || break
    sleep 0.2
done
for _ in $(seq 50); do
    wine reg query "$entry" >/dev/null 2>&1 || break
    sleep 0.2
done
check "the uninstaller removes the folder" test ! -e "$folder"
check "Program Files is as it was" test "$(cd "$programs" && find . | sort)" == "$programs_before"
check "the uninstaller removes the Start-menu entries" \
    test ! -e "$menu/Velkorand Escaperoom.lnk" -a ! -e "$menu/Velkorand Escaperoom data folder.lnk" \
    -a ! -e "$menu/Velkorand Escaperoom operators' guide.lnk"
check "and the start at sign-in" \
    test ! -e "$menu/$startup_shortcut" -a ! -e "$user_menu/$startup_shortcut"
check "the registry's uninstall entries are as they were" \
    test "$(wine reg query "$uninstall_keys" /s 2>/dev/null | tr -d '\r')" == "$registry_before"
check "the uninstaller keeps the operator's in.txt" operators_file_kept
check "and the logo and the log" test -f "$data/brevolt.png" -a -f "$data/kiosk.log"

report
