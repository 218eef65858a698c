#!/bin/sh
# The streams of the real program as a pipeline receives them: a list written to stdout
# has the bytes of the same list written with -o (its format's own CR LF), and JSON and
# report lines end in LF alone. The arguments run tarvelo-cli (behind an emulator such
# as Wine for a Windows build, whose C runtime would otherwise turn "\n" into CR LF).
set -eu

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
cr=$(printf '\r')
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

mkdir -p rel/sub
printf 'abc' > rel/a.txt
printf '' > rel/sub/empty.txt
printf 'gbk' > "rel/$(printf '\344\270\255').txt"

"$@" scan rel --quiet > stdout.xml
"$@" scan rel --quiet -o file.xml
cmp stdout.xml file.xml || fail "the XML on stdout differs from the list written with -o"
grep -q "<UpdateList>$cr\$" file.xml || fail "the list lost its CR LF line ends"

"$@" scan rel -o again.xml --json > scan.json
"$@" scan rel -o again.xml 2> scan.txt
"$@" check file.xml --json > check.json
"$@" verify file.xml --root . --json > verify.json
"$@" verify file.xml --root . > verify.txt
"$@" diff file.xml file.xml --json > diff.json
"$@" diff file.xml file.xml > diff.txt

# The emulator may add lines of its own to stderr; the program's line ends the same way.
grep -q '^tarvelo-cli scan: 3 files, .* 0 duplicate$' scan.txt || fail "scan's summary line: $(cat scan.txt)"
for output in scan.json check.json verify.json verify.txt diff.json diff.txt; do
  [ -s "$output" ] || fail "$output is empty"
  if grep -q "$cr" "$output"; then fail "$output has a CR"; fi
  [ "$(tail -c 1 "$output" | od -An -c | tr -d ' ')" = '\n' ] || fail "$output does not end in LF"
done
echo "ok"
