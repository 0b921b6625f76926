#!/usr/bin/env bash
# The Raspberry Pi's machine that is the kiosk, booted whole: the clean arm64 root of the release
# the .debs are for, with Debian's kernel and initramfs, both .debs installed with apt and the
# session turned on with the guide's command, booted under qemu-system-aarch64 (-M virt,
# emulated) with one virtio-gpu screen, a virtio keyboard and a virtio tablet (an absolute
# pointer, as a touch screen is to libinput). Screen and taps over QMP; commands in a root
# shell on the serial console (the test's own access: an automatic root login there; that and an
# initramfs that only mounts the machine's disk are the test's changes to the machine).
# It shows: power-on to the kiosk by itself, on a screen without a graphics driver (in
# software, after cage's crash with the graphics card's renderer where it crashes, and turned to
# software by the test before a game where not); the shipped records in the journal; the graphics
# card asked for once; a game played by taps on the kiosk's keys and the popup closed by a tap;
# a plugged-in keyboard instead of the kiosk's keys, a record typed on it and the search button
# tapped, the first tap since the kiosk started and again on the same spot, each tap the pointer
# moved and pressed in one report of the tablet;
# killed, the kiosk back by itself; a hung session (a stand-in cage that shows nothing) started
# again by itself; no graphics device said in the journal; a kiosk that cannot start said on the
# console in large letters, with the machine's address and its page, and the notice gone once
# the kiosk is back.
# With --power-cuts, then five power cuts in a row (right after an operator replaced in.txt,
# during boot, with the popup open, while the session starts again after in.txt was replaced
# and synced, as the kiosk shows), after each of which the machine boots back to the kiosk with
# in.txt whole, the operator's or the one before (the operator's once synced), and its file
# system without errors, and the journal keeps the lines of the first boot. Needs root.
#
# With SCREENSHOTS set, the last screen of each kind read is kept there.
#
# Usage: kiosk_machine_test.sh [--power-cuts] ARM64_KIOSK_DEB SESSION_DEB
set -uo pipefail
power_cuts=no
if [[ $1 == --power-cuts ]]; then
    power_cuts=yes
    shift
