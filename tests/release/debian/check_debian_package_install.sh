#!/usr/bin/env bash
# In a fresh Debian root of the package's kind (../../roots, as
# enter-root runs it), installs the Debian package DEB with apt as a user
# would on their own machine: the program answers, man finds its page,
# and apt purge leaves the root as it was (but for apt's and dpkg's logs
# and caches).
# Usage: check_debian_package_install.sh DEB VERSION
set -u
deb=$1
version=$2
source "$(dirname "$0")/../../shared/checks.sh"
# What is in the root, by path, type and mode, outside what apt and dpkg
# keep of their own doings.
snapshot() {
  find / -xdev \( -path /proc -o -path /sys -o -path /dev -o -path /tmp \
    -o -path /var/log -o -path /var/cache -o -path /var/lib/apt \
    -o -path '/var/lib/dpkg/*-old' -o -path /var/lib/dpkg/triggers \) -prune \
    -o -printf '%p %y %m\n' | LC_ALL=C sort
}
[ -f "$deb" ] || { echo "FAILED: no $deb (build the package target)"; exit 1; }
snapshot >/tmp/before
cp "$deb" /tmp/
export DEBIAN_FRONTEND=noninteractive
check "apt installs the package" eval 'apt-get install -y -q "/tmp/${deb##*/}" >/tmp/install.log 2>&1'
check "remove-logo --version answers remove-logo $version" \
  test "$(remove-logo --version 2>&1)" = "remove-logo $version"
check "man -w finds its page" \
  test "$(man -w remove-logo 2>&1)" = /usr/share/man/man1/remove-logo.1.gz
check "apt purges it" eval 'apt-get purge -y -q remove-logo >/tmp/purge.log 2>&1'
rm "/tmp/${deb##*/}"
snapshot >/tmp/after
check "the purge leaves the root as it was" diff /tmp/before /tmp/after
((failed == 0)) || cat /tmp/install.log /tmp/purge.log
exit "$failed"
