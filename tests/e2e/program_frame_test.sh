#!/usr/bin/env bash
# The real program in a real terminal: the greeting, the main window, the
# closing window and the farewell; a wrong owner identifier, refused before
# the screen starts; the declaration message for a ledger replaced by
# another owner's while the program runs; a SIGTERM.
source "$(dirname "$0")/lib.sh"
program=$(realpath "$1")

# Add mode is set up when the form's date and time (row 9) are filled in.
e2e_wait_for_add_mode() { e2e_wait_for_row 9 '[0-9]/[0-9]{2}/[0-9]{2} +[0-9 ][0-9]:[0-9]{2}:[0-9]{2}'; }

echo "owner1" > "$E2E_META/owner"
echo "other1" > "$E2E_META/wrong"

# Greeting, main window, Exit, closing window, its Exit, farewell, code 0.
e2e_start "$program" --owner-file "$E2E_META/owner"
e2e_wait_for "Hi there!"
e2e_wait_for "TALLYKEEPER - Expense Ledger"
e2e_wait_for "Welcome to Tallykeeper!"
e2e_send F10 Enter          # the first step's result is not acted on
e2e_send F10 Enter          # File, "Add New Record": creates the ledger
e2e_wait_for_add_mode
e2e_send F10 Down Down Down Down Down Enter   # File, Exit
e2e_wait_for "Thank you for using Tallykeeper!"
e2e_send F10 Enter          # the closing window's Exit
e2e_wait_for "Bye!"
e2e_expect_exit 0
[ -f "$E2E_WORK/TALLYS.DAT" ] && [ -f "$E2E_WORK/TALLYS.K01" ] && [ -f "$E2E_WORK/TALLYS.K02" ] ||
  e2e_fail "the three ledger files were not created"

# Another owner identifier: refused before the screen starts, exit code 47.
e2e_start "$program" --owner-file "$E2E_META/wrong"
e2e_expect_exit 47
e2e_expect_text "tallykeeper: the owner identifier does not open the ledger in this folder"
e2e_expect_no_text "Hi there!"

# The ledger replaced by another owner's once the program runs: the
# declaration message at the first action, exit code 47.
mkdir "$E2E_META/other"
(cd "$E2E_META/other" && "$program" add Food Bread 2.50 --owner-file "$E2E_META/wrong" >/dev/null 2>&1) ||
  e2e_fail "no ledger was made under another identifier"
e2e_start "$program" --owner-file "$E2E_META/owner"
e2e_wait_for "Welcome to Tallykeeper!"
mkdir "$E2E_META/own" && mv "$E2E_WORK"/TALLYS.* "$E2E_META/own"/ && cp "$E2E_META"/other/TALLYS.* "$E2E_WORK"/ ||
  e2e_fail "the ledger was not replaced"
e2e_send F10 Enter
e2e_send F10 Enter
e2e_wait_for "Error accessing: TALLYS"
e2e_expect_text "Code: 47 Invalid Record Declaration"
e2e_expect_text "Press OK to return to DOS"
e2e_send Enter
e2e_expect_exit 47
mv "$E2E_META"/own/TALLYS.* "$E2E_WORK"/   # the owner's ledger back

# SIGTERM while the main window waits: the terminal is restored.
e2e_start "$program" --owner-file "$E2E_META/owner"
e2e_wait_for "Welcome to Tallykeeper!"
e2e_signal TERM
e2e_expect_exit 143

# A usage error is reported before the screen starts.
"$program" --no-such-option >/dev/null 2>"$E2E_META/usage" && e2e_fail "an unknown option was accepted"
[ $? -eq 2 ] || e2e_fail "an unknown option did not end with exit code 2"
grep -q "Try .tallykeeper --help.\." "$E2E_META/usage" || e2e_fail "no pointer to the help"

e2e_pass
