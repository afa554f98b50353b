#!/usr/bin/env bash
# plusrun.exe --batch under Wine, with the stand-in SQL*Plus built as sqlplus.exe in a client
# folder of its own, each case in a scripts folder whose name is outside the ANSI code page:
#   folder    a folder as Windows writes it: CR LF, '\' separators, a byte-order mark, names
#             in any letter case
#   stop      a recognised Oracle error stops the load after its script
#   ctrl-c    the first Ctrl-C stops after the script in progress
#   password  the password reaches SQL*Plus on its standard input, never as an argument
#   resume    a run killed with kill -9 takes SQL*Plus with it, and --resume runs no
#             finished script again
# usage: plusrun_batch.sh PLUSRUN_EXE SQLPLUS_EXE CASE
set -uo pipefail
exe=$1 standin=$2 case=$3
export WINEDEBUG=-all
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
folder="$work/Zoë – ✓"
client="$work/client"
mkdir -p "$folder" "$client"
cp "$standin" "$client/sqlplus.exe"

# The same path as the Windows programs see it (Wine's drive Z: is the root).
windows_path() { printf 'Z:%s' "${1//\//\\}"; }
record=$(windows_path "$work/record")
gate=$(windows_path "$work/gate")

fail() {
    echo "FAIL: $*" >&2
    echo "--- stdout" >&2; cat "$work/out" >&2 2>/dev/null
    echo "--- stderr" >&2; cat "$work/err" >&2 2>/dev/null
    echo "--- plusrun.log" >&2; cat "$folder/plusrun.log" >&2 2>/dev/null
    exit 1
}
# Waits up to 60 s (or $2 s) for a condition.
wait_for() {
    local deadline=$((SECONDS + ${2:-60}))
    until eval "$1"; do
        ((SECONDS < deadline)) || fail "waited in vain for: $1"
        sleep 0.1
    done
}
# The scripts each run recorded, by name, one a line.
ran() { sed 's/\r$//; s/ [0-9]*$//; s/.*[\\/]//' "$work/record" 2>/dev/null | tr '\n' ' '; }
# A folder whose master batch file calls one batch file naming the scripts given.
scripts() {
    printf 'call part.bat %%1 %%2 %%3 %%4\r\n' >"$folder/COMMIT_ALL.bat"
    local name
    for name in "$@"; do
        printf 'sqlplus %%1/%%2@%%3 %%4 @%s\r\n' "$name"
    done >"$folder/part.bat"
}
args=(--batch --database ORCL --client-dir "$(windows_path "$client")")
# Runs plusrun.exe on the folder; its output's lines end in CR LF, as Windows' text do.
run() {
    local status
    (cd "$folder" && exec wine "$exe" "${args[@]}" "$@" .) >"$work/out" 2>"$work/err"
    status=$?
    sed -i 's/\r$//' "$work/out" "$work/err"
    return $status
}

case "$case" in
folder)
    printf '\xEF\xBB\xBF@echo off\r\ncall TABLES.BAT %%1 %%2 %%3 %%4  \r\ncall Sub\\Data.bat %%1 %%2 %%3 %%4\r\n' \
        >"$folder/commit_all.BAT"
    printf '\xEF\xBB\xBFsqlplus %%1/%%2@%%3 %%4 @Tables.SQL \r\n' >"$folder/tables.bat"
    mkdir "$folder/sub"
    printf 'sqlplus %%1/%%2@%%3 %%4 @SUB\\data_dept.sql\r\nsqlplus %%1/%%2@%%3 %%4 @sub\\DATA_EMP.sql\r\n' \
        >"$folder/sub/data.bat"
    printf 'record %s\r\nPROMPT Table created.\r\nexit\r\n' "$record" >"$folder/tables.sql"
    printf 'record %s\r\nPROMPT 4 rows created.\r\nexit\r\n' "$record" >"$folder/sub/data_dept.sql"
    printf 'record %s\r\nPROMPT 14 rows created.\r\nexit\r\n' "$record" >"$folder/sub/data_emp.sql"
    run
    status=$?
    [ "$status" = 0 ] || fail "status $status, not 0"
    [ "$(ran)" = "tables.sql data_dept.sql data_emp.sql " ] ||
        fail "ran: $(ran)"
    grep -qx '14 rows created.' "$work/out" || fail "no rows of the last script"
    grep -q '^3 scripts; took ' "$work/out" || fail "no summary"
    grep -q 'Completed: 3 scripts ran' "$folder/plusrun.log" || fail "no end in the log"
    ;;
