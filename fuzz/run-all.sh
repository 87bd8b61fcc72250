#!/bin/sh
# Runs every libFuzzer program for SECONDS each, growing its corpus in a scratch copy;
# new crashes land in the build folder, to be added by hand as named files under tests/data/fuzz/.
set -eu
build=$1
seconds=$2
here=$(cd "$(dirname "$0")" && pwd)
export LSAN_OPTIONS="suppressions=$here/lsan.supp"
export QT_QPA_PLATFORM=offscreen
for program in "$build"/fuzz/fuzz_*; do
    [ -x "$program" ] || continue
    name=$(basename "$program" | sed 's/^fuzz_//')
    work="$build/fuzz-corpus/$name"
    mkdir -p "$work" "$build/fuzz-crashes/$name"
    [ -d "$here/corpus/$name" ] && cp -n "$here/corpus/$name"/* "$work"/ 2>/dev/null || true
    echo "== fuzz $name for ${seconds}s"
    "$program" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
        -artifact_prefix="$build/fuzz-crashes/$name/" "$work"
done
