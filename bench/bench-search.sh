#!/bin/bash
# File search and duplicate finding side by side with jdupes and grep, on the same trees:
#   dupes     20,000 files (about 2 GB) with 3,000 groups of copies, dupes --by content vs jdupes -r
#   lastbyte  2,000 files of 1 MiB differing only in their last byte, the same pair
#   grep      20,000 files (about 1 GB), find --text vs LC_ALL=C grep -rlF
#   images    1,000 JPEGs of 12 megapixels (BENCH_IMAGES to change), dupes --by image on 8 threads
#   compare   two identical files of 2 GiB (BENCH_COMPARE_MIB), compare vs cmp
# Trees are made once per run (BENCH_KEEP=DIR keeps them there for the next run); each pair
# runs alternately BENCH_ROUNDS times (default 3) on a warm cache and the best time counts.
# Prints the times and the ratio tavrolin/peer (lower is better); the groups are checked
# against jdupes, the matching files against grep.
set -euo pipefail
build=${1:-build}
bench="$build/bench/tavrolin-bench"
[ -x "$bench" ] || { echo "missing $bench" >&2; exit 1; }
bench=$(cd "$(dirname "$bench")" && pwd)/$(basename "$bench")
rounds=${BENCH_ROUNDS:-3}
images=${BENCH_IMAGES:-1000}
compare_mib=${BENCH_COMPARE_MIB:-2048}
if [ -n "${BENCH_KEEP:-}" ]; then
    work=$BENCH_KEEP; mkdir -p "$work"
else
    work=$(mktemp -d "${TMPDIR:-/tmp}/tavrolin-bench-search.XXXXXX")
    trap 'rm -rf "$work"' EXIT
fi
python=/usr/bin/python3

now() { date +%s.%N; }
seconds() {
    local start end
    start=$(now)
    "$@" >/dev/null
    end=$(now)
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f", b - a }'
}
min() { if [ -z "$1" ]; then echo "$2"; else awk -v a="$1" -v b="$2" 'BEGIN { print (b < a) ? b : a }'; fi; }
report() { printf '%-9s tavrolin %8.3f s   %-8s %8.3f s   ratio %.3f\n' "$1" "$2" "$3" "$4" "$(awk -v a="$2" -v b="$4" 'BEGIN { print a / b }')"; }
warm() { find "$1" -type f -print0 | xargs -0 cat > /dev/null; }

# side NAME PEER-NAME "PEER COMMAND" "OUR COMMAND"
side() {
    local ours="" peer="" _
    for _ in $(seq 1 "$rounds"); do
        peer=$(min "$peer" "$(seconds bash -c "$3")")
        ours=$(min "$ours" "$(seconds bash -c "$4")")
    done
    report "$1" "$ours" "$2" "$peer"
}

# Same groups as sets: sorted paths within each group, groups sorted.
normalise_groups() {
    $python -c '
import sys
groups, cur = [], []
for line in sys.stdin.read().split("\n"):
    if line: cur.append(line)
    elif cur: groups.append(sorted(cur)); cur = []
if cur: groups.append(sorted(cur))
for g in sorted(groups): print(" ".join(g))'
}

$python - "$work" "$images" <<'PY'
import os, random, sys
work, images = sys.argv[1], int(sys.argv[2])
rng = random.Random(21)
def tree(name, make):
    root = os.path.join(work, name)
    if os.path.isdir(root): return
    os.makedirs(root + ".part", exist_ok=True)
    make(root + ".part")
    os.rename(root + ".part", root)
def folder(root, i):
    d = os.path.join(root, "d%03d" % (i % 200)); os.makedirs(d, exist_ok=True); return d
def dupes(root):
    # 14,000 single files and 3,000 groups of two; every single shares its size with another file
    n = 0
    for g in range(3000):
        data = os.urandom(rng.randint(1000, 200000))
        for c in range(2):
            open(os.path.join(folder(root, n), "g%05d_%d" % (g, c)), "wb").write(data); n += 1
    for s in range(7000):
        size = rng.randint(1000, 200000)
        for c in range(2):
            open(os.path.join(folder(root, n), "s%05d_%d" % (s, c)), "wb").write(os.urandom(size)); n += 1
