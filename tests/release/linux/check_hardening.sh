#!/usr/bin/env bash
# Checks that a Linux download is hardened as a distribution hardens its
# programs. Read off the shipped file: a static PIE with full RELRO and a
# stack that is not executable; and marked for the machine's control-flow
# protection exactly where the toolchain marks a small program linked
# alike: the linker marks a program only when all its objects are, its C
# library's among them, which Debian 12's are not (the README says so),
# and Debian 13's for ARM64 are. Read off the program's own objects,
# since a stripped static program no longer shows them: the stack
# protector, fortified libc calls, the control-flow protection compiled
# into its own code and, on x86-64, stack clash probes (ARM64 probes only
# frames past its 64 KiB guard, which this program has none of).
# Usage: check_hardening.sh PROGRAM BUILD_DIR
#   BUILD_DIR: the download's build folder; its CMakeFiles/*.dir hold the
#   program's objects.
set -u
program=$1
build=$2
source "$(dirname "$0")/../../shared/checks.sh"
header=$(readelf -h "$program") || exit 1
segments=$(readelf -lW "$program")
dynamic=$(readelf -dW "$program")
machine=$(sed -n 's/^ *Machine: *//p' <<<"$header")
mapfile -t objects < <(find "$build/CMakeFiles" -path '*.dir/*' -name '*.o' | LC_ALL=C sort)
# Each object's undefined symbols, one "OBJECT SYMBOL" a line.
calls=$(for object in "${objects[@]}"; do
  readelf -sW "$object" | awk -v o="${object##*/}" '$7 == "UND" && $8 != "" { print o, $8 }'
done)
case $machine in
  "Advanced Micro Devices X86-64")
    control_flow="x86 feature: IBT, SHSTK" flag=-fcf-protection ;;
  AArch64) control_flow="AArch64 feature: BTI, PAC" flag=-mbranch-protection=standard ;;
  *) control_flow="no control-flow protection known for $machine" flag= ;;
esac
marks() { readelf -n "$1" | sed -n 's/^ *Properties: *//p' | tr '\n' ' '; }
marked() { grep -qF "$control_flow" <<<"$(marks "$1")" && echo marked || echo unmarked; }
# A small program, compiled for the protection by the download's compiler
# (as CMake found it) and linked as it is.
compiler=$(sed -n 's/^set(CMAKE_CXX_COMPILER "\(.*\)")$/\1/p' "$build"/CMakeFiles/*/CMakeCXXCompiler.cmake)
small=$(mktemp -d)
trap 'rm -rf "$small"' EXIT
small_links() {
  echo 'int main() { return 0; }' |
    "$compiler" -x c++ - -O2 -fPIE -static-pie $flag -o "$small/small" 2>"$small/said" ||
    { tail -n 1 "$small/said"; return 1; }
}
unprotected=$(for object in "${objects[@]}"; do
  readelf -n "$object" | grep -qF "$control_flow" || echo "${object##*/}"
done | tr '\n' ' ')
probes() { # the x86-64 stack clash probe, after a page of the frame
  for object in "${objects[@]}"; do objdump -d "$object"; done |
    grep -qE 'orq +\$0x0,\(%rsp\)'
}

check "has objects to read (${#objects[@]} in $build/CMakeFiles)" test "${#objects[@]}" -gt 0
check "is a static PIE: of type DYN, flagged PIE, with no interpreter and no library needed" \
  eval 'grep -qE "^ *Type: +DYN " <<<"$header" && grep -qE "FLAGS_1.* PIE" <<<"$dynamic" &&
    ! grep -q INTERP <<<"$segments" && ! grep -q NEEDED <<<"$dynamic"'
check "has full RELRO: a GNU_RELRO segment, every symbol bound at start (BIND_NOW)" \
  eval 'grep -q GNU_RELRO <<<"$segments" && grep -qE "\(FLAGS\) +.*BIND_NOW" <<<"$dynamic"'
check "has a stack that is not executable (GNU_STACK RW)" \
  eval 'grep -qE "GNU_STACK( +0x[0-9a-f]+){5} RW " <<<"$segments"'
check "its objects are built with the stack protector (__stack_chk_fail)" \
  grep -qE ' __stack_chk_fail$' <<<"$calls"
check "its objects call fortified libc functions (__*_chk)" \
  eval 'grep -E " __[a-z0-9_]+_chk$" <<<"$calls" | grep -qv __stack_chk'
check "its objects carry the control-flow protection ($control_flow; lacking: $unprotected)" \
  test -z "$unprotected"
check "a small program is linked alike by its compiler (${compiler:-none found})" small_links
check "the linked program is $(marked "$small/small" 2>/dev/null) for it, as that small one is (its properties: $(marks "$program"))" \
  test "$(marked "$program")" = "$(marked "$small/small")"
if [ "$machine" = "Advanced Micro Devices X86-64" ]; then
  check "its objects probe stack frames of over a page (stack clash protection)" probes
fi
exit "$failed"
