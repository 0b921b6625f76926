#!/usr/bin/env bash
# The real kiosk on the display in DISPLAY, its window made larger as a window manager or a
# kiosk compositor makes it: read from screenshots, the content stands in the middle, grown by
# its step, and looks as at design size (its structure, not its pixels); a hit's popup opens
# over it, grown as well; back at design size the window is as before, pixel for pixel.
#
# Usage: larger_window_test.sh KIOSK RESOURCES WIDTHxHEIGHT:STEP...
set -uo pipefail
kiosk=$1 resources=$2
shift 2
work=$(mktemp -d)
kiosk_pid=
trap '[[ -n $kiosk_pid ]] && kill "$kiosk_pid" 2>/dev/null; rm -rf "$work"' EXIT
report_name="larger windows"
# shellcheck source=x_session.sh
source "$(dirname "${BASH_SOURCE[0]}")/x_session.sh"

start_kiosk_in_work "$kiosk" "$resources" || { echo "FAILED: no main window"; exit 1; }

# The box around what window $1 shows on its grey background, as "width height x y".
shown_box() {
    import -window "$1" "$work/box.png" &&
        convert "$work/box.png" -bordercolor '#d9d9d9' -border 1 -trim -format '%w %h %[fx:page.x-1] %[fx:page.y-1]' info:
}
# How alike two pictures are in structure, 0 to 1: both brought to one size and blurred, so
# that type drawn at another size still matches, then normalized cross-correlation.
likeness() {
    convert "$1" -resize 200x200! -colorspace gray -blur 0x2 "$work/a.png" &&
        convert "$2" -resize 200x200! -colorspace gray -blur 0x2 "$work/b.png" &&
        compare -metric NCC "$work/a.png" "$work/b.png" null: 2>&1
}
near() {  # $1 within $3 of $2
    local difference=$(($1 - $2))
    ((${difference#-} <= $3)) || { echo "$1 is not within $3 of $2"; return 1; }
}
at_least() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a >= b) }' || { echo "$1 < $2"; return 1; }; }
# The content is laid out, and laid out again after each resize, slowly under the sanitizers or
# on a busy machine: it is read once the box around it has stayed the same for a moment.
settle() {
    local box previous=
    for _ in $(seq 40); do
        sleep 0.3
        box=$(shown_box "$main")
        [[ $box == "$previous" ]] && return
        previous=$box
    done
}
resize_to() {
    xdotool windowsize "$main" "$1" "$2"
    for _ in $(seq 50); do
        size_of "$main"
        ((width == $1 && height == $2)) && break
        sleep 0.1
    done
    settle
}
# Searches for a hit; the popup's box as "width height x y", x and y from the main window's
# corner, into `popup_box`, and its picture in $work/popup.png. The popup is closed again before
# it returns, so that the next resize finds the main window alone.
popup_of_a_hit() {
    local popup px py mx my _
    find_fields "$main" && search "Anna de Vries" "Nederland" || return 1
    popup=$(window_named 10 Resultaat) || { echo "no popup"; return 1; }
    local size previous=
    for _ in $(seq 40); do
        sleep 0.3
        size=$(xdotool getwindowgeometry "$popup")
        [[ $size == "$previous" ]] && break
        previous=$size
    done
    import -window "$popup" "$work/popup.png"
    size_of "$popup"
    read -r px py < <(xdotool getwindowgeometry "$popup" | sed -n 's/.*Position: \([0-9]*\),\([0-9]*\).*/\1 \2/p')
    read -r mx my < <(xdotool getwindowgeometry "$main" | sed -n 's/.*Position: \([0-9]*\),\([0-9]*\).*/\1 \2/p')
    popup_box="$width $height $((px - mx)) $((py - my))"
    close_popup_with_its_button "$popup" || { echo "the popup did not close"; return 1; }
}

# The pointer over a button lightens it: each picture of the whole window is taken with the
# pointer off the window.
pointer_away="$(xdotool getdisplaygeometry | tr ' ' '\n' | awk '{ printf "%d ", $1 - 1 }')"
xdotool mousemove $pointer_away
settle
size_of "$main"
design_width=$width design_height=$height
import -window "$main" "$work/design.png"
read -r dw dh dx dy < <(shown_box "$main")
convert "$work/design.png" -crop "${dw}x${dh}+${dx}+${dy}" +repage "$work/design-content.png"
popup_of_a_hit || { echo "FAILED: no popup at design size"; exit 1; }
read -r dpw dph dpx dpy <<<"$popup_box"
cp "$work/popup.png" "$work/design-popup.png"

for larger in "$@"; do
    IFS=x: read -r w h step <<<"$larger"
    resize_to "$w" "$h"
    read -r bw bh bx by < <(shown_box "$main")
    grown() { awk -v n="$1" -v s="$step" 'BEGIN { printf "%d", n * s + 0.5 }'; }
    check "$larger: the content grown by $step across" near "$bw" "$(grown "$dw")" $((bw / 25))
    check "$larger: the content grown by $step down" near "$bh" "$(grown "$dh")" $((bh / 25))
    # The grid's box is centered; what shows of it is a little off: the labels stand at the
    # right of their column, and the empty status line below the button takes its room.
    check "$larger: the content in the middle across" near $((bx + bw / 2)) $((w / 2)) $((w / 100))
    check "$larger: the content in the middle down" near $((by + bh / 2)) $((h / 2)) $((h / 20))
    convert "$work/box.png" -crop "${bw}x${bh}+${bx}+${by}" +repage "$work/content.png"
    score=$(likeness "$work/design-content.png" "$work/content.png")
    check "$larger: the content looks as designed ($score)" at_least "$score" 0.9

    popup_box=
    check "$larger: a hit opens the popup and its button closes it" popup_of_a_hit
    read -r pw ph px py <<<"$popup_box"
    check "$larger: the popup grown across" near "$pw" "$(grown "$dpw")" $((pw / 25))
    check "$larger: the popup grown down" near "$ph" "$(grown "$dph")" $((ph / 25))
    # The widgets' one-pixel borders do not grow: a few pixels either way.
    check "$larger: the popup over the content as designed, across" \
        near $((px - bx)) "$(grown $((dpx - dx)))" 6
    check "$larger: the popup over the content as designed, down" \
        near $((py - by)) "$(grown $((dpy - dy)))" 6
    score=$(likeness "$work/design-popup.png" "$work/popup.png")
    check "$larger: the popup looks as designed ($score)" at_least "$score" 0.9
done

resize_to "$design_width" "$design_height"
xdotool mousemove $pointer_away
sleep 0.3
import -window "$main" "$work/back.png"
same_pixels() {
    local differing
    differing=$(compare -metric AE "$1" "$2" null: 2>&1) || { echo "$differing pixels differ"; return 1; }
}
check "back at design size: the window as before" same_pixels "$work/design.png" "$work/back.png"
echo
report
