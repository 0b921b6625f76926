# shellcheck shell=bash
# What the tests that drive the kiosk through the X server share, sourced by each once it has set
# `work`, a folder of its own: `check` and its count; waiting for a command to succeed; finding
# windows, their widgets and the text they show; typing into a field. `kiosk_pid`, when set, is the program under test: a wait for one
# of its windows ends as soon as it has ended.
passed=0 failed=0
check() {  # what, then a command that must succeed
    local what=$1
    shift
    if "$@"; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        echo "FAILED: $what"
    fi
}
# The counts; fails when a check did.
report() {
    echo "${report_name:-checks}: $passed passed, $failed failed"
    ((failed == 0))
}

# Waits up to $1 seconds for a visible window named exactly $2; prints its id.
window_named() {
    local id
    for _ in $(seq $(($1 * 10))); do
        id=$(xdotool search --onlyvisible --name "^$2\$" 2>/dev/null | head -n 1)
        [[ -n $id ]] && { echo "$id"; return 0; }
        [[ -n ${kiosk_pid:-} ]] && ! kill -0 "$kiosk_pid" 2>/dev/null && return 1
        sleep 0.1
    done
    return 1
}
# Waits up to $1 seconds until no visible window is named exactly $2.
no_window_named() {
    for _ in $(seq $(($1 * 10))); do
        [[ -z $(xdotool search --onlyvisible --name "^$2\$" 2>/dev/null) ]] && return 0
        sleep 0.1
    done
    return 1
}
# The text OCR reads in window $1, optionally cropped to $2 (WxH+X+Y), on one line. Enlarged,
# a dialog's small type reads reliably.
text_in() {
    import -window "$1" ${2:+-crop "$2"} "$work/screen.png" &&
        convert "$work/screen.png" -resize 300% "$work/screen.png" &&
        tesseract "$work/screen.png" - 2>/dev/null | tr '\n' ' '
}
contains() { [[ $1 == *"$2"* ]]; }
not() { ! "$@"; }
# Waits up to $1 whole seconds, by the clock, for the command after it to succeed, trying it every
# 0.2 s with its output dropped; fails when it never did. It is tried once more at the end.
wait_for() {
    local until=$((${EPOCHREALTIME/./} + $1 * 1000000))
    shift
    while true; do
        "$@" >/dev/null 2>&1 && return 0
        ((${EPOCHREALTIME/./} < until)) || return 1
        sleep 0.2
    done
}
# The width and the height of window $1, into `width` and `height`.
size_of() {
    IFS=x read -r width height < <(xdotool getwindowgeometry "$1" | sed -n 's/.*Geometry: //p')
}
# Closes the main window $1 as a window manager does, with the program in `close_window`; the
# kiosk must end with status 0. One that does not end is ended with `end_kiosk`.
close_and_expect_status_0() {
    "$close_window" "$1"
    local status=124
    for _ in $(seq 150); do
        if ! kill -0 "$kiosk_pid" 2>/dev/null; then
            wait "$kiosk_pid"
            status=$?
            break
        fi
        sleep 0.1
    done
    ((status == 124)) && end_kiosk
    kiosk_pid=
    [[ $status -eq 0 ]] || { echo "status $status"; return 1; }
}
end_kiosk() { kill "$kiosk_pid" 2>/dev/null; }
# Whether the program's standard output, in $work/out, is $1 (line ends aside).
log_is() {
    local actual
    actual=$(tr -d '\r' <"$work/out")
    [[ $actual == "$1" ]] || { printf 'log:\n%s\nexpected:\n%s\n' "$actual" "$1"; return 1; }
}

# The log of a good start from the package folder $1, whose files are named with the separator
# $2 (/ unless given).
good_start_log() {
    local separator=${2:-/}
    printf '%s\n' "Using package directory: $1" "Looking for resource at: $1${separator}in.txt" \
        "File exists: True" "Successfully opened file with encoding: utf-8" \
        "Loaded 12 entries from data file" "Using package directory: $1" \
        "Looking for resource at: $1${separator}brevolt.png" "File exists: True"
}

