# Bash completion for tallykeeper: the commands (report import export add
# backup check restore rekey help), the report names, each command's
# options, the values of the options that take a few (--format and
# --encoding as the command has them), folders after --dir and where a
# folder is expected (a backup's), file names where a file is expected.
#
# `make install` puts it in PREFIX/share/bash-completion/completions/
# tallykeeper, where the bash-completion package loads it on first use; or
# source it from ~/.bashrc. It stands on bash alone (no helper of the
# bash-completion package), so it can be sourced anywhere.

_tallykeeper_commands="report import export add backup check restore rekey help"
_tallykeeper_reports="summary-by-category summary-by-description
  detail-by-category-and-description detail-by-category
  detail-all-categories detail-daily-subtotals monthly"
_tallykeeper_common_options="--dir --owner-file --help -h"

# The options of one command ("" for the screen program).
_tallykeeper_options() {
  case $1 in
    report) echo "--from --to --category --description --by --chart --format --encoding --output
      $_tallykeeper_common_options" ;;
    export) echo "--format --currency --from --to --output $_tallykeeper_common_options" ;;
    add) echo "--date --time $_tallykeeper_common_options" ;;
    import) echo "--profile --delimiter --decimal-mark --date-format --columns --no-header --skip --skip-footer
      --encoding --debits --rules --category --fit --dry-run $_tallykeeper_common_options" ;;
    backup) echo "--replace --verify $_tallykeeper_common_options" ;;
    check) echo "--repair $_tallykeeper_common_options" ;;
    restore) echo "--discard-current $_tallykeeper_common_options" ;;
    rekey) echo "--new-owner-file $_tallykeeper_common_options" ;;
    help) echo "$_tallykeeper_common_options" ;;
    *) echo "$_tallykeeper_common_options --version" ;;
  esac
}

# Whether an option takes a value (the next word, or after "=").
_tallykeeper_takes_value() {
  case $1 in
    --dir|--owner-file|--new-owner-file|--output|--format|--currency|--from|--to|--category|--description|--date)
      return 0 ;;
    --time|--by|--profile|--delimiter|--decimal-mark|--date-format|--columns|--skip|--skip-footer|--encoding|--debits)
      return 0 ;;
    --rules) return 0 ;;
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
      --owner-file|--new-owner-file|--output) _tallykeeper_reply_names -f "$cur" ;;
      --format)
        if [ "$command" = report ]; then
          COMPREPLY=($(compgen -W "text csv json" -- "$cur"))
        else
          COMPREPLY=($(compgen -W "csv journal" -- "$cur"))
        fi
        ;;
      --by) COMPREPLY=($(compgen -W "category description" -- "$cur")) ;;
      --rules) _tallykeeper_reply_names -f "$cur" ;;
      --profile)
        local profiles=${XDG_CONFIG_HOME:-$HOME/.config}/tallykeeper/profiles
        if [[ $cur == */* ]]; then
          _tallykeeper_reply_names -f "$cur"
        elif [ -d "$profiles" ]; then
          COMPREPLY=($(cd "$profiles" && compgen -f -- "$cur"))
        fi
        ;;
      --delimiter) COMPREPLY=($(compgen -W "tab , ; |" -- "$cur")) ;;
      --decimal-mark) COMPREPLY=($(compgen -W ". ," -- "$cur")) ;;
      --encoding)
        if [ "$command" = report ]; then
          COMPREPLY=($(compgen -W "cp437 utf-8" -- "$cur"))
        else
          COMPREPLY=($(compgen -W "utf-8 windows-1252 iso-8859-1" -- "$cur"))
        fi
        ;;
      --debits) COMPREPLY=($(compgen -W "negative positive" -- "$cur")) ;;
      --date-format) COMPREPLY=($(compgen -W "YYYY-MM-DD DD.MM.YYYY MM/DD/YYYY DD/MM/YYYY D/M/YY" -- "$cur")) ;;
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
    backup|restore)
      if [ ${#positional[@]} -eq 0 ]; then
        _tallykeeper_reply_names -d "$cur"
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
