#!/usr/bin/env bash
# The real program in a real terminal: Reports, "Date Range Option Screen";
# "One Catagory/All Descriptions DR" from its menu, a From and a To date,
# "Select Category/Description" and a pick from the browse list, Start
# Report, SCREEN, Ok; the detail report in the viewer, switched to 50
# lines; Exit back to the option screen, cleared and in 25 lines; Exit; no
# OVERPASS.DAT left.
source "$(dirname "$0")/lib.sh"
program=$1
echo "owner1" > "$E2E_META/owner"

e2e_import_expenses "$program" <<'EOF'
date,time,category,description,amount
1994-02-28,09:00:00,Books,Atlas,7.00
1994-03-01,09:00:00,Books,Atlas,30.00
1994-03-09,09:00:00,Gifts,Novel,22.50
1994-03-15,12:30:00,Books,Novel,10.00
1994-03-31,08:00:00,Books,Poems,20.00
1994-04-01,08:00:00,Books,Atlas,5.00
EOF

E2E_ROWS=50 e2e_start "$program" --owner-file "$E2E_META/owner"
e2e_wait_for "Welcome to Tallykeeper!"
e2e_send Tab Enter                          # the first step, not acted on

e2e_send M-r Enter                          # Reports, "Date Range Option Screen"
e2e_wait_for "REPORT DATE RANGE/OPTION SCREEN"
[ -e "$E2E_WORK/OVERPASS.DAT" ] || e2e_fail "no OVERPASS.DAT while the option screen is open"

e2e_send M-r Down Enter                     # "One Catagory/All Descriptions DR"
e2e_wait_for "Detail Report by Single Cat./All Desc./Date Range/Grand Totals"
e2e_type "03/01/94"; e2e_send Enter          # From
e2e_type "03/31/94"; e2e_send Enter          # To; on to "Select Category/Description"
e2e_wait_for "RANGE:   3/01/94    3/31/94"   # shown as the picture writes them
e2e_send Enter                              # "Select Category/Description"
e2e_wait_for "TALLYKEEPER BROWSE"
e2e_send Down Enter                         # the record of 3/01/94: Books
e2e_wait_for "(all descriptions)"
e2e_expect_text "Books        (all descriptions)"

e2e_send Tab Enter                          # Start Report
e2e_wait_for "REPORT OUTPUT DESTINATION"
e2e_send Down Down Down Down Down Down Down Down Down Space   # LPT1 ... COM4, FILE, SCREEN
e2e_send Enter                              # Ok
e2e_wait_for "TALLYKEEPER DETAIL REPORT"
e2e_expect_text "CATEGORY: Books"
e2e_expect_text "ALL DESCRIPTIONS"
e2e_expect_text "From:  3/01/94   To:  3/31/94"
e2e_expect_text "3/01/94  Books       Atlas                                \$30.00     50.00%"
e2e_expect_text "3/15/94  Books       Novel                                \$10.00     16.67%"
e2e_expect_text "3/31/94  Books       Poems                                \$20.00     33.33%"
e2e_expect_no_text "Gifts"
e2e_expect_text "REPORT TOTAL RECORDS:                 3"
e2e_expect_text "REPORT TOTAL AMOUNT:             \$60.00"
e2e_expect_text "AVERAGE EXPENDITURE AMOUNT:      \$20.00"
e2e_expect_text "PERCENTAGE OF FILE TOTAL AMOUNT:  63.49%"
e2e_expect_text "Viewing: --TK2--.SCR"
e2e_send Tab Tab Enter                      # status line, "25/50 Mode"
e2e_wait_for_row 50 "^Viewing: "

e2e_send Escape                             # Exit from the viewer
e2e_wait_gone "Viewing: "
e2e_wait_for "REPORT DATE RANGE/OPTION SCREEN"
for row in $(seq 26 50); do
  [ -z "$(e2e_row "$row" | tr -d ' ')" ] || e2e_fail "row $row is not blank: the option screen is not in 25 lines"
done
e2e_expect_no_text "TALLYKEEPER DETAIL REPORT"
e2e_expect_no_text "03/01/94"
e2e_expect_no_text "Books"
e2e_expect_no_text "Detail Report by Single Cat."
[ -e "$E2E_WORK/OVERPASS.DAT" ] || e2e_fail "no OVERPASS.DAT while the option screen is open"

e2e_send M-r Up Enter                       # Reports, Exit
e2e_wait_gone "REPORT DATE RANGE/OPTION SCREEN"
e2e_wait_for "TALLYKEEPER - Expense Ledger"
[ ! -e "$E2E_WORK/OVERPASS.DAT" ] || e2e_fail "OVERPASS.DAT left after Exit"
[ -z "$(ls -A "$E2E_WORK" | grep -v '^TALLYS\.')" ] || e2e_fail "files left behind: $(ls -A "$E2E_WORK")"

e2e_send F10 Down Down Down Down Down Enter    # File, Exit
e2e_wait_for "Thank you for using Tallykeeper!"
e2e_send F10 Enter
e2e_expect_exit 0
e2e_pass
