#!/usr/bin/env bash
# The real program asking for the owner identifier at the terminal: one line
# on what it is for, the question without echo, a second question for a new
# ledger; two answers that differ create nothing; Ctrl+C at the question
# leaves the terminal as it was; the environment holds no identifier once
# the program runs. An identifier that does not open the ledger: asked for
# again at the question, three wrong answers end the program with exit code
# 47 and nothing created or changed; from the environment or an owner file
# it is refused at once, before the screen starts.
source "$(dirname "$0")/lib.sh"
program=$(realpath "$1")
unset TALLYKEEPER_OWNER

# Two different answers for a new ledger: refused, exit code 1, no ledger.
e2e_start "$program"
e2e_wait_for "Owner identifier:"
e2e_expect_text "The identifier enciphers this folder's ledger: 1 to 7 characters; no recovery."
e2e_type "Ab3"; e2e_send Enter
e2e_wait_for "Owner identifier once more (new ledger):"
e2e_expect_no_text "Ab3"
e2e_type "Ab4"; e2e_send Enter
e2e_wait_for "The two owner identifiers typed differ"
e2e_expect_exit 1
[ ! -e "$E2E_WORK/TALLYS.DAT" ] || e2e_fail "a ledger was created"

# Ctrl+C at the question: ended by SIGINT, echo and every mode restored.
e2e_start "$program"
e2e_wait_for "Owner identifier:"
e2e_send C-c
e2e_expect_exit 130

# Two answers that agree: the screen starts; the ledger is made under them.
e2e_start "$program"
e2e_wait_for "Owner identifier:"
e2e_type "Ab3"; e2e_send Enter
e2e_wait_for "Owner identifier once more (new ledger):"
e2e_type "Ab3"; e2e_send Enter
e2e_wait_for "Welcome to Tallykeeper!"
e2e_send F10 Enter F10 Enter                        # the first step; File, "Add New Record"
e2e_wait_for_row 9 ':[0-9]{2}:[0-9]{2}'             # add mode: the ledger is there
[ -e "$E2E_WORK/TALLYS.DAT" ] || e2e_fail "no ledger was created"
e2e_signal TERM
e2e_expect_exit 143

# A ledger is there: asked once; the identifier given in the environment is
# gone from it once the program runs.
e2e_start "$program"
e2e_wait_for "Owner identifier:"
e2e_type "Ab3"; e2e_send Enter
e2e_wait_for "Welcome to Tallykeeper!"
e2e_expect_no_text "once more"
e2e_signal TERM
e2e_expect_exit 143

export TALLYKEEPER_OWNER=Ab3
e2e_start "$program"
e2e_wait_for "Welcome to Tallykeeper!"
tr '\0' '\n' < "/proc/$(e2e_pid)/environ" | grep -q "Ab3" && e2e_fail "the identifier is readable in /proc/PID/environ"
e2e_signal TERM
e2e_expect_exit 143
unset TALLYKEEPER_OWNER

# What the folder holds, to show that a refused start changes nothing.
folder_state() { (cd "$E2E_WORK" && stat -c '%n %s %y' . * && md5sum TALLYS.*); }
not_the_ledgers="That is not the owner identifier of the ledger in this folder."
refusal="tallykeeper: the owner identifier does not open the ledger in this folder"

# A wrong answer is told and asked for again; the right one then opens the screen.
e2e_start "$program"
e2e_wait_for "Owner identifier:"
e2e_type "Zz9"; e2e_send Enter
e2e_wait_for_row 3 "^$not_the_ledgers\$"
e2e_wait_for_row 4 '^Owner identifier:'              # asked again
e2e_type "Ab3"; e2e_send Enter
e2e_wait_for "Welcome to Tallykeeper!"
e2e_send F10 Enter F10 Enter                        # the first step; File, "Add New Record"
e2e_wait_for_row 9 ':[0-9]{2}:[0-9]{2}'             # add mode: the ledger opened
e2e_signal TERM
e2e_expect_exit 143

# Three wrong answers: exit code 47 before the screen, nothing created or changed.
before=$(folder_state)
e2e_start "$program"
question=0
for answer in Zz1 Zz2 Zz3; do
  question=$((question + 1))
  e2e_wait_for_row $((2 * question)) '^Owner identifier:'   # each after the answer to the one before
  e2e_type "$answer"; e2e_send Enter
done
e2e_expect_exit 47
[ "$(e2e_screen | grep -cF "$not_the_ledgers")" = 3 ] || e2e_fail "not three answers to three wrong identifiers"
e2e_expect_text "$refusal"
e2e_expect_no_text "Welcome to Tallykeeper!"
[ "$(folder_state)" = "$before" ] || e2e_fail "the folder changed: $before -> $(folder_state)"

# From the environment: refused at once, before the screen starts.
export TALLYKEEPER_OWNER=Zz9
e2e_start "$program"
e2e_expect_exit 47
e2e_expect_text "$refusal"
e2e_expect_no_text "Hi there!"
e2e_expect_no_text "Owner identifier:"
unset TALLYKEEPER_OWNER
[ "$(folder_state)" = "$before" ] || e2e_fail "the folder changed"

# From an owner file, for a subcommand: the same line, exit code 47.
echo Zz9 > "$E2E_META/wrong"
(cd "$E2E_WORK" && "$program" export --owner-file "$E2E_META/wrong" >"$E2E_META/out" 2>"$E2E_META/err")
code=$?
[ $code = 47 ] || e2e_fail "export with another identifier ended with $code"
[ "$(cat "$E2E_META/err")" = "$refusal" ] || e2e_fail "export said: $(cat "$E2E_META/err")"
[ ! -s "$E2E_META/out" ] || e2e_fail "export wrote to standard output"
[ "$(folder_state)" = "$before" ] || e2e_fail "the folder changed"

e2e_pass
