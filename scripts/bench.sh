#!/usr/bin/env bash
# Builds and runs the benchmarks (optimised); arguments go to each benchmark program. Then it plays
# the main road with the run command's client and prints its peak memory. Every program runs even
# when one fails; the script then names the failed ones and exits non-zero.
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

# The client's peak memory over the main road (README's demonstration): the run command's
# release build under /usr/bin/time, against a back end of its own.
repo="$(pwd)"
road="$(mktemp -d)"
if (cd "$road" && env -u KOLVISA_SERVICE_URL -u KOLVISA_GAME_HOST KOLVISA_DEVSERVER_ARGS="--seed 7 --win-score 2" \
  KOLVISA_DEVSERVER_LOG="$road/devserver.log" KOLVISA_CLIENT_WRAPPER="/usr/bin/time -f %M,%e -o $road/peak" \
  bash "$repo/scripts/run.sh" --data-dir data --script "$repo/tests/fixtures/main-road.script") >"$road/road.log" 2>&1; then
  IFS=, read -r kb seconds < <(tail -n 1 "$road/peak")
  awk -v kb="$kb" -v s="$seconds" 'BEGIN { printf "main road: peak memory %.1f MB (maximum resident set size, %d kB), %.0f s\n", kb / 1024, kb, s }'
  rm -rf "$road"
else
  echo "bench.sh: the main road failed; its log is $road/road.log" >&2
  failed+=(main-road)
fi

if [ "${#failed[@]}" -gt 0 ]; then
  echo "bench.sh: failed: ${failed[*]}" >&2
  exit 1
fi
