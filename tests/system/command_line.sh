#!/bin/sh
# `tarvola --help` and `tarvola --version` answer on standard output and end with 0, and an
# unknown option is refused with 2 and a hint, all without a display: the game opens no
# window for them.
#   command_line.sh GAME VERSION
set -eu
game=$1
version=$2
fail() { echo "FAIL: $*"; exit 1; }

status=0
help=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$game" --help 2>&1) || status=$?
echo "$help"
[ "$status" -eq 0 ] || fail "--help ended with $status"
for line in "Usage: " "--window" "--no-records" "-h, --help" "-v, --version" "F11"; do
  echo "$help" | grep -q -- "$line" || fail "--help does not mention $line"
done

status=0
answer=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$game" --version 2>&1) || status=$?
echo "$answer"
[ "$status" -eq 0 ] || fail "--version ended with $status"
[ "$answer" = "tarvola $version" ] || fail "--version answered \"$answer\", not \"tarvola $version\""

status=0
refusal=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$game" --fast 2>&1 >/dev/null) || status=$?
echo "$refusal"
[ "$status" -eq 2 ] || fail "an unknown option ended with $status"
echo "$refusal" | grep -q "Unknown option 'fast'" || fail "an unknown option is not named"
echo "$refusal" | grep -q -- "--help" || fail "no hint at --help"
echo "command line: ok"
