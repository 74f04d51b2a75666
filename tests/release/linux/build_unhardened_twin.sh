#!/usr/bin/env bash
# Builds remove-logo for x86-64 with every protection that the downloads
# have turned off, its objects where check_hardening.sh looks for them,
# so that the check can be seen to refuse it on each count.
# Usage: build_unhardened_twin.sh SOURCE_DIR OUT_DIR
set -euo pipefail
source=$1/src
out=$2
rm -rf "$out"
mkdir -p "$out/CMakeFiles/remove-logo.dir"
cd "$out/CMakeFiles/remove-logo.dir"
for file in remove_logo_cli unix/remove_logo_cli_platform logo_files \
  unix/regular_file blank_logo wildcard_match; do
  x86_64-linux-gnu-g++ -std=c++17 -O2 -I"$source" -DREMOVE_LOGO_VERSION='"0"' \
    -D_FILE_OFFSET_BITS=64 -fno-pie -fno-stack-protector -U_FORTIFY_SOURCE \
    -fcf-protection=none -fno-stack-clash-protection \
    -c "$source/$file.cpp" -o "${file##*/}.o"
done
x86_64-linux-gnu-g++ -static -no-pie -s -Wl,-z,norelro -Wl,-z,execstack \
  ./*.o -o "$out/remove-logo"
