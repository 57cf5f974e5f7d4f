#!/usr/bin/env bash
# Installs what is missing, builds the optimised program and starts it on
# the demo installation (made by the fixture generator under build/demo).
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.ccache}"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORTAN_TESTS=OFF -DVORTAN_BENCH=OFF >/dev/null
cmake --build build/release -j "$(nproc)" --target vortan
demo="$PWD/build/demo"
python3 tests/fixtures/gen.py demo "$demo"
cd "$demo"
exec "$OLDPWD/build/release/src/program/vortan" "$@"
