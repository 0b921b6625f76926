#!/usr/bin/env bash
# The Raspberry Pi card, tested on the image file itself. Before the first start its FAT
# partition is edited as a PC edits it (mtools, no mount): Notepad's in.txt with CR LF and a
# byte-order mark, another logo, kiosk.txt with CR LF and a setting that cannot be used; the
# file grows as a bigger card would. Then it starts under qemu-system-aarch64 -M virt with the
# kernel, initramfs and command line from its own FAT partition (one virtio-gpu screen, keyboard,
# tablet, QMP; the test adds to the command line only qemu's serial console and systemd telling
# each unit there): the root grown, the operator's records in the journal and their logo on the
# screen, a game by taps, SSH with the operator's key alone (the test's way in, as an
# operator's). Later starts apply edits of the card: the keyboard off, a new in.txt and time
# zone (kiosk.txt in UTF-16); the picture turned a quarter, a game on the turned keys, and
# online at a broker the test starts, by the card's room.txt. Five power cuts (while the first
# start grows the root, with the popup open, right after an edit was applied, as a later start
# reads the card's settings, ten seconds into a later start) each leave a card that starts to
# the kiosk with its FAT partition untouched, byte for byte, and its root clean; with
# READ_ONLY_ROOT=yes the root is read-only, and a cut then leaves both file systems clean, as
# fsck finds them at the end. Last, the same card on the Pi's own device tree (-M raspi3b, the
# card as its SD card, a power of two in size): it finds its root there and starts the
# session, as its serial console shows. Then a fresh card from the image with every setting of
# kiosk.txt set before its first start, READ_ONLY_ROOT=yes among them: the kiosk at that first
# start and the next, the machine the same, no service failed, and a game at a keyboard plugged
# in: the first popup as the start's session draws it (a figure), then whole drawn in software.
#
# The machine's own page: off without PAGE_PASSWORD, nothing answering on the card's port 80
# (which qemu forwards to the host), the card's name announced by mDNS; at the turned start on,
# in a real browser (../page/booted_page.py): the login, the status, the screen's picture against
# the screen, uploads refused and taken (a game by taps finds the new record), the guards, the
# downloads; two power cuts at random moments of the page's write on the FAT partition, each
# leaving in.txt the old or the new one whole and the partition clean; and a write with the root
# read-only.
#
# Among the later edits: a value outside each setting's limits, which kiosk.txt states, said in
# the journal; and at the read-only start, Wi-Fi that comes late (two mac80211_hwsim radios made
# once the card's settings ran, one of them the room's access point) and the kiosk online
# through it at the broker's TLS listener, by a CA certificate beside room.txt on the card,
# which only root, the kiosk's account and the page's read.
#
# With SCREENSHOTS set, the last screen of each kind read is kept there.
#
# Usage: card_image_test.sh IMAGE.img.xz
set -uo pipefail
image_xz=$1
report_name="Raspberry Pi card"
work=$(mktemp -d)
qemu=
trap 'if [[ -n $qemu ]]; then kill -9 "$qemu" 2>/dev/null; fi; stop_broker; rm -rf "$work"' EXIT
here=$(dirname "${BASH_SOURCE[0]}")
# shellcheck source=../x_session.sh
source "$here/../x_session.sh"
# shellcheck source=../clean_roots/kiosk_by_taps.sh
source "$here/../clean_roots/kiosk_by_taps.sh"
# shellcheck source=../room/test_broker.sh
source "$here/../room/test_broker.sh"
machine_py="$here/../clean_roots/machine.py"
# The screen qemu draws, 1024x600, as each screenshot reads it; the picture the kiosk draws on it
# is turned by `turned` degrees clockwise (kiosk.txt's SCREEN_ROTATION), upright its size is
# screen_width by screen_height, as locate_form reads it.
physical_width=1024 physical_height=600 turned=0
screen_width=$physical_width screen_height=$physical_height

card=$work/card.img
check "the image unpacks" sh -c "xz -dc '$image_xz' >'$card'"
table=$(sfdisk -J "$card")
first_sector() { jq -r ".partitiontable.partitions[$1].start" <<<"$table"; }
check "an MBR table of two partitions, the first FAT32 (LBA)" test \
    "$(jq -r '.partitiontable.label, (.partitiontable.partitions | length), .partitiontable.partitions[0].type' <<<"$table" | tr '\n' ' ')" \
    = "dos 2 c "
fat="$card@@$(($(first_sector 0) * 512))"
check "the FAT partition is labelled RASPIFIRM" sh -c "mlabel -s -i '$fat' :: | grep -q RASPIFIRM"
check "it holds the operator's files" eval 'mdir -i "$fat" ::in.txt ::brevolt.png ::room.txt ::kiosk.txt >/dev/null'

# The operator's edits on a PC: a record of their own in Notepad's way, their logo in another
# colour than the shipped one, and settings with CR LF, one of them unusable, and their key.
crlf() { sed 's/$/\r/'; }
{
    printf '\xef\xbb\xbf'
    printf '%s\n' "Operator Kaart,Nederland,Gent,Het kaartje onder de mat." \
        "Tweede Speler,Belgie,Brugge,De sleutel in de kast." | crlf
} >"$work/in.txt"
logo_colour='#8E2C6E'
convert -size 400x130 "xc:$logo_colour" "$work/brevolt.png"
ssh-keygen -q -t ed25519 -N '' -C card-test -f "$work/key"
mcopy -i "$fat" ::kiosk.txt "$work/kiosk-as-shipped.txt"
# NAME=value lines over the shipped ones into the card's kiosk.txt, with CR LF, and in UTF-16 as
# Notepad's "Unicode" saves it when the first is --utf-16.
settings() {
    local line utf16=no
    [[ $1 == --utf-16 ]] && utf16=yes && shift
    cp "$work/kiosk-as-shipped.txt" "$work/kiosk.txt"
    for line in "$@"; do
        sed -i "s|^${line%%=*}=.*|$line|" "$work/kiosk.txt"
    done
    crlf <"$work/kiosk.txt" >"$work/kiosk-crlf.txt"
    if [[ $utf16 == yes ]]; then
        { printf '\xff\xfe'; iconv -f UTF-8 -t UTF-16LE "$work/kiosk-crlf.txt"; } >"$work/kiosk-utf16.txt"
        mv "$work/kiosk-utf16.txt" "$work/kiosk-crlf.txt"
    fi
    mcopy -o -i "$fat" "$work/kiosk-crlf.txt" ::kiosk.txt
}
settings "SSH_AUTHORIZED_KEY=$(cat "$work/key.pub")" HOSTNAME=kamer-drie TIME_ZONE=Europe/Brussels \
    SCREEN_ROTATION=45
