#!/usr/bin/env bash
# Fails when a reply kind is named by its number or a REST path is copied outside the endpoint
# table (core/protocol/Constants.h): callers name ParserType::... and Constants::..., so a kind or
# a path changes in one place. Tests may spell the addresses they expect.
set -euo pipefail
cd "$(dirname "$0")/.."
table=core/protocol/Constants.h
folders=()
for folder in platform core ui net services social ranking table account modes table_room shop app; do
  [ -d "$folder" ] && folders+=("$folder")
done
status=0

# Every path template of the table, and its fixed start where that is specific enough.
mapfile -t paths < <(perl -0777 -ne 'print "$1\n" while /static constexpr Endpoint \w+\{\s*"([^"]+)"/g' "$table")
[ ${#paths[@]} -gt 0 ] || { echo "no endpoint paths found in $table" >&2; exit 1; }
for path in "${paths[@]}"; do
  start=${path%%[\{\?]*}
  needles=("\"$path\"")
  [ "$start" = "$path" ] || needles+=("\"$start")
  for needle in "${needles[@]}"; do
    [ ${#needle} -ge 10 ] || continue
    if hits=$(grep -rnF --include='*.cpp' --include='*.h' -- "$needle" "${folders[@]}" | grep -v "^$table:"); then
      echo "$hits"
      echo "  copies the endpoint path \"$path\": name its Constants:: endpoint instead" >&2
      status=1
    fi
  done
done

# A kind made from a number.
if hits=$(grep -rnE --include='*.cpp' --include='*.h' 'static_cast<(ParseManager::)?ParserType>|ParserType\(\s*[0-9]' "${folders[@]}"); then
  echo "$hits"
  echo "  names a reply kind by its number: name ParserType::... instead" >&2
  status=1
fi
exit $status
