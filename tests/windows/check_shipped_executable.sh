#!/usr/bin/env bash
# Checks what a Windows user downloads: small 32-bit programs that need
# nothing but Windows' own DLLs and only functions that Windows XP SP3 has,
# carry one resource, a manifest in the schema's form that makes the ANSI
# calls and the C runtime speak UTF-8 and names no other assembly, and take
# ASLR and DEP. No DLL beyond those imported is named for loading
# but, in the dialog program, the dialog's own, loaded at run time from the
# system folder after the search is kept there.
#   dialog:       RemoveLogo.exe, the GUI program of ANSI calls only
#   command-line: remove-logo.exe, the console program
# Usage: check_shipped_executable.sh EXE dialog|command-line
# The PE file is read by pe_facts.py, with Debian's pefile (in Debian's own
# Python), not from a disassembler's text, which changes between releases.
set -u
exe=$1
kind=$2
here=$(dirname "$0")
manifest_file=$(mktemp)
trap 'rm -f "$manifest_file"' EXIT
facts=$(/usr/bin/python3 "$here/pe_facts.py" "$exe" "$manifest_file") || exit 1
fact() { sed -n "s/^$1 //p" <<<"$facts"; }
dlls=$(fact dll | tr 'A-Z' 'a-z' | sort | tr '\n' ' ')
imports=$(fact import)
# The functions a program may import, and the first Windows of each.
listed=$(grep -v '^#' "$here/windows_imports.txt" | grep .)
unlisted=$(grep -vxF -f <(awk '{ print $1 }' <<<"$listed") <<<"$imports" | tr '\n' ' ')
newer=$(awk '{ first = $0; sub(/^[^ ]+ +/, "", first) }
  first !~ /^Windows (2000|XP|XP SP[123])$/ { print $1 }' <<<"$listed" | tr '\n' ' ')
names=$(strings -a "$exe") || exit 1
# Every DLL name the program holds, beyond those it imports: what it can
# ask for by name.
named=$(grep -ioE '^[a-z0-9_.-]+\.dll$' <<<"$names" | tr 'A-Z' 'a-z' | sort -u |
  grep -vxF -f <(tr ' ' '\n' <<<"$dlls" | grep .) | tr '\n' ' ')
# The resource tree, type then id then language, and its first leaf's bytes.
ids=$(fact resource | tr '\n' ' ')
manifest=$(cat "$manifest_file")
elements=$(python3 "$here/manifest_elements.py" <<<"$manifest")
# The schema's form, which XP's loader takes too; the setting's own
# namespace declared on windowsSettings.
manifest_form=(
  "v1:assembly"
  "v1:assembly/v1:assemblyIdentity"
  "v1:assembly/v3:application"
  "v1:assembly/v3:application/v3:windowsSettings"
  "v1:assembly/v3:application/v3:windowsSettings/ws2019:activeCodePage UTF-8"
)
other_elements=$(grep -vxF -f <(printf '%s\n' "${manifest_form[@]}") <<<"$elements" |
  tr '\n' ' ')
# The loader refuses a program whose header asks for a newer Windows than
# itself: XP is 5.1.
subsystem_version=$(fact subsystem_version)
# Its own bytes, its signature aside.
bytes=$(($(stat -c %s "$exe") - $(fact signature_bytes)))
source "$here/../shared/checks.sh"
has() { grep -qxF "$1" <<<"$facts"; }
imports() { grep -q "!$1\$" <<<"$imports"; }
holds() { grep -qx "$1" <<<"$names"; }
has_element() { grep -qxF "$1" <<<"$elements"; }
no_wide_imports() { ! grep -E '[a-z0-9]W$' <<<"$imports"; }

check "PE32 for i386" eval 'has "magic PE32" && has "machine I386"'
check "ASLR (dynamic base) with relocations" \
  eval 'has "flag DYNAMIC_BASE" && has "section .reloc"'
check "DEP (NX compatible)" has "flag NX_COMPAT"
check "symbols stripped" eval 'has "flag LOCAL_SYMS_STRIPPED" && has "symbols 0"'
check "the header asks for Windows XP (5.1) or older (got: $subsystem_version)" \
  awk -v v="$subsystem_version" 'BEGIN { split(v, p, "."); exit !(p[1] < 5 || (p[1] == 5 && p[2] <= 1)) }'
# RT_MANIFEST (24), id 1: the one Windows reads as it creates the process.
check "one resource: the manifest, id 1 (got: $ids)" \
  bash -c '[[ $1 =~ ^0x18\ 0x1\ 0x[0-9a-f]+\ $ ]]' _ "$ids"
for element in "${manifest_form[@]}"; do
  check "the manifest has $element" has_element "$element"
done
check "the manifest names no other assembly and no other setting (got: $other_elements)" \
  test -z "$other_elements"
check "the import list holds nothing newer than Windows XP SP3 (got: $newer)" \
  test -z "$newer"
check "imports only functions on the import list (not on it: $unlisted)" \
  test -z "$unlisted"
# MinGW's i686 start-up code names its libgcc DLL, but loads it only when
# it is in the process already.
case $kind in
  dialog)
    check "GUI subsystem" has "subsystem WINDOWS_GUI"
    check "only Windows' own DLLs, the dialog's not among them (got: $dlls)" \
      test "$dlls" = "kernel32.dll msvcrt.dll user32.dll "
    for name in GetDesktopWindow MessageBoxA GetModuleHandleA GetModuleFileNameA \
      GetProcAddress LoadLibraryExA SetDllDirectoryA GetSystemDirectoryA; do
      check "imports $name" imports "$name"
    done
    for name in GetOpenFileNameA CommDlgExtendedError SetDefaultDllDirectories; do
      check "asks for $name by name" holds "$name"
    done
    # On the loaders without SetDefaultDllDirectories, what Windows' own
    # DLLs load by name during the dialog is loaded ahead.
    check "names no DLL to load but comdlg32.dll and those (got: $named)" \
      test "$named" = "apphelp.dll clbcatq.dll comdlg32.dll cryptbase.dll dwmapi.dll libgcc_s_dw2-1.dll msimg32.dll oleacc.dll propsys.dll setupapi.dll userenv.dll uxtheme.dll "
    check "no wide (W) functions imported" no_wide_imports
    check "at most 24 KiB, its signature aside ($bytes bytes)" test "$bytes" -le 24576
    ;;
  command-line)
    check "console subsystem" has "subsystem WINDOWS_CUI"
    check "only Windows' own DLLs, no runtime of its own (got: $dlls)" \
      test "$dlls" = "kernel32.dll msvcrt.dll "
    check "names no DLL to load (got: $named)" test "$named" = "libgcc_s_dw2-1.dll "
    check "at most 64 KiB ($bytes bytes)" test "$bytes" -le 65536
    ;;
  *)
    echo "FAILED: no kind named $kind"
    failed=1
    ;;
esac
exit "$failed"
