#!/usr/bin/env bash
# odbcrun's crash report under Wine: each crash is reported once, to the event log (whose
# error events Wine writes to its debug channel "eventlog") or to standard output, and the
# process then ends as the system ends a crashed one.
# usage: crash_report.sh CRASH_CHILD_EXE
set -uo pipefail
exe=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
text='Internal shell error. Please contact software developers.'
# Wine's debugger would start for each crash; without it the crash just ends the process.
export WINEDLLOVERRIDES="winedbg.exe=d"
failed=0
fail() {
    echo "FAIL: $*" >&2
    echo "--- stdout" >&2; cat "$work/out" >&2
    echo "--- stderr" >&2; cat "$work/err" >&2
    failed=1
}

# Not here: a stack overflow. Wine can't hand one to the filter; it ends the process in its
# own exception setup ("virtual_setup_exception stack overflow").
# kind, the exit status the crash leaves (the low byte of the exception code, or abort's 3)
while read -r kind status; do
    WINEDEBUG=-all wine "$exe" "$kind" stdout >"$work/out" 2>"$work/err"
    got=$?
    [ "$got" = "$status" ] || fail "$kind to stdout: status $got, not $status"
    if [ "$kind" = none ]; then
        [ ! -s "$work/out" ] || fail "none: a report without a crash"
    else
        grep -Eqx "<11>Lanternfish\[[0-9]+\]: $text" <(tr -d '\r' <"$work/out"; echo) &&
            [ "$(grep -o "$text" "$work/out" | wc -l)" = 1 ] ||
            fail "$kind to stdout: not one record"
    fi

    WINEDEBUG=-all,err+eventlog wine "$exe" "$kind" >"$work/out" 2>"$work/err"
    got=$?
    [ "$got" = "$status" ] || fail "$kind to the event log: status $got, not $status"
    want=1
    [ "$kind" = none ] && want=0
    [ "$(grep -c "ReportEventW.*$text" "$work/err")" = "$want" ] ||
        fail "$kind to the event log: not $want event"
    ! grep -q "Could not" "$work/out" || fail "$kind: the event log refused the record"
done <<'CASES'
none 0
access-violation 5
abort 3
terminate 3
CASES
[ "$failed" = 0 ] && echo "ok"
exit "$failed"
