#!/usr/bin/env bash
# The Raspberry Pi's machine that is the kiosk, booted whole: the clean arm64 root of the release
# the .debs are for, with Debian's kernel and initramfs, both .debs installed with apt and the
# session turned on with README's command, booted under qemu-system-aarch64 (-M virt, emulated)
# with one virtio-gpu screen, a virtio keyboard and a virtio tablet (an absolute pointer, as a
# touch screen is to libinput). Screen and taps over QMP; commands in a root shell on the serial
# console (the test's own access: an automatic root login there, the one change to the machine).
# It shows: power-on to the kiosk by itself, on a screen without a graphics driver (so in
# software, after cage's crash with the graphics card's renderer); the shipped records in the
# journal; a game played by taps on the kiosk's keys and the popup closed by a tap; killed, the
# kiosk back by itself; a session that cannot take the screen (polkit stopped) started
# again by itself; a power cut right after an operator replaced in.txt, after which the machine
# boots back to the kiosk with in.txt whole. Needs root.
#
# With SCREENSHOTS set, the last screen of each kind read is kept there.
#
# Usage: kiosk_machine_test.sh ARM64_KIOSK_DEB SESSION_DEB
set -uo pipefail
kiosk_deb=$1 session_deb=$2
report_name="kiosk machine"
# shellcheck source=clean_root.sh
source "$(dirname "${BASH_SOURCE[0]}")/clean_root.sh"
# shellcheck source=kiosk_by_taps.sh
source "$(dirname "${BASH_SOURCE[0]}")/kiosk_by_taps.sh"
machine_py="$(dirname "${BASH_SOURCE[0]}")/machine.py"

case $(dpkg-deb -f "$kiosk_deb" Version) in
*+deb12) release=bookworm ;;
*+deb13) release=trixie ;;
*) echo "no release known for $kiosk_deb"; exit 1 ;;
esac
screen_width=1024 screen_height=600

in_new_root() { in_root "$root" env DEBIAN_FRONTEND=noninteractive "$@" >>"$work/apt.log" 2>&1; }
unmount_root() {
    local mount_point
    for mount_point in tmp/.X11-unix sys dev proc; do
        mountpoint -q "$root/$mount_point" && umount -R "$root/$mount_point"
    done
}
# The machine's root before the .debs: the clean root with Debian's kernel and, so that each run
# installs only the .debs, what they need; made anew with the clean root, kept beside it.
machine_tarball="$roots_cache/$release-arm64-machine.tar"
root="$work/root"
if [[ ! -f $machine_tarball || $machine_tarball -ot $(root_tarball "$release" arm64) ]]; then
    open_root "$release" "$root" arm64 || exit 1
    mkdir -p "$root/etc/initramfs-tools/conf.d" "$root/var/tmp/debs"
    # The initramfs is made in a container, where it cannot see the disk the machine boots from.
    echo FSTYPE=ext4 >"$root/etc/initramfs-tools/conf.d/root-file-system"
    cp "$kiosk_deb" "$session_deb" "$root/var/tmp/debs/"
    check "the machine's root: Debian's kernel and what the .debs need" in_new_root sh -c \
        "apt-get update -qq && apt-get install -y -qq --no-install-recommends systemd-sysv udev \
         linux-image-arm64 initramfs-tools /var/tmp/debs/*.deb &&
         dpkg --purge velkorand-kiosk-session velkorand-kiosk" || exit 1
    rm -r "$root/var/tmp/debs"
    unmount_root
    tar -C "$root" -cf "$machine_tarball.partial" . && mv "$machine_tarball.partial" "$machine_tarball"
    rm -rf --one-file-system "$root"
fi

mkdir -p "$root" && tar -C "$root" -xf "$machine_tarball" && opened_roots+=("$root")
mount -t proc proc "$root/proc" && mount --rbind /dev "$root/dev" && mount --make-rslave "$root/dev"
cp /etc/resolv.conf "$root/etc/resolv.conf"
mkdir -p "$root/var/tmp/debs" && cp "$kiosk_deb" "$session_deb" "$root/var/tmp/debs/"
check "apt installs both .debs" in_new_root sh -c \
    "apt-get install -y -qq --no-install-recommends /var/tmp/debs/*.deb"
