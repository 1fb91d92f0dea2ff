#!/usr/bin/env bash
# Builds everything with clang, AddressSanitizer and UndefinedBehaviorSanitizer (and libFuzzer's
# coverage, so the fuzz targets link the same objects) and runs every test. Beside the tests: GCC
# checks its warnings on the game's code without generating any, the thread-starting tests build
# for ThreadSanitizer (they run once the tests are done), and the reply and frame fuzzers run for a
# minute. Prints how long each phase took.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
logs=build/logs
phases=()

now() { echo "$EPOCHREALTIME"; }
# note NAME START [REMARK]: notes a phase that began at START and ends now.
note() {
  phases+=("$(awk -v n="$1" -v s="$2" -v e="$(now)" -v r="${3:-}" 'BEGIN { printf "%-34s %7.1f s  %s", n, e - s, r }')")
}
# phase NAME COMMAND...: runs the command and notes its time.
phase() {
  local name=$1 start
  shift
  start=$(now)
  "$@"
  note "$name" "$start"
}
run_start=$(now)
# Whatever ends the run, no background build or fuzzer outlives it.
trap 'kill $(jobs -p) 2>/dev/null || true' EXIT

phase "install" bash scripts/install-deps.sh
phase "protocol names (kinds, paths)" bash scripts/check-protocol.sh
mkdir -p "$logs"

