#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# parcours-mpi over three ranks on this machine gives the very report of one
# thread: the counters, the board, the path, the highest step and the stop,
# for a plain run of a billion attempts, a run with the dead-end test cut by
# --max-attempts, and a run with the ordering on, whose numbered rows every
# rank must walk as rank 0 does. The figures are those of
# parcours-cli --threads 1.
#
# Usage: same_as_one_thread.sh BUILD_DIR
set -euo pipefail
build=$1
# Open MPI refuses root unless told; CI runs as root.
export OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1
# No network interface is needed on one machine.
export OMPI_MCA_btl_base_warn_component_unused=0

# The report without the times, which are not the run's. A job that does not
# end within its minute is a fault, not a slow machine.
report() {
  timeout -s KILL 60 mpirun -n 3 --oversubscribe "$build/parcours-mpi" "$@" --threads 2 --json < /dev/null |
    sed -E 's/"temps":"[^"]*",//; s/"seconds":[^,]*,//'
}

check() {
  local want=$1
  shift
  local got status=0
  got=$(report "$@") || status=$?
  if [ "$got" != "$want" ]; then
    echo "parcours-mpi $* (status $status) gave" >&2
    echo "$got" >&2
    echo "instead of" >&2
    echo "$want" >&2
    exit 1
  fi
  echo "same as one thread: $*"
}

check '{"version":"1.0.0","start":"b3","target":64,"objectif":"64","detection":false,"ordering":false,"avance":1082887558,"recule":631094949,"indice_max":64,"stopped":false,"board":[2,13,10,7,4,15,18,21,11,8,3,14,19,22,5,16,34,1,12,9,6,17,20,23,29,26,35,50,59,24,43,48,36,33,28,25,44,49,60,57,27,30,37,54,51,58,47,42,38,53,32,63,40,45,56,61,31,64,39,52,55,62,41,46],"path":["b3","a1","c2","e1","g2","e3","d1","b2","d3","c1","a2","c3","b1","d2","f1","h2","f3","g1","e2","g3","h1","f2","h3","f4","d5","b4","a6","c5","a4","b6","a8","c7","b5","a3","c4","a5","c6","a7","c8","e7","g8","h6","g4","e5","f7","h8","g6","h4","f5","d4","e6","d8","b7","d6","e8","g7","h5","f6","e4","g5","h7","f8","d7","b8"],"closed":false}' \
  --start b3 --target 64 --detection off --ordering off

# Stopped by the limit: exit status 3, which mpirun passes on.
check '{"version":"1.0.0","start":"d1","target":64,"objectif":"64","detection":true,"ordering":false,"avance":1500000000,"recule":873479143,"indice_max":62,"stopped":true,"board":[14,7,4,1,12,9,18,21,5,2,13,8,17,20,45,10,0,15,6,3,46,11,22,19,25,0,49,16,23,28,47,44,0,0,24,27,48,43,38,0,0,26,31,34,29,36,41,0,32,0,0,0,42,39,0,37,0,0,33,30,35,0,0,40],"path":["d1","b2","d3","c1","a2","c3","b1","d2","f1","h2","f3","e1","c2","a1","b3","d4","e2","g1","h3","f2","h1","g3","e4","c5","a4","b6","d5","f4","e6","d8","c6","a7","c8","d6","e8","f6","h7","g5","f7","h8","g6","e7","f5","h4","g2","e3","g4","e5","c4"],"closed":false}' \
  --start d1 --target 64 --detection on --ordering off --max-attempts 1500000000

# The ordering on: the ranks walk the run's own numbered rows.
check '{"version":"1.0.0","start":"c7","target":64,"objectif":"64","detection":false,"ordering":true,"avance":1391150,"recule":767058,"indice_max":64,"stopped":false,"board":[23,20,39,6,25,10,53,8,38,5,24,21,40,7,26,11,19,22,41,50,35,54,9,52,4,37,34,57,42,51,12,27,33,18,49,36,55,58,43,62,48,3,56,59,64,61,28,13,17,32,1,46,15,30,63,44,2,47,16,31,60,45,14,29],"path":["c7","a8","b6","a4","b2","d1","f2","h1","g3","f1","h2","g4","h6","g8","e7","c8","a7","b5","a3","b1","d2","b3","a1","c2","e1","g2","h4","g6","h8","f7","d8","b7","a5","c4","e3","d5","b4","a2","c1","e2","c3","e4","g5","h7","f8","d7","b8","a6","c5","d3","f4","h3","g1","f3","e5","c6","d4","f5","d6","e8","f6","h5","g7","e6"],"closed":true}' \
  --start c7 --target 64 --detection off

# One rank: mpirun binds it to one core unless told otherwise. Bound by that
# default, the rank takes its host's processors back and says nothing; bound
# on request, it says once that its threads outnumber its processors.
if [ "$(nproc)" -ge 2 ]; then
  said=$(LC_ALL=C mpirun -n 1 "$build/parcours-mpi" --start c7 --target 64 --threads 2 --quiet \
    < /dev/null 2>&1 > /dev/null)
  [ -z "$said" ] || { echo "a rank bound by default said: $said" >&2; exit 1; }
  said=$(LC_ALL=C mpirun --bind-to core -n 1 "$build/parcours-mpi" --start c7 --target 64 \
    --threads 2 --quiet < /dev/null 2>&1 > /dev/null)
  [ "$(grep -c 'rank 0 may run on 1 processor, fewer than its 2 threads' <<< "$said")" = 1 ] ||
    { echo "a rank bound to one core said: $said" >&2; exit 1; }
  echo "a rank takes back the processors of mpirun's default binding, and says when it has too few"
fi
