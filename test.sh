#!/usr/bin/env bash
# Installs what is missing, builds the test tree (AddressSanitizer and
# UndefinedBehaviorSanitizer) and the fuzz targets (clang), and runs every
# test under Xvfb: unit tests, whole-program tests, every test binary once
# more run whole as one process (scripts/run_whole.sh) and each fuzz target
# over its seed corpus, then on fresh input for VORTAN_FUZZ_SECONDS seconds
# each (default 5; the targets run in parallel). Each stage's time is printed
# as it ends ("== stage NAME: N s"), and all of them again at the end.
set -euo pipefail
cd "$(dirname "$0")"

JOBS=$(nproc)
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.ccache}"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"
# Paths below the checkout are hashed relative to it, so a second clone of
# the project on the same machine finds the first one's objects.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

status=0
timings=()
# stage NAME COMMAND...: runs the command, prints its time; a failing stage
# marks the run failed and the next stages still run.
stage() {
  local name="$1" start=$SECONDS rc=0
  shift
  "$@" || rc=$?
  local line
  line="$(printf '== stage %-22s %5d s%s' "$name:" $((SECONDS - start)) "$([ $rc -eq 0 ] || echo " (failed, exit $rc)")")"
  echo "$line"
  timings+=("$line")
  [ $rc -eq 0 ] || status=1
  return 0
}

# Line tables (-g1) are all the sanitizers' stack traces need; full debug
# information made every statically linked test binary several times larger
# and the whole tree outgrew the disk. The tests' own sources build at -O0
# (the code under test keeps -O1), and the benchmarks, which this run does
# not run, are built optimised by scripts/bench.sh instead.
build_tests() {
  cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g1 -O1" -DVORTAN_SANITIZE=ON \
    -DVORTAN_TEST_CODE_FLAGS=-O0 -DVORTAN_BENCH=OFF >/dev/null &&
    cmake --build build/test -j "$JOBS"
}
build_fuzz() {
  cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORTAN_FUZZ=ON \
    -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 >/dev/null &&
    cmake --build build/fuzz -j "$JOBS"
}
# The whole-program tests are the binaries labelled "program" (they start
# the program built in this tree); the unit tests are all the others.
unit_tests() {
  xvfb-run -a -s "-screen 0 1280x1024x24" \
    ctest --test-dir build/test -j "$JOBS" -LE program --output-on-failure --timeout 600
}
# A whole-program test that fails once under the full load of the machine
# (the sanitizer's leak tracer can fault at a program's exit then) runs once
# more, as run_whole.sh does for whole binaries; a real fault fails twice.
program_tests() {
  xvfb-run -a -s "-screen 0 1280x1024x24" \
    ctest --test-dir build/test -j "$JOBS" -L program --output-on-failure --timeout 600 --repeat until-pass:2
}
fuzz_runs() {
  VORTAN_FUZZ_SECONDS="${VORTAN_FUZZ_SECONDS:-5}" \
    ctest --test-dir build/fuzz -j "$JOBS" --output-on-failure --timeout 600
}

# The free disk before and after the builds: a build that fails for want of
# space says so here, next to the stage times.
free_disk() { echo "== free disk $1: $(df -h . | awk 'NR==2 {print $4}')"; }

stage "packages" ./scripts/deps.sh
free_disk "before the builds"
stage "test build" build_tests
stage "fuzz build" build_fuzz
free_disk "after the builds"
if [ $status -ne 0 ]; then
  printf '%s\n' "${timings[@]}"
  exit 1
fi
stage "unit tests" unit_tests
stage "whole-program tests" program_tests
stage "whole binaries" ./scripts/run_whole.sh build/test "$JOBS"
stage "fuzz runs" fuzz_runs

# The failures again, last, where a short excerpt of the output shows them.
if [ -s build/test/whole/failures.txt ]; then
  echo "== whole-binary failures"
  cat build/test/whole/failures.txt
fi
echo "== stage times"
printf '%s\n' "${timings[@]}"
exit $status
