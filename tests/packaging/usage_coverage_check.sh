#!/usr/bin/env bash
# Every command and every option of the usage texts (cli/command_usage.h) appears in
# the man page's source and in both shell completions, so neither can drift from the
# program: a new option fails here until it is documented and completed.
# Usage: usage_coverage_check.sh SOURCE_DIR
set -uo pipefail
root=$1
usage=$root/cli/command_usage.h
man=$root/docs/tarvelo-cli.1.scd
bash_completion=$root/completions/tarvelo-cli.bash
zsh_completion=$root/completions/_tarvelo-cli
failures=0

# The usage texts' own words: "tarvelo-cli COMMAND" and every -x / --long-option.
commands=$(grep -oE 'Usage: tarvelo-cli [a-z][a-z-]*' "$usage" | awk '{print $3}' | sort -u)
options=$(grep -oE '(^|[] [|])--?[a-z][a-z0-9-]*' "$usage" | grep -oE -- '--?[a-z][a-z0-9-]*' | sort -u)
(($(wc -w <<<"$commands") >= 11)) || { echo "FAIL: only $(wc -w <<<"$commands") commands found in $usage"; exit 1; }
(($(wc -w <<<"$options") >= 20)) || { echo "FAIL: only $(wc -w <<<"$options") options found in $usage"; exit 1; }

for command in $commands; do
  # The man page has a synopsis line and an entry under COMMANDS for each.
  grep -qE "^\*tarvelo-cli $command\* " "$man" || { echo "FAIL: $man has no synopsis of '$command'"; ((failures++)); }
  grep -qE "^\*$command\*( |$)" "$man" || { echo "FAIL: $man has no COMMANDS entry for '$command'"; ((failures++)); }
  grep -qE "(^|[ \"])$command([ \"]|$)" "$bash_completion" || { echo "FAIL: $bash_completion lacks '$command'"; ((failures++)); }
  grep -qE "'$command:" "$zsh_completion" || { echo "FAIL: $zsh_completion lacks '$command'"; ((failures++)); }
done
for option in $options; do
  # An entry of its own under OPTIONS: a line that starts with the option in bold.
  grep -qE "^\*$option\*( |,|$)" "$man" || { echo "FAIL: $man has no OPTIONS entry for '$option'"; ((failures++)); }
  grep -qE "(^|[ \"(])$option([ )\"|]|$)" "$bash_completion" || { echo "FAIL: $bash_completion lacks '$option'"; ((failures++)); }
  grep -qE "[\"'*(),{]$option[]=[,}]" "$zsh_completion" || { echo "FAIL: $zsh_completion lacks '$option'"; ((failures++)); }
done
# What the usage texts leave to the README, the man page states as well.
for word in TARVELO_MD5 TARVELO_PASSWORD '# EXIT STATUS' '# FILES' '# ENVIRONMENT' '# EXAMPLES'; do
  grep -qF -- "$word" "$man" || { echo "FAIL: $man does not mention $word"; ((failures++)); }
done

# Both completions parse in their shells.
bash -n "$bash_completion" || { echo "FAIL: $bash_completion does not parse"; ((failures++)); }
if command -v zsh >/dev/null; then
  zsh -n "$zsh_completion" || { echo "FAIL: $zsh_completion does not parse"; ((failures++)); }
fi

((failures == 0)) || exit 1
echo "ok: $(wc -w <<<"$commands") commands and $(wc -w <<<"$options") options in the man page and both completions"
