#!/bin/sh
# The viewer: a 4 MiB text shown in a 1024x768 window, a 300,000-character source shown
# and coloured (with the longest stall of the window meanwhile), and the hex view of an
# 8 GiB sparse file (first paint, repaints, the last line). Peers in the same run:
# cat of the text to /dev/null and xxd of the sparse file's last line.
# Usage: bench/bench-viewer.sh BUILD_DIR
set -eu
build=${1:-build}
bench="$build/bench/tavrolin-bench"
[ -x "$bench" ] || { echo "bench-viewer: $bench not built" >&2; exit 1; }
fixture=$(mktemp -d "${TMPDIR:-/tmp}/tavrolin-bench-viewer-XXXXXX")
trap 'rm -rf "$fixture"' EXIT INT TERM

/usr/bin/python3 - "$fixture" <<'PY'
import os, random, sys
root = sys.argv[1]
rng = random.Random(1)
words = ["int", "return", "x", "value", "if", "else", "for", "while", "std::string", "count",
         "// note", "/* block */", '"text"', "'c'", "http://example.org/x"]
lines, n = [], 0
while n < 300000:
    line = "    " + " ".join(rng.choice(words) for _ in range(8)) + ";"
    lines.append(line)
    n += len(line) + 1
open(os.path.join(root, "source.cpp"), "w").write("\n".join(lines)[:300000])
text, n = [], 0
while n < 4 * 1024 * 1024 - 200:
    line = "line %d of plain text with some words in it\n" % len(text)
    text.append(line)
    n += len(line)
open(os.path.join(root, "text.txt"), "w").write("".join(text))
PY
truncate -s 8G "$fixture/sparse.bin"

echo "-- 4 MiB text (target: shown within 400 ms)"
"$bench" view-timings "$fixture/text.txt" 2>/dev/null
echo "-- 300,000-character source (targets: first paint 150 ms, no stall above 16 ms)"
"$bench" view-timings "$fixture/source.cpp" 2>/dev/null
echo "-- hex view of an 8 GiB sparse file (targets: first paint 20 ms, repaints 2 ms)"
"$bench" hex-timings "$fixture/sparse.bin" 2>/dev/null
echo "-- peers"
ms() { s=$(date +%s%N); "$@" >/dev/null 2>&1; e=$(date +%s%N); echo $(( (e - s) / 1000000 )); }
echo "cat_4MiB_ms $(ms cat "$fixture/text.txt")"
if command -v xxd >/dev/null; then
    echo "xxd_last_line_ms $(ms xxd -s -16 "$fixture/sparse.bin")"
fi
