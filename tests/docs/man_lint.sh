#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Renders each manual page with every groff warning enabled; any warning, or a placeholder left
# unfilled by the build, fails.
#   man_lint.sh PAGE...
set -uo pipefail
failed=0
for page in "$@"; do
  warnings=$(groff -man -ww -z "$page" 2>&1)
  if [ -n "$warnings" ]; then
    echo "FAIL $page:"
    echo "$warnings"
    failed=$((failed + 1))
  elif grep -q '@[A-Z_]*@' "$page"; then
    echo "FAIL $page: unfilled placeholder $(grep -o '@[A-Z_]*@' "$page" | head -1)"
    failed=$((failed + 1))
  else
    echo "$(basename "$page"): no warnings"
  fi
done
echo "$(($# - failed)) passed, $failed failed"
[ "$failed" -eq 0 ]
