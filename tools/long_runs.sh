#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Times the companion command's long runs to 64, one at a time, and prints a
# line per run: start, option set, forward attempts, wall time, threads seen,
# processors' worth of time it got (user + system time over wall time), the
# load average when it began, and whether it finished.
#
#   tools/long_runs.sh [START...]            the table's starts and all four option sets
#   SETS="plain detection" tools/long_runs.sh c1 d1
#
# Environment:
#   CLI      the binary (default build-rel/parcours-cli, a Release build:
#            cmake -S . -B build-rel -DCMAKE_BUILD_TYPE=Release -DPARCOURS_GUI=OFF
#            -DPARCOURS_TESTS=OFF -DPARCOURS_BENCH=OFF && cmake --build build-rel)
#   CAP      seconds before a run is given up (default 600)
#   SETS     option sets among plain, detection, ordering, both (default all four)
#   THREADS  passed as --threads when set (default: the program's own count)
#
# The threads column is the most threads the process had at once (this thread
# and the helpers), read from /proc every 0.05 s: a run of a few milliseconds
# may show none. A run that hits the cap prints "-" for its attempts (the
# command reports nothing then).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

cli=${CLI:-build-rel/parcours-cli}
cap=${CAP:-600}
read -r -a sets <<< "${SETS:-plain detection ordering both}"
starts=("$@")
[ ${#starts[@]} -gt 0 ] || starts=(a1 b1 c1 d1 e1 a2 b3 c7 h8)
[ -x "$cli" ] || {
  echo "no $cli: build it first (see the header of $0)" >&2
  exit 2
}

options() {
  case "$1" in
    plain) echo "--detection off --ordering off" ;;
    detection) echo "--detection on --ordering off" ;;
    ordering) echo "--detection off --ordering on" ;;
    both) echo "--detection on --ordering on" ;;
    *)
      echo "unknown option set '$1'" >&2
      exit 2
      ;;
  esac
}

out=$(mktemp)
trap 'rm -f "$out" "$out.end" "$out.time" "$out.err"' EXIT
extra=()
[ -z "${THREADS:-}" ] || extra=(--threads "$THREADS")

printf '%-5s %-9s %18s %9s %7s %6s %5s %s\n' start set avance seconds threads cores load result
for s in "${starts[@]}"; do
  for set in "${sets[@]}"; do
    read -r -a opts <<< "$(options "$set")"
    load=$(cut -d' ' -f1 /proc/loadavg)
    (
      TIMEFORMAT='%R %U %S'
      rc=0
      { time timeout "$cap" "$cli" --start "$s" --target 64 "${opts[@]}" "${extra[@]}" \
        --json > "$out" 2> "$out.err" || rc=$?; } 2> "$out.time"
      echo "$rc $(cat "$out.time")" > "$out.end"
    ) &
    pid=$!
    most=0
    while kill -0 "$pid" 2> /dev/null; do
      # the command is the child of timeout, itself the child of the subshell
      n=$(pgrep -x -P "$(pgrep -x -P "$pid" timeout || echo 1)" parcours-cli || true)
      if [ -n "$n" ]; then
        n=$(awk '/^Threads:/ {print $2}' "/proc/$n/status" 2> /dev/null || true)
        [ "${n:-0}" -le "$most" ] || most=$n
      fi
      sleep 0.05
    done
    wait "$pid"
    read -r rc secs user sys < "$out.end"
    cores=$(echo "($user + $sys) / ($secs + 0.0005)" | bc -l)
    if [ "$rc" -eq 124 ]; then
      avance=- result="not finished in ${cap} s"
    else
      avance=$(jq -r .avance "$out")
      result=$(jq -r 'if .indice_max == 64 then "done" else "no tour" end' "$out")
    fi
    printf '%-5s %-9s %18s %9.3f %7s %6.1f %5s %s\n' "$s" "$set" "$avance" "$secs" "$most" "$cores" "$load" \
      "$result"
  done
done
