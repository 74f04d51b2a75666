#!/usr/bin/env bash
# A newcomer's first run without a screen: scripts/run on a clean copy of
# the source, in a folder with a space and non-ASCII letters, must end by
# itself, say "Successfully removed the logo!", leave a picture of the Open
# dialog and of the message box, and a patched sample. Run again with a
# blank logo of the user's own and no sample, it makes the sample anew and
# patches it with that blank logo, which stays as it was.
# Usage: check_first_run.sh SOURCE_DIR WORK_DIR
set -u
source=$1
work=$2
copy="$work/first run, grün ツール"
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../shared/checks.sh"
# The first run builds the program too.
factor=$("$here/../shared/patience-factor") || exit 1
first_limit=$((600 * factor))
limit=$((120 * factor))
build=$copy/build/windows-x64
sample=$build/sample/sample.rco
slot_offset=34550
slot_size=2574

rm -rf "$work"
mkdir -p "$copy"
# The files git knows of or would take, as they are; no build folder.
(cd "$source" && git ls-files -z --cached --others --exclude-standard |
  tar --null --ignore-failed-read -T - -cf -) | tar -C "$copy" -xf -

# RUN_NAME LIMIT: scripts/run without a screen; its output in $output.
run() {
  local started=$SECONDS
  output=$(env -u DISPLAY timeout "$2" bash "$copy/scripts/run" 2>&1)
  status=$?
  seconds=$((SECONDS - started))
  echo "--- $1: scripts/run ended with status $status after $seconds s:"
  echo "$output" | grep -v '^\[[0-9]*/[0-9]*\]'
  check "$1: ended by itself within $2 s, with status 0 (got $status)" test "$status" = 0
  check "$1: says Successfully removed the logo!" \
    grep -qF 'The message box said: Success: Successfully removed the logo!' <<<"$output"
  check "$1: says the sample's slot holds the blank logo" \
    grep -qF 'sample.rco: patched' <<<"$output"
  check "$1: tells no Wine noise" \
    bash -c '! grep -qE "^wine: |X connection" <<<"$1"' _ "$output"
  for picture in open-dialog message-box; do
    local colours
    colours=$(python3 "$here/png_colours.py" "$build/$picture.png" 2>&1)
    check "$1: $picture.png shows a window, more than one colour (got: $colours)" \
      test "${colours:-0}" -gt 1 2>/dev/null
  done
}

# The slot must hold the blank logo, then zeros to its end.
slot_holds() {
  cmp -s <(tail -c +$((slot_offset + 1)) "$sample" | head -c "$slot_size") \
    <(cat "$1"; head -c $((slot_size - $(stat -c %s "$1"))) /dev/zero)
}

run "first run" "$first_limit"
check "first run: the sample is 256468 bytes" test "$(stat -c %s "$sample")" = 256468
check "first run: the sample's slot holds the blank logo it made" \
  slot_holds "$build/blanklogo.bin"

own=$work/own-blanklogo.bin
printf 'my own blank logo %.0s' $(seq 20) >"$own"
cp "$own" "$build/blanklogo.bin"
rm -rf "$build/sample"
run "with the user's blank logo" "$limit"
check "with the user's blank logo: it stays byte for byte" cmp -s "$own" "$build/blanklogo.bin"
check "with the user's blank logo: the new sample's slot holds it" slot_holds "$own"
exit "$failed"
