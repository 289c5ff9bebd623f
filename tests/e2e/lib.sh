# Helpers for end-to-end tests that drive a real program in a real terminal
# (tmux). Source it from a test script:
#
#   source "$(dirname "$0")/lib.sh"
#   e2e_start "$1"                  # the program, in a fresh folder, in 80 x 25
#   e2e_wait_for "Expense"          # waits until the text is on the screen
#   e2e_wait_for_row 9 ':[0-9]{2}$' # ... until row 9 matches the pattern
#   e2e_send F10 Down Enter         # tmux key names: Enter Escape Tab BTab F1..F12
#                                   # Up Down Left Right Home End PPage NPage
#                                   # C-PPage M-f (Alt+F) C-c BSpace DC
#   e2e_type "Groceries"            # literal text (UTF-8 is fine)
#   e2e_click 13 40                 # a left click at row 13, column 40 (from 1)
#   e2e_expect_text "Record added"  # the screen must show it now
#   e2e_expect_colour "Record added" 0x1E   # ... in this PC attribute
#   e2e_send M-x
#   e2e_expect_exit 0               # ended with this code, terminal restored
#   e2e_pass
#
# Each test gets its own tmux server (a socket of its own) and its own
# temporary folder, both removed when the script ends, however it ends. The
# program runs in "$E2E_WORK" with TERM=$E2E_TERM (tmux-256color) and
# LANG=C.UTF-8. A failing check prints what it expected and the screen, and
# ends the script with exit code 1. E2E_TIMEOUT (seconds, default 15) is the
# default wait.
#
# Escape: Esc followed at once by another key reads as Alt+key, so e2e_send
# pauses after each Escape; after e2e_send Escape, wait for the screen to
# react before sending a letter.

set -u

E2E_TIMEOUT=${E2E_TIMEOUT:-15}
E2E_TERM=${E2E_TERM:-tmux-256color}
E2E_ESCAPE_PAUSE=${E2E_ESCAPE_PAUSE:-0.3}
E2E_NAME=$(basename "${0%.sh}")
E2E_ROOT=$(mktemp -d "${TMPDIR:-/tmp}/tk-e2e-${E2E_NAME}.XXXXXX")
E2E_WORK="$E2E_ROOT/work"   # the program's current folder
E2E_META="$E2E_ROOT/meta"   # the harness's own files
E2E_SOCKET="tk-e2e-$$-$RANDOM"
E2E_SESSION=e2e
mkdir -p "$E2E_WORK" "$E2E_META"

export LANG=C.UTF-8
export LC_ALL=C.UTF-8
unset TMUX  # a test run from inside tmux still gets servers of its own

_e2e_tmux() { tmux -L "$E2E_SOCKET" -f /dev/null "$@"; }

_e2e_cleanup() {
  _e2e_tmux kill-server >/dev/null 2>&1 || true
  rm -f "${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)/$E2E_SOCKET"
  if [ "${E2E_KEEP:-0}" = 1 ]; then
    echo "e2e: files kept in $E2E_ROOT" >&2
  else
    rm -rf "$E2E_ROOT"
  fi
}
trap _e2e_cleanup EXIT
trap 'exit 130' INT TERM HUP

if ! command -v tmux >/dev/null 2>&1; then
  echo "e2e: tmux is not installed (scripts/install-deps installs it)" >&2
  exit 1
fi

# e2e_fail MESSAGE: reports the failure with the screen, ends the test.
e2e_fail() {
  {
    echo "FAIL: $E2E_NAME: $*"
    echo "---- screen ----"
    e2e_screen 2>/dev/null || echo "(no screen)"
    echo "----------------"
    if [ -s "$E2E_META/status" ]; then echo "program exit code: $(cat "$E2E_META/status")"; fi
  } >&2
  exit 1
}

# e2e_pass: prints the closing line of a passing test.
e2e_pass() { echo "PASS: $E2E_NAME"; exit 0; }

# e2e_start PROGRAM [ARGS...]: starts the program in a new 80 x 25 terminal.
# E2E_COLUMNS and E2E_ROWS change the size. Starting again ends the program
# that runs; the folder stays, so a test can start the program again on the
# files it left.
e2e_start() {
  e2e_stop
  rm -f "$E2E_META"/pid "$E2E_META"/status "$E2E_META"/status.tmp "$E2E_META"/stty.*
  local program
  program=$(realpath "$1") || e2e_fail "no program $1"
  shift
  [ -x "$program" ] || e2e_fail "$program is not a program"
  {
    echo "cd $(printf %q "$E2E_WORK") || exit 1"
    echo "export TERM=$(printf %q "$E2E_TERM") LANG=C.UTF-8"
    echo "unset LC_ALL"
    echo "trap : INT QUIT"
    echo "stty -g > $(printf %q "$E2E_META/stty.before")"
    printf '( echo $BASHPID > %q; exec %q' "$E2E_META/pid" "$program"
    local argument
    for argument in "$@"; do printf ' %q' "$argument"; done
    echo ' )'
    echo "echo \$? > $(printf %q "$E2E_META/status.tmp")"
    echo "stty -g > $(printf %q "$E2E_META/stty.after")"
    echo "mv $(printf %q "$E2E_META/status.tmp") $(printf %q "$E2E_META/status")"
    # A pane title set after everything the program wrote: once tmux shows
    # it, tmux has read all of the program's output.
    echo "printf '\\033]2;e2e-ended\\033\\\\'"
    # The pane stays open, showing what the program left on the screen.
    echo "exec sleep 86400"
  } > "$E2E_META/run.sh"
  _e2e_tmux new-session -d -s "$E2E_SESSION" -x "${E2E_COLUMNS:-80}" -y "${E2E_ROWS:-25}" \
    "bash $(printf %q "$E2E_META/run.sh")" || e2e_fail "tmux did not start"
  local waited=0
  while [ ! -s "$E2E_META/pid" ]; do
    sleep 0.05
    waited=$((waited + 1))
    [ $waited -lt 200 ] || e2e_fail "the program did not start"
  done
}

