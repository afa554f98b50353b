#!/bin/sh
# check_package.sh BUILD_DIR OUT_DIR: makes the Debian package of the build in BUILD_DIR
# (into OUT_DIR), checks what it holds, validates its menu entries and manual pages, and
# runs both programs from the package unpacked into a scratch root.
set -eu
build=$1
out=$2
rm -rf "$out"
mkdir -p "$out"
cpack --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 || {
    cat "$out/cpack.log"
    exit 1
}
set -- "$out"/recovery-loaders_*.deb
[ $# = 1 ] && [ -f "$1" ] || {
    echo "expected one recovery-loaders_<version>_<arch>.deb in $out, found: $*"
    exit 1
}
deb=$1
echo "package: $(basename "$deb")"

fail=0
problem() {
    echo "FAIL: $*"
    fail=1
}

# The control fields the package promises.
control=$(dpkg-deb -f "$deb")
for field in 'Package: recovery-loaders' 'Recommends: tdsodbc' 'Depends: .*libqt6widgets6' \
    'Depends: .*libodbc' 'Maintainer: .*<.*@.*>' 'Description: .'; do
    echo "$control" | grep -q "^$field" || problem "control has no line matching '$field'"
done

# Exactly the installed files below, besides folders.
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\./||' | sort >"$out/contents"
sort >"$out/expected" <<'LIST'
usr/bin/odbcrun
usr/bin/plusrun
usr/share/applications/odbcrun.desktop
usr/share/applications/plusrun.desktop
usr/share/bash-completion/completions/odbcrun
usr/share/bash-completion/completions/plusrun
usr/share/doc/recovery-loaders/changelog.gz
usr/share/doc/recovery-loaders/copyright
usr/share/icons/hicolor/scalable/apps/odbcrun.svg
usr/share/icons/hicolor/scalable/apps/plusrun.svg
usr/share/man/man1/odbcrun.1.gz
usr/share/man/man1/plusrun.1.gz
LIST
if ! diff -u "$out/expected" "$out/contents"; then
    problem "the package's files differ from the list above (- expected, + in the package)"
fi

root=$out/root
dpkg -x "$deb" "$root"

for entry in "$root"/usr/share/applications/*.desktop; do
    report=$(desktop-file-validate "$entry" 2>&1) || problem "desktop-file-validate failed"
    [ -z "$report" ] || problem "desktop-file-validate on $(basename "$entry"): $report"
done
for page in "$root"/usr/share/man/man1/*.1.gz; do
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null) ||
        problem "man failed on $(basename "$page")"
    [ -z "$warnings" ] || problem "man --warnings on $(basename "$page"): $warnings"
done

version=$("$root/usr/bin/odbcrun" --version) || problem "odbcrun --version failed"
echo "odbcrun --version: $version"
case $version in
"odbcrun "[0-9]*) ;;
*) problem "odbcrun --version printed '$version'" ;;
esac
help=$("$root/usr/bin/plusrun" --help) || problem "plusrun --help failed"
case $help in
*"plusrun --batch"*) ;;
*) problem "plusrun --help printed no usage: $help" ;;
esac

[ $fail = 0 ] && echo "package checked: $(wc -l <"$out/contents") files"
exit $fail
