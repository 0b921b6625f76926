#!/usr/bin/env bash
# Runs a command with a room's broker on 127.0.0.1, its port in KIOSK_BENCH_BROKER_PORT, its TLS
# port in KIOSK_BENCH_BROKER_TLS_PORT and the CA certificate of that in KIOSK_BENCH_CA_FILE: for
# the room's benchmarks.
#
# Usage: with_a_broker.sh COMMAND [ARGUMENT...]
set -uo pipefail
work=$(mktemp -d)
# shellcheck source=test_broker.sh
source "$(dirname "${BASH_SOURCE[0]}")/test_broker.sh"
trap 'stop_broker; rm -rf "$work"' EXIT
start_broker || { echo "the broker did not start:"; cat "$work/broker.log"; exit 1; }
KIOSK_BENCH_BROKER_PORT=$port KIOSK_BENCH_BROKER_TLS_PORT=$tls_port \
    KIOSK_BENCH_CA_FILE=$work/tls/ca.pem "$@"
