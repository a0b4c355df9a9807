#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The bash completions of both tools, called as bash calls them, in a folder with a recording,
# a JSON file, another file and a sub-folder.
#   completion_test.sh COMPLETIONS_DIR
set -uo pipefail
dir=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
touch lap.ibt out.json notes.txt
mkdir runs
source "$dir/sesscan"
source "$dir/runpick"

passed=0 failed=0
# expect "<tool and words, the last being the word completed>" "<expected replies, sorted>"
expect() {
  local line=$1 want=$2
  read -ra COMP_WORDS <<<"$line"
  [[ $line == *" " ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  "_${COMP_WORDS[0]}" 2>/dev/null
  local got
  got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ' | sed 's/ *$//')
  if [ "$got" = "$want" ]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAIL '$line': got '$got', want '$want'"
  fi
}

expect "sesscan " "lap.ibt runs"             # recordings and folders, not other files
expect "sesscan n" "notes.txt"               # any file when no recording matches
expect "sesscan lap.ibt " "--output --quiet"
expect "sesscan lap.ibt --q" "--quiet"
expect "sesscan lap.ibt --quiet " "--output" # an option given is not offered again
expect "sesscan lap.ibt --output " "out.json runs"
expect "sesscan lap.ibt --output o" "out.json"
expect "runpick " "lap.ibt runs"
expect "runpick lap.ibt " ""                 # the lap number: nothing to offer
expect "runpick lap.ibt 3 " ""
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
