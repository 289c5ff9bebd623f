#!/usr/bin/env bash
# The real program in a real terminal: add two records, browse them, change
# one, delete the other, leave; start again and find the changed record.
source "$(dirname "$0")/lib.sh"
program=$1

# Add mode is set up when the form's date and time (row 9) are filled in.
e2e_wait_for_add_mode() { e2e_wait_for_row 9 '[0-9]/[0-9]{2}/[0-9]{2} +[0-9 ][0-9]:[0-9]{2}:[0-9]{2}'; }
echo "owner1" > "$E2E_META/owner"

add_record() {  # category description amount
  e2e_send F10 Enter                      # File, "Add New Record"
  e2e_wait_for_add_mode
  e2e_type "$1"; e2e_send Enter
  e2e_type "$2"; e2e_send Enter
  e2e_type "$3"; e2e_send Enter
  e2e_wait_for "Record added to data file"
}

e2e_start "$program" --owner-file "$E2E_META/owner"
e2e_wait_for "Welcome to Tallykeeper!"
e2e_send Tab Enter                          # the first step, not acted on
add_record "Food" "Lunch at the corner cafe" "12.50"
add_record "Travel" "Bus ticket" "2.75"

e2e_send F10 Down Down Down Down Enter      # File, "Browse Record"
e2e_wait_for "TALLYKEEPER BROWSE"
e2e_expect_text "Lunch at the corner cafe"
e2e_expect_text "Bus ticket"
e2e_send Escape
e2e_wait_gone "TALLYKEEPER BROWSE"

e2e_send F10 Down Down Enter                # File, "Change Record"
e2e_wait_for "TALLYKEEPER BROWSE"
e2e_send Enter                              # the first record: the lunch
e2e_wait_gone "TALLYKEEPER BROWSE"
e2e_send Enter Enter Enter                  # date, time, category
e2e_type "Dinner at the corner cafe"; e2e_send Enter
e2e_type "31.00"; e2e_send Enter
e2e_wait_for "Record modified"

e2e_send F10 Down Down Down Enter           # File, "Delete Record"
e2e_wait_for "TALLYKEEPER BROWSE"
e2e_send Down Enter                         # the second record: the bus
e2e_wait_gone "TALLYKEEPER BROWSE"
e2e_send Enter                              # Enter in the amount field deletes
e2e_wait_for "RECORD DELETED AND DATA FILE PACKED"

e2e_send F10 Down Down Down Down Down Enter # File, Exit
e2e_wait_for "Thank you for using Tallykeeper!"
e2e_send F10 Enter
e2e_expect_exit 0

e2e_start "$program" --owner-file "$E2E_META/owner"
e2e_wait_for "Welcome to Tallykeeper!"
e2e_send Tab Enter
e2e_send F10 Down Down Down Down Enter      # File, "Browse Record"
e2e_wait_for "TALLYKEEPER BROWSE"
e2e_expect_text "Dinner at the corner cafe"
e2e_expect_text "31.00"
e2e_expect_no_text "Bus ticket"
e2e_expect_no_text "Lunch"
e2e_send Escape
e2e_wait_gone "TALLYKEEPER BROWSE"
e2e_send F10 Down Down Down Down Down Enter
e2e_wait_for "Thank you for using Tallykeeper!"
e2e_send F10 Enter
e2e_expect_exit 0
e2e_pass
