#!/usr/bin/env bash
# Signs a copy of each PROGRAM with Authenticode, as a release signs it but
# with throwaway keys, made outside the build folder and removed at once:
# OUT_DIR/NAME.signed.exe, for the tests that run the signed programs.
#   sign_with_throwaway_keys.sh OUT_DIR PROGRAM...
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=$1
shift
keys=$(mktemp -d)
trap 'GNUPGHOME=$keys/gnupg gpgconf --kill gpg-agent 2>/dev/null; rm -rf "$keys"' EXIT
"$here/make_throwaway_keys.sh" "$keys"
mkdir -p "$out"
copies=()
for program in "$@"; do
  name=${program##*/}
  cp "$program" "$out/${name%.exe}.signed.exe"
  copies+=("$out/${name%.exe}.signed.exe")
done
# Its line that SHA256SUMS is unsigned is no news here.
if ! said=$(REMOVE_LOGO_AUTHENTICODE_PKCS12=$keys/code-signing.p12 \
  REMOVE_LOGO_AUTHENTICODE_PASSWORD_FILE=$keys/password REMOVE_LOGO_OPENPGP_KEY= \
  bash "$here/../../../packaging/sign_release.sh" programs "$keys/signed" "${copies[@]}" 2>&1); then
  echo "$said" >&2
  exit 1
fi
