#!/usr/bin/env bash
# The real program in a real terminal: the Viewer menu's chooser shows a
# file of the user's; then Reports, "Summary By Catagory - File", and Ok
# with no choice in the destination dialog. The viewed file is no report
# destination: "No report destination was chosen." and the file is as it
# was.
source "$(dirname "$0")/lib.sh"
program=$1
echo "owner1" > "$E2E_META/owner"

e2e_import_expenses "$program" <<'CSV'
date,time,category,description,amount
1994-04-02,09:00:00,Books,Atlas,30.00
1994-02-11,08:00:00,Gifts,Novel,22.50
CSV
printf 'My own notes\r\nNot a report\r\n' > "$E2E_WORK/notes.txt"
cp "$E2E_WORK/notes.txt" "$E2E_META/notes.before"

e2e_start "$program" --owner-file "$E2E_META/owner"
e2e_wait_for "Welcome to Tallykeeper!"
e2e_send Tab Enter                          # the first step, not acted on

e2e_send M-v                                # Viewer
e2e_wait_for "ASCII FILE VIEWER"
e2e_expect_text "notes.txt"                 # first in the file list, letter case aside
e2e_send Enter                              # View
e2e_wait_for "Viewing: $E2E_WORK/notes.txt"
e2e_expect_text "My own notes"
e2e_send Escape                             # Exit from the viewer
e2e_wait_gone "Viewing: "
e2e_wait_for "ASCII FILE VIEWER"
e2e_send Escape                             # leave the chooser
e2e_wait_gone "ASCII FILE VIEWER"
e2e_wait_for "TALLYKEEPER - Expense Ledger"

e2e_send M-r Down Down Enter                # Reports, "Summary By Catagory - File"
e2e_wait_for "REPORT OUTPUT DESTINATION"
e2e_send Enter                              # Ok, no choice
e2e_wait_for "No report destination was chosen."
cmp -s "$E2E_WORK/notes.txt" "$E2E_META/notes.before" || e2e_fail "the viewed file was written over"
e2e_expect_no_text "TALLYKEEPER SUMMARY REPORT"
e2e_send Enter                              # the message's OK
e2e_wait_gone "No report destination was chosen."
e2e_wait_for "TALLYKEEPER - Expense Ledger"
cmp -s "$E2E_WORK/notes.txt" "$E2E_META/notes.before" || e2e_fail "the viewed file was written over"

e2e_send F10 Down Down Down Down Down Enter  # File, Exit
e2e_wait_for "Thank you for using Tallykeeper!"
e2e_send F10 Enter
e2e_expect_exit 0
e2e_pass
