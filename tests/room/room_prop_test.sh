#!/usr/bin/env bash
# The kiosk as a prop of the room, against a real broker: Mosquitto started here on 127.0.0.1 at
# free ports with a configuration of its own, and its clients as the room's controller. A game
# played by clicks and its searches seen at the broker; the retained status, the last will when
# the kiosk is killed and the goodbye when it is closed; hints and a reset sent with
# mosquitto_pub and read from the screen; hostile commands and a flood; the broker stopped
# mid-game and started again; no broker at the start; a wrong password; unusable settings; two
# kiosks with their own topics on one broker.
#
# Usage: room_prop_test.sh KIOSK CLOSE_WINDOW RESOURCES
set -uo pipefail
kiosk=$1 close_window=$2 resources=$3
report_name="room prop"
work=$(mktemp -d)
kiosk_pid=
listener_pid=
# shellcheck source=../x_session.sh
source "$(dirname "${BASH_SOURCE[0]}")/../x_session.sh"
cleanup() {
    for process in "$kiosk_pid" "$listener_pid"; do
        [[ -n $process ]] && kill -9 "$process" 2>/dev/null
    done
    stop_broker
    rm -rf "$work"
}
trap cleanup EXIT

# shellcheck source=test_broker.sh
source "$(dirname "${BASH_SOURCE[0]}")/test_broker.sh"
# What the room's controller sees: every message under the kiosk's topics, a line each.
listen() {  # topic prefix
    mosquitto_sub -h 127.0.0.1 -p "$port" -v -t "$1/#" >>"$work/seen" 2>/dev/null &
    listener_pid=$!
    sleep 0.3
}
stop_listening() { kill "$listener_pid" 2>/dev/null; wait "$listener_pid" 2>/dev/null; listener_pid=; }
status_is() { [[ $(retained_status "$1") == "$2" ]]; }
seen() { grep -qxF "$1" "$work/seen"; }
logged() { grep -qxF "$1" "$work/out"; }
logged_like() { grep -qF "$1" "$work/out"; }
command() { mosquitto_pub -h 127.0.0.1 -p "$port" -t "$topic/command" -m "$1"; }
searches_seen() { grep -c "^$topic/search " "$work/seen"; }
room_settings() { printf '%s\n' "$@" >"$work/room.txt"; }
# The window can show before all its widgets do on a slow machine (arm64 under emulation, beside
# other tests): they are waited for, and a last look says what showed.
start_prop() {
    start_kiosk_in_work "$kiosk" "$resources" "$@" &&
        { wait_for 10 find_fields "$main" || find_fields "$main"; }
}
connected() { logged "Connected to the room's broker 127.0.0.1:$1"; }
hint_text() { local hint; hint=$(window_named 5 Hint) && text_in "$hint"; }

check "the broker starts" start_broker
topic=room/blue/kiosk
room_settings "# the blue room" "broker = 127.0.0.1" "port = $port" "topic = $topic"
listen "$topic"
check "the kiosk starts with room settings" start_prop
check "it says where its settings came from" wait_for 5 logged \
    "Room settings from $work/room.txt: broker 127.0.0.1, port $port, topic $topic"
check "and that it is connected" wait_for 10 connected "$port"
check "its retained status: online, with the records it logged" \
    status_is "$topic" '{"online":true,"records":12}'

# A game by clicks: each search that reaches the match rule, as it used the texts.
search "  Anna de Vries " "nederland"
check "a hit's search at the broker, with the record's city and result" wait_for 3 seen \
    "$topic/search {\"name\":\"Anna de Vries\",\"country\":\"nederland\",\"found\":true,\"city\":\"Utrecht\",\"result\":\"Ga naar kamer 3 en zoek onder de blauwe lamp.\"}"
popup=$(window_named 5 Resultaat)
check "and its popup" test -n "$popup"
[[ -n $popup ]] && close_popup_with_its_button "$popup"
search "Niemand" "Nergensland"
check "a miss's search" wait_for 3 seen \
    "$topic/search {\"name\":\"Niemand\",\"country\":\"Nergensland\",\"found\":false}"
before=$(searches_seen)
search "" "Nederland"
warning=$(window_named 5 "Waarschuwing!")
check "an empty field's warning" test -n "$warning"
[[ -n $warning ]] && xdotool key --window "$warning" Return && no_window_named 5 "Waarschuwing!"
sleep 0.5
check "publishes nothing" test "$(searches_seen)" -eq "$before"

