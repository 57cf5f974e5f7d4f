#!/usr/bin/env bash
# Runs every test binary of a build tree whole, as one process each (CTest
# runs them one test at a time): a test that leaves the process context
# changed fails the tests after it only here. The binaries run in parallel,
# each on an X server of its own, from the folder CTest runs them in; the
# whole-program binaries run in a few shards (below).
#   scripts/run_whole.sh BUILD_DIR [JOBS]
# Each binary's output goes to BUILD_DIR/whole/NAME.log; a binary that fails
# runs once more (its first log kept as NAME.first.log) and fails only when
# the second run fails too. What failed is summed up in BUILD_DIR/whole/
# failures.txt; the last line reads "whole binaries: N passed, N failed", and
# the exit code is 1 when one failed.
set -uo pipefail

build="${1:?build folder}"
jobs="${2:-$(nproc)}"
build="$(cd "$build" && pwd)"
logs="$build/whole"
rm -rf "$logs"
mkdir -p "$logs"

run_one() {
  local index="$1" binary="$2" shard="$3" shards="$4" logs="$WHOLE_LOGS"
  local name start status seconds
  name="$(basename "$binary")"
  [ "$shards" -gt 1 ] && name="$name-$((shard + 1))of$shards"
  start=$(date +%s)
  run_binary "$index" "$binary" "$shard" "$shards" >"$logs/$name.log" 2>&1
  status=$?
  if [ $status -ne 0 ]; then
    # A binary that fails once under the full load of the machine runs once
    # more alone of its kind; a fault of the tests fails again, and the first
    # run's log stays beside the second for the report below.
    mv "$logs/$name.log" "$logs/$name.first.log"
    run_binary "$index" "$binary" "$shard" "$shards" >"$logs/$name.log" 2>&1
    local second=$?
    seconds=$(($(date +%s) - start))
    if [ $second -eq 0 ]; then
      echo "passed $name on its second run (${seconds} s; first run exit $status, log: $logs/$name.first.log)"
      return
    fi
    status=$second
  fi
  seconds=$(($(date +%s) - start))
  if [ $status -eq 0 ]; then
    echo "passed $name (${seconds} s)"
  else
    echo "FAILED $name (exit $status, ${seconds} s; log: $logs/$name.log)"
  fi
}
run_binary() {
  local index="$1" binary="$2" shard="$3" shards="$4"
  (cd "$(dirname "$binary")" &&
     GTEST_SHARD_INDEX=$shard GTEST_TOTAL_SHARDS=$shards \
     timeout "${VORTAN_WHOLE_TIMEOUT:-1800}" xvfb-run -a -n $((400 + 4 * index)) -s "-screen 0 1280x1024x24" "$binary")
}
export -f run_one run_binary
export WHOLE_LOGS="$logs"

# The whole-program binaries run longest: they start first, so that the
# others fill the gaps instead of leaving one long run at the end. Their
# tests each run the program in a process of its own and keep little in
# their own, and run one after another they would take several times as
# long as the rest together: each runs as VORTAN_WHOLE_PROGRAM_SHARDS
# processes (default 8, GoogleTest's shards), each process a share of its
# tests in a row. Each job gets X server numbers of its own to start from
# (xvfb-run -a races when many start at once from the same number).
program_shards="${VORTAN_WHOLE_PROGRAM_SHARDS:-8}"
mapfile -t binaries < <(find "$build/tests" -type f -name '*_test' -perm -u+x -printf '%f %p\n' |
  awk '{ print ($1 ~ /program_test$/ ? 0 : 1), $2 }' | sort | cut -d' ' -f2)
if [ ${#binaries[@]} -eq 0 ]; then
  echo "whole binaries: no test binary under $build/tests"
  exit 1
fi
runs=()
for binary in "${binaries[@]}"; do
  shards=1
  [[ "$(basename "$binary")" == *program_test ]] && shards=$program_shards
  for ((shard = 0; shard < shards; ++shard)); do runs+=("${#runs[@]} $binary $shard $shards"); done
done
results="$(printf '%s\n' "${runs[@]}" | xargs -P "$jobs" -L1 bash -c 'run_one "$1" "$2" "$3" "$4"' _)"
echo "$results" | sort
passed=$(grep -c '^passed' <<<"$results")
failed=$(grep -c '^FAILED' <<<"$results")
# What failed, also kept in a file that test.sh prints again at its end.
{
  for log in $(sed -n 's/.*log: \([^)]*\.log\)).*/\1/p' <<<"$results"); do
    echo "---- $log (failures and last lines)"
    grep -E '^\[  FAILED  \]|ERROR: AddressSanitizer|ERROR: LeakSanitizer|runtime error|Failure$|Tracer caught' "$log" | head -20
    tail -n 15 "$log"
  done
} >"$logs/failures.txt"
cat "$logs/failures.txt"
echo "whole binaries: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
