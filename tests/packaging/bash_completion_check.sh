#!/usr/bin/env bash
# Runs the bash completion function as bash calls it on <TAB>, for a few command lines.
# Usage: bash_completion_check.sh COMPLETION_FILE
set -uo pipefail
source "$1"
failures=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
mkdir -p out/app keys
touch UpdateList.xml UpdateList.json keys/release.key keys/release.key.pub

# complete LINE: the words of LINE, the last one the word being completed (empty when
# LINE ends with a space); prints COMPREPLY sorted, one per line.
complete_line() {
  local line=$1
  read -r -a COMP_WORDS <<<"$line"
  [[ $line == *" " ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMP_LINE=$line
  COMP_POINT=${#line}
  COMPREPLY=()
  _tarvelo_cli tarvelo-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  printf '%s\n' "${COMPREPLY[@]}" | sort
}

expect() {
  local line=$1 expected=$2 got
  got=$(complete_line "$line" | paste -sd' ')
  if [[ $got != "$expected" ]]; then
    echo "FAIL: '$line<TAB>' gave '$got', expected '$expected'"
    ((failures++))
  fi
}

expect "tarvelo-cli sc" "scan"
expect "tarvelo-cli verify" "verify verify-signature"
expect "tarvelo-cli --v" "--version"
expect "tarvelo-cli scan out --ex" "--exclude --exclude-dir"
expect "tarvelo-cli scan out --format " "csv json txt xml"
expect "tarvelo-cli scan out -o Upd" "UpdateList.json UpdateList.xml"
expect "tarvelo-cli scan out --root " "keys out"
expect "tarvelo-cli sign UpdateList.xml --key keys/" "keys/release.key keys/release.key.pub"
expect "tarvelo-cli verify-signature UpdateList.xml --" "--at --help --min-version --pub"
expect "tarvelo-cli keygen --" "--force --help --no-password"
expect "tarvelo-cli diff UpdateList.xml Update" "UpdateList.json UpdateList.xml"
expect "tarvelo-cli check --" "--help --json"
expect "tarvelo-cli scan out --jobs " ""
expect "tarvelo-cli update out --" "--adopt --allow-unsigned --from --help --jobs --json --list --pub --quiet"
expect "tarvelo-cli update out --from " "keys out"

# The function is what `complete` names for the command.
[[ $(complete -p tarvelo-cli) == "complete -F _tarvelo_cli tarvelo-cli" ]] ||
  { echo "FAIL: tarvelo-cli is completed by '$(complete -p tarvelo-cli)'"; ((failures++)); }

((failures == 0)) || exit 1
echo "ok: bash completion"