# The game master's hints, read from the screen.
command '{"command": "hint", "text": "Kijk onder de blauwe lamp", "seconds": 30}'
check "a hint shows its text over the form" wait_for 5 eval 'contains "$(hint_text)" "blauwe lamp"'
command '{"command": "hint", "text": "Zoek bij de klok"}'
sleep 1
hint_now=$(hint_text)
check "a second hint takes the first one's place" \
    eval 'contains "$hint_now" "klok" && ! contains "$hint_now" "lamp"'
check "one hint window" test "$(xdotool search --onlyvisible --name '^Hint$' | wc -l)" -eq 1
read -r hint_x hint_y _ < <(widgets_of "$(window_named 1 Hint)" | head -n 1)
[[ -n ${hint_x:-} ]] && click "$hint_x" "$hint_y"
check "a tap closes it" no_window_named 3 Hint
command '{"command": "hint", "text": "Even kort", "seconds": 2}'
check "a hint of 2 seconds shows" window_named 3 Hint
check "and closes by itself" no_window_named 4 Hint
check "each command in the log" logged "Room command: hint for 2 s"

# A reset: the kiosk as a new team finds it.
search "Anna de Vries" "Nederland"
check "a popup open before the reset" window_named 5 Resultaat
command '{"command": "hint", "text": "Nog een hint"}'
window_named 5 Hint >/dev/null
command '{"command": "reset"}'
check "the reset closes the popup" no_window_named 3 Resultaat
check "and the hint" no_window_named 3 Hint
fill "$name_x" "$name_y" "Half getypt"
search "Niemand" "Nergensland"
sleep 0.5
fill "$country_x" "$country_y" "Ook half"
command '{"command": "reset"}'
sleep 1
check "the fields and the status line empty" \
    eval 'screen=$(text_in "$main"); ! contains "$screen" "getypt" && ! contains "$screen" "half" && ! contains "$screen" "Geen match"'
xdotool type --delay 5 "Anna de Vries"
check "the first field takes the keys" wait_for 3 eval 'contains "$(text_in "$main")" "Anna de Vries"'

# Hostile commands: refused with a line in the log, or shown as the text they are.
command 'reset'
command '{"command": "open_lock"}'
command '{"command": "hint", "text": "a\u0007b"}'
command "{\"command\": \"hint\", \"text\": \"$(printf 'x%.0s' $(seq 1001))\"}"
command '{"command": "hint", "text": "x", "seconds": 0}'
check "no JSON: refused" wait_for 3 logged "Room command refused: no JSON object"
check "an unknown command: refused" logged "Room command refused: unknown command \"open_lock\""
check "control characters: refused" logged "Room command refused: a hint's text holds control characters"
check "a text too long: refused" \
    logged "Room command refused: a hint's text has 1001 characters, not 1 to 1000"
check "a time out of range: refused" \
    logged "Room command refused: a hint's \"seconds\" must be a whole number from 1 to 600"
command "{\"command\": \"hint\", \"text\": \"[exec touch $work/pwned] \$env(HOME)\"}"
check "text that looks like Tcl shows as text" wait_for 5 eval 'contains "$(hint_text)" "exec touch"'
check "and runs nothing" test ! -e "$work/pwned"
for i in $(seq 3000); do echo "{\"command\": \"hint\", \"text\": \"Vloed $i\", \"seconds\": 1}"; done |
    mosquitto_pub -h 127.0.0.1 -p "$port" -t "$topic/command" -l
# The flood is taken once the log stops growing.
log_still() { local lines; lines=$(wc -l <"$work/out"); sleep 1; (($(wc -l <"$work/out") == lines)); }
check "the flood is taken in" wait_for 60 log_still
command '{"command": "reset"}'
before=$(searches_seen)
search "Jan Jansen" "Nederland"
check "after a flood of 3000 hints the kiosk still plays" wait_for 10 eval \
    '(($(searches_seen) > before))'
popup=$(window_named 5 Resultaat) && close_popup_with_its_button "$popup"

# An orderly end says goodbye; a killed kiosk leaves its last will.
check "closed, the kiosk ends with status 0" close_and_expect_status_0 "$main"
check "with nothing on standard error" test ! -s "$work/err"
check "its status says offline" status_is "$topic" '{"online":false}'
start_prop
check "started again, online again" wait_for 10 status_is "$topic" '{"online":true,"records":12}'
kill -9 "$kiosk_pid"
wait "$kiosk_pid" 2>/dev/null
kiosk_pid=
check "killed, its last will says offline" wait_for 5 status_is "$topic" '{"online":false}'

