#!/usr/bin/env bash
# End-to-end check of the terminal backend in a real terminal (tmux), with
# the demo program: box lines, blocks and the PC colours reach the screen,
# keys and clicks arrive as the right codes, a small terminal gets its
# notice, and every way out leaves the terminal restored.
# Usage: terminal_demo_test.sh path/to/tk_terminal_demo
source "$(dirname "$0")/../lib.sh"
demo=$1

e2e_start "$demo"
e2e_wait_for "Terminal check"

# Code page 437 as Unicode.
e2e_expect_text "┌────┬────┐"
e2e_expect_text "├────┼────┤"
e2e_expect_text "└────┴────┘"
e2e_expect_text "Blocks █▄▀░▒▓  Bullet •  Marker ╧♣"

# PC attributes as terminal colours.
e2e_expect_colour "┌────┬" 0x1F
e2e_expect_colour "Yellow on blue" 0x1E
e2e_expect_colour "White on red" 0x4F
e2e_expect_colour "Black on grey" 0x70
e2e_expect_colour "Light cyan on black" 0x0B
e2e_expect_colour "Black on light red" 0xC0
e2e_expect_colour "Blocks" 0x07

# Keys: tmux key names and what the program must receive.
check_key() {
  e2e_send "$1"
  e2e_wait_for "Last event: $2" 10
}
check_key F10 "310 F10"
check_key M-f "406 Alt+F"
check_key Escape "256 Esc"
check_key Enter "257 Enter"
check_key M-X "424 Alt+X"
check_key F1 "301 F1"
check_key F12 "312 F12"
check_key Tab "258 Tab"
check_key BTab "259 Shift+Tab"
check_key Up "262 Up"
check_key Down "269 Down"
check_key Home "265 Home"
check_key End "266 End"
check_key PPage "267 PgUp"
check_key NPage "268 PgDn"
check_key C-PPage "270 Ctrl+PgUp"
check_key C-NPage "271 Ctrl+PgDn"
check_key BSpace "260 Backspace"
check_key DC "261 Delete"
e2e_type "é"
e2e_wait_for "Last event: 130 char é"
e2e_type "€"
e2e_wait_for "Last event: 273 Unmappable"
e2e_send Escape
e2e_wait_for "Last event: 256 Esc"
e2e_send f
e2e_wait_for "Last event: 102 char f"

# The mouse.
e2e_click 13 40
e2e_wait_for "Last event: 4001 Click at 13,40"
e2e_double_click 20 5
e2e_wait_for "Last event: 4002 DoubleClick at 20,5"
e2e_click 7 7 2
e2e_wait_for "Last event: 4003 RightClick at 7,7"
e2e_raw "\033[<65;3;3M"
e2e_wait_for "Last event: 4005 WheelDown at 3,3"
# A report with a number past any integer is ignored; the program reads on.
e2e_raw "\033[<0;99999999999;5M\033[<0;99999999999;5m"
check_key F2 "302 F2"

# Too small a terminal, then large enough again.
e2e_resize 70 20
e2e_wait_for "at least 80 columns and 25 rows"
e2e_expect_no_text "Terminal check"
e2e_resize 80 25
e2e_wait_for "Terminal check"
e2e_wait_for "Last event: 5000 Resize"
e2e_expect_colour "Yellow on blue" 0x1E

e2e_send q
e2e_expect_exit 0

# Inside tmux with TERM left at xterm-256color the editing keys come as
# tmux sends them, not as the terminal type says: they arrive all the same.
E2E_TERM=xterm-256color e2e_start "$demo"
e2e_wait_for "Terminal check"
check_key Home "265 Home"
check_key End "266 End"
check_key IC "272 Insert"
check_key DC "261 Delete"
check_key Up "262 Up"
e2e_send q
e2e_expect_exit 0

# A terminal type that cannot place the cursor is refused before the
# screen starts.
E2E_TERM=dumb e2e_start "$demo"
e2e_expect_exit 2
e2e_wait_for "cannot place the cursor"

# Every other way out restores the terminal too; a signal runs the
# program's shutdown hook first.
for signal in TERM HUP INT; do
  rm -f "$E2E_WORK/shutdown.log"
  e2e_start "$demo"
  e2e_wait_for "Terminal check"
  case $signal in
    TERM) e2e_signal TERM; code=143 ;;
    HUP) e2e_signal HUP; code=129 ;;
    INT) e2e_send C-c; code=130 ;;
  esac
  e2e_expect_exit $code
  [ -s "$E2E_WORK/shutdown.log" ] || e2e_fail "SIG$signal: the shutdown hook did not run"
done

e2e_start "$demo"
e2e_wait_for "Terminal check"
e2e_send '#'
e2e_expect_exit 46

rm -f "$E2E_WORK/shutdown.log"
e2e_start "$demo"
e2e_wait_for "Terminal check"
e2e_send '!'
e2e_expect_exit 134
e2e_wait_for "fatal: uncaught error: the demo was asked to fail"
[ -s "$E2E_WORK/shutdown.log" ] || e2e_fail "uncaught error: the shutdown hook did not run"

e2e_pass
