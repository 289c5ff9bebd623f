#!/usr/bin/env bash
# The bash completion, sourced in a plain bash (no bash-completion package),
# driven as bash drives it: COMP_WORDS and COMP_CWORD set, the function
# called, COMPREPLY read. Each case is the words typed (the last one being
# completed) and the completions expected, sorted.
# Argument: the completion script.
set -euo pipefail
script=$(realpath "$1")

scratch=$(mktemp -d "${TMPDIR:-/tmp}/tk-completion.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/work/accounts" "$scratch/work/archive"
touch "$scratch/work/bank 2026.csv" "$scratch/work/owner"
cd "$scratch/work"

cases=$(cat <<'EOF_CASES'
tallykeeper ex|export
tallykeeper |add backup check export help import rekey report restore
tallykeeper report s|summary-by-category summary-by-description
tallykeeper report detail-by-c|detail-by-category detail-by-category-and-description
tallykeeper --dir accounts report s|summary-by-category summary-by-description
tallykeeper report --from 1994-01-01 --to 1994-12-31 detail-a|detail-all-categories
tallykeeper report summary-by-category |
tallykeeper report summary-by-category --o|--output --owner-file
tallykeeper report m|monthly
tallykeeper report monthly --c|--category --chart
tallykeeper report monthly --format |csv json text
tallykeeper report monthly --format = j|json
tallykeeper report monthly --encoding |cp437 utf-8
tallykeeper report monthly --by d|description
tallykeeper report detail-by-category --category |
tallykeeper export --f|--format --from
tallykeeper export --c|--currency
tallykeeper export --format journal --currency |
tallykeeper export --currency EUR --o|--output --owner-file
tallykeeper export --format |csv journal
tallykeeper export --format = j|journal
tallykeeper export --output |accounts archive bank 2026.csv owner
tallykeeper export --output = b|bank 2026.csv
tallykeeper import |accounts archive bank 2026.csv owner
tallykeeper import bank\ 2026.csv |
tallykeeper import bank\ 2026.csv --deb|--debits
tallykeeper import owner --debits |negative positive
tallykeeper import owner --encoding w|windows-1252
tallykeeper import owner --rules a|accounts archive
tallykeeper add --|--date --dir --help --owner-file --time
tallykeeper add --date |
tallykeeper --dir a|accounts archive
tallykeeper --owner-file o|owner
tallykeeper --v|--version
tallykeeper help e|export
tallykeeper help report |
tallykeeper help re|rekey report restore
tallykeeper backup |accounts archive
tallykeeper backup --|--dir --help --owner-file --replace --verify
tallykeeper backup accounts |
tallykeeper restore a|accounts archive
tallykeeper restore --d|--dir --discard-current
tallykeeper check --r|--repair
tallykeeper rekey --new-owner-file |accounts archive bank 2026.csv owner
tallykeeper rekey --n|--new-owner-file
EOF_CASES
)

failures=0
while IFS='|' read -r typed expected; do
  got=$(bash -c '
    source "$1"
    # Without -r, "bank\ 2026.csv" is one word, as bash splits the line.
    read -a COMP_WORDS <<<"$2"
    [[ $2 == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$(( ${#COMP_WORDS[@]} - 1 ))
    _tallykeeper
    printf "%s\n" "${COMPREPLY[@]}" | sort | tr "\n" "|"
  ' _ "$script" "$typed")
  got=$(tr '|' ' ' <<<"${got%|}" | sed 's/ $//')
  if [ "$got" != "$expected" ]; then
    echo "completion_test: '$typed<TAB>' gave [$got], expected [$expected]" >&2
    failures=$((failures + 1))
  fi
done <<<"$cases"

[ "$failures" -eq 0 ] || exit 1
echo "completion_test: passed"
