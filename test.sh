#!/usr/bin/env bash
# Installs what is missing, builds the test tree (AddressSanitizer and
# UndefinedBehaviorSanitizer) and the fuzz targets (clang), and runs every
# test under Xvfb: unit tests, whole-program tests and each fuzz target over
# its seed corpus, then on fresh input for VORTAN_FUZZ_SECONDS seconds each
# (default 5; the targets run in parallel).
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh

JOBS=$(nproc)
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.ccache}"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DVORTAN_SANITIZE=ON >/dev/null
cmake --build build/test -j "$JOBS"

cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORTAN_FUZZ=ON \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 >/dev/null
cmake --build build/fuzz -j "$JOBS"

status=0
xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --test-dir build/test -j "$JOBS" --output-on-failure --timeout 600 || status=1
VORTAN_FUZZ_SECONDS="${VORTAN_FUZZ_SECONDS:-5}" \
  ctest --test-dir build/fuzz -j "$JOBS" --output-on-failure --timeout 600 || status=1
exit $status
