#!/usr/bin/env bash
# Load benchmark: a recovered-data load of INSERT batches (200 MB over 50 scripts by
# default) goes into a private PostgreSQL server twice, once with `odbcrun --batch` and
# once with `psql -f` on the same statements (each batch ending in a commit), each into a
# fresh database and both over TCP to 127.0.0.1. Prints both times, their ratio (target:
# odbcrun/psql <= 1.0) and odbcrun's peak resident memory (target: under 100 MB). For
# reference it also times psql over the server's Unix socket, psql's own default. odbcrun
# loads with its defaults, which keep the journal file and record every batch in the journal
# table inside the batch's own transaction, and a second time with no journal at all
# (--no-journal), side by side with the first, to show what exactly-once costs (target: at
# most 3%). That cost is small beside the noise of
# a single load on a busy machine, so ODBCRUN_LOAD_JOURNAL_ROUNDS (2) more pairs of loads,
# without and with the journal in turn, follow into fresh databases, and the fastest load
# of each kind counts.
#
# Then the same rows side by side, each into a fresh database: odbcrun as above, odbcrun
# --merge-inserts, --jobs 2, both, both on four connections (for the peak RSS), COPY of the same rows
# from CSV (psql \copy, the protocol's bulk path), each time and time / COPY; and a plain
# libpq client that sends each batch with BEGIN and COMMIT in one round trip, the measure
# of odbcrun's own share (ratio odbcrun/libpq). ODBCRUN_LOAD_BATCH=1000 measures the most
# rows of one merged INSERT (odbcrun/core/fast/InsertMerge.h).
#
#   bench/odbcrun_load.sh BUILD_DIR     (./run bench passes build-release)
# Size: ODBCRUN_LOAD_MB (200), ODBCRUN_LOAD_SCRIPTS (50), ODBCRUN_LOAD_BATCH (statements
# per batch, 100).
set -euo pipefail

