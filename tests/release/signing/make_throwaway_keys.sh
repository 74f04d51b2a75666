#!/usr/bin/env bash
# Makes throwaway signing keys in DIR, for the tests of a signed release,
# and nowhere else: a CA (ca.pem); a code-signing certificate of it with
# its chain and key in code-signing.p12 (its password in password), and
# twins of it with no code signing (not-for-code.p12) or expired
# (expired.p12); a time-stamping certificate (tsa.pem, tsa.key, tsa.cnf);
# an OpenPGP key in DIR/gnupg, its fingerprint in fingerprint.
#   make_throwaway_keys.sh DIR
set -euo pipefail
dir=$1
mkdir -p "$dir"
cd "$dir"
# Silent, unless it fails: then its last line says why.
quiet() {
  local said
  said=$("$@" 2>&1) && return
  echo "make_throwaway_keys: $1 failed: $(grep -a . <<<"$said" | tail -n 1)" >&2
  return 1
}

quiet openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem \
  -subj "/CN=RemoveLogo throwaway CA" -days 2 \
  -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign
printf 'a password, only for tests\n' >password
# The CA's own command, which alone writes dates in the past.
mkdir -p ca/new
: >ca/index
echo 01 >ca/serial
printf '[ca]\ndefault_ca=c\n[c]\ndatabase=ca/index\nnew_certs_dir=ca/new\nserial=ca/serial\ndefault_md=sha256\ndefault_days=1\npolicy=p\n[p]\ncommonName=supplied\n' \
  >ca.cnf
# NAME USAGE [DATES]: a certificate of the CA's for USAGE, valid for a day
# unless the DATES of openssl ca say otherwise.
certificate() {
  quiet openssl req -newkey rsa:2048 -nodes -keyout "$1.key" -out "$1.csr" \
    -subj "/CN=RemoveLogo throwaway $1"
  printf 'basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=%s\n' \
    "$2" >"$1.ext"
  quiet openssl ca -batch -notext -config ca.cnf -cert ca.pem -keyfile ca.key -in "$1.csr" \
    -out "$1.pem" -extfile "$1.ext" "${@:3}"
}
pkcs12() {
  quiet openssl pkcs12 -export -inkey "$1.key" -in "$1.pem" -certfile ca.pem \
    -out "$1.p12" -passout file:password
}
certificate code-signing codeSigning
pkcs12 code-signing
certificate not-for-code emailProtection
pkcs12 not-for-code
certificate expired codeSigning -startdate 20200101000000Z -enddate 20200102000000Z
pkcs12 expired
certificate tsa critical,timeStamping
cat >tsa.cnf <<'EOF'
[ tsa ]
default_tsa = tsa_config
[ tsa_config ]
serial = ./tsa.serial
signer_digest = sha256
default_policy = 1.2.3.4.1
digests = sha1, sha256, sha384, sha512
accuracy = secs:1
ordering = yes
ess_cert_id_alg = sha256
EOF
echo 01 >tsa.serial

export GNUPGHOME=$dir/gnupg
mkdir -m 700 "$GNUPGHOME"
quiet gpg --batch --passphrase '' --quick-gen-key \
  "RemoveLogo throwaway releaser <releaser@example.invalid>" ed25519 sign 1d
gpg --batch --with-colons --list-secret-keys 2>/dev/null | awk -F: '$1 == "fpr" { print $10; exit }' >fingerprint
