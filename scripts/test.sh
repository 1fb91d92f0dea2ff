#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and runs every test, then
# runs the reply and frame fuzzers for a minute and the game socket's tests under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)
cmake -S . -B build/test -G Ninja -DKOLVISA_TESTS=ON -DKOLVISA_SANITIZE=ON >/dev/null
cmake --build build/test -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build/test --output-on-failure -j "$jobs"
# The fuzzers need clang's libFuzzer: a build directory of their own, only the fuzz targets, and
# a bounded run over the seed corpus.
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DKOLVISA_TESTS=OFF -DKOLVISA_FUZZ=ON >/dev/null
cmake --build build/fuzz -j "$jobs" --target reply_fuzzer frame_fuzzer
ctest --test-dir build/fuzz --output-on-failure -j 2 -R 'FuzzerRunsWithoutFindings$'
# The game socket's threads under ThreadSanitizer: only the socket tests, in a build of their own.
cmake -S . -B build/tsan -G Ninja -DKOLVISA_TESTS=ON -DKOLVISA_TSAN=ON >/dev/null
cmake --build build/tsan -j "$jobs" --target net_tests
TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tests/tsan.supp" \
  ctest --test-dir build/tsan --output-on-failure -j "$jobs" -R '^(ClientManagerTest|CommParseManagerTest|ReconnectionManagerTest|ConnectionHealthTest|GameDataRequestsTest)\.'
