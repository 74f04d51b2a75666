#!/usr/bin/env bash
# Signs copies of the shipped programs and a SHA256SUMS with throwaway keys
# (make_throwaway_keys.sh), kept outside the build folder and removed
# afterwards, as packaging/sign_release.sh signs a release: good keys
# sign both programs twice, SHA-1 and SHA-256 nested in it, so that
# osslsigncode verifies both against the CA, and not a copy with one byte
# changed, and so that they still pass the shipped programs' check;
# SHA256SUMS.asc verifies, and not for a changed line; both signatures
# are time-stamped when asked for. Each key that does not serve stops it
# with one line naming which, and then nothing is signed. A program signed
# once, with either digest alone, fails the check of both. Last, no key
# material is found under the work folder.
# Usage: check_release_signing.sh RemoveLogo.exe remove-logo.exe WORK_DIR
set -u
here=$(cd "$(dirname "$0")" && pwd)
programs=("$1" "$2")
work=$3
source "$here/../../shared/checks.sh"
source "$here/authenticode.sh"
rm -rf "$work"
mkdir -p "$work"
keys=$(mktemp -d)
export GNUPGHOME=$keys/gnupg
tsa_pid=
cleanup() {
  [ -z "$tsa_pid" ] || kill "$tsa_pid" 2>/dev/null
  gpgconf --kill gpg-agent 2>/dev/null
  rm -rf "$keys"
}
trap cleanup EXIT
"$here/make_throwaway_keys.sh" "$keys" || exit 1
fingerprint=$(cat "$keys/fingerprint")
"$here/throwaway_tsa.py" "$keys" >"$keys/tsa.port" &
tsa_pid=$!
until [ -s "$keys/tsa.port" ] || ! kill -0 "$tsa_pid" 2>/dev/null; do sleep 0.1; done
tsa=http://127.0.0.1:$(cat "$keys/tsa.port")/
# A port where nothing answers.
no_tsa=http://127.0.0.1:9/

# NAME|PKCS12|PASSWORD FILE|TIME STAMPS|OPENPGP KEY|STATUS|WHAT IS SIGNED|
# WHAT IT SAYS; - for a variable that is not set.
cases=(
  "no_keys|-|-|-|-|0|nothing|the release is unsigned"
  "all|code-signing.p12|password|-|$fingerprint|0|all|"
  "time_stamped|code-signing.p12|password|$tsa|$fingerprint|0|all|"
  "programs_alone|code-signing.p12|password|-|-|0|programs|SHA256SUMS is unsigned"
  "sums_alone|-|-|-|$fingerprint|0|sums|the Windows programs are unsigned"
  "wrong_password|code-signing.p12|wrong-password|-|$fingerprint|1|nothing|does not open the PKCS#12 file"
  "unreadable_pkcs12|garbage.p12|password|-|$fingerprint|1|nothing|not one that openssl can open"
  "missing_pkcs12|missing.p12|password|-|$fingerprint|1|nothing|cannot read the PKCS#12 file"
  "no_password_file|code-signing.p12|-|-|$fingerprint|1|nothing|REMOVE_LOGO_AUTHENTICODE_PASSWORD_FILE is not set"
  "not_for_code_signing|not-for-code.p12|password|-|$fingerprint|1|nothing|is not one for code signing"
  "expired|expired.p12|password|-|$fingerprint|1|nothing|expired on Jan  2 00:00:00 2020 GMT"
  "no_openpgp_key|code-signing.p12|password|-|0123456789ABCDEF0123456789ABCDEF01234567|1|nothing|gpg has no secret key 0123456789ABCDEF"
  "time_stamps_do_not_answer|code-signing.p12|password|$no_tsa|$fingerprint|1|nothing|the time-stamping service $no_tsa did not answer"
)
printf 'wrong\n' >"$keys/wrong-password"
head -c 3000 /dev/urandom >"$keys/garbage.p12"

verifies() { signed_for_every_windows "$1" "$keys/ca.pem" >/dev/null; }
time_stamped() { both_time_stamped "$1" "$keys/ca.pem"; }
one_byte_changed() { # FILE COPY
  cp "$1" "$2" &&
    printf '\x55' | dd of="$2" bs=1 seek=200 conv=notrunc status=none
}
gpg_verifies() { gpg --batch --verify "$1" "$2" >/dev/null 2>&1; }

