#!/usr/bin/env bash
# Times tarvelo-cli update over http from a local nginx against peers, with the page
# cache warm, and prints wall and CPU ratios:
#   (a) 10 files changed (5 MiB each), warm digest cache: update vs curl fetching just
#       those 10 files one after another
#   (b) nothing changed, warm digest cache:                 update vs md5sum over the install
#   (c) 10 files changed, no digest cache:                  update vs rsync -a --delete
#       from a local copy of the release
#   (d) as (c) but with the digest cache and a cold page cache (dropped before each
#       run; needs root, else left out)
# Usage: bench/update_http_vs_curl.sh [CLI] [full|quick]
#   full:  200 files of 1-20 MiB (2 GiB); quick: 40 files of 1-8 MiB
set -euo pipefail
cli="$(realpath "${1:-build/native/tarvelo-cli}")"
scale="${2:-full}"
case "$scale" in
  full) files=200 max_mib=20 runs=5 ;;
  quick) files=40 max_mib=8 runs=5 ;;
  *) echo "scale must be full or quick" >&2; exit 2 ;;
esac
here="$(cd "$(dirname "$0")" && pwd)"
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY all_proxy ALL_PROXY
export NGINX_PROGRAM="${NGINX_PROGRAM:-$(command -v nginx || echo /usr/sbin/nginx)}"

# Inside the build folder: a 2 GiB tree may not fit a memory-backed /tmp.
mkdir -p "$here/../build"
work="$(mktemp -d "$here/../build/bench-update-http.XXXXXX")"
www="$work/www"
fail() { echo "bench: $*" >&2; exit 1; }
source "$here/../tests/update_http/server.sh"
trap 'kill -KILL ${nginx_pid:-} 2>/dev/null; rm -rf "$work"' EXIT

"$here/make_trees.py" "$work" "$files" "$max_mib" 0
mkdir -p "$www"
mv "$work/large" "$www/v1"
cp -a "$www/v1" "$www/v2"
changed=()
for k in $(seq 0 9); do
  name="file$(printf %03d $((k * files / 10 + 1))).bin"
  head -c $((5 << 20)) /dev/urandom >"$www/v2/$name"
  changed+=("$name")
done
"$cli" scan "$www/v1" --root "$www/v1" -o "$www/v1/list.json" --quiet
"$cli" scan "$www/v2" --root "$www/v2" -o "$www/v2/list.json" --quiet
cp -a "$www/v1" "$work/client"
rm "$work/client/list.json"
start_nginx
url="http://127.0.0.1:$port"
# The digest cache keeps only files whose last write lies a few seconds back.
sleep 4
"$cli" update "$work/client" --list "$www/v1/list.json" --quiet >/dev/null

# Puts the old release back: the ten files and the applied list.
cat >"$work/reset.sh" <<SH
for f in ${changed[*]}; do cp "$www/v1/\$f" "$work/client/\$f"; done
cp "$www/v1/list.json" "$work/client/.tarvelo/applied-list"
SH
cat >"$work/reset_cold.sh" <<SH
bash $work/reset.sh
rm -f "$work/client/.tarvelo/digests.cache"
rm -rf "$work/peer"; cp -a "$www/v1" "$work/peer"
SH
curl_ten="cd $work/curled &&"
for f in "${changed[@]}"; do curl_ten+=" curl -sSfO $url/v2/$f &&"; done
curl_ten+=" true"
mkdir -p "$work/curled"
update="$cli update $work/client --list $url/v2/list.json --quiet"

echo "machine: $(nproc) cores, $(lscpu | sed -n 's/^Model name: *//p'); load average before: $(cut -d' ' -f1-3 /proc/loadavg)" >&2
opts=(--warmup 1 --runs "$runs" --style basic)
warm="bash $work/reset.sh; sleep 4; $cli update $work/client --list $www/v1/list.json --quiet"
hyperfine "${opts[@]}" --export-json "$work/a.json" --prepare "$warm" \
  -n update-http-10-changed "$update" \
  -n curl-10-files "$curl_ten" >&2
$update >/dev/null
hyperfine "${opts[@]}" --export-json "$work/b.json" \
  -n update-http-up-to-date "$update" \
  -n md5sum "md5sum $work/client/*.bin" >&2
hyperfine "${opts[@]}" --export-json "$work/c.json" --prepare "bash $work/reset_cold.sh" \
  -n update-http-no-cache "$update" \
  -n rsync "rsync -a --delete $www/v2/ $work/peer/" >&2
if [[ $(id -u) == 0 ]]; then
  cat >"$work/reset_page_cache.sh" <<SH
bash $work/reset.sh
sleep 4; $cli update $work/client --list $www/v1/list.json --quiet
rm -rf "$work/peer"; cp -a "$www/v1" "$work/peer"
sync; echo 3 >/proc/sys/vm/drop_caches
SH
  # No warm-up, which a dropped cache makes pointless, and more runs: cold runs spread wider.
  hyperfine --runs 10 --style basic --export-json "$work/d.json" --prepare "bash $work/reset_page_cache.sh" \
    -n update-http-cold-page-cache "$update" \
    -n rsync-cold-page-cache "rsync -a --delete $www/v2/ $work/peer/" >&2
fi
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)" >&2
# The last prepare put the old release back; the update must still bring the new one.
$update >/dev/null
"$cli" verify "$www/v2/list.json" --root "$work/client" --extra --quiet >/dev/null

# (d) is left out where its export is missing (not run as root).
"$here/hyperfine_ratios.py" "$work" "$scale" \
  "(a) 10 changed, warm cache / curl of the 10|a.json|update-http-10-changed|curl-10-files|1.5" \
  "(b) nothing changed, warm cache / md5sum|b.json|update-http-up-to-date|md5sum|0.10" \
  "(c) 10 changed, no digest cache / rsync|c.json|update-http-no-cache|rsync|1.0" \
  "(d) 10 changed, cold page cache / rsync|d.json|update-http-cold-page-cache|rsync-cold-page-cache|1.0"
