#!/usr/bin/env bash
# Makes throwaway signing keys in DIR, for the tests of a signed release:
# a CA (ca.pem); a code-signing certificate of it with its chain and key in
# code-signing.p12, whose password is in password; twins of that file
# whose certificate has no code signing (not-for-code.p12) or has expired
# (expired.p12); a time-stamping certificate (tsa.pem, tsa.key, tsa.cnf);
# and an OpenPGP key in DIR/gnupg, whose fingerprint is in fingerprint.
# Nothing of them is kept anywhere else.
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
# NAME USAGE: a certificate of the CA's for USAGE, valid for a day.
certificate() {
  quiet openssl req -newkey rsa:2048 -nodes -keyout "$1.key" -out "$1.csr" \
    -subj "/CN=RemoveLogo throwaway $1"
  printf 'basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=%s\n' \
    "$2" >"$1.ext"
  quiet openssl x509 -req -in "$1.csr" -CA ca.pem -CAkey ca.key -CAcreateserial \
    -out "$1.pem" -extfile "$1.ext" -days 1
}
pkcs12() {
  quiet openssl pkcs12 -export -inkey "$1.key" -in "$1.pem" -certfile ca.pem \
    -out "$1.p12" -passout file:password
}
certificate code-signing codeSigning
pkcs12 code-signing
certificate not-for-code emailProtection
pkcs12 not-for-code
certificate tsa critical,timeStamping
cat >tsa.cnf <<'EOF'
[ tsa ]
default_tsa = tsa_config
[ tsa_config ]
serial = ./tsa.serial
crypto_device = builtin
signer_digest = sha256
default_policy = 1.2.3.4.1
digests = sha1, sha256, sha384, sha512
accuracy = secs:1
ordering = yes
tsa_name = no
ess_cert_id_chain = no
ess_cert_id_alg = sha256
EOF
echo 01 >tsa.serial
# An expired certificate: its dates in the past, which only openssl's CA
# command writes.
quiet openssl req -newkey rsa:2048 -nodes -keyout expired.key -out expired.csr \
  -subj "/CN=RemoveLogo throwaway expired"
printf 'basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=codeSigning\n' \
  >expired.ext
mkdir -p ca/new
: >ca/index
printf '[ca]\ndefault_ca=c\n[c]\ndatabase=ca/index\nnew_certs_dir=ca/new\nserial=ca/serial\ndefault_md=sha256\npolicy=p\n[p]\ncommonName=supplied\n' \
  >ca.cnf
echo 01 >ca/serial
quiet openssl ca -batch -config ca.cnf -cert ca.pem -keyfile ca.key -in expired.csr \
  -out expired.pem -extfile expired.ext -startdate 20200101000000Z -enddate 20200102000000Z
pkcs12 expired

export GNUPGHOME=$dir/gnupg
mkdir -m 700 "$GNUPGHOME"
quiet gpg --batch --passphrase '' --quick-gen-key \
  "RemoveLogo throwaway releaser <releaser@example.invalid>" ed25519 sign 1d
gpg --batch --with-colons --list-secret-keys 2>/dev/null | awk -F: '$1 == "fpr" { print $10; exit }' >fingerprint