# The windows inside window $1 (at any depth) as "x y width height" of their middles, top to
# bottom and left to right. On Linux each of Tk's widgets is an X window of its own.
widgets_of() {
    xwininfo -tree -id "$1" |
        awk '/^ +0x[0-9a-f]+ / && match($0, /[0-9]+x[0-9]+\+-?[0-9]+\+-?[0-9]+ +\+-?[0-9]+\+-?[0-9]+/) {
                 split(substr($0, RSTART, RLENGTH), part, /[ x+]+/)
                 printf "%d %d %d %d\n", part[5] + part[1] / 2, part[6] + part[2] / 2, part[1], part[2]
             }' | sort -k2,2n -k1,1n
}
click() { xdotool mousemove "$1" "$2" click 1; sleep 0.3; }
# Fills the field whose middle is at $1 $2 with the text $3, replacing what it held: Ctrl+/ is
# Tk's select-all.
fill() {
    click "$1" "$2"
    xdotool key ctrl+slash BackSpace
    xdotool type --delay 5 "$3"
}
# The middles of the name field, the country field and the search button of the kiosk's main
# window $1, on Linux, into name_x, name_y, country_x, country_y, button_x and button_y. Its own
# widgets are logo, "Naam:", name field, "Land:", country field, button and status line; the
# window itself and Tk's frame around them are as wide as the window.
find_fields() {
    local widgets width height
    size_of "$1"
    mapfile -t widgets < <(widgets_of "$1" | awk -v width="$width" '$3 < width')
    ((${#widgets[@]} == 7)) || { echo "expected 7 widgets, found ${#widgets[@]}: ${widgets[*]}"; return 1; }
    read -r name_x name_y _ <<<"${widgets[2]}"
    read -r country_x country_y _ <<<"${widgets[4]}"
    read -r button_x button_y _ <<<"${widgets[5]}"
}
# Types the name $1 and the country $2 into the fields find_fields found and presses the button.
search() {
    fill "$name_x" "$name_y" "$1"
    fill "$country_x" "$country_y" "$2"
    click "$button_x" "$button_y"
}
# Presses the last widget of window $1, the popup's "Sluiten", and waits until the popup has gone.
close_popup_with_its_button() {
    local x y
    read -r x y _ < <(widgets_of "$1" | tail -n 1)
    click "$x" "$y"
    no_window_named 10 Resultaat
}

# Starts the real kiosk $1 in the folder `work` with the data file and logo of folder $2, and the
# arguments after them; its output goes to $work/out and $work/err, its process into `kiosk_pid`
# and its main window into `main`. Fails when no window shows.
start_kiosk_in_work() {
    local kiosk=$1 resources=$2
    shift 2
    cp "$resources/in.txt" "$resources/brevolt.png" "$work/"
    (cd "$work" && exec "$kiosk" "$@" >"$work/out" 2>"$work/err") &
    kiosk_pid=$!
    main=$(window_named 60 'Velkorand Escaperoom')
}

# The box around the pixels of colour $2 in picture $1, as "width height x y".
colour_box() {
    convert "$1" -fill black +opaque "$2" -fill white -opaque "$2" -trim \
        -format '%w %h %[fx:page.x] %[fx:page.y]' info:
}
# The middle of a message panel's OK in picture $1, as "x y". The panel stands in the middle of
# the picture, its OK in its middle column under its texts: up that column from row $2 (the
# bottom without it), past what lies below the panel and the panel's white margin, the button,
# up to its light top edge.
panel_ok() {
    local middle
    middle=$(($(identify -format %w "$1") / 2))
    convert "$1" -alpha off -depth 8 -crop "1x${2:-$(identify -format %h "$1")}+$middle+0" +repage \
        txt:- | awk -F '[,:]' -v x="$middle" '
            NR > 1 { white[$2] = ($0 ~ /#FFFFFF/); last = $2 }
            END {
                y = last
                while (y >= 0 && !white[y]) y--
                while (y >= 0 && white[y]) y--
                bottom = y
                while (y >= 0 && !white[y]) y--
                if (y < 0) exit 1
                printf "%d %d\n", x, (y + 1 + bottom) / 2
            }'
}
