#!/bin/bash
# File operations side by side with coreutils, in one run on one machine:
#   big      one large file (4 GiB; BENCH_BIG_MIB to change), tavrolin copy vs cp
#   tree     20,000 files of 4 KiB in 200 folders, tavrolin copy vs cp -a
#   delete   that tree, tavrolin delete vs rm -rf
#   xmove    that tree moved from /dev/shm (tmpfs) to disk, tavrolin move vs mv
#   progress the tree copy with event processing at every check vs without
#   sparse   a 1 GiB file holding 10 MB of data in 10 pieces, tavrolin copy vs
#            cp --sparse=auto; also the blocks each copy takes (ours must be no more)
# BENCH_ONLY="tree sparse" runs only the named cases (default: all).
# Each pair runs alternately BENCH_ROUNDS times (default 3; the large file BENCH_BIG_ROUNDS,
# default 7) after a sync; the best time of each counts.
# Prints the times and the ratio tavrolin/peer (lower is better).
set -euo pipefail
build=${1:-build}
bench="$build/bench/tavrolin-bench"
[ -x "$bench" ] || { echo "missing $bench" >&2; exit 1; }
bench=$(cd "$(dirname "$bench")" && pwd)/$(basename "$bench")
big_mib=${BENCH_BIG_MIB:-4096}
rounds=${BENCH_ROUNDS:-3}
big_rounds=${BENCH_BIG_ROUNDS:-7}  # the large copy varies most with other load on the machine
work=$(mktemp -d "${TMPDIR:-/tmp}/tavrolin-bench-fileops.XXXXXX")
shm=""
if [ -d /dev/shm ] && [ -w /dev/shm ] && [ "$(stat -c %d /dev/shm)" != "$(stat -c %d "$work")" ]; then
    shm=$(mktemp -d /dev/shm/tavrolin-bench-fileops.XXXXXX)
fi
cleanup() { rm -rf "$work" ${shm:+"$shm"}; }
trap cleanup EXIT

only=${BENCH_ONLY:-big tree delete xmove sparse}
wanted() { case " $only " in *" $1 "*) return 0 ;; esac; return 1; }
now() { date +%s.%N; }
# seconds COMMAND...: runs the command and prints the wall-clock seconds it took
seconds() {
    local start end
    start=$(now)
    "$@" >/dev/null
    end=$(now)
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f", b - a }' 
}
min() { if [ -z "$1" ]; then echo "$2"; else awk -v a="$1" -v b="$2" 'BEGIN { print (b < a) ? b : a }'; fi; }
report() { printf '%-9s tavrolin %8.3f s   %-6s %8.3f s   ratio %.3f\n' "$1" "$2" "$3" "$4" "$(awk -v a="$2" -v b="$4" 'BEGIN { print a / b }')"; }

make_tree() {  # make_tree FOLDER: 200 folders of 100 files of 4 KiB
    mkdir -p "$1"
    head -c 4096 /dev/urandom > "$work/block"
    for d in $(seq 1 200); do
        mkdir "$1/d$d"
        for f in $(seq 1 100); do cp "$work/block" "$1/d$d/f$f"; done
    done
}

# One large file.
if wanted big; then
head -c $((big_mib * 1024 * 1024)) /dev/zero | tr '\0' 'x' > "$work/big.bin" 2>/dev/null || dd if=/dev/urandom of="$work/big.bin" bs=1M count="$big_mib" status=none
mkdir -p "$work/out"
ours="" peer=""
for _ in $(seq 1 "$big_rounds"); do
    rm -f "$work/out/big.bin"; sync
    peer=$(min "$peer" "$(seconds cp "$work/big.bin" "$work/out/big.bin")")
    rm -f "$work/out/big.bin"; sync
    ours=$(min "$ours" "$(seconds "$bench" copy "$work/big.bin" "$work/out")")
