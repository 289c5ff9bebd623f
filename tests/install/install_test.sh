#!/usr/bin/env bash
# Installing the build into a scratch prefix and removing it again, as
# `make install PREFIX=...` and `make uninstall PREFIX=...` do:
# - the program, the manual page and the bash completion land where man and
#   bash-completion look for them;
# - the page renders with man -l without a warning, NAME first, and every
#   command and report name of the program is on it;
# - uninstall removes those three files and leaves anything else under the
#   prefix alone.
# Arguments: cmake, the build folder, and whether it built the manual page
# (1 or 0; without scdoc the page is skipped and the rest still checked).
set -euo pipefail
cmake=$1
build=$2
with_page=$3

scratch=$(mktemp -d "${TMPDIR:-/tmp}/tk-install.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
prefix="$scratch/prefix"
mkdir -p "$prefix/bin" "$prefix/share/man/man1"
echo "someone else's" > "$prefix/bin/other-program"
echo "someone else's" > "$prefix/share/man/man1/other.1"

fail() { echo "install_test: $*" >&2; exit 1; }

"$cmake" --install "$build" --prefix "$prefix" >"$scratch/install.log" 2>&1 ||
  { cat "$scratch/install.log" >&2; fail "cmake --install failed"; }

program="$prefix/bin/tallykeeper"
page="$prefix/share/man/man1/tallykeeper.1"
completion="$prefix/share/bash-completion/completions/tallykeeper"
[ -x "$program" ] || fail "no program at $program"
[ -f "$completion" ] || fail "no completion at $completion"
bash -c 'source "$1" && complete -p tallykeeper' _ "$completion" >/dev/null ||
  fail "the installed completion does not register for tallykeeper"

if [ "$with_page" = 1 ]; then
  [ -f "$page" ] || fail "no manual page at $page"
  export LC_ALL=C.UTF-8 MANWIDTH=80 MANPAGER=cat PAGER=cat MAN_DISABLE_SECCOMP=1
  # man finds it by name under the prefix's man folder, in section 1.
  found=$(MANPATH="$prefix/share/man" man -w tallykeeper) || fail "man -w does not find the page under $prefix"
  [ "$found" = "$page" ] || fail "man -w found $found instead of $page"

  man --warnings -l "$page" >"$scratch/page.txt" 2>"$scratch/warnings.txt" || {
    cat "$scratch/warnings.txt" >&2; fail "man -l failed"; }
  if [ -s "$scratch/warnings.txt" ]; then
    cat "$scratch/warnings.txt" >&2; fail "man -l warned"
  fi
  # groff's own checks, all of them, on the page as man reads it.
  preconv "$page" | groff -man -ww -z -Tutf8 2>"$scratch/groff.txt" || true
  if [ -s "$scratch/groff.txt" ]; then
    cat "$scratch/groff.txt" >&2; fail "groff warned about the page"
  fi
  sections=$(grep -E '^[A-Z][A-Z ,]+$' "$scratch/page.txt" | head -2 | tr '\n' ' ')
  [ "$sections" = "NAME SYNOPSIS " ] || fail "the page does not open with NAME and SYNOPSIS (found: $sections)"
  grep -q "tallykeeper - " "$scratch/page.txt" || fail "NAME does not name the program"
  # man may hyphenate a long word at a line end; the words are looked for
  # in the text with those joined.
  text=$(tr '\n' ' ' <"$scratch/page.txt" | sed 's/‐  *//g')
  for word in report import export add help --dir --owner-file --version \
      summary-by-category summary-by-description detail-by-category-and-description \
      detail-by-category detail-all-categories detail-daily-subtotals \
      TALLYKEEPER_OWNER TALLYKEEPER_DIR TALLYKEEPER_LPT1 TALLYKEEPER_COM1 TERM \
      TALLYS.DAT OVERPASS.DAT "EXIT STATUS" EXAMPLES; do
    grep -qF -- "$word" <<<"$text" || fail "the page does not mention $word"
  done
fi

"$cmake" -DPREFIX="$prefix" -P "$build/uninstall.cmake" >"$scratch/uninstall.log" 2>&1 ||
  { cat "$scratch/uninstall.log" >&2; fail "uninstall failed"; }
left=$(cd "$prefix" && find . \( -type f -o -type l \) | sort | tr '\n' ' ')
[ "$left" = "./bin/other-program ./share/man/man1/other.1 " ] ||
  fail "after uninstall the prefix holds: $left"

# A second uninstall finds nothing to do and still succeeds.
"$cmake" -DPREFIX="$prefix" -P "$build/uninstall.cmake" >/dev/null || fail "a second uninstall failed"
echo "install_test: passed"
