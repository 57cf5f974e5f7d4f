#!/usr/bin/env bash
# Builds the benchmarks optimised and runs each (arguments go to every one).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORTAN_TESTS=OFF >/dev/null
cmake --build build/bench -j "$(nproc)"
# Medians of three repetitions, every benchmark beside its baseline in the
# same run; the ratios of the speed goals are printed at the end.
out=build/bench/results
mkdir -p "$out"
for b in $(find build/bench/bench -type f -executable -name '*_bench' | sort); do
  echo "== $b"
  "$b" --benchmark_repetitions=3 --benchmark_report_aggregates_only=true \
    --benchmark_out="$out/$(basename "$b").json" --benchmark_out_format=json "$@"
done
python3 scripts/bench_ratios.py "$out"/*.json
