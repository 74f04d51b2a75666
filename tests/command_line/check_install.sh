#!/usr/bin/env bash
# Builds and installs remove-logo the way the README tells users to, with
# GoogleTest and Google Benchmark hidden from CMake, then runs the installed
# program and asks man for its page.
# Usage: check_install.sh SOURCE_DIR WORK_DIR VERSION
set -u
source=$1
work=$2
version=$3
build=$work/build
prefix=$work/prefix
rm -rf "$work"
mkdir -p "$work"
source "$(dirname "$0")/../shared/checks.sh"
configure() {
  cmake -S "$source" --preset release -B "$build" --no-warn-unused-cli \
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
    -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON >"$work/configure.log" 2>&1 ||
    { cat "$work/configure.log"; return 1; }
}
build() { cmake --build "$build" >"$work/build.log" 2>&1 || { cat "$work/build.log"; return 1; }; }
runs() { test "$("$prefix/bin/remove-logo" --version)" = "remove-logo $version"; }

check "configures without the test libraries" configure
check "says the benchmark is skipped" \
  grep -q 'Google Benchmark not found: the benchmark is not built' "$work/configure.log"
check "builds" build
check "installs" cmake --install "$build" --prefix "$prefix"
check "the installed remove-logo runs" runs
check "man finds the installed page" \
  test "$(man -M "$prefix/share/man" -w remove-logo)" = "$prefix/share/man/man1/remove-logo.1"
exit "$failed"
