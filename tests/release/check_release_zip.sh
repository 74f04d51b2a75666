#!/usr/bin/env bash
# Opens the release zip and checks it holds what a Windows user needs and
# nothing else: the built programs, the license, and a readme that explains
# every message and how to use the command line from cmd.exe and PowerShell.
# In a release signed with the releaser's keys, the programs are the signed
# copies in signed/ beside the zip.
# Usage: check_release_zip.sh RemoveLogo-VERSION-win32.zip RemoveLogo.exe remove-logo.exe
set -u
zip=$1
exe=$2
command_line=$3
built="the one built"
signed=$(dirname "$zip")/signed
if [ -d "$signed" ]; then
  exe=$signed/RemoveLogo.exe
  command_line=$signed/remove-logo.exe
  built="the one built, signed"
fi
top=$(basename "$zip" .zip)
[ -f "$zip" ] || { echo "FAILED: no $zip (build the package target)"; exit 1; }
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
"$(dirname "$0")/../shared/unpack-zip" "$zip" "$unpacked" || exit 1
entries=$(cd "$unpacked" && find . -type f | LC_ALL=C sort | tr '\n' ' ')
readme=$unpacked/$top/readme.txt
source "$(dirname "$0")/../shared/checks.sh"
crlf_only() { ! grep -q $'[^\r]$' "$1" && grep -q $'\r$' "$1"; }

check "holds the programs, the readme and the license only (got: $entries)" \
  test "$entries" = "./$top/LICENSE.txt ./$top/RemoveLogo.exe ./$top/readme.txt ./$top/remove-logo.exe "
check "the license is the source's MIT license, with Windows line ends" \
  eval '"$(dirname "$0")/../shared/holds-license" "$(dirname "$0")/../../LICENSE" \
    "$unpacked/$top/LICENSE.txt" && crlf_only "$unpacked/$top/LICENSE.txt"'
check "RemoveLogo.exe is $built" cmp -s "$exe" "$unpacked/$top/RemoveLogo.exe"
check "remove-logo.exe is $built" \
  cmp -s "$command_line" "$unpacked/$top/remove-logo.exe"
check "readme has Windows line ends" crlf_only "$readme"
check "readme says where blanklogo.bin goes" \
  grep -q 'same folder as RemoveLogo.exe' "$readme"
check "readme says how to check the programs" \
  grep -qF 'certutil -hashfile RemoveLogo.exe SHA256' "$readme"
check "readme says how to check the programs' signatures" \
  grep -qF 'Get-AuthenticodeSignature .\RemoveLogo.exe' "$readme"
check "readme shows the command line from cmd.exe" \
  grep -qF 'remove-logo.exe *.rco' "$readme"
check "readme shows the command line from PowerShell" \
  grep -qF '.\remove-logo.exe --check theme.rco' "$readme"
while IFS= read -r message; do
  check "readme explains \"$message\"" grep -qxF "$message"$'\r' "$readme"
done <<'MESSAGES'
Successfully removed the logo!
Blank file size mismatch (>2574)
Rco file size mismatch (!=256468)
Cannot read blanklogo.bin
Cannot read the rco file
Cannot write the rco file
MESSAGES
exit "$failed"
