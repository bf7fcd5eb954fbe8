#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks that each floor of src/ includes only its own headers and those of
# the floors below it, and that Qt appears only in gui and app.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

declare -A below=(
  [form]=""
  [board]="form"
  [search]="form board"
  [tourfile]="form board"
  [wording]="form board tourfile"
  [checkpoint]="form board search tourfile"
  [ui]="form board search tourfile wording"
  [gui]="form board search tourfile wording ui"
  [cli]="form board search tourfile wording checkpoint ui"
  [app]="form board search tourfile wording checkpoint ui gui cli"
  [mpi]="form board search tourfile wording checkpoint ui cli"
)
status=0
for floor in "${!below[@]}"; do
  allowed=" $floor ${below[$floor]} "
  while IFS= read -r line; do
    file=${line%%:*}
    inc=$(sed -E 's/.*#include "([^"]+)".*/\1/' <<< "${line#*:}")
    dir=${inc%%/*}
    [ "$dir" = "$inc" ] && continue  # a header beside the file
    if [[ "$allowed" != *" $dir "* ]]; then
      echo "$file: includes $inc, from a floor above or beside $floor" >&2
      status=1
    fi
  done < <(grep -rHE '^#include "' "src/$floor" || true)
  case "$floor" in
    gui | app) ;;
    *)
      if grep -rlE '^#include <Q' "src/$floor"; then
        echo "src/$floor: Qt headers outside gui and app" >&2
        status=1
      fi
      ;;
  esac
done
# The command's floor is stacked too: each of its folders includes only its
# own headers and those of the folders below it, in this order.
cli_floors=(messages options process outputs run)
for i in "${!cli_floors[@]}"; do
  sub=${cli_floors[$i]}
  allowed=" ${cli_floors[*]:0:$((i + 1))} "
  while IFS= read -r line; do
    file=${line%%:*}
    inc=$(sed -E 's/.*#include "cli\/([^"]+)".*/\1/' <<< "${line#*:}")
    dir=${inc%%/*}
    [ "$dir" = "$inc" ] && continue  # cli/version.h, generated for all of them
    if [[ "$allowed" != *" $dir "* ]]; then
      echo "$file: includes cli/$inc, from a folder above or beside cli/$sub" >&2
      status=1
    fi
  done < <(grep -rHE '^#include "cli/' "src/cli/$sub" || true)
done
# Nothing of the command outside its folders but their build file.
if find src/cli -maxdepth 1 -type f \( -name '*.h' -o -name '*.cpp' \) | grep .; then
  echo "src/cli: sources belong in one of its folders" >&2
  status=1
fi
# The board and the search know no window: the window's interface is
# reached only from the window logic up.
if grep -rlE '^#include "ui/form_ops.h"' src/board src/search src/checkpoint; then
  echo "the board, the search and the checkpoint must not include the window's interface" >&2
  status=1
fi
# MPI's header only in the floor of the program that spans machines.
if grep -rlE '^#include <mpi' src --include='*.h' --include='*.cpp' | grep -v '^src/mpi/'; then
  echo "only src/mpi may include an MPI header" >&2
  status=1
fi
# The window logic holds its run state; it is not one.
if grep -rnE 'class +FormLogic *(final *)?:' src; then
  echo "FormLogic must hold its run state (a Module1), not inherit it" >&2
  status=1
fi
exit $status
