#!/usr/bin/env bash
# tarvelo-cli update over http from a real nginx: two signed releases, the update and
# the refused step back, a download cut off and resumed, and servers that lie, stall,
# drip, send without end or redirect where a transfer may not go.
# Usage: [NGINX_PROGRAM=/usr/sbin/nginx] run.sh WORK_DIR CLI [CLI_ARGS...]
#   WORK_DIR  a folder of its own (emptied first), under the build folder
#   CLI       the program, e.g. build/native/tarvelo-cli or scripts/wine-run.sh tarvelo-cli.exe
set -uo pipefail

work=$1
shift
# Every request goes to the local servers, never through a proxy of the environment.
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY all_proxy ALL_PROXY
cli=("$@")
here=$(cd "$(dirname "$0")" && pwd)
failures=0

rm -rf "$work"
mkdir -p "$work"
work=$(cd "$work" && pwd)
www=$work/www

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

tool() { "${cli[@]}" "$@"; }

source "$here/server.sh"

# Runs the CLI (after the words in $runner, if any), keeping its status, its standard
# error and its peak memory in KiB.
runner=()
run_update() {
  status=0
  python3 -c '
import resource, subprocess, sys
status = subprocess.call(sys.argv[2:])
open(sys.argv[1], "w").write(str(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss))
sys.exit(status)' "$work/peak" "${runner[@]}" "${cli[@]}" update "$@" >"$work/out" 2>"$work/err" || status=$?
  out=$(cat "$work/out")
  err=$(cat "$work/err")
  peak_kb=$(cat "$work/peak")
}

expect() {  # expect NAME STATUS MESSAGE_PART
  local name=$1 want=$2 part=$3
  [[ $status == "$want" ]] || fail "$name: exit status $status, expected $want; stderr: $err"
  [[ $err == *"$part"* ]] || fail "$name: stderr lacks '$part': $err"
}

holds() {  # holds LIST: the client is exactly that release
  tool verify "$1" --root "$work/client" --extra --quiet >/dev/null 2>&1
}

# --- two releases, each list signed with its version ---
make_release() {  # make_release DIR VERSION
  local dir=$www/$1
  tool scan "$dir" --root "$dir" -o "$dir/list.json" --quiet || fail "scan $dir"
  tool sign "$dir/list.json" --key "$work/release.key" --list-version "$2" >/dev/null || fail "sign $dir"
}

mkdir -p "$www/v1/sub" "$www/v2/sub" "$www/v2/new folder" "$www/v2/percent"
printf alpha >"$www/v1/a.txt"
printf bravo >"$www/v1/sub/b.txt"
printf old >"$www/v1/old.txt"
head -c 3000000 /dev/zero | tr '\0' k >"$www/v1/keep.bin"
printf alpha2 >"$www/v2/a.txt"
printf bravo >"$www/v2/sub/b.txt"
head -c 3000000 /dev/zero | tr '\0' k >"$www/v2/keep.bin"
printf 'with a space' >"$www/v2/new folder/c d.txt"
printf 'non-ascii name' >"$www/v2/percent/日本 100% &+;=.txt"
printf '' >"$www/v2/empty.txt"
# Long enough that the run continuing a cut download begins mid-block and still gets
# several whole blocks at once to hash side by side.
big_size=$((11 * 1024 * 1024 + 17))
python3 -c "import os,sys; sys.stdout.buffer.write(os.urandom($big_size))" >"$www/v2/big.bin"
tool keygen "$work/release.key" --no-password >/dev/null || fail "keygen"
make_release v1 1
make_release v2 2

start_nginx
base_url=http://127.0.0.1:$port

reset_client() {  # the client as it was after it applied the old release, unsigned
  rm -rf "$work/client"
  cp -a "$www/v1" "$work/client"
  rm -f "$work/client/list.json" "$work/client/list.json.minisig"
  run_update "$work/client" --list "$base_url/v1/list.json" --quiet
  [[ $status == 0 && $out == "up to date" ]] || fail "the client at the old release: $status $out $err"
}

# --- the old release to the new one, then the step back refused ---
reset_client
run_update "$work/client" --list "$base_url/v2/list.json" --pub "$work/release.key.pub" --jobs 3 --quiet
expected_bytes=$((6 + 12 + 14 + big_size))
[[ $status == 0 ]] || fail "update over http: status $status: $err"
[[ $out == "updated 5, moved 0, removed 1, $expected_bytes bytes downloaded" ]] || fail "update over http printed: $out"
holds "$www/v2/list.json" || fail "the client does not hold the new release"
run_update "$work/client" --list "$base_url/v2/list.json" --pub "$work/release.key.pub" --json
[[ $status == 0 && $out == *'"outcome": "up to date"'* && $out == *'"bytes_downloaded": 0'* ]] ||
  fail "a second run is not up to date: $out $err"