check "systemctl enable turns the session on" in_new_root systemctl enable velkorand-kiosk-session
rm -r "$root/var/tmp/debs"
unmount_root
echo "/dev/vda / ext4 errors=remount-ro 0 1" >"$root/etc/fstab"
echo kiosk >"$root/etc/hostname"
getty_dropin="$root/etc/systemd/system/serial-getty@ttyAMA0.service.d"
mkdir -p "$getty_dropin"
printf '[Service]\nExecStart=\nExecStart=-/sbin/agetty --autologin root --noclear --keep-baud 115200 %%I linux\n' \
    >"$getty_dropin/test-console.conf"
machine="$work/machine"
mkdir -p "$machine"
cp "$root"/boot/vmlinuz-* "$machine/vmlinuz" && cp "$root"/boot/initrd.img-* "$machine/initrd.img"
check "the machine's disk" mkfs.ext4 -q -d "$root" -L kiosk "$machine/disk.raw" 3G
rm -rf --one-file-system "$root" && opened_roots=()

qemu=
power_on() {
    rm -f "$machine/qmp.sock" "$machine/serial.sock"
    qemu-system-aarch64 -M virt -cpu cortex-a72 -smp 2 -m 2048 -nodefaults -display none \
        -kernel "$machine/vmlinuz" -initrd "$machine/initrd.img" \
        -append "root=/dev/vda rw console=ttyAMA0" \
        -drive "if=none,file=$machine/disk.raw,format=raw,id=disk" -device virtio-blk-pci,drive=disk \
        -device virtio-gpu-pci,id=gpu0,xres=$screen_width,yres=$screen_height \
        -device virtio-keyboard-pci -device virtio-tablet-pci -nic none \
        -chardev "socket,id=serial,path=$machine/serial.sock,server=on,wait=off,logfile=$machine/serial.log" \
        -serial chardev:serial -qmp "unix:$machine/qmp.sock,server=on,wait=off" \
        >>"$machine/qemu.log" 2>&1 &
    qemu=$!
    powered_on=$(date +%s.%N)
}
qmp() { "$machine_py" qmp "$machine/qmp.sock" "$@"; }
# A power cut: qemu ends at once, as the machine would.
power_cut() {
    qmp '{"execute": "quit"}' >/dev/null 2>&1
    wait "$qemu" 2>/dev/null
    qemu=
}
trap 'if [[ -n $qemu ]]; then kill -9 "$qemu"; fi; close_roots; rm -rf "$work"' EXIT
on_machine() { "$machine_py" console "$machine/serial.sock" "$*"; }
since_power_on() { awk -v a="$powered_on" -v b="$(date +%s.%N)" 'BEGIN { printf "%.0f s", b - a }'; }

