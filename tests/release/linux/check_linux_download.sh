#!/usr/bin/env bash
# Unpacks a Linux tarball into UNPACK_DIR and checks it holds what a Linux
# user needs and nothing else: one folder with the program, its manual page,
# a readme and the license; the program for MACHINE (as readelf names it),
# linked statically, stripped, asking for Linux KERNEL at the oldest, and
# running.
# Usage: check_linux_download.sh TARBALL UNPACK_DIR MACHINE KERNEL [EMULATOR]
set -u
tarball=$1
unpacked=$2
machine=$3
kernel=$4
emulator=${5:-}
top=$(basename "$tarball" .tar.gz)
[ -f "$tarball" ] || { echo "FAILED: no $tarball (build the package target)"; exit 1; }
rm -rf "$unpacked"
mkdir -p "$unpacked"
tar -C "$unpacked" -xzf "$tarball" || exit 1
program=$unpacked/$top/remove-logo
readme=$unpacked/$top/README
entries=$(cd "$unpacked" && find . | LC_ALL=C sort | tr '\n' ' ')
source "$(dirname "$0")/../../shared/checks.sh"
header=$(readelf -h "$program")
segments=$(readelf -l "$program")
sections=$(readelf -S "$program")
abi=$(readelf -n "$program" | sed -n 's/^ *OS: Linux, ABI: //p')
# ${emulator} unquoted: empty, or one word.
runs() { [ "$(${emulator} "$program" --version)" = "remove-logo $(cut -d- -f3 <<<"$top")" ]; }

check "holds one folder with the program, its manual page, a readme and the license (got: $entries)" \
  test "$entries" = ". ./$top ./$top/LICENSE ./$top/README ./$top/remove-logo ./$top/remove-logo.1 "
check "is for $machine" grep -qE "^ *Machine: +$machine\$" <<<"$header"
check "is linked statically: no interpreter, no library needed" \
  eval '! grep -q INTERP <<<"$segments" && ! readelf -d "$program" | grep -q NEEDED'
check "is stripped" eval '! grep -q " .symtab " <<<"$sections"'
check "asks for Linux $kernel at the oldest (got: $abi)" test "$abi" = "$kernel"
check "runs" runs
check "readme says where blanklogo.bin goes" grep -q 'beside the program' "$readme"
check "readme says how to check the download" \
  grep -qF 'sha256sum --ignore-missing -c SHA256SUMS' "$readme"
check "readme says how to check the checksums' signature" \
  grep -qF 'gpg --verify SHA256SUMS.asc SHA256SUMS' "$readme"
check "readme names the oldest Linux it runs on" grep -qF "Linux $kernel or later" "$readme"
check "the license is the source's MIT license" "$(dirname "$0")/../../shared/holds-license" \
  "$(dirname "$0")/../../../LICENSE" "$unpacked/$top/LICENSE"
exit "$failed"
