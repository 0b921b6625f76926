#!/usr/bin/env bash
# The data check as an operator runs it: its output, and its exit status for a clean file, a
# file with findings, a file that cannot be read, and --help.
set -uo pipefail
check=$1
shipped=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# Runs the check in `work` and compares its exit status and output (stdout and stderr).
expect() {
    local what=$1 status=$2 expected=$3
    shift 3
    local output actual
    output=$(cd "$work" && "$check" "$@" 2>&1)
    actual=$?
    if [[ $actual -ne $status || $output != "$expected" ]]; then
        echo "$what: status $actual (expected $status), output:"; echo "$output"
        failures=$((failures + 1))
    fi
}

cp "$shipped" "$work/in.txt"
expect "shipped data file, found by default" 0 "in.txt: encoding utf-8
in.txt: 12 records, no findings"

printf 'Anna,Nederland,Utrecht,Kamer 3\nJan Jansen,Nederland\nanna,NEDERLAND,Delft,Kamer 4\n' \
    >"$work/seeded.txt"
expect "findings" 1 "seeded.txt: encoding utf-8
seeded.txt:2: skipped: 2 fields, a record needs name, country, city and result
seeded.txt:3: never found: line 1 has the same name and country
seeded.txt: 2 records, 2 findings" seeded.txt

expect "missing file" 2 "velkorand-check: cannot read gone.txt: No such file or directory" gone.txt
mkdir "$work/folder"
expect "folder" 2 "velkorand-check: cannot read folder: Is a directory" folder

help=$(cd "$work" && "$check" --help)
if [[ $? -ne 0 || $help != Usage:* ]]; then
    echo "--help: no usage"; failures=$((failures + 1))
fi

exit $((failures > 0))