screen_to() {
    qmp "{\"execute\": \"screendump\", \"arguments\": {\"filename\": \"$1.ppm\", \"device\": \"gpu0\"}}" &&
        convert "$1.ppm" "$1" && rm "$1.ppm" &&
        if [[ -n ${SCREENSHOTS:-} ]]; then cp "$1" "$SCREENSHOTS/$release-machine-$(basename "$1")"; fi
}
# A tap at $1 $2: the tablet's absolute axes run from 0 to 32767 over the screen.
tap_at() {
    local x=$(($1 * 32767 / (screen_width - 1))) y=$(($2 * 32767 / (screen_height - 1)))
    qmp "{\"execute\": \"input-send-event\", \"arguments\": {\"events\": [
            {\"type\": \"abs\", \"data\": {\"axis\": \"x\", \"value\": $x}},
            {\"type\": \"abs\", \"data\": {\"axis\": \"y\", \"value\": $y}}]}}" \
        '{"execute": "input-send-event", "arguments": {"events": [{"type": "btn", "data": {"down": true, "button": "left"}}]}}' \
        '{"execute": "input-send-event", "arguments": {"events": [{"type": "btn", "data": {"down": false, "button": "left"}}]}}' \
        >/dev/null
    sleep 0.5
}
wait_for() {  # seconds, then a command that must come to succeed
    local seconds=$1 until
    shift
    until=$(($(date +%s) + seconds))
    while (($(date +%s) < until)); do "$@" >/dev/null 2>&1 && return 0; sleep 0.5; done
    return 1
}
kiosk_shown() { screen_to "$work/shown.png" && (($(pixels_of "$work/shown.png" "$logo_blue") > 10000)); }
console_up() { grep -q "login: root" "$machine/serial.log" 2>/dev/null && on_machine true; }
journal_has() { on_machine "journalctl -t velkorand-kiosk --no-pager -o cat | grep -qxF '$1'"; }
kiosk_process() {
    on_machine 'for process in /proc/[0-9]*; do
        [ "$(cat "$process/comm" 2>/dev/null)" = velkorand-kiosk ] && echo "${process#/proc/}" && exit 0
    done; exit 1'
}

power_on
check "powered on, the machine shows the kiosk by itself" wait_for 400 kiosk_shown
echo "power-on to the kiosk: $(since_power_on)"
check "its console answers" wait_for 120 console_up
check "the shipped records in the journal" journal_has "Loaded 12 entries from data file"
check "no graphics driver: the session draws in software" \
    on_machine test -e /run/velkorand-kiosk-session/software-rendering

# A game by taps on the kiosk's keys.
tap_at 1 1 && screen_to "$work/form.png"
locate_form
check "the kiosk's own keyboard under the form (${keys_width:-0} x ${keys_height:-0})" \
    test "${keys_width:-0}" -gt 400 -a -n "$country_row"
popup_shown() { screen_to "$work/popup.png" && (($(pixels_of "$work/popup.png" "$popup_blue") > 10000)); }
popup_gone() { screen_to "$work/closed.png" && (($(pixels_of "$work/closed.png" "$popup_blue") == 0)); }
play_by_taps "Anna de Vries" "Nederland"
check "a game typed on the keys: the hit's popup" wait_for 10 popup_shown
read -r popup_width popup_height popup_x popup_y < <(colour_box "$work/popup.png" "$popup_blue")
convert "$work/popup.png" -crop "${popup_width}x${popup_height}+${popup_x}+${popup_y}" +repage \
    "$work/popup-only.png"
read -r button_width button_height button_x button_y < <(colour_box "$work/popup-only.png" "$sluiten_green")
tap_at $((popup_x + button_x + button_width / 2)) $((popup_y + button_y + button_height / 2))
check "a tap on Sluiten closes it" wait_for 3 popup_gone

first=$(kiosk_process)
on_machine kill -9 "$first"
killed=$(date +%s.%N)
back() { local now; now=$(kiosk_process) && [[ $now != "$first" ]] && kiosk_shown; }
# Emulated, cage, XWayland and the kiosk take 15 to 20 s to start again (the session test shows
# the 5 s natively): the figure is said, and the kiosk must come back by itself.
check "killed, the kiosk is back by itself" wait_for 60 back
echo "back after $(awk -v a="$killed" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f s", b - a }'), emulated"

# A session that cannot take the screen: polkit stopped, cage waits for the screen for good. The
# session notices and starts again; with polkit back, the kiosk is on the screen by itself.
options=/etc/default/velkorand-kiosk-session
on_machine "sed -i 's/^SHOW_WITHIN_SECONDS=.*/SHOW_WITHIN_SECONDS=30/' $options"
on_machine systemctl mask --now polkit.service >/dev/null
on_machine systemctl restart velkorand-kiosk-session
hung_said() {
    on_machine "journalctl -t velkorand-kiosk --no-pager -o cat | grep -qxF \
'The kiosk is not on the screen 30 s after the session started: the session starts again'"
}
check "without polkit the session cannot show the kiosk, and says so" wait_for 120 hung_said
on_machine systemctl unmask polkit.service >/dev/null
check "polkit back, the session shows the kiosk again by itself" wait_for 120 kiosk_shown

# The operator replaces in.txt and restarts the session; the power is cut right then.
own='Operator Eigen,Nederland,Utrecht,Het eigen bestand.'
on_machine "printf '%s\n' '$own' >/etc/velkorand-kiosk/in.txt.new &&
    mv /etc/velkorand-kiosk/in.txt.new /etc/velkorand-kiosk/in.txt &&
    systemctl restart velkorand-kiosk-session"
power_cut
power_on
check "after a power cut, the machine boots back to the kiosk by itself" wait_for 400 kiosk_shown
echo "power-on to the kiosk after the cut: $(since_power_on)"
check "its console answers again" wait_for 120 console_up
in_txt=$(on_machine cat /etc/velkorand-kiosk/in.txt)
check "in.txt whole: the operator's, or the one before" \
    test "$in_txt" = "$own" -o "$(printf '%s' "$in_txt" | head -c 11)" = "Anna de Vri"
check "the file system clean" on_machine "! journalctl -b --no-pager -o cat | grep -qi 'EXT4-fs error'"
power_cut
report
