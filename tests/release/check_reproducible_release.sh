#!/usr/bin/env bash
# Builds the release (the shipped programs, their zip, the web page and the
# Linux tarballs) twice from the same source, at different times, and
# compares their bytes; each build's SHA256SUMS must check out. The second
# build varies what reprotest varies: it is of a copy of the source, both
# its folders a level deeper, with paths of another length, spaces and
# non-ASCII letters, and it runs under another umask (077, not 022), time
# zone (UTC+14, not UTC), locale (C, not C.UTF-8) and host name, in a
# namespace of its own (bubblewrap). The first folder is
# configured first as on a machine without Emscripten, which must stop at
# once and say what to do; the same folder then builds. Last, the second is
# packed again as a release signed with throwaway keys: its programs are
# signed, and with the signature removed hold the first's bytes, but for
# the header's checksum and padding; its SHA256SUMS names the signed bytes
# and is signed; its entries carry the time that SOURCE_DATE_EPOCH gave;
# and no key material is left in its build folder. Packed
# once more with a signing that fails, it leaves no release at all.
# Usage: check_reproducible_release.sh SOURCE_DIR WORK_DIR ZIP_NAME
set -u
source=$1
work=$2
zip=$3
first=$work/a
second="$work/deeper/second build, grün ツール"
copy="$work/deeper/source, grün ツール"
rm -rf "$work"
mkdir -p "$work"
source "$(dirname "$0")/../shared/checks.sh"
source "$(dirname "$0")/signing/authenticode.sh"
configure=(cmake --preset windows-x86 -DBUILD_TESTING=OFF)
# The first build's surroundings, and the second's.
first_build() { env TZ=UTC LC_ALL=C.UTF-8 bash -c 'umask 022 && exec "$@"' first "$@"; }
second_build() {
  bwrap --dev-bind / / --unshare-uts --hostname remove-logo-second-build -- \
    env TZ=Pacific/Kiritimati LC_ALL=C bash -c 'umask 077 && exec "$@"' second "$@"
}
# BUILD [SOURCE], in the surroundings that $surroundings names.
build() {
  { "$surroundings" "${configure[@]}" -S "${2:-$source}" -B "$1" &&
    "$surroundings" cmake --build "$1" --target package; } >"$1.log" 2>&1 ||
    { cat "$1.log"; return 1; }
}
# The files git knows of or would take, as they are, and the history for
# the release's time; no build folder.
copy_source() {
  mkdir -p "$copy" &&
    (cd "$source" && { git ls-files -z --cached --others --exclude-standard &&
      printf '.git\0'; } | tar --null --ignore-failed-read -T - -cf -) |
    tar -C "$copy" -xf -
}
# Emscripten's folder hidden by bubblewrap, in namespaces of this
# command's own, as the caller, who sees all else as it is.
stops_without_emscripten() {
  ! bwrap --dev-bind / / --tmpfs /usr/share/emscripten -- \
    "${configure[@]}" -S "$source" -B "$1" \
    >"$1.without.log" 2>&1 || { cat "$1.without.log"; return 1; }
  # CMake wraps the message.
  tr -s ' \n' ' ' <"$1.without.log" | grep -q 'Run scripts/install-deps test' ||
    { cat "$1.without.log"; return 1; }
}
sums_check_out() { (cd "$1" && sha256sum --quiet -c SHA256SUMS); }
# Where two Debian packages first differ: a tar entry's name, mode, owner
# or time, a file's bytes, or else an ar member's header.
differing_member() {
  local part listing unpacked
  for part in ctrl-tarfile fsys-tarfile; do
    listing=$(diff <(dpkg-deb "--$part" "$1" | tar -tv --full-time) \
      <(dpkg-deb "--$part" "$2" | tar -tv --full-time) | sed -n 's/^< //p' | head -n 1)
    if [ -n "$listing" ]; then echo "entry: $listing"; return; fi
  done
  unpacked=$(mktemp -d)
  dpkg-deb -R "$1" "$unpacked/a" && dpkg-deb -R "$2" "$unpacked/b" &&
    listing=$(diff -rq "$unpacked/a" "$unpacked/b" | head -n 1)
  rm -rf "$unpacked"
  if [ -n "$listing" ]; then echo "$listing"; return; fi
  echo "ar member: $(diff <(ar tv "$1") <(ar tv "$2") | sed -n 's/^< //p' | head -n 1)"
}

