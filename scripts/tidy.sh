#!/usr/bin/env bash
# Runs clang-tidy with the checks of .clang-tidy over our sources, or over the files given, and
# fails on any finding. On demand only: the test command does not run it. The compile database
# comes from a build folder of its own (build/tidy), configured but never built: clang-tidy only
# needs the compile lines. KOLVISA_TIDY_JOBS sets the parallelism (default: every core).
#   bash scripts/tidy.sh                      # everything: the game, the platform, tests, benches
#   bash scripts/tidy.sh core/UserPrefs.cpp   # some files (a header stands for the source beside it)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=${KOLVISA_TIDY_JOBS:-$(nproc)}
db=build/tidy

bash scripts/install-deps.sh >&2
if ! command -v clang-tidy >/dev/null; then
  echo "clang-tidy is not installed (Debian: apt-get install clang-tidy)" >&2
  exit 1
fi
# Without the precompiled header each source is checked with exactly what it includes.
mkdir -p build
cmake -S . -B "$db" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DKOLVISA_TESTS=ON -DKOLVISA_BENCH=ON \
  -DKOLVISA_FUZZ=ON -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON >"$db.configure.log" 2>&1 ||
  { cat "$db.configure.log" >&2; exit 1; }

# Every source the build compiles, ours only.
mapfile -t known < <(grep -o '"file": "[^"]*"' "$db/compile_commands.json" | sed 's/^"file": "//; s/"$//' |
  grep "^$root/" | grep -v "^$root/build/" | sort -u)

files=()
if [ $# -eq 0 ]; then
  files=("${known[@]}")
else
  for arg in "$@"; do
    path=$(realpath -m "$arg")
    case $path in *.h) path=${path%.h}.cpp ;; esac
    # Not grep -q: it would stop reading early, and printf would fail on the closed pipe.
    if ! printf '%s\n' "${known[@]}" | grep -xF "$path" >/dev/null; then
      echo "not a source of the build: $arg" >&2
      exit 2
    fi
    files+=("$path")
  done
fi

echo "clang-tidy: ${#files[@]} files on $jobs cores" >&2
if command -v run-clang-tidy >/dev/null; then
  # run-clang-tidy takes patterns: each file is matched literally.
  patterns=()
  for f in "${files[@]}"; do patterns+=("^$(sed 's/[][\.*^$+?(){}|]/\\&/g' <<<"$f")\$"); done
  run-clang-tidy -p "$db" -j "$jobs" -quiet "${patterns[@]}"
else
  printf '%s\0' "${files[@]}" | xargs -0 -n 1 -P "$jobs" clang-tidy -p "$db" --quiet
fi
