#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Asks whether the test suite catches faults a user could meet: applies one
# edit of tools/mutations/ at a time to the checkout (each a patch whose first
# line says the fault), rebuilds, runs the suite (the tests of one process
# first, stopping at the first failure, then the MPI scripts; the MPI scripts
# first for an edit of src/mpi), takes the edit back, and prints a line per
# edit: CAUGHT with the first test that failed, MISSED, or NOBUILD when the
# edit does not compile. Ends with the count caught. Run it on a clean
# checkout whose build folder is built; it leaves the sources as it found them.
#
#   tools/mutation_probe.sh [BUILD_DIR [PATCH...]]
#
# BUILD_DIR defaults to build, the patches to every one of tools/mutations/.
set -uo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
build=${1:-build}
shift || true
patches=("$@")
[ ${#patches[@]} -gt 0 ] || patches=(tools/mutations/*.patch)
jobs=${PROBE_JOBS:-4}
test_jobs=${PROBE_TEST_JOBS:-6}

git diff --quiet -- src || { echo "the sources have changes of their own: commit or stash them first" >&2; exit 2; }

applied=
restore() { [ -z "$applied" ] || git apply -R "$applied"; applied=; }
trap restore EXIT INT TERM

caught=0 total=0
for patch in "${patches[@]}"; do
  what=$(head -n 1 "$patch")
  if ! git apply "$patch" 2> /dev/null; then
    printf '%s\tSTALE\t%s\n' "$(basename "$patch")" "$what"
    continue
  fi
  applied=$patch
  total=$((total + 1))
  verdict=MISSED first=
  if ! cmake --build "$build" -j "$jobs" > /dev/null 2>&1; then
    verdict=NOBUILD
  else
    one="ctest --test-dir $build -j $test_jobs -E ^package_deb|^mpi_ --stop-on-failure --timeout 300"
    mpi="ctest --test-dir $build -R ^mpi_ --timeout 300"
    passes=("$one" "$mpi")
    git diff --name-only | grep -q '^src/mpi/' && passes=("$mpi" "$one")
    for pass in "${passes[@]}"; do
      if ! out=$($pass 2>&1); then
        verdict=CAUGHT
        first=$(grep -m 1 -oE '[0-9]+ - [^ ]+ \([A-Za-z]+\)' <<< "$out")
        break
      fi
    done
  fi
  [ "$verdict" = CAUGHT ] && caught=$((caught + 1))
  [ "$verdict" = NOBUILD ] && total=$((total - 1))  # no fault to catch
  printf '%s\t%s\t%s\t%s\n' "$(basename "$patch")" "$verdict" "$what" "$first"
  restore
done
# The build is left as the sources are.
cmake --build "$build" -j "$jobs" > /dev/null 2>&1
echo "caught $caught of $total"
