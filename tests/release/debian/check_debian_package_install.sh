#!/usr/bin/env bash
# Installs a Debian package with apt in a fresh Debian root of SUITE for
# its architecture ARCH, as a user would on their own machine: the
# program answers, man finds its page, and apt purge leaves the root as it
# was (but for apt's and dpkg's logs and caches). The root is made once
# and cached (debian-root), and each run is a job in it whose changes are
# thrown away (../../i386/enter-root), as the caller; an arm64 root's
# programs run through qemu-aarch64 in the job's own binfmt_misc.
# Usage: check_debian_package_install.sh DEB VERSION WORK_DIR SUITE ARCH
set -u
here=$(cd "$(dirname "$0")" && pwd)
deb=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
version=$2
work=$3
suite=$4
arch=$5
source "$here/../../shared/checks.sh"
[ -f "$deb" ] || { echo "FAILED: no $deb (build the package target)"; exit 1; }
factor=$("$here/../../shared/patience-factor") || exit 1
root=$("$here/debian-root" "$suite" "$arch")
check "a Debian root of $suite for $arch is there (${root:-none})" test -n "$root"
[ -n "$root" ] || exit 1
rm -rf "$work"
mkdir -p "$work/job"
cp "$deb" "$work/job/"
# What is in the root, by path, type and mode, outside what apt and dpkg
# keep of their own doings.
cat >"$work/job/snapshot" <<'SNAPSHOT'
find / -xdev \( -path /proc -o -path /sys -o -path /dev -o -path /tmp \
  -o -path /var/log -o -path /var/cache -o -path /var/lib/apt \
  -o -path '/var/lib/dpkg/*-old' -o -path /var/lib/dpkg/triggers \) -prune \
  -o -printf '%p %y %m\n' | LC_ALL=C sort
SNAPSHOT
cat >"$work/job/job" <<JOB
set -u
cd /job
sh snapshot >results/before
DEBIAN_FRONTEND=noninteractive apt-get install -y -q ./$(basename "$deb") >results/install.log 2>&1
echo "install status \$?"
echo "version: \$(remove-logo --version)"
echo "manual page: \$(man -w remove-logo)"
DEBIAN_FRONTEND=noninteractive apt-get purge -y -q remove-logo >results/purge.log 2>&1
echo "purge status \$?"
sh snapshot >results/after
JOB
machine=()
[ "$arch" = "$(dpkg --print-architecture)" ] || machine=(--machine aarch64)
status=0
"$here/../../i386/enter-root" "${machine[@]}" "$work/job" $((600 * factor)) "$root" || status=$?
results=$work/job/results
said=$(cat "$results/job.log" 2>/dev/null)
check "the job in the root ran to its end" test "$status" = 0
check "apt installs the package" grep -qx 'install status 0' <<<"$said"
check "remove-logo --version answers remove-logo $version" \
  grep -qx "version: remove-logo $version" <<<"$said"
check "man -w finds its page" \
  grep -qx 'manual page: /usr/share/man/man1/remove-logo.1.gz' <<<"$said"
check "apt purges it" grep -qx 'purge status 0' <<<"$said"
check "the purge leaves the root as it was" \
  diff "$results/before" "$results/after"
((failed == 0)) || cat "$results/install.log" "$results/purge.log" 2>/dev/null
exit "$failed"
