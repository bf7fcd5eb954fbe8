#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks that every source file names the project's licence in its header:
# an SPDX identifier in its first lines.
#
#   tools/check_headers.sh         list the files that lack it (exit 1 if any)
#   tools/check_headers.sh --add   add "SPDX-License-Identifier: MIT" to them
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

id="SPDX-License-Identifier: MIT"
missing=()
while IFS= read -r f; do
  head -n 3 "$f" | grep -q 'SPDX-License-Identifier:' || missing+=("$f")
done < <(git ls-files '*.cpp' '*.h' '*.h.in' '*.sh' 'CMakeLists.txt' '*/CMakeLists.txt' '.ci/run')

if [ "${1:-}" = --add ]; then
  for f in "${missing[@]}"; do
    case "$f" in
      *.cpp | *.h | *.h.in) sed -i "1i // $id" "$f" ;;
      *)
        if head -n 1 "$f" | grep -q '^#!'; then sed -i "1a # $id" "$f"; else sed -i "1i # $id" "$f"; fi
        ;;
    esac
  done
  exit 0
fi
if [ ${#missing[@]} -gt 0 ]; then
  printf '%s: no SPDX licence identifier in its header\n' "${missing[@]}" >&2
  exit 1
fi
