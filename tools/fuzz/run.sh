#!/bin/sh
# Builds the OBJ loader's fuzz target with clang (libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs it for a bounded time, default 600 s.
#   tools/fuzz/run.sh [seconds]
# The build, the grown corpus and any crash files go to $FUZZ_BUILD_DIR (default build-fuzz at
# the top of the tree); tools/fuzz/corpus holds only the seeds and is not written to.
set -eu

seconds=${1:-600}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${FUZZ_BUILD_DIR:-$root/build-fuzz}
mkdir -p "$build/corpus" "$build/crashes"

# Qt 5 is built with reduced relocations, so code linked against it must be position independent.
clang++ -std=c++17 -g -O1 -fPIC -fno-omit-frame-pointer \
    -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -Wall -Wextra -Werror \
    -I"$root/src" -I"$root/tests" $(pkg-config --cflags Qt5Core bullet) \
    "$here/fuzz_objloader.cpp" "$root/src/gfx/objloader.cpp" "$root/src/gfx/objnumbers.cpp" \
    $(pkg-config --libs Qt5Core bullet) \
    -o "$build/fuzz_objloader"

# Long inputs reach the 4095-byte line pieces; the seeds include such lines.
"$build/fuzz_objloader" "$build/corpus" "$here/corpus" \
    -dict="$here/obj.dict" -max_len=16384 -max_total_time="$seconds" \
    -artifact_prefix="$build/crashes/" -print_final_stats=1
echo "corpus: $(ls "$build/corpus" | wc -l) inputs in $build/corpus"
