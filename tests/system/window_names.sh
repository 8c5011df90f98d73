#!/bin/sh
# Starts the game on the test's display and reads what the window manager and the desktop
# see of its screens' windows: the title the taskbar and the window switcher show, which
# says the screen and then the game ("Tuning — Tarvola"; the menu is the game itself), and
# the class a desktop matches to the game's desktop entry. The settings and help screens
# are reached through the menu's buttons, with real X input (XTEST, through xdotool).
set -eu
game=$1
log=$(mktemp)
"$game" >"$log" 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null || true; rm -f "$log"' EXIT

fail() { echo "FAIL: $*"; cat "$log"; exit 1; }
# The sanitizer build, many times slower, waits that many times longer.
patience=${TARVOLA_TEST_PATIENCE:-1}
# The title as the desktop reads it, in UTF-8 whatever the test's locale.
title_of() { LC_ALL=C.UTF-8 xprop -id "$1" _NET_WM_NAME 2>/dev/null | sed -n 's/^_NET_WM_NAME(UTF8_STRING) = "\(.*\)"$/\1/p'; }
dash=$(printf '\342\200\224')

# Waits up to 10 s for a shown top-level window of the game's class titled $1, left in
# $found.
titled() {
  for _ in $(seq 1 $((100 * patience))); do
    for window in $(xdotool search --onlyvisible --class tarvola 2>/dev/null); do
      if xprop -id "$window" WM_CLASS 2>/dev/null | grep -q '"tarvola", "tarvola"' \
         && [ "$(title_of "$window")" = "$1" ]; then
        found=$window
        echo "$2: \"$1\""
        return
      fi
    done
    sleep 0.1
  done
  titles=""
  for window in $(xdotool search --onlyvisible --class tarvola 2>/dev/null); do
    titles="$titles \"$(title_of "$window")\""
  done
  fail "no window of class tarvola titled \"$1\" for $2; shown:$titles"
}

# Waits up to 5 s for a window to be gone.
gone() {
  for _ in $(seq 1 $((50 * patience))); do
    xdotool search --onlyvisible --class tarvola 2>/dev/null | grep -qx "$1" || return 0
    sleep 0.1
  done
  fail "$2 is still shown"
}

# A click at a point of the handset's 800 x 480 design, on the window at its present size.
click() {
  at=$(xwininfo -id "$1" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }')
  xdotool mousemove --window "$1" $(($2 * ${at%x*} / 800)) $(($3 * ${at#*x} / 480)) click 1
}

titled "Tarvola" "the menu"
menu=$found

click "$menu" 400 54            # Track 1
titled "Tuning $dash Tarvola" "the settings screen"
settings=$found
click "$settings" 133 453       # Back to Menu
gone "$settings" "the settings screen"

click "$menu" 400 361           # Help
titled "Help $dash Tarvola" "the help screen"
help=$found
click "$help" 400 458           # Close
gone "$help" "the help screen"
echo "window names: ok"
