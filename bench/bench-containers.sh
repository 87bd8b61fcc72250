#!/bin/sh
# Containers side by side with their peers, medians of three runs (BENCH_RUNS=N for more
# on a loaded machine; BENCH_CPUS pins both):
#   list one folder of a ZIP of 100,000 members   tavrolin list ARCHIVE.zip/dir  vs  unzip -Z1 (whole archive)
#   extract 2,000 files (400 MB) from a ZIP       tavrolin extract               vs  unzip -qo
#   extract 1 GB of stored RAR with CRC checks    tavrolin extract               vs  bsdtar -xf
#   download one 500 MB file from loopback FTP    tavrolin extract ftp://...     vs  curl
#   list and extract a .tar.gz of 50,000 members  tavrolin list / extract        vs  tar -tzf / tar -xzf
# Usage: bench/bench-containers.sh BUILD_DIR [SCALE]   (SCALE divides the sizes, default 1)
set -eu
build=${1:-build}
scale=${2:-1}
bench="$(cd "$(dirname "$build/bench/tavrolin-bench")" && pwd)/tavrolin-bench"
here=$(cd "$(dirname "$0")/.." && pwd)
[ -x "$bench" ] || { echo "bench-containers: $bench not built" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/tavrolin-bench-containers-XXXXXX")
server=""
cleanup() { [ -n "$server" ] && kill "$server" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT INT TERM

pin=""
[ -n "${BENCH_CPUS:-}" ] && pin="taskset -c $BENCH_CPUS"
runs=${BENCH_RUNS:-3}
median() {  # median wall time in ms of $runs runs; PREPARE runs before each (not timed)
    for _ in $(seq "$runs"); do
        eval "$PREPARE"
        s=$(date +%s%N); $pin "$@" >/dev/null 2>&1; e=$(date +%s%N)
        echo $(( (e - s) / 1000000 ))
    done | sort -n | sed -n "$(( (runs + 1) / 2 ))p"
}
ratio() { echo "scale=2; $1 / $2" | bc; }

# 1. One folder of a 100k-member ZIP.
members=$((100000 / scale))
/usr/bin/python3 - "$work/big.zip" "$members" <<'PY'
import sys, zipfile
path, count = sys.argv[1], int(sys.argv[2])
with zipfile.ZipFile(path, "w", zipfile.ZIP_STORED) as z:
    for i in range(count):
        z.writestr("dir%03d/sub/file%06d.txt" % (i % 100, i), b"")
PY
PREPARE=":"
unzip_ms=$(median unzip -Z1 "$work/big.zip")
list_ms=$(median "$bench" list "$work/big.zip/dir007/sub")
echo "zip list one folder of $members members: tavrolin ${list_ms} ms, unzip -Z1 ${unzip_ms} ms, ratio $(ratio "$list_ms" "$unzip_ms") (target <= 1.5)"

# 2. Extract 2,000 files, 400 MB in all (compressible data, deflated).
files=$((2000 / scale))
mkdir -p "$work/src"
/usr/bin/python3 - "$work/src" "$files" <<'PY'
import os, random, sys
root, count = sys.argv[1], int(sys.argv[2])
rng = random.Random(7)
words = [bytes(rng.choice(b"abcdefghijklmnopqrstuvwxyz") for _ in range(rng.randrange(2, 9))) for _ in range(4000)]
block = b" ".join(rng.choice(words) for _ in range(40000))
for i in range(count):
    folder = os.path.join(root, "d%02d" % (i % 20))
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "f%04d.txt" % i), "wb") as f:
        data = (block * 1)[: 200 * 1024]
        f.write(data)
PY
(cd "$work/src" && zip -qr "$work/files.zip" .)
PREPARE="rm -rf '$work/out'; mkdir -p '$work/out'"
unzip_ms=$(median unzip -qo "$work/files.zip" -d "$work/out")
ours_ms=$(median "$bench" extract "$work/files.zip" "$work/out" --overwrite=yes)
echo "zip extract $files files ($(du -sm "$work/src" | cut -f1) MB): tavrolin ${ours_ms} ms, unzip -qo ${unzip_ms} ms, ratio $(ratio "$ours_ms" "$unzip_ms") (target <= 1.2)"
rm -rf "$work/src" "$work/out" "$work/files.zip" "$work/big.zip"

