#!/usr/bin/env bash
# The Windows kiosk from its zip under Wine on the suite's X display:
# - unpacked into a folder whose name has spaces, non-ASCII letters and "&", started from
#   another folder: the log lines exactly, with Windows paths; the window's title and size; a
#   miss; a hit whose popup shows the record's text; "Sluiten"; the window closed with status 0;
# - without in.txt beside it: the "Error" dialog, then the window;
# - without brevolt.png, and with an empty in.txt: the one warning, OK, then typing reaches the
#   fields (a hit and its popup at the main window's +50+50; a miss);
# - with in.txt held open with no sharing by another program: "Error loading data: " and
#   Windows' text, in the log and the "Error" dialog, the window all the same; the data check
#   says the same and ends with status 2;
# - the data check on a file named with letters outside the system's code page;
# - on a screen scaled to 150 % (LogPixels 144, a prefix of its own): the window at 1050x900,
#   the logo at 450x160, nothing cut off at the window's edges, a typed hit and its popup at +75+75;
# - in kiosk mode (--kiosk): the window fills the screen, the warning and the popup show inside
#   it and take clicks.
#
# Usage: packages_under_wine_test.sh ZIP CLOSE_WINDOW HELPERS
# HELPERS is the folder of the cross-built test helpers (hold_file_open.exe).
set -uo pipefail
zip=$(realpath "$1") close_window=$(realpath "$2") helpers=$(realpath "$3")
# shellcheck source=wine_session.sh
source "$(dirname "${BASH_SOURCE[0]}")/wine_session.sh"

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
# The zip, unpacked where the folder's name is hard on paths.
package="$work/Escaperoom Zoë & Łukasz"
mkdir "$work/unpacked" "$work/elsewhere"
(cd "$work/unpacked" && cmake -E tar xf "$zip")
mv "$work"/unpacked/velkorand-kiosk-*-win64 "$package"
windows_package="Z:${package//\//\\}"

start_kiosk "$windows_package\\velkorand-kiosk.exe" "$work/elsewhere"
if main=$(window_named 60 "Velkorand Escaperoom"); then
    sleep 1
    check "the zip's kiosk logs its package folder" log_is "$(good_start_log "$windows_package" '\')"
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

# Kiosk mode: the window fills the screen; the warning and the popup are inside it, read from
# the screen, and answered by clicks. The first field has the keys: the texts are typed, Tab goes
# on to the country field and the button, space presses it.
start_kiosk "$windows_package\\velkorand-kiosk.exe" "$work/elsewhere" --kiosk
if main=$(window_named 60 "Velkorand Escaperoom"); then
    sleep 2
    size_of "$main"
    check "--kiosk fills the screen (${width}x$height)" \
        test "$width $height" == "$(xdotool getdisplaygeometry)"
    xdotool key Tab Tab space
    sleep 1
    check "the empty search's warning is no window of its own" no_window_named 1 'Waarschuwing!'
    check "it shows inside the kiosk's window" \
        contains "$(text_in "$main")" "Vul een naam en land in"
    import -window "$main" "$work/kiosk.png"
    ok=$(panel_ok "$work/kiosk.png")
    [[ -n $ok ]] && click_in "$main" $ok
    sleep 1
    check "a click on its OK answers it" not contains "$(text_in "$main")" "Vul een naam"
    xdotool type --delay 30 "Anna de Vries"
    xdotool key Tab && xdotool type --delay 30 "Nederland"
    xdotool key Tab space
    sleep 1
    check "a hit's popup is no window of its own" no_window_named 1 Resultaat
    import -window "$main" "$work/kiosk.png"
    read -r popup_width popup_height popup_x popup_y < <(colour_box "$work/kiosk.png" '#E6F7FF')
    check "it shows inside the kiosk's window, with the record's text" \
        contains "$(text_in "$main" "${popup_width}x${popup_height}+${popup_x}+${popup_y}")" \
        "Ga naar kamer 3"
    convert "$work/kiosk.png" -crop "${popup_width}x${popup_height}+${popup_x}+${popup_y}" \
        +repage "$work/popup.png"
    read -r button_width button_height button_x button_y < <(colour_box "$work/popup.png" '#4CAF50')
    click_in "$main" $((popup_x + button_x + button_width / 2)) $((popup_y + button_y + button_height / 2))
    sleep 0.5
    import -window "$main" "$work/kiosk.png"
    check "a click on Sluiten closes it at once" test "$(convert "$work/kiosk.png" -fill black \
        +opaque '#E6F7FF' -fill white -opaque '#E6F7FF' -format '%[fx:maxima]' info:)" == 0
    end_kiosk
    kiosk_pid=
else
    check "the kiosk in kiosk mode opens its window" false
fi

