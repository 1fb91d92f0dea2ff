#!/usr/bin/env bash
# Builds and runs the benchmarks (optimised); arguments go to each benchmark program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh >&2
cmake -S . -B build/bench -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Release -DKOLVISA_TESTS=OFF -DKOLVISA_BENCH=ON \
  -DKOLVISA_WERROR=ON >/dev/null
cmake --build build/bench -j "$(nproc)" >&2
for b in build/bench/bench/*_bench; do
  "$b" "$@"
done