# e2e_import_expenses PROGRAM: imports the CSV rows of standard input
# (header line first) into the ledger of the work folder, under the owner
# identifier of the file $E2E_META/owner, before the program starts.
e2e_import_expenses() {
  cat > "$E2E_META/expenses.csv"
  (cd "$E2E_WORK" && "$1" import "$E2E_META/expenses.csv" --owner-file "$E2E_META/owner" >/dev/null) ||
    e2e_fail "the expenses were not imported"
}

# e2e_stop: closes the terminal (the program gets a hangup if it still runs).
# The next e2e_start starts a new tmux server, which takes the environment
# of that moment: export what the program needs before e2e_start.
e2e_stop() { _e2e_tmux kill-server >/dev/null 2>&1 || true; }

# e2e_pid: the program's process id.
e2e_pid() { cat "$E2E_META/pid"; }

# e2e_send KEY...: tmux key names, one after the other.
e2e_send() {
  local key
  for key in "$@"; do
    _e2e_tmux send-keys -t "$E2E_SESSION" "$key" || e2e_fail "could not send $key"
    case "$key" in Escape | Esc | C-\[) sleep "$E2E_ESCAPE_PAUSE" ;; esac
  done
}

# e2e_type TEXT: types the text as it stands.
e2e_type() { _e2e_tmux send-keys -t "$E2E_SESSION" -l -- "$1" || e2e_fail "could not type $1"; }

# e2e_raw BYTES: sends bytes as the terminal would (printf escapes allowed),
# e.g. mouse reports.
e2e_raw() { _e2e_tmux send-keys -t "$E2E_SESSION" -l -- "$(printf "$1")" || e2e_fail "could not send bytes"; }

# e2e_click ROW COL [BUTTON]: a press and a release (button 0 left, 2 right)
# at a screen cell, as an xterm reports them.
e2e_click() {
  local button=${3:-0}
  e2e_raw "\033[<${button};${2};${1}M"
  sleep 0.05
  e2e_raw "\033[<${button};${2};${1}m"
}

# e2e_double_click ROW COL: two left clicks at a cell.
e2e_double_click() { e2e_click "$1" "$2"; sleep 0.05; e2e_click "$1" "$2"; }

# e2e_screen: the screen as text, one line per row.
e2e_screen() { _e2e_tmux capture-pane -p -t "$E2E_SESSION"; }

# e2e_screen_colours: the screen with the terminal's colour escapes.
e2e_screen_colours() { _e2e_tmux capture-pane -p -e -t "$E2E_SESSION"; }

# e2e_row N: the text of screen row N (from 1).
e2e_row() { e2e_screen | sed -n "${1}p"; }

# e2e_wait_for TEXT [SECONDS]: waits until the screen shows TEXT.
e2e_wait_for() {
  local text=$1 limit=${2:-$E2E_TIMEOUT}
  local deadline=$((SECONDS + limit))
  while true; do
    if e2e_screen 2>/dev/null | grep -qF -- "$text"; then return 0; fi
    [ $SECONDS -lt $deadline ] || e2e_fail "\"$text\" did not appear within ${limit}s"
    sleep 0.1
  done
}

# e2e_wait_for_row N REGEX [SECONDS]: waits until screen row N (from 1)
# matches the extended regular expression, for a state that only one place
# of the screen tells.
e2e_wait_for_row() {
  local row=$1 pattern=$2 limit=${3:-$E2E_TIMEOUT}
  local deadline=$((SECONDS + limit))
  while true; do
    if e2e_row "$row" 2>/dev/null | grep -qE -- "$pattern"; then return 0; fi
    [ $SECONDS -lt $deadline ] || e2e_fail "row $row did not match /$pattern/ within ${limit}s"
    sleep 0.1
  done
}

# e2e_wait_gone TEXT [SECONDS]: waits until the screen no longer shows TEXT.
e2e_wait_gone() {
  local text=$1 limit=${2:-$E2E_TIMEOUT}
  local deadline=$((SECONDS + limit))
  while e2e_screen 2>/dev/null | grep -qF -- "$text"; do
    [ $SECONDS -lt $deadline ] || e2e_fail "\"$text\" did not go within ${limit}s"
    sleep 0.1
  done
}

