# Bash completion for tallykeeper: the commands (report import export add
# help), the report names, each command's options, the values of --format
# (report's and export's own), --encoding and --by, folders after --dir and
# file names where a file is expected.
#
# `make install` puts it in PREFIX/share/bash-completion/completions/
# tallykeeper, where the bash-completion package loads it on first use; or
# source it from ~/.bashrc. It stands on bash alone (no helper of the
# bash-completion package), so it can be sourced anywhere.

_tallykeeper_commands="report import export add help"
_tallykeeper_reports="summary-by-category summary-by-description
  detail-by-category-and-description detail-by-category
  detail-all-categories detail-daily-subtotals monthly"
_tallykeeper_common_options="--dir --owner-file --help -h"

# The options of one command ("" for the screen program).
_tallykeeper_options() {
  case $1 in
    report) echo "--from --to --category --description --by --chart --format --encoding --output $_tallykeeper_common_options" ;;
    export) echo "--format --from --to --output $_tallykeeper_common_options" ;;
    add) echo "--date --time $_tallykeeper_common_options" ;;
    import|help) echo "$_tallykeeper_common_options" ;;
    *) echo "$_tallykeeper_common_options --version" ;;
  esac
}

# Whether an option takes a value (the next word, or after "=").
_tallykeeper_takes_value() {
  case $1 in
    --dir|--owner-file|--output|--format|--encoding|--by|--from|--to|--category|--description|--date|--time) return 0 ;;
  esac
  return 1
}

# COMPREPLY from the file names (-f) or folder names (-d) that start with $2;
# a name may hold blanks, and bash quotes what it inserts.
_tallykeeper_reply_names() {
  local IFS=$'\n'
  compopt -o filenames 2>/dev/null
  COMPREPLY=($(compgen "$1" -- "$2"))
}

_tallykeeper() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  local option=""
  COMPREPLY=()

  # Bash breaks "--output=name" into "--output", "=" and "name".
  if [ "$cur" = "=" ]; then
    option=${COMP_WORDS[COMP_CWORD - 1]}
    cur=""
  elif [ "$COMP_CWORD" -ge 2 ] && [ "${COMP_WORDS[COMP_CWORD - 1]}" = "=" ]; then
    option=${COMP_WORDS[COMP_CWORD - 2]}
  elif [ "$COMP_CWORD" -ge 1 ] && _tallykeeper_takes_value "${COMP_WORDS[COMP_CWORD - 1]}"; then
    option=${COMP_WORDS[COMP_CWORD - 1]}
  fi

  # The command and the words after it that are not options or their values.
  local command="" i word
  local -a positional=()
  for ((i = 1; i < COMP_CWORD; i++)); do
    word=${COMP_WORDS[i]}
    if [ "$word" = "=" ]; then
      ((i++))  # the value after "="
    elif [[ $word == -* ]]; then
      if _tallykeeper_takes_value "$word" && [ "${COMP_WORDS[i + 1]:-}" != "=" ]; then
        ((i++))
      fi
    elif [ -z "$command" ]; then
      command=$word
    else
      positional+=("$word")
    fi
  done

  if [ -n "$option" ]; then
    case $option in
      --dir) _tallykeeper_reply_names -d "$cur" ;;
      --owner-file|--output) _tallykeeper_reply_names -f "$cur" ;;
      --format)
        if [ "$command" = report ]; then
          COMPREPLY=($(compgen -W "text csv json" -- "$cur"))
        else
          COMPREPLY=($(compgen -W "csv journal" -- "$cur"))
        fi
        ;;
      --encoding) COMPREPLY=($(compgen -W "cp437 utf-8" -- "$cur")) ;;
      --by) COMPREPLY=($(compgen -W "category description" -- "$cur")) ;;
    esac
    return 0
  fi

  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W "$(_tallykeeper_options "$command")" -- "$cur"))
    return 0
  fi

  case $command in
    "") COMPREPLY=($(compgen -W "$_tallykeeper_commands" -- "$cur")) ;;
    report)
      if [ ${#positional[@]} -eq 0 ]; then
        COMPREPLY=($(compgen -W "$_tallykeeper_reports" -- "$cur"))
      fi
      ;;
    import)
      if [ ${#positional[@]} -eq 0 ]; then
        _tallykeeper_reply_names -f "$cur"
      fi
      ;;
    help)
      if [ ${#positional[@]} -eq 0 ]; then
        COMPREPLY=($(compgen -W "$_tallykeeper_commands" -- "$cur"))
      fi
      ;;
  esac
  return 0
}

complete -F _tallykeeper tallykeeper
