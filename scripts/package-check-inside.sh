#!/usr/bin/env bash
# The part of scripts/package-check.sh that runs inside the root, after apt installed
# the .deb: what a user does first with the installed tarvelo-cli.
set -euo pipefail
fail() { echo "package-check: FAILED in the root: $*" >&2; exit 1; }

[[ $(command -v tarvelo-cli) == /usr/bin/tarvelo-cli ]] || fail "tarvelo-cli is not /usr/bin/tarvelo-cli"
tarvelo-cli --version

mkdir -p /tmp/trip/app/data
cd /tmp/trip
printf 'hello\n' >app/readme.txt
head -c 3000000 /dev/urandom >app/data/payload.bin
tarvelo-cli scan app --root app -o list.xml --quiet
digest=$(tarvelo-cli digest app/data/payload.bin | cut -d' ' -f1)
tarvelo-cli show list.xml | awk -F '\t' -v digest="$digest" '$1 == "data\\payload.bin" && $2 == digest { found = 1 }
  END { exit !found }' || fail "the list does not hold data\\payload.bin with its digest $digest"
tarvelo-cli check list.xml
export TARVELO_PASSWORD=package-check
tarvelo-cli keygen release.key >/dev/null
tarvelo-cli sign list.xml --key release.key --list-version 7 --expires-in 30
tarvelo-cli verify-signature list.xml --pub release.key.pub --min-version 7
tarvelo-cli verify list.xml --root app --quiet
# One changed byte of the list is a bad signature.
sed -i 's/readme/README/' list.xml
if tarvelo-cli verify-signature list.xml --pub release.key.pub 2>/dev/null; then
  fail "a changed list passed verify-signature"
fi

# libcurl is loaded only when a URL is fetched, so the package's dependencies must have
# brought it: asked for a port nobody listens on, update gets as far as connecting.
mkdir -p /tmp/trip/client
answer=$(tarvelo-cli update /tmp/trip/client --list http://127.0.0.1:9/list.json 2>&1 || true)
[[ $answer == *"cannot connect"* ]] || fail "an update over http did not reach the connection: $answer"

[[ $(man -w tarvelo-cli) == /usr/share/man/man1/tarvelo-cli.1.gz ]] || fail "man -w tarvelo-cli: $(man -w tarvelo-cli 2>&1)"

# What an interactive bash does on <TAB>: bash-completion loads the command's own file
# (and answers 124, "try again") and calls the function it names.
set +eu  # bash-completion's helpers read unset variables and return non-zero
source /usr/share/bash-completion/bash_completion
_completion_loader tarvelo-cli
function=$(complete -p tarvelo-cli | sed -n 's/.* -F \([^ ]*\) .*/\1/p')
[[ -n $function ]] || fail "bash-completion found no completion for tarvelo-cli"
COMP_WORDS=(tarvelo-cli sc)
COMP_CWORD=1
COMP_LINE="tarvelo-cli sc"
COMP_POINT=${#COMP_LINE}
COMPREPLY=()
"$function" tarvelo-cli sc tarvelo-cli
set -eu
[[ "${COMPREPLY[*]}" == scan ]] || fail "tarvelo-cli sc<TAB> completed to '${COMPREPLY[*]}', not scan"
echo "package-check: in the root: --version, a signed round trip, libcurl for http, man -w and sc<TAB> good"