# 3. Extract 1 GB of stored RAR (4 files of 256 MB).
mkdir -p "$work/rar"
args=""
for i in 1 2 3 4; do
    head -c $((256 * 1024 * 1024 / scale)) /dev/urandom > "$work/rar/part$i.bin"
    args="$args part$i.bin=$work/rar/part$i.bin"
done
# shellcheck disable=SC2086
/usr/bin/python3 "$here/tests/support/make_stored_rar.py" 5 "$work/big.rar" $args
rm -rf "$work/rar"
PREPARE="rm -rf '$work/out'; mkdir -p '$work/out'"
bsdtar_ms=$(median bsdtar -xf "$work/big.rar" -C "$work/out")
ours_ms=$(median "$bench" extract "$work/big.rar" "$work/out" --overwrite=yes)
echo "rar extract $((1024 / scale)) MB stored with CRC: tavrolin ${ours_ms} ms, bsdtar -xf ${bsdtar_ms} ms, ratio $(ratio "$ours_ms" "$bsdtar_ms") (target <= 1.2)"
rm -rf "$work/out" "$work/big.rar"

# 4. Download 500 MB from a loopback FTP server.
mkdir -p "$work/ftp" "$work/out"
head -c $((500 * 1024 * 1024 / scale)) /dev/urandom > "$work/ftp/big.bin"
fifo="$work/port"
mkfifo "$work/stdin"
/usr/bin/python3 "$here/tests/support/ftp_server.py" "$work/ftp" bench benchpass 300 < "$work/stdin" > "$fifo" &
server=$!
exec 3> "$work/stdin"
for _ in $(seq 50); do [ -s "$fifo" ] && break; sleep 0.1; done
port=$(head -n 1 "$fifo")
PREPARE="rm -f '$work/out/big.bin'"
curl_ms=$(median curl -s -o "$work/out/big.bin" "ftp://bench:benchpass@127.0.0.1:$port/big.bin")
ours_ms=$(median "$bench" extract "ftp://bench:benchpass@127.0.0.1:${port}P/big.bin" "$work/out" --overwrite=yes)
echo "ftp download $((500 / scale)) MB: tavrolin ${ours_ms} ms, curl ${curl_ms} ms, speed ratio $(ratio "$curl_ms" "$ours_ms") (target >= 0.8)"
exec 3>&-
kill "$server" 2>/dev/null || true
server=""
rm -rf "$work/ftp" "$work/out"

# 5. A .tar.gz of 50,000 members: listing and extraction.
tarmembers=$((50000 / scale))
/usr/bin/python3 - "$work/tsrc" "$tarmembers" <<'PY'
import os, sys
root, count = sys.argv[1], int(sys.argv[2])
for i in range(count):
    folder = os.path.join(root, "d%03d" % (i % 250))
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "f%05d.txt" % i), "w") as f:
        f.write("member %d\n" % i * 20)
PY
(cd "$work/tsrc" && tar -czf "$work/t.tar.gz" .)
rm -rf "$work/tsrc"
PREPARE=":"
tar_ms=$(median tar -tzf "$work/t.tar.gz")
ours_ms=$(median "$bench" list "$work/t.tar.gz/d007")
echo "tar.gz list $tarmembers members: tavrolin ${ours_ms} ms, tar -tzf ${tar_ms} ms, ratio $(ratio "$ours_ms" "$tar_ms") (target <= 1.2)"
PREPARE="rm -rf '$work/out'; mkdir -p '$work/out'"
tar_ms=$(median tar -xzf "$work/t.tar.gz" -C "$work/out")
ours_ms=$(median "$bench" extract "$work/t.tar.gz" "$work/out" --overwrite=yes)
echo "tar.gz extract $tarmembers members: tavrolin ${ours_ms} ms, tar -xzf ${tar_ms} ms, ratio $(ratio "$ours_ms" "$tar_ms") (target <= 1.2)"