for entry in "${cases[@]}"; do
  IFS='|' read -r name pkcs12 password stamps openpgp status signed said <<<"$entry"
  case_dir=$work/$name
  mkdir -p "$case_dir/stage"
  cp "${programs[@]}" "$case_dir/stage/"
  staged=("$case_dir/stage/${programs[0]##*/}" "$case_dir/stage/${programs[1]##*/}")
  printf '%s  RemoveLogo.exe\n' "$(sha256sum <"${programs[0]}" | cut -d' ' -f1)" \
    >"$case_dir/SHA256SUMS"
  environment=(env -u REMOVE_LOGO_AUTHENTICODE_PKCS12 -u REMOVE_LOGO_AUTHENTICODE_PASSWORD_FILE
    -u REMOVE_LOGO_TIMESTAMP_URL -u REMOVE_LOGO_OPENPGP_KEY)
  [ "$pkcs12" = - ] || environment+=(REMOVE_LOGO_AUTHENTICODE_PKCS12="$keys/$pkcs12")
  [ "$password" = - ] || environment+=(REMOVE_LOGO_AUTHENTICODE_PASSWORD_FILE="$keys/$password")
  [ "$stamps" = - ] || environment+=(REMOVE_LOGO_TIMESTAMP_URL="$stamps")
  [ "$openpgp" = - ] || environment+=(REMOVE_LOGO_OPENPGP_KEY="$openpgp")
  got=0
  output=$("${environment[@]}" bash "$here/../../../packaging/sign_release.sh" programs \
    "$case_dir/signed" "${staged[@]}" 2>&1) || got=$?
  if ((got == 0)); then
    output+=$("${environment[@]}" bash "$here/../../../packaging/sign_release.sh" sums \
      "$case_dir/SHA256SUMS" 2>&1) || got=$?
  fi
  before=$failed
  check "$name: status $status (got $got)" test "$got" = "$status"
  if [ -n "$said" ]; then
    check "$name: says '$said' in one line" \
      bash -c '[ "$(grep -c . <<<"$1")" = 1 ] && grep -qF -- "$2" <<<"$1"' _ "$output" "$said"
  fi
  for i in 0 1; do
    program=${programs[$i]##*/}
    if [[ $signed == all || $signed == programs ]]; then
      check "$name: $program is signed with SHA-1 and SHA-256 nested, both verifying" \
        verifies "${staged[$i]}"
      check "$name: the signed copy beside the release is the staged one" \
        cmp -s "${staged[$i]}" "$case_dir/signed/$program"
      one_byte_changed "${staged[$i]}" "$case_dir/changed-$program"
      check "$name: $program with one byte changed does not verify" \
        fails verifies "$case_dir/changed-$program"
    else
      check "$name: $program is as built, unsigned" cmp -s "${staged[$i]}" "${programs[$i]}"
      check "$name: no signed copy of $program" test ! -e "$case_dir/signed/$program"
    fi
  done
  if [[ $signed == all || $signed == programs ]]; then
    check "$name: RemoveLogo.exe signed passes the shipped program's check" \
      bash "$here/../../windows/check_shipped_executable.sh" "${staged[0]}" dialog
    check "$name: remove-logo.exe signed passes the shipped program's check" \
      bash "$here/../../windows/check_shipped_executable.sh" "${staged[1]}" command-line
    if [ "$stamps" = - ]; then
      check "$name: no time stamp, since none was asked for" \
        fails time_stamped "${staged[0]}"
    else
      check "$name: both signatures time-stamped" time_stamped "${staged[0]}"
      check "$name: the SHA-1 signature's time stamp in the Authenticode form, the SHA-256 one's in RFC 3161's" \
        test "$(time_stamp_forms "${staged[0]}")" = "authenticode nested rfc3161 "
    fi
  fi
  if [[ $signed == all || $signed == sums ]]; then
    check "$name: SHA256SUMS.asc verifies" \
      gpg_verifies "$case_dir/SHA256SUMS.asc" "$case_dir/SHA256SUMS"
    sed '1y/0123456789abcdef/123456789abcdef0/' "$case_dir/SHA256SUMS" >"$case_dir/SHA256SUMS.changed"
    check "$name: a SHA256SUMS with a line changed does not verify" \
      fails gpg_verifies "$case_dir/SHA256SUMS.asc" "$case_dir/SHA256SUMS.changed"
  else
    check "$name: no SHA256SUMS.asc" test ! -e "$case_dir/SHA256SUMS.asc"
  fi
  if ((failed != before)); then
    echo "--- what sign_release.sh said for $name:"
    echo "$output"
  fi
done

# Signed once, with either digest alone: XP SP3 takes no SHA-256 digest,
# Windows 10 and 11 no SHA-1 one alone.
for digest in sha1 sha256; do
  osslsigncode sign -pkcs12 "$keys/code-signing.p12" -readpass "$keys/password" \
    -h "$digest" -in "${programs[0]}" -out "$work/once-$digest.exe" >/dev/null 2>&1
  check "a program signed with $digest alone fails the check of both signatures" \
    fails verifies "$work/once-$digest.exe"
done

# No password, private key or PKCS#12 file under the work folder, whose
# programs were signed with them.
key_line=$(sed -n 2p "$keys/code-signing.key")
pkcs12_bytes=$(od -An -tx1 -j 64 -N 24 "$keys/code-signing.p12" | tr -d ' \n')
holds_key_material() {
  grep -rqaF -e "$(head -n 1 "$keys/password")" -e "$key_line" "$work" ||
    find "$work" -type f -exec od -An -tx1 {} + | tr -d ' \n' | grep -q "$pkcs12_bytes"
}
check "no key material under the work folder" fails holds_key_material
exit "$failed"
