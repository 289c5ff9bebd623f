#!/usr/bin/env bash
# Peak memory and wall time of `tallykeeper import` given hostile input: a
# device and a FIFO by name (refused before they are read), 300 MB of one
# field through a pipe and a 300 MB file of NUL bytes (each refused at the
# reader's 64 KiB bound for one record), and rows with terminal escapes and
# a NUL in their fields (refused row by row, the messages escaped). Each
# must end at once with little memory whatever the input's size.
set -euo pipefail
build=$(cd "${1:-build-bench}" && pwd)
program="$build/tallykeeper"
[ -x "$program" ] || { echo "hostile_input: no $program (make bench builds it)" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/tk-bench-hostile.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
echo "owner1" > owner
mkfifo fifo
truncate -s 300000000 nul.csv
{
  echo "date,time,category,description,amount"
  for i in $(seq 1 1000); do printf '\033]0;x\007\033[2J,12:00:00,Food,Bread %s,1.00\n' "$i"; done
  printf '2026-01-01,12:00:00,Fo\000od,Bread,1.00\n'
} > escapes.csv

measure() {  # name, shell line whose command is "$program"
  local name=$1 line=$2
  # The command's refusal (exit 1) is what is expected.
  /usr/bin/time -o "$work/measured" -f "%M %e" bash -c "$line" >/dev/null 2>&1 || true
  read -r kilobytes seconds < <(tail -1 "$work/measured")
  printf '%-34s peak %6.1f MiB   %5.2f s\n' "$name" "$(echo "$kilobytes / 1024" | bc -l)" "$seconds"
}

export program
measure "import /dev/zero" '"$program" import /dev/zero --owner-file owner'
measure "import FIFO without a writer" '"$program" import fifo --owner-file owner'
measure "import - (300 MB field, a pipe)" \
  '{ printf "date,time,category,description,amount\n2026-01-01,12:00:00,Food,"; head -c 300000000 /dev/zero | tr "\0" x; } | "$program" import - --owner-file owner'
measure "import 300 MB of NUL bytes" '"$program" import nul.csv --owner-file owner'
measure "import 1,001 rows of escapes" '"$program" import escapes.csv --owner-file owner'
