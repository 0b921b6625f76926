#!/usr/bin/env bash
# The real kiosk started without options on the display in DISPLAY, at 96 DPI: its window is the
# one designed, pixel for pixel the picture REFERENCE; and so it is with a mistyped option, which
# the kiosk says in its log. A change of the design makes the picture anew with UPDATE_REFERENCE=1.
#
# Usage: designed_window_test.sh KIOSK RESOURCES REFERENCE
set -uo pipefail
kiosk=$1 resources=$2 reference=$3
work=$(mktemp -d)
kiosk_pid=
trap '[[ -n $kiosk_pid ]] && kill "$kiosk_pid" 2>/dev/null; rm -rf "$work"' EXIT
report_name="designed window"
# shellcheck source=x_session.sh
source "$(dirname "${BASH_SOURCE[0]}")/x_session.sh"

# The main window's picture into $1, once two pictures a moment apart are the same: laid out
# and drawn.
steady_picture() {
    local previous= now
    for _ in $(seq 40); do
        sleep 0.3
        import -window "$main" "$1"
        now=$(md5sum <"$1")
        [[ $now == "$previous" ]] && break
        previous=$now
    done
}

start_kiosk_in_work "$kiosk" "$resources" || { echo "FAILED: no main window"; exit 1; }
# The pointer over a button lightens it.
xdotool mousemove $(xdotool getdisplaygeometry | awk '{ print $1 - 1, $2 - 1 }')
steady_picture "$work/window.png"
if [[ -n ${UPDATE_REFERENCE:-} ]]; then
    cp "$work/window.png" "$reference"
fi
same_pixels() {
    local differing
    differing=$(compare -metric AE "$1" "$2" null: 2>&1) || { echo "$differing pixels differ"; return 1; }
}
size_of "$main"
check "700x600 ($width x $height)" test "$width" -eq 700 -a "$height" -eq 600
check "pixel for pixel as designed" same_pixels "$reference" "$work/window.png"
end_kiosk
wait "$kiosk_pid" 2>/dev/null

# A mistyped option: said in the log, first, with the options the kiosk knows, and the kiosk
# starts as without it.
start_kiosk_in_work "$kiosk" "$resources" --kisok ||
    { echo "FAILED: no main window with --kisok"; exit 1; }
steady_picture "$work/mistyped.png"
known="--kiosk, --on-screen-keyboard, --on-screen-keyboard=qwerty, --on-screen-keyboard=azerty"
check "--kisok: said in the log" test "$(head -n 1 "$work/out")" == \
    "Unknown option \"--kisok\" ignored; the kiosk knows $known"
check "--kisok: the window as designed, as without it" same_pixels "$reference" "$work/mistyped.png"
echo
report