fi
kiosk_deb=$1 session_deb=$2
report_name="kiosk machine"
# shellcheck source=clean_root.sh
source "$(dirname "${BASH_SOURCE[0]}")/clean_root.sh"
# shellcheck source=kiosk_by_taps.sh
source "$(dirname "${BASH_SOURCE[0]}")/kiosk_by_taps.sh"
# shellcheck source=../room/test_broker.sh
source "$(dirname "${BASH_SOURCE[0]}")/../room/test_broker.sh"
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
    # The initramfs is made in a container, where it cannot see the disk the machine boots from;
    # it carries what mounts that disk and no more, since with every module of the kernel it
    # takes a quarter of an hour each time it is made under emulation.
    printf 'FSTYPE=ext4\nMODULES=list\n' >"$root/etc/initramfs-tools/conf.d/root-file-system"
    printf '%s\n' virtio_pci virtio_blk ext4 >>"$root/etc/initramfs-tools/modules"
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
# apt's binary caches, which apt makes again when they are missing: one made under emulation in a
# chroot has been seen to crash apt there at its next "Reading package lists" (qemu-user 7.2).
rm -f "$root"/var/cache/apt/*.bin
mount -t proc proc "$root/proc" && mount --rbind /dev "$root/dev" && mount --make-rslave "$root/dev"
cp /etc/resolv.conf "$root/etc/resolv.conf"
mkdir -p "$root/var/tmp/debs" && cp "$kiosk_deb" "$session_deb" "$root/var/tmp/debs/"
check "apt installs both .debs" in_new_root sh -c \
    "apt-get install -y -qq --no-install-recommends /var/tmp/debs/*.deb"
check "systemctl enable turns the session on" in_new_root systemctl enable velkorand-kiosk-session
# The machine's network, for the room's broker: qemu's user network, whose 10.0.2.2 is the host's
# loopback, by DHCP through systemd's own network service. (The card needs no boot code of its
# own, which qemu would look for in a package the test does not install: no romfile.)
mkdir -p "$root/etc/systemd/network"
printf '[Match]\nName=en*\n[Network]\nDHCP=ipv4\n' >"$root/etc/systemd/network/20-test-network.network"
in_new_root systemctl enable systemd-networkd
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
        -device virtio-keyboard-pci -device virtio-tablet-pci \
        -netdev user,id=network -device virtio-net-pci,netdev=network,romfile= \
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
trap 'if [[ -n $qemu ]]; then kill -9 "$qemu"; fi; stop_broker; close_roots; rm -rf "$work"' EXIT
on_machine() { "$machine_py" console "$machine/serial.sock" "$*"; }
since_power_on() { awk -v a="$powered_on" -v b="$(date +%s.%N)" 'BEGIN { printf "%.0f s", b - a }'; }

screen_to() {
    qmp "{\"execute\": \"screendump\", \"arguments\": {\"filename\": \"$1.ppm\", \"device\": \"gpu0\"}}" &&
        convert "$1.ppm" "$1" && rm "$1.ppm" &&
        if [[ -n ${SCREENSHOTS:-} ]]; then cp "$1" "$SCREENSHOTS/$release-machine-$(basename "$1")"; fi
}
# A tap at $1 $2 as a touch screen gives one: the pointer moved and pressed in one go, one report
# of the tablet, and released after.
tap_at() { "$machine_py" tap "$machine/qmp.sock" "$1" "$2" "$screen_width" "$screen_height" at-once; }
# Drawn with Mesa's software renderer on the emulated processor, the popup can take longer to
# show whole than it stays open: then it is only seen to close by itself.
close_the_popup() {
    if wait_for 6 popup_drawn; then
        tap_at $((popup_x + button_x + button_width / 2)) $((popup_y + button_y + button_height / 2))
        check "a tap on Sluiten closes it" wait_for 3 popup_gone
    else
        echo "the popup not drawn whole within 6 s, emulated: no tap on its Sluiten"
        check "the popup closes by itself" wait_for 30 popup_gone
    fi
}
kiosk_shown() { screen_to "$work/shown.png" && (($(pixels_of "$work/shown.png" "$logo_blue") > 10000)); }
console_up() { grep -q "login: root" "$machine/serial.log" 2>/dev/null && on_machine true; }
journal_has() { on_machine "journalctl -b -t velkorand-kiosk --no-pager -o cat | grep -qxF '$1'"; }
kiosk_process() {
    on_machine 'for process in /proc/[0-9]*; do
        [ "$(cat "$process/comm" 2>/dev/null)" = velkorand-kiosk ] && echo "${process#/proc/}" && exit 0
    done; exit 1'
}
# A kiosk other than the process $1 (none: any) runs and is on the screen.
new_kiosk_shown() { local now; now=$(kiosk_process) && [[ $now != "${1:-}" ]] && kiosk_shown; }

power_on
check "powered on, the machine shows the kiosk by itself" wait_for 400 kiosk_shown
echo "power-on to the kiosk: $(since_power_on)"
check "its console answers" wait_for 120 console_up
# A kiosk that never showed: the session's first lines say what cage and the watch saw (its last
# ones can be one error repeated).
if ((failed > 0)); then
    echo "the session's first lines in the journal:"
    on_machine "journalctl -b -t velkorand-kiosk --no-pager -o short-monotonic | head -n 80"
fi
check "the shipped records in the journal" journal_has "Loaded 12 entries from data file"
# cage asks logind again for a graphics card it found before udev announced it, once the
# announcement comes; Debian 13's logind, refusing, takes the card from the session: a black
# screen for good.
check "cage asked for the graphics card once" on_machine \
    "! journalctl -b -t velkorand-kiosk --no-pager -o cat | grep -qF 'Could not take device: Device already taken'"
# Without a graphics driver, the graphics card's renderer either works on Mesa's software one or
# crashes cage, and the session then draws in software and says so.
software_mark=/run/velkorand-kiosk-session/software-rendering
if on_machine test -e "$software_mark"; then
    echo "renderer: software, after cage's crash with the graphics card's"
    check "cage's crash in the journal" on_machine \
        "journalctl -t velkorand-kiosk --no-pager -o cat | grep -q '^cage crashed (signal'"
else
    echo "renderer: the graphics card's, on Mesa's software one"
fi
# Mesa's software renderer on the emulated processor takes longer to show the popup than the
# popup stays open. Before a game the test turns the session to software rendering by its own
# mark, as after cage's crash, where it is not so already.
draw_in_software() {
    local before
    on_machine test -e "$software_mark" && return 0
    echo "the session turned to software rendering for the game"
    before=$(kiosk_process)
    on_machine "touch $software_mark && systemctl restart velkorand-kiosk-session"
    check "restarted in software, the kiosk is on the screen" wait_for 120 new_kiosk_shown "$before"
}

# A game by taps on the kiosk's keys.
draw_in_software
tap_at 1 1 && screen_to "$work/form.png"
locate_form
check "the kiosk's own keyboard under the form (${keys_width:-0} x ${keys_height:-0})" \
    test "${keys_width:-0}" -gt 400 -a -n "$country_row"
play_by_taps "Anna de Vries" "Nederland"
check "a game typed on the keys: the hit's popup" wait_for 10 popup_shown
close_the_popup

# A keyboard plugged in, the kiosk without its own keys: a record typed on the keyboard, and the
# search button tapped, the first tap since the kiosk started, then again on the same spot once
# the popup has closed by itself.
options=/etc/default/velkorand-kiosk-session
before=$(kiosk_process)
on_machine "sed -i 's/^ON_SCREEN_KEYBOARD=.*/ON_SCREEN_KEYBOARD=no/' $options &&
    systemctl restart velkorand-kiosk-session"
