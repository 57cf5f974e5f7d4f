#!/usr/bin/env bash
# The long load run beside the soak: six whole programs in one session over
# lossy, delayed links (2 % loss, 40 ms each way) for five minutes, outside
# CI. Builds the program and its test binary in the test tree and prints
# the run's message rate, latencies and sync points.
#   scripts/session_load.sh [BUILD_DIR [SECONDS]]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/test}"
seconds="${2:-300}"
ninja -C "$build" vortan program_test
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$PWD/tests/lsan.supp:print_suppressions=0}"
VORTAN_LOAD_SECONDS="$seconds" xvfb-run -a -s "-screen 0 1280x1024x24" \
  "$build/tests/program/program_test" --gtest_filter='SessionLoadProgram.*'