# e2e_expect_text TEXT: the screen shows TEXT now.
e2e_expect_text() { e2e_screen | grep -qF -- "$1" || e2e_fail "the screen does not show \"$1\""; }

# e2e_expect_no_text TEXT: the screen does not show TEXT now.
e2e_expect_no_text() { ! e2e_screen | grep -qF -- "$1" || e2e_fail "the screen shows \"$1\""; }

# e2e_style_of TEXT: the terminal colours in force where TEXT begins on the
# screen, as "fg=N bg=N" (terminal colour numbers, -1 the default) with
# " bold" and " reverse" when set.
e2e_style_of() {
  e2e_screen_colours | TEXT="$1" perl -ne '
    BEGIN { $text = $ENV{TEXT}; }
    my $at = index($_, $text);
    next if $at < 0 || $done;
    my $before = substr($_, 0, $at);
    my ($fg, $bg, $bold, $rev) = (-1, -1, 0, 0);
    while ($before =~ /\e\[([0-9;:]*)m/g) {
      my @p = split /;/, ($1 eq "" ? "0" : $1);
      while (@p) {
        my $c = shift @p;
        if ($c == 0) { ($fg, $bg, $bold, $rev) = (-1, -1, 0, 0); }
        elsif ($c == 1) { $bold = 1; } elsif ($c == 22) { $bold = 0; }
        elsif ($c == 7) { $rev = 1; } elsif ($c == 27) { $rev = 0; }
        elsif ($c >= 30 && $c <= 37) { $fg = $c - 30; } elsif ($c == 39) { $fg = -1; }
        elsif ($c >= 40 && $c <= 47) { $bg = $c - 40; } elsif ($c == 49) { $bg = -1; }
        elsif ($c >= 90 && $c <= 97) { $fg = $c - 82; } elsif ($c >= 100 && $c <= 107) { $bg = $c - 92; }
        elsif (($c == 38 || $c == 48) && @p >= 2 && $p[0] == 5) { shift @p; my $n = shift @p; if ($c == 38) { $fg = $n; } else { $bg = $n; } }
      }
    }
    print "fg=$fg bg=$bg", ($bold ? " bold" : ""), ($rev ? " reverse" : ""), "\n";
    $done = 1;
  '
}

# e2e_expect_colour TEXT ATTR: TEXT is shown in the PC attribute ATTR (e.g.
# 0x1E, yellow on blue), in a terminal of 16 or more colours.
e2e_expect_colour() {
  local attr=$(($2))
  local -a order=(0 4 2 6 1 5 3 7)
  local pcFg=$((attr & 15)) pcBg=$(((attr >> 4) & 15))
  local fg=$((order[pcFg & 7] + (pcFg & 8))) bg=$((order[pcBg & 7] + (pcBg & 8)))
  local got
  got=$(e2e_style_of "$1")
  [ -n "$got" ] || e2e_fail "the screen does not show \"$1\""
  [ "$got" = "fg=$fg bg=$bg" ] || e2e_fail "\"$1\" is shown as $got, not fg=$fg bg=$bg (PC attribute $2)"
}

# e2e_resize COLUMNS ROWS: the terminal changes size.
e2e_resize() { _e2e_tmux resize-window -t "$E2E_SESSION" -x "$1" -y "$2" || e2e_fail "could not resize"; }

# e2e_signal SIGNAL: sends a signal to the program (TERM, HUP, INT ...).
e2e_signal() { kill -s "$1" "$(e2e_pid)" || e2e_fail "could not send SIG$1"; }

# e2e_expect_exit CODE [SECONDS]: the program ends with CODE (128 + N for
# signal N) and leaves the terminal as it found it: its modes, the main
# screen (not the alternate one), no mouse reports, a visible cursor.
e2e_expect_exit() {
  local expected=$1 limit=${2:-$E2E_TIMEOUT}
  local deadline=$((SECONDS + limit))
  while [ ! -s "$E2E_META/status" ] ||
    [ "$(_e2e_tmux display-message -p -t "$E2E_SESSION" '#{pane_title}')" != e2e-ended ]; do
    [ $SECONDS -lt $deadline ] || e2e_fail "the program did not end within ${limit}s"
    sleep 0.1
  done
  local code
  code=$(cat "$E2E_META/status")
  [ "$code" = "$expected" ] || e2e_fail "the program ended with exit code $code, not $expected"
  cmp -s "$E2E_META/stty.before" "$E2E_META/stty.after" ||
    e2e_fail "the terminal modes were not restored: $(cat "$E2E_META/stty.before") -> $(cat "$E2E_META/stty.after")"
  local flags
  flags=$(_e2e_tmux display-message -p -t "$E2E_SESSION" \
    '#{alternate_on} #{mouse_standard_flag}#{mouse_button_flag}#{mouse_all_flag}#{mouse_sgr_flag} #{cursor_flag} #{keypad_cursor_flag}')
  [ "$flags" = "0 0000 1 0" ] ||
    e2e_fail "the terminal was not restored (alternate screen, mouse modes, cursor, cursor keys: $flags; expected 0 0000 1 0)"
}
