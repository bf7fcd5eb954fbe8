#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A checkpoint is the same for parcours-cli and parcours-mpi: a run stopped
# by SIGTERM under parcours-cli goes on under parcours-mpi over three ranks,
# is stopped there by a Ctrl-C to mpirun (SIGTERM to the ranks), and ends
# under parcours-cli with the report of the run made at once on one thread:
# a plain run from h8 cut at 2·10¹⁰ attempts, the figures of
# parcours-cli --threads 1.
#
# Usage: checkpoint_across.sh BUILD_DIR
set -euo pipefail
build=$1
export OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1
export OMPI_MCA_btl_base_warn_component_unused=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
checkpoint=$work/h8.pcvs
run=(--start h8 --target 64 --detection off --ordering off --max-attempts 2e10)

# Waits until the checkpoint is there, then a little more.
wait_for_checkpoint() {
  for _ in $(seq 600); do
    [ -s "$checkpoint" ] && break
    sleep 0.1
  done
  [ -s "$checkpoint" ] || { echo "no checkpoint written" >&2; exit 1; }
  sleep "$1"
}

status=0
"$build/parcours-cli" "${run[@]}" --threads 2 \
  --checkpoint "$checkpoint" --checkpoint-every 1 --quiet > /dev/null 2>&1 &
pid=$!
wait_for_checkpoint 1
kill -TERM "$pid"
wait "$pid" || status=$?
[ "$status" = 143 ] || { echo "parcours-cli stopped with status $status, not 143" >&2; exit 1; }
echo "stopped under parcours-cli"

# Waits until the checkpoint is written anew: the run is under way there.
wait_for_refresh() {
  local before=$1
  for _ in $(seq 600); do
    [ "$(stat -c '%i %y' "$checkpoint")" != "$before" ] && return
    sleep 0.1
  done
  echo "the checkpoint was not written anew" >&2
  exit 1
}

written=$(stat -c '%i %y' "$checkpoint")
mpirun -n 3 --oversubscribe "$build/parcours-mpi" --resume "$checkpoint" --threads 2 \
  --checkpoint-every 1 --json < /dev/null > "$work/mpi.json" 2> "$work/mpi.err" &
pid=$!
wait_for_refresh "$written"
kill -INT "$pid"
wait "$pid" || true
grep -q '"stopped":true' "$work/mpi.json" ||
  { echo "parcours-mpi was not stopped: $(cat "$work/mpi.json")" >&2; exit 1; }
# Its messages give its own name.
grep -q '^parcours-mpi: ' "$work/mpi.err" ||
  { echo "parcours-mpi said: $(cat "$work/mpi.err")" >&2; exit 1; }
status=0
LC_ALL=C mpirun -n 1 "$build/parcours-mpi" --start z9 < /dev/null > /dev/null 2> "$work/usage.err" ||
  status=$?
[ "$status" = 2 ] && grep -q "^parcours-mpi: .*; see 'parcours-mpi --help'$" "$work/usage.err" ||
  { echo "parcours-mpi refused a bad option with status $status: $(cat "$work/usage.err")" >&2; exit 1; }
echo "gone on with and stopped under parcours-mpi"

# Stopped by the limit: exit status 3.
status=0
"$build/parcours-cli" --resume "$checkpoint" --json > "$work/end.json" || status=$?
[ "$status" = 3 ] || { echo "the resumed run ended with status $status, not 3" >&2; exit 1; }
got=$(sed -E 's/"temps":"[^"]*",//; s/"seconds":[^,]*,//' "$work/end.json")
want='{"version":"1.0.0","start":"h8","target":64,"objectif":"64","detection":false,"ordering":false,"avance":20000000000,"recule":11526522602,"indice_max":63,"stopped":true,"board":[15,8,5,22,13,10,0,24,6,21,14,9,4,23,0,11,19,16,7,0,45,12,25,0,0,0,20,17,28,3,44,0,0,18,0,46,43,48,51,26,0,37,40,29,32,27,2,49,39,30,35,42,47,50,33,0,36,41,38,31,34,0,0,1],"path":["h8","g6","f4","e2","c1","a2","c3","b1","d2","f1","h2","f3","e1","c2","a1","b3","d4","b5","a3","c4","b2","d1","f2","h1","g3","h5","f6","e4","d6","b7","d8","e6","g7","e8","c7","a8","b6","c8","a7","c6","b8","d7","e5","g4","e3","d5","e7","f5","h6","f7","g5"],"closed":false}'
if [ "$got" != "$want" ]; then
  echo "the resumed run gave" >&2
  echo "$got" >&2
  echo "instead of" >&2
  echo "$want" >&2
  exit 1
fi
echo "ended under parcours-cli as the run made at once"
