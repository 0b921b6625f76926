#!/usr/bin/env bash
# Drives the real kiosk through the X server as a player and a window manager would, and checks
# that it ends cleanly: status 0 and nothing on standard error.
#
# Usage: kiosk_session_test.sh SCENARIO KIOSK CLOSE_WINDOW RESOURCES [WRAPPER...]
#   full               a miss, a hit, the popup closed early, a hit, the popup closing itself,
#                      then the main window closed
#   close-with-popup   the main window closed while a popup is open and its tick pending
#   popup-closed-by-wm a popup closed by the window manager; the kiosk then still answers
# WRAPPER runs the kiosk, for instance under valgrind; it must fail on what it finds.
set -uo pipefail
scenario=$1 kiosk=$2 close_window=$3 resources=$4
shift 4
work=$(mktemp -d)
kiosk_pid=
cleanup() {
    [[ -n $kiosk_pid ]] && kill "$kiosk_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAILED ($scenario): $*"
    echo "--- standard output"; cat "$work/out"
    echo "--- standard error"; cat "$work/err"
    exit 1
}

cp "$resources/in.txt" "$resources/brevolt.png" "$work/"
(cd "$work" && exec "$@" "$kiosk" >"$work/out" 2>"$work/err") &
kiosk_pid=$!

# shellcheck source=../x_session.sh
source "$(dirname "${BASH_SOURCE[0]}")/../x_session.sh"

main=$(window_named 60 'Velkorand Escaperoom') || fail "no main window"
sleep 0.5
find_fields "$main" || fail "the main window's widgets"

hit() {
    search "Anna de Vries" "Nederland"
    window_named 30 Resultaat || fail "no popup for a hit"
}

case $scenario in
full)
    search "Niemand" "Nergensland"
    sleep 1
    no_window_named 1 Resultaat || fail "a popup for a miss"
    popup=$(hit)
    sleep 1.5
    close_popup_with_its_button "$popup" || fail "the popup's button did not close it"
    hit >/dev/null
    no_window_named 30 Resultaat || fail "the popup did not close itself"
    ;;
close-with-popup)
    hit >/dev/null
    sleep 1.5
    ;;
popup-closed-by-wm)
    popup=$(hit)
    "$close_window" "$popup"
    no_window_named 10 Resultaat || fail "the popup ignored the window manager"
    # The kiosk still answers: the next hit opens a popup.
    popup=$(hit)
    "$close_window" "$popup"
    no_window_named 10 Resultaat || fail "the second popup ignored the window manager"
    ;;
*)
    fail "unknown scenario"
    ;;
esac

"$close_window" "$main"
for _ in $(seq 600); do
    kill -0 "$kiosk_pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$kiosk_pid" 2>/dev/null && fail "the kiosk did not end when its window was closed"
wait "$kiosk_pid"
status=$?
kiosk_pid=
((status == 0)) || fail "exit status $status"
[[ -s $work/err ]] && fail "output on standard error"
echo "$scenario: ended cleanly"
