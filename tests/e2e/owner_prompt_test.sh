#!/usr/bin/env bash
# The real program asking for the owner identifier at the terminal: one line
# on what it is for, the question without echo, a second question for a new
# ledger; two answers that differ create nothing; Ctrl+C at the question
# leaves the terminal as it was; the environment holds no identifier once
# the program runs.
source "$(dirname "$0")/lib.sh"
program=$1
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

e2e_pass
