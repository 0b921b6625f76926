# shellcheck shell=bash
# What the tests of the Windows packages under Wine share, sourced by each: a work folder and a
# Wine prefix of their own, removed at the end; what every test through the X server shares
# (../x_session.sh); clicking in windows; starting the kiosk and closing it as a window manager
# does, with the program the test has set in `close_window`.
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
# shellcheck source=../x_session.sh
source "$(dirname "${BASH_SOURCE[0]}")/../x_session.sh"
report_name=windows

wineboot -i >/dev/null 2>&1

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
# Presses OK in the dialog $1 and waits until its window has gone. Its name is read first: a
# dialog can be gone before the click returns.
dismiss() {
    local width height name
    name=$(xdotool getwindowname "$1") && size_of "$1" || return 1
    click_in "$1" $((width / 2)) $((height - 20))
    no_window_named 10 "$name"
}
start_kiosk() {  # program (a Windows path), working folder, its arguments
    local program=$1 folder=$2
    shift 2
    (cd "$folder" && exec wine "$program" "$@" >"$work/out" 2>/dev/null) &
    kiosk_pid=$!
}
# A kiosk that does not end when its window is closed: so that the next start finds no window of
# this one.
end_kiosk() { wineserver -k; }