check "the operator's files copied onto the card" mcopy -o -i "$fat" "$work/in.txt" "$work/brevolt.png" ::
# A bigger card: 8 GiB, a power of two as the Pi's SD card must be under qemu.
image_bytes=$(stat -c %s "$card")
truncate -s 8G "$card"
echo "image: $((image_bytes / 1048576)) MiB, on a card of 8 GiB"

# The kernel, initramfs and command line the Pi's firmware starts, from the card itself.
boot=$work/boot
mkdir -p "$boot"
kernel=$(mdir -b -i "$fat" '::vmlinuz-*' | head -n 1)
initrd=$(mdir -b -i "$fat" '::initrd.img-*' | head -n 1)
mcopy -i "$fat" "$kernel" "$boot/vmlinuz" && mcopy -i "$fat" "$initrd" "$boot/initrd.img" &&
    mcopy -i "$fat" ::cmdline.txt "$boot/cmdline.txt" && mcopy -i "$fat" ::bcm2837-rpi-3-b.dtb "$boot/"
command_line=$(tr -d '\r\n' <"$boot/cmdline.txt")
check "the command line names the root by its label, quietly" eval \
    '[[ $command_line == *root=LABEL=RASPIROOT* && $command_line == *quiet* && $command_line != *tty0* ]]'

free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
ssh_port=$(free_port) page_port=$(free_port)
power_on() {
    rm -f "$work/qmp.sock"
    : >"$work/serial.log"
    qemu-system-aarch64 -M virt -cpu cortex-a72 -smp 2 -m 2048 -nodefaults -display none \
        -kernel "$boot/vmlinuz" -initrd "$boot/initrd.img" \
        -append "$command_line console=ttyAMA0 systemd.show_status=true" \
        -drive "if=none,file=$card,format=raw,id=disk" -device virtio-blk-pci,drive=disk \
        -device virtio-gpu-pci,id=gpu0,xres=1024,yres=600 \
        -device virtio-keyboard-pci -device virtio-tablet-pci \
        -netdev "user,id=network,hostfwd=tcp:127.0.0.1:$ssh_port-:22,hostfwd=tcp:127.0.0.1:$page_port-:80" \
        -device virtio-net-pci,netdev=network,romfile= \
        -serial "file:$work/serial.log" -qmp "unix:$work/qmp.sock,server=on,wait=off" \
        >>"$work/qemu.log" 2>&1 &
    qemu=$!
    powered_on=$(date +%s.%N)
}
qmp() { "$machine_py" qmp "$work/qmp.sock" "$@"; }
# Off once the card is written, as the operator's power switch is after the kiosk showed.
power_off() {
    on_card "systemctl poweroff" >/dev/null 2>&1
    wait_for 120 not kill -0 "$qemu"
    kill -9 "$qemu" 2>/dev/null
    wait "$qemu" 2>/dev/null
    qemu=
}
since_power_on() { awk -v a="$powered_on" -v b="$(date +%s.%N)" 'BEGIN { printf "%.0f s", b - a }'; }
on_card() {
    ssh -q -i "$work/key" -p "$ssh_port" -o StrictHostKeyChecking=no -o UserKnownHostsFile=/dev/null \
        -o BatchMode=yes -o ConnectTimeout=10 root@127.0.0.1 "$@"
}
# The kiosk's picture, turned back upright.
screen_to() {
    qmp "{\"execute\": \"screendump\", \"arguments\": {\"filename\": \"$1.ppm\", \"device\": \"gpu0\"}}" &&
        read -r physical_width physical_height < <(identify -format '%w %h\n' "$1.ppm") &&
        convert "$1.ppm" -rotate "-$turned" "$1" && rm "$1.ppm" &&
        read -r screen_width screen_height < <(identify -format '%w %h\n' "$1") &&
        if [[ -n ${SCREENSHOTS:-} ]]; then cp "$1" "$SCREENSHOTS/card-$(basename "$1")"; fi
}
# A tap at $1 $2 of the kiosk's picture, where the screen shows it turned, as a touch screen
# gives one: the pointer moved and pressed in one report of the tablet, and released after.
tap_at() {
    local x=$1 y=$2
    case $turned in
    90) x=$((physical_width - 1 - $2)) y=$1 ;;
    esac
    "$machine_py" tap "$work/qmp.sock" "$x" "$y" "$physical_width" "$physical_height" at-once
}
logo_shown() { screen_to "$work/shown.png" && (($(pixels_of "$work/shown.png" "$logo_colour") > 10000)); }
keys_shown() { screen_to "$work/keys.png" && (($(pixels_of "$work/keys.png" "$key_grey") > 10000)); }
journal_has() { on_card "journalctl -b -t '$1' --no-pager -o cat | grep -qxF '$2'"; }

# The card's FAT partition, byte for byte: the kiosk never writes it.
fat_bytes() { dd if="$card" bs=1M skip=$(($(first_sector 0) / 2048)) count=508 status=none | sha256sum; }
fat_as_left=$(fat_bytes)
serial_says() { grep -aq "$1" "$work/serial.log"; }
cuts=0
cut_now() {  # the moment, for the figures: qemu ends at once, as the Pi does without power
    qmp '{"execute": "quit"}' >/dev/null 2>&1
    wait "$qemu" 2>/dev/null
    qemu=
    cuts=$((cuts + 1))
    echo "cut $cuts: $1"
}
# After a cut: the card starts to the kiosk by itself, its FAT partition as the operator left
# it, the root clean (its journal replayed) and writable, and the records of the in.txt on the
# card served.
back_after_cut() {  # the number of records the kiosk must load
    check "after cut $cuts, the FAT partition is as the operator left it" test "$(fat_bytes)" = "$fat_as_left"
    power_on
    check "after cut $cuts, the card starts to the kiosk by itself" wait_for 600 logo_shown
    echo "power-on to the kiosk after cut $cuts, emulated: $(since_power_on)"
    check "SSH answers" wait_for 120 on_card true
    check "the root writable and without errors" on_card \
        'findmnt -no OPTIONS / | grep -q "^rw" && ! journalctl -b -k --no-pager -o cat | grep -qi "EXT4-fs error"'
    check "the records of the card's in.txt served" wait_for 30 journal_has velkorand-kiosk "Loaded $1 entries from data file"
}

