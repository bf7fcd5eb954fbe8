#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A rank that stops answering ends the job instead of hanging it: on three
# ranks, one stopped with SIGSTOP (alive, silent) and one killed with
# SIGKILL each end the job within --rank-timeout and a few seconds, with a
# status other than 0, naming the rank, and so does rank 0 stopped, which the
# other ranks find silent; each leaves a checkpoint that
# parcours-cli takes on to the very report of the run made at once: a plain
# run from h8 cut at 2·10¹⁰ attempts, the figures of parcours-cli --threads 1.
# A job stopped as a whole for longer than the timeout is lost to no one.
#
# Usage: lost_rank.sh BUILD_DIR
set -euo pipefail
build=$1
export OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1
export OMPI_MCA_btl_base_warn_component_unused=0
work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill -KILL "$p" 2> /dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
timeout=2
run=(--start h8 --target 64 --detection off --ordering off --max-attempts 2e10)
want='{"version":"1.0.0","start":"h8","target":64,"objectif":"64","detection":false,"ordering":false,"avance":20000000000,"recule":11526522602,"indice_max":63,"stopped":true,"board":[15,8,5,22,13,10,0,24,6,21,14,9,4,23,0,11,19,16,7,0,45,12,25,0,0,0,20,17,28,3,44,0,0,18,0,46,43,48,51,26,0,37,40,29,32,27,2,49,39,30,35,42,47,50,33,0,36,41,38,31,34,0,0,1],"path":["h8","g6","f4","e2","c1","a2","c3","b1","d2","f1","h2","f3","e1","c2","a1","b3","d4","b5","a3","c4","b2","d1","f2","h1","g3","h5","f6","e4","d6","b7","d8","e6","g7","e8","c7","a8","b6","c8","a7","c6","b8","d7","e5","g4","e3","d5","e7","f5","h6","f7","g5"],"closed":false}'

# The process of rank r among the children of mpirun.
rank_pid() {
  local p
  for p in $(pgrep -P "$1"); do
    if tr '\0' '\n' < "/proc/$p/environ" 2> /dev/null | grep -qx "OMPI_COMM_WORLD_RANK=$2"; then
      echo "$p"
      return
    fi
  done
}

# Waits until the checkpoint has been written twice: the run is under way
# on every rank.
wait_for_checkpoints() {
  local first=
  for _ in $(seq 600); do
    if [ -s "$1" ]; then
      local now
      now=$(stat -c '%i %y' "$1" 2> /dev/null || true)
      if [ -z "$first" ]; then first=$now; elif [ "$now" != "$first" ]; then return; fi
    fi
    sleep 0.1
  done
  echo "no checkpoint written twice" >&2
  exit 1
}

# start_job NAME: the run on three ranks, one thread each, its checkpoint
# $work/NAME.pcvs, its outputs beside it; job is mpirun's process once the run
# is under way on every rank.
start_job() {
  mpirun -n 3 --oversubscribe "$build/parcours-mpi" "${run[@]}" --threads 1 \
    --checkpoint "$work/$1.pcvs" --checkpoint-every 1 --rank-timeout "$timeout" --json \
    < /dev/null > "$work/$1.json" 2> "$work/$1.err" &
  job=$!
  pids+=("$job")
  wait_for_checkpoints "$work/$1.pcvs"
}

# lose SIGNAL RANK: RANK gets SIGNAL once the run is under way. One thread a
# rank: the run is far from its limit when the job ends.
lose() {
  local signal=$1 rank=$2 checkpoint=$work/$1-$2.pcvs
  start_job "$signal-$rank"
  local victim
  victim=$(rank_pid "$job" "$rank")
  [ -n "$victim" ] || { echo "no rank $rank under mpirun $job" >&2; exit 1; }
  pids+=("$victim")
  kill "-$signal" "$victim"
  local began=$SECONDS status=0
  # A job that hangs is killed after a minute, and the test fails.
  for _ in $(seq 600); do
    kill -0 "$job" 2> /dev/null || break
    sleep 0.1
  done
  kill -KILL "$job" 2> /dev/null || true
  wait "$job" || status=$?
  local took=$((SECONDS - began))
  if [ "$status" = 0 ] || [ "$took" -gt $((timeout + 5)) ]; then
    echo "rank $rank lost by SIG$signal: status $status after $took s" >&2
    cat "$work/$signal-$rank.err" >&2
    exit 1
  fi
  grep -q "rank $rank" "$work/$signal-$rank.err" ||
    { echo "SIG$signal: rank $rank not named: $(cat "$work/$signal-$rank.err")" >&2; exit 1; }
  kill -KILL "$victim" 2> /dev/null || true

  local got
  got=$("$build/parcours-cli" --resume "$checkpoint" --json | sed -E 's/"temps":"[^"]*",//; s/"seconds":[^,]*,//') || true
  if [ "$got" != "$want" ]; then
    echo "rank $rank lost by SIG$signal: the checkpoint went on to" >&2
    echo "$got" >&2
    echo "instead of" >&2
    echo "$want" >&2
    exit 1
  fi
  echo "rank $rank lost by SIG$signal: status $status after $took s, the checkpoint goes on exactly"
}

# A job stopped as a whole (its machine suspended, mpirun stopped by Ctrl-Z)
# for longer than the timeout goes on once continued: a rank counts no peer
# silent for the time it was itself stopped. Rank 0 is stopped last and
# continued first, so that no beat of the others waits for it on its return.
pause_all() {
  start_job PAUSE
  local r ranks=()
  for r in 0 1 2; do
    ranks[r]=$(rank_pid "$job" "$r")
    [ -n "${ranks[r]}" ] || { echo "no rank $r under mpirun $job" >&2; exit 1; }
    pids+=("${ranks[r]}")
  done
  kill -STOP "${ranks[1]}" "${ranks[2]}"
  sleep 0.5
  kill -STOP "${ranks[0]}"
  sleep $((timeout + 2))
  kill -CONT "${ranks[0]}"
  sleep 0.3
  kill -CONT "${ranks[1]}" "${ranks[2]}"
  sleep $((timeout + 3))
  local state
  state=$(ps -o stat= -p "$job" 2> /dev/null || true)
  if [ -z "$state" ] || [ "${state:0:1}" = Z ] || grep -q 'has not answered' "$work/PAUSE.err"; then
    echo "a job stopped as a whole did not go on once continued:" >&2
    cat "$work/PAUSE.err" >&2
    exit 1
  fi
  kill -TERM "$job"
  for _ in $(seq 600); do
    kill -0 "$job" 2> /dev/null || break
    sleep 0.1
  done
  kill -KILL "$job" 2> /dev/null || true
  wait "$job" || true
  echo "a job stopped as a whole for $((timeout + 2)) s goes on once continued"
}

lose STOP 2
# Rank 0 says how to go on.
grep -q 'go on with .parcours-mpi --resume ' "$work/STOP-2.err" ||
  { echo "no way on was said: $(cat "$work/STOP-2.err")" >&2; exit 1; }
# The stop is told as the lost rank it is, not as a signal.
if grep -Eq 'stopped by|interrupted' "$work/STOP-2.err"; then
  echo "a lost rank told as a signal: $(cat "$work/STOP-2.err")" >&2
  exit 1
fi
lose KILL 2
# The other ranks find rank 0 silent and end the job themselves.
lose STOP 0
pause_all
