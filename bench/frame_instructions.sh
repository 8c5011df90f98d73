#!/bin/sh
# The instructions of a race's frame against the reference's on each track, from callgrind,
# with Mesa's rasterizer on the GUI thread. Needs valgrind (./setup.sh soak) and a display:
#   xvfb-run -a -s "-screen 0 800x480x24" bench/frame_instructions.sh BUILD [frames]
set -eu
build=${1:?the build folder}
frames=${2:-3}
counts=$(mktemp -d)
trap 'rm -rf "$counts"' EXIT
# The instructions callgrind counted inside one function of the program, on one track.
counted() {
  rm -f "$counts"/out.*
  LP_NUM_THREADS=0 valgrind --tool=callgrind --collect-atstart=no --toggle-collect="*$2*" \
    --callgrind-out-file="$counts/out.%p" \
    "$build/bench/bench_frameinstructions" "$1" "$frames" >/dev/null 2>&1
  cat "$counts"/out.* | awk '/^summary:/ { total += $2 } END { print total + 0 }'
}
for track in 1 2 3; do
  race=$(counted "$track" raceFrames)
  reference=$(counted "$track" referenceFrames)
  awk -v t="$track" -v r="$race" -v f="$reference" -v n="$frames" 'BEGIN {
    printf "Track %d: race %.2f million instructions a frame, reference %.2f, race / reference %.3f\n",
           t, r / n / 1e6, f / n / 1e6, r / f }'
done
