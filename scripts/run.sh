#!/usr/bin/env bash
# Builds the client (optimised, without tests, with clang like the tests) and runs it; arguments go
# to kolvisa.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh >&2
cmake -S . -B build/release -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Release -DKOLVISA_TESTS=OFF >/dev/null
cmake --build build/release -j "$(nproc)" --target kolvisa >&2
exec build/release/app/kolvisa "$@"
