#!/usr/bin/env bash
# Builds the release (the shipped program, its zip and the web page) twice
# from the same source, in two
# fresh folders of different path lengths and at different times, and
# compares their bytes; each build's SHA256SUMS must check out.
# Usage: check_reproducible_release.sh SOURCE_DIR WORK_DIR ZIP_NAME
set -u
source=$1
work=$2
zip=$3
first=$work/a
second=$work/second-build-in-a-longer-path
rm -rf "$work"
mkdir -p "$work"
source "$(dirname "$0")/checks.sh"
build() {
  { cmake -S "$source" --preset windows-x86 -B "$1" -DBUILD_TESTING=OFF &&
    cmake --build "$1" --target package; } >"$1.log" 2>&1 || { cat "$1.log"; return 1; }
}
sums_check_out() { (cd "$1" && sha256sum --quiet -c SHA256SUMS); }

check "first build" build "$first"
# Zip times count in two-second steps: a clock that leaked into the files
# shows by now.
sleep 2
check "second build" build "$second"
for file in RemoveLogo.exe "$zip" remove-logo.html SHA256SUMS; do
  check "$file is the same in both" cmp "$first/$file" "$second/$file"
done
check "SHA256SUMS lists the zip, the program and the page" \
  test "$(cut -d' ' -f3 "$first/SHA256SUMS" | LC_ALL=C sort | tr '\n' ' ')" = "$zip RemoveLogo.exe remove-logo.html "
check "SHA256SUMS checks out" sums_check_out "$first"
exit "$failed"
