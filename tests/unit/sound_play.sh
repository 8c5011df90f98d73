#!/bin/sh
# Plays a sound file to its end through the game's decoding elements and the automatic
# audio sink: sound_play.sh <file> [speed]. With a speed the engine's "speed" element is
# put in as well. sync=false lets the sink take the stream as fast as it is decoded, so a
# minute of music takes a moment (without a sound device autoaudiosink falls back to a
# fake sink, which would otherwise wait out the music in real time).
# Passes if gst-launch-1.0 exits 0 and reports end of stream.
file=$1
speed=${2:+speed speed=$2 !}
out=$(gst-launch-1.0 filesrc location="$file" ! mpegaudioparse ! mpg123audiodec ! audioconvert ! $speed \
      autoaudiosink sync=false 2>&1)
status=$?
printf '%s\n' "$out"
[ "$status" -eq 0 ] || { echo "gst-launch-1.0 exited with $status"; exit 1; }
printf '%s\n' "$out" | grep -q "Got EOS" || { echo "no end of stream"; exit 1; }
