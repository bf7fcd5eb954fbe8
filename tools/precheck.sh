#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The quick checks of CI, to run before a commit: floors, licence headers,
# format and clang-tidy (over the build folder's compile commands).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
tools/check_floors.sh
tools/check_headers.sh
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror
tools/tidy.sh
echo "precheck: clean"
