#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# parcours-mpi over two hosts that talk TCP to each other: two network
# namespaces of this machine joined by a veth pair, each with a private
# address that this test gives it and a host name of its own, mpirun in the
# first and its daemon started in the second by a launch agent that runs the
# command there. The job gives the report of one thread; then, with the
# second host's link set down while its processes live on, the job ends
# within --rank-timeout and a few seconds, with status 4, naming that host. No traffic
# leaves the two namespaces.
#
# Usage: two_hosts.sh BUILD_DIR [RUNS]   (RUNS: the shared run made that many
# times in a row, for a test of the test; 1 by default)
set -euo pipefail
build=$(cd "$1" && pwd)
runs=${2:-1}
if [ "$(id -u)" != 0 ]; then
  echo "two hosts need root for their network namespaces" >&2
  exit 77
fi
export OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1
export OMPI_MCA_btl_base_warn_component_unused=0

id=$$
host_a=pcA$id host_b=pcB$id
addr_a=10.211.0.1 addr_b=10.211.0.2
work=${TWO_HOSTS_WORK:-$(mktemp -d)}
cleanup() {
  set +e
  local ns
  for ns in "$host_a" "$host_b"; do
    ip netns pids "$ns" 2> /dev/null | xargs -r kill -KILL 2> /dev/null || true
    ip netns del "$ns" 2> /dev/null || true
  done
  [ -n "${TWO_HOSTS_WORK:-}" ] || rm -rf "$work"
}
trap cleanup EXIT
if ! ip netns add "$host_a" 2> /dev/null || ! ip netns add "$host_b" 2> /dev/null ||
  ! ip netns exec "$host_a" unshare --uts true 2> /dev/null; then
  echo "network namespaces or host names of their own are refused here" >&2
  exit 77
fi
ip link add "v$host_a" type veth peer name "v$host_b"
ip link set "v$host_a" netns "$host_a"
ip link set "v$host_b" netns "$host_b"
ip -n "$host_a" addr add "$addr_a/24" dev "v$host_a"
ip -n "$host_b" addr add "$addr_b/24" dev "v$host_b"
for ns in "$host_a" "$host_b"; do
  ip -n "$ns" link set lo up
  ip -n "$ns" link set "v$ns" up
  # Data sent to a host whose link is down is given up after a few seconds,
  # not the quarter of an hour of the default retries: mpirun then gives that
  # host's daemon up once rank 0 has ended the job.
  ip netns exec "$ns" sysctl -q -w net.ipv4.tcp_retries2=3
done

# Runs a command on a host: in its namespace, under its own host name.
cat > "$work/on-host" << AGENT
#!/bin/sh
# on-host NAMESPACE COMMAND...
ns=\$1
shift
exec ip netns exec "\$ns" unshare --uts sh -c 'hostname "\$0"; exec "\$@"' "\$ns" "\$@"
AGENT
# mpirun's launch agent, called as ssh is: AGENT HOST COMMAND-LINE.
cat > "$work/agent" << AGENT
#!/bin/sh
host=\$1
shift
case \$host in
  $addr_b) ns=$host_b ;;
  *) ns=$host_a ;;
esac
exec "$work/on-host" "\$ns" sh -c "\$*"
AGENT
chmod +x "$work/on-host" "$work/agent"

# mpirun on the first host: ranks 0 and 1 there, rank 2 on the second.
# Open MPI's daemons talk only on the veth pair; two daemons started side by
# side on one machine sometimes crash in hwloc's topology sharing (rtc);
# mpirun waits for ever for a daemon it cannot reach unless TCP keepalive
# tells it the link is gone.
# A job that hangs is killed after two minutes, and the test fails.
job() {
  timeout -s KILL 120 "$work/on-host" "$host_a" mpirun --host "$addr_a:2,$addr_b:1" -n 3 \
    --mca plm_rsh_agent "$work/agent" --mca rtc ^hwloc \
    --mca btl tcp,self,vader --mca btl_tcp_if_include 10.211.0.0/24 \
    --mca oob_tcp_if_include 10.211.0.0/24 --mca oob_tcp_keepalive_time 1 \
    --mca oob_tcp_keepalive_intvl 1 --mca oob_tcp_keepalive_probes 2 \
    "$build/parcours-mpi" "$@" < /dev/null
}
times() { sed -E 's/"temps":"[^"]*",//; s/"seconds":[^,]*,//'; }

want='{"version":"1.0.0","start":"b3","target":64,"objectif":"64","detection":false,"ordering":false,"avance":1082887558,"recule":631094949,"indice_max":64,"stopped":false,"board":[2,13,10,7,4,15,18,21,11,8,3,14,19,22,5,16,34,1,12,9,6,17,20,23,29,26,35,50,59,24,43,48,36,33,28,25,44,49,60,57,27,30,37,54,51,58,47,42,38,53,32,63,40,45,56,61,31,64,39,52,55,62,41,46],"path":["b3","a1","c2","e1","g2","e3","d1","b2","d3","c1","a2","c3","b1","d2","f1","h2","f3","g1","e2","g3","h1","f2","h3","f4","d5","b4","a6","c5","a4","b6","a8","c7","b5","a3","c4","a5","c6","a7","c8","e7","g8","h6","g4","e5","f7","h8","g6","h4","f5","d4","e6","d8","b7","d6","e8","g7","h5","f6","e4","g5","h7","f8","d7","b8"],"closed":false}'
for run in $(seq "$runs"); do
  status=0
  got=$(job --start b3 --target 64 --detection off --ordering off --threads 2 --json \
    2> "$work/shared.err" | times) || status=$?
  if [ "$status" != 0 ] || [ "$got" != "$want" ]; then
    echo "run $run of $runs over two hosts: status $status, gave" >&2
    echo "$got" >&2
    cat "$work/shared.err" >&2
    exit 1
  fi
done
echo "two hosts give the report of one thread ($runs runs)"

# The second host's link goes down while its processes live on, once the
# run is under way (its checkpoint written).
timeout=2
checkpoint=$work/cut.pcvs
job --start h8 --target 64 --detection off --ordering off --threads 1 --rank-timeout $timeout \
  --checkpoint "$checkpoint" --checkpoint-every 1 --json > "$work/cut.json" 2> "$work/cut.err" &
pid=$!
for _ in $(seq 600); do
  [ -s "$checkpoint" ] && break
  sleep 0.1
done
[ -s "$checkpoint" ] || { echo "no checkpoint over two hosts" >&2; exit 1; }
ip -n "$host_b" link set "v$host_b" down
began=$SECONDS
status=0
wait "$pid" || status=$?
took=$((SECONDS - began))
# Rank 0 ends the job at the timeout; mpirun then gives the lost daemon up
# once the data it sent there is given up.
if [ "$status" != 4 ] || [ "$took" -gt $((timeout + 10)) ] || ! grep -q "host $host_b" "$work/cut.err"; then
  echo "a host cut off: status $status after $took s, said" >&2
  cat "$work/cut.err" >&2
  exit 1
fi
echo "a host cut off ends the job: status $status after $took s"
