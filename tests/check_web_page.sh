#!/usr/bin/env bash
# Checks the web page as a file: one self-contained page, small enough to
# hand out, that names nothing to load from anywhere.
# Usage: check_web_page.sh remove-logo.html
set -u
page=$1
source "$(dirname "$0")/checks.sh"
size=$(stat -c %s "$page")
no_external_reference() {
  ! grep -Eio '(src|href)="[a-z]+:[^"]*"|(src|href)="[^"#][^"]*\.[a-z]+"' "$page" |
    grep -v '^href="data:,"$'
}
check "at most 128 KiB ($size bytes)" test "$size" -le 131072
check "the WebAssembly inlined" grep -q 'data:application/octet-stream;base64,' "$page"
check "no file loaded beside it" bash -c '! ls "$(dirname "$1")"/*.wasm 2>/dev/null' _ "$page"
check "no script, style or link that names another file" no_external_reference
check "one script, inline" test "$(grep -c '<script' "$page")" = 1
exit "$failed"
