#!/bin/sh
# Deflate, inflate, CRC-32 and Adler-32 of the program side by side with zlib and
# libdeflate in one run (the Google Benchmark kernels of bench/kernels/DeflateBench.cpp),
# then the ratios: speed of ours over theirs (above 1 is faster) and size of ours over
# zlib level 6 (below 1.03 is the target). Finally a whole-process round trip through
# tavrolin-bench, checked by Debian's python3 zlib.
set -eu
build=${1:-build}
kernels="$build/bench/tavrolin-kernels"
tool="$build/bench/tavrolin-bench"
[ -x "$kernels" ] || { echo "no $kernels"; exit 1; }
json=$(mktemp)
work=$(mktemp -d)
trap 'rm -rf "$json" "$work"' EXIT
"$kernels" --benchmark_filter='^(Inflate|Deflate|CRC32|Adler32)/' --benchmark_min_time=0.5 \
    --benchmark_format=json > "$json"
/usr/bin/python3 - "$json" <<'PY'
import json, sys
runs = {b["name"]: b for b in json.load(open(sys.argv[1]))["benchmarks"]}
def speed(name):
    return runs[name]["bytes_per_second"]
print("%-28s %10s %12s %12s" % ("case", "MB/s", "vs zlib", "vs libdeflate"))
for corpus in ("photo", "screenshot", "source"):
    for kind, zlib, libdeflate in (("Inflate", "zlib", "libdeflate"), ("Deflate", "zlib6", "libdeflate6")):
        ours = "%s/ours/%s" % (kind, corpus)
        name = [n for n in runs if n.startswith(ours)][0]
        z = [n for n in runs if n.startswith("%s/%s/%s" % (kind, zlib, corpus))][0]
        l = [n for n in runs if n.startswith("%s/%s/%s" % (kind, libdeflate, corpus))][0]
        print("%-28s %10.1f %12.2f %12.2f" % (ours, speed(name) / 1e6, speed(name) / speed(z), speed(name) / speed(l)))
        if kind == "Deflate":
            print("%-28s %10s %12.3f %12.3f" % ("  size " + corpus, "", runs[name]["compressed"] / runs[z]["compressed"],
                                              runs[name]["compressed"] / runs[l]["compressed"]))
for kind in ("CRC32", "Adler32"):
    ours = speed(kind + "/ours")
    print("%-28s %10.1f %12.2f %12.2f" % (kind + "/ours", ours / 1e6, ours / speed(kind + "/zlib"),
                                          ours / speed(kind + "/libdeflate")))
PY
if [ -x "$tool" ]; then
    head -c 3000000 /dev/urandom > "$work/random"
    cat "$0" "$0" "$0" > "$work/text"
    for file in "$work/random" "$work/text"; do
        "$tool" deflate "$file" "$file.deflate"
        "$tool" inflate "$file.deflate" "$file.back"
        cmp "$file" "$file.back"
        "$tool" zlib-deflate "$file" "$file.z"
        /usr/bin/python3 -c "import sys, zlib; d = open(sys.argv[1], 'rb').read(); \
assert zlib.decompress(open(sys.argv[2], 'rb').read()) == d; \
assert int(sys.argv[3], 16) == zlib.crc32(d) and int(sys.argv[4], 16) == zlib.adler32(d)" \
            "$file" "$file.z" "$("$tool" crc32 "$file")" "$("$tool" adler32 "$file")"
    done
    echo "whole-process round trips: ok"
    # A failed run exits 1 with a message and leaves an existing OUT as it was.
    good="$work/text.back"
    head -c 1000 "$work/text.deflate" > "$work/cut.deflate"
    for case in "inflate $work/cut.deflate" "inflate $work/text" "zlib-inflate $work/text.deflate"; do
        set +e
        "$tool" $case "$good" 2> "$work/error"
        status=$?
        set -e
        [ "$status" = 1 ] && [ -s "$work/error" ] || { echo "$case: exit $status"; exit 1; }
        cmp "$work/text" "$good" || { echo "$case damaged its output"; exit 1; }
    done
    if [ -w /dev/full ]; then
        if "$tool" deflate "$work/text" /dev/full 2> /dev/null; then echo "a full disk went unnoticed"; exit 1; fi
    fi
    [ -z "$(find "$work" -name '*.partial-*')" ] || { echo "temporary files left behind"; exit 1; }
    echo "failed runs keep their output: ok"
fi
