#!/usr/bin/env bash
# The real program in a real terminal: Reports, "Summary By Catagory - File",
# SCREEN, Ok; the progress window and then the viewer with the report's
# lines under the name "--TK2--.SCR", in 50 lines; Exit back to the main
# window in 25 lines; nothing of the report left on the disk.
source "$(dirname "$0")/lib.sh"
program=$1
echo "owner1" > "$E2E_META/owner"

e2e_import_expenses "$program" <<'EOF'
date,time,category,description,amount
1994-04-02,09:00:00,Books,Atlas,30.00
1994-03-09,09:00:00,Books,Novel,15.95
1994-01-15,12:30:00,Books,Novel,8.00
1994-02-11,08:00:00,Gifts,Novel,22.50
1994-05-01,08:00:00,Gifts,Toys,5.00
1994-05-02,08:00:00,Gifts,Toys,25.00
1994-05-03,08:00:00,Gifts,Toys,12.00
EOF

E2E_ROWS=50 e2e_start "$program" --owner-file "$E2E_META/owner"
e2e_wait_for "Welcome to Tallykeeper!"
e2e_send Tab Enter                          # the first step, not acted on

e2e_send M-r Down Down Enter                # Reports, "Summary By Catagory - File"
e2e_wait_for "REPORT OUTPUT DESTINATION"
e2e_send Down Down Down Down Down Down Down Down Down Space   # LPT1 ... COM4, FILE, SCREEN
e2e_send Enter                              # Ok
e2e_wait_for "TALLYKEEPER SUMMARY REPORT"
e2e_expect_text "CATEGORY OPTION"
e2e_expect_text "Books           2       3   1/15/94   4/02/94       \$53.95   45.55%      \$30.00"
e2e_expect_text "Gifts           2       4   2/11/94   5/03/94       \$64.50   54.45%      \$25.00"
e2e_expect_text "TOTAL CATEGORIES:           2"
e2e_expect_text "TOTAL AMOUNT:     \$118.45"
e2e_expect_text "Viewing: --TK2--.SCR"
[ ! -e "$E2E_WORK/--TK2--.SCR" ] || e2e_fail "the screen report is on the disk"

e2e_send Tab Tab Enter                      # status line, "25/50 Mode"
e2e_wait_for_row 50 "^Viewing: "              # the status line moves to row 50
e2e_expect_text "Exit"

e2e_send Escape                             # Exit
e2e_wait_gone "Viewing: "
e2e_wait_for "TALLYKEEPER - Expense Ledger"
e2e_expect_no_text "TALLYKEEPER SUMMARY REPORT"
for row in $(seq 26 50); do
  [ -z "$(e2e_row "$row" | tr -d ' ')" ] || e2e_fail "row $row is not blank: the main window is not in 25 lines"
done
[ -z "$(ls -A "$E2E_WORK" | grep -v '^TALLYS\.')" ] || e2e_fail "the report left files behind: $(ls -A "$E2E_WORK")"

e2e_send F10 Down Down Down Down Down Enter    # File, Exit
e2e_wait_for "Thank you for using Tallykeeper!"
e2e_send F10 Enter
e2e_expect_exit 0
e2e_pass
