#!/bin/sh
# Starts the game on the test's display and reads what the window manager and the desktop
# see of its menu window: the title the taskbar and the window switcher show, and the class
# a desktop matches to the game's desktop entry.
set -eu
game=$1
log=$(mktemp)
"$game" >"$log" 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null || true; rm -f "$log"' EXIT

fail() { echo "FAIL: $*"; exit 1; }
# The sanitizer build, many times slower, waits that many times longer.
patience=${TARVOLA_TEST_PATIENCE:-1}
# The menu's window: a top-level window of the game's class with a title of its own.
found=""
for _ in $(seq 1 $((100 * patience))); do
  for window in $(xwininfo -root -children | sed -n 's/^ *\(0x[0-9a-f]*\) ".*/\1/p'); do
    if xprop -id "$window" WM_CLASS 2>/dev/null | grep -q '"tarvola", "tarvola"' \
       && xprop -id "$window" _NET_WM_NAME 2>/dev/null | grep -q 'Form'; then
      found=$window
    fi
  done
  [ -n "$found" ] && break
  sleep 0.1
done
[ -n "$found" ] || fail "no menu window of class tarvola"
title=$(xprop -id "$found" _NET_WM_NAME)
echo "$title"
echo "$title" | grep -q 'Tarvola"$' || fail "the menu's title does not name the game: $title"
echo "window names: ok"
