# Sourced by the file checks: runs one named check, prints ok or FAILED, and
# remembers any failure for the script's exit status.
failed=0

check() {
  local what=$1
  shift
  if "$@"; then
    echo "ok: $what"
  else
    echo "FAILED: $what"
    failed=1
  fi
}

# For a check that something does not hold.
fails() { ! "$@"; }
