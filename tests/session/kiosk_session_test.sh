#!/usr/bin/env bash
# Drives the real kiosk through the X server as a player and a window manager would, and checks
# that it ends cleanly: status 0 and nothing on standard error.
#
# Usage: kiosk_session_test.sh SCENARIO KIOSK CLOSE_WINDOW RESOURCES [WRAPPER...]
#   full               a miss, a hit, the popup closed early, a hit, the popup closing itself,
#                      then the main window closed
#   close-with-popup   the main window closed while a popup is open and its tick pending
#   popup-closed-by-wm a popup closed by the window manager; the kiosk then still answers
# WRAPPER runs the kiosk, for instance under valgrind; it must fail on what it finds.
set -uo pipefail
scenario=$1 kiosk=$2 close_window=$3 resources=$4
shift 4
work=$(mktemp -d)
kiosk_pid=
cleanup() {
    [[ -n $kiosk_pid ]] && kill "$kiosk_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAILED ($scenario): $*"
    echo "--- standard output"; cat "$work/out"
    echo "--- standard error"; cat "$work/err"
    exit 1
}

cp "$resources/in.txt" "$resources/brevolt.png" "$work/"
(cd "$work" && exec "$@" "$kiosk" >"$work/out" 2>"$work/err") &
kiosk_pid=$!

# Waits up to $1 seconds for a visible top-level window named like $2; prints its id.
window_named() {
    local seconds=$1 pattern=$2 id
    for _ in $(seq $((seconds * 10))); do
        id=$(xdotool search --onlyvisible --name "$pattern" 2>/dev/null | head -n 1)
        [[ -n $id ]] && { echo "$id"; return 0; }
        kill -0 "$kiosk_pid" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}
# Waits up to $1 seconds until no visible window is named like $2.
no_window_named() {
    for _ in $(seq $(($1 * 10))); do
        [[ -z $(xdotool search --onlyvisible --name "$2" 2>/dev/null) ]] && return 0
        sleep 0.1
    done
    return 1
}
# The windows inside window $1 (at any depth) as "x y width height" of their middles, top to
# bottom and left to right.
widgets_of() {
    xwininfo -tree -id "$1" |
        awk '/^ +0x[0-9a-f]+ / && match($0, /[0-9]+x[0-9]+\+-?[0-9]+\+-?[0-9]+ +\+-?[0-9]+\+-?[0-9]+/) {
                 split(substr($0, RSTART, RLENGTH), part, /[ x+]+/)
                 printf "%d %d %d %d\n", part[5] + part[1] / 2, part[6] + part[2] / 2, part[1], part[2]
             }' | sort -k2,2n -k1,1n
}
click() { xdotool mousemove "$1" "$2" click 1; sleep 0.3; }
# Fills the field whose middle is at $1 $2 with the text $3, replacing what it held.
fill() {
    click "$1" "$2"
    xdotool key ctrl+slash BackSpace
    xdotool type --delay 5 "$3"
}

main=$(window_named 60 '^Velkorand Escaperoom$') || fail "no main window"
sleep 0.5
# The main window's own widgets: logo, "Naam:", name field, "Land:", country field, button,
# status line. The window itself and Tk's frame around them are as wide as the window.
mapfile -t widgets < <(widgets_of "$main" | awk '$3 < 700')
((${#widgets[@]} == 7)) || fail "expected 7 widgets, found ${#widgets[@]}: ${widgets[*]}"
read -r name_x name_y _ <<<"${widgets[2]}"
read -r country_x country_y _ <<<"${widgets[4]}"
read -r button_x button_y _ <<<"${widgets[5]}"

search() {
    fill "$name_x" "$name_y" "$1"
    fill "$country_x" "$country_y" "$2"
    click "$button_x" "$button_y"
}
hit() {
    search "Anna de Vries" "Nederland"
    window_named 30 '^Resultaat$' || fail "no popup for a hit"
}
close_popup_with_its_button() {
    local last
    last=$(widgets_of "$1" | tail -n 1)
    read -r x y _ <<<"$last"
    click "$x" "$y"
    no_window_named 10 '^Resultaat$' || fail "the popup's button did not close it"
}

case $scenario in
full)
    search "Niemand" "Nergensland"
    sleep 1
    no_window_named 1 '^Resultaat$' || fail "a popup for a miss"
    popup=$(hit)
    sleep 1.5
    close_popup_with_its_button "$popup"
    hit >/dev/null
    no_window_named 30 '^Resultaat$' || fail "the popup did not close itself"
    ;;
close-with-popup)
    hit >/dev/null
    sleep 1.5
    ;;
popup-closed-by-wm)
    popup=$(hit)
    "$close_window" "$popup"
    no_window_named 10 '^Resultaat$' || fail "the popup ignored the window manager"
    # The kiosk still answers: the next hit opens a popup.
    popup=$(hit)
    "$close_window" "$popup"
    no_window_named 10 '^Resultaat$' || fail "the second popup ignored the window manager"
    ;;
*)
    fail "unknown scenario"
    ;;
esac

"$close_window" "$main"
for _ in $(seq 600); do
    kill -0 "$kiosk_pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$kiosk_pid" 2>/dev/null && fail "the kiosk did not end when its window was closed"
wait "$kiosk_pid"
status=$?
kiosk_pid=
((status == 0)) || fail "exit status $status"
[[ -s $work/err ]] && fail "output on standard error"
echo "$scenario: ended cleanly"
