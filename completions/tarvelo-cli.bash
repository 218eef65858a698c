# bash completion for tarvelo-cli                                 -*- shell-script -*-
# Commands, each command's options, the values --format takes, and file names where the
# command takes a file (folders where it takes a folder). Needs no bash-completion
# helpers, so it also works when sourced alone: source tarvelo-cli.bash

_tarvelo_cli_files() {
  # File names (and folders to descend into) for the word being completed.
  local IFS=$'\n'
  compopt -o filenames 2>/dev/null
  COMPREPLY+=($(compgen -f -- "$1"))
}

_tarvelo_cli_dirs() {
  local IFS=$'\n'
  compopt -o filenames 2>/dev/null
  COMPREPLY+=($(compgen -d -- "$1"))
}

_tarvelo_cli() {
  local cur prev command="" i
  COMPREPLY=()
  cur="${COMP_WORDS[COMP_CWORD]}"
  prev=""
  ((COMP_CWORD > 0)) && prev="${COMP_WORDS[COMP_CWORD - 1]}"

  local commands="digest scan show convert verify check diff update export-dll keygen sign verify-signature"
  for ((i = 1; i < COMP_CWORD; i++)); do
    if [[ ${COMP_WORDS[i]} != -* ]]; then
      command="${COMP_WORDS[i]}"
      break
    fi
  done

  if [[ -z $command ]]; then
    if [[ $cur == -* ]]; then
      COMPREPLY=($(compgen -W "--help --version" -- "$cur"))
    else
      COMPREPLY=($(compgen -W "$commands" -- "$cur"))
    fi
    return 0
  fi

  # Options that take a value: complete the value.
  case "$prev" in
    --format)
      COMPREPLY=($(compgen -W "xml json csv txt" -- "$cur"))
      return 0
      ;;
    --root | --from)
      _tarvelo_cli_dirs "$cur"
      return 0
      ;;
    -o | --cache | --key | --pub | --list)
      _tarvelo_cli_files "$cur"
      return 0
      ;;
    --exclude-dir)
      _tarvelo_cli_dirs "$cur"
      return 0
      ;;
    --template | --jobs | --block-mib | --exclude | --list-version | --expires-in | --expires | \
      --min-version | --at)
      return 0
      ;;
  esac

  local options=""
  case "$command" in
    digest) options="--block-mib --jobs" ;;
    scan) options="--root -o --format --template --jobs --exclude --exclude-dir --quiet --json
                   --allow-unreadable --allow-unsafe --fail-empty --cache --no-cache" ;;
    show) options="" ;;
    convert) options="--format --template" ;;
    verify) options="--root --extra --jobs --exclude --exclude-dir --quiet --json --cache --no-cache" ;;
    check) options="--json" ;;
    diff) options="--json" ;;
    update) options="--list --from --pub --allow-unsigned --adopt --jobs --json --quiet" ;;
    export-dll) options="--x64" ;;
    keygen) options="--no-password --force" ;;
    sign) options="--key --list-version --expires-in --expires" ;;
    verify-signature) options="--pub --min-version --at" ;;
    *) return 0 ;;
  esac

  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W "$options --help" -- "$cur"))
    return 0
  fi
  # Every other word of every command is a file or a folder (scan's sources).
  _tarvelo_cli_files "$cur"
  return 0
}

complete -F _tarvelo_cli tarvelo-cli
