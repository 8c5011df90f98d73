#!/bin/sh
# The folders of src/ and the folders each one includes, a line each ("race: controls gfx"),
# from the code's own #include lines. Exits with 1, naming the folders, where the includes
# go round in a circle: every include must point down, to a folder under the one it is in.
set -eu
src="${1:-$(dirname "$0")/../../src}"
cd "$src"
for file in */*; do
    from=${file%%/*}
    sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([a-z]*\)\/[^"]*".*/\1/p' "$file" |
        while read -r to; do
            if [ -d "$to" ] && [ "$to" != "$from" ]; then echo "$from $to"; fi
        done
done | sort -u | awk '
    { edge[$1] = edge[$1] " " $2; seen[$1]; seen[$2] }
    END {
        for (f in seen) folders = folders " " f
        n = split(folders, list, " ")
        # Sorted for a steady listing.
        for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (list[j] < list[i]) { t = list[i]; list[i] = list[j]; list[j] = t }
        for (i = 1; i <= n; i++) printf "%s:%s\n", list[i], edge[list[i]]
        # A depth-first walk from every folder: a folder met again on its own path closes a circle.
        bad = 0
        for (i = 1; i <= n; i++) if (!done[list[i]]) bad += walk(list[i], list[i])
        exit bad ? 1 : 0
    }
    function walk(f, path,    k, m, next_, out, r) {
        onpath[f] = 1; r = 0
        m = split(edge[f], out, " ")
        for (k = 1; k <= m; k++) {
            next_ = out[k]
            if (onpath[next_]) { printf "circle: %s %s\n", path, next_; r = 1 }
            else if (!done[next_]) r += walk(next_, path " " next_)
        }
        onpath[f] = 0; done[f] = 1
        return r
    }'
