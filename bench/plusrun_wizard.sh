#!/usr/bin/env bash
# The wizard and a long transcript: 200 MB of output lines through the diagnostics list must
# stay under a memory bound (300 MB peak RSS).
#   bench/plusrun_wizard.sh <build folder>
set -euo pipefail
build=${1:?usage: bench/plusrun_wizard.sh <build folder>}
work=$(mktemp -d "${TMPDIR:-/tmp}/plusrun-wizard-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

echo "== plusrun: the wizard with a 200 MB transcript, run time and peak memory"
QT_QPA_PLATFORM=offscreen "$build/bench/plusrun_wizard_memory" "$work" 200 300
