#!/usr/bin/env bash
# Checks a Debian package as Debian's own checker and a user would: lintian
# finds no error and no warning; it holds the static program in /usr/bin,
# the same as the tarball's, its manual page gzipped, the copyright in
# Debian's machine-readable form, the changelog gzipped, and nothing else;
# its fields name the package, version and machine; the program runs.
# Usage: check_debian_package.sh DEB TARBALL_PROGRAM VERSION ARCHITECTURE [EMULATOR]
set -u
deb=$1
tarball_program=$2
version=$3
architecture=$4
emulator=${5:-}
[ -f "$deb" ] || { echo "FAILED: no $deb (build the package target)"; exit 1; }
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked" || exit 1
source "$(dirname "$0")/../../shared/checks.sh"
entries=$(dpkg-deb -c "$deb" | awk '{ print $1, $2, $6 }' | tr '\n' ' ')
doc=./usr/share/doc/remove-logo
expected="drwxr-xr-x root/root ./ drwxr-xr-x root/root ./usr/ \
drwxr-xr-x root/root ./usr/bin/ -rwxr-xr-x root/root ./usr/bin/remove-logo \
drwxr-xr-x root/root ./usr/share/ drwxr-xr-x root/root ./usr/share/doc/ \
drwxr-xr-x root/root $doc/ -rw-r--r-- root/root $doc/changelog.gz \
-rw-r--r-- root/root $doc/copyright drwxr-xr-x root/root ./usr/share/lintian/ \
drwxr-xr-x root/root ./usr/share/lintian/overrides/ \
-rw-r--r-- root/root ./usr/share/lintian/overrides/remove-logo \
drwxr-xr-x root/root ./usr/share/man/ drwxr-xr-x root/root ./usr/share/man/man1/ \
-rw-r--r-- root/root ./usr/share/man/man1/remove-logo.1.gz "
field() { dpkg-deb -f "$deb" "$1"; }
# As root lintian says that it should not be; that is no finding.
lintian_status=0
findings=$(lintian --fail-on error,warning "$deb" 2>&1) || lintian_status=$?
findings=$(grep -v 'running with root privileges' <<<"$findings")
# ${emulator} unquoted: empty, or one word.
runs() { [ "$(${emulator} "$unpacked/usr/bin/remove-logo" --version)" = "remove-logo $version" ]; }

check "lintian finds no error and no warning (it said: ${findings:-nothing})" \
  test "$lintian_status" = 0
check "holds the program, its manual page, copyright, changelog and lintian's overrides, owned by root (got: $entries)" \
  test "$entries" = "$expected"
check "is the package remove-logo $version for $architecture" \
  test "$(field Package) $(field Version) $(field Architecture)" = "remove-logo $version $architecture"
check "depends on nothing, being static" test -z "$(field Depends)$(field Pre-Depends)"
check "says what it does and for whom" \
  eval 'field Description | grep -q "logo slot of RCO files" && field Description | grep -q "For anyone"'
check "its program is the tarball's" cmp -s "$tarball_program" "$unpacked/usr/bin/remove-logo"
check "its program runs" runs
check "its copyright is in Debian's machine-readable form, under the MIT (Expat) license" \
  eval 'head -n 1 "$unpacked/$doc/copyright" | grep -qx "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" &&
    grep -qx "License: Expat" "$unpacked/$doc/copyright"'
check "its copyright holds the source's license, as Debian words it" \
  "$(dirname "$0")/../../shared/holds-license" --debian "$(dirname "$0")/../../../LICENSE" \
  "$unpacked/$doc/copyright"
check "its changelog's newest entry is $version" \
  eval 'zcat "$unpacked/$doc/changelog.gz" | head -n 1 | grep -q "^remove-logo ($version) "'
exit "$failed"
