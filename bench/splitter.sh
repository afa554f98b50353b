#!/usr/bin/env bash
# The script reader and batch splitter: throughput on 256 MB scripts next to a memchr line
# count, then the peak memory of splitting 1 GB scripts whole.
#   bench/splitter.sh <build folder>
set -euo pipefail
build=${1:?usage: bench/splitter.sh <build folder>}
work=$(mktemp -d "${TMPDIR:-/tmp}/splitter-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

echo "== script reader and batch splitter: throughput (256 MB scripts)"
"$build/bench/splitter_bench" "$work" --benchmark_min_time=1

echo
echo "== script reader and batch splitter: peak memory of a whole-file split (1 GB scripts)"
for encoding in utf16 cp1252; do
    "$build/bench/splitter_memory" generate "$work/big-$encoding.sql" 1024 "$encoding"
    "$build/bench/splitter_memory" split "$work/big-$encoding.sql"
    rm -f "$work/big-$encoding.sql"
done
