#!/bin/sh
# Listing a folder of 100,000 files: the file list's model (tavrolin-bench list) against
# ls -l --sort=version on the same folder in the same run, then re-sort, mark-all and
# memory figures and the incremental refresh after 100 changed, created and deleted files.
# Usage: bench/bench-list.sh BUILD_DIR [FILE_COUNT]
set -eu
build=${1:-build}
count=${2:-100000}
bench="$build/bench/tavrolin-bench"
[ -x "$bench" ] || { echo "bench-list: $bench not built" >&2; exit 1; }
fixture=$(mktemp -d "${TMPDIR:-/tmp}/tavrolin-bench-list-XXXXXX")
trap 'rm -rf "$fixture"' EXIT INT TERM

# Names with numbers in them, a few folders, sizes from 0 to about 64 KB.
/usr/bin/python3 - "$fixture" "$count" <<'PY'
import os, random, sys
root, count = sys.argv[1], int(sys.argv[2])
rng = random.Random(1)
stems = ["IMG_", "report-", "track ", "Scan", "notes_v", "data"]
exts = [".jpg", ".txt", ".pdf", ".mp3", ".csv", ".tar.gz", ""]
for i in range(count // 1000):
    os.mkdir(os.path.join(root, "folder %d" % i))
for i in range(count - count // 1000):
    name = "%s%d%s" % (stems[i % len(stems)], rng.randrange(1, 10**rng.randrange(1, 8)) * 1000 + i, exts[i % len(exts)])
    with open(os.path.join(root, name), "wb") as f:
        f.write(b"x" * rng.randrange(0, 64 * 1024 if i % 97 == 0 else 300))
PY

best() {  # best wall time in ms of three runs of a command
    b=""
    for _ in 1 2 3; do
        s=$(date +%s%N); "$@" >/dev/null 2>&1; e=$(date +%s%N)
        t=$(( (e - s) / 1000000 ))
        if [ -z "$b" ] || [ "$t" -lt "$b" ]; then b=$t; fi
    done
    echo "$b"
}

ls -l --sort=version "$fixture" >/dev/null  # warm the cache for both
ls_ms=$(best ls -l --sort=version "$fixture")
proc_ms=$(best "$bench" list "$fixture")
model_ms=""
for _ in 1 2 3; do
    m=$("$bench" list "$fixture" 2>&1 >/dev/null | sed -n 's/.* rows, \([0-9.]*\) ms from listing.*/\1/p')
    if [ -z "$model_ms" ] || [ "$(echo "$m < $model_ms" | bc)" = 1 ]; then model_ms=$m; fi
done
echo "files                               $count"
echo "ls -l --sort=version (process)      ${ls_ms} ms"
echo "tavrolin list (process, all texts)  ${proc_ms} ms"
echo "OpenPath to sorted model            ${model_ms} ms"
echo "ratio model / ls                    $(echo "scale=2; $model_ms / $ls_ms" | bc)   (target <= 0.50)"
"$bench" list-timings "$fixture" | sed 's/^/  /'
"$bench" list-refresh "$fixture" 100 | sed 's/^/  /'
