#!/usr/bin/env bash
# Signs a release with the keys that the releaser gives, never with any of
# the repository's: the Windows programs with Authenticode, a SHA-1
# signature that Windows XP SP3 checks with a SHA-256 one nested in it
# that Windows 7 and later check, each time-stamped where a service is
# given; and SHA256SUMS with a detached, ASCII-armoured OpenPGP signature.
#   sign_release.sh programs SIGNED_DIR PROGRAM...
#       checks every key given, then signs each PROGRAM in place and
#       copies it into SIGNED_DIR, when Authenticode's keys are given
#   sign_release.sh sums SHA256SUMS
#       writes SHA256SUMS.asc beside it, when an OpenPGP key is given
# The keys, from the environment:
#   REMOVE_LOGO_AUTHENTICODE_PKCS12         the code-signing certificate,
#                                           its chain and its key
#   REMOVE_LOGO_AUTHENTICODE_PASSWORD_FILE  a file that holds its password
#   REMOVE_LOGO_TIMESTAMP_URL               a time-stamping service that
#                                           answers in the Authenticode
#                                           and the RFC 3161 forms
#                                           (optional)
#   REMOVE_LOGO_OPENPGP_KEY                 the fingerprint of a secret key
#                                           in the signer's GNUPGHOME
# Where none is given, the release is unsigned, as this says in one line.
# A key that does not serve stops it with one line naming which, before
# anything is signed; a signature that then fails stops it the same way,
# and its caller leaves no half-signed release. The password is only ever
# read from its file, by openssl and osslsigncode: it appears in no
# command line, no log and no file of the build.
set -uo pipefail
pkcs12=${REMOVE_LOGO_AUTHENTICODE_PKCS12:-}
password=${REMOVE_LOGO_AUTHENTICODE_PASSWORD_FILE:-}
timestamp=${REMOVE_LOGO_TIMESTAMP_URL:-}
openpgp=${REMOVE_LOGO_OPENPGP_KEY:-}
say() { echo "sign_release: $*" >&2; }
fail() {
  say "$*"
  exit 1
}

# The certificate that signs, as PEM, from the PKCS#12 file; its key stays
# in the file.
certificate() {
  openssl pkcs12 -in "$pkcs12" -passin "file:$password" -nokeys -clcerts 2>&1
}

check_authenticode() {
  [ -n "$password" ] || fail "REMOVE_LOGO_AUTHENTICODE_PASSWORD_FILE is not set:" \
    "it names the file that holds the password of $pkcs12"
  [ -f "$pkcs12" ] && [ -r "$pkcs12" ] || fail "cannot read the PKCS#12 file $pkcs12"
  [ -f "$password" ] && [ -r "$password" ] || fail "cannot read the password file $password"
  local pem said
  if ! pem=$(certificate); then
    if grep -q 'invalid password' <<<"$pem"; then
      fail "the password in $password does not open the PKCS#12 file $pkcs12"
    fi
    fail "cannot read the PKCS#12 file $pkcs12: it is not one that openssl can open"
  fi
  grep -q 'BEGIN CERTIFICATE' <<<"$pem" ||
    fail "the PKCS#12 file $pkcs12 holds no certificate of its key"
  said=$(openssl x509 -noout -subject -nameopt oneline <<<"$pem" | sed 's/^subject= *//')
  openssl x509 -noout -ext extendedKeyUsage <<<"$pem" 2>/dev/null | grep -q 'Code Signing' ||
    fail "the certificate in $pkcs12 ($said) is not one for code signing:" \
      "its extended key usage has no Code Signing"
  openssl x509 -noout -checkend 0 <<<"$pem" >/dev/null ||
    fail "the certificate in $pkcs12 ($said) expired on" \
      "$(openssl x509 -noout -enddate <<<"$pem" | sed 's/^notAfter=//')"
}

