#!/usr/bin/env bash
# completion_test.sh SOURCE_DIR BIN_DIR...: completes odbcrun's and plusrun's command
# lines with the completion scripts in SOURCE_DIR and the programs built in BIN_DIR.
set -u
completions=$1
shift
for dir in "$@"; do PATH=$dir:$PATH; done
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"
mkdir -p "recovery folder" client
touch scripts.txt single.SQL notes.log "recovery folder/COMMIT_ALL.bat"
export LOADER_PASSWORD=x

source "$completions/odbcrun.bash-completion"
source "$completions/plusrun.bash-completion"

fail=0
# complete EXPECTED WORD...: the completions of the last word, sorted, joined by '|'.
expect() {
    local expected=$1
    shift
    COMP_WORDS=("$@")
    COMP_CWORD=$(($# - 1))
    COMPREPLY=()
    "_$1"
    local got
    got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | paste -sd '|')
    if [ "$got" != "$expected" ]; then
        echo "FAIL: $* <TAB> gave '$got', expected '$expected'"
        fail=1
    fi
}

expect "--batch" odbcrun --ba
expect "--data-file|--database|--dry-run" odbcrun --batch --d
expect "--stop-on-error" odbcrun --batch --st
expect "--client-dir" plusrun --batch --cl
expect "--password-env" plusrun --batch --user u --pa
# The list file, a single script or a folder; not the other files.
expect "client|recovery folder|scripts.txt|single.SQL" odbcrun --batch ""
expect "recovery folder" odbcrun --batch rec
# plusrun takes folders only.
expect "client|recovery folder" plusrun --batch --database ORCL ""
expect "client" plusrun --batch --client-dir c
# Values that name things on the server: nothing offered.
expect "" odbcrun --batch --server ""
expect "" plusrun --batch --database ""
expect "LOADER_PASSWORD" odbcrun --batch --user u --password-env LOADER_P
expect "notes.log" odbcrun --batch --error-log no

[ $fail = 0 ] && echo "completion checked"
exit $fail
