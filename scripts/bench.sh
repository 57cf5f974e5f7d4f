#!/usr/bin/env bash
# Builds the benchmarks optimised and runs each (arguments go to every one).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORTAN_TESTS=OFF >/dev/null
cmake --build build/bench -j "$(nproc)"
# Medians of three repetitions, every benchmark beside its baseline in the
# same run. The repetitions are interleaved at random, so a benchmark and its
# baseline see the same moments of the machine: run in a block, whichever
# runs first in its binary also takes the clock's ramp and the first touches
# of its pages. The ratios of the speed goals are printed at the end.
# The start-up benchmark opens a window: without a display, one of Xvfb's.
run=()
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
  run=(xvfb-run -a -s "-screen 0 1280x1024x24")
fi
out=build/bench/results
mkdir -p "$out"
# Every binary runs even when one before it failed; the failures are named
# after the table and make the script fail. A failed binary's old results
# file is removed first, so the table does not show figures it did not make.
failed=()
for b in $(find build/bench/bench -type f -executable -name '*_bench' | sort); do
  echo "== $b"
  json="$out/$(basename "$b").json"
  rm -f "$json"
  status=0
  "${run[@]}" "$b" --benchmark_repetitions=3 --benchmark_enable_random_interleaving=true \
    --benchmark_report_aggregates_only=true \
    --benchmark_out="$json" --benchmark_out_format=json "$@" || status=$?
  if [ "$status" -ne 0 ]; then
    echo "== $b failed (exit status $status)"
    failed+=("$b (exit status $status)")
    rm -f "$json"
  fi
done
python3 scripts/bench_ratios.py "$out"/*.json
if [ ${#failed[@]} -gt 0 ]; then
  echo "benchmark binaries that failed:"
  printf '  %s\n' "${failed[@]}"
  exit 1
fi
