#!/usr/bin/env bash
# Builds and runs the benchmarks (optimised); arguments go to each benchmark program. Every program
# runs even when one fails; the script then names the failed ones and exits non-zero.
set -euo pipefail
cd "$(dirname "$0")/.."
# The machine is shared with other builds; KOLVISA_BENCH_JOBS overrides.
jobs=${KOLVISA_BENCH_JOBS:-$(( $(nproc) < 8 ? $(nproc) : 8 ))}
bash scripts/install-deps.sh >&2
cmake -S . -B build/bench -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Release -DKOLVISA_TESTS=OFF -DKOLVISA_BENCH=ON \
  -DKOLVISA_WERROR=ON >/dev/null
cmake --build build/bench -j "$jobs" >&2
failed=()
for b in build/bench/bench/*_bench; do
  rc=0
  "$b" "$@" || rc=$?
  if [ "$rc" -ne 0 ]; then
    echo "bench.sh: $(basename "$b") failed (exit $rc)" >&2
    failed+=("$(basename "$b")")
  fi
done
if [ "${#failed[@]}" -gt 0 ]; then
  echo "bench.sh: failed: ${failed[*]}" >&2
  exit 1
fi
