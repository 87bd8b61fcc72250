#!/bin/sh
# Listing a folder of 100,000 files: the file list's model with every column's text
# (tavrolin-bench list, whole process) against ls -l --sort=version on the same folder in
# the same run, medians of five runs (set BENCH_CPUS to pin both); then re-sort, mark-all
# and memory figures and the incremental refresh after 100 changed, created and deleted files.
# Usage: bench/bench-list.sh BUILD_DIR [FILE_COUNT]
set -eu
build=${1:-build}
count=${2:-100000}
bench="$build/bench/tavrolin-bench"
[ -x "$bench" ] || { echo "bench-list: $bench not built" >&2; exit 1; }
fixture=$(mktemp -d "${TMPDIR:-/tmp}/tavrolin-bench-list-XXXXXX")
trap 'rm -rf "$fixture"' EXIT INT TERM

# Realistic names: camera and scanner numbers, reports, tracks, sources and archives;
# a quarter without an extension (numbered names, hash-named cache files, and once each
# Makefile, README, LICENSE, core, ...); a few folders; sizes from 0 to about 64 KB.
/usr/bin/python3 - "$fixture" "$count" <<'PY'
import os, random, sys
root, count = sys.argv[1], int(sys.argv[2])
rng = random.Random(1)
stems = ["IMG_%04d", "DSC%05d", "report-%d", "track %02d", "Scan%04d", "notes_v%d", "data_%d",
         "invoice %d", "backup-%d", "photo (%d)"]
exts = [".jpg", ".txt", ".pdf", ".mp3", ".csv", ".tar.gz", ".docx", ".png", ".json", ".log", ".cpp", ".h"]
bare = ["Makefile", "README", "LICENSE", "core", "COPYING", "ChangeLog", "TODO", "configure", "INSTALL", "AUTHORS"]
for i in range(count // 1000):
    os.mkdir(os.path.join(root, "folder %d" % i))
for i in range(count - count // 1000):
    if i % 4 == 3:
        if i // 4 < len(bare):
            name = bare[i // 4]
        elif rng.random() < 0.5:
            name = "%016x" % rng.getrandbits(64)
        else:
            name = rng.choice(stems) % i
    else:
        name = (rng.choice(stems) % i) + rng.choice(exts)
    with open(os.path.join(root, name), "wb") as f:
        f.write(b"x" * rng.randrange(0, 64 * 1024 if i % 97 == 0 else 300))
PY

pin=""
[ -n "${BENCH_CPUS:-}" ] && pin="taskset -c $BENCH_CPUS"
median() {  # median wall time in ms of five runs of a command
    for _ in 1 2 3 4 5; do
        s=$(date +%s%N); $pin "$@" >/dev/null 2>&1; e=$(date +%s%N)
        echo $(( (e - s) / 1000000 ))
    done | sort -n | sed -n 3p
}

ls -l --sort=version "$fixture" >/dev/null  # warm the cache for both
ls_ms=$(median ls -l --sort=version "$fixture")
proc_ms=$(median "$bench" list "$fixture")
model_ms=$(for _ in 1 2 3 4 5; do
    $pin "$bench" list "$fixture" 2>&1 >/dev/null | sed -n 's/.* rows, \([0-9.]*\) ms from listing.*/\1/p'
done | sort -n | sed -n 3p)
echo "files (a quarter without extension)  $count"
echo "ls -l --sort=version (process)       ${ls_ms} ms"
echo "tavrolin list (process, all texts)   ${proc_ms} ms"
echo "  of it: listing to sorted model     ${model_ms} ms"
echo "ratio process / ls                   $(echo "scale=2; $proc_ms / $ls_ms" | bc)   (target <= 0.50)"
"$bench" list-timings "$fixture" | sed 's/^/  /'
"$bench" list-refresh "$fixture" 100 | sed 's/^/  /'