check_openpgp() {
  command -v gpg >/dev/null || fail "REMOVE_LOGO_OPENPGP_KEY is set, and there is no gpg"
  # Without it gpg sees no secret key at all, and would say so of this one.
  command -v gpg-agent >/dev/null ||
    fail "REMOVE_LOGO_OPENPGP_KEY is set, and there is no gpg-agent," \
      "through which gpg signs (Debian's package gpg-agent)"
  gpg --batch --with-colons --list-secret-keys -- "$openpgp" 2>/dev/null | grep -q '^sec' ||
    fail "gpg has no secret key $openpgp (in ${GNUPGHOME:-~/.gnupg})"
}

# Signs IN into OUT with the digest DIGEST, nesting the signature in the
# one that IN has where NEST is -nest, with the time stamp asked for: the
# SHA-1 one's in the Authenticode form (-t), the only one Windows XP reads,
# the SHA-256 one's in RFC 3161's (-ts). Says why it could not, in one line.
sign_into() { # IN OUT DIGEST [-nest]
  local said stamp=-t
  local command=(osslsigncode sign ${4:+"$4"} -pkcs12 "$pkcs12" -readpass "$password"
    -h "$3" -n "${program##*/}" -in "$1" -out "$2")
  [ "$3" = sha1 ] || stamp=-ts
  [ -z "$timestamp" ] || command+=("$stamp" "$timestamp")
  said=$("${command[@]}" 2>&1) && return 0
  if [ -n "$timestamp" ] && grep -qi 'timestamp' <<<"$said"; then
    echo "the time-stamping service $timestamp did not answer for ${program##*/}:" \
      "$(grep -aiE 'failure|error|failed' <<<"$said" | grep -v '^Failed$' | head -n 1)"
  else
    echo "osslsigncode could not sign ${program##*/}: $(grep -a . <<<"$said" | tail -n 1)"
  fi
  return 1
}

# Signs PROGRAM in place, through copies beside it: it is only replaced
# once both signatures are there.
sign_program() {
  local program=$1 said
  local first=$program.sha1 both=$program.signing
  rm -f "$first" "$both"
  if ! said=$(sign_into "$program" "$first" sha1) ||
    ! said=$(sign_into "$first" "$both" sha256 -nest); then
    rm -f "$first" "$both"
    fail "$said"
  fi
  rm -f "$first"
  chmod --reference="$program" "$both"
  mv "$both" "$program"
}

case ${1:-} in
  programs)
    signed=$2
    shift 2
    if [ -z "$pkcs12" ] && [ -z "$openpgp" ]; then
      say "no signing keys are given (REMOVE_LOGO_AUTHENTICODE_PKCS12," \
        "REMOVE_LOGO_OPENPGP_KEY), so the release is unsigned"
      exit 0
    fi
    # Every key first: a key that does not serve signs nothing.
    [ -z "$pkcs12" ] || check_authenticode
    [ -z "$openpgp" ] || check_openpgp
    if [ -z "$pkcs12" ]; then
      say "REMOVE_LOGO_AUTHENTICODE_PKCS12 is not set, so the Windows programs are unsigned"
    else
      mkdir -p "$signed" || fail "cannot make $signed"
      for program in "$@"; do
        sign_program "$program"
        cp "$program" "$signed/" || fail "cannot copy ${program##*/} into $signed"
      done
    fi
    [ -n "$openpgp" ] ||
      say "REMOVE_LOGO_OPENPGP_KEY is not set, so SHA256SUMS is unsigned"
    ;;
  sums)
    [ -n "$openpgp" ] || exit 0
    check_openpgp
    sums=$2
    rm -f "$sums.asc" "$sums.asc.signing"
    if ! said=$(gpg --batch --yes --local-user "$openpgp" --armor --detach-sign \
      --output "$sums.asc.signing" -- "$sums" 2>&1); then
      rm -f "$sums.asc.signing"
      fail "gpg could not sign ${sums##*/} with $openpgp: $(grep -a . <<<"$said" | tail -n 1)"
    fi
    mv "$sums.asc.signing" "$sums.asc"
    ;;
  *)
    echo "usage: sign_release.sh programs SIGNED_DIR PROGRAM... | sums SHA256SUMS" >&2
    exit 2
    ;;
esac
