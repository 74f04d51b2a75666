#!/usr/bin/env bash
# Installs a Debian package with apt in a fresh Debian 12 root, as a user
# would on their own machine: the program answers, man finds its page,
# and apt purge leaves the root as it was (but for apt's and dpkg's logs
# and caches). The root is made by mmdebstrap from the Debian mirror this
# host's apt uses, in its unshare mode, as the caller (in a user namespace
# of the caller's subordinate ids), and thrown away: it is made for
# nothing but its hooks, which copy the job in and its results out.
# Usage: check_debian_package_install.sh DEB VERSION WORK_DIR
set -u
here=$(cd "$(dirname "$0")" && pwd)
deb=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
version=$2
work=$3
[ -f "$deb" ] || { echo "FAILED: no $deb (build the package target)"; exit 1; }
mirror=$("$here/../../shared/debian-mirror") || exit 1
rm -rf "$work"
mkdir -p "$work/in" "$work/out"
cp "$deb" "$work/in/"
# What is in the root, by path, type and mode, outside what apt and dpkg
# keep of their own doings.
cat >"$work/in/snapshot" <<'SNAPSHOT'
find / -xdev \( -path /proc -o -path /sys -o -path /dev -o -path /tmp \
  -o -path /var/log -o -path /var/cache -o -path /var/lib/apt \
  -o -path '/var/lib/dpkg/*-old' -o -path /var/lib/dpkg/triggers \) -prune \
  -o -printf '%p %y %m\n' | LC_ALL=C sort
SNAPSHOT
cat >"$work/in/job" <<JOB
set -u
cd /tmp/package-check
sh snapshot >before
DEBIAN_FRONTEND=noninteractive apt-get install -y -q ./$(basename "$deb") >install.log 2>&1
echo "install status \$?"
echo "version: \$(remove-logo --version)"
echo "manual page: \$(man -w remove-logo)"
DEBIAN_FRONTEND=noninteractive apt-get purge -y -q remove-logo >purge.log 2>&1
echo "purge status \$?"
sh snapshot >after
JOB
# A path as mmdebstrap's special hooks read it, as a shell would.
quoted() { printf "'%s'" "${1//\'/\'\\\'\'}"; }
status=0
mmdebstrap --quiet --mode=unshare --variant=apt --include=man-db \
  --customize-hook='mkdir "$1/tmp/package-check"' \
  --customize-hook="sync-in $(quoted "$work/in") /tmp/package-check" \
  --customize-hook='chroot "$1" sh /tmp/package-check/job >"$1/tmp/package-check/said" 2>&1' \
  --customize-hook="sync-out /tmp/package-check $(quoted "$work/out")" \
  bookworm /dev/null "$mirror" >"$work/mmdebstrap.log" 2>&1 || status=$?
source "$here/../../shared/checks.sh"
said=$(cat "$work/out/said" 2>/dev/null)
made="a fresh Debian root is made"
((status == 0)) || made+=" (mmdebstrap: $(grep -a . "$work/mmdebstrap.log" | tail -n 1))"
check "$made" test "$status" = 0
check "apt installs the package" grep -qx 'install status 0' <<<"$said"
check "remove-logo --version answers remove-logo $version" \
  grep -qx "version: remove-logo $version" <<<"$said"
check "man -w finds its page" \
  grep -qx 'manual page: /usr/share/man/man1/remove-logo.1.gz' <<<"$said"
check "apt purges it" grep -qx 'purge status 0' <<<"$said"
check "the purge leaves the root as it was" \
  diff "$work/out/before" "$work/out/after"
((failed == 0)) || cat "$work/out/said" "$work/out/install.log" "$work/out/purge.log" 2>/dev/null
exit "$failed"
