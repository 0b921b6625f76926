#!/usr/bin/env bash
# The portable archive as a Linux user meets it, on a desktop that has nothing of the kiosk's:
# - what its programs ask of the machine: the C library no newer than Debian 12's (2.36, when
#   made on Debian 12) and, for the kiosk, the X11 client libraries every X desktop has; nothing
#   else;
# - unpacked into a folder whose name has spaces, in a clean Debian 13 root of the archive's
#   architecture (arm64 under qemu) that has only the X11 client libraries and fonts, and started
#   from another folder: the log lines exactly, the window, a miss, a hit and its popup's text,
#   closing with status 0 and nothing on standard error;
# - for x86-64, the same in that root with Tcl and Tk 9.0 installed, and TCL_LIBRARY and
#   TK_LIBRARY naming their scripts, as a machine with another Tcl may: the kiosk runs its own.
#
# Usage: portable_archive_test.sh ARCHIVE CLOSE_WINDOW
# Needs root, for the clean root, and an X display in DISPLAY.
set -uo pipefail
archive=$(realpath "$1") close_window=$(realpath "$2")
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=clean_root.sh
source "$here/clean_root.sh"
report_name="portable archive"

# The oldest C library the archive's programs run on: Debian 12's, where the archive is made. An
# archive made on a newer release needs that release's, which is all a linker can give it.
oldest_c_library=$(printf '%s\n' 2.36 "$(ldd --version | awk 'NR == 1 { print $NF }')" | sort -V |
    tail -n 1)
name=$(basename "$archive" .tar.gz)
# The machine it is for, by its name: the root's architecture and the C library's loader.
case $name in
    *-linux-arm64) architecture=arm64 loader=ld-linux-aarch64.so.1 ;;
    *) architecture=amd64 loader=ld-linux-x86-64.so.2 ;;
esac
# The libraries they may ask for: the C library's and the X11 client libraries.
desktop_libraries="libc.so.6 libm.so.6 $loader libX11.so.6 libXft.so.2 libXext.so.6
libfontconfig.so.1 libfreetype.so.6"
mkdir "$work/unpacked"
tar -xzf "$archive" -C "$work/unpacked"
check "the archive holds one folder, $name" test -d "$work/unpacked/$name"
check "with the operators' guide at its top" grep -qx "# The Velkorand kiosk: a guide for operators" \
    "$work/unpacked/$name/operators.md"
for program in velkorand-kiosk velkorand-check; do
    binary="$work/unpacked/$name/bin/$program"
    newest=$(readelf --dyn-syms --wide "$binary" | grep -o 'GLIBC_[0-9.]*' | sed 's/GLIBC_//' |
        sort -V | tail -n 1)
    check "$program needs the C library $newest, no newer than $oldest_c_library" \
        test "$(printf '%s\n' "$newest" "$oldest_c_library" | sort -V | tail -n 1)" == \
        "$oldest_c_library"
    others=$(readelf --dynamic "$binary" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p' |
        grep -vxF -f <(tr ' ' '\n' <<<"$desktop_libraries"))
    check "$program needs no library beyond the desktop's (${others//$'\n'/ })" test -z "$others"
done

root="$work/root"
open_root trixie "$root" "$architecture" || { echo "no clean Debian 13 root"; exit 1; }
in_root "$root" apt-get update >"$work/apt.log" 2>&1 &&
    in_root "$root" apt-get install -y --no-install-recommends libx11-6 libxft2 libxext6 \
        libfontconfig1 libfreetype6 fonts-liberation fonts-symbola >>"$work/apt.log" 2>&1 ||
    { tail -n 20 "$work/apt.log"; exit 1; }
folder="/opt/Velkorand Escaperoom"
mkdir -p "$root$folder"
tar -xzf "$archive" -C "$root$folder"
package="$folder/$name"

play "a clean Debian 13" "$package/share/velkorand-kiosk" "$package/velkorand-kiosk"

# Another Tcl on the machine is the same matter on every processor: tried on x86-64, where it
# costs no emulation.
if [[ $architecture == amd64 ]]; then
    in_root "$root" apt-get install -y --no-install-recommends tcl9.0 tk9.0 >>"$work/apt.log" 2>&1 ||
        { tail -n 20 "$work/apt.log"; exit 1; }
    tcl9=$(in_root "$root" dpkg -L libtcl9.0 | grep '/init\.tcl$')
    tk9=$(in_root "$root" dpkg -L libtk9.0 | grep '/tk\.tcl$')
    check "Tcl 9.0's scripts are installed ($tcl9, $tk9)" test -n "$tcl9" -a -n "$tk9"
    play "Debian 13 with Tcl 9.0" "$package/share/velkorand-kiosk" "TCL_LIBRARY=$(dirname "$tcl9")" \
        "TK_LIBRARY=$(dirname "$tk9")" "$package/velkorand-kiosk"
fi

report
