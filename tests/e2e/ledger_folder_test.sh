#!/usr/bin/env bash
# The screen program on the ledger of another folder: named by --dir, and
# by TALLYKEEPER_DIR; the browse list shows that ledger's records and the
# folder the program started in gets none of the ledger's files.
source "$(dirname "$0")/lib.sh"
program=$1
echo "owner1" > "$E2E_META/owner"
mkdir "$E2E_WORK/books"
(cd "$E2E_WORK" && "$program" --dir books add --owner-file "$E2E_META/owner" --date 2026-03-01 Food "Lunch in the books" 12.50 \
  >/dev/null 2>&1) || e2e_fail "add did not put the record into books/"

browse_and_leave() {
  e2e_wait_for "Welcome to Tallykeeper!"
  e2e_send Tab Enter                          # the first step, not acted on
  e2e_send F10 Down Down Down Down Enter      # File, "Browse Record"
  e2e_wait_for "TALLYKEEPER BROWSE"
  e2e_expect_text "Lunch in the books"
  e2e_send Escape
  e2e_wait_gone "TALLYKEEPER BROWSE"
  e2e_send F10 Down Down Down Down Down Enter # File, Exit
  e2e_wait_for "Thank you for using Tallykeeper!"
  e2e_send F10 Enter
  e2e_expect_exit 0
}

e2e_start "$program" --dir books --owner-file "$E2E_META/owner"
browse_and_leave
e2e_start /usr/bin/env TALLYKEEPER_DIR=books "$program" --owner-file "$E2E_META/owner"
browse_and_leave
[ -e "$E2E_WORK/TALLYS.DAT" ] && e2e_fail "a ledger was made in the folder the program started in"
e2e_pass
