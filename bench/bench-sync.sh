#!/bin/bash
# Directory synchronisation and file comparison side by side with their peers, in one
# run on one machine:
#   sync-new    10,000 files (3 GiB in all; BENCH_SYNC_MIB to change) in 100 folders into
#               an empty folder, tavrolin sync vs rsync -rt
#   sync-again  the same with nothing changed (both only compare names, sizes, times)
#   compare     two identical files of 2 GiB (BENCH_COMPARE_MIB), compare-files vs cmp
# Each pair runs alternately BENCH_ROUNDS times (default 3) after a sync; the best time
# of each counts. Prints the times and the ratio tavrolin/peer (lower is better).
set -euo pipefail
build=${1:-build}
bench="$build/bench/tavrolin-bench"
[ -x "$bench" ] || { echo "missing $bench" >&2; exit 1; }
bench=$(cd "$(dirname "$bench")" && pwd)/$(basename "$bench")
command -v rsync >/dev/null || { echo "rsync is missing (scripts/install-deps.sh)" >&2; exit 1; }
sync_mib=${BENCH_SYNC_MIB:-3072}
compare_mib=${BENCH_COMPARE_MIB:-2048}
rounds=${BENCH_ROUNDS:-3}
work=$(mktemp -d "${TMPDIR:-/tmp}/tavrolin-bench-sync.XXXXXX")
trap 'rm -rf "$work"' EXIT
# Deleted extras would go to the user's trash: give the runs a trash of their own.
export XDG_DATA_HOME=$work/data
mkdir -p "$XDG_DATA_HOME"

now() { date +%s.%N; }
seconds() {
    local start end
    start=$(now)
    "$@" >/dev/null
    end=$(now)
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f", b - a }'
}
min() { if [ -z "$1" ]; then echo "$2"; else awk -v a="$1" -v b="$2" 'BEGIN { print (b < a) ? b : a }'; fi; }
report() { printf '%-10s tavrolin %8.3f s   %-9s %8.3f s   ratio %.3f\n' "$1" "$2" "$3" "$4" "$(awk -v a="$2" -v b="$4" 'BEGIN { print a / b }')"; }

# 10,000 files of 1 byte to twice the mean size, their times spread over a year.
/usr/bin/python3 - "$work/src" "$sync_mib" <<'PY'
import os, sys
root, total = sys.argv[1], int(sys.argv[2]) << 20
count = 10000
mean = total // count
block = os.urandom(2 * mean + 1)
for index in range(count):
    folder = os.path.join(root, "d%03d" % (index % 100))
    os.makedirs(folder, exist_ok=True)
    size = 1 + (index * 7919) % (2 * mean)
    path = os.path.join(folder, "f%05d.bin" % index)
    with open(path, "wb") as out:
        out.write(block[index % 997:index % 997 + size] if index % 997 + size <= len(block) else block[:size])
    stamp = 1700000000 + index * 3181
    os.utime(path, (stamp, stamp))
PY
echo "source: $(find "$work/src" -type f | wc -l) files, $(du -sm "$work/src" | cut -f1) MiB"

ours="" peer="" ours_again="" peer_again=""
for _ in $(seq 1 "$rounds"); do
    rm -rf "$work/rsync" "$work/ours" "$XDG_DATA_HOME/Trash"; mkdir "$work/rsync" "$work/ours"; sync
    peer=$(min "$peer" "$(seconds rsync -rt "$work/src/" "$work/rsync/")")
    sync
    ours=$(min "$ours" "$(seconds "$bench" sync "$work/src" "$work/ours")")
    sync
    peer_again=$(min "$peer_again" "$(seconds rsync -rt "$work/src/" "$work/rsync/")")
    ours_again=$(min "$ours_again" "$(seconds "$bench" sync "$work/src" "$work/ours")")
done
diff -r "$work/src" "$work/ours"
[ "$("$bench" sync "$work/src" "$work/ours" | tail -n 1)" = "0 files updated and 0 deleted." ]
report sync-new "$ours" "rsync -rt" "$peer"
report sync-again "$ours_again" "rsync -rt" "$peer_again"
rm -rf "$work/src" "$work/ours" "$work/rsync"

# Two identical large files.
head -c $((compare_mib * 1024 * 1024)) /dev/urandom > "$work/a.bin"
cp "$work/a.bin" "$work/b.bin"
ours="" peer=""
for _ in $(seq 1 "$rounds"); do
    peer=$(min "$peer" "$(seconds cmp "$work/a.bin" "$work/b.bin")")
    ours=$(min "$ours" "$(seconds "$bench" compare-files "$work/a.bin" "$work/b.bin")")
done
[ "$("$bench" compare-files "$work/a.bin" "$work/b.bin")" = "The files are identical" ]
report compare "$ours" cmp "$peer"