# The broker away mid-game, and back.
start_prop
wait_for 10 connected "$port"
stop_listening
stop_broker
check "the broker gone, the log says so" wait_for 5 logged_like "Lost the room's broker 127.0.0.1:$port"
search "Niemand" "Nergensland"
check "the game goes on meanwhile" wait_for 3 eval 'contains "$(text_in "$main")" "Geen match"'
check "the broker starts again" start_broker
check "the kiosk is back within the growing waits" wait_for 15 status_is "$topic" \
    '{"online":true,"records":12}'
check "and says what it did not publish" wait_for 3 logged \
    "Searches not published while the broker was away: 1"
close_and_expect_status_0 "$main"

# No broker at the start: the kiosk starts as fast, and connects once one comes.
stop_broker
started=$(date +%s.%N)
start_prop
shown=$(date +%s.%N)
check "without a broker the window comes as fast ($(awk -v a="$started" -v b="$shown" 'BEGIN { printf "%.2f s", b - a }'))" \
    awk -v a="$started" -v b="$shown" 'BEGIN { exit !(b - a < 10) }'
check "the log says it cannot reach the broker" wait_for 3 logged \
    "Cannot reach the room's broker 127.0.0.1:$port: Connection refused; trying again in 1 s"
start_broker
check "a broker that comes is connected to" wait_for 15 connected "$port"
close_and_expect_status_0 "$main"

# A wrong password, then the right one.
room_settings "broker = 127.0.0.1" "port = $secure_port" "topic = $topic" "user = spelleider" \
    "password = fout"
start_prop
check "a wrong password: the broker's refusal in the log" wait_for 5 logged_like \
    "The room's broker 127.0.0.1:$secure_port refused the kiosk: Connection Refused: not authorised; trying again in"
check "and never the password" not grep -q fout "$work/out"
close_and_expect_status_0 "$main"
room_settings "broker = 127.0.0.1" "port = $secure_port" "topic = $topic" "user = spelleider" \
    "password = geheim"
start_prop
check "the right one connects" wait_for 5 connected "$secure_port"
check "and is never logged" not grep -q geheim "$work/out"
close_and_expect_status_0 "$main"

# Settings the kiosk cannot use: said, and the kiosk plays without the broker.
room_settings "broker = 127.0.0.1" "brokr = 127.0.0.2" "port = 70000"
check "unusable settings: the kiosk starts anyway" start_prop
check "each problem in the log" eval 'logged "Room settings $work/room.txt, line 2: unknown key \"brokr\"" &&
    logged "Room settings $work/room.txt, line 3: port \"70000\" is no number from 1 to 65535" &&
    logged "Room settings not used: the kiosk plays without the room'"'"'s broker"'
check "and it connects to nothing" not wait_for 2 logged_like "broker 127.0.0.1"
close_and_expect_status_0 "$main"

# Two kiosks with their own topics on one broker never disturb each other.
room_settings "broker = 127.0.0.1" "port = $port" "topic = room/red/kiosk"
start_prop
red_pid=$kiosk_pid red_main=$main
cp -r "$work" "$work.green" 2>/dev/null
second=$work
work="$work.green"
room_settings "broker = 127.0.0.1" "port = $port" "topic = room/green/kiosk"
start_kiosk_in_work "$kiosk" "$resources"
# Both windows have one title: the new one is the one that is not the first's.
green_window() {
    xdotool search --onlyvisible --name '^Velkorand Escaperoom$' | grep -vx "$red_main" | grep .
}
main=$(wait_for 10 green_window && green_window | head -n 1)
check "two kiosks: both online" wait_for 10 eval \
    'status_is room/red/kiosk "{\"online\":true,\"records\":12}" && status_is room/green/kiosk "{\"online\":true,\"records\":12}"'
sleep 3
check "neither drops the other" eval '! grep -q "Lost" "$work/out" "$second/out"'
close_and_expect_status_0 "$main"
rm -rf "$work"
work=$second kiosk_pid=$red_pid
check "the other still online" status_is room/red/kiosk '{"online":true,"records":12}'
close_and_expect_status_0 "$red_main"

echo
report
