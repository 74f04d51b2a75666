#!/usr/bin/env bash
# Checks the manual page: it renders without a warning, and it names every
# option that --help prints.
# Usage: check_manual_page.sh remove-logo.1 REMOVE_LOGO
set -u
page=$1
program=$2
source "$(dirname "$0")/../shared/checks.sh"
no_warnings() { test -z "$(groff -man -ww -z "$page" 2>&1)"; }
text=$(groff -man -Tascii -P-cbu "$page" 2>/dev/null)
mentions() { grep -qE -- "(^|[^[:alnum:]-])$1([^[:alnum:]-]|$)" <<<"$text"; }

check "renders without warnings" no_warnings
options=$("$program" --help | grep -oE -- '(^|[^[:alnum:]-])-{1,2}[[:alpha:]][[:alnum:]-]*' |
  sed 's/^[^-]*//' | sort -u)
check "--help prints options" test -n "$options"
for option in $options; do
  check "the page names $option" mentions "$option"
done
exit "$failed"
