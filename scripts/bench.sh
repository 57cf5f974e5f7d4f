#!/usr/bin/env bash
# Builds the benchmarks optimised and runs each (arguments go to every one).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORTAN_TESTS=OFF >/dev/null
cmake --build build/bench -j "$(nproc)"
for b in $(find build/bench/bench -type f -executable -name '*_bench' | sort); do
  echo "== $b"
  "$b" "$@"
done
