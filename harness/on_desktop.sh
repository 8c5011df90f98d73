#!/bin/sh
# Runs a program on an X display of its own of the given size, with the openbox window
# manager running as on a desktop, and passes on its exit status.
#   on_desktop.sh WIDTHxHEIGHT PROGRAM [ARGUMENTS...]
set -eu
size=$1
shift
exec xvfb-run -a -s "-screen 0 ${size}x24" sh -c '
  openbox >/dev/null 2>&1 &
  wm=$!
  for _ in $(seq 1 300); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && break
    sleep 0.1
  done
  status=0
  "$@" || status=$?
  kill $wm 2>/dev/null || true
  exit $status' on_desktop "$@"
