#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) in a build directory of its own, then fuzzes the
# tour-file reader for a bounded time on a scratch copy of the seed corpus,
# and the checkpoint reader as long on seeds written afresh, with its own
# mutator, which changes fields and puts the checksum right; the committed
# corpus is never grown. Exits non-zero when the fuzzer finds anything; the
# input that triggered it is kept under the build directory's artifacts/.
#
# Usage: fuzz/run.sh [SECONDS]        (for each reader, default 60)
# Environment: PARCOURS_FUZZ_BUILD  build directory (default build-fuzz)
#              PARCOURS_JOBS       parallel compile jobs (default: one per processor)
set -euo pipefail

seconds="${1:-60}"
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -eq 0 ]; then
    echo "usage: $0 [SECONDS]" >&2
    exit 2
fi

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(dirname "$here")"
build="${PARCOURS_FUZZ_BUILD:-$root/build-fuzz}"

CC=clang CXX=clang++ cmake -S "$root" -B "$build" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link" \
    -DPARCOURS_SANITIZE=ON -DPARCOURS_FUZZ=ON \
    -DPARCOURS_GUI=OFF -DPARCOURS_TESTS=OFF -DPARCOURS_BENCH=OFF >/dev/null
cmake --build "$build" --target tour_file_fuzz make_tour_seeds checkpoint_fuzz \
    make_checkpoint_seeds -j"${PARCOURS_JOBS:-$(nproc)}"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/corpus"
shopt -s nullglob
seeds=("$here"/corpus/*)
if [ "${#seeds[@]}" -gt 0 ]; then cp "${seeds[@]}" "$work/corpus/"; fi
# Fresh seeds from the current writer too, in case the format moved on.
mkdir "$work/fresh"
"$build/fuzz/make_tour_seeds" "$work/fresh"
cp "$work"/fresh/* "$work/corpus/"

artifacts="$build/artifacts"
mkdir -p "$artifacts"

status=0
"$build/fuzz/tour_file_fuzz" \
    -max_total_time="$seconds" \
    -rss_limit_mb=2048 \
    -timeout=10 \
    -max_len=16384 \
    -dict="$here/tour_file.dict" \
    -artifact_prefix="$artifacts/" \
    -print_final_stats=1 \
    "$work/corpus" || status=$?

# The checkpoint reader, from seeds the current writer makes.
if [ "$status" -eq 0 ]; then
    mkdir "$work/checkpoints"
    "$build/fuzz/make_checkpoint_seeds" "$work/checkpoints"
    "$build/fuzz/checkpoint_fuzz" \
        -max_total_time="$seconds" \
        -rss_limit_mb=2048 \
        -timeout=10 \
        -max_len=4096 \
        -artifact_prefix="$artifacts/checkpoint-" \
        -print_final_stats=1 \
        "$work/checkpoints" || status=$?
fi

if [ "$status" -ne 0 ]; then
    echo "fuzz/run.sh: the fuzzer found a problem (status $status); see $artifacts" >&2
    exit 1
fi
echo "fuzz/run.sh: nothing found in $seconds s for each reader"
