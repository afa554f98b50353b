#!/usr/bin/env bash
# fuzz_target.sh BUILD_DIR NAME SECONDS: fuzzes target NAME for SECONDS, starting from its
# seed corpus and from what earlier runs found. New inputs go to BUILD_DIR/corpus/NAME, so
# the committed seeds stay as they are; a crashing input is saved in BUILD_DIR/crashes/.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$1
name=$2
seconds=$3
mkdir -p "$build/corpus/$name" "$build/crashes"
args=(-max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 -print_final_stats=1
    -artifact_prefix="$build/crashes/$name-")
if [ -f "$here/dict/$name.dict" ]; then
    args+=(-dict="$here/dict/$name.dict")
fi
exec "$build/fuzz_$name" "${args[@]}" "$build/corpus/$name" "$here/corpus/$name"
