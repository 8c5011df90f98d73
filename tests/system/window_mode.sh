#!/bin/sh
# `tarvola --window` on a 1280 x 720 desktop with a window manager, driven by real X input
# (XTEST, through xdotool): the menu opens as a window wholly on the screen, the design at
# the screen's scale or as large as the screen holds; F11 makes it full screen
# and back; then the same on the settings screen, in a race and on the help screen, each
# reached through its buttons; and Exit Game ends the program with 0.
#   window_mode.sh GAME   (on a display of 1280 x 720 with a window manager)
set -eu
game=$1
log=$(mktemp)
"$game" --window >"$log" 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null || true; rm -f "$log"' EXIT

fail() { echo "FAIL: $*"; cat "$log"; exit 1; }
# The waits below are for the normal build; the sanitizer build, many times slower, waits
# that many times longer.
patience=${TARVOLA_TEST_PATIENCE:-1}
tries() { seq 1 $(($1 * patience)); }
# The game's windows that the window manager manages: the screens, not the race's GL view.
shown() {
  for window in $(xdotool search --onlyvisible --class tarvola 2>/dev/null | sort); do
    xprop -id "$window" WM_STATE 2>/dev/null | grep -q Normal && echo "$window"
  done
  true
}
size() { xwininfo -id "$1" 2>/dev/null | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }'; }
full() { xprop -id "$1" _NET_WM_STATE 2>/dev/null | grep -q _NET_WM_STATE_FULLSCREEN; }

# The window that was not shown before, in $new: waits for it, up to 10 s.
known=""
new=""
new_window() {
  new=""
  for _ in $(tries 100); do
    for candidate in $(shown); do
      echo "$known" | grep -qw "$candidate" || { known="$known $candidate"; new=$candidate; return; }
    done
    sleep 0.1
  done
  fail "$1"
}

# Waits up to 5 s for a window to be of a size, full screen or not.
expect() {
  for _ in $(tries 50); do
    got=$(size "$1")
    if [ "$got" = "$2" ]; then
      if [ "$3" = full ] && full "$1"; then return; fi
      if [ "$3" = window ] && ! full "$1"; then return; fi
    fi
    sleep 0.1
  done
  fail "$4: $got, $(xprop -id "$1" _NET_WM_STATE), not $2 as a $3"
}

gone() {
  for _ in $(tries 50); do
    shown | grep -qw "$1" || return 0
    sleep 0.1
  done
  fail "$2 is still shown"
}

# A click at a point of the handset's 800 x 480 design, on the window at its present size.
click() {
  at=$(size "$1")
  xdotool mousemove --window "$1" $(($2 * ${at%x*} / 800)) $(($3 * ${at#*x} / 480)) click 1
}
f11() { xdotool windowactivate --sync "$1" >/dev/null 2>&1 || true; xdotool key F11; }

# What the taskbar and the window switcher show of a screen: the game's name after the
# form's own title, and the class of the game's desktop entry.
named() {
  xprop -id "$1" WM_CLASS | grep -q '"tarvola", "tarvola"' || fail "$2: $(xprop -id "$1" WM_CLASS)"
  title=$(xprop -id "$1" _NET_WM_NAME)
  echo "$title" | grep -q 'Tarvola"$' || fail "$2's title does not name the game: $title"
  echo "$2: $title"
}

# The frame of a window, window manager's extents included, as "X Y WIDTH HEIGHT".
frame() {
  xwininfo -id "$1" 2>/dev/null | awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 }
    /Width:/ { w = $2 } /Height:/ { h = $2 } END { print x, y, w, h }' | {
    read -r x y w h
    set -- $(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //p' | tr -d ,)
    [ $# -eq 4 ] || { echo "unframed"; return; }
    echo "$((x - $1)) $((y - $3)) $((w + $1 + $2)) $((h + $3 + $4))"
  }
}

# Waits up to 10 s for a screen to be a window wholly on the 1280 x 720 screen, at the
# handset's design at the screen's scale (1185 x 711 here) or as large as the screen holds
# with the frame: reaching within a few pixels of the screen's top and bottom, or of its
# sides (the settings screen as wide as its sliders need). Its size is left in $windowed.
on_screen() {
  for _ in $(tries 100); do
    if ! full "$1"; then
      set -- "$1" "$2" $(frame "$1")
      if [ $# -eq 6 ] && [ "$3" -ge 0 ] && [ "$4" -ge 0 ] && [ $(($3 + $5)) -le 1280 ] && [ $(($4 + $6)) -le 720 ]; then
        windowed=$(size "$1")
        # Until the window manager has framed it, the game places it for the frame it
        # assumes; then once more for the frame it has, and the size stays.
        if [ "$windowed" = 1185x711 ] || [ "$6" -ge 714 ] || [ "$5" -ge 1274 ]; then
          if [ "$windowed" = "${last:-}" ]; then return; fi
          last=$windowed
          sleep 0.4
        fi
      fi
      set -- "$1" "$2"
    fi
    sleep 0.1
  done
  fail "$2: $(size "$1") in a frame at $(frame "$1"), $(xprop -id "$1" _NET_WM_STATE), not a window wholly on the screen"
}

# Both ways on one screen; the screens under it follow, and the window comes back as it was.
toggle() {
  named "$1" "$2"
  on_screen "$1" "$2 with --window"
  was=$windowed
  f11 "$1"
  expect "$1" 1280x720 full "$2 after F11"
  for under in $known; do expect "$under" 1280x720 full "a screen under $2 after F11"; done
  f11 "$1"
  expect "$1" "$was" window "$2 after F11 again"
  for under in $known; do on_screen "$under" "a screen under $2 after F11 again"; done
  echo "$2: $was window wholly on the screen, F11 full screen 1280x720, F11 window again"
}

new_window "no menu window"
menu=$new
toggle "$menu" menu

click "$menu" 400 54            # Track 1
new_window "Track 1 opened no settings window"
settings=$new
toggle "$settings" settings

click "$settings" 665 453       # Apply
new_window "Apply opened no race window"
race=$new
sleep 1
toggle "$race" race
click "$race" 400 240           # a touch shows Close, in the middle
sleep 0.6
click "$race" 400 240           # and Close ends the race
gone "$race" "the race"
known=$(echo "$known" | sed "s/ $race//")

click "$settings" 133 453       # Back to Menu
gone "$settings" "the settings screen"
known=$(echo "$known" | sed "s/ $settings//")

click "$menu" 400 361           # Help
new_window "Help opened no help window"
help=$new
toggle "$help" help
click "$help" 400 458           # Close
gone "$help" "the help screen"

click "$menu" 400 424           # Exit Game
for _ in $(tries 50); do
  kill -0 $pid 2>/dev/null || break
  sleep 0.1
done
kill -0 $pid 2>/dev/null && fail "the game did not end after Exit Game"
wait $pid || fail "the game ended with $?"
echo "window mode: ok"