check "ON_SCREEN_KEYBOARD=no: the kiosk without its keys on the screen" \
    wait_for 120 new_kiosk_shown "$before"
# Each key pressed and released in turn: the lowercase letters and spaces of $1, then the key $2
# if one is given.
type_on_keyboard() {
    local i key presses=()
    for ((i = 0; i < ${#1}; i++)); do
        key=${1:i:1}
        [[ $key == " " ]] && key=spc
        for down in true false; do
            presses+=("{\"execute\": \"input-send-event\", \"arguments\": {\"events\": [{\"type\": \"key\",
                \"data\": {\"down\": $down, \"key\": {\"type\": \"qcode\", \"data\": \"$key\"}}}]}}")
        done
    done
    for down in true false; do
        [[ -n ${2:-} ]] && presses+=("{\"execute\": \"input-send-event\", \"arguments\": {\"events\": [{\"type\": \"key\",
            \"data\": {\"down\": $down, \"key\": {\"type\": \"qcode\", \"data\": \"$2\"}}}]}}")
    done
    qmp "${presses[@]}" >/dev/null
    sleep 1
}
# The search button's middle, the green under the logo, into search_x and search_y.
find_search_button() {
    local width height x y below
    screen_to "$work/keyboard-form.png" || return 1
    read -r _ height _ y < <(colour_box "$work/keyboard-form.png" "$logo_blue")
    below=$((y + height))
    convert "$work/keyboard-form.png" -crop "${screen_width}x${screen_height}+0+$below" +repage \
        "$work/under-logo.png"
    read -r width height x y < <(colour_box "$work/under-logo.png" "$sluiten_green")
    search_x=$((x + width / 2)) search_y=$((below + y + height / 2))
    ((${width:-0} > 40))
}
check "the search button found" find_search_button
type_on_keyboard "anna de vries" tab && type_on_keyboard "nederland" && screen_to "$work/typed.png"
tap_at "$search_x" "$search_y"
check "the first tap since the start, on the search button: the popup" wait_for 10 popup_shown
check "the popup closes by itself" wait_for 30 popup_gone
type_on_keyboard "anna de vries" tab && type_on_keyboard "nederland" && screen_to "$work/typed-again.png"
tap_at "$search_x" "$search_y"
check "a tap on the same spot again: the popup" wait_for 10 popup_shown
close_the_popup
# With its keys again from the kiosk's next start.
on_machine "sed -i 's/^ON_SCREEN_KEYBOARD=.*/ON_SCREEN_KEYBOARD=yes/' $options"

first=$(kiosk_process)
on_machine kill -9 "$first"
killed=$(date +%s.%N)
# Emulated, cage, XWayland and the kiosk take 15 to 20 s to start again (the session test shows
# the 5 s natively): the figure is said, and the kiosk must come back by itself.
check "killed, the kiosk is back by itself" wait_for 60 new_kiosk_shown "$first"
echo "back after $(awk -v a="$killed" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f s", b - a }'), emulated"

# A hung session: a cage that never shows anything stands in for the real one (bound over it,
# from a file system that lets it run). The session notices and starts again; with cage back,
# the kiosk is on the screen by itself.
on_machine "sed -i 's/^SHOW_WITHIN_SECONDS=.*/SHOW_WITHIN_SECONDS=30/' $options"
on_machine "printf '#!/bin/sh\nexec sleep infinity\n' >/var/tmp/hung-cage && chmod +x /var/tmp/hung-cage &&
    mount --bind /var/tmp/hung-cage /usr/bin/cage && systemctl restart velkorand-kiosk-session"
hung_said() {
    on_machine "journalctl -t velkorand-kiosk --no-pager -o cat | grep -qxF \
'The kiosk is not on the screen 30 s after the session started: the session starts again'"
}
check "a hung cage: the session says so and starts again" wait_for 120 hung_said
on_machine "umount /usr/bin/cage && rm /var/tmp/hung-cage"
# No kiosk ran while cage hung: a kiosk process now is a new start.
check "cage back, the session shows the kiosk again by itself" wait_for 120 new_kiosk_shown

# Never silently black: a kiosk that cannot start (a stand-in that ends at once, bound over it)
# ends again and again, and from the third time the console says so in large letters, with the
# machine's address and its page, read from the console's text (/dev/vcs1, its rows one after
# the other) and seen on the screen; mended and started again, as the page's button does (which
# ends the notice's wait), the kiosk is back and the notice gone.
# First a machine whose kernel gave it no graphics device: its devices' folder hidden.
on_machine "mount -t tmpfs none /dev/dri && systemctl restart velkorand-kiosk-session"
check "no graphics device: the journal says there is no screen" wait_for 60 journal_has \
    "No screen: the machine has no graphics device (/dev/dri/card*) for cage: the session starts again"
on_machine umount /dev/dri
broken=$SECONDS
on_machine "printf '#!/bin/sh\nexit 1\n' >/var/tmp/broken-kiosk && chmod +x /var/tmp/broken-kiosk &&
    mount --bind /var/tmp/broken-kiosk /usr/bin/velkorand-kiosk && systemctl restart velkorand-kiosk-session"
console_to() {  # the first console's text, a line for each row, into $1
    on_machine 'fold -w "$(stty -F /dev/tty1 size | cut -d " " -f 2)" /dev/vcs1' | sed 's/ *$//' >"$1"
}
# The notice whole: the console writes it in parts, and is read again a second later.
notice_shown() {
    console_to "$work/console.txt" && grep -qF "THE KIOSK CANNOT BE SHOWN" "$work/console.txt" &&
        sleep 1 && console_to "$work/console-again.txt" && cmp -s "$work/console.txt" "$work/console-again.txt"
}
check "a kiosk that cannot start: the console says so" wait_for 180 notice_shown
echo "the notice on the console $((SECONDS - broken)) s after the kiosk was broken, emulated"
sed '/^$/d' "$work/console.txt"
if [[ -n ${SCREENSHOTS:-} ]]; then cp "$work/console.txt" "$SCREENSHOTS/$release-machine-console.txt"; fi
check "what failed, in a line" grep -qxF " The kiosk ended before it was on the screen." "$work/console.txt"
check "where its log is" grep -qF "journalctl -t velkorand-kiosk" "$work/console.txt"
check "the machine's name and address" grep -qF "This machine: kiosk, address 10.0.2.15" "$work/console.txt"
check "its page off, and how to turn it on" grep -qF "set PAGE_PASSWORD= in /etc/default/velkorand-kiosk-session" "$work/console.txt"
# With the page on, the notice the session draws gives the page's address instead: drawn here at
# once, as the session's next try would.
on_machine "sed -i 's/^PAGE_PASSWORD=.*/PAGE_PASSWORD=notice/' $options && systemctl start velkorand-kiosk-page"
check "the page turned on" wait_for 30 on_machine systemctl is-active --quiet velkorand-kiosk-page
on_machine "RUNTIME_DIRECTORY=/run/velkorand-kiosk-session /usr/libexec/velkorand-kiosk-session/console-notice \
    show 'The kiosk ended before it was on the screen.' 3 now <>/dev/tty1"
console_to "$work/console-page.txt"
sed -n '/Its page/,$p' "$work/console-page.txt" | sed '/^$/d'
check "with its page on, the page's address" grep -qxF "   http://10.0.2.15/" "$work/console-page.txt"
on_machine "sed -i 's/^PAGE_PASSWORD=.*/PAGE_PASSWORD=/' $options"
# The console's letters doubled, 16 x 32 pixels: the screen's 1024 x 600 holds 64 x 18 of them.
check "in large letters" test "$(on_machine stty -F /dev/tty1 size)" = "18 64"
notice_on_screen() {
    screen_to "$work/notice.png" && (($(pixels_of "$work/notice.png" '#0000AA') > screen_width * screen_height / 2))
}
check "on the screen, white on blue" wait_for 30 notice_on_screen
on_machine "umount /usr/bin/velkorand-kiosk && rm /var/tmp/broken-kiosk &&
    systemctl restart velkorand-kiosk-session"
mended=$SECONDS
check "mended and started again, the kiosk is back" wait_for 60 new_kiosk_shown
echo "back $((SECONDS - mended)) s after the restart, emulated"
check "and the notice gone from the console" \
    eval 'console_to "$work/console.txt" && ! grep -qF "CANNOT BE SHOWN" "$work/console.txt"'

# The machine as a prop of the room: a broker on the host, reached at 10.0.2.2; the room
# settings written as an operator writes them, and the session started again.
check "a room's broker on the host" start_broker
before=$(kiosk_process)
on_machine "cp /etc/velkorand-kiosk/room.txt /var/tmp/room-as-shipped.txt &&
    printf 'broker = 10.0.2.2\nport = $port\ntopic = pi/kiosk\n' >/etc/velkorand-kiosk/room.txt &&
    systemctl restart velkorand-kiosk-session"
check "restarted with room settings, the kiosk on the screen" wait_for 120 new_kiosk_shown "$before"
online() { [[ $(retained_status pi/kiosk) == '{"online":true,"records":12}' ]]; }
check "and online at the broker" wait_for 60 online
hint_shown() { screen_to "$work/hint.png" && (($(pixels_of "$work/hint.png" '#FFF4C2') > 10000)); }
mosquitto_pub -h 127.0.0.1 -p "$port" -t pi/kiosk/command -m '{"command": "hint", "text": "Kijk onder de lamp"}'
check "the game master's hint on the screen" wait_for 30 hint_shown
mosquitto_pub -h 127.0.0.1 -p "$port" -t pi/kiosk/command -m '{"command": "reset"}'
check "gone at the reset" wait_for 30 not hint_shown
before=$(kiosk_process)
on_machine "cp /var/tmp/room-as-shipped.txt /etc/velkorand-kiosk/room.txt && sync &&
    systemctl restart velkorand-kiosk-session"
offline() { [[ $(retained_status pi/kiosk) == '{"online":false}' ]]; }
check "its session stopped for a restart, the kiosk says offline" wait_for 60 offline
wait_for 120 new_kiosk_shown "$before"
stop_broker
if [[ $power_cuts == no ]]; then
    power_cut
    report
    exit
fi

# Five power cuts in a row, each at another moment. After each the machine boots back to the
# kiosk by itself, with in.txt whole, as the operator last saved it or as before, and its file
# system clean or repaired at boot.
own='Operator Eigen,Nederland,Utrecht,Het eigen bestand.'
sum_of() { sha256sum | cut -d ' ' -f 1; }
own_sum=$(printf '%s\n' "$own" | sum_of)
shipped_sum=$(dpkg-deb --fsys-tarfile "$kiosk_deb" | tar -xO ./etc/velkorand-kiosk/in.txt | sum_of)
cuts=0
cut_now() {  # the moment, for the figures
    power_cut
    cuts=$((cuts + 1))
    echo "cut $cuts: $1"
}
back_after_cut() {
    power_on
    check "after cut $cuts, the machine boots back to the kiosk by itself" wait_for 400 kiosk_shown
    echo "power-on to the kiosk after cut $cuts: $(since_power_on)"
    check "its console answers" wait_for 120 console_up
    local in_txt_sum
    in_txt_sum=$(on_machine "sha256sum </etc/velkorand-kiosk/in.txt" | cut -d ' ' -f 1)
    check "in.txt whole: the operator's, or the one before" \
        test "$in_txt_sum" = "$own_sum" -o "$in_txt_sum" = "$shipped_sum"
    # The record a game can find, and how many the journal must say, in the in.txt kept.
    if [[ $in_txt_sum == "$own_sum" ]]; then
        echo "in.txt after cut $cuts: the operator's"
        record=("Operator Eigen" Nederland) entries=1
    else
        echo "in.txt after cut $cuts: the one before"
        record=("Anna de Vries" Nederland) entries=12
    fi
    check "the root file system writable and without errors" on_machine \
        "findmnt -no OPTIONS / | grep -q '^rw' && ! journalctl -b -k --no-pager -o cat | grep -qi 'EXT4-fs error'"
}

# The operator's way to change in.txt: a new file beside it moved over it, as the guide says, and
# the session restarted; $1 what runs between the two.
replace_in_txt() {
    on_machine "printf '%s\n' '$own' >/etc/velkorand-kiosk/in.txt.new &&
        mv /etc/velkorand-kiosk/in.txt.new /etc/velkorand-kiosk/in.txt && $1 &&
        systemctl restart velkorand-kiosk-session"
}
# 1. Right after the operator replaced in.txt and restarted the session.
replace_in_txt true
cut_now "right after in.txt was replaced"
# 2. During boot, ten seconds after systemd started the machine's services.
power_on
check "the machine starts its services" wait_for 200 grep -q "Welcome to" "$machine/serial.log"
sleep 10
cut_now "during boot"
back_after_cut
check "the records of the in.txt kept are served" \
    wait_for 10 journal_has "Loaded $entries entries from data file"
# 3. With the popup open.
draw_in_software
tap_at 1 1 && screen_to "$work/form.png"
locate_form
play_by_taps "${record[@]}"
check "a game for ${record[0]}: its popup" wait_for 10 popup_shown
cut_now "with the popup open"
back_after_cut
# 4. While the session starts the kiosk again, after the operator replaced in.txt once more and
# ran sync, as the guide says, before the restart: from here on in.txt is the operator's.
replace_in_txt sync
sleep 3
cut_now "while the session starts again, after in.txt was replaced and synced"
# 5. The moment the kiosk is on the screen again, reading its files and writing its records.
power_on
check "after cut $cuts, the machine boots back to the kiosk by itself" wait_for 400 kiosk_shown
echo "power-on to the kiosk after cut $cuts: $(since_power_on)"
cut_now "as the kiosk showed"
back_after_cut
check "in.txt the operator's, as synced before cut 4" test "$entries" = 1
check "the records of the in.txt kept are served" \
    wait_for 10 journal_has "Loaded $entries entries from data file"
check "the journal keeps the first boot's lines through the cuts" on_machine \
    "journalctl -b 1 -t velkorand-kiosk --no-pager -o cat | grep -qxF 'Loaded 12 entries from data file'"
power_cut
report
