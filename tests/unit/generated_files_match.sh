#!/bin/sh
# The committed art and sounds are what their generator makes:
# generated_files_match.sh <generator> <committed dir> <file>...
# The generators are deterministic, so every named file must match byte for byte, and the
# generator must make no others.
generator=$1
committed=$2
shift 2
dir=$(mktemp -d) || exit 1
trap 'rm -rf "$dir"' EXIT
"$generator" "$dir" || exit 1
status=0
for f in "$@"; do
    cmp "$dir/$f" "$committed/$f" || status=1
done
made=$(ls "$dir" | wc -l)
if [ "$made" -ne $# ]; then
    echo "the generator made $made files, not $#"
    status=1
fi
exit $status
