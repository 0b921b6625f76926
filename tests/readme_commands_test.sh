#!/usr/bin/env bash
# Types the commands of the README and its guides as a newcomer and an operator would, in a
# fresh copy of the checkout with no build folder: `scripts/run` must build, install and open the
# kiosk with the shipped records; the operator's scripts/package-deb must give the .deb; and
# `scripts/screenshots` must retake both pictures. The rest of their commands are run by the
# suite itself (the tests, the benchmarks, the fuzzers, velkorand-check).
#
# Usage: readme_commands_test.sh SOURCE_DIR CLOSE_WINDOW
set -uo pipefail
source_dir=$1 close_window=$2
work=$(mktemp -d)
kiosk_pid=
cleanup() {
    [[ -n $kiosk_pid ]] && kill "$kiosk_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAILED: $*"
    for log in "$work"/*.log; do
        echo "--- $(basename "$log")"
        tail -n 40 "$log"
    done
    exit 1
}

# The checkout as a clone gives it: tracked and new files, no build folders.
clone="$work/clone"
# shellcheck source=copy_checkout.sh
source "$(dirname "${BASH_SOURCE[0]}")/copy_checkout.sh"
copy_checkout "$source_dir" "$clone" || fail "cannot copy the checkout"

# The first command: builds, installs into build/package and starts the kiosk there.
(cd "$clone" && exec scripts/run >"$work/run.log" 2>&1) &
kiosk_pid=$!
main=
for _ in $(seq 9000); do
    main=$(xdotool search --onlyvisible --name '^Velkorand Escaperoom$' 2>/dev/null | head -n 1)
    [[ -n $main ]] && break
    kill -0 "$kiosk_pid" 2>/dev/null || fail "scripts/run ended before the window appeared"
    sleep 0.1
done
[[ -n $main ]] || fail "no window \"Velkorand Escaperoom\" after 15 minutes"
grep -qx "Using package directory: $clone/build/package/share/velkorand-kiosk" "$work/run.log" ||
    fail "the kiosk did not read its files from its package"
grep -qx "Loaded 12 entries from data file" "$work/run.log" || fail "no count line of the shipped records"
"$close_window" "$main"
for _ in $(seq 100); do
    kill -0 "$kiosk_pid" 2>/dev/null || break
    sleep 0.1
done
wait "$kiosk_pid"
status=$?
kiosk_pid=
((status == 0)) || fail "scripts/run ended with status $status once the window was closed"
echo "scripts/run: built, opened the window with 12 records, ended with status 0"

# The operator's line for the .deb, in the same clone.
(cd "$clone" && scripts/package-deb) >"$work/operator.log" 2>&1 ||
    fail "the operator's scripts/package-deb failed"
release=$(. /etc/os-release && echo "$VERSION_ID")
package="$clone/build-deb/package"
for deb in "velkorand-kiosk_1.0.0+deb${release}_amd64.deb" \
    "velkorand-kiosk-session_1.0.0+deb${release}_all.deb"; do
    [[ -s $package/$deb ]] || fail "scripts/package-deb wrote no $deb"
done
(cd "$package" && sha256sum --quiet -c SHA256SUMS) || fail "the .debs do not match the SHA256SUMS beside them"
echo "scripts/package-deb: the .debs for Debian $release written, their SHA256SUMS beside them"

# The screenshots, from the build the first command made.
rm -f "$clone/docs/main-window.png" "$clone/docs/popup.png"
(cd "$clone" && scripts/screenshots) >"$work/screenshots.log" 2>&1 || fail "scripts/screenshots failed"
for picture in main-window.png popup.png; do
    [[ -s $clone/docs/$picture ]] || fail "scripts/screenshots wrote no $picture"
done
echo "scripts/screenshots: both pictures written"
