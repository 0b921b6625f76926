#!/usr/bin/env bash
# Runs a test on an X display of its own that reports DPI dots per inch, as a laptop or a 4K
# kiosk screen with scaling does.
#
# Usage: on_a_scaled_display.sh [--screen WIDTHxHEIGHT] DPI COMMAND [ARGUMENT...]
set -euo pipefail
# Large enough for the window at 192 DPI, 1400x1200, with its popup beside it, and for a full
# 1920x1080 screen; or the size of a kiosk's screen.
screen=2000x1600
if [[ $1 == --screen ]]; then
    screen=$2
    shift 2
fi
dpi=$1
shift
display_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 "${screen}x24" -dpi "$dpi" -nolisten tcp -noreset 3>"$display_file" \
    2>/dev/null &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null || true; rm -f "$display_file"' EXIT
for _ in $(seq 100); do
    [[ -s $display_file ]] && break
    sleep 0.1
done
[[ -s $display_file ]] || { echo "Xvfb did not start" >&2; exit 1; }
DISPLAY=":$(head -n 1 "$display_file")" "$@"