run_update "$work/client" --list "$base_url/v1/list.json" --pub "$work/release.key.pub"
expect "step back" 2 "is version 1, below version 2 applied"
holds "$www/v2/list.json" || fail "the refused step back changed the client"

# --- servers that lie: each refused, the client left at the old release ---
hostile() {  # hostile NAME STATUS MESSAGE_PART UPDATE_ARGS...
  local name=$1 want=$2 part=$3
  shift 3
  reset_client
  reset_peak_kb=$peak_kb
  run_update "$work/client" "$@"
  expect "$name" "$want" "$part"
  holds "$www/v1/list.json" || fail "$name: the client changed"
}

cp -a "$www/v2" "$www/longer"
tool scan "$www/longer" --root "$www/longer" -o "$www/longer/list.json" --quiet
printf 'more than the list says' >>"$www/longer/a.txt"
cp -a "$www/v2" "$www/wrong"
tool scan "$www/wrong" --root "$www/wrong" -o "$www/wrong/list.json" --quiet
printf ALPHA2 >"$www/wrong/a.txt"
mkdir -p "$www/escape"
printf '{ "data" : [ { "file_name" : "..\\\\x", "md5" : "0123456789abcdef0123456789abcdef", "size" : "1" } ] }' \
  >"$www/escape/list.json"

hostile "more bytes than the row" 1 "holds more bytes than the list says; refused; nothing was changed" \
  --list "$base_url/longer/list.json"
hostile "wrong digest" 1 "a.txt does not have the list's size and digest, also when fetched again" \
  --list "$base_url/wrong/list.json"
hostile "a name outside the folder" 2 "which is not a safe name inside a folder; the list is refused" \
  --list "$base_url/escape/list.json"
hostile "redirect loop" 1 "more than 5 redirects; nothing was changed" \
  --list "$base_url/v2/list.json" --from "$base_url/loop/"
hostile "a list that is not there" 2 "cannot read $base_url/none/list.json: the server answered HTTP status 404" \
  --list "$base_url/none/list.json"
hostile "a certificate nobody signed" 1 "cannot read https://127.0.0.1:$tls_port/v2/list.json: cannot connect" \
  --list "https://127.0.0.1:$tls_port/v2/list.json"

# --- https that succeeds, directly and redirected to from http, and a redirect from https
# back to plain http refused: the test's authority joins the system's own certificates
# in a mount namespace of each run, so the program trusts what it trusts anywhere and
# has no way in of its own ---
system_bundle=/etc/ssl/certs/ca-certificates.crt
https_left_out=""
if [[ ${cli[0]} == */wine-run.sh ]]; then
  https_left_out="; https with a trusted certificate left out under Wine"
elif [[ -f $system_bundle ]] && unshare -m --propagation private true 2>/dev/null; then
  cat "$system_bundle" "$work/nginx/test-ca.pem" >"$work/trusted-bundle.pem"
  runner=(unshare -m --propagation private sh -c 'mount --bind "$0" "$1" && shift && exec "$@"'
    "$work/trusted-bundle.pem" "$system_bundle")
  for list in "https://127.0.0.1:$signed_port/v2/list.json" "$base_url/to-https/v2/list.json"; do
    reset_client
    run_update "$work/client" --list "$list" --pub "$work/release.key.pub" --quiet
    [[ $status == 0 ]] || fail "update over https from $list: status $status: $err"
    holds "$www/v2/list.json" || fail "the update over https from $list did not bring the new release"
  done
  to_http="https://127.0.0.1:$signed_port/to-http/v2/list.json"
  hostile "a redirect from https to http" 1 \
    "cannot read $to_http: $to_http redirected to $base_url/v2/list.json, from https to plain http, which is never" \
    --list "$to_http" --pub "$work/release.key.pub"
  runner=()
else
  https_left_out="; https with a trusted certificate left out (no mount namespace here)"
fi

start_silent_server
TARVELO_HTTP_TIMEOUTS=5,2 hostile "a server that never answers" 1 "the server sent nothing for 2 seconds" \
  --list "$base_url/v2/list.json" --from "http://127.0.0.1:$silent_port/"
stop_silent_server
start_full_server
TARVELO_HTTP_TIMEOUTS=2,5 hostile "a server that never accepts" 1 "no connection within 2 seconds" \
  --list "$base_url/v2/list.json" --from "http://127.0.0.1:$full_port/"
stop_full_server

# --- a hostile server: a redirect that leaves http, a body that drips or never ends; each
# refused with what was refused, the client unchanged, and an endless body cut off as it
# arrives, at the bound of what it should be ---
start_hostile_server
hostile_url=http://127.0.0.1:$hostile_port
mkdir -p "$work/huge-signature"
cp "$www/v2/list.json" "$work/huge-signature/list.json"
truncate -s 200M "$work/huge-signature/list.json.minisig"
# name | exit status | what stderr says | the most memory the run may take beyond a plain
# update's, in KiB | the update's arguments. A run that the server holds is ended after
# a minute, a failure of its own.
runner=(timeout 60)
while IFS='|' read -r name want part extra_kb args; do
  eval "args=($args)"
  TARVELO_HTTP_TIMEOUTS=5,2 hostile "$name" "$want" "$part" "${args[@]}"
  ((peak_kb - reset_peak_kb < extra_kb)) ||
    fail "$name: the run took $peak_kb KiB at its peak, a plain update $reset_peak_kb KiB"
