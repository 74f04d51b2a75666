# Sourced by the release's checks: what they require of a Windows
# program's Authenticode signatures.

# Whether FILE holds the two signatures of a release, each verifying
# against the CA in CA_FILE: a SHA-1 one, which Windows XP SP3 checks, and
# a SHA-256 one nested in it, which Windows 7 and later check. Says what
# it found otherwise.
signed_for_every_windows() { # FILE CA_FILE
  local said digests
  said=$(osslsigncode verify -CAfile "$2" -in "$1" 2>&1) ||
    { grep -a . <<<"$said" | tail -n 1; return 1; }
  digests=$(sed -n 's/^Message digest algorithm \+: //p' <<<"$said" | tr -d ' ' | tr '\n' ' ')
  if [ "$digests" != "SHA1 SHA256 " ] ||
    ! grep -q '^Number of verified signatures: 2$' <<<"$said"; then
    echo "its signatures' digests, outer first: ${digests:-none}"
    return 1
  fi
}

# Whether both of FILE's signatures carry a time stamp that verifies
# against the CA in CA_FILE.
both_time_stamped() { # FILE CA_FILE
  [ "$(osslsigncode verify -CAfile "$2" -TSA-CAfile "$2" -in "$1" 2>&1 |
    grep -c 'Timestamp Server Signature verification: ok')" = 2 ]
}
