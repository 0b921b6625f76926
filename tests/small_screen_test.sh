#!/usr/bin/env bash
# The real kiosk in kiosk mode with its own keyboard, on the screen of the display in DISPLAY, as
# on a kiosk's touch screen: the logo, labels, fields, button and every key show whole and apart,
# and a game is played by clicks alone: a name and a country typed on the keys, the popup closed
# by "Sluiten", an empty search's warning answered by OK. The game master's longest hint, over the
# form, the warning and the popup, by a real Mosquitto broker the test starts: read whole, and a
# tap takes it away, the panel or popup beneath then answering. With SCREENSHOTS set, the screens
# are kept there, named by the screen's size.
#
# Usage: small_screen_test.sh KIOSK RESOURCES
set -uo pipefail
kiosk=$1 resources=$2
work=$(mktemp -d)
kiosk_pid=
trap '[[ -n $kiosk_pid ]] && kill "$kiosk_pid" 2>/dev/null; stop_broker; rm -rf "$work"' EXIT
# shellcheck source=x_session.sh
source "$(dirname "${BASH_SOURCE[0]}")/x_session.sh"
# shellcheck source=room/test_broker.sh
source "$(dirname "${BASH_SOURCE[0]}")/room/test_broker.sh"
read -r screen_width screen_height < <(xdotool getdisplaygeometry)
screen="${screen_width}x${screen_height}"
report_name="kiosk on a ${screen} screen"

start_broker || { echo "FAILED: no broker"; exit 1; }
printf '%s\n' "broker = 127.0.0.1" "port = $port" "topic = screen/kiosk" >"$work/room.txt"
start_kiosk_in_work "$kiosk" "$resources" --kiosk --on-screen-keyboard ||
    { echo "FAILED: no main window"; exit 1; }

# The widgets in window $1 that hold no others, as "x y width height" of their boxes on the
# screen, by their middles top to bottom and left to right: on Linux each of Tk's widgets is an
# X window.
leaves() {
    xwininfo -tree -id "$1" | awk '
        / child(ren)?:$/ { if (last != "") parent[last] = 1; next }
        match($0, /[0-9]+x[0-9]+\+-?[0-9]+\+-?[0-9]+ +\+-?[0-9]+\+-?[0-9]+/) {
            split(substr($0, RSTART, RLENGTH), part, /[ x+]+/)
            last = $1
            box[last] = part[5] " " part[6] " " part[1] " " part[2]
            order[++count] = last
        }
        END {
            for (i = 1; i <= count; i++) if (!(order[i] in parent)) {
                split(box[order[i]], b, " ")
                print b[2] + int(b[4] / 2), b[1], box[order[i]]
            }
        }' | sort -k1,1n -k2,2n | cut -d ' ' -f 3-
}
# The window's content once it has stopped changing: laid out, and laid out again at its step.
settle() {
    local now previous=
    for _ in $(seq 40); do
        sleep 0.3
        now=$(leaves "$main" | md5sum)
        [[ $now == "$previous" ]] && return
        previous=$now
    done
}
whole() {  # every box of the list $1 on the screen
    local x y w h
    while read -r x y w h; do
        ((x >= 0 && y >= 0 && x + w <= screen_width && y + h <= screen_height)) ||
            { echo "${w}x${h}+${x}+${y} is not whole on the screen"; return 1; }
    done <<<"$1"
}
apart() {  # no two boxes of the list $1 overlap
    awk '{ x[NR] = $1; y[NR] = $2; w[NR] = $3; h[NR] = $4 }
         END {
             for (i = 1; i <= NR; i++) for (j = i + 1; j <= NR; j++)
                 if (x[i] < x[j] + w[j] && x[j] < x[i] + w[i] && y[i] < y[j] + h[j] && y[j] < y[i] + h[i]) {
                     printf "%dx%d+%d+%d overlaps %dx%d+%d+%d\n", w[i], h[i], x[i], y[i], w[j], h[j], x[j], y[j]
                     bad = 1
                 }
             exit bad
         }' <<<"$1"
}
shot() { [[ -n ${SCREENSHOTS:-} ]] && import -window root "$SCREENSHOTS/$screen-$1.png"; }

