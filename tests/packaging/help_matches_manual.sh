#!/bin/sh
# help_matches_manual.sh PROGRAM MANPAGE: the long options PROGRAM --help names and the
# ones its manual page's roff source names must be the same set.
set -eu
program=$1
manual=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

"$program" --help | grep -o -- '--[a-z][a-z-]*' | sort -u >"$scratch/help"
# roff writes a minus as \-.
sed 's/\\-/-/g' "$manual" | grep -o -- '--[a-z][a-z-]*' | sort -u >"$scratch/manual"

for side in help manual; do
    if [ "$(wc -l <"$scratch/$side")" -lt 3 ]; then
        echo "too few options found in the $side text; is the pattern still right?" >&2
        cat "$scratch/$side" >&2
        exit 1
    fi
done
status=0
missing=$(comm -23 "$scratch/help" "$scratch/manual")
if [ -n "$missing" ]; then
    echo "in --help but not in the manual:" $missing
    status=1
fi
extra=$(comm -13 "$scratch/help" "$scratch/manual")
if [ -n "$extra" ]; then
    echo "in the manual but not in --help:" $extra
    status=1
fi
[ $status = 1 ] || echo "$(basename "$program"): $(wc -l <"$scratch/help") options, the same in --help and the manual"
exit $status
