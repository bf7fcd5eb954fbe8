#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Which runs to 64 without the ordering have no known answer: a survey of all
# 64 start squares with and without the dead-end test, limited to FIRST
# forward attempts each, then a second pass over the runs it stopped, limited
# to SECOND. Prints, in Markdown, the runs the second pass answered and the
# ones it stopped with the highest step each reached, from the surveys' own
# CSV, which it keeps beside the list (OUT.first.csv, OUT.second.csv).
#
#   tools/unanswered_runs.sh [OUT]     OUT defaults to unanswered
#
# Environment: CLI (default build/parcours-cli), FIRST (default 1e10),
# SECOND (default 1e11), THREADS (passed as --threads when set). The default
# limits take hours on a few cores: a few minutes for the first pass and up
# to two for each run of the second on 15 threads.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

cli=${CLI:-build/parcours-cli}
first=${FIRST:-1e10}
second=${SECOND:-1e11}
out=${1:-unanswered}
[ -x "$cli" ] || {
  echo "no $cli: build it first" >&2
  exit 2
}
extra=()
[ -z "${THREADS:-}" ] || extra=(--threads "$THREADS")

# The survey's status is 3 when its limit stopped a run, which is expected.
survey() {
  local rc=0
  "$cli" --target 64 --ordering off --quiet --csv "${extra[@]}" "$@" || rc=$?
  [ "$rc" -eq 0 ] || [ "$rc" -eq 3 ] || {
    echo "$cli stopped with status $rc" >&2
    exit 1
  }
}

survey --start all --detection both --max-attempts "$first" > "$out.first.csv"

# The stopped runs of a CSV (column 10) with the given detection (column 4).
stopped_starts() {
  awk -F, -v d="$2" 'NR > 1 && $4 == d && $10 == "true" { printf "%s%s", sep, $1; sep = "," }' "$1"
}
{
  head -n 1 "$out.first.csv"
  for detection in false true; do
    starts=$(stopped_starts "$out.first.csv" "$detection")
    [ -n "$starts" ] || continue
    option=off
    [ "$detection" = false ] || option=on
    survey --start "$starts" --detection "$option" --max-attempts "$second" | tail -n +2
  done
} > "$out.second.csv"

left_first=$(awk -F, 'NR > 1 && $10 == "true"' "$out.first.csv" | wc -l)
answered=$(awk -F, 'NR > 1 && $10 == "false"' "$out.second.csv" | wc -l)
left=$(awk -F, 'NR > 1 && $10 == "true"' "$out.second.csv" | wc -l)
name() { if [ "$1" = true ]; then echo "with the dead-end test"; else echo "plain"; fi; }
{
  echo "The first pass (--max-attempts $first) left $left_first runs without an answer;"
  echo "the second (--max-attempts $second) answered $answered of them:"
  echo
  echo "| run | forward attempts | backward | seconds |"
  echo "|---|---:|---:|---:|"
  awk -F, 'NR > 1 && $10 == "false" {
    printf "| %s %s | %s | %s | %s |\n", $1, ($4 == "true" ? "with the dead-end test" : "plain"), $7, $8, $11 }' \
    "$out.second.csv"
  echo
  echo "and leaves these $left without a known answer, with the highest step each reached:"
  echo
  for detection in false true; do
    runs=$(awk -F, -v d="$detection" 'NR > 1 && $4 == d && $10 == "true" {
      printf "%s%s %s", sep, $1, $9; sep = ", " }' "$out.second.csv")
    count=$(awk -F, -v d="$detection" 'NR > 1 && $4 == d && $10 == "true"' "$out.second.csv" | wc -l)
    [ "$count" -eq 0 ] || echo "- $(name "$detection") ($count): $runs."
  done
} | tee "$out.md"
