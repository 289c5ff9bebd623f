#!/usr/bin/env bash
# The real program in a real terminal: the report option screen keeps
# OVERPASS.DAT while it is open and leaves none behind, whether it is left
# through its Exit or the program is ended by a signal while it is open.
source "$(dirname "$0")/lib.sh"
program=$1
echo "owner1" > "$E2E_META/owner"

open_option_screen() {
  e2e_send M-r Enter                       # Reports, "Date Range Option Screen"
  e2e_wait_for "REPORT DATE RANGE/OPTION SCREEN"
  [ -e "$E2E_WORK/OVERPASS.DAT" ] || e2e_fail "no OVERPASS.DAT while the option screen is open"
}

e2e_start "$program" --owner-file "$E2E_META/owner"
e2e_wait_for "Welcome to Tallykeeper!"
e2e_send Tab Enter                          # the first step, not acted on
e2e_send F10 Enter                          # File, "Add New Record"
e2e_wait_for "Entry"
e2e_type "Food"; e2e_send Enter
e2e_type "Bread"; e2e_send Enter
e2e_type "2.50"; e2e_send Enter
e2e_wait_for "Record added to data file"

open_option_screen
e2e_send M-r Up Enter                       # Reports, Exit
e2e_wait_gone "REPORT DATE RANGE/OPTION SCREEN"
[ ! -e "$E2E_WORK/OVERPASS.DAT" ] || e2e_fail "OVERPASS.DAT left after Exit"

open_option_screen
e2e_signal TERM
e2e_expect_exit 143
[ ! -e "$E2E_WORK/OVERPASS.DAT" ] || e2e_fail "OVERPASS.DAT left after SIGTERM"
ls "$E2E_WORK"/TALLYS.DAT >/dev/null || e2e_fail "the ledger is gone"
e2e_pass
