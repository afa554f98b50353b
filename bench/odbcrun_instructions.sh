#!/usr/bin/env bash
# Client instructions benchmark: odbcrun --batch loads a small recovered-data load (INSERT
# batches, as the load benchmark writes them) into a private PostgreSQL server under
# callgrind, which counts the instructions the client executes (odbcrun, the driver manager
# and the driver), not seconds: the figure is the same on a busy machine, so two builds can
# be compared where wall times would drown in noise. Prints the total for the default load,
# for --merge-inserts and for --no-journal, and the functions of odbcrun's own code that cost
# the most (inclusive), where the client's time goes.
#
#   bench/odbcrun_instructions.sh BUILD_DIR     (./run bench passes build-release)
# Size: ODBCRUN_INSTRUCTIONS_MB (4), in 4 scripts of 100 statements a batch.
# ODBCRUN_INSTRUCTIONS_KEEP=1 keeps the work folder and its callgrind files for callgrind_annotate.
set -euo pipefail

build=$(cd "${1:?usage: bench/odbcrun_instructions.sh BUILD_DIR}" && pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
megabytes=${ODBCRUN_INSTRUCTIONS_MB:-4}

odbcrun=$build/odbcrun/odbcrun
generator=$build/bench/odbcrun_load_generator
for tool in "$odbcrun" "$generator"; do
    [ -x "$tool" ] || {
        echo "odbcrun_instructions: $tool is not built (configure with -DBUILD_BENCHMARKS=ON)" >&2
        exit 1
    }
done
command -v valgrind >/dev/null || {
    echo "odbcrun_instructions: valgrind is not installed" >&2
    exit 1
}

work=$(mktemp -d /tmp/odbcrun-instructions.XXXXXX)
cleanup() {
    "$root/tests/support/pgserver" stop "$work/pg" >/dev/null 2>&1 || true
    [ -n "${ODBCRUN_INSTRUCTIONS_KEEP:-}" ] || rm -rf -- "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

"$generator" "$work/data" "$megabytes" 4 100 >/dev/null
"$root/tests/support/pgserver" start "$work/pg" >/dev/null
. "$work/pg/env"
sql() { psql -X -q -v ON_ERROR_STOP=1 "$@" >/dev/null; }

echo "odbcrun_instructions: $megabytes MB of INSERT batches in 4 scripts, client instructions"
# count NAME OPTIONS...: one load into a fresh database under callgrind.
count() {
    local name=$1 db=bench_$2
    shift 2
    sql -d "$PGSERVER_TRUSTED_USER" -c "create database $db"
    sql -d "$db" -f "$work/data/schema.sql"
    rm -f "$work/data/odbcrun/scripts.txt.journal"
    valgrind --tool=callgrind --callgrind-out-file="$work/$db.out" -q \
        "$odbcrun" --batch --error-log "" "$@" \
        --connect "DRIVER={SQL Server};SERVER=127.0.0.1;DATABASE=$db;" \
        "$work/data/odbcrun/scripts.txt" >"$work/$db.log" 2>&1 || {
        echo "odbcrun_instructions: $name failed" >&2
        tail -n 5 "$work/$db.log" >&2
        exit 1
    }
    local total
    total=$(callgrind_annotate "$work/$db.out" 2>/dev/null |
        awk '/PROGRAM TOTALS/ && !done { gsub(",", "", $1); print $1; done = 1 }')
    printf "  %-26s %'15d instructions\n" "$name" "$total"
}
count "odbcrun --batch" default
count "odbcrun --merge-inserts" merged --merge-inserts
count "odbcrun --no-journal" nojournal --no-journal
echo "  by object, exclusive, default load:"
callgrind_annotate --threshold=100 "$work/bench_default.out" 2>/dev/null |
    awk '/\[.*\]$/ { n = $1; gsub(",", "", n); o = $NF; gsub(/^\[|\]$/, "", o);
        sub(/.*\//, "", o); sum[o] += n }
        END { for (o in sum) printf "    %15d  %s\n", sum[o], o }' | sort -rn | head -n 8 || true
echo "  odbcrun's own functions, inclusive, default load:"
# Whole lines are read, so no stage of the pipe ends early; the names lose their arguments.
callgrind_annotate --inclusive=yes "$work/bench_default.out" 2>/dev/null |
    awk '/odbcrun::|common::/ && n < 14 { gsub(/\([0-9.]+%\)/, ""); sub(/\?\?\?:/, "");
        sub(/\(.*/, ""); print "    " $0; n++ }'
