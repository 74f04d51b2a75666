#!/usr/bin/env bash
# Checks the web page as a file: one self-contained page, small enough to
# hand out, that names nothing to load from anywhere and carries its
# license, in a comment before anything else.
# Usage: check_web_page.sh remove-logo.html
set -u
page=$1
source "$(dirname "$0")/../shared/checks.sh"
size=$(stat -c %s "$page")
no_external_reference() {
  ! grep -Eio '(src|href)="[a-z]+:[^"]*"|(src|href)="[^"#][^"]*\.[a-z]+"' "$page" |
    grep -v '^href="data:,"$'
}
check "at most 32 KiB ($size bytes)" test "$size" -le 32768
# The module's own bytes, from its magic number on, in the page's script.
check "the WebAssembly inlined" grep -q 'atob("AGFzbQEAAAA' "$page"
check "no file loaded beside it" bash -c '! ls "$(dirname "$1")"/*.wasm 2>/dev/null' _ "$page"
check "no script, style or link that names another file" no_external_reference
check "one script, inline" test "$(grep -c '<script' "$page")" = 1
license_first() {
  "$(dirname "$0")/../shared/holds-license" "$(dirname "$0")/../../LICENSE" \
    <(sed -n '2,/^-->$/p' "$page") &&
    [ "$(sed -n 2p "$page")" = '<!--' ]
}
check "the license, in the comment that opens the page" license_first
# The policy must come before anything it governs.
first_in_head=$(grep -A1 -m1 '<head>' "$page" | tail -n 1)
policy=$(grep -o '<meta http-equiv="Content-Security-Policy" content="[^"]*"' "$page")
allows_only_its_own() {
  for part in "default-src 'none'" "script-src 'wasm-unsafe-eval' 'sha256-" \
    "style-src 'sha256-" "connect-src 'none'" "form-action 'none'" "base-uri 'none'"; do
    grep -qF "$part" <<<"$policy" || return 1
  done
  ! grep -qE "'unsafe-(inline|eval)'" <<<"$policy"
}
check "the head opens with the page's policy" \
  grep -q '^<meta http-equiv="Content-Security-Policy"' <<<"$first_in_head"
check "the policy allows nothing but the page's own (got: ${policy#*content=})" \
  allows_only_its_own
exit "$failed"