# A C++ file that clang-format would change fails the run before anything is built; formatting
# differs between clang-format versions, and the tree is formatted by Debian's version 14.
format_check() {
  local files=() out status=0
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -d '' files < <(git ls-files -z -- '*.cpp' '*.h')
  else
    mapfile -d '' files < <(find . \( -path ./build -o -path ./.git \) -prune -o -type f \( -name '*.cpp' -o -name '*.h' \) -print0)
  fi
  # A tracked file deleted in the working tree is not there to check.
  out=$(for f in "${files[@]}"; do if [ -f "$f" ]; then printf '%s\0' "$f"; fi; done |
    xargs -0 -r -n 32 -P "$jobs" clang-format --dry-run -Werror 2>&1) || status=$?
  [ "$status" -eq 0 ] && return 0
  local unformatted=()
  mapfile -t unformatted < <(sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' \
    <<<"$out" | sort -u)
  if [ ${#unformatted[@]} -eq 0 ]; then
    head -50 <<<"$out" >&2
    echo "clang-format could not check the sources ($(clang-format --version))" >&2
  else
    echo "Not formatted as .clang-format says ($(clang-format --version)):" >&2
    printf '  %s\n' "${unformatted[@]}" >&2
    echo "Format them with: clang-format -i ${unformatted[*]}" >&2
  fi
  return 1
}
phase "format check (clang-format)" format_check

# The tests' sources are compiled by clang alone here, and a plain GCC build of them stops on two
# warnings that clang does not give; those are caught by their shape instead.
test_sources_check() {
  local hits status=0
  if hits=$(grep -rnE --include='*.cpp' --include='*.h' '^\s*(\} else )?if \(.*\) (EXPECT|ASSERT)_' tests); then
    echo "$hits"
    echo "  an expectation as the body of an if without braces: GCC warns (-Wdangling-else); add braces" >&2
    status=1
  fi
  if hits=$(grep -rnE --include='*.cpp' --include='*.h' '(TestParamInfo<[^>]*>|auto)& info\)' tests); then
    echo "$hits"
    echo "  a suite's name lambda with a parameter named info shadows GoogleTest's own under GCC: rename it" >&2
    status=1
  fi
  return $status
}
phase "tests' sources (GCC-only warnings)" test_sources_check

configure() {
  cmake -S . -B build/test -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DKOLVISA_TESTS=ON -DKOLVISA_SANITIZE=ON -DKOLVISA_SHARED_LIBS=ON \
    -DKOLVISA_FUZZ=ON -DKOLVISA_WERROR=ON >"$logs/configure-test.log"
  # GCC compiles nothing here but its checks: archives and binaries are empty files. The game, the
  # client and the development back end; the tests' own sources are clang's alone (-Werror too):
  # checking them would double the check, and a plain GCC build (KOLVISA_WERROR off) only shows
  # their warnings.
  cmake -S . -B build/warnings -G Ninja -DCMAKE_CXX_COMPILER=g++ -DCMAKE_BUILD_TYPE=None -DKOLVISA_TESTS=OFF \
    -DKOLVISA_WARNINGS_ONLY=ON -DKOLVISA_WERROR=ON >"$logs/configure-warnings.log"
  cmake -S . -B build/tsan -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DKOLVISA_TESTS=ON -DKOLVISA_TSAN=ON -DKOLVISA_SHARED_LIBS=ON \
    -DKOLVISA_WERROR=ON >"$logs/configure-tsan.log"
}
phase "configure" configure

phase "build (clang, ASan+UBSan)" cmake --build build/test -j "$jobs"

# Beside the tests, at the lowest priority so the tests keep their pace: GCC's warnings and the
# ThreadSanitizer build share the cores the tests leave idle. The fuzz minute takes two cores.
half=$(( (jobs + 1) / 2 ))
nice -n 19 cmake --build build/warnings -j "$half" >"$logs/gcc-warnings.log" 2>&1 &
warnings_pid=$!
warnings_start=$(now)

# The binaries whose own code starts threads: the game socket's managers, the services websocket's
# proxy and its ping thread, the HTTP, TCP and websocket clients against loopback servers, the
# platform's vendor thread, timer and main-thread posts, and the development back end's servers
# (docs/network.md: which binaries are left out, and why).
nice -n 19 cmake --build build/tsan -j "$(( jobs - half > 0 ? jobs - half : 1 ))" \
  --target net_thread_tests platform_net_tests platform_thread_tests devserver_tests >"$logs/tsan-build.log" 2>&1 &
tsan_build_pid=$!
tsan_build_start=$(now)

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1
fuzz_start=$(now)
# From its own folder, so its CTest logs are not the tests' own.
ctest --test-dir build/test/tests/fuzz --output-on-failure -j 2 -R 'FuzzerRunsWithoutFindings$' >"$logs/fuzz.log" 2>&1 &
fuzz_pid=$!

phase "tests" ctest --test-dir build/test --output-on-failure -j "$jobs" -E 'FuzzerRunsWithoutFindings$'

# await_build NAME PID START LOG MESSAGE: waits for a background build, notes its phase and, when it
# failed, prints its failed steps and MESSAGE and ends the run.
await_build() {
  local status=0
  wait "$2" || status=$?
  note "$1" "$3" "(beside the tests)"
  [ "$status" -eq 0 ] && return 0
  grep -B2 -A20 '^FAILED' "$4" | head -200
  echo "$5 (whole log: $4)" >&2
  exit 1
}
await_build "ThreadSanitizer build" "$tsan_build_pid" "$tsan_build_start" "$logs/tsan-build.log" \
  "The ThreadSanitizer build failed"
tsan_tests() {
  TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tests/tsan.supp" \
    ctest --test-dir build/tsan --output-on-failure -j "$jobs" \
    -R '^((ClientManagerTest|CommParseManagerTest|ReconnectionManagerTest|ConnectionHealthTest|GameDataRequestsTest|HttpTest|TcpSocketTest|SocketErrorTest|WebSocketTest|OpenWebSocket|Connectivity|GameServerTest|DevServerRestTest|ServicesSocketTest|ServicesServerTest|ServicesDevServerTest)\.|([A-Za-z]+/)?SocketProxy[A-Za-z]*Test\.|platform_thread_tests\.)'
}
phase "ThreadSanitizer tests" tsan_tests

await_build "GCC warnings (no code)" "$warnings_pid" "$warnings_start" "$logs/gcc-warnings.log" \
  "GCC reports warnings in our code"

fuzz_ok=0
wait "$fuzz_pid" || fuzz_ok=$?
note "fuzzing, both targets" "$fuzz_start" "(beside the tests)"
cat "$logs/fuzz.log"
[ "$fuzz_ok" -eq 0 ] || exit 1

note "whole run" "$run_start"
echo "---- phases on $jobs cores"
printf '%s\n' "${phases[@]}"
