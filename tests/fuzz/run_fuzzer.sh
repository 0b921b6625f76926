#!/usr/bin/env bash
# Runs a libFuzzer target for a bounded time from its seed corpus, keeping what it learns in a
# temporary folder; a crash, a hang or a sanitizer report fails the run and leaves the input
# that caused it in the working folder as crash-*, timeout-* or leak-*.
set -euo pipefail
fuzzer=$1 seeds=$2 seconds=$3
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
exec "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    "$corpus" "$seeds"
