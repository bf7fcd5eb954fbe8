#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Times one run of the companion command on all threads against one thread,
# and against what the machine itself gives: the same run on one thread,
# started once per processor at the same time. Prints a line per round:
#
#   alone      the run on one thread, by itself (the mean of one before and
#              one after the round)
#   together   the median of the one-thread runs started all at once
#   cap        the speed-up a perfect share would get on this machine now:
#              alone times the sum, over the runs started at once, of 1/time
#   shared     the run on all threads (the median of three)
#   speed-up   alone / shared, and that as a share of the cap
#
# The speed of a core moves with the load of the host (on a guest, by up to a
# third within minutes, and more when all its processors are busy): the
# speed-up alone says little without the cap measured beside it.
#
#   tools/speedup.sh [ROUNDS] [OPTION...]
#   tools/speedup.sh 5 --start g5 --target 64 --detection on --ordering off
#
# Environment: CLI (default build/parcours-cli), THREADS (default: the
# processors this process may use).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

cli=${CLI:-build/parcours-cli}
threads=${THREADS:-$(nproc)}
rounds=${1:-5}
[ $# -eq 0 ] || shift
opts=("$@")
[ ${#opts[@]} -gt 0 ] || opts=(--start g5 --target 64 --detection on --ordering off)
[ -x "$cli" ] || {
  echo "no $cli: build it first (tools/setup.sh build)" >&2
  exit 2
}

# Wall seconds of one run.
timed() {
  local from to
  from=$(date +%s.%N)
  "$cli" "${opts[@]}" --quiet "$@" > /dev/null || {
    echo "$cli ${opts[*]} --quiet $* failed" >&2
    exit 1
  }
  to=$(date +%s.%N)
  awk -v a="$from" -v b="$to" 'BEGIN { printf "%.3f\n", b - a }'
}

together=$(mktemp)
trap 'rm -f "$together"' EXIT

printf '%-5s %8s %9s %7s %8s %9s %6s\n' round alone together cap shared speed-up "of cap"
for round in $(seq "$rounds"); do
  before=$(timed --threads 1)
  : > "$together"
  pids=()
  for _ in $(seq "$threads"); do
    (timed --threads 1 >> "$together") &
    pids+=($!)
  done
  for pid in "${pids[@]}"; do
    wait "$pid" || exit 1
  done
  shared=$(for _ in 1 2 3; do timed --threads "$threads"; done | sort -n | sed -n 2p)
  after=$(timed --threads 1)
  sort -n "$together" | awk -v round="$round" -v before="$before" -v after="$after" \
    -v shared="$shared" '
    { t[NR] = $1; inverse += 1 / $1 }
    END {
      alone = (before + after) / 2
      cap = alone * inverse
      speedup = alone / shared
      printf "%-5s %8.3f %9.3f %6.1fx %8.3f %8.1fx %5.0f%%\n", round, alone,
        t[int((NR + 1) / 2)], cap, shared, speedup, 100 * speedup / cap
    }'
done
