#!/usr/bin/env bash
# The SQL*Plus runner: the stand-in printing 256 MB through RunSqlPlus next to cat of the
# same bytes through a pipe into a reader that discards them.
#   bench/plusrun_runner.sh <build folder>
set -euo pipefail
build=${1:?usage: bench/plusrun_runner.sh <build folder>}
work=$(mktemp -d "${TMPDIR:-/tmp}/plusrun-runner-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

echo "== plusrun: RunSqlPlus against a plain pipe (256 MB)"
"$build/bench/plusrun_runner_bench" "$work" 256
