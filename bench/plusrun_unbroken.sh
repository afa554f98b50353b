#!/usr/bin/env bash
# The SQL*Plus runner and output without line ends: 300 MB of it must stay under a memory
# bound (64 MB peak RSS), in the runner and in the batch mode.
#   bench/plusrun_unbroken.sh <build folder>
set -euo pipefail
build=${1:?usage: bench/plusrun_unbroken.sh <build folder>}
work=$(mktemp -d "${TMPDIR:-/tmp}/plusrun-unbroken-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

echo "== plusrun: 300 MB of output without a line end, peak memory"
"$build/bench/plusrun_unbroken_memory" "$work" 300 64
