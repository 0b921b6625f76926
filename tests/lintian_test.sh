#!/usr/bin/env bash
# Debian's own check of packages, lintian, finds nothing in each .deb given: no error, warning,
# note (info) or pedantic tag. (Experimental tags, which lintian itself shows only on request,
# are left out.)
#
# Usage: lintian_test.sh DEB...
set -euo pipefail
failures=0
errors=$(mktemp)
trap 'rm -f "$errors"' EXIT
for deb in "$@"; do
    # The tags come on standard output; lintian fails only when it cannot check the package.
    # (On standard error it says so when it runs as root.)
    if ! tags=$(lintian --fail-on none --info --pedantic "$deb" 2>"$errors"); then
        echo "$(basename "$deb"): lintian cannot check it:"
        cat "$errors"
        failures=$((failures + 1))
    elif [[ -n $tags ]]; then
        echo "$(basename "$deb"): lintian reports:"
        echo "$tags"
        failures=$((failures + 1))
    else
        echo "$(basename "$deb"): lintian reports nothing"
    fi
done
exit $((failures > 0))