done
cmp "$work/big.bin" "$work/out/big.bin"
report big "$ours" cp "$peer"
rm -f "$work/big.bin" "$work/out/big.bin"
fi
mkdir -p "$work/out"

# Many small files.
if wanted tree || wanted delete || wanted xmove; then make_tree "$work/tree"; fi
if wanted tree; then
ours="" peer="" events=""
for _ in $(seq 1 "$rounds"); do
    rm -rf "$work/out/tree"; sync
    peer=$(min "$peer" "$(seconds cp -a "$work/tree" "$work/out/tree")")
    rm -rf "$work/out/tree"; sync
    ours=$(min "$ours" "$(seconds "$bench" copy "$work/tree" "$work/out")")
    rm -rf "$work/out/tree"; sync
    events=$(min "$events" "$(seconds "$bench" copy --progress "$work/tree" "$work/out")")
done
diff -r "$work/tree" "$work/out/tree"
report tree "$ours" "cp -a" "$peer"
report progress "$events" silent "$ours"
fi

# Delete of the tree.
if wanted delete; then
ours="" peer=""
for _ in $(seq 1 "$rounds"); do
    rm -rf "$work/out/tree" "$work/copy"; cp -a "$work/tree" "$work/copy"; sync
    peer=$(min "$peer" "$(seconds rm -rf "$work/copy")")
    cp -a "$work/tree" "$work/copy"; sync
    ours=$(min "$ours" "$(seconds "$bench" delete "$work/copy")")
    [ ! -e "$work/copy" ]
done
report delete "$ours" "rm -rf" "$peer"
fi

# Move across devices.
if ! wanted xmove; then
    :
elif [ -n "$shm" ]; then
    ours="" peer=""
    for _ in $(seq 1 "$rounds"); do
        rm -rf "$work/out/tree"; cp -a "$work/tree" "$shm/tree"; sync
        peer=$(min "$peer" "$(seconds mv "$shm/tree" "$work/out/tree")")
        rm -rf "$work/out/tree"; cp -a "$work/tree" "$shm/tree"; sync
        ours=$(min "$ours" "$(seconds "$bench" move "$shm/tree" "$work/out")")
        [ ! -e "$shm/tree" ]
    done
    diff -r "$work/tree" "$work/out/tree"
    report xmove "$ours" mv "$peer"
else
    echo "xmove     skipped: no tmpfs on another device"
fi

# One sparse file: 1 GiB, ten pieces of 1 MB of data.
if wanted sparse; then
    rm -f "$work/sparse.bin"
    for piece in $(seq 0 9); do
        dd if=/dev/urandom of="$work/sparse.bin" bs=1M count=1 seek=$((piece * 100 + 7)) conv=notrunc status=none
    done
    truncate -s 1G "$work/sparse.bin"
    ours="" peer=""
    for _ in $(seq 1 "$rounds"); do
        rm -f "$work/out/sparse.bin"; sync
        peer=$(min "$peer" "$(seconds cp --sparse=auto "$work/sparse.bin" "$work/out/sparse.bin")")
        peer_blocks=$(stat -c %b "$work/out/sparse.bin")
        rm -f "$work/out/sparse.bin"; sync
        ours=$(min "$ours" "$(seconds "$bench" copy "$work/sparse.bin" "$work/out")")
        our_blocks=$(stat -c %b "$work/out/sparse.bin")
    done
    cmp "$work/sparse.bin" "$work/out/sparse.bin"
    report sparse "$ours" cp "$peer"
    printf 'sparse    blocks: tavrolin %s, cp %s (512-byte units; source %s)\n' "$our_blocks" "$peer_blocks" \
        "$(stat -c %b "$work/sparse.bin")"
    [ "$our_blocks" -le "$peer_blocks" ] || { echo "sparse: the copy takes more blocks than cp's" >&2; exit 1; }
    rm -f "$work/sparse.bin" "$work/out/sparse.bin"
fi