check "configure without Emscripten stops and names scripts/install-deps test" \
  stops_without_emscripten "$first"
surroundings=first_build
check "first build, in the same folder" build "$first"
check "copy of the source" copy_source
surroundings=second_build
check "second build, in other surroundings" build "$second" "$copy"
# Zip times count in two-second steps: a clock that leaked into the files
# shows when the second zip came that much later, as a whole build does.
check "the second zip was made at least 2 s after the first" \
  test $(($(stat -c %Y "$second/$zip") - $(stat -c %Y "$first/$zip"))) -ge 2
version=${zip#RemoveLogo-}
version=${version%-win32.zip}
linux=remove-logo-$version-linux
debian=remove-logo_${version}
for file in RemoveLogo.exe remove-logo.exe "$zip" remove-logo.html \
  "$linux-x86_64.tar.gz" "$linux-aarch64.tar.gz" "${debian}_amd64.deb" \
  "${debian}_arm64.deb" SHA256SUMS; do
  same="$file is the same in both"
  if [[ $file == *.deb ]] && ! cmp -s "$first/$file" "$second/$file"; then
    same+=" (first difference, $(differing_member "$first/$file" "$second/$file"))"
  fi
  check "$same" cmp "$first/$file" "$second/$file"
done
check "SHA256SUMS lists the zip, the Linux tarballs, the Debian packages, the programs and the page" \
  test "$(cut -d' ' -f3 "$first/SHA256SUMS" | LC_ALL=C sort | tr '\n' ' ')" = \
  "$zip RemoveLogo.exe $linux-aarch64.tar.gz $linux-x86_64.tar.gz remove-logo.exe remove-logo.html ${debian}_amd64.deb ${debian}_arm64.deb "
check "SHA256SUMS checks out" sums_check_out "$first"
check "an unsigned release has no SHA256SUMS.asc" test ! -e "$first/SHA256SUMS.asc"

keys=$(mktemp -d)
export GNUPGHOME=$keys/gnupg
trap 'gpgconf --kill gpg-agent 2>/dev/null; rm -rf "$keys"' EXIT
"$(dirname "$0")/signing/make_throwaway_keys.sh" "$keys"
# At a time of the releaser's choosing, not the last commit's.
epoch=1700000000
signed_package() {
  SOURCE_DATE_EPOCH=$epoch REMOVE_LOGO_AUTHENTICODE_PKCS12=$keys/code-signing.p12 \
    REMOVE_LOGO_AUTHENTICODE_PASSWORD_FILE=$keys/password \
    REMOVE_LOGO_OPENPGP_KEY=$(cat "$keys/fingerprint") \
    cmake --build "$second" --target package >"$second.signed.log" 2>&1 ||
    { cat "$second.signed.log"; return 1; }
}
check "the second packed again, signed" signed_package
# Each entry's time, as the zip's DOS fields and its extended timestamp
# hold it, and as each tarball holds it: UTC, in seconds.
entry_times() { # FILE
  case $1 in
    *.zip) python3 -c '
import struct, sys, zipfile
for entry in zipfile.ZipFile(sys.argv[1]).infolist():
    print("%04d-%02d-%02d %02d:%02d:%02d" % entry.date_time)
    print(struct.unpack_from("<I", entry.extra, entry.extra.index(b"UT") + 5)[0])' "$1" ;;
    *) tar -tvzf "$1" --full-time --utc | awk '{ print $4, $5 }' ;;
  esac | sort -u | tr '\n' ' '
}
for file in "$zip" "$linux-x86_64.tar.gz" "$linux-aarch64.tar.gz"; do
  expected="$(date -u -d "@$epoch" '+%F %T') "
  [[ $file != *.zip ]] || expected="$epoch $expected"
  times=$(entry_times "$second/$file")
  check "the signed release's $file carries SOURCE_DATE_EPOCH's time in every entry (got: $times)" \
    test "$times" = "$expected"
