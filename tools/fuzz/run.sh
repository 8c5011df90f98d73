#!/bin/sh
# Builds a fuzz target with clang (libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer)
# and runs it for a bounded time, default 600 s: the OBJ loader, the ghost file's reader or the
# record text's reader.
#   tools/fuzz/run.sh [seconds] [objloader|ghostlap|recordtext]
# The build, the grown corpus and any crash files go to $FUZZ_BUILD_DIR (default build-fuzz at
# the top of the tree, build-fuzz/ghostlap for the ghosts, build-fuzz/recordtext for the
# records); tools/fuzz/corpus, tools/fuzz/ghost_corpus and tools/fuzz/record_corpus hold only
# the seeds and are not written to.
set -eu

seconds=${1:-600}
target=${2:-objloader}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${FUZZ_BUILD_DIR:-$root/build-fuzz}
flags="-std=c++17 -g -O1 -fPIC -fno-omit-frame-pointer -fsanitize=fuzzer,address,undefined
       -fno-sanitize-recover=undefined -Wall -Wextra -Werror"

if [ "$target" = ghostlap ]; then
    build=$build/ghostlap
    mkdir -p "$build/corpus" "$build/crashes"
    # shellcheck disable=SC2086
    clang++ $flags -I"$root/src" $(pkg-config --cflags Qt5Core bullet) \
        "$here/fuzz_ghostlap.cpp" "$root/src/records/ghostlap.cpp" \
        $(pkg-config --libs Qt5Core bullet) -o "$build/fuzz_ghostlap"
    "$build/fuzz_ghostlap" "$build/corpus" "$here/ghost_corpus" -max_len=65536 -max_total_time="$seconds" \
        -artifact_prefix="$build/crashes/" -print_final_stats=1
    echo "corpus: $(ls "$build/corpus" | wc -l) inputs in $build/corpus"
    exit 0
fi
if [ "$target" = recordtext ]; then
    build=$build/recordtext
    mkdir -p "$build/corpus" "$build/crashes"
    # shellcheck disable=SC2086
    clang++ $flags -I"$root/src" $(pkg-config --cflags Qt5Core bullet) \
        "$here/fuzz_recordtext.cpp" "$root/src/records/recordstore.cpp" "$root/src/records/ghostlap.cpp" \
        $(pkg-config --libs Qt5Core bullet) -o "$build/fuzz_recordtext"
    # A record is a few hundred bytes; the store reads no more than 64 KB of one.
    "$build/fuzz_recordtext" "$build/corpus" "$here/record_corpus" -dict="$here/record.dict" -max_len=4096 \
        -max_total_time="$seconds" -artifact_prefix="$build/crashes/" -print_final_stats=1
    echo "corpus: $(ls "$build/corpus" | wc -l) inputs in $build/corpus"
    exit 0
fi
mkdir -p "$build/corpus" "$build/crashes"

# Qt 5 is built with reduced relocations, so code linked against it must be position independent.
clang++ -std=c++17 -g -O1 -fPIC -fno-omit-frame-pointer \
    -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -Wall -Wextra -Werror \
    -I"$root/src" -I"$root/harness" $(pkg-config --cflags Qt5Core bullet) \
    "$here/fuzz_objloader.cpp" "$root/src/gfx/objloader.cpp" "$root/src/gfx/objnumbers.cpp" \
    $(pkg-config --libs Qt5Core bullet) \
    -o "$build/fuzz_objloader"

# Long inputs reach the 4095-byte line pieces; the seeds include such lines.
"$build/fuzz_objloader" "$build/corpus" "$here/corpus" \
    -dict="$here/obj.dict" -max_len=16384 -max_total_time="$seconds" \
    -artifact_prefix="$build/crashes/" -print_final_stats=1
echo "corpus: $(ls "$build/corpus" | wc -l) inputs in $build/corpus"