# The first start, cut while it grows the root to the whole card.
power_on
check "the first start grows the root" wait_for 300 serial_says "Starting.*velkorand-kiosk-grow-root"
cut_now "during the first start's growing of the root"
back_after_cut 2
check "the root grown to the whole card" on_card \
    '[ "$(($(findmnt -bno SIZE /) > 7 * 1024 * 1024 * 1024))" = 1 ]'
check "the logo on the screen is the operator's" logo_shown
check "the setting that cannot be used is said in the journal" journal_has velkorand-kiosk-card \
    "kiosk.txt, line 21: SCREEN_ROTATION=45 cannot be used (0, 90, 180 or 270): left as it was"
check "the card's name and time zone from kiosk.txt" on_card \
    '[ "$(hostname)" = kamer-drie ] && [ "$(readlink /etc/localtime)" = /usr/share/zoneinfo/Europe/Brussels ]'
check "SSH takes no password" on_card 'sshd -T | grep -qx "passwordauthentication no"'
check "the FAT partition mounted read-only" on_card 'findmnt -no OPTIONS /boot/firmware | grep -q "^ro,"'
check "nothing but the kiosk on the screen: no login prompt on tty1" on_card \
    '! systemctl is-active -q getty@tty1.service'
# The machine's own page, off while kiosk.txt gives it no password: nothing answers on its port.
page_step() { /usr/bin/python3 "$here/../page/booted_page.py" "http://127.0.0.1:$page_port" "$work" "$@"; }
check "without PAGE_PASSWORD, no page: nothing answers on the card's port 80" page_step closed
# The card's name announced on the network by mDNS, for http://NAME.local/: asked of the card's
# own avahi-daemon, since qemu's user network carries no multicast to the host.
check "the card's name announced by mDNS as kamer-drie.local, with its address" on_card \
    'busctl --timeout=20 -- call org.freedesktop.Avahi / org.freedesktop.Avahi.Server ResolveHostName \
        iisiu -1 0 kamer-drie.local 0 0 | grep -q "\"kamer-drie.local\" .*\"10\.0\.2\.15\""'

# A game by taps on the kiosk's keys (drawn in software on the emulated processor, as the booted
# machine's test shows), cut with the popup open.
on_card "touch /run/velkorand-kiosk-session/software-rendering && systemctl restart velkorand-kiosk-session"
sleep 5
check "restarted in software, the kiosk is on the screen" wait_for 120 logo_shown
tap_at 1 1 && screen_to "$work/form.png"
locate_form
check "the kiosk's own keyboard under the form" test "${keys_width:-0}" -gt 400 -a -n "$country_row"
play_by_taps "Operator Kaart" "Nederland"
check "a game typed on the keys: the operator's record's popup" wait_for 15 popup_shown
cut_now "with the popup open"
back_after_cut 2

# The operator takes the card out, turns the keyboard off and chooses another time zone (kiosk.txt
# saved as UTF-16), puts in new records, and puts the card back: the next start applies them
# all; cut right after.
power_off
# Among the edits, a value outside its setting's limits for each of these.
too_long_network="Kamer drie, de gang aan de oostkant"
settings --utf-16 "SSH_AUTHORIZED_KEY=$(cat "$work/key.pub")" ON_SCREEN_KEYBOARD=no TIME_ZONE=Europe/Amsterdam \
    SHOW_WITHIN_SECONDS=5 HOSTNAME=kamer-drie- WIFI_COUNTRY=NLD "WIFI_NETWORK=$too_long_network" WIFI_PASSWORD=kort \
    PAGE_PASSWORD=kort
printf '%s\r\n' "Derde Team,Nederland,Delft,Achter het schilderij." "Vierde Team,Nederland,Leiden,x" \
    "Vijfde Team,Nederland,Zwolle,y" >"$work/in.txt"
mcopy -o -i "$fat" "$work/in.txt" ::in.txt
fat_as_left=$(fat_bytes)
power_on
check "the next start shows the kiosk" wait_for 600 logo_shown
echo "power-on to the kiosk, a later start, emulated: $(since_power_on)"
check "SSH answers" wait_for 120 on_card true
# The start's parts: the kernel and initramfs, the system up to the kiosk's session, and the
# session to the kiosk on the screen.
echo "its parts: $(on_card 'systemd-analyze | head -n 1'); the session started $(on_card \
    "journalctl -b -o short-monotonic --no-pager -u velkorand-kiosk-session | grep -m 1 'Started velkorand-kiosk-session' |
     sed 's/^\[ *\([0-9.]*\)\].*/\1/'") s after the kernel did"
check "the new records in the journal" journal_has velkorand-kiosk "Loaded 3 entries from data file"
check "the keyboard off, as kiosk.txt now says: no keys on the screen" not keys_shown
check "the new time zone" on_card '[ "$(readlink /etc/localtime)" = /usr/share/zoneinfo/Europe/Amsterdam ]'
# Each setting's limits stand in kiosk.txt as shipped, and a value outside them is said in the
# journal with its line.
shipped_notes=$(sed -n 's/^# *//p' "$work/kiosk-as-shipped.txt" | tr '\n' ' ')
notes_say() { [[ $shipped_notes == *"$1"* ]]; }
outside_limit() {  # NAME, the limit as kiosk.txt states it, what the journal says of the value
    local line_number
    line_number=$(grep -n "^$1=" "$work/kiosk-as-shipped.txt" | cut -d : -f 1)
    check "kiosk.txt states $1's limit: $2" notes_say "$2"
    check "$1 outside it said in the journal" journal_has velkorand-kiosk-card "kiosk.txt, line $line_number: $3"
}
outside_limit SHOW_WITHIN_SECONDS "10 to 9999 seconds" \
    "SHOW_WITHIN_SECONDS=5 cannot be used (a number of seconds from 10 to 9999): left as it was"
