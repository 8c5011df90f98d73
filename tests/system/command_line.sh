#!/bin/sh
# `tarvola --help` and `tarvola --version` answer on standard output and end with 0, and an
# unknown option or a plain argument is refused with 2 and a hint, all without a display:
# the game opens no window for them.
#   command_line.sh GAME VERSION
set -eu
game=$1
version=$2
fail() { echo "FAIL: $*"; exit 1; }
out=$(mktemp)
trap 'rm -f "$out"' EXIT
# The game as a player starts it on a machine with no display at all.
run() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$game" "$@"; }

status=0
help=$(run --help 2>&1) || status=$?
echo "$help"
[ "$status" -eq 0 ] || fail "--help ended with $status"
for line in "Usage: " "--window" "--no-records" "-h, --help" "-v, --version" "F11" \
            '$XDG_DATA_HOME/tarvola' "~/.local/share/tarvola"; do
  echo "$help" | grep -q -F -- "$line" || fail "--help does not mention $line"
done
# The help offers only what the game answers: no --help-all promising the toolkit's options.
echo "$help" | grep -q -- "--help-all" && fail "--help offers --help-all"
[ "$(run -h 2>&1)" = "$help" ] || fail "-h answers otherwise than --help"

status=0
answer=$(run --version 2>&1) || status=$?
echo "$answer"
[ "$status" -eq 0 ] || fail "--version ended with $status"
[ "$answer" = "tarvola $version" ] || fail "--version answered \"$answer\", not \"tarvola $version\""

# What is refused, and what the refusal must name, one case a line: the arguments, then the
# text of standard error's first line. Each ends with 2, prints nothing on standard output
# and points at --help.
while IFS='|' read -r arguments expected; do
  status=0
  # Word splitting on purpose: the cases' arguments hold no blanks.
  # shellcheck disable=SC2086
  refusal=$(run $arguments 2>&1 >"$out") || status=$?
  printed=$(cat "$out")
  echo "$arguments: $refusal"
  [ "$status" -eq 2 ] || fail "\"$arguments\" ended with $status"
  [ -z "$printed" ] || fail "\"$arguments\" printed \"$printed\" on standard output"
  [ "$(echo "$refusal" | head -n 1)" = "tarvola: $expected" ] || fail "\"$arguments\" is not refused with \"$expected\""
  echo "$refusal" | grep -q -- "--help" || fail "\"$arguments\" gets no hint at --help"
done <<'CASES'
--fast|Unknown option 'fast'.
--help-all|Unknown option 'help-all'.
track1|Unexpected argument 'track1'.
--window track1|Unexpected argument 'track1'.
track1 --no-records|Unexpected argument 'track1'.
-platform xcb extra|Unexpected argument 'extra'.
one two|Unexpected arguments: one, two.
-- --window|Unexpected argument '--window'.
CASES
echo "command line: ok"
