#!/usr/bin/env bash
# fuzz_all.sh BUILD_DIR SECONDS: runs every fuzz target for SECONDS, two at a time, and
# prints per target the inputs executed, the corpus size and whether it found a fault.
# Each run's full output is in BUILD_DIR/logs/NAME.log.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$1
seconds=$2
mkdir -p "$build/logs"
names=()
for target in "$build"/fuzz_*; do
    [ -x "$target" ] && names+=("${target##*/fuzz_}")
done

running=0
for name in "${names[@]}"; do
    if ((running == 2)); then
        wait -n
        running=$((running - 1))
    fi
    "$here/fuzz_target.sh" "$build" "$name" "$seconds" >"$build/logs/$name.log" 2>&1 &
    running=$((running + 1))
done
wait

failed=0
printf '%-18s %12s %8s  %s\n' target executions corpus result
for name in "${names[@]}"; do
    log="$build/logs/$name.log"
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    corpus=$(ls "$build/corpus/$name" | wc -l)
    if grep -q -E '^(==[0-9]+==ERROR|SUMMARY: |.*runtime error:)|Test unit written to' "$log"; then
        result="FAULT: $(grep -m1 'Test unit written to' "$log" | sed 's/.*written to //')"
        failed=1
    else
        result=clean
    fi
    printf '%-18s %12s %8s  %s\n' "$name" "${runs:-?}" "$corpus" "$result"
done
exit $failed
