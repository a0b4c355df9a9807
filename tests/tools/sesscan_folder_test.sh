#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# sesscan-folder on a folder of generated recordings, a file that is not a recording and names
# that need quoting: the documents equal sesscan's own, nothing is overwritten without --force,
# failures are listed with their error lines and set the exit status.
#   sesscan_folder_test.sh SCRIPT BIN_DIR IBTGEN WORK_DIR
set -euo pipefail
script=$1 bin=$2 ibtgen=$3 work=$4
export SESSCAN=$bin/sesscan
rm -rf "$work"
mkdir -p "$work/in"
fail=0
check() {  # check WHAT COMMAND...: reports a failed check and goes on
  local what=$1
  shift
  "$@" || { echo "FAIL: $what"; fail=1; }
}
run() {  # run ARGS...: the script's stdout, stderr and exit status in $work/{out,err,status}
  status=0
  "$script" "$@" >"$work/out" 2>"$work/err" || status=$?
}

for name in "race 1" "-dash" "M\xc3\xbcnchen"; do
  name=$(printf -- "$name")
  "$ibtgen" --minutes 0.5 --seed ${#name} --out "$work/in/$name.ibt" 2>/dev/null
done
mv "$work/in/-dash.ibt" "$work/in/-dash.IBT"
printf 'not a recording\n' >"$work/in/notes.ibt"
printf 'other\n' >"$work/in/notes.txt"

# Beside the recordings, two at once: three documents and one failure.
run --jobs 2 "$work/in"
check "exit status 1 after a failure (got $status)" [ "$status" -eq 1 ]
for name in "race 1" "-dash" "München"; do
  doc=$work/in/$name.session.json
  rec=$(ls "$work/in/$name".[iI][bB][tT])
  "$SESSCAN" "$rec" --quiet --output "$work/expected.json"
  check "$doc is sesscan's document of $rec" cmp -s "$doc" "$work/expected.json"
done
check "no document for a failed recording" [ ! -e "$work/in/notes.session.json" ]
check "no document for another file" [ ! -e "$work/in/notes.txt.session.json" ]
check "the summary line" grep -qx '3 written, 0 kept, 1 failed' "$work/out"
check "the failure and its error line" diff - "$work/err" <<EOF
Failed:
  $work/in/notes.ibt: Error: Error { kind: UnexpectedEof, message: "failed to fill whole buffer" }
EOF

# Into an output folder, which is made; existing documents are kept, then overwritten with
# --force.
rm "$work/in/notes.ibt"
run "$work/in" "$work/out dir"
check "exit status 0 (got $status)" [ "$status" -eq 0 ]
check "documents in the output folder" cmp -s "$work/in/race 1.session.json" "$work/out dir/race 1.session.json"
echo stale >"$work/out dir/race 1.session.json"
run --jobs=1 "$work/in" "$work/out dir"
check "a document is kept without --force" grep -qx stale "$work/out dir/race 1.session.json"
check "the summary of kept documents" grep -qx '0 written, 3 kept, 0 failed' "$work/out"
run --force "$work/in" "$work/out dir"
check "--force overwrites" cmp -s "$work/in/race 1.session.json" "$work/out dir/race 1.session.json"
check "the summary with --force" grep -qx '3 written, 0 kept, 0 failed' "$work/out"

# Usage errors.
for args in "" "--jobs 0 $work/in" "--bogus $work/in" "$work/missing" "$work/in $work/out x"; do
  # shellcheck disable=SC2086
  run $args
  check "'$args' is refused with status 1 (got $status)" [ "$status" -eq 1 ]
  check "'$args' says why on standard error" grep -q '^sesscan-folder: ' "$work/err"
done
mkdir "$work/empty"
run "$work/empty"
check "an empty folder is no error" [ "$status" -eq 0 ]
check "an empty folder is reported" grep -q 'No recordings' "$work/out"
exit $fail
