#!/usr/bin/env bash
# Runs a cross-built test program under Wine in a Wine prefix of its own, with the compiler's
# run-time DLLs and those of the Windows libraries (the prefix `scripts/bundled-libraries
# windows` made) on its path; ends with the program's status.
#
# Usage: run_under_wine.sh PROGRAM LIBRARY_PREFIX [ARGUMENT...]
set -uo pipefail
program=$1 libraries=$2
shift 2
export WINEPREFIX
WINEPREFIX=$(mktemp -d)
export WINEDEBUG=-all
trap 'wineserver -k 2>/dev/null; rm -rf "$WINEPREFIX"' EXIT

windows_path() { local path=$1; echo "Z:${path//\//\\}"; }
compiler=x86_64-w64-mingw32-g++-posix
runtime=$(dirname "$(realpath "$($compiler -print-file-name=libstdc++-6.dll)")")
threads=$(dirname "$(realpath "$($compiler -print-file-name=libwinpthread-1.dll)")")
export WINEPATH
WINEPATH="$(windows_path "$runtime");$(windows_path "$threads");$(windows_path "$libraries/bin")"

wineboot -i >/dev/null 2>&1
wine "$program" "$@"
