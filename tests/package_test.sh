#!/usr/bin/env bash
# Makes the .tar.gz and the .deb, unpacks each (and the tree `cmake --install` writes) into a
# fresh folder and starts the kiosk from another folder: it must find its shipped records and
# logo in the package, not in the working directory. Checks the .deb's metadata on the way.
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

cpack --config "$build/CPackConfig.cmake" -G "TGZ;DEB" -B "$work/out" >/dev/null

mkdir "$work/tgz"
tar -xzf "$work"/out/velkorand-kiosk-*.tar.gz -C "$work/tgz"
tgz_root=$(echo "$work"/tgz/velkorand-kiosk-*)
expect_started_from ".tar.gz" "$tgz_root/bin/velkorand-kiosk" "$tgz_root/share/velkorand-kiosk"

deb=$(echo "$work"/out/velkorand-kiosk_*.deb)
dpkg-deb -x "$deb" "$work/deb"
expect_started_from ".deb" "$work/deb/usr/bin/velkorand-kiosk" "$work/deb/usr/share/velkorand-kiosk"

# The run-time dependencies are computed from the binary, so the toolkit must be among them.
depends=$(dpkg-deb -f "$deb" Depends)
if [[ $depends != *libtk8.6* ]]; then
    echo ".deb: no toolkit among its dependencies: $depends"
    failures=$((failures + 1))
fi
desktop-file-validate "$work/deb/usr/share/applications/velkorand-kiosk.desktop" ||
    failures=$((failures + 1))
if ! lintian --fail-on error "$deb" 2>/dev/null; then
    echo ".deb: lintian reports errors"
    failures=$((failures + 1))
fi

exit $((failures > 0))