def lastbyte(root):
    base = bytearray(os.urandom(1 << 20))
    for i in range(2000):
        base[-1] = i % 256; base[-2] = i // 256
        open(os.path.join(folder(root, i), "f%04d" % i), "wb").write(base)
def text(root):
    words = [bytes(rng.choice(b"abcdefghijklmnopqrstuvwxyz ") for _ in range(4096)) for _ in range(64)]
    for i in range(20000):
        body = b"".join(rng.choice(words) for _ in range(12))
        if i % 97 == 0:
            at = rng.randrange(len(body)); body = body[:at] + b"NeedleInTheHaystack" + body[at:]
        open(os.path.join(folder(root, i), "t%05d.txt" % i), "wb").write(body)
def pictures(root):
    from multiprocessing import Pool
    with Pool(6) as pool:
        pool.map(make_pair, [(root, pair) for pair in range(images // 2)])
tree("dupes", dupes)
tree("lastbyte", lastbyte)
tree("text", text)
def make_pair(args):
    # A photo-like picture (coarse colour areas with fine grain, so it compresses like a
    # camera file) saved twice: quality 90, and recompressed at quality 60 after a
    # resize to 95 % and back.
    from PIL import Image
    root, pair = args
    r = random.Random(pair)
    small = Image.new("RGB", (8, 6))
    small.putdata([(r.randrange(256), r.randrange(256), r.randrange(256)) for _ in range(48)])
    big = small.resize((4000, 3000), Image.BICUBIC)
    grain = Image.effect_noise((4000, 3000), 24).convert("RGB")
    big = Image.blend(big, grain, 0.15)
    big.save(os.path.join(root, "p%04d.jpg" % (2 * pair)), quality=90)
    big.resize((3800, 2850), Image.BILINEAR).resize((4000, 3000), Image.BILINEAR).save(
        os.path.join(root, "p%04d.jpg" % (2 * pair + 1)), quality=60)
if __name__ == "__main__":
    tree("images", pictures)
PY

warm "$work/dupes"
side dupes jdupes "jdupes -r -q '$work/dupes' 2>/dev/null" "'$bench' dupes '$work/dupes' --by content"
diff <("$bench" dupes "$work/dupes" --by content | normalise_groups) \
     <(jdupes -r -q "$work/dupes" | normalise_groups) > /dev/null || { echo "dupes: groups differ from jdupes" >&2; exit 1; }

warm "$work/lastbyte"
side lastbyte jdupes "jdupes -r -q '$work/lastbyte' 2>/dev/null" "'$bench' dupes '$work/lastbyte' --by content"

warm "$work/text"
side grep grep "LC_ALL=C grep -rlF NeedleInTheHaystack '$work/text'" "'$bench' find '$work/text' --text NeedleInTheHaystack --case"
diff <("$bench" find "$work/text" --text NeedleInTheHaystack --case | sort) \
     <(LC_ALL=C grep -rlF NeedleInTheHaystack "$work/text" | sort) > /dev/null || { echo "grep: files differ" >&2; exit 1; }

warm "$work/images"
t=$(seconds "$bench" dupes "$work/images" --by image --threads 8)
groups=$("$bench" dupes "$work/images" --by image --threads 8 | normalise_groups | wc -l)
printf '%-9s tavrolin %8.3f s   (%d JPEGs of 12 MP, 8 threads, %d groups; target 10 s)\n' images "$t" "$images" "$groups"

head -c $((compare_mib * 1024 * 1024)) /dev/urandom > "$work/big1"
cp "$work/big1" "$work/big2"
side compare cmp "cmp '$work/big1' '$work/big2'" "'$bench' compare '$work/big1' '$work/big2'"
rm -f "$work/big1" "$work/big2"