settle
mapfile -t form < <(leaves "$main")
shot form
# Logo, "Naam:", name field, "Land:", country field, button, status line, and 33 keys.
check "the logo, labels, fields, button, status line and keys all show (${#form[@]})" \
    test "${#form[@]}" -eq 40
check "every one whole on the screen" whole "$(printf '%s\n' "${form[@]}")"
check "no two overlap" apart "$(printf '%s\n' "${form[@]}")"
# A key 48 pixels wide at 96 DPI at step 1, shrunk at most to three quarters on these screens;
# on a 3.5-inch screen (480x320) the content shrinks to about half, and the keys with it.
read -r _ _ key_width key_height <<<"${form[7]}"
smallest_key=36
((screen_height < 400)) && smallest_key=24
check "a key at least $smallest_key pixels square (${key_width}x${key_height})" \
    test "$key_width" -ge "$smallest_key" -a "$key_height" -ge "$smallest_key"

# The keys by their places: three rows of eleven.
keys=("${form[@]:7}")
layout=(q w e r t y u i o p backspace a s d f g h j k l "'" Zoek shift z x c v b n m - accents space)
tap() {
    local key i x y w h
    for key in "$@"; do
        for i in "${!layout[@]}"; do
            [[ ${layout[i]} == "$key" ]] && break
        done
        read -r x y w h <<<"${keys[i]}"
        click $((x + w / 2)) $((y + h / 2))
    done
}
spell() {  # taps the small letters and spaces of $1
    local i letter
    for ((i = 0; i < ${#1}; i++)); do
        letter=${1:i:1}
        [[ $letter == " " ]] && letter=space
        tap "$letter"
    done
}
# The box around all boxes of the list $1, as WIDTHxHEIGHT+X+Y.
around() {
    awk 'NR == 1 { l = $1; t = $2; r = $1 + $3; b = $2 + $4 }
         { if ($1 < l) l = $1; if ($2 < t) t = $2
           if ($1 + $3 > r) r = $1 + $3; if ($2 + $4 > b) b = $2 + $4 }
         END { printf "%dx%d+%d+%d", r - l, b - t, l, t }' <<<"$1"
}
# Once the window has settled: the widgets it shows besides the form's, top to bottom.
over_the_form() {
    settle
    comm -13 <(printf '%s\n' "${form[@]}" | sort) <(leaves "$main" | sort) | sort -k2,2n -k1,1n
}
middle_of() { read -r x y w h <<<"$1" && echo "$((x + w / 2)) $((y + h / 2))"; }

# The content stands in the middle of the screen, not in a corner with a band right and below.
in_the_middle() {
    local size place width left top
    IFS=+ read -r size left top <<<"$(around "$(printf '%s\n' "${form[@]}")")"
    width=${size%x*}
    ((left - (screen_width - left - width) <= 4 && (screen_width - left - width) - left <= 4)) ||
        { echo "content ${size} at +${left}+${top}"; return 1; }
}
check "the content stands in the middle of the screen" in_the_middle

# A record typed on the keys, the country's field tapped between, and "Zoek" tapped.
search_anna_on_the_keys() {
    tap shift
    spell "anna de "
    tap shift
    spell "vries"
    click $(middle_of "${form[4]}")
    tap shift
    spell "nederland"
    tap Zoek
}
# The name field has the keys from the start.
search_anna_on_the_keys
new=$(over_the_form)
shot popup
check "a hit opens the popup inside the window" test -n "$new"
check "the popup whole on the screen" whole "$new"
check "the popup shows the record's text" \
    contains "$(text_in "$main" "$(around "$new")")" "Ga naar kamer 3"
click $(middle_of "$(tail -n 1 <<<"$new")")  # "Sluiten"
settle
check "Sluiten closes it at once" test "$(leaves "$main")" = "$(printf '%s\n' "${form[@]}")"

tap Zoek
new=$(over_the_form)
shot warning
check "an empty search warns in a panel" \
    contains "$(text_in "$main" "$(around "$new")")" "Vul een naam en land in"
check "the panel whole on the screen" whole "$new"
click $(middle_of "$(tail -n 1 <<<"$new")")  # OK
settle
check "OK answers it" test "$(leaves "$main")" = "$(printf '%s\n' "${form[@]}")"
# The longest hint the room takes: 1,000 characters, its last word apart.
longest=
while ((${#longest} < 994)); do longest+="Zoek de sleutel achter het derde schilderij links. "; done
longest="${longest:0:994} EINDE"
hint_yellow='#FFF4C2'
connected() { grep -qF "Connected to the room's broker 127.0.0.1:$port" "$work/out"; }
check "the kiosk is online at the test's broker" wait_for 10 connected
send_hint() {
    mosquitto_pub -h 127.0.0.1 -p "$port" -t screen/kiosk/command \
        -m "{\"command\": \"hint\", \"text\": \"$longest\", \"seconds\": 600}"
}
# The hint's box on the screen once it shows, as "width height x y".
hint_box() {
    local box
    for _ in $(seq 50); do
        import -window root "$work/hint.png"
        box=$(colour_box "$work/hint.png" "$hint_yellow")
        [[ ${box%% *} -gt 50 ]] && { echo "$box"; return 0; }
        sleep 0.1
    done
    return 1
}
# Whole, inside the screen with room at its edges, and its text read to its last word: on the
# screen, or in a picture of it taken before ($2).
hint_whole() {
    local w h x y text
    read -r w h x y <<<"$1"
    ((x > 0 && y > 0 && x + w < screen_width && y + h < screen_height)) ||
        { echo "the hint at ${w}x${h}+${x}+${y} is cut"; return 1; }
    if [[ -n ${2:-} ]]; then
        convert "$2" -crop "${w}x${h}+${x}+${y}" +repage -resize 300% "$work/read.png" &&
            text=$(tesseract "$work/read.png" - 2>/dev/null | tr '\n' ' ')
    else
        text=$(text_in "$main" "${w}x${h}+${x}+${y}")
    fi
    contains "$text" "EINDE"
}
no_hint() {
    import -window root "$work/nohint.png"
    convert "$work/nohint.png" -fill black +opaque "$hint_yellow" -fill white -opaque "$hint_yellow" \
        -format '%[fx:mean]' info: | grep -qx 0
}
tap_hint() { local w h x y; read -r w h x y <<<"$1"; click $((x + w / 2)) $((y + h / 2)); }

send_hint
box=$(hint_box)
shot hint
check "the longest hint shows whole over the form (${box:-none})" hint_whole "$box"
tap_hint "$box"
check "a tap takes it away" wait_for 3 no_hint

tap Zoek
panel=$(over_the_form)
send_hint
box=$(hint_box)
shot hint-over-warning
check "over the warning, the hint whole" hint_whole "$box"
tap_hint "$box"
check "a tap takes it away" wait_for 3 no_hint
check "the warning beneath it whole again" \
    test "$(over_the_form)" = "$panel"
click $(middle_of "$(tail -n 1 <<<"$panel")")  # OK
settle
check "and its OK answers" test "$(leaves "$main")" = "$(printf '%s\n' "${form[@]}")"

search_anna_on_the_keys
searched=${EPOCHREALTIME/./}
popup=$(over_the_form)
send_hint
box=$(hint_box)
# The popup closes itself ten seconds after the search, which reading the hint's text on a busy
# machine may outlast: the hint is pictured, tapped away and the popup beneath it looked at
# first, the picture read after.
import -window "$main" "$work/hint-over-popup.png"
shot hint-over-popup
tap_hint "$box"
check "a tap takes it away" wait_for 3 no_hint
beneath=$(over_the_form)
if ((${EPOCHREALTIME/./} - searched < 9000000)); then
    check "the popup beneath it whole again" test "$beneath" = "$popup"
    click $(middle_of "$(tail -n 1 <<<"$popup")")  # "Sluiten"
    settle
    check "and its Sluiten closes it" test "$(leaves "$main")" = "$(printf '%s\n' "${form[@]}")"
else
    echo "the popup's ten seconds ran out before the hint was taken away, on a busy machine:" \
        "only its closing by itself is seen"
    only_the_form() { test "$(leaves "$main")" = "$(printf '%s\n' "${form[@]}")"; }
    check "the popup closes by itself beneath the hint" wait_for 12 only_the_form
fi
check "over the popup, the hint whole" hint_whole "$box" "$work/hint-over-popup.png"

check "the kiosk logged no error" test ! -s "$work/err"
echo
report
