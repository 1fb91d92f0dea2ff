#!/usr/bin/env bash
# Compiler launcher of the warnings-only build (KOLVISA_WARNINGS_ONLY): the arguments are a
# compile command, run with -fsyntax-only instead of -c; an empty object stands for the one not
# written. A precompiled header (-x c++-header) is compiled as asked.
set -euo pipefail
# The precompiled header is written for real, as the checks of every other file read it.
for arg in "$@"; do
  if [ "$arg" = "c++-header" ]; then exec "$@"; fi
done
out=""
args=()
while [ $# -gt 0 ]; do
  case "$1" in
    -o) out="$2"; shift 2 ;;
    -c) shift ;;
    *) args+=("$1"); shift ;;
  esac
done
"${args[@]}" -fsyntax-only
: > "$out"
