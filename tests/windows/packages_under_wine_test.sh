#!/usr/bin/env bash
# The Windows packages under Wine on the suite's X display, in a Wine prefix of their own:
# - the zip unpacked into a folder whose name has spaces, non-ASCII letters and "&", its kiosk
#   started from another folder: the log lines exactly, with Windows paths; the window's title
#   and size; a miss; a hit whose popup shows the record's text; "Sluiten"; the window closed
#   with status 0;
# - the same kiosk without in.txt beside it: the "Error" dialog, then the window;
# - without brevolt.png, and with an empty in.txt: the one warning, OK, then typing reaches the
#   fields (a hit and its popup at the main window's +50+50; a miss);
# - on a screen scaled to 150 % (LogPixels 144, a prefix of its own): the window at 1050x900,
#   the logo at 450x160, nothing cut off at the window's edges, a typed hit and its popup at +75+75;
# - the installer run silently, the installed kiosk started from a foreign working directory
#   and finding its files, then the uninstaller run silently, leaving nothing behind.
# Wine draws no window frame without a window manager, and Tk's widgets are no X windows of
# their own under Wine: the form is driven at fixed places in the main window, and what the
# kiosk shows is read from the screen by OCR (tesseract).
#
# Usage: packages_under_wine_test.sh ZIP SETUP CLOSE_WINDOW
set -uo pipefail
zip=$(realpath "$1") setup=$(realpath "$2") close_window=$(realpath "$3")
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
# The places of the main window's name field, country field and search button, as Tk lays them
# out under Wine: with the logo, without it, and with the logo on a screen at 144 DPI.
with_logo="375 188 375 265 313 356"
without_logo="375 37 375 113 313 205"
with_logo_at_144_dpi="545 279 545 388 453 523"
search() {  # main window, name, country[, layout]
    local places
    read -ra places <<<"${4:-$with_logo}"
    click_in "$1" "${places[0]}" "${places[1]}"
    xdotool key ctrl+slash BackSpace  # Tk's select-all, then away with it
    xdotool type --delay 30 "$2"
    click_in "$1" "${places[2]}" "${places[3]}"
    xdotool key ctrl+slash BackSpace
    xdotool type --delay 30 "$3"
    click_in "$1" "${places[4]}" "${places[5]}"
    xdotool mousemove 1200 1000
    sleep 1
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

# The zip, unpacked where the folder's name is hard on paths.
package="$work/Escaperoom Zoë & Łukasz"
mkdir "$work/unpacked" "$work/elsewhere"
(cd "$work/unpacked" && cmake -E tar xf "$zip")
mv "$work"/unpacked/velkorand-kiosk-*-win64 "$package"
windows_package="Z:${package//\//\\}"

start_kiosk "$windows_package\\velkorand-kiosk.exe" "$work/elsewhere"
if main=$(window_named 60 "Velkorand Escaperoom"); then
    sleep 1
    check "the zip's kiosk logs its package folder" log_is "$(good_start_log "$windows_package")"
    size_of "$main"
    check "the window is 700x600" test "${width}x$height" == 700x600
    search "$main" "Niemand" "Nergensland"
    check "a miss shows \"Geen match gevonden\"" \
        contains "$(text_in "$main" 700x150+0+380)" "Geen match gevonden"
    check "a miss opens no popup" no_window_named 1 Resultaat
    search "$main" "Anna de Vries" "Nederland"
    if popup=$(window_named 10 Resultaat); then
        sleep 1
        check "the popup shows the record's text" \
            contains "$(text_in "$popup")" "Ga naar kamer 3 en zoek onder de blauwe lamp."
        check "\"Sluiten\" closes the popup" close_popup "$popup"
    else
        check "a hit opens the popup" false
    fi
    check "the zip's kiosk ends with status 0" close_and_expect_status_0 "$main"
else
    check "the zip's kiosk opens its window" false
    cat "$work/out"
fi

# Without in.txt beside the program: the error dialog, then the window all the same.
mv "$package/in.txt" "$work/in.txt"
start_kiosk "$windows_package\\velkorand-kiosk.exe" "$work/elsewhere"
if dialog=$(window_named 60 Error); then
    sleep 1
    check "the dialog says the data file is missing" \
        contains "$(text_in "$dialog")" "Input file not found at"
    size_of "$dialog"
    click_in "$dialog" $((width / 2)) $((height - 20))  # its OK button
    check "OK closes the dialog" no_window_named 10 Error
    if main=$(window_named 30 "Velkorand Escaperoom"); then
        sleep 1
        expected=$(printf '%s\n' "Using package directory: $windows_package" \
            "Looking for resource at: $windows_package\\in.txt" "File exists: False" \
            "Input file not found at: $windows_package\\in.txt" \
            "Using package directory: $windows_package" \
            "Looking for resource at: $windows_package\\brevolt.png" "File exists: True")
        check "a missing data file is logged" log_is "$expected"
        check "the kiosk without data ends with status 0" close_and_expect_status_0 "$main"
    else
        check "the window opens after the dialog" false
    fi
else
    check "a missing data file shows the \"Error\" dialog" false
fi
mv "$work/in.txt" "$package/in.txt"

# One warning at start-up, dismissed with OK: the player's typing must reach the fields after it.
mv "$package/brevolt.png" "$work/brevolt.png"
start_kiosk "$windows_package\\velkorand-kiosk.exe" "$work/elsewhere"
if dialog=$(window_named 60 Waarschuwing) && dismiss "$dialog" &&
    main=$(window_named 30 "Velkorand Escaperoom"); then
    sleep 1
    search "$main" "Anna de Vries" "Nederland" "$without_logo"
    if popup=$(window_named 10 Resultaat); then
        check "without a logo, the popup opens at the main window's +50+50" \
            offset_is "$main" "$popup" 50
        sleep 1
        check "without a logo, the typed hit shows its record's text" \
            contains "$(text_in "$popup")" "Ga naar kamer 3 en zoek onder de blauwe lamp."
        close_popup "$popup"
    else
        check "after the logo's warning, typing reaches the fields and finds the record" false
    fi
    check "the kiosk without a logo ends with status 0" close_and_expect_status_0 "$main"
else
    check "without a logo: the warning, OK, the window" false
fi
mv "$work/brevolt.png" "$package/brevolt.png"

cp "$package/in.txt" "$work/in.txt"
: >"$package/in.txt"
start_kiosk "$windows_package\\velkorand-kiosk.exe" "$work/elsewhere"
if dialog=$(window_named 60 Waarschuwing) && dismiss "$dialog" &&
    main=$(window_named 30 "Velkorand Escaperoom"); then
    sleep 1
    search "$main" "Anna de Vries" "Nederland"
    # Typing that never reached the fields would bring the warning about empty fields instead.
    check "after the empty file's warning, typing reaches the fields" \
        contains "$(text_in "$main" 700x150+0+380)" "Geen match gevonden"
    check "an empty data file's kiosk ends with status 0" close_and_expect_status_0 "$main"
else
    check "an empty data file: the warning, OK, the window" false
fi
mv "$work/in.txt" "$package/in.txt"

# The installer, silently; the installed kiosk; the uninstaller, silently.
programs="$WINEPREFIX/drive_c/Program Files"
installed="$programs/Velkorand Kiosk"
shortcut="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Velkorand Escaperoom.lnk"
before=$(cd "$programs" && find . | sort)
wine "$setup" /S >/dev/null 2>&1
for _ in $(seq 300); do
    [[ -f $installed/uninstall.exe ]] && break
    sleep 0.2
done
check "the installer installs under Program Files" test -f "$installed/velkorand-kiosk.exe"
check "the installer makes the Start-menu entry" test -f "$shortcut"
start_kiosk 'C:\Program Files\Velkorand Kiosk\velkorand-kiosk.exe' "$work/elsewhere"
if main=$(window_named 60 "Velkorand Escaperoom"); then
    sleep 1
    check "the installed kiosk finds its files" \
        log_is "$(good_start_log 'C:\Program Files\Velkorand Kiosk')"
    check "the installed kiosk ends with status 0" close_and_expect_status_0 "$main"
else
    check "the installed kiosk opens its window" false
fi
wine 'C:\Program Files\Velkorand Kiosk\uninstall.exe' /S >/dev/null 2>&1
# The uninstaller runs on from a copy of itself; wait for it to have removed the folder.
for _ in $(seq 300); do
    [[ -e $installed ]] || break
    sleep 0.2
done
check "the uninstaller leaves nothing under Program Files" \
    test "$(cd "$programs" && find . | sort)" == "$before"
check "the uninstaller removes the Start-menu entry" test ! -e "$shortcut"
registry_entry_gone() {
    ! wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\VelkorandKiosk' \
        >/dev/null 2>&1
}
check "the uninstaller removes its registry entry" registry_entry_gone

# A screen scaled to 150 %, in a prefix of its own, with a logo of one flat colour to measure.
export WINEPREFIX="$work/prefix-144-dpi"
wineboot -i >/dev/null 2>&1
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f >/dev/null 2>&1
wineserver -w
cp "$package/brevolt.png" "$work/brevolt.png"
convert -size 200x80 xc:'#c00000' "$package/brevolt.png"
start_kiosk "$windows_package\\velkorand-kiosk.exe" "$work/elsewhere"
if main=$(window_named 60 "Velkorand Escaperoom"); then
    sleep 1
    size_of "$main"
    check "at 144 DPI the window is 1050x900" test "${width}x$height" == 1050x900
    import -window "$main" "$work/window.png"
    logo_size=$(convert "$work/window.png" -fill black +opaque '#c00000' -fill white \
        -opaque '#c00000' -trim -format '%wx%h' info:)
    check "at 144 DPI the logo is 450x160 (found $logo_size)" test "$logo_size" == 450x160
    colours_in() { convert "$work/window.png" -crop "$1" -format %k info:; }
    check "at 144 DPI nothing reaches the window's right edge" \
        test "$(colours_in 30x900+1020+0)" -eq 1
    check "at 144 DPI nothing reaches the window's bottom edge" \
        test "$(colours_in 1050x30+0+870)" -eq 1
    search "$main" "Anna de Vries" "Nederland" "$with_logo_at_144_dpi"
    if popup=$(window_named 10 Resultaat); then
        check "at 144 DPI the popup opens at the main window's +75+75" \
            offset_is "$main" "$popup" 75
        close_popup "$popup"
    else
        check "at 144 DPI a typed hit opens the popup" false
    fi
    check "the kiosk at 144 DPI ends with status 0" close_and_expect_status_0 "$main"
else
    check "the kiosk at 144 DPI opens its window" false
fi
mv "$work/brevolt.png" "$package/brevolt.png"

echo "windows: $passed passed, $failed failed"
((failed == 0))