outside_limit HOSTNAME "at most 63 letters, digits and hyphens, no hyphen first or last" \
    "HOSTNAME=kamer-drie- cannot be used (at most 63 letters, digits and hyphens, no hyphen first or last): left as it was"
outside_limit WIFI_COUNTRY "two letters, as NL or BE" "WIFI_COUNTRY=NLD cannot be used (two letters, as NL or BE): left as it was"
outside_limit WIFI_NETWORK "at most 32, a letter with an accent counting as two" \
    "WIFI_NETWORK=$too_long_network cannot be used (at most 32 characters, a letter with an accent counting as two): left as it was"
outside_limit WIFI_PASSWORD "8 to 63 characters" "WIFI_PASSWORD cannot be used (8 to 63 characters): left out"
outside_limit PAGE_PASSWORD "8 to 128 characters" "PAGE_PASSWORD cannot be used (8 to 128 characters): the page is off"
check "the lines that could not be used, for the page, as the journal says them" on_card \
    '[ "$(journalctl -b -t velkorand-kiosk-card --no-pager -o cat | grep -F "cannot be used")" = \
       "$(grep -F "cannot be used" /run/velkorand-kiosk-card/settings-refused)" ] &&
     grep -qxF "PAGE_PASSWORD=" /run/velkorand-kiosk-card/settings-applied'
check "kiosk.txt says how to name an open network" \
    notes_say "For an open network, one without a password, leave WIFI_PASSWORD empty"
check "the name outside its limits left as it was" on_card '[ "$(hostname)" = velkorand-kiosk ]'
cut_now "right after the operator's edit of the card was applied"
back_after_cut 3

