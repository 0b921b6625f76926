#!/usr/bin/env bash
# The machine that is the kiosk: a clean root of the release the .debs are for, booted with
# systemd as its first process, both .debs installed with apt and the session turned on with
# the guide's command. cage runs on its X11 backend on the display in DISPLAY (a drop-in that only
# this test writes; a real machine has a screen of its own), and its screen is read with grim:
# the kiosk fills it with its own keyboard under the form and logs to the journal; games are
# played by taps alone (clicks through cage's window): a name and a country typed on the keys,
# the popup closed by "Sluiten", an empty search's warning answered by OK, the next game's popup
# closing itself; killed, the kiosk is back within 5 seconds; with a plugged-in keyboard instead of
# its keys, a record typed and the buttons tapped without a second move, and on the same spot
# again; a hung cage is noticed and one crashing with the graphics card's renderer is followed by
# one in software; a start-up dialog comes up readable and takes a tap; the machine's own page is
# off without a password, and with one it lets the operator in, for an account of its own at the
# lowest priority, the screen's picture comes from a socket the page's account's alone, takes an in.txt that the kiosk starts again with, and restarts the machine; an
# upgrade restarts the session, apt remove stops it and turns it off, and apt purge leaves no
# unit, account or process behind. Needs root.
#
# With SCREENSHOTS set, the last screen of each kind read is kept there.
#
# Usage: kiosk_session_test.sh KIOSK_DEB SESSION_DEB
set -uo pipefail
kiosk_deb=$1 session_deb=$2
# systemd-nspawn makes the mounts of its machine slaves of the caller's root, which cannot be
# done where that root is no mount point: in a chroot entered into a plain folder.
if ! mountpoint -q /; then
    echo "kiosk session: this chroot's / is a plain folder, and systemd-nspawn needs a mount point"
    echo "there: bind-mount the folder onto itself (mount --bind DIR DIR) before entering it"
    exit 1
fi
report_name="kiosk session"
# shellcheck source=clean_root.sh
source "$(dirname "${BASH_SOURCE[0]}")/clean_root.sh"
# shellcheck source=kiosk_by_taps.sh
source "$(dirname "${BASH_SOURCE[0]}")/kiosk_by_taps.sh"
# shellcheck source=../room/test_broker.sh
source "$(dirname "${BASH_SOURCE[0]}")/../room/test_broker.sh"

case $(dpkg-deb -f "$kiosk_deb" Version) in
*+deb12) release=bookworm ;;
*+deb13) release=trixie ;;
*) echo "no release known for $kiosk_deb"; exit 1 ;;
esac
unit=velkorand-kiosk-session.service
page=velkorand-kiosk-page.service
page_client=$(dirname "${BASH_SOURCE[0]}")/page_client.py

# Booted, the root holds no mounts of the host's: systemd-nspawn makes its own.
root="$work/$release-session"
tarball=$(root_tarball "$release") || exit 1
mkdir -p "$root" && opened_roots+=("$root")
tar -C "$root" -xf "$tarball" && chmod 755 "$root"
cp /etc/resolv.conf "$root/etc/resolv.conf"
mkdir -p "$root/var/tmp/debs"
cp "$kiosk_deb" "$session_deb" "$root/var/tmp/debs/"

