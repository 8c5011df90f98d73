#!/bin/sh
# The instructions of a race's frame against the reference's on each track, from callgrind,
# with Mesa's rasterizer on the GUI thread, and of each how many ran in the shaders' machine
# code (code the driver made at run time, which belongs to no library) and how many in the
# GL driver itself (binning and rasterising the triangles, clearing, presenting). Needs
# valgrind (./setup.sh soak) and a display:
#   xvfb-run -a -s "-screen 0 800x480x24" bench/frame_instructions.sh BUILD [frames]
set -eu
build=${1:?the build folder}
frames=${2:-3}
counts=$(mktemp -d)
trap 'rm -rf "$counts"' EXIT
# The instructions callgrind counted inside one function of the program, on one track:
# "all shaders driver".
counted() {
  rm -f "$counts"/out.*
  LP_NUM_THREADS=0 valgrind --tool=callgrind --collect-atstart=no --toggle-collect="*$2*" \
    --callgrind-out-file="$counts/out.%p" \
    "$build/bench/bench_frameinstructions" "$1" "$frames" >/dev/null 2>&1
  for out in "$counts"/out.*; do
    callgrind_annotate --inclusive=no --threshold=100 "$out" 2>/dev/null
  done | awk '
    / PROGRAM TOTALS/ { gsub(",", "", $1); all += $1 }
    /^ *[0-9,]+ +\(/ && /\[\?\?\?\]$/ { gsub(",", "", $1); shaders += $1 }
    /^ *[0-9,]+ +\(/ && /_dri\.so\]$|libgallium[^]]*\]$/ { gsub(",", "", $1); driver += $1 }
    END { print all + 0, shaders + 0, driver + 0 }'
}
for track in 1 2 3; do
  race=$(counted "$track" raceFrames)
  reference=$(counted "$track" referenceFrames)
  awk -v t="$track" -v r="$race" -v f="$reference" -v n="$frames" 'BEGIN {
    split(r, a, " "); split(f, b, " "); m = n * 1e6
    printf "Track %d: race %.2f million instructions a frame (shaders %.2f, driver %.2f), " \
           "reference %.2f (%.2f, %.2f), race / reference %.3f\n",
           t, a[1] / m, a[2] / m, a[3] / m, b[1] / m, b[2] / m, b[3] / m, a[1] / b[1] }'
done