done <<CASES
a redirect to a local file|1|cannot read $hostile_url/to-file/v2/list.json: $hostile_url/to-file/v2/list.json redirected to file:///etc/passwd, which is not http or https; not followed|65536|--list "$hostile_url/to-file/v2/list.json"
a file that drips|1|the server sent less than 1024 bytes a second for 2 seconds; nothing was changed|65536|--list "$base_url/v2/list.json" --from "$hostile_url/drip/v2/"
a list that drips|1|cannot read $hostile_url/drip/v2/list.json: the server sent less than 1024 bytes a second for 2 seconds|65536|--list "$hostile_url/drip/v2/list.json"
a list without end|1|cannot read $hostile_url/endless/list.json: too large to be a list (more than 1 GiB)|1310720|--list "$hostile_url/endless/list.json"
a signature without end|1|cannot read the signature $hostile_url/endless-signature/v2/list.json.minisig: too large to be a signature (more than 64 KiB)|16384|--list "$hostile_url/endless-signature/v2/list.json" --pub "$work/release.key.pub"
a signature file of 200 MB|2|list.json.minisig is too large to be a signature (more than 64 KiB)|16384|--list "$work/huge-signature/list.json" --pub "$work/release.key.pub"
CASES
runner=()
stop_hostile_server

# --- a redirect within http is followed, for the list and for every file ---
reset_client
run_update "$work/client" --list "$base_url/moved/v2/list.json" --pub "$work/release.key.pub" --quiet
[[ $status == 0 ]] || fail "an update through redirects: status $status: $err"
holds "$www/v2/list.json" || fail "the update through redirects did not bring the new release"

# --- a download cut off when the server stops, continued by the next run ---
reset_client
: >"$work/access.log"
(tool update "$work/client" --list "$base_url/slow/v2/list.json" --quiet >"$work/out" 2>"$work/err"; echo $? >"$work/status") &
client=$!
partial_seen=""
for _ in $(seq 100); do
  sleep 0.1
  partial=$(find "$work/client/.tarvelo/partial" -name '*.part' -size +100k 2>/dev/null | head -n 1)
  [[ -n $partial ]] && { partial_seen=$partial; break; }
done
stop_nginx
wait "$client"
status=$(cat "$work/status")
err=$(cat "$work/err")
[[ -n $partial_seen ]] || fail "no partial download appeared"
expect "cut off" 1 "cannot download $base_url/slow/v2/big.bin"
holds "$www/v1/list.json" || fail "the cut-off run changed the client"
kept=$(stat -c %s "$partial_seen" 2>/dev/null || echo 0)
((kept > 0 && kept < big_size)) || fail "the partial download holds $kept bytes"
start_nginx_again
run_update "$work/client" --list "$base_url/v2/list.json" --jobs 1 --quiet
[[ $status == 0 ]] || fail "the resumed run: $status $err"
holds "$www/v2/list.json" || fail "the resumed run did not bring the new release"
big_line=$(grep ' /v2/big.bin ' "$work/access.log")
[[ $big_line == *" 206 \"bytes=$kept-\" $((big_size - kept)) "* ]] ||
  fail "big.bin was not continued from byte $kept: $big_line"
[[ $out == *"updated 5, moved 0, removed 1, "* ]] || fail "the resumed run printed: $out"

# --- --jobs 3: three slow downloads on three connections at once, as nginx counts them ---
mkdir -p "$www/v3"
for f in f1 f2 f3; do head -c 400000 "$www/v2/big.bin" >"$www/v3/$f.bin"; printf '%s' "$f" >>"$www/v3/$f.bin"; done
tool scan "$www/v3" --root "$www/v3" -o "$www/v3/list.json" --quiet
reset_client
: >"$work/access.log"
run_update "$work/client" --list "$base_url/slow/v3/list.json" --jobs 3 --quiet
[[ $status == 0 ]] || fail "--jobs 3: $status $err"
holds "$www/v3/list.json" || fail "--jobs 3 did not bring the release"
most=$(awk '$2 ~ /^\/slow\/v3\/f/ { print $NF }' "$work/access.log" | sort -n | tail -n 1)
((${most:-0} >= 3)) || fail "--jobs 3 never had three connections open: $(cat "$work/access.log")"

stop_nginx
if ((failures)); then
  echo "$failures failure(s); the server's files are in $work" >&2
  exit 1
fi
echo "update over http: old to new and the step back refused, hostile servers refused, redirects followed within http" \
  "and to https, a cut download resumed, three downloads at once$https_left_out"
