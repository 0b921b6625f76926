#!/usr/bin/env bash
# The Windows installer under Wine, as an operator and their IT person meet it:
# - both programs carry their version resource, read back through the Windows API;
# - version A installed silently into a folder given with /D (A's package holds one file more,
#   added here before its installer is made); its Add/Remove Programs entry; the installed
#   kiosk started from a foreign working directory, finding its files;
# - version B, made with scripts/package-windows --version, run silently over it: it replaces
#   A where A stands, the file only A had is gone, one entry showing B, the kiosk logs as before;
#   run again with /D, it moves the kiosk to that folder;
# - B's uninstaller, silently: Program Files, the chosen folder, the Start menu and the
#   uninstall entries in the registry are as they were before A.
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
shortcut="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Velkorand Escaperoom.lnk"
uninstall_keys='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
entry="$uninstall_keys\\VelkorandKiosk"
programs_before=$(cd "$programs" && find . | sort)
registry_before=$(wine reg query "$uninstall_keys" /s 2>/dev/null | tr -d '\r')
registry_value() { wine reg query "$entry" /v "$1" 2>/dev/null | tr -d '\r' | awk -v name="$1" '$1 == name { $1 = $2 = ""; sub(/^ +/, ""); print }'; }
# Waits until the entry shows version $1 and the installer's files are in place.
wait_for_version() {
    for _ in $(seq 300); do
        [[ $(registry_value DisplayVersion) == "$1" && -f $folder/uninstall.exe ]] && return 0
        sleep 0.2
    done
    return 1
}
installed_kiosk_starts() {
    start_kiosk "$folder_windows\\velkorand-kiosk.exe" "$work"
    local main
    main=$(window_named 60 "Velkorand Escaperoom") || { echo "no window"; return 1; }
    sleep 1
    log_is "$(good_start_log "$folder_windows")" && close_and_expect_status_0 "$main"
}

wine "$work/setup-a.exe" /S "/D=$folder_windows" >/dev/null 2>&1
check "version $version_a installs into the folder given with /D" wait_for_version "$version_a"
check "version $version_a has its own file" test -f "$folder/only-in-$version_a.txt"
check "the installer makes the Start-menu entry" test -f "$shortcut"
check "the entry names the folder" test "$(registry_value InstallLocation)" == "$folder_windows"
check "the entry offers no change and no repair" \
    test "$(registry_value NoModify)$(registry_value NoRepair)" == 0x10x1
size=$(registry_value EstimatedSize)
check "the entry gives the size in KiB ($size)" test $((size)) -gt 1000
check "the kiosk carries its version resource" version_strings_are \
    "$folder_windows\\velkorand-kiosk.exe" "Velkorand Escaperoom kiosk" "$version_a"
check "the data check carries its version resource" version_strings_are \
    "$folder_windows\\velkorand-check.exe" "Velkorand Escaperoom data file check" "$version_a"
check "the installed kiosk of version $version_a starts and logs its files" installed_kiosk_starts

wine "$next_setup" /S >/dev/null 2>&1
check "version $version_b replaces $version_a in its folder" wait_for_version "$version_b"
check "the file only version $version_a had is gone" test ! -e "$folder/only-in-$version_a.txt"
entries=$(wine reg query "$uninstall_keys" 2>/dev/null | grep -c -i velkorand)
check "one Add/Remove Programs entry after the upgrade ($entries)" test "$entries" -eq 1
check "the kiosk shows version $version_b" version_strings_are \
    "$folder_windows\\velkorand-kiosk.exe" "Velkorand Escaperoom kiosk" "$version_b"
check "the upgraded kiosk starts and logs as before" installed_kiosk_starts

# Run again with /D, the installer moves the kiosk to the folder given.
old_folder=$folder
folder_windows='C:\Escaperoom' folder="$WINEPREFIX/drive_c/Escaperoom"
wine "$next_setup" /S "/D=$folder_windows" >/dev/null 2>&1
check "run again with /D, the installer puts the kiosk there" wait_for_version "$version_b"
check "and removes it from where it was" test ! -e "$old_folder"
check "the entry names the new folder" test "$(registry_value InstallLocation)" == "$folder_windows"
check "the moved kiosk starts and logs its files" installed_kiosk_starts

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
check "the uninstaller removes the Start-menu entry" test ! -e "$shortcut"
check "the registry's uninstall entries are as they were" \
    test "$(wine reg query "$uninstall_keys" /s 2>/dev/null | tr -d '\r')" == "$registry_before"

report
