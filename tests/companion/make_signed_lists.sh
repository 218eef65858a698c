#!/usr/bin/env bash
# Makes the signed lists that VF_VerifyList and verify-signature are tried on, each
# beside its .minisig: signed here by the CLI under test and by minisign itself, then
# changed the ways an attacker or an accident would change them. Keys are made afresh
# each time and only the public halves are kept.
# Usage: make_signed_lists.sh OUT CLI...   (CLI: the command that runs tarvelo-cli)
set -euo pipefail

out=$1
shift
cli=("$@")
rm -rf "$out"
mkdir -p "$out"
cd "$out"
keys=$(mktemp -d)
trap 'rm -rf "$keys"' EXIT

export TARVELO_PASSWORD=
"${cli[@]}" keygen "$keys/a.key" --no-password >/dev/null
"${cli[@]}" keygen "$keys/b.key" --no-password >/dev/null
cp "$keys/a.key.pub" trusted.pub
cp "$keys/b.key.pub" other.pub
printf 'not a key\n' >bad.pub

list() {
  printf '<?xml version="1.0" encoding="GB2312"?>\r\n<UpdateList>\r\n<File Name="%s" Md5="0123456789ABCDEF0123456789ABCDEF" Size="7"/>\r\n</UpdateList>\r\n' "$1" >"$1"
}
sign() {  # sign NAME KEY [options]
  local name=$1 key=$2
  shift 2
  list "$name"
  "${cli[@]}" sign "$name" --key "$keys/$key" "$@" >/dev/null 2>&1
}

sign good.xml a.key --list-version 5 --expires 2100-01-01
# minisign takes what the CLI signs, version and expiry included.
minisign -V -q -p trusted.pub -m good.xml
sign second-key.xml b.key --list-version 5
sign no-terms.xml a.key
sign expired.xml a.key --list-version 5 --expires 2001-01-01

# minisign's own signatures, prehashed and legacy, with the fields in its trusted comment.
list minisign-prehashed.xml
minisign -S -s "$keys/a.key" -m minisign-prehashed.xml -t "$(printf 'by minisign\tversion:4\texpires:4102444800')" \
  </dev/null >/dev/null
list minisign-legacy.xml
minisign -S -l -s "$keys/a.key" -m minisign-legacy.xml -t "$(printf 'by minisign\tversion:3')" </dev/null >/dev/null

# Genuine signatures whose version cannot be read one way: refused as bad, never taken as
# no version.
bad_version() {  # bad_version NAME VERSION-TEXT
  list "$1"
  minisign -S -s "$keys/a.key" -m "$1" -t "$(printf 'by minisign\tversion:%s' "$2")" </dev/null >/dev/null
}
bad_version version-letters.xml abc
bad_version version-space.xml '7 '
bad_version version-empty.xml ''
bad_version version-65-bits.xml 18446744073709551616

# Changed after signing: one byte of the list, one byte of the signature itself (inside
# the base64 of the Ed25519 signature, past the algorithm and key id), the trusted comment.
changed() {  # changed NAME: a copy of good.xml and its signature
  cp good.xml "$1"
  cp good.xml.minisig "$1.minisig"
}
changed changed-list.xml
sed -i 's/0123456789ABCDEF0123/0123456789ABCDEF0124/' changed-list.xml
changed changed-signature.xml
python3 - changed-signature.xml.minisig <<'PY'
import sys
path = sys.argv[1]
lines = open(path, 'rb').read().split(b'\n')
line = bytearray(lines[1])
line[40] = ord('A') if line[40] != ord('A') else ord('B')
lines[1] = bytes(line)
open(path, 'wb').write(b'\n'.join(lines))
PY
changed edited-comment.xml
sed -i 's/version:5/version:9/' edited-comment.xml.minisig

# Signatures that are not signatures: cut short, far too large, missing.
changed truncated.xml
head -c 100 good.xml.minisig >truncated.xml.minisig
changed oversized.xml
{ cat good.xml.minisig; head -c 70000 /dev/zero | tr '\0' ' '; } >oversized.xml.minisig
list unsigned.xml
cp good.xml.minisig orphan.xml.minisig

# 100 MiB of list, for the check's memory: bytes i % 251, as the tests make them.
python3 -c '
import sys
block = bytes(i % 251 for i in range(251 * 4096))
out = open("large.xml", "wb")
left = 100 * 1024 * 1024
while left:
    piece = block[: min(left, len(block))]
    out.write(piece)
    left -= len(piece)
'
"${cli[@]}" sign large.xml --key "$keys/a.key" --list-version 2 >/dev/null
