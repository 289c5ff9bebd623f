#!/usr/bin/env bash
# The real program in a real terminal: the Viewer menu opens the chooser; a
# folder, a file in it, View; the file's lines and "Viewing: "; 50-line
# mode; Exit back to the chooser and to the main window; a record added
# afterwards goes into the ledger of the starting folder.
source "$(dirname "$0")/lib.sh"
program=$1
echo "owner1" > "$E2E_META/owner"

mkdir -p "$E2E_WORK/reports"
for i in $(seq 1 60); do printf 'Report line %d\r\n' "$i"; done > "$E2E_WORK/reports/march.txt"

E2E_ROWS=50 e2e_start "$program" --owner-file "$E2E_META/owner"
e2e_wait_for "Welcome to Tallykeeper!"
e2e_send Tab Enter                          # the first step, not acted on

e2e_send M-v                                # Viewer
e2e_wait_for "ASCII FILE VIEWER"
e2e_expect_text "../"
e2e_expect_text "reports"
e2e_send Tab Tab Tab                        # View, mask, file list, directory list
e2e_send Down Enter                         # into "reports"
e2e_wait_for "march.txt"                    # the path shown is cut at 30 columns
e2e_send Tab Enter                          # View
e2e_wait_for "Viewing: $E2E_WORK/reports/march"
[ "$(e2e_row 1)" = "Report line 1" ] || e2e_fail "the first line is not on row 1"
e2e_expect_text "Report line 15"
e2e_expect_no_text "Report line 16"

e2e_send Tab Tab Enter                      # status line, "25/50 Mode"
e2e_wait_for "Report line 40"
e2e_expect_no_text "Report line 41"
[ "$(e2e_row 50 | cut -c1-9)" = "Viewing: " ] || e2e_fail "the status line is not on row 50"
e2e_expect_text "Exit"

e2e_send Escape                             # Exit: back in 25 lines, in the chooser
e2e_wait_gone "Viewing: "
e2e_wait_for "ASCII FILE VIEWER"
e2e_expect_text "march.txt"
e2e_send Escape                             # leave the chooser
e2e_wait_gone "ASCII FILE VIEWER"
e2e_wait_for "TALLYKEEPER - Expense Ledger"

e2e_send F10 Enter                          # File, "Add New Record"
e2e_wait_for "Entry"
e2e_type "Food"; e2e_send Enter
e2e_type "Bread"; e2e_send Enter
e2e_type "1.00"; e2e_send Enter
e2e_wait_for "Record added to data file"
e2e_send F10 Down Down Down Down Down Enter  # File, Exit
e2e_wait_for "Thank you for using Tallykeeper!"
e2e_send F10 Enter
e2e_expect_exit 0
[ -f "$E2E_WORK/TALLYS.DAT" ] || e2e_fail "the record did not go into the starting folder's ledger"
[ ! -e "$E2E_WORK/reports/TALLYS.DAT" ] || e2e_fail "a ledger was made in the browsed folder"
e2e_pass
