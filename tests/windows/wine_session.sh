# What the tests of the Windows packages under Wine share, sourced by each: a work folder and a
# Wine prefix of their own, removed at the end; `check` and its count; finding, reading and
# clicking windows; starting the kiosk and closing it as a window manager does, with the program
# the test has set in `close_window`.
# Wine draws no window frame without a window manager, and Tk's widgets are no X windows of
# their own under Wine: forms are driven at fixed places in their window, and what the kiosk
# shows is read from the screen by OCR (tesseract) and ImageMagick.
work=$(mktemp -d)
export WINEPREFIX="$work/prefix" WINEDEBUG=-all
kiosk_pid=
cleanup() {
    [[ -n $kiosk_pid ]] && kill "$kiosk_pid" 2>/dev/null
    for prefix in "$work"/prefix*; do
        WINEPREFIX=$prefix wineserver -k 2>/dev/null
    done
    rm -rf "$work"
}
trap cleanup EXIT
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

wineboot -i >/dev/null 2>&1

# Waits up to $1 seconds for a visible window named exactly $2; prints its id.
window_named() {
    local id
    for _ in $(seq $(($1 * 10))); do
        id=$(xdotool search --onlyvisible --name "^$2\$" 2>/dev/null | head -n 1)
        [[ -n $id ]] && { echo "$id"; return 0; }
        sleep 0.1
    done
    return 1
}
no_window_named() {
    for _ in $(seq $(($1 * 10))); do
        [[ -z $(xdotool search --onlyvisible --name "^$2\$" 2>/dev/null) ]] && return 0
        sleep 0.1
    done
    return 1
}
# The text OCR reads in window $1, optionally cropped to $2 (WxH+X+Y), on one line. Enlarged,
# the dialog's small type reads reliably.
text_in() {
    import -window "$1" ${2:+-crop "$2"} "$work/screen.png" &&
        convert "$work/screen.png" -resize 300% "$work/screen.png" &&
        tesseract "$work/screen.png" - 2>/dev/null | tr '\n' ' '
}
contains() { [[ $1 == *"$2"* ]]; }
# The width and the height of window $1, into `width` and `height`.
size_of() {
    IFS=x read -r width height < <(xdotool getwindowgeometry "$1" | sed -n 's/.*Geometry: //p')
}
# Clicks at $2 $3 inside window $1. Wine misses a click that comes with the pointer's move.
click_in() {
    local X Y WIDTH HEIGHT WINDOW SCREEN
    eval "$(xdotool getwindowgeometry --shell "$1")"
    xdotool mousemove $((X + $2)) $((Y + $3))
    sleep 0.3
    xdotool click 1
    sleep 0.3
}
# Whether window $2 stands $3 pixels right of and below window $1.
offset_is() {
    local X Y WIDTH HEIGHT WINDOW SCREEN main_x main_y
    eval "$(xdotool getwindowgeometry --shell "$1")"
    main_x=$X main_y=$Y
    eval "$(xdotool getwindowgeometry --shell "$2")"
    [[ $((X - main_x)) -eq $3 && $((Y - main_y)) -eq $3 ]] ||
        { echo "at +$((X - main_x))+$((Y - main_y)) of the main window"; return 1; }
}
# Presses "Sluiten" in the popup $1 and waits until it has gone. Its grab keeps the main window
# from closing while it is open.
close_popup() {
    local width height
    size_of "$1"
    click_in "$1" $((width / 2)) $((height - 50))
    no_window_named 10 Resultaat
}
# Presses OK in the dialog $1 and waits until its window has gone.
dismiss() {
    local width height
    size_of "$1"
    click_in "$1" $((width / 2)) $((height - 20))
    no_window_named 10 "$(xdotool getwindowname "$1")"
}
start_kiosk() {  # program (a Windows path), working folder
    (cd "$2" && exec wine "$1" >"$work/out" 2>/dev/null) &
    kiosk_pid=$!
}
# Closes the main window $1 as a window manager does; the kiosk must end with status 0.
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
    if [[ $status -eq 124 ]]; then
        wineserver -k  # so that the next start finds no window of this one
    fi
    kiosk_pid=
    [[ $status -eq 0 ]] || { echo "status $status"; return 1; }
}
log_is() {
    local actual
    actual=$(tr -d '\r' <"$work/out")
    [[ $actual == "$1" ]] || { printf 'log:\n%s\nexpected:\n%s\n' "$actual" "$1"; return 1; }
}
good_start_log() {  # the package folder as Windows names it
    printf '%s\n' "Using package directory: $1" "Looking for resource at: $1\\in.txt" \
        "File exists: True" "Successfully opened file with encoding: utf-8" \
        "Loaded 12 entries from data file" "Using package directory: $1" \
        "Looking for resource at: $1\\brevolt.png" "File exists: True"
}

# The counts; fails when a check did.
report() {
    echo "windows: $passed passed, $failed failed"
    ((failed == 0))
}