# Starts the kiosk with a data file it cannot load ($1 says how): the "Error" dialog with the
# log's failure line $3, of which OCR must read $4, OK, the window all the same, the log with
# "File exists: $2"; closed with status 0.
start_without_data() {
    start_kiosk "$windows_package\\velkorand-kiosk.exe" "$work/elsewhere"
    local dialog main
    if ! dialog=$(window_named 60 Error); then
        check "$1: the \"Error\" dialog" false
        return
    fi
    sleep 1
    check "$1: the dialog says \"$3\"" contains "$(text_in "$dialog")" "$4"
    check "$1: OK closes the dialog" dismiss "$dialog"
    if ! main=$(window_named 30 "Velkorand Escaperoom"); then
        check "$1: the window opens after the dialog" false
        return
    fi
    sleep 1
    check "$1: the log" log_is "$(printf '%s\n' "Using package directory: $windows_package" \
        "Looking for resource at: $windows_package\\in.txt" "File exists: $2" "$3" \
        "Using package directory: $windows_package" \
        "Looking for resource at: $windows_package\\brevolt.png" "File exists: True")"
    check "$1: the kiosk ends with status 0" close_and_expect_status_0 "$main"
}

# Without in.txt beside the program: the error dialog, then the window all the same.
mv "$package/in.txt" "$work/in.txt"
start_without_data "no data file" False "Input file not found at: $windows_package\\in.txt" \
    "Input file not found at"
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

# The data file held open with no sharing, as a spreadsheet holds the file it shows.
(exec wine "$helpers/hold_file_open.exe" "$windows_package\\in.txt" >"$work/holder" 2>&1) &
holder_pid=$!
for _ in $(seq 100); do
    grep -q holding "$work/holder" && break
    sleep 0.1
done
# The check's words for the failure, and Windows' own text in them.
(cd "$work/elsewhere" && wine "$windows_package\\velkorand-check.exe" \
    "$windows_package\\in.txt" >"$work/check" 2>&1)
check_status=$?
check_output=$(tr -d '\r' <"$work/check")
reason=${check_output#"velkorand-check: cannot read $windows_package\\in.txt: "}
check "the data check ends with status 2 on a locked data file" test "$check_status" -eq 2
check "the data check gives Windows' reason for a locked file ($check_output)" \
    test -n "$reason" -a "$reason" != "$check_output"
# Windows' reason is what the dialog must show: Wine 10's type sets "lo" so close that OCR
# reads "Error kading data".
start_without_data "a locked data file" True "Error loading data: $reason" "$reason"
kill "$holder_pid" 2>/dev/null
wait "$holder_pid" 2>/dev/null

# The data check on a file whose name Windows' code page has no letters for.
mkdir "$work/names"
cp "$package/in.txt" "$work/names/Łódź 漢字.txt"
check_output=$(cd "$work/names" && wine "$windows_package\\velkorand-check.exe" "Łódź 漢字.txt" 2>&1 |
    tr -d '\r')
check "the data check reads a file named \"Łódź 漢字.txt\"" test "$check_output" == \
    "$(printf '%s\n' "Łódź 漢字.txt: encoding utf-8" "Łódź 漢字.txt: 12 records, no findings")"

# The kiosk as a prop of the room under Wine, against a broker on the host's loopback.
# shellcheck source=../room/test_broker.sh
source "$(dirname "${BASH_SOURCE[0]}")/../room/test_broker.sh"
trap 'stop_broker; cleanup' EXIT
status_is() { [[ $(retained_status windows/kiosk) == "$1" ]]; }
check "a room's broker" start_broker
cp "$package/room.txt" "$work/room-as-shipped.txt"
printf 'broker = 127.0.0.1\r\nport = %s\r\ntopic = windows/kiosk\r\n' "$port" >"$package/room.txt"
mosquitto_sub -h 127.0.0.1 -p "$port" -t windows/kiosk/search -C 1 -W 60 >"$work/search" 2>&1 &
listener=$!
start_kiosk "$windows_package\\velkorand-kiosk.exe" "$work/elsewhere"
if main=$(window_named 60 "Velkorand Escaperoom"); then
    check "with the room settings of Notepad's line ends, online at the broker" wait_for 15 \
        status_is '{"online":true,"records":12}'
    search "$main" "Anna de Vries" "Nederland"
    wait "$listener"
    check "a typed search at the broker" grep -qxF \
        '{"name":"Anna de Vries","country":"Nederland","found":true,"city":"Utrecht","result":"Ga naar kamer 3 en zoek onder de blauwe lamp."}' \
        "$work/search"
    mosquitto_pub -h 127.0.0.1 -p "$port" -t windows/kiosk/command -m '{"command": "reset"}'
    check "the game master's reset closes the popup" no_window_named 5 Resultaat
    mosquitto_pub -h 127.0.0.1 -p "$port" -t windows/kiosk/command \
        -m '{"command": "hint", "text": "Kijk onder de blauwe lamp"}'
    if hint=$(window_named 10 Hint); then
        sleep 1
        check "a hint shows its text" contains "$(text_in "$hint")" "blauwe lamp"
    else
        check "a hint opens its window" false
    fi
    check "the kiosk ends with status 0" close_and_expect_status_0 "$main"
    check "and says offline" status_is '{"online":false}'
else
    check "the kiosk with room settings opens its window" false
    cat "$work/out"
fi
cp "$work/room-as-shipped.txt" "$package/room.txt"
stop_broker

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

report
