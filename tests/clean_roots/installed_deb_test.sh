#!/usr/bin/env bash
# A .deb as an operator installs it on the machine it is for: in a clean root of its Debian
# release and architecture (an arm64 one runs under qemu, as on a Raspberry Pi):
# - apt installs it with what it depends on, from that release's archive;
# - the kiosk started from /: the log lines, the window, a miss, a hit and its popup's text,
#   closing with status 0 and nothing on standard error;
# - the operator's own in.txt is kept by a reinstall, and the kiosk logs its one entry.
#
# Usage: installed_deb_test.sh DEB CLOSE_WINDOW
# Needs root, for the clean root, and an X display in DISPLAY.
set -uo pipefail
deb=$(realpath "$1") close_window=$(realpath "$2")
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=clean_root.sh
source "$here/clean_root.sh"
architecture=$(dpkg-deb --field "$deb" Architecture)
version=$(dpkg-deb --field "$deb" Version)
case $version in
    *+deb12) release=bookworm ;;
    *+deb13) release=trixie ;;
    *) echo "$deb names no Debian release it is for" >&2; exit 1 ;;
esac
report_name=".deb on $release $architecture"

root="$work/root"
open_root "$release" "$root" "$architecture" || exit 1
cp "$deb" "$root/root/"
apt_get update || exit 1
check "apt installs $(basename "$deb")" apt_get install --no-install-recommends \
    "/root/$(basename "$deb")"
play "$release $architecture" /etc/velkorand-kiosk velkorand-kiosk

own_records "Eigen" /etc/velkorand-kiosk/in.txt
check "the .deb reinstalls" apt_get install --reinstall "/root/$(basename "$deb")"
check "the reinstall keeps the operator's in.txt" kept "Eigen"
check "the kiosk logs the operator's one entry" logs_one_entry

report