in_container() {  # a command in the root, not booted
    systemd-nspawn -q --register=no --keep-unit -D "$root" --pipe \
        -E DEBIAN_FRONTEND=noninteractive "$@" 2> >(grep -v propagate >&2)
}
leader= nspawn=
# A command in the booted root: its namespaces, and its root and working directory too, since
# systemd-nspawn started from a chroot leaves its machine's mount namespace rooted where the
# caller's is and chroots the machine into the root instead.
in_machine() { nsenter -t "$leader" -a -r -w "$@"; }
# The kiosk's process in the booted root, by its number there, if one runs.
kiosk_process() {
    in_machine sh -c 'for process in /proc/[0-9]*; do
        [ "$(cat "$process/comm" 2>/dev/null)" = velkorand-kiosk ] && echo "${process#/proc/}" && exit 0
    done; exit 1'
}
# cage's screen, read with grim in the root, into $1.
screen_to() {
    local runtime
    runtime=$(in_machine sh -c 'echo /run/user/$(id -u velkorand-kiosk)')
    in_machine env XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY=wayland-0 grim /root/screen.png &&
        cp "$root/root/screen.png" "$1" &&
        if [[ -n ${SCREENSHOTS:-} ]]; then cp "$1" "$SCREENSHOTS/$release-$(basename "$1")"; fi
}
near() { local d=$(($1 - $2)); ((${d#-} <= $3)) || { echo "$1 is not within $3 of $2"; return 1; }; }
journal_has() { in_machine journalctl -t velkorand-kiosk --no-pager -o cat | grep -qxF "$1"; }
kiosk_shown() { screen_to "$work/shown.png" && (($(pixels_of "$work/shown.png" "$logo_blue") > 10000)); }
# A tap on cage's screen at $1 $2: a click through cage's window, which stands in the corner of
# DISPLAY. XWayland makes the same of a touch for a program that asks for no touch events.
# The pointer comes to the spot in two moves: the X11 backend of Debian 13's cage moves its
# cursor once more by the first move's distance at the first press after cage starts, so that a
# press right after a single move lands elsewhere (a touch screen's taps are each at their own
# place).
tap_at() { xdotool mousemove "$1" $(($2 + 1)) sleep 0.1 mousemove "$1" "$2" sleep 0.1 click 1 sleep 0.3; }
# The text OCR reads in screenshot $1, enlarged, on one line.
text_of() {
    convert "$1" -resize 200% "$work/ocr.png" && tesseract "$work/ocr.png" - 2>/dev/null | tr '\n' ' '
}

check "apt installs both .debs" in_container sh -c \
    "apt-get update -qq && apt-get install -y -qq --no-install-recommends systemd-sysv \
     /var/tmp/debs/$(basename "$kiosk_deb") /var/tmp/debs/$(basename "$session_deb") >/dev/null"
check "installed, the session is not turned on" \
    test "$(in_container systemctl is-enabled "$unit")" = disabled
options=$root/etc/default/velkorand-kiosk-session
check "the session's choices, which hold the page's password, root's alone" \
    test "$(stat -c %a "$options")" = 600
# The booted root shares the host's network: the page on a free port of its own, never 80.
page_port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
sed -i "s/^PAGE_PORT=.*/PAGE_PORT=$page_port/" "$options"

# cage on the test's X display, without a virtual console (the container has none).
mkdir -p "$root/etc/systemd/system/$unit.d"
cat >"$root/etc/systemd/system/$unit.d/test-display.conf" <<EOF
[Unit]
ConditionPathExists=
[Service]
Environment=WLR_BACKENDS=x11 WLR_RENDERER=pixman DISPLAY=$DISPLAY
StandardInput=null
TTYPath=/dev/console
TTYVTDisallocate=no
EOF

booted() { [[ $(in_machine systemctl is-system-running 2>/dev/null) == @(running|degraded) ]]; }
boot() {
    systemd-nspawn -q --boot --register=no --keep-unit --console=passive -D "$root" \
        >>"$work/boot.log" 2>&1 &
    nspawn=$!
    for _ in $(seq 100); do
        leader=$(pgrep -P "$nspawn" -x systemd) && [[ -n $leader ]] && break
        sleep 0.1
    done
    wait_for 60 booted
}
nspawn_ended_within() {  # seconds
    for _ in $(seq $(($1 * 10))); do
        kill -0 "$nspawn" 2>/dev/null || return 0
        sleep 0.1
    done
    return 1
}
# Ends the booted root, whatever became of its power-off: killed, its first process takes every
# process of the machine with it (they share its process namespace, wherever their root is),
# and systemd-nspawn then ends with it.
end_machine() {
    [[ -n $nspawn ]] && kill -0 "$nspawn" 2>/dev/null || return 0
    [[ -n $leader ]] && kill -9 "$leader" 2>/dev/null
    nspawn_ended_within 10 || kill -9 "$nspawn" 2>/dev/null
    wait "$nspawn" 2>/dev/null
    nspawn=
}
# systemd-nspawn has been seen to stay after its machine powered off, at the clean-up of its
# folder under /run (which is no tmpfs here): the wait is bounded, and then the machine is ended.
power_off() {
    in_machine systemctl poweroff >/dev/null 2>&1
    nspawn_ended_within 60 || echo "the machine was still there 60 s after its power-off: ended"
    end_machine
}
# systemd-nspawn removes its folder under /run/systemd/nspawn when the machine stops, and will
# not where /run is no tmpfs, as on machines whose first process is not systemd: then it has
# been seen to hang there, and the next boot of the root to fail. A tmpfs of the test's own.
nspawn_run=/run/systemd/nspawn own_nspawn_run=
if ! mountpoint -q "$nspawn_run"; then
    mkdir -p "$nspawn_run" && mount -t tmpfs -o mode=0755 tmpfs "$nspawn_run" && own_nspawn_run=yes
fi
# However the test ends, a failed check or a stop midway, it leaves no booted root running.
trap 'end_machine; close_roots; stop_broker; [[ -z $own_nspawn_run ]] || umount "$nspawn_run"; rm -rf "$work"' EXIT
check "the root boots with systemd" boot

started=$(date +%s.%N)
check "systemctl enable --now turns the machine into the kiosk" \
    in_machine systemctl enable --now "$unit" --quiet
check "the kiosk comes up full screen" wait_for 20 kiosk_shown ||
    in_machine journalctl -u "$unit" --no-pager -n 30
shown=$(date +%s.%N)
echo "session start-up, from enable --now to the kiosk's window on the screen:" \
    "$(awk -v a="$started" -v b="$shown" 'BEGIN { printf "%.2f s", b - a }')"
read -r logo_width _ logo_x _ < <(colour_box "$work/shown.png" "$logo_blue")
read -r screen_width _ < <(identify -format '%w %h' "$work/shown.png")
check "the logo in the middle of the screen" near $((logo_x + logo_width / 2)) $((screen_width / 2)) 3
check "the shipped records in the journal" wait_for 5 journal_has "Loaded 12 entries from data file" ||
    in_machine journalctl -t velkorand-kiosk --no-pager -o cat | head -n 20
check "the kiosk runs as its own account" \
    test "$(in_machine stat -c %U "/proc/$(kiosk_process)")" = velkorand-kiosk

# The game by taps alone, on the kiosk's own keyboard.
xdotool mousemove 1 1 && sleep 0.5 && screen_to "$work/form.png"
locate_form
check "the kiosk's own keyboard under the form (${keys_width:-0} x ${keys_height:-0})" \
    test "${keys_width:-0}" -gt 400 -a -n "$country_row"

play_by_taps "Anna de Vries" "Nederland"
check "a game typed on the keys: the hit's popup over the kiosk" wait_for 5 popup_drawn
check "the popup's text readable" contains "$(text_of "$work/popup-only.png")" "kamer 3"
tap_at $((popup_x + button_x + button_width / 2)) $((popup_y + button_y + button_height / 2))
check "a tap on Sluiten closes the popup at once" wait_for 1 popup_gone

tap_key Zoek
# What shows above the keys, whose letters OCR would take for words.
warning_shown() {
    screen_to "$work/warning.png" &&
        convert "$work/warning.png" -crop "${screen_width}x${keys_y}+0+0" +repage "$work/above.png" &&
        contains "$(text_of "$work/above.png")" "Vul een naam"
}
check "an empty search's warning, readable" wait_for 5 warning_shown
ok=$(panel_ok "$work/warning.png" "$keys_y")
check "the warning's OK found" test -n "$ok"
tap_at $ok
check "a tap on OK answers it" wait_for 3 not warning_shown

play_by_taps "Jan Jansen" "Nederland"
check "another game: its popup" wait_for 5 popup_shown
popup_alone
check "with its record's text" contains "$(text_of "$work/popup-only.png")" "4711"
check "the popup closes by itself" wait_for 12 popup_gone

first=$(kiosk_process)
in_machine sh -c "kill -9 $first"
killed=$(date +%s.%N)
back() { local now; now=$(kiosk_process) && [[ $now != "$first" ]] && kiosk_shown; }
check "killed, the kiosk is back within 5 seconds" wait_for 5 back
echo "back after $(awk -v a="$killed" -v b="$(date +%s.%N)" 'BEGIN { printf "%.2f s", b - a }')"

# The machine's own page: turned on with the session, off while it has no password.
page_url=http://127.0.0.1:$page_port
page_open() { python3 -c "import socket; socket.create_connection(('127.0.0.1', $page_port), 1)" 2>/dev/null; }
check "the page turned on with the session" test "$(in_machine systemctl is-enabled "$page")" = enabled
check "without a password the page is off" test "$(in_machine systemctl is-active "$page")" = inactive
check "and its port closed" not page_open
page_password='Sleutel onder de blauwe lamp'
sed -i "s/^PAGE_PASSWORD=.*/PAGE_PASSWORD=\"$page_password\"/" "$options"
in_machine systemctl restart "$unit"
check "PAGE_PASSWORD set and the session restarted: the page answers" wait_for 10 page_open
check "a wrong password is refused" "$page_client" "$page_url" "$page_password" wrong-password >/dev/null
"$page_client" "$page_url" "$page_password" status >"$work/status.html"
check "the right one lets the operator in, the status showing the records" \
    grep -qF "12 records, read as utf-8" "$work/status.html"
check "and the kiosk's log of this boot" grep -qF "Loaded 12 entries from data file" "$work/status.html"
# The screen's picture for the page, from a socket only the page's account may open: one PNG for
# each connection, read here with perl (the root has no python), as the account given.
screen_socket=/run/velkorand-kiosk-screen/picture.sock
picture_as() {  # account, file
    in_machine setpriv --reuid="$1" --regid="$(in_machine id -g "$1")" --clear-groups perl -MIO::Socket::UNIX -e \
        '$s = IO::Socket::UNIX->new(Peer => $ARGV[0]) or die "$!\n"; binmode STDOUT;
         print $_ while sysread($s, $_, 65536)' "$screen_socket" >"$2"
}
check "the screen's socket, the page's account's alone" \
    test "$(in_machine stat -c '%U %a' "$screen_socket")" = "velkorand-page 600"
wait_for 20 kiosk_shown
asked=$(date +%s.%N)
check "the page's account gets the screen's picture from it" picture_as velkorand-page "$work/picture.png"
echo "the screen's picture taken in $(awk -v a="$asked" -v b="$(date +%s.%N)" 'BEGIN { printf "%.2f s", b - a }')," \
    "$(stat -c %s "$work/picture.png") bytes"
screen_to "$work/screen.png"
check "the kiosk in it" test "$(pixels_of "$work/picture.png" "$logo_blue")" -gt 10000
read -r width height < <(identify -format '%w %h' "$work/screen.png")
check "a PNG the size of the screen" \
    test "$(identify -format '%m %w %h' "$work/picture.png")" = "PNG $width $height"
# The entry's blinking cursor may differ: under a hundredth of the screen's pixels may.
differing=$(compare -metric AE -fuzz 10% "$work/picture.png" "$work/screen.png" null: 2>&1)
check "showing what the screen shows ($differing pixels differ)" \
    awk -v differing="$differing" -v most=$((width * height / 100)) \
    'BEGIN { exit !(differing ~ /^[0-9.e+]+$/ && differing + 0 < most) }'
if [[ -n ${SCREENSHOTS:-} ]]; then cp "$work/picture.png" "$SCREENSHOTS/$release-picture.png"; fi
check "the kiosk's account may not open it" not picture_as velkorand-kiosk "$work/refused.png"
check "nor another's" not picture_as nobody "$work/refused.png"
check "the page shows the screen's picture" grep -qF 'id="screen-picture"' "$work/status.html"
check "and serves it, a PNG the size of the screen" eval \
    '"$page_client" "$page_url" "$page_password" screen "$work/page-picture.png" &&
     test "$(identify -format "%m %w %h" "$work/page-picture.png")" = "PNG $width $height"'
# The page's sandbox is no read-only disk, nor a machine without addresses.
check "the machine's root file system writable" \
    grep -qF "<dt>Root file system</dt><dd>writable</dd>" "$work/status.html"
check "and its addresses" not grep -qF "<dt>Addresses</dt><dd>none</dd>" "$work/status.html"
page_process=$(in_machine systemctl show --property=MainPID --value "$page")
page_stat() { in_machine cat "/proc/$page_process/stat" | sed 's/.*) //'; }
page_status_line() { in_machine grep "^$1:" "/proc/$page_process/status" | cut -f2; }
check "the page runs as its own account, not root" \
    test "$(in_machine stat -c %U "/proc/$page_process")" = velkorand-page
# Past its name, the 17th field of /proc's stat is the niceness and the 39th the scheduling
# policy: 5, the idle one's.
check "at the lowest priority, on the idle scheduler" \
    test "$(page_stat | awk '{ print $17, $39 }')" = "19 5"
check "with no capability but binding a low port" \
    test "$(page_status_line CapEff) $(page_status_line CapBnd)" = "0000000000000400 0000000000000400"
check "its password not on its command line" \
    not in_machine grep -qF "$page_password" "/proc/$page_process/cmdline"
check "nor in the kiosk's environment" \
    not in_machine grep -qF "$page_password" "/proc/$(kiosk_process)/environ"
check "nor in the journal" not eval 'in_machine journalctl --no-pager -o cat | grep -qF "$page_password"'
printf '%s\n' "Anna de Vries,Nederland,Utrecht,Een record van de pagina." \
    "Jan Jansen,Nederland,Amsterdam,De code is nu 1234." >"$work/in.txt"
check "an in.txt uploaded through the page is taken" eval \
    '"$page_client" "$page_url" "$page_password" upload in.txt "$work/in.txt" | grep -qF "The new in.txt is in place"'
check "written in /etc/velkorand-kiosk" cmp -s "$work/in.txt" "$root/etc/velkorand-kiosk/in.txt"
check "the kiosk started again with it" wait_for 20 journal_has "Loaded 2 entries from data file"
check "and on the screen" wait_for 20 kiosk_shown
check "the page stayed up through it" \
    test "$(in_machine systemctl show --property=MainPID --value "$page")" = "$page_process"
check "the kiosk's folder still closed to others" \
    test "$(stat -c %a "$root/etc/velkorand-kiosk") $(stat -c %a "$root/etc/velkorand-kiosk/in.txt")" = "775 644"
dpkg-deb --fsys-tarfile "$kiosk_deb" | tar -xO ./etc/velkorand-kiosk/in.txt \
    >"$root/etc/velkorand-kiosk/in.txt"

# The machine as a prop of the room: the room settings in /etc/velkorand-kiosk, a broker on the
# host's loopback, which the booted root shares.
check "a room's broker on the host" start_broker
shipped_room=$(cat "$root/etc/velkorand-kiosk/room.txt")
printf '%s\n' "broker = 127.0.0.1" "port = $port" "topic = machine/kiosk" \
    >"$root/etc/velkorand-kiosk/room.txt"
in_machine systemctl restart "$unit"
online() { [[ $(retained_status machine/kiosk) == '{"online":true,"records":12}' ]]; }
check "restarted with room settings, the session's kiosk is online at the broker" wait_for 20 online
check "where its settings came from, in the journal" journal_has \
    "Room settings from /etc/velkorand-kiosk/room.txt: broker 127.0.0.1, port $port, topic machine/kiosk"
check "and the page says it is connected" eval \
    '"$page_client" "$page_url" "$page_password" status | grep -qF "id=\"broker-state\">Connected<"'
mosquitto_sub -h 127.0.0.1 -p "$port" -t machine/kiosk/search -C 1 -W 30 >"$work/search" 2>&1 &
listener=$!
wait_for 20 kiosk_shown
play_by_taps "Anna de Vries" "Nederland"
wait "$listener"
check "a game by taps: its search at the broker" grep -qxF \
    '{"name":"Anna de Vries","country":"Nederland","found":true,"city":"Utrecht","result":"Ga naar kamer 3 en zoek onder de blauwe lamp."}' \
    "$work/search"
mosquitto_pub -h 127.0.0.1 -p "$port" -t machine/kiosk/command -m '{"command": "reset"}'
check "the game master's reset closes the popup" wait_for 5 popup_gone
hint_yellow='#FFF4C2'
hint_shown() { screen_to "$work/hint.png" && (($(pixels_of "$work/hint.png" "$hint_yellow") > 10000)); }
mosquitto_pub -h 127.0.0.1 -p "$port" -t machine/kiosk/command \
    -m '{"command": "hint", "text": "Kijk onder de blauwe lamp", "seconds": 30}'
check "a hint over the form" wait_for 5 hint_shown
hint_alone() {  # the hint's panel alone, which OCR reads apart from the keys
    local box
    local box w h x y
    box=$(colour_box "$work/hint.png" "$hint_yellow") && read -r w h x y <<<"$box" &&
        convert "$work/hint.png" -crop "${w}x${h}+${x}+${y}" +repage "$work/hint-only.png" &&
        if [[ -n ${SCREENSHOTS:-} ]]; then cp "$work/hint-only.png" "$SCREENSHOTS/$release-hint-only.png"; fi &&
        text_of "$work/hint-only.png"
}
# The panel may be on the screen a moment before its text.
check "readable" wait_for 5 eval 'hint_shown && contains "$(hint_alone)" "blauwe lamp"'
mosquitto_pub -h 127.0.0.1 -p "$port" -t machine/kiosk/command -m '{"command": "reset"}'
check "and gone at the next reset" wait_for 5 not hint_shown
printf '%s\n' "$shipped_room" >"$root/etc/velkorand-kiosk/room.txt"
in_machine systemctl restart "$unit"
offline() { [[ $(retained_status machine/kiosk) == '{"online":false}' ]]; }
check "the session stopped for its restart: its status says offline" wait_for 10 offline
wait_for 20 kiosk_shown
stop_broker

# The operator turns the kiosk's own keyboard off, as the operators' guide shows, and back on.
keys_shown() { screen_to "$work/keys.png" && (($(pixels_of "$work/keys.png" "$key_grey") > 10000)); }
keyboard_restarted() {  # yes or no
    sed -i "s/^ON_SCREEN_KEYBOARD=.*/ON_SCREEN_KEYBOARD=$1/" "$options" &&
        in_machine systemctl restart "$unit" && wait_for 20 kiosk_shown
}
check "ON_SCREEN_KEYBOARD=no and a restart: the kiosk without its keyboard" \
    keyboard_restarted no && sleep 1 && check "and no keys on the screen" not keys_shown
# A keyboard plugged in and a touch screen: a record typed on the keyboard, the search button and
# Sluiten tapped with one move of the pointer before the press (no second move), the first since
# the kiosk started among them, and the search button again on the same spot with no move at all.
touch_at() { xdotool mousemove "$1" "$2" click 1 sleep 0.3; }
type_record() { xdotool type --delay 20 "Anna de Vries" && xdotool key Tab && xdotool type --delay 20 Nederland; }
search_button() {  # the green button's middle under the logo, into search_x and search_y
    local width height x y below
    screen_to "$work/typed.png" || return 1
    read -r _ height _ y < <(colour_box "$work/typed.png" "$logo_blue")
    below=$((y + height))
    convert "$work/typed.png" -crop "${screen_width}x2000+0+$below" +repage "$work/under-logo.png"
    read -r width height x y < <(colour_box "$work/under-logo.png" "$sluiten_green")
    search_x=$((x + width / 2)) search_y=$((below + y + height / 2))
    ((${width:-0} > 40))
}
tap_sluiten() { touch_at $((popup_x + button_x + button_width / 2)) $((popup_y + button_y + button_height / 2)); }
xdotool mousemove 1 1 && type_record
check "the search button found" search_button
touch_at "$search_x" "$search_y"
check "the first tap on the search button: the popup" wait_for 5 popup_drawn
tap_sluiten
check "the first tap on its Sluiten closes it" wait_for 3 popup_gone
type_record
touch_at "$search_x" "$search_y"
check "the next tap on the search button: the popup" wait_for 5 popup_drawn
tap_sluiten
check "the next tap on its Sluiten closes it" wait_for 3 popup_gone
touch_at "$search_x" "$search_y"
xdotool key Return
type_record
xdotool click 1
check "a tap on the search button's spot again: the popup" wait_for 5 popup_drawn
check "ON_SCREEN_KEYBOARD=yes and a restart: with it again" keyboard_restarted yes &&
    check "and its keys on the screen" wait_for 5 keys_shown
# The keys in a Belgian room's order: the session asks the kiosk for them.
kiosk_has_azerty() {
    in_machine sh -c 'for process in /proc/[0-9]*; do
        [ "$(cat "$process/comm" 2>/dev/null)" = velkorand-kiosk ] &&
            tr "\0" "\n" <"$process/cmdline" | grep -qx -- --on-screen-keyboard=azerty && exit 0
    done; exit 1'
}
sed -i 's/^KEYBOARD_LAYOUT=.*/KEYBOARD_LAYOUT=azerty/' "$options"
in_machine systemctl restart "$unit" && wait_for 20 kiosk_shown
check "KEYBOARD_LAYOUT=azerty and a restart: the kiosk's keys in AZERTY order" kiosk_has_azerty
sed -i 's/^KEYBOARD_LAYOUT=.*/KEYBOARD_LAYOUT=qwerty/' "$options"

# The session watches cage. Here cage is stood in for by a script of the test's, bound over it:
# one that hangs, and one that crashes unless it renders in software, as cage does on a machine
# without a graphics driver.
journal_says() { in_machine journalctl -t velkorand-kiosk --no-pager -o cat | grep -qF "$1"; }
stand_ins=$root/usr/local/lib
cp "$root/usr/bin/cage" "$stand_ins/cage-real"
printf '#!/bin/sh\nexec sleep infinity\n' >"$stand_ins/hung-cage"
printf '#!/bin/sh\n[ "${WLR_RENDERER:-}" = pixman ] || kill -s SEGV $$\nexec /usr/local/lib/cage-real "$@"\n' \
    >"$stand_ins/crashing-cage"
chmod 755 "$stand_ins/hung-cage" "$stand_ins/crashing-cage"
sed -i 's/^SHOW_WITHIN_SECONDS=.*/SHOW_WITHIN_SECONDS=5/' "$options"
in_machine mount --bind /usr/local/lib/hung-cage /usr/bin/cage
in_machine systemctl restart "$unit"
hung_said() {  # at least $1 times
    (($(in_machine journalctl -t velkorand-kiosk --no-pager -o cat | grep -cxF \
        "The kiosk is not on the screen 5 s after the session started: the session starts again") >= $1))
}
check "a hung cage: the session says so in the journal" wait_for 20 hung_said 1
check "and starts again by itself, to hang again" wait_for 20 hung_said 2
in_machine umount /usr/bin/cage
check "cage back, the kiosk is on the screen again" wait_for 20 kiosk_shown
sed -i 's/^SHOW_WITHIN_SECONDS=.*/SHOW_WITHIN_SECONDS=90/' "$options"

printf '[Service]\nEnvironment=WLR_RENDERER=\n' >"$root/etc/systemd/system/$unit.d/test-renderer.conf"
in_machine systemctl daemon-reload
in_machine mount --bind /usr/local/lib/crashing-cage /usr/bin/cage
in_machine systemctl restart "$unit"
check "cage crashing with the graphics card's renderer: the journal says so" wait_for 20 \
    journal_says "cage crashed (signal 11) before the kiosk was on the screen: the session starts again with software rendering"
check "and the session starts again rendering in software, the kiosk on the screen" \
    wait_for 20 kiosk_shown
check "the session remembers it until the machine starts again" \
    in_machine test -e /run/velkorand-kiosk-session/software-rendering
in_machine umount /usr/bin/cage
rm "$root/etc/systemd/system/$unit.d/test-renderer.conf"
in_machine systemctl daemon-reload

# An operator's logo that is no PNG: the restarted kiosk says so in a panel inside its window.
echo "not a picture" >"$root/etc/velkorand-kiosk/brevolt.png"
second=$(kiosk_process)
in_machine sh -c "kill -9 $second"
dialog_up() { screen_to "$work/dialog.png" && contains "$(text_of "$work/dialog.png")" "Kon logo niet laden"; }
check "a start-up dialog comes up readable" wait_for 15 dialog_up
ok=$(panel_ok "$work/dialog.png")
check "the dialog's OK found" test -n "$ok"
tap_at $ok
no_logo() { screen_to "$work/nologo.png" && (($(pixels_of "$work/nologo.png" '#4CAF50') > 1000)); }
check "answered, the kiosk goes on without its logo" wait_for 5 no_logo

# The shipped logo back; switched off and on again, the machine is the kiosk without anyone at
# a keyboard.
dpkg-deb --fsys-tarfile "$kiosk_deb" | tar -xO ./etc/velkorand-kiosk/brevolt.png \
    >"$root/etc/velkorand-kiosk/brevolt.png"
power_off
check "switched on again, the root boots" boot
check "and shows the kiosk by itself" wait_for 20 kiosk_shown
# The page's own button restarts the machine, through root's path unit; started again, the
# machine shows the kiosk and its page by itself.
check "the page's Restart the machine: the machine restarts" eval \
    '"$page_client" "$page_url" "$page_password" restart-machine | grep -qF "The machine restarts"'
check "and goes down" nspawn_ended_within 60
end_machine
check "booted again, the root shows the kiosk" eval 'boot && wait_for 20 kiosk_shown'
check "and its page, which started with it" wait_for 20 page_open

# An operator's stop ends the kiosk too, and is no failure.
in_machine systemctl stop "$unit"
check "systemctl stop: the session inactive, not failed" \
    test "$(in_machine systemctl is-active "$unit")" = inactive
check "and no kiosk left running" not wait_for 1 kiosk_process

# An upgrade (the same .deb again, as apt reinstalls it) restarts a running session, which stays
# turned on; apt remove stops it and turns it off: the machine is no longer the kiosk.
in_machine systemctl start "$unit"
check "started again, the kiosk on the screen" wait_for 20 kiosk_shown
before=$(kiosk_process)
check "apt upgrades the session" in_machine env DEBIAN_FRONTEND=noninteractive \
    apt-get install --reinstall -y -qq "/var/tmp/debs/$(basename "$session_deb")"
check "the upgrade restarts the kiosk" \
    wait_for 20 eval '[[ $(kiosk_process) != "$before" ]] && kiosk_shown'
check "and the session stays turned on" test "$(in_machine systemctl is-enabled "$unit")" = enabled
check "apt remove" in_machine env DEBIAN_FRONTEND=noninteractive \
    apt-get remove -y -qq velkorand-kiosk-session
check "stops the session: no kiosk left running" not wait_for 1 kiosk_process
check "nor its page" not page_open
check "and turns them off" \
    test -z "$(find "$root/etc/systemd/system" -name "$unit" -o -name "$page")"

rm -r "$root/etc/systemd/system/$unit.d"
in_machine systemctl daemon-reload
check "apt purge removes the session" in_machine env DEBIAN_FRONTEND=noninteractive \
    apt-get purge -y -qq velkorand-kiosk-session
check "no unit left" test ! -e "$root/usr/lib/systemd/system/$unit" -a \
    ! -e "$root/lib/systemd/system/$unit" -a \
    -z "$(find "$root/etc/systemd/system" -name "$unit")"
check "no account left" not in_machine getent passwd velkorand-kiosk
check "nor the page's" not in_machine getent passwd velkorand-page
check "no page unit left" test -z "$(find "$root/usr/lib/systemd/system" "$root/lib/systemd/system" \
    "$root/etc/systemd/system" -name 'velkorand-kiosk-page*')"
check "the operator's folder and files root's alone again" \
    test "$(in_machine stat -c '%U:%G %a' /etc/velkorand-kiosk) $(in_machine find /etc/velkorand-kiosk -nouser -o -nogroup)" = "root:root 755 "
check "no kiosk running" not wait_for 1 kiosk_process
check "no home left" test ! -e "$root/var/lib/velkorand-kiosk-session"

power_off
echo
report
