#!/usr/bin/env bash
# The demo: loads the sample recovery folder examples/odbcrun into a throwaway PostgreSQL
# server (psqlODBC registered as "SQL Server") with the batch mode of odbcrun, then shows
# the rows, the error log and the loaded tables, and stops the server.
#
#   examples/demo.sh BUILD_DIR      (./run demo passes its build folder)
set -euo pipefail

build=${1:?usage: examples/demo.sh BUILD_DIR}
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$build" && pwd)
odbcrun=$build/odbcrun/odbcrun
pgserver=$root/tests/support/pgserver
[ -x "$odbcrun" ] || {
    echo "demo: $odbcrun is not built" >&2
    exit 1
}

work=$(mktemp -d /tmp/odbcrun-demo.XXXXXX)
server=$work/pg
cleanup() {
    "$pgserver" stop "$server" >/dev/null 2>&1 || true
    rm -rf -- "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

echo "== starting a throwaway PostgreSQL server"
"$pgserver" start "$server"
# PGPORT, PGHOST and ODBCSYSINI (the private odbcinst.ini) for odbcrun and psql.
. "$server/env"

cp -R "$root/examples/odbcrun" "$work/recovery"
cd "$work"

echo
echo "== the sample recovery folder: recovery/scripts.txt lists"
sed 's/\r$//; s/^/   /' recovery/scripts.txt
echo
echo "\$ odbcrun --batch --server 127.0.0.1 recovery/scripts.txt"
set +e
"$odbcrun" --batch --server 127.0.0.1 recovery/scripts.txt
status=$?
set -e
echo "(exit status $status: 0 all loaded, 3 completed but some statements failed or entries were missing)"

echo
echo "== the error log qld_error.log (UTF-16; shown here as UTF-8)"
if [ -f qld_error.log ]; then
    iconv -f UTF-16 -t UTF-8 qld_error.log | sed 's/\r$//'
else
    echo "(no failures, no log)"
fi

echo
echo "== the loaded tables"
psql -X -q -d "$PGSERVER_TRUSTED_USER" \
    -c 'select * from customers order by id' \
    -c 'select * from orders order by id' \
    -c 'select count(*) as order_lines from order_lines'

echo "== stopping the server"
# The sample fails on purpose: a completed run with failures (3) is the demo working.
[ "$status" -eq 0 ] || [ "$status" -eq 3 ]