build=$(cd "${1:?usage: bench/odbcrun_load.sh BUILD_DIR}" && pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
megabytes=${ODBCRUN_LOAD_MB:-200}
scripts=${ODBCRUN_LOAD_SCRIPTS:-50}
per_batch=${ODBCRUN_LOAD_BATCH:-100}

odbcrun=$build/odbcrun/odbcrun
generator=$build/bench/odbcrun_load_generator
measure=$build/bench/odbcrun_load_measure
libpq_client=$build/bench/odbcrun_load_libpq
for tool in "$odbcrun" "$generator" "$measure" "$libpq_client"; do
    [ -x "$tool" ] || {
        echo "odbcrun_load: $tool is not built (configure with -DBUILD_BENCHMARKS=ON)" >&2
        exit 1
    }
done

work=$(mktemp -d /tmp/odbcrun-load.XXXXXX)
cleanup() {
    "$root/tests/support/pgserver" stop "$work/pg" >/dev/null 2>&1 || true
    rm -rf -- "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

echo "odbcrun_load: generating ${megabytes} MB of INSERT batches over ${scripts} scripts"
"$generator" "$work/data" "$megabytes" "$scripts" "$per_batch"
"$root/tests/support/pgserver" start "$work/pg" >/dev/null
. "$work/pg/env"

sql() { psql -X -q -v ON_ERROR_STOP=1 "$@" >/dev/null; }
for db in load_odbcrun load_odbcrun_nojournal load_psql load_psql_socket; do
    sql -d "$PGSERVER_TRUSTED_USER" -c "create database $db"
    sql -d "$db" -f "$work/data/schema.sql"
done

# measure's last line: "measure: wall <s> s, cpu <s> s, peak <kB> kB, exit <status>".
field() { awk -v n="$2" '/^measure:/ { print $n }' "$1" | tail -n 1; }

"$measure" "$odbcrun" --batch --error-log "" \
    --connect "DRIVER={SQL Server};SERVER=127.0.0.1;DATABASE=load_odbcrun;" \
    "$work/data/odbcrun/scripts.txt" >"$work/odbcrun.out" 2>"$work/odbcrun.err" || true
"$measure" "$odbcrun" --batch --error-log "" --no-journal \
    --connect "DRIVER={SQL Server};SERVER=127.0.0.1;DATABASE=load_odbcrun_nojournal;" \
    "$work/data/odbcrun/scripts.txt" >"$work/nojournal.out" 2>"$work/nojournal.err" || true
"$measure" psql -X -q -h 127.0.0.1 -d load_psql -f "$work/data/psql/all.sql" \
    >"$work/psql.out" 2>"$work/psql.err" || true
"$measure" psql -X -q -d load_psql_socket -f "$work/data/psql/all.sql" \
    >"$work/socket.out" 2>"$work/socket.err" || true

odbcrun_exit=$(field "$work/odbcrun.err" 12)
nojournal_exit=$(field "$work/nojournal.err" 12)
psql_exit=$(field "$work/psql.err" 12)
socket_exit=$(field "$work/socket.err" 12)
if [ "$odbcrun_exit" != 0 ] || [ "$nojournal_exit" != 0 ] || [ "$psql_exit" != 0 ] || [ "$socket_exit" != 0 ] ||
    grep -q ERROR "$work/psql.err" "$work/socket.err"; then
    echo "odbcrun_load: a load failed" >&2
    tail -n 5 "$work/odbcrun.out" "$work/odbcrun.err" "$work/nojournal.err" "$work/psql.err" "$work/socket.err" >&2
    exit 1
fi
count() {
    local total=0 table
    for table in $(psql -X -At -d "$1" -c "select relname from pg_stat_user_tables"); do
        total=$((total + $(psql -X -At -d "$1" -c "select count(*) from $table")))
    done
    echo "$total"
}
odbcrun_rows=$(count load_odbcrun)
nojournal_rows=$(count load_odbcrun_nojournal)
psql_rows=$(count load_psql)
socket_rows=$(count load_psql_socket)
if [ "$odbcrun_rows" != "$psql_rows" ] || [ "$odbcrun_rows" != "$socket_rows" ] ||
    [ "$nojournal_rows" != "$psql_rows" ]; then
    echo "odbcrun_load: odbcrun loaded $odbcrun_rows rows, psql $psql_rows and $socket_rows" >&2
    exit 1
fi

odbcrun_s=$(field "$work/odbcrun.err" 3)
nojournal_s=$(field "$work/nojournal.err" 3)
psql_s=$(field "$work/psql.err" 3)
socket_s=$(field "$work/socket.err" 3)
odbcrun_cpu=$(field "$work/odbcrun.err" 6)
nojournal_cpu=$(field "$work/nojournal.err" 6)
psql_cpu=$(field "$work/psql.err" 6)
odbcrun_kb=$(field "$work/odbcrun.err" 9)
batches=$(grep -c '^batch ' "$work/data/odbcrun/scripts.txt.journal" || true)

min() { awk -v a="$1" -v b="$2" 'BEGIN { print (a < b ? a : b) }'; }
on_s=$odbcrun_s on_cpu=$odbcrun_cpu off_s=$nojournal_s off_cpu=$nojournal_cpu
rounds=${ODBCRUN_LOAD_JOURNAL_ROUNDS:-2}
for ((round = 1; round <= rounds; round++)); do
    for mode in off on; do
        db=load_round_${mode}_$round
        sql -d "$PGSERVER_TRUSTED_USER" -c "create database $db"
        sql -d "$db" -f "$work/data/schema.sql"
        journal=()
        [ "$mode" = on ] || journal=(--no-journal)
        "$measure" "$odbcrun" --batch --error-log "" "${journal[@]}" \
            --connect "DRIVER={SQL Server};SERVER=127.0.0.1;DATABASE=$db;" \
            "$work/data/odbcrun/scripts.txt" >"$work/round.out" 2>"$work/round.err" || true
        if [ "$(field "$work/round.err" 12)" != 0 ]; then
            echo "odbcrun_load: a load of round $round failed" >&2
            tail -n 5 "$work/round.out" "$work/round.err" >&2
            exit 1
        fi
        sql -d "$PGSERVER_TRUSTED_USER" -c "drop database $db"
        if [ "$mode" = on ]; then
            on_s=$(min "$on_s" "$(field "$work/round.err" 3)")
            on_cpu=$(min "$on_cpu" "$(field "$work/round.err" 6)")
        else
            off_s=$(min "$off_s" "$(field "$work/round.err" 3)")
            off_cpu=$(min "$off_cpu" "$(field "$work/round.err" 6)")
        fi
    done
done

bytes=$(du -sb "$work/data/odbcrun" | cut -f1)
awk -v mb="$((bytes / 1048576))" -v n="$scripts" -v rows="$odbcrun_rows" -v o="$odbcrun_s" \
    -v p="$psql_s" -v s="$socket_s" -v oc="$odbcrun_cpu" -v pc="$psql_cpu" \
    -v kb="$odbcrun_kb" -v nj="$nojournal_s" -v njc="$nojournal_cpu" -v batches="$batches" -v rounds="$rounds" \
    -v on="$on_s" -v oncpu="$on_cpu" -v off="$off_s" -v offcpu="$off_cpu" 'BEGIN {
    printf "odbcrun_load: %d MB, %d scripts, %d rows\n", mb, n, rows
    printf "  odbcrun --batch      %8.2f s  (%.1f MB/s, client cpu %.2f s), peak RSS %.1f MB\n",
        o, mb / o, oc, kb / 1024
    printf "  odbcrun --no-journal %8.2f s  (client cpu %.2f s)\n", nj, njc
    printf "  journal file and table of %d batches, fastest of %d loads each: %.2f s against %.2f s without,\n",
        batches, rounds + 1, on, off
    printf "    wall %+.1f%%, client cpu %.2f s against %.2f s, %+.1f%% (target <= 3%%)\n",
        100 * (on - off) / off, oncpu, offcpu, 100 * (oncpu - offcpu) / offcpu
    printf "  psql -f              %8.2f s  (%.1f MB/s, client cpu %.2f s)\n", p, mb / p, pc
    printf "  psql -f, Unix socket %8.2f s  (reference)\n", s
    printf "  ratio odbcrun/psql %.2f (target <= 1.0); peak RSS target < 100 MB\n", o / p
}'

# The same rows side by side. Each load goes into a fresh database and must leave every row.
fresh_db() {
    sql -d "$PGSERVER_TRUSTED_USER" -c "create database $1"
    sql -d "$1" -f "$work/data/schema.sql"
}
side_names=() side_secs=() side_kbs=()
# side NAME DB COMMAND...: times one load into DB, checks its rows, keeps its figures.
side() {
    local name=$1 db=$2
    shift 2
    fresh_db "$db"
    "$measure" "$@" >"$work/side.out" 2>"$work/side.err" || true
    local rows
    rows=$(count "$db")
    if [ "$(field "$work/side.err" 12)" != 0 ] || [ "$rows" != "$psql_rows" ]; then
        echo "odbcrun_load: $name failed or loaded $rows rows of $psql_rows" >&2
        tail -n 5 "$work/side.out" "$work/side.err" >&2
        exit 1
    fi
    side_names+=("$name")
    side_secs+=("$(field "$work/side.err" 3)")
    side_kbs+=("$(field "$work/side.err" 9)")
    sql -d "$PGSERVER_TRUSTED_USER" -c "drop database $db"
}
odbcrun_side() {
    local name=$1 db=$2
    shift 2
    side "$name" "$db" "$odbcrun" --batch --error-log "" "$@" \
        --connect "DRIVER={SQL Server};SERVER=127.0.0.1;DATABASE=$db;" \
        "$work/data/odbcrun/scripts.txt"
}
odbcrun_side "odbcrun" side_default
odbcrun_side "odbcrun --merge-inserts" side_merged --merge-inserts
odbcrun_side "odbcrun --jobs 2" side_jobs --jobs 2
odbcrun_side "odbcrun --merge-inserts --jobs 2" side_both --merge-inserts --jobs 2
odbcrun_side "odbcrun --merge-inserts --jobs 4" side_four --merge-inserts --jobs 4
side "COPY (psql \\copy)" side_copy psql -X -q -h 127.0.0.1 -d side_copy -f "$work/data/copy/all.sql"
side "libpq, a round trip a batch" side_libpq "$libpq_client" "host=127.0.0.1 dbname=side_libpq" \
    "$work/data/odbcrun/scripts.txt"

copy_s=${side_secs[${#side_secs[@]} - 2]}
libpq_s=${side_secs[${#side_secs[@]} - 1]}
echo "  same rows, loaded as                   time     / COPY   peak RSS"
for i in "${!side_names[@]}"; do
    awk -v n="${side_names[$i]}" -v s="${side_secs[$i]}" -v c="$copy_s" -v kb="${side_kbs[$i]}" \
        'BEGIN { printf "  %-36s %7.2f s  %5.2fx  %6.1f MB\n", n, s, s / c, kb / 1024 }'
done
awk -v o="${side_secs[0]}" -v l="$libpq_s" \
    'BEGIN { printf "  ratio odbcrun/libpq %.2f (odbcrun'"'"'s own share of the load)\n", o / l }'
