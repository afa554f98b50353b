#!/usr/bin/env bash
# odbcrun.exe --batch under Wine, through Wine's odbc32 to the host's unixODBC, psqlODBC and
# the private PostgreSQL server, each case in a database of its own:
#   load     the sample folder from a folder whose name is outside the ANSI code page
#   ctrl-c   the first Ctrl-C stops after the batch in progress
#   resume   a killed run resumes where it stopped and loads every row once
#   two-runs a second run of a list that another run loads is refused: the journal is locked
#   rerun    --rerun-log runs the repaired error log, keeps the old one as .1, loads once
# usage: odbcrun_batch.sh ODBCRUN_EXE PGSERVER_DIR EXAMPLE_FOLDER CASE
set -uo pipefail
exe=$1 pgdir=$2 example=$3 case=$4
# unixODBC and libpq read these from the environment wine starts with; set from inside the
# .exe they wouldn't reach them.
. "$pgdir/env"
export WINEDEBUG=-all
work=$(mktemp -d)
trap 'rm -rf "$work"; dropdb --if-exists -h "$PGHOST" "$db" 2>/dev/null' EXIT
db="win_${case//-/_}_$$"
createdb -h "$PGHOST" "$db" || exit 1
folder="$work/Zoë – ✓"
mkdir -p "$folder"

fail() {
    echo "FAIL: $*" >&2
    echo "--- stdout" >&2; cat "$work/out" >&2 2>/dev/null
    echo "--- stderr" >&2; cat "$work/err" >&2 2>/dev/null
    exit 1
}
sql() { psql -h "$PGHOST" -d "$db" -Atc "$1"; }
# Waits up to 60 s for a condition.
wait_for() {
    local deadline=$((SECONDS + 60))
    until eval "$1"; do
        ((SECONDS < deadline)) || fail "waited in vain for: $1"
        sleep 0.1
    done
}
# Starts odbcrun.exe in the folder in the background, its process id in pid.
start() {
    (cd "$folder" && exec wine "$exe" --batch --connect "DRIVER={SQL Server};SERVER=127.0.0.1;DATABASE=$db;" "$@") \
        >"$work/out" 2>"$work/err" &
    pid=$!
}
# Runs odbcrun.exe in the folder; its output's lines end in CR LF, as Windows' text do.
run() {
    local status
    start "$@"
    wait "$pid"
    status=$?
    sed -i 's/\r$//' "$work/out" "$work/err"
    return $status
}

case "$case" in
load)
    cp "$example"/* "$folder/"
    run scripts.txt
    status=$?
    [ "$status" = 3 ] || fail "status $status, not 3 (failed statements)"
    [ "$(sql 'select count(*) from customers')" = 4 ] || fail "customers not loaded"
    grep -qx '01_schema.sql: 3 batches done, 0 failed' "$work/out" || fail "no line for 01_schema.sql"
    grep -qx "File not found: '04_invoices.sql'" "$work/out" || fail "missing entry not told"
    grep -q '^Completed: 8 batches done, 2 failed, in 5 entries; 1 not found' "$work/out" ||
        fail "no end line"
    # The error log is UTF-16 with its byte-order mark, in the folder with the UTF-8 name.
    [ "$(head -c 2 "$folder/qld_error.log" | od -An -tx1 | tr -d ' ')" = fffe ] ||
        fail "no UTF-16 error log in $folder"
    grep -q '^entry 0 01_schema.sql' "$folder/scripts.txt.journal" || fail "no journal"
    ;;
ctrl-c)
    printf 'insert into t values (1)\ngo\nselect pg_sleep(3)\ngo\ninsert into t values (2)\ngo\n' \
        >"$folder/slow.sql"
    sql 'create table t (n int)' >/dev/null
    start slow.sql
    wait_for '[ "$(sql "select count(*) from t")" = 1 ]'
    kill -INT "$pid"
    wait "$pid"
    status=$?
    sed -i 's/\r$//' "$work/out"
    [ "$status" = 130 ] || fail "status $status, not 130"
    grep -q '^Stopped by you' "$work/out" || fail "no stop told"
    [ "$(sql 'select count(*) from t')" = 1 ] || fail "the batch after the stop ran"
    ;;
resume)
    {
        echo 'insert into t values (1)'
        echo go
        echo 'select pg_sleep(4)'
        echo go
        echo 'insert into t values (2)'
        echo go
    } >"$folder/slow.sql"
    sql 'create table t (n int)' >/dev/null
    start slow.sql
    wait_for 'grep -q "^batch 0 1 " "$folder/slow.sql.journal" 2>/dev/null'
    kill -KILL "$pid"
    wait "$pid" 2>/dev/null
    run --resume slow.sql
    status=$?
    [ "$status" = 0 ] || fail "resumed run: status $status"
    [ "$(sql 'select string_agg(n::text, $$,$$ order by n) from t')" = 1,2 ] ||
        fail "rows after the resume: $(sql 'select string_agg(n::text, $$,$$) from t')"
    ;;
two-runs)
    printf 'insert into t values (1)\ngo\nselect pg_sleep(30)\ngo\n' >"$folder/slow.sql"
    sql 'create table t (n int)' >/dev/null
    start slow.sql
    first=$pid
    wait_for 'grep -q "^batch 0 1 " "$folder/slow.sql.journal" 2>/dev/null'
    run slow.sql
    status=$?
    kill -KILL "$first"
    wait "$first" 2>/dev/null
    [ "$status" = 2 ] || fail "second run: status $status, not 2"
    grep -q "slow.sql.journal is held by another run of the list; one run at a time loads a list" \
        "$work/err" || fail "the refusal doesn't say why"
    [ "$(sql 'select count(*) from t')" = 1 ] || fail "the second run sent a batch"
    ;;
rerun)
    printf 'insert into t values (1)\ngo\ninsert into u values (2)\ngo\n' >"$folder/two.sql"
    sql 'create table t (n int)' >/dev/null
    run two.sql
    status=$?
    [ "$status" = 3 ] || fail "load: status $status, not 3"
    sql 'create table u (n int)' >/dev/null
    run --rerun-log qld_error.log
    status=$?
    [ "$status" = 0 ] || fail "rerun: status $status, not 0"
    grep -q '^Rerun: 1 done, 0 still failing of 1 records' "$work/out" || fail "no rerun line"
    [ -f "$folder/qld_error.log.1" ] || fail "the old log was not kept as qld_error.log.1"
    [ "$(sql 'select count(*) from t')/$(sql 'select count(*) from u')" = 1/1 ] ||
        fail "rows: t $(sql 'select count(*) from t'), u $(sql 'select count(*) from u')"
    ;;
*)
    fail "no case $case"
    ;;
esac
echo "ok: $case"
