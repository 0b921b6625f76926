#!/usr/bin/env bash
# The real kiosk started without options on the display in DISPLAY, at 96 DPI: its window is the
# one designed, pixel for pixel the picture REFERENCE. A change of the design makes the picture
# anew with UPDATE_REFERENCE=1.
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

start_kiosk_in_work "$kiosk" "$resources" || { echo "FAILED: no main window"; exit 1; }
# The pointer over a button lightens it.
xdotool mousemove $(xdotool getdisplaygeometry | awk '{ print $1 - 1, $2 - 1 }')
# Read once two pictures a moment apart are the same: laid out and drawn.
previous=
for _ in $(seq 40); do
    sleep 0.3
    import -window "$main" "$work/window.png"
    now=$(md5sum <"$work/window.png")
    [[ $now == "$previous" ]] && break
    previous=$now
done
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
echo
report