done
unpacked=$work/unpacked
check "the unsigned zip unpacks" "$source/tests/shared/unpack-zip" "$first/$zip" "$unpacked/first"
check "the signed zip unpacks" "$source/tests/shared/unpack-zip" "$second/$zip" "$unpacked/second"
top=${zip%.zip}
for file in readme.txt LICENSE.txt; do
  check "the signed zip's $file is the unsigned one's" \
    cmp "$unpacked/first/$top/$file" "$unpacked/second/$top/$file"
done
unsigned_same() { # PROGRAM
  osslsigncode remove-signature -in "$unpacked/second/$top/$1" \
    -out "$unpacked/$1.unsigned" >/dev/null &&
    python3 "$source/packaging/unsigned_same.py" "$unpacked/$1.unsigned" "$first/$1" >/dev/null
}
# What a tool says of a success is no news; of a failure, it is.
quietly() {
  local said
  said=$("$@" 2>&1) || { echo "$said"; return 1; }
}
for program in RemoveLogo.exe remove-logo.exe; do
  check "the signed zip's $program has both signatures, verifying against the throwaway CA" \
    signed_for_every_windows "$unpacked/second/$top/$program" "$keys/ca.pem"
  check "the signed zip's $program, its signature removed, is the unsigned one" \
    unsigned_same "$program"
done
# The files a user downloads, the programs as the zip holds them.
signed_sums_check_out() {
  local downloads=$work/downloads
  mkdir -p "$downloads" &&
    cp "$second/SHA256SUMS" "$second/SHA256SUMS.asc" "$unpacked/second/$top"/*.exe "$downloads/" &&
    (cd "$second" && cp "$zip" remove-logo.html remove-logo-*.tar.gz remove-logo_*.deb "$downloads/") &&
    (cd "$downloads" && sha256sum --quiet --strict -c SHA256SUMS)
}
check "the signed SHA256SUMS names the signed programs and the signed zip" \
  signed_sums_check_out
check "the signed SHA256SUMS lists the same files as the unsigned one" \
  test "$(cut -d' ' -f3 "$first/SHA256SUMS")" = "$(cut -d' ' -f3 "$second/SHA256SUMS")"
check "SHA256SUMS.asc verifies" \
  quietly gpg --batch --verify "$second/SHA256SUMS.asc" "$second/SHA256SUMS"
key_line=$(sed -n 2p "$keys/code-signing.key")
holds_key_material() {
  grep -rqaF -e "$(head -n 1 "$keys/password")" -e "$key_line" "$second" "$second.signed.log"
}
check "no password or private key in the signed build's folder or log" \
  fails holds_key_material
# Packed once more over that signed release, with a time-stamping service
# that does not answer: the signing fails, says why, and leaves nothing of
# either release but what no key touches.
failed_package() {
  ! REMOVE_LOGO_AUTHENTICODE_PKCS12=$keys/code-signing.p12 \
    REMOVE_LOGO_AUTHENTICODE_PASSWORD_FILE=$keys/password \
    REMOVE_LOGO_TIMESTAMP_URL=http://127.0.0.1:9 \
    cmake --build "$second" --target package >"$second.failed.log" 2>&1 &&
    grep -q 'sign_release: the time-stamping service http://127.0.0.1:9 did not answer' \
      "$second.failed.log" || { cat "$second.failed.log"; return 1; }
}
check "packed again with a signing that fails, it fails and says why" failed_package
for left in "$zip" signed SHA256SUMS SHA256SUMS.asc; do
  check "the failed signing left no $left" test ! -e "$second/$left"
done
exit "$failed"
