#!/usr/bin/env bash
# The .deb as an operator who edits in.txt every week meets it, in a clean root of the release
# it is built for:
# - upgraded from a version that kept its files in /usr/share/velkorand-kiosk (made here, as
#   that version's package was), whose in.txt the operator had edited: the edited file is the
#   one in /etc/velkorand-kiosk afterwards;
# - the operator's own in.txt in /etc/velkorand-kiosk, then the next version installed over it
#   and reinstalled: the file is kept each time, and the kiosk logs its one entry;
# - apt remove keeps the file; apt purge leaves no /etc/velkorand-kiosk.
#
# Usage: deb_upgrade_test.sh DEB NEXT_DEB CLOSE_WINDOW
# Needs root, for the clean root, and an X display in DISPLAY.
set -uo pipefail
deb=$(realpath "$1") next_deb=$(realpath "$2") close_window=$(realpath "$3")
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=clean_root.sh
source "$here/clean_root.sh"
report_name=".deb upgrades"

root="$work/root"
open_root "$(. /etc/os-release && echo "$VERSION_CODENAME")" "$root" || exit 1
cp "$deb" "$next_deb" "$root/root/"
apt_get update || exit 1

# A version of the package as it was before its files were conffiles: the shipped files in
# /usr/share/velkorand-kiosk, with their checksums.
old="$work/old"
mkdir -p "$old/DEBIAN" "$old/usr/share/velkorand-kiosk"
dpkg-deb --fsys-tarfile "$deb" | tar -x -C "$work" ./etc/velkorand-kiosk
cp "$work"/etc/velkorand-kiosk/* "$old/usr/share/velkorand-kiosk/"
(cd "$old" && md5sum usr/share/velkorand-kiosk/* >DEBIAN/md5sums)
cat >"$old/DEBIAN/control" <<EOF
Package: velkorand-kiosk
Version: 0.9
Architecture: amd64
Maintainer: Velkorand kiosk team <kiosk@velkorand.example>
Description: kiosk of the Velkorand escape room
EOF
dpkg-deb --build --root-owner-group "$old" "$root/root/old.deb" >/dev/null

apt_get install /root/old.deb
own_records "Oud" /usr/share/velkorand-kiosk/in.txt
check "an upgrade from the old layout installs" apt_get install "/root/$(basename "$deb")"
check "it moves the operator's in.txt to /etc/velkorand-kiosk" kept "Oud"
check "the old folder is gone" test ! -e "$root/usr/share/velkorand-kiosk/in.txt"
check "the kiosk logs the operator's one entry" logs_one_entry

own_records "Eigen" /etc/velkorand-kiosk/in.txt
check "the next version installs" apt_get install "/root/$(basename "$next_deb")"
check "the upgrade keeps the operator's in.txt" kept "Eigen"
check "the next version reinstalls" apt_get install --reinstall "/root/$(basename "$next_deb")"
check "the reinstall keeps the operator's in.txt" kept "Eigen"
check "the kiosk logs the operator's one entry" logs_one_entry

check "apt remove" apt_get remove velkorand-kiosk
check "apt remove keeps the operator's in.txt" kept "Eigen"
check "apt purge" apt_get purge velkorand-kiosk
check "apt purge leaves no /etc/velkorand-kiosk" test ! -e "$root/etc/velkorand-kiosk"

report