# The machine's own page on the card, on by kiosk.txt's PAGE_PASSWORD, in a browser on the host
# through the card's port 80, which qemu forwards: the login, the status with the records, the
# broker online and the kiosk's log, the screen's picture against the screen itself, the settings
# as applied; an in.txt with a bad line refused and the card's kept, then a good one written on
# the card's FAT partition and played by taps, and a logo; the guards; the operator's files for a
# backup. Then power cuts while the page's in.txt is written on the card, each at a moment of the
# write chosen at random: the card starts with its in.txt the old or the new one whole, and its
# FAT partition clean once the start's check ran. Ends with the card switched off.
the_page_on_the_card() {
    local started=$SECONDS before after cut_at cursor taker
    card_sum() { on_card "sha256sum </boot/firmware/$1" | cut -d ' ' -f 1; }
    sum_of() { sha256sum <"$1" | cut -d ' ' -f 1; }
    check "the page: a wrong password refused, then the card's" page_step login "${page_password}x" "$page_password"
    check "its status: the records, the broker online, the kiosk's log, the settings as applied" page_step shows \
        "3 records" "Connected to the room's broker 10.0.2.2:$port" "Loaded 3 entries from data file" \
        "SCREEN_ROTATION=90" "PAGE_PASSWORD=(set)"
    check "the settings as applied and refused, for the page: its password said to be set, never shown" on_card \
        'cd /run/velkorand-kiosk-card && grep -qxF "PAGE_PASSWORD=(set)" settings-applied &&
         grep -qxF "SCREEN_ROTATION=90" settings-applied && [ -f settings-refused ] &&
         [ "$(stat -c "%a %U %G" settings-applied page.env)" = "640 root velkorand-page
600 root root" ]'
    check "the password in no file the page shows and nowhere in the journal" on_card \
        'IFS= read -r password && ! grep -qF -- "$password" /run/velkorand-kiosk-card/settings-* &&
         ! journalctl -b --no-pager -o cat | grep -qF -- "$password"' <<<"$page_password"
    check "the page's picture of the screen" page_step screen "$work/page-screen.png"
    screen_to "$work/screen-now.png"
    check "it is the screen's: the same size, and alike" pictures_alike "$work/page-screen.png" "$work/screen-now.png"
    check "the operator's room.txt and kiosk.txt download for a backup, as on the card" eval \
        'page_step download room.txt "$work/room.txt" && page_step download kiosk.txt "$work/kiosk-crlf.txt"'

    printf '%s\r\n' "Derde Team,Nederland,Delft,Achter het schilderij." "Zesde Team,Nederland" >"$work/bad-in.txt"
    check "an in.txt with a bad line: its problem shown, not taken" \
        page_step refused in.txt "$work/bad-in.txt" "line 2: skipped: 2 fields"
    check "the card's in.txt kept" test "$(card_sum in.txt)" = "$(sum_of "$work/in.txt")"
    { cat "$work/in.txt"; printf '%s\r\n' "Zesde Team,Nederland,Arnhem,Onder de trap."; } >"$work/page-in.txt"
    check "a good in.txt taken on confirm" page_step take in.txt "$work/page-in.txt"
    check "written whole on the card's FAT partition, read-only again, nothing left beside it" on_card \
        "[ \"\$(sha256sum </boot/firmware/in.txt | cut -d ' ' -f 1)\" = $(sum_of "$work/page-in.txt") ] &&
         findmnt -no OPTIONS /boot/firmware | grep -q '^ro,' && [ -z \"\$(ls -A /boot/firmware/page-uploads)\" ] &&
         cmp /boot/firmware/in.txt /run/velkorand-kiosk-card/in.txt"
    check "the kiosk started again with it" wait_for 120 journal_has velkorand-kiosk "Loaded 4 entries from data file"
    check "the page shows the new records" page_step shows "4 records"
    check "the kiosk on the screen again" wait_for 120 logo_shown
    tap_at 1 1 && screen_to "$work/form.png"
    locate_form
    play_by_taps "Zesde Team" "Nederland"
    check "a game by taps finds the new record: its popup" wait_for 15 popup_shown
    check "the popup closes by itself" wait_for 30 popup_gone
    # The page as the operator sees it with the kiosk on the screen, for the guide.
    check "a picture of the page's status" page_step screenshot "${SCREENSHOTS:-$work}/card-page-status.png"
    convert -size 420x136 "xc:$logo_colour" "$work/page-logo.png"
    check "a logo taken" page_step take brevolt.png "$work/page-logo.png"
    check "written on the card" test "$(card_sum brevolt.png)" = "$(sum_of "$work/page-logo.png")"
    check "the guards: other sites, no token, other paths, a file over the cap" page_step guards

    # Data files of a hundred thousand records, 5.6 MB, whose write on the card takes about a
    # second under emulation, each its own; each cut comes at a moment of it chosen at random.
    for cut_at in $((RANDOM % 1200)) $((RANDOM % 1200)); do
        awk -v cut="$cuts" 'BEGIN { for (n = 0; n < 100000; n++)
            printf "Speler %d,Nederland,Gent,Kaartje %d onder de mat %d.\r\n", n, n, cut }' >"$work/big-in.txt"
        before=$(card_sum in.txt)
        # The journal from now on, watched for the take's start; the browser in a session of its
        # own, ended with its chromium once the card is cut.
        cursor=$(on_card "journalctl -n 0 --show-cursor -q | sed -n 's/^-- cursor: //p'")
        setsid /usr/bin/python3 "$here/../page/booted_page.py" "http://127.0.0.1:$page_port" "$work" \
            take in.txt "$work/big-in.txt" >/dev/null 2>&1 &
        taker=$!
        check "the page's in.txt is being written on the card" on_card \
            "timeout 180 grep -m 1 -q 'a file from the page written on the card' \
                <(journalctl -f -o cat --after-cursor='$cursor' 2>/dev/null)"
        sleep "$((cut_at / 1000)).$(printf %03d $((cut_at % 1000)))"
        cut_now "$cut_at ms into the write of the page's in.txt on the card"
        kill -- -"$taker" 2>/dev/null
        wait "$taker" 2>/dev/null
        power_on
        check "after cut $cuts, SSH answers" wait_for 240 on_card true
        echo "the start's check of the FAT partition: $(on_card 'journalctl -b --no-pager -o cat -u "systemd-fsck@*"' |
            grep -v -e '^Starting' -e '^Finished' | tr '\n' ' ')"
        after=$(card_sum in.txt)
        if [[ $after == "$before" ]]; then
            echo "in.txt after cut $cuts: the old one"
        elif [[ $after == "$(sum_of "$work/big-in.txt")" ]]; then
            echo "in.txt after cut $cuts: the new one"
        else
            check "after cut $cuts, in.txt the old one or the new one whole" false
        fi
        check "the FAT partition clean after the start's check" on_card \
            'found=$(fsck.fat -n /dev/disk/by-label/RASPIFIRM) || { echo "$found"; false; }'
        check "the page answers again" page_step login "${page_password}x" "$page_password"
    done
    page_block_took="$((SECONDS - started)) s"
}
# Two pictures of the screen alike: the same size, and little apart where they differ.
pictures_alike() {
    local size_a size_b distance
    size_a=$(identify -format '%wx%h' "$1") size_b=$(identify -format '%wx%h' "$2")
    distance=$(compare -metric RMSE "$1" "$2" null: 2>&1 | sed -n 's/.*(\(.*\)).*/\1/p')
    echo "the page's picture $size_a, the screen $size_b, apart by $distance (root mean square, of 1)"
    [[ $size_a == "$size_b" ]] && awk -v d="${distance:-1}" 'BEGIN { exit !(d < 0.1) }'
}
# The screen mounted on its side: the picture turned a quarter clockwise by kiosk.txt, and taps
# on the turned keys type their letters. And the kiosk a prop of the room: room.txt on the card
# names a broker on the host, which qemu's user network reaches at 10.0.2.2.
power_off
# The page's password as an operator may type it: blanks, quotes and a dollar sign in it.
page_password='kamer "3" $oost '"'"'s avonds'
settings "SSH_AUTHORIZED_KEY=$(cat "$work/key.pub")" SCREEN_ROTATION=90 "PAGE_PASSWORD=$page_password"
printf 'broker = 10.0.2.2\r\nport = %s\r\ntopic = kamer3/kiosk\r\n' "$port" >"$work/room.txt"
mcopy -o -i "$fat" "$work/room.txt" ::room.txt
fat_as_left=$(fat_bytes)
check "a room's broker on the host" start_broker
turned=90
power_on
check "turned a quarter, the kiosk shows" wait_for 600 logo_shown
check "SSH answers" wait_for 120 on_card true
online() { [[ $(retained_status kamer3/kiosk) == '{"online":true,"records":3}' ]]; }
check "online at the room's broker, with the card's room.txt" wait_for 60 online
on_card "touch /run/velkorand-kiosk-session/software-rendering && systemctl restart velkorand-kiosk-session"
sleep 5
check "restarted in software, the kiosk is on the screen" wait_for 120 logo_shown
tap_at 1 1 && screen_to "$work/form.png"
locate_form
read -r upright_logo_width upright_logo_height _ _ < <(colour_box "$work/form.png" "$logo_colour")
check "turned back upright, the picture shows the logo upright (${upright_logo_width}x$upright_logo_height)" \
    test "${upright_logo_width:-0}" -gt $((2 * ${upright_logo_height:-1}))
play_by_taps "Derde Team" "Nederland"
check "a game typed on the turned keys: its popup" wait_for 15 popup_shown
check "the popup closes by itself" wait_for 30 popup_gone
the_page_on_the_card
stop_broker

# Cut during a later start, as the card's settings are read, and again ten seconds after systemd
# began the start: the card as the operator left it once more, its in.txt of three records.
power_off
echo "the page's block, emulated: $page_block_took"
mcopy -o -i "$fat" "$work/in.txt" ::in.txt
fat_as_left=$(fat_bytes)
power_on
check "a later start reads the card's settings" wait_for 300 serial_says "Starting.*velkorand-kiosk-card"
cut_now "as a later start read the card's settings"
back_after_cut 3
power_off
power_on
check "a later start begins" wait_for 300 serial_says "Welcome to"
sleep 10
cut_now "ten seconds into a later start"
back_after_cut 3
check "the journal keeps the first start's lines through the cuts" on_card \
    "journalctl -t velkorand-kiosk --no-pager -o cat | grep -qxF 'Loaded 2 entries from data file'"