stop)
    scripts s1.sql s2.sql s3.sql
    printf 'record %s\nexit\n' "$record" >"$folder/s1.sql"
    printf 'record %s\nprint ORA-01031: insufficient privileges\\n\nsleep 30000\nexit\n' \
        "$record" >"$folder/s2.sql"
    printf 'record %s\nexit\n' "$record" >"$folder/s3.sql"
    run
    status=$?
    [ "$status" = 1 ] || fail "status $status, not 1"
    [ "$(ran)" = "s1.sql s2.sql " ] || fail "ran: $(ran)"
    grep -q '^1 of 3 scripts, stopped by ORA-01031 in s2.sql; took ' "$work/out" ||
        fail "no summary"
    grep -q 'Stopped by ORA-01031 in s2.sql: 1 script not run' "$folder/plusrun.log" ||
        fail "no end in the log"
    ;;
ctrl-c)
    scripts s1.sql s2.sql s3.sql
    printf 'record %s\nexit\n' "$record" >"$folder/s1.sql"
    printf 'record %s\nwait-file %s\nPROMPT s2 ends\nexit\n' "$record" "$gate" >"$folder/s2.sql"
    printf 'record %s\nexit\n' "$record" >"$folder/s3.sql"
    (cd "$folder" && exec wine "$exe" "${args[@]}" .) >"$work/out" 2>"$work/err" &
    pid=$!
    wait_for '[ "$(ran)" = "s1.sql s2.sql " ]'
    kill -INT "$pid"
    wait_for 'grep -q "stopping after the current script" "$work/err"'
    touch "$work/gate"
    wait "$pid"
    status=$?
    sed -i 's/\r$//' "$work/out" "$work/err"
    [ "$status" = 130 ] || fail "status $status, not 130"
    [ "$(ran)" = "s1.sql s2.sql " ] || fail "ran: $(ran)"
    grep -qx 's2 ends' "$work/out" || fail "the script in progress did not run to its end"
    grep -q '^2 of 3 scripts, stopped by Ctrl-C; took ' "$work/out" || fail "no summary"
    ;;
password)
    scripts s1.sql
    printf 'password\nexit\n' >"$folder/s1.sql"
    export PLUSRUN_STANDIN_PASSWORD='ti ger"' PLUSRUN_STANDIN_ARGV_FILE
    PLUSRUN_STANDIN_ARGV_FILE=$(windows_path "$work/argv")
    export PLUSRUN_PASSWORD='ti ger"'
    args+=(--user scott)
    run
    status=$?
    [ "$status" = 0 ] || fail "status $status, not 0"
    grep -qx 'password: ti ger"' "$work/out" || fail "SQL*Plus did not read the password"
    grep -qx 'scott@ORCL' "$work/argv" || fail "no logon among the arguments"
    ! grep -q 'ti ger' "$work/argv" || fail "the password was an argument"
    # A wrong one is refused by SQL*Plus, and the load stops at the connection test.
    export PLUSRUN_PASSWORD=wrong
    run
    status=$?
    [ "$status" = 2 ] || fail "wrong password: status $status, not 2"
    grep -q 'ORA-01017' "$work/out" || fail "no ORA-01017"
    ;;
resume)
    scripts s1.sql s2.sql s3.sql
    printf 'record %s\nexit\n' "$record" >"$folder/s1.sql"
    printf 'record %s\nwait-file %s\nrecord %s\nexit\n' "$record" "$gate" "$record" \
        >"$folder/s2.sql"
    printf 'record %s\nexit\n' "$record" >"$folder/s3.sql"
    (cd "$folder" && exec wine "$exe" "${args[@]}" .) >"$work/out" 2>"$work/err" &
    pid=$!
    wait_for '[ "$(ran)" = "s1.sql s2.sql " ]'
    kill -KILL "$pid"
    wait "$pid" 2>/dev/null
    # SQL*Plus died with it: opening the gate lets no second record through. Under Wine the
    # job's processes end from 10 to over 60 seconds after the kill.
    wait_for '! ps -eo args | grep -qF "$(windows_path "$client")\\sqlplus.exe"' 240
    touch "$work/gate"
    run --resume
    status=$?
    [ "$status" = 0 ] || fail "resumed run: status $status"
    grep -qx 'Skipped: s1.sql' "$work/out" || fail "s1.sql not skipped"
    # s2.sql runs again from its start, s1.sql never again.
    [ "$(ran)" = "s1.sql s2.sql s2.sql s2.sql s3.sql " ] ||
        fail "ran: $(ran)"
    ;;
*)
    fail "no case $case"
    ;;
esac
echo "ok: $case"
