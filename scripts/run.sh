#!/usr/bin/env bash
# Builds the client (optimised, without tests, with clang like the tests) and runs it; arguments go
# to kolvisa. The build takes absolute paths, so the client runs in the caller's directory and
# relative --script, --screenshot and --data-dir paths are the caller's.
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$repo/scripts/install-deps.sh" >&2
cmake -S "$repo" -B "$repo/build/release" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Release \
  -DKOLVISA_TESTS=OFF >/dev/null
cmake --build "$repo/build/release" -j "$(nproc)" --target kolvisa >&2
exec "$repo/build/release/app/kolvisa" "$@"
