#!/usr/bin/env bash
# Installs the tree `cmake --install` writes into a fresh folder and starts the kiosk from
# another folder: it must find its shipped records and logo in the tree, not in the working
# directory. Makes the .debs and checks what the kiosk's holds: its data file and logo as
# conffiles in /etc, its dependencies, its desktop entry; and lintian on both. The .deb installed
# with apt is tried in a clean root (tests/clean_roots/).
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# Starts the kiosk of one package tree from an unrelated folder and compares its log.
expect_started_from() {
    local what=$1 program=$2 resources=$3
    mkdir -p "$work/elsewhere"
    # The kiosk runs until its window is closed; two seconds are enough to start it.
    (cd "$work/elsewhere" && timeout 2 "$program" >"$work/log" 2>&1) || [[ $? -eq 124 ]]
    local expected="Using package directory: $resources
Looking for resource at: $resources/in.txt
File exists: True
Successfully opened file with encoding: utf-8
Loaded 12 entries from data file
Using package directory: $resources
Looking for resource at: $resources/brevolt.png
File exists: True"
    if [[ $(cat "$work/log") == "$expected" ]]; then
        echo "$what: started from its package"
    else
        echo "$what: unexpected log:"; cat "$work/log"
        failures=$((failures + 1))
    fi
    # The data check ships beside the kiosk and finds the shipped data file clean.
    if ! "$(dirname "$program")/velkorand-check" "$resources/in.txt" >/dev/null; then
        echo "$what: the data check fails on the shipped data file"
        failures=$((failures + 1))
    fi
}

cmake --install "$build" --prefix "$work/tree" --component kiosk >/dev/null
expect_started_from "install tree" "$work/tree/bin/velkorand-kiosk" \
    "$work/tree/share/velkorand-kiosk"

cpack --config "$build/CPackConfig.cmake" -B "$work/out" >/dev/null

deb=$(echo "$work"/out/velkorand-kiosk_*.deb)
# The data file and the logo are the operator's configuration, which dpkg keeps when changed.
contents=$(dpkg-deb -c "$deb" | awk '{ print $NF }')
for file in /etc/velkorand-kiosk/in.txt /etc/velkorand-kiosk/brevolt.png; do
    if ! grep -qx ".$file" <<<"$contents" || ! dpkg-deb -I "$deb" conffiles | grep -qx "$file"; then
        echo ".deb: $file is no conffile"
        failures=$((failures + 1))
    fi
done
# The machine's own page with its manual page, for the session to start.
for file in /usr/bin/velkorand-page /usr/share/man/man1/velkorand-page.1.gz; do
    if ! grep -qx ".$file" <<<"$contents"; then
        echo ".deb: no $file"
        failures=$((failures + 1))
    fi
done
if grep -q "^./usr/share/velkorand-kiosk" <<<"$contents"; then
    echo ".deb: still ships /usr/share/velkorand-kiosk"
    failures=$((failures + 1))
fi

# The run-time dependencies are computed from the binary, so the toolkit must be among them.
depends=$(dpkg-deb -f "$deb" Depends)
if [[ $depends != *libtk8.6* ]]; then
    echo ".deb: no toolkit among its dependencies: $depends"
    failures=$((failures + 1))
fi
dpkg-deb -x "$deb" "$work/deb"
# sed reads the whole guide: a reader that stops early would fail zcat's write, and the pipe.
if [[ $(zcat "$work/deb/usr/share/doc/velkorand-kiosk/operators.md.gz" | sed -n 1p) != \
    "# The Velkorand kiosk: a guide for operators" ]]; then
    echo ".deb: no operators' guide in /usr/share/doc/velkorand-kiosk"
    failures=$((failures + 1))
fi
desktop-file-validate "$work/deb/usr/share/applications/velkorand-kiosk.desktop" ||
    failures=$((failures + 1))
# Both .debs, the kiosk and its session.
"$(dirname "${BASH_SOURCE[0]}")/lintian_test.sh" "$work"/out/*.deb || failures=$((failures + 1))

exit $((failures > 0))
