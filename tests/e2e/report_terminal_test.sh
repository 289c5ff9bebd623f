#!/usr/bin/env bash
# `tallykeeper report` straight to a terminal whose locale is UTF-8 (tmux):
# the texts beyond ASCII (Café, Müller, £, ¥) show as themselves, one line
# a line; monthly is laid out to the terminal's width, all seven categories
# at 120 columns and the smallest folded into "(other)" at 80, its chart in
# eighth blocks. Through a pipe the same report is the file's code page 437
# bytes with CR LF.
source "$(dirname "$0")/lib.sh"
program=$1
echo "owner1" > "$E2E_META/owner"

e2e_import_expenses "$program" <<'EOF_ROWS'
date,time,category,description,amount
1994-03-01,09:00:00,Café,Müller £,12.50
1994-03-02,09:00:00,Café,Müller £,2.50
1994-03-03,09:00:00,Travel,¥ fare,31.00
1994-03-04,09:00:00,Books,Atlas,18.00
1994-04-05,09:00:00,Rent,Flat,450.00
1994-04-06,09:00:00,Fuel,Diesel,40.00
1994-04-07,09:00:00,Garden,Seeds,9.75
1994-04-08,09:00:00,Gifts,Toys,22.00
EOF_ROWS

owner=(--owner-file "$E2E_META/owner")
E2E_ROWS=30 e2e_start "$program" report summary-by-description "${owner[@]}"
e2e_wait_for "TOTAL DESCRIPTIONS:"
e2e_expect_text "Café       Müller £"
e2e_expect_text "Travel     ¥ fare"
e2e_expect_exit 0
e2e_expect_no_text "records read"        # no progress line over the report's own lines

E2E_COLUMNS=120 E2E_ROWS=30 e2e_start "$program" report monthly --chart "${owner[@]}"
e2e_wait_for "TALLYKEEPER MONTHLY REPORT"
e2e_wait_for "Apr 1994"
for category in Rent Fuel Travel Gifts Books Café Garden; do e2e_expect_text "$category"; done
e2e_expect_no_text "(other)"
e2e_expect_text "█"
e2e_expect_exit 0

E2E_ROWS=30 e2e_start "$program" report monthly "${owner[@]}"
e2e_wait_for "(other)"
e2e_expect_exit 0

# The same report through a pipe: the bytes of a report to a file.
(cd "$E2E_WORK" && LANG=C.UTF-8 "$program" report summary-by-description "${owner[@]}" | cat > "$E2E_META/piped")
grep -q $'Caf\x82       M\x81ller \x9c' "$E2E_META/piped" || e2e_fail "the piped report is not code page 437"
grep -q $'\r$' "$E2E_META/piped" || e2e_fail "the piped report has no CR LF"
e2e_pass
