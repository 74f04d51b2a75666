# Sourced by the release's checks: what they require of a Windows
# program's Authenticode signatures.

# Whether FILE holds a release's two signatures, each verifying against
# CA_FILE: a SHA-1 one for Windows XP SP3, and a SHA-256 one nested in it
# for Windows 7 and later. Says what it found otherwise.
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

# The forms of FILE's time stamps, in the order the signature holds them:
# "authenticode" for a countersignature, which Windows XP reads, and
# "rfc3161"; "nested" where the nested signature begins.
time_stamp_forms() { # FILE
  local work
  work=$(mktemp -d)
  # As PEM: osslsigncode 2.5 writes the DER form behind the certificate
  # table's own header, which openssl does not read.
  osslsigncode extract-signature -pem -in "$1" -out "$work/signature" >/dev/null 2>&1 &&
    openssl asn1parse -in "$work/signature" | sed -nE '
      s/.*:countersignature$/authenticode/p
      s/.*:1\.3\.6\.1\.4\.1\.311\.2\.4\.1$/nested/p
      s/.*:1\.3\.6\.1\.4\.1\.311\.3\.3\.1$/rfc3161/p' | tr '\n' ' '
  rm -rf "$work"
}