# A room whose power is cut every night: the root read-only by kiosk.txt, the kiosk as before,
# and a cut then leaves nothing to repair.
power_off
# The room's Wi-Fi and its broker behind it, by TLS (see the checks below): the network in
# kiosk.txt, a password with spaces and quotes; room.txt naming the broker's CA certificate,
# which stands beside it on the card, by its name alone.
wifi_network='Kamer 3 "oost"' wifi_password="de 'sleutel' \"onder\" de mat"
printf 'broker = 192.168.77.1\r\nport = 8883\r\ntopic = kamer3/kiosk\r\nca_file = room-ca.pem\r\n' >"$work/room.txt"
check "a TLS listener for the room's broker" tls_listener IP:192.168.77.1
check "the broker's CA certificate and room.txt on the card" mcopy -o -i "$fat" "$work/room-ca.pem" "$work/room.txt" ::
check "the room's broker on the host, with its TLS listener" start_broker
# The access point's programs, Debian 13's for arm64, which the card does not carry: from the
# archive as this machine reaches it, into a list and cache of the test's own.
trixie_arm64_debs() {
    local apt_dir=$work/apt archive options
    archive=$(apt-get indextargets --format '$(REPO_URI)' 'Created-By: Packages' 2>/dev/null |
        grep -m 1 -E '/debian/?$' || true)
    mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$work/debs"
    echo "deb [arch=arm64] ${archive:-http://deb.debian.org/debian} trixie main" >"$apt_dir/sources.list"
    : >"$apt_dir/status"
    options=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o Dir::Etc::SourceParts=/nonexistent
        -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::State::status=$apt_dir/status"
        -o "Dir::Cache=$apt_dir/cache" -o APT::Architecture=arm64 -o APT::Architectures::=arm64
        -o APT::Sandbox::User=root)
    apt-get "${options[@]}" -qq update && (cd "$work/debs" && apt-get "${options[@]}" -qq download "$@")
}
check "Debian 13's hostapd, iw and busybox for arm64" trixie_arm64_debs hostapd iw busybox-static
settings "SSH_AUTHORIZED_KEY=$(cat "$work/key.pub")" SCREEN_ROTATION=90 READ_ONLY_ROOT=yes \
    "WIFI_NETWORK=$wifi_network" "WIFI_PASSWORD=$wifi_password" "PAGE_PASSWORD=$page_password"
power_on
check "READ_ONLY_ROOT=yes: the kiosk shows" wait_for 600 logo_shown
check "SSH answers" wait_for 120 on_card true
check "the root read-only, the journal in memory" on_card \
    'findmnt -no OPTIONS / | grep -q "^ro," && [ -d /run/log/journal ] && journalctl --header | grep -q "^File path: /run/log/journal"'
check "the records of the card's in.txt served" journal_has velkorand-kiosk "Loaded 3 entries from data file"
check "room.txt, which may hold the broker's password, readable by root, the kiosk's account and the page's only" on_card \
    'room=/run/velkorand-kiosk-card/room.txt && [ "$(stat -c "%a %U %G" "$room")" = "640 root velkorand-room" ] &&
     ! setpriv --reuid=nobody --regid=nogroup --clear-groups cat "$room" 2>/dev/null &&
     setpriv --reuid=velkorand-kiosk --regid=velkorand-kiosk --init-groups cat "$room" >/dev/null &&
     setpriv --reuid=velkorand-page --regid=velkorand-page --init-groups cat "$room" >/dev/null'
check "the broker's CA certificate beside it, as on the card" test \
    "$(on_card 'sha256sum </run/velkorand-kiosk-card/room-ca.pem')" = "$(sha256sum <"$work/room-ca.pem")"
# Wi-Fi that comes late, as a Pi's chip whose firmware loads seconds into the start: the card's
# settings have run before mac80211_hwsim makes two radios that hear each other. The second,
# moved into a network namespace of its own, is the room's access point (hostapd, WPA2), with a
# DHCP server (busybox's udhcpd) and the room's broker behind it: its TLS listener on the host,
# reached through systemd-socket-proxyd on the card's wire. The root being read-only and /run
# not for programs, they run from a tmpfs of their own.
check "as the card's settings ran, no Wi-Fi device yet: said in the journal" journal_has velkorand-kiosk-card \
    "WIFI_NETWORK is set, but this Pi has no Wi-Fi device yet: it joins the network once one appears"
on_card "mkdir -p /run/room-ap && mount -t tmpfs -o mode=755 room-ap /run/room-ap"
for deb in "$work"/debs/*.deb; do on_card "cat >'/run/room-ap/${deb##*/}'" <"$deb"; done
printf '%s\n' interface=wlan1 driver=nl80211 "ssid=$wifi_network" country_code=NL hw_mode=g channel=6 wpa=2 \
    wpa_key_mgmt=WPA-PSK rsn_pairwise=CCMP "wpa_passphrase=$wifi_password" | on_card "cat >/run/room-ap/hostapd.conf"
printf '%s\n' "start 192.168.77.10" "end 192.168.77.50" "interface wlan1" "option subnet 255.255.255.0" \
    "lease_file /run/room-ap/leases" "pidfile /run/room-ap/udhcpd.pid" | on_card "cat >/run/room-ap/udhcpd.conf"
