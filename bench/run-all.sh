#!/bin/sh
# Runs every benchmark script of bench/ against the build folder given.
set -eu
build=${1:-build}
here=$(cd "$(dirname "$0")" && pwd)
for script in "$here"/bench-*.sh; do
    [ -x "$script" ] || continue
    echo "== $(basename "$script")"
    "$script" "$build"
done
if [ -x "$build/bench/tavrolin-kernels" ]; then
    "$build/bench/tavrolin-kernels"
fi
