#!/usr/bin/env bash
# The long session soak: six session processes over lossy, delayed links
# (2 % loss, 40 ms each way) for three minutes, outside CI. Builds the soak
# in the test tree and prints each process's rates and round trips.
#   scripts/soak.sh [BUILD_DIR [SECONDS]]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/test}"
seconds="${2:-180}"
ninja -C "$build" session_soak session_peer
VORTAN_SOAK_SECONDS="$seconds" "$build/tests/net/session/soak/session_soak"
