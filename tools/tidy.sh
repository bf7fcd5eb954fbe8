#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs clang-tidy (the checks of .clang-tidy, every finding an error) over the
# project's own sources in src/, as they are compiled in BUILD_DIR. Files that
# CMake generates there (moc, resources) are left alone; headers of src/ are
# checked through the sources that include them.
#
#   tools/tidy.sh [FILE...]    all of src/, or only the given sources
#
# Environment: BUILD_DIR (default build; configured again with
# CMAKE_EXPORT_COMPILE_COMMANDS if it has no compile_commands.json),
# PARCOURS_JOBS (default: one per processor), CLANG_TIDY (default
# clang-tidy-14).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${BUILD_DIR:-$root/build}
case "$build_dir" in /*) ;; *) build_dir=$root/$build_dir ;; esac
jobs=${PARCOURS_JOBS:-$(nproc 2> /dev/null || echo 2)}
tidy=${CLANG_TIDY:-clang-tidy-14}

command -v "$tidy" > /dev/null || { echo "tidy.sh: $tidy not found" >&2; exit 2; }
if [ ! -f "$build_dir/compile_commands.json" ]; then
  cmake -S "$root" -B "$build_dir" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON > /dev/null
fi
# The generated sources of the window must exist before its files are read.
cmake --build "$build_dir" -j "$jobs" > /dev/null

if [ $# -gt 0 ]; then
  files=()
  for f in "$@"; do files+=("$(realpath "$f")"); done
else
  mapfile -t files < <(
    sed -nE 's/^ *"file": "(.*)",?$/\1/p' "$build_dir/compile_commands.json" |
      grep -F "$root/src/" | grep -vF "$build_dir/" | sort -u
  )
fi
[ ${#files[@]} -gt 0 ] || { echo "tidy.sh: no sources in $build_dir/compile_commands.json" >&2; exit 2; }

# One process per file, as many at once as there are processors; the count
# of suppressed warnings in system headers is noise.
status=0
printf '%s\0' "${files[@]}" |
  xargs -0 -P "$jobs" -n 1 "$tidy" -p "$build_dir" --quiet 2>&1 |
  grep -vE '^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$' || status=${PIPESTATUS[1]}
[ "$status" -eq 0 ] || { echo "tidy.sh: clang-tidy found problems (see above)" >&2; exit 1; }
echo "tidy.sh: ${#files[@]} files clean"
