#!/usr/bin/env bash
# Installs the package into a fresh folder and starts it from another folder: it must find its
# resource files in the package, not in the working directory.
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake --install "$build" --prefix "$work/package" --component kiosk >/dev/null
mkdir "$work/elsewhere"
cd "$work/elsewhere"
# The kiosk runs until its window is closed; two seconds are enough to start it.
timeout 2 "$work/package/bin/velkorand-kiosk" >"$work/log" 2>&1 || [[ $? -eq 124 ]]

resources="$work/package/share/velkorand-kiosk"
expected="Using package directory: $resources
Looking for resource at: $resources/in.txt
File exists: True
Successfully opened file with encoding: utf-8
Loaded 12 entries from data file
Using package directory: $resources
Looking for resource at: $resources/brevolt.png
File exists: True"
if [[ $(cat "$work/log") != "$expected" ]]; then
    echo "unexpected log:"; cat "$work/log"
    exit 1
fi
echo "package log as expected"