check "the room's radios made, the second its access point" on_card "set -e
    cd /run/room-ap && for deb in *.deb; do dpkg-deb -x \"\$deb\" .; done
    : >leases
    modprobe mac80211_hwsim radios=2
    for _ in \$(seq 30); do [ -e /sys/class/net/wlan1 ] && break; sleep 1; done
    mkdir -p /run/netns && touch /run/netns/room-ap && unshare --net=/run/netns/room-ap true
    usr/sbin/iw phy \"\$(cat /sys/class/net/wlan1/phy80211/name)\" set netns name room-ap
    in_room() { nsenter --net=/run/netns/room-ap \"\$@\"; }
    in_room usr/bin/busybox ip link set lo up
    in_room usr/bin/busybox ip address add 192.168.77.1/24 dev wlan1
    room_unit() { systemd-run --quiet -p NetworkNamespacePath=/run/netns/room-ap \"\$@\"; }
    room_unit --unit=room-access-point /run/room-ap/usr/sbin/hostapd /run/room-ap/hostapd.conf
    for _ in \$(seq 30); do in_room usr/bin/busybox ip link show wlan1 | grep -q LOWER_UP && break; sleep 1; done
    room_unit --unit=room-dhcp /run/room-ap/usr/bin/busybox udhcpd -f /run/room-ap/udhcpd.conf
    systemd-run --quiet --unit=room-broker-way --socket-property=ListenStream=192.168.77.1:8883 \
        --socket-property=NetworkNamespacePath=/run/netns/room-ap \
        /usr/lib/systemd/systemd-socket-proxyd 10.0.2.2:$tls_port"
check "the card joins the room's Wi-Fi once its device appears: its address by DHCP over Wi-Fi" \
    wait_for 120 on_card 'networkctl status wlan0 --no-pager | grep -q "192\.168\.77\..*DHCPv4 via 192\.168\.77\.1"'
check "online at the room's broker through Wi-Fi, by TLS with the CA certificate beside room.txt" \
    wait_for 180 online
check "connected there, the kiosk says" on_card \
    "journalctl -b -t velkorand-kiosk --no-pager -o cat | grep -qxF \"Connected to the room's broker 192.168.77.1:8883\""
if ((failed > 0)); then
    echo "the card's Wi-Fi and the room's access point, last lines:"
    on_card "journalctl -b --no-pager -o cat -t velkorand-kiosk-card -u 'velkorand-kiosk-wifi@*' -u room-access-point \
        -u room-dhcp -u room-broker-way.socket -u room-broker-way | tail -n 40; networkctl status wlan0 --no-pager;
        journalctl -b --no-pager -o cat -t velkorand-kiosk | tail -n 5"
fi
# The page writes the card's FAT partition with the root read-only too: the same in.txt taken.
check "the root read-only, the page takes an in.txt" eval \
    'page_step login "${page_password}x" "$page_password" && page_step take in.txt "$work/in.txt"'
check "written on the card, which is read-only again, and the root still read-only" on_card \
    'findmnt -no OPTIONS /boot/firmware | grep -q "^ro," && findmnt -no OPTIONS / | grep -q "^ro," &&
     journalctl -b -t velkorand-kiosk-card --no-pager -o cat | grep -qxF "took in.txt from the page, written on the card"'
check "room.txt, readable by the page through the card's group, downloads for a backup" \
    page_step download room.txt "$work/room.txt"
stop_broker
cut_now "with the root read-only"
root_offset=$(($(first_sector 1) * 512))
check "switched off, the root file system is clean" eval 'e2fsck -fn "$card?offset=$root_offset" >/dev/null 2>&1'
check "and the FAT partition too" sh -c "dd if='$card' bs=1M skip=4 count=508 status=none >'$work/fat.img' &&
    fsck.fat -n '$work/fat.img' >/dev/null"
rm -f "$work/fat.img"

# The same card on the Pi's own device tree: no screen under qemu, its serial console shows the
# start (the test asks systemd to tell each unit there).
: >"$work/pi-serial.log"
qemu-system-aarch64 -M raspi3b -m 1G -display none \
    -kernel "$boot/vmlinuz" -initrd "$boot/initrd.img" -dtb "$boot/bcm2837-rpi-3-b.dtb" \
    -append "$command_line systemd.show_status=true" \
    -drive "file=$card,if=sd,format=raw" -serial null -serial "file:$work/pi-serial.log" \
    >>"$work/qemu.log" 2>&1 &
qemu=$!
powered_on=$(date +%s.%N)
# systemd shortens the units' names there to the console's width.
pi_says() { grep -aq "$1" "$work/pi-serial.log"; }
check "the Pi 3 finds its root on the SD card and mounts the FAT partition" \
    wait_for 900 pi_says "Mounted.*boot-firmware.mount"
check "and starts the kiosk's session" wait_for 600 pi_says "Started.*velkorand-kiosk-session"
echo "the Pi 3 under qemu to the session's start: $(since_power_on)"
if ((failed > 0)); then
    echo "the Pi's serial console, last lines:"
    tail -n 30 "$work/pi-serial.log"
fi
kill -9 "$qemu" 2>/dev/null
qemu=

# A fresh card from the image, every setting of kiosk.txt set before its first start as an
# operator sets them up the evening before the room opens, the root read-only among them: the
# first start writes what it must before the root turns read-only, and shows the kiosk with them
# all; so does the next start, as the same machine. The card's keys are off, so a player types on
# a keyboard plugged in (qemu's), at the first start and after it.
every_setting_at_first_start() {
    local fresh=$work/fresh-card.img identity host_key
    card=$fresh
    check "a fresh card from the image" sh -c "xz -dc '$image_xz' >'$card'"
    fat="$card@@$(($(first_sector 0) * 512))"
    settings "SSH_AUTHORIZED_KEY=$(cat "$work/key.pub")" ON_SCREEN_KEYBOARD=no KEYBOARD_LAYOUT=azerty \
        CONSOLE_SWITCHING=yes SHOW_WITHIN_SECONDS=120 SCREEN_ROTATION=90 HOSTNAME=kamer-vier \
        TIME_ZONE=Europe/Brussels WIFI_COUNTRY=be "WIFI_NETWORK=Kamer Vier" WIFI_PASSWORD=sleutel-onder-de-mat \
        READ_ONLY_ROOT=yes "PAGE_PASSWORD=$page_password"
    printf '%s\r\n' "Vierde Kamer,Belgie,Gent,Onder de klok." "Derde Team,Nederland,Delft,Achter het schilderij." \
        >"$work/fresh-in.txt"
    check "the operator's files copied onto the fresh card" sh -c \
        "mcopy -o -i '$fat' '$work/fresh-in.txt' ::in.txt && mcopy -o -i '$fat' '$work/brevolt.png' ::"
    truncate -s 8G "$card"
    turned=90
    power_on
    check "every setting at the first start, the root read-only: the kiosk shows" wait_for 600 logo_shown
    echo "power-on to the kiosk at a first start with every setting, READ_ONLY_ROOT=yes, emulated: $(since_power_on)"
    check "SSH answers" wait_for 120 on_card true
    check "no service failed at the first start" none_failed
    check "the page at the first start" page_step login "${page_password}x" "$page_password"
    check "the root read-only, the journal in memory" on_card \
        'findmnt -no OPTIONS / | grep -q "^ro," && journalctl --header | grep -q "^File path: /run/log/journal"'
    check "the root grown to the whole card before it turned read-only" on_card \
        '[ "$(($(findmnt -bno SIZE /) > 7 * 1024 * 1024 * 1024))" = 1 ]'
    check "the machine's identity written on the root" on_card \
        '! mountpoint -q /etc/machine-id && grep -qxE "[0-9a-f]{32}" /etc/machine-id'
    check "the card's own SSH host keys on the root" on_card 'ssh-keygen -l -f /etc/ssh/ssh_host_ed25519_key.pub >/dev/null'
    check "a first start turns on no service the card keeps off" on_card \
        '[ "$(systemctl is-enabled wpa_supplicant.service ssh.service | sort -u)" = disabled ]'
    check "the session's settings: keys off, AZERTY, Ctrl+Alt+F2, 120 s, a quarter turn" on_card \
        '[ "$(sort /run/velkorand-kiosk-card/session | tr "\n" " ")" = "CONSOLE_SWITCHING=yes KEYBOARD_LAYOUT=azerty ON_SCREEN_KEYBOARD=no SCREEN_ROTATION=90 SHOW_WITHIN_SECONDS=120 " ]'
    check "the card's name and time zone" on_card \
        '[ "$(hostname)" = kamer-vier ] && [ "$(readlink /etc/localtime)" = /usr/share/zoneinfo/Europe/Brussels ]'
    check "Wi-Fi as wpa_supplicant reads it, root's alone: the network's name, the country, the key" on_card \
        '[ "$(stat -c %a /run/velkorand-kiosk-card/wifi.conf)" = 600 ] &&
         grep -qx "country=BE" /run/velkorand-kiosk-card/wifi.conf &&
         grep -qxP "\tssid=$(printf "Kamer Vier" | od -An -tx1 | tr -d " \n")" /run/velkorand-kiosk-card/wifi.conf &&
         grep -qxP "\tpsk=[0-9a-f]{64}" /run/velkorand-kiosk-card/wifi.conf'
    check "the records of the card's in.txt served" journal_has velkorand-kiosk "Loaded 2 entries from data file"
    check "no keys on the screen" not keys_shown
    identity=$(on_card cat /etc/machine-id)
    host_key=$(on_card ssh-keygen -l -f /etc/ssh/ssh_host_ed25519_key.pub)
    first_popup "at the first start"

    power_off
    power_on
    check "the next start shows the kiosk" wait_for 600 logo_shown
    echo "power-on to the kiosk at the next start, READ_ONLY_ROOT=yes, emulated: $(since_power_on)"
    check "SSH answers" wait_for 120 on_card true
    check "no service failed at the next start" none_failed
    check "the root read-only" on_card 'findmnt -no OPTIONS / | grep -q "^ro,"'
    check "the same machine: its identity and SSH host key kept" test \
        "$(on_card cat /etc/machine-id) $(on_card ssh-keygen -l -f /etc/ssh/ssh_host_ed25519_key.pub)" = \
        "$identity $host_key"
    first_popup "at the next start"
    cut_now "with the fresh card's root read-only"
    check "switched off, the fresh card's root is clean" eval \
        'e2fsck -fn "$card?offset=$(($(first_sector 1) * 512))" >/dev/null 2>&1'
    rm -f "$fresh"
}
# No unit of the card's start failed; those that did are shown.
none_failed() {
    local units
    units=$(on_card 'systemctl list-units --failed --no-legend --plain') || return 1
    [[ -z $units ]] && return 0
    echo "$units"
    return 1
}
# Text typed on a keyboard plugged in (qemu's), capitals with shift.
type_on_keyboard() {
    local i letter keys
    for ((i = 0; i < ${#1}; i++)); do
        letter=${1:i:1}
        case $letter in
        " ") keys='{"type": "qcode", "data": "spc"}' ;;
        [A-Z]) keys="{\"type\": \"qcode\", \"data\": \"shift\"}, {\"type\": \"qcode\", \"data\": \"${letter,,}\"}" ;;
        *) keys="{\"type\": \"qcode\", \"data\": \"$letter\"}" ;;
        esac
        qmp "{\"execute\": \"send-key\", \"arguments\": {\"keys\": [$keys]}}" >/dev/null
        sleep 0.2
    done
}
# A game at a keyboard plugged in: the name and the country typed into their fields, "Zoek een
# match" tapped. Its figure: the tap to the popup drawn whole, as screenshots about a second
# apart catch it.
play_at_keyboard() {  # what, for the figure
    local tapped
    tap_at 1 1 && screen_to "$work/form.png"
    locate_form
    read -r search_width search_height search_x search_y < <(colour_box "$work/form.png" "$sluiten_green")
    check "$1: the form's fields and its search button on the screen" \
        test -n "$name_row" -a -n "$country_row" -a "${search_width:-0}" -gt 20
    tap_at $((fields_x + fields_width / 2)) $((logo_y + logo_height + name_row))
    type_on_keyboard "Derde Team"
    tap_country_field
    type_on_keyboard "Nederland"
    tap_at $((search_x + search_width / 2)) $((search_y + search_height / 2))
    tapped=$(date +%s.%N)
    popup_drawn_after=
    if wait_for 20 popup_drawn; then
        popup_drawn_after=$(awk -v a="$tapped" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f s", b - a }')
    fi
    echo "$1, the tap to the popup drawn whole, emulated: ${popup_drawn_after:-not within 20 s}"
    check "$1: the popup closes by itself" wait_for 30 popup_gone
}
# The first popup as the session draws it at the start (cage on Mesa's software renderer, on the
# emulated processor, takes about ten seconds for a popup: a figure only), then whole with the
# session drawing in software, as on the other tests' games.
first_popup() {  # when
    play_at_keyboard "$1, drawn as the start's session draws"
    on_card "touch /run/velkorand-kiosk-session/software-rendering && systemctl restart velkorand-kiosk-session"
    sleep 5
    check "$1, restarted in software, the kiosk is on the screen" wait_for 120 logo_shown
    play_at_keyboard "$1, drawn in software"
    check "$1, drawn in software: the popup seen whole" test -n "$popup_drawn_after"
}
every_setting_at_first_start
report
