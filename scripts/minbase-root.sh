#!/usr/bin/env bash
# Makes a Debian 12 root with `debootstrap --variant=minbase`, once: the clean system
# the newcomer check and the package check start from (each works on a copy of its
# own). Kept in build/; made again only when it is missing. Needs root.
#   scripts/minbase-root.sh [DIR]   DIR defaults to build/minbase-root; prints DIR
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
# Absolute and without links: processes are told to be inside by their /proc/PID/root.
root="$(realpath -m "${1:-$repo/build/minbase-root}")"

if [[ $(id -u) -ne 0 ]]; then
  echo "minbase-root: debootstrap needs root" >&2
  exit 2
fi

# The mirror this machine's apt uses, so the root gets the packages the host would.
mirror_of_host() {
  local uri
  uri="$(grep -hsoE '^URIs:[[:space:]]*[^[:space:]]+/debian/?$' /etc/apt/sources.list.d/*.sources | head -n1 |
    sed -E 's/^URIs:[[:space:]]*//')"
  [[ -n "$uri" ]] || uri="$(grep -hsoE '^deb[[:space:]]+(\[[^]]*\][[:space:]]+)?[^[:space:]]+/debian/?[[:space:]]' \
    /etc/apt/sources.list /etc/apt/sources.list.d/*.list | head -n1 | awk '{print $NF}')"
  echo "${uri:-http://deb.debian.org/debian}"
}

if [[ ! -e "$root/.made" ]]; then
  "$repo/scripts/deps.sh" --minbase
  mirror="$(mirror_of_host)"
  rm -rf "$root.partial"
  echo "minbase-root: making a minbase bookworm root from $mirror" >&2
  started=$SECONDS
  debootstrap --variant=minbase bookworm "$root.partial" "$mirror" >&2
  # The root's apt reads the same suites as the host's (updates and security included).
  if [[ -f /etc/apt/sources.list.d/debian.sources ]]; then
    cp /etc/apt/sources.list.d/debian.sources "$root.partial/etc/apt/sources.list.d/"
    rm -f "$root.partial/etc/apt/sources.list"
  fi
  touch "$root.partial/.made"
  mv "$root.partial" "$root"
  echo "minbase-root: made in $((SECONDS - started)) s, $(du -sh "$root" | cut -f1)" >&2
fi
echo "$root"
