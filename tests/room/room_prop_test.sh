#!/usr/bin/env bash
# The kiosk as a prop of the room, against a real broker: Mosquitto started here on 127.0.0.1 at
# free ports with a configuration of its own, and its clients as the room's controller. A game
# played by clicks and its searches seen at the broker; the retained status, the last will when
# the kiosk is killed and the goodbye when it is closed; hints and a reset sent with
# mosquitto_pub and read from the screen; hostile commands and a flood; the broker stopped
# mid-game and started again, and the waits between tries that start again at 1 s only after a
# connection that lasted; no broker at the start; a wrong password; TLS, and each way it fails;
# a port that never answers, and a broker that freezes; unusable settings, each refused with its
# fix, and hostile text in them shown escaped in the log; two kiosks with their own topics on
# one broker, and two given the same topic.
#
# Usage: room_prop_test.sh KIOSK CLOSE_WINDOW RESOURCES
set -uo pipefail
kiosk=$1 close_window=$2 resources=$3
report_name="room prop"
work=$(mktemp -d)
kiosk_pid=
listener_pid=
silent_pid=
older_pid=
# shellcheck source=../x_session.sh
source "$(dirname "${BASH_SOURCE[0]}")/../x_session.sh"
cleanup() {
    for process in "$kiosk_pid" "$listener_pid" "$silent_pid" "$older_pid"; do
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
check "a hint without \"seconds\" stays 30 s" wait_for 3 logged "Room command: hint for 30 s"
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
check "the first field takes the keys" wait_for 10 eval 'contains "$(text_in "$main")" "Anna de Vries"'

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
command '{"command": "open\u202ekcol"}'
check "a direction character from a message is shown escaped in the log" wait_for 3 logged \
    'Room command refused: unknown command "open\u202Ekcol"'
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
check "the game goes on meanwhile" wait_for 10 eval 'contains "$(text_in "$main")" "Geen match"'
check "the waits grow while it is away" wait_for 5 logged_like "; trying again in 2 s"
check "the broker starts again" start_broker
check "the kiosk is back within the growing waits" wait_for 15 status_is "$topic" \
    '{"online":true,"records":12}'
check "and says what it did not publish" wait_for 3 logged \
    "Searches not published while the broker was away: 1"
# Once the connection has lasted, a new loss is tried again after 1 s, not after the last wait.
sleep 11
stop_broker
check "after a connection that lasted, the waits start again at 1 s" wait_for 5 eval \
    '[[ $(grep "^Lost the room" "$work/out" | tail -n 1) == *"; trying again in 1 s" ]]'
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

# TLS with the room's CA, beside room.txt; and each way it fails, told apart.
cp "$work/tls/ca.pem" "$work/tls/other-ca.pem" "$work/"
tls_case() {  # what, what the log says, then the room settings
    local what=$1 line=$2
    shift 2
    room_settings "$@"
    start_prop
    check "$what" wait_for 10 logged_like "$line"
    close_and_expect_status_0 "$main"
}
tls_case "TLS with the room's CA beside room.txt connects" \
    "Connected to the room's broker 127.0.0.1:$tls_port" \
    "broker = 127.0.0.1" "port = $tls_port" "topic = $topic" "ca_file = ca.pem"
tls_case "a broker's certificate from another CA: said" \
    "The room's broker 127.0.0.1:$tls_port showed a certificate that the CA certificate $work/other-ca.pem does not vouch for (another CA's, or out of date): give the CA certificate that signed the broker's as ca_file; trying again in 1 s" \
    "broker = 127.0.0.1" "port = $tls_port" "topic = $topic" "ca_file = other-ca.pem"
tls_case "a certificate for another host name: said" \
    "The room's broker 127.0.0.1:$other_name_port showed a certificate made for another name than 127.0.0.1: give as broker the name or address its certificate has; trying again in 1 s" \
    "broker = 127.0.0.1" "port = $other_name_port" "topic = $topic" "ca_file = ca.pem"
tls_case "a port that speaks no TLS: said" \
    "The room's broker 127.0.0.1:$port speaks no TLS at port $port: give its TLS port (often 8883), or leave ca_file out for its plain port; trying again in 1 s" \
    "broker = 127.0.0.1" "port = $port" "topic = $topic" "ca_file = ca.pem"
tls_case "plain MQTT to the TLS port: the broker closes it before it takes the kiosk" \
    "The room's broker 127.0.0.1:$tls_port closed the connection before it took the kiosk: if that port takes TLS, give the broker's CA certificate as ca_file; trying again in 1 s" \
    "broker = 127.0.0.1" "port = $tls_port" "topic = $topic"
check "no TLS failure said as the library's \"A TLS error occurred\"" \
    not grep -q "A TLS error occurred" "$work/out"

# A broker that speaks MQTT 3.1.1 only, in front of the test's: asked again in its version
# (Mosquitto logs MQTT 3.1.1 as p2).
older_port=$(free_port)
"$(dirname "${BASH_SOURCE[0]}")/mqtt311_broker.py" "$older_port" "$port" &
older_pid=$!
sleep 0.3
room_settings "broker = 127.0.0.1" "port = $older_port" "topic = $topic"
start_prop
check "a broker of MQTT 3.1.1 only: connected to" wait_for 10 connected "$older_port"
check "  in MQTT 3.1.1, and without a refusal in the log" eval \
    'grep -q "as velkorand-kiosk/$topic (p2" "$work/broker.log" && ! logged_like "refused"'
check "  online" status_is "$topic" '{"online":true,"records":12}'
close_and_expect_status_0 "$main"
kill "$older_pid"
wait "$older_pid" 2>/dev/null
check "the kiosk speaks MQTT 5 to a broker that does" grep -q "as velkorand-kiosk/$topic (p5" \
    "$work/broker.log"

# A port that takes connections and never answers, and a broker that freezes: each noticed
# within the keepalive, here the shortest.
silent_port=$(free_port)
python3 -c 'import socket, sys, time
s = socket.socket(); s.bind(("127.0.0.1", int(sys.argv[1]))); s.listen(8); time.sleep(600)' \
    "$silent_port" &
silent_pid=$!
sleep 0.3
room_settings "broker = 127.0.0.1" "port = $silent_port" "topic = $topic" "keepalive = 5"
start_prop
check "a port that never answers: said after the keepalive" wait_for 10 logged \
    "No answer from the room's broker 127.0.0.1:$silent_port within 5 s: check that the port is the broker's MQTT port; trying again in 1 s"
close_and_expect_status_0 "$main"
kill "$silent_pid"
wait "$silent_pid" 2>/dev/null
room_settings "broker = 127.0.0.1" "port = $port" "topic = $topic" "keepalive = 5"
start_prop
wait_for 10 connected "$port"
kill -STOP "$broker_pid"
check "a frozen broker: noticed within twice the keepalive" wait_for 15 logged_like \
    "Lost the room's broker 127.0.0.1:$port: it gave no answer within 10 s; trying again in 1 s"
kill -CONT "$broker_pid"
check "and connected to again once it answers" wait_for 15 eval \
    '(($(grep -c "^Connected to the room" "$work/out") >= 2))'
close_and_expect_status_0 "$main"

# Settings the kiosk cannot use: said, and the kiosk plays without the broker.
room_settings "broker = 127.0.0.1" "brokr = 127.0.0.2" "port = 70000"
check "unusable settings: the kiosk starts anyway" start_prop
check "each problem in the log" eval 'logged "Room settings $work/room.txt, line 2: unknown key \"brokr\"" &&
    logged "Room settings $work/room.txt, line 3: port \"70000\" is no number from 1 to 65535" &&
    logged "Room settings not used: the kiosk plays without the room'"'"'s broker"'
check "and it connects to nothing" not wait_for 2 logged_like "broker 127.0.0.1"
close_and_expect_status_0 "$main"
openssl x509 -in "$work/ca.pem" -outform der -out "$work/ca.der"
mkdir -p "$work/certs"
settings_case() {  # what, what the log says, then the room settings
    local what=$1 line=$2
    shift 2
    room_settings "$@"
    start_prop
    check "$what" wait_for 5 logged "Room settings $work/room.txt, $line"
    check "  and the kiosk plays without the broker" \
        logged "Room settings not used: the kiosk plays without the room's broker"
    close_and_expect_status_0 "$main"
}
settings_case "a comment after the broker: refused with its fix" \
    "line 1: broker \"127.0.0.1 # the room's broker\" holds a comment: a comment goes on a line of its own, beginning with #" \
    "broker = 127.0.0.1 # the room's broker" "port = $port"
settings_case "a URL as the broker: refused with its fix" \
    "line 1: broker \"mqtt://127.0.0.1:$port\" is an address for a browser: give the host alone (\"broker = 127.0.0.1\"), and its port on a line \"port = \"" \
    "broker = mqtt://127.0.0.1:$port"
settings_case "a port after the broker's name: refused with its fix" \
    "line 1: broker \"127.0.0.1:$port\" holds a port: give it on a line of its own, \"broker = 127.0.0.1\" and \"port = $port\"" \
    "broker = 127.0.0.1:$port"
settings_case "the broker in quotes: refused with its fix" \
    "line 1: broker \"\"127.0.0.1\"\" is in quotes: write it without them" "broker = \"127.0.0.1\""
settings_case "a DER certificate as ca_file: said once, not tried" \
    "ca_file \"$work/ca.der\" is a DER certificate: give it in PEM form (Windows' export \"Base-64 encoded X.509\", or openssl x509 -inform der -in FILE -out ca.pem)" \
    "broker = 127.0.0.1" "port = $tls_port" "ca_file = ca.der"
settings_case "a text file as ca_file: said once" \
    "ca_file \"$work/room.txt\" is no PEM certificate: give the file that begins with -----BEGIN CERTIFICATE-----" \
    "broker = 127.0.0.1" "port = $tls_port" "ca_file = room.txt"
settings_case "a folder as ca_file: said once" \
    "ca_file \"$work/certs\" is a folder: give the CA certificate's file" \
    "broker = 127.0.0.1" "port = $tls_port" "ca_file = certs"
check "  and never tried" not logged_like "trying again"
# Text that would turn or break the log's lines is shown escaped: a topic that reverses what
# follows it, and Notepad's UTF-16 saved without its byte-order mark.
room_settings "broker = 127.0.0.1" "port = $port" "topic = room/$(printf '\342\200\256')eulb"
start_prop
check "a direction character from a setting is shown escaped in the log" wait_for 5 logged \
    "Room settings from $work/room.txt: broker 127.0.0.1, port $port, topic room/\\u202Eeulb"
close_and_expect_status_0 "$main"
printf 'broker = 127.0.0.1\r\n' | iconv -f UTF-8 -t UTF-16LE >"$work/room.txt"
start_prop
check "NUL bytes from UTF-16 without its byte-order mark are shown escaped" wait_for 5 logged_like \
    "Room settings $work/room.txt, line 1: unknown key \"b\\u0000r\\u0000o\\u0000k\\u0000e\\u0000r"
check "  and no NUL byte reaches the log" not grep -qaP '\x00' "$work/out"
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

# Two kiosks given the same topic: one says so once and stays off the broker, the other keeps it.
room_settings "broker = 127.0.0.1" "port = $port" "topic = room/copied/kiosk"
start_prop
first_pid=$kiosk_pid first_main=$main
wait_for 10 connected "$port"
cp -r "$work" "$work.copy" 2>/dev/null
first=$work
work="$work.copy"
start_kiosk_in_work "$kiosk" "$resources"
copy_window() {
    xdotool search --onlyvisible --name '^Velkorand Escaperoom$' | grep -vx "$first_main" | grep .
}
main=$(wait_for 10 copy_window && copy_window | head -n 1)
stays_off="give each kiosk its own topic in room.txt; this kiosk stays off the broker until it starts again"
one_stays_off() { (($(cat "$work/out" "$first/out" | grep -c "$stays_off") == 1)); }
check "two kiosks with one topic: one of them says so, naming the fix" wait_for 40 one_stays_off
check "  and a connection lost at once is no reason to try again after 1 s" \
    eval 'cat "$work/out" "$first/out" | grep -q "^Lost the room.*; trying again in 2 s"'
connections() { cat "$work/out" "$first/out" | grep -c "^Connected to the room"; }
before=$(connections)
sleep 5
check "  and they stop taking the connection from each other" test "$(connections)" -eq "$before"
check "  one of them is online" status_is room/copied/kiosk '{"online":true,"records":12}'
check "  and still, once the other says so" one_stays_off
close_and_expect_status_0 "$main"
rm -rf "$work"
work=$first kiosk_pid=$first_pid
close_and_expect_status_0 "$first_main"

echo
report
