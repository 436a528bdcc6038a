#!/usr/bin/env bash
# Makes the packages of a build and tries them as a user would: the .deb checked by lintian, which
# must find no error, no warning and no missing hardening (the build configured with
# -DMORVANE_DEBIAN_BUILD_FLAGS=ON, as ./test.sh does), then unpacked into a scratch root with
# dpkg-deb, its morvane-cli asked for its version and run on the packaged samples; the .tar.gz
# holds the same files.
#   tests/package_test.sh BUILD_DIR
set -euo pipefail
build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
rm -rf "$build/packages"
(cd "$build" && cpack >"$scratch/cpack.log" 2>&1) || { cat "$scratch/cpack.log"; exit 1; }
deb=$(echo "$build"/packages/morvane_*.deb)
tgz=$(echo "$build"/packages/morvane-*.tar.gz)
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# Info tags are printed for the record; an error, a warning or a hardening tag fails. Left as
# they are: .comment in the programs (CPack strips as plain strip does) and the sample lists
# taken for documentation by their .txt (they are the data the window starts from).
if ! command -v lintian >/dev/null; then
    fail "lintian is not installed (scripts/install-deps.sh --tests installs it)"
else
    # lintian's own status is not 0 where it has findings: those are read from what it prints.
    lintian --display-info "$deb" >"$scratch/lintian" 2>&1 || true
    cat "$scratch/lintian"
    if grep -qE '^[EW]: ' "$scratch/lintian"; then
        fail "lintian finds errors or warnings in $(basename "$deb")"
    fi
    if grep -qE '^.: [^ ]+: hardening-no-' "$scratch/lintian"; then
        fail "the programs lack Debian's hardening: configure with -DMORVANE_DEBIAN_BUILD_FLAGS=ON"
    fi
fi

depends=$(dpkg-deb -f "$deb" Depends)
[[ $depends == *fonts-liberation2* ]] || fail "the package does not depend on fonts-liberation2: $depends"
[[ $depends == *libstdc++6* ]] || fail "the shared libraries' packages are missing from the dependencies: $depends"

root=$scratch/root
dpkg-deb -x "$deb" "$root"
cli=$root/usr/bin/morvane-cli
version=$("$cli" --version)
[[ $version == "morvane-cli $(dpkg-deb -f "$deb" Version)" ]] || fail "--version says '$version', the package $(dpkg-deb -f "$deb" Version)"
for program in "$root"/usr/bin/*; do
    missing=$(ldd "$program" | grep 'not found' || true)
    [ -z "$missing" ] || fail "$(basename "$program") lacks libraries: $missing"
done

mkdir "$scratch/lists"
cp "$root"/usr/share/morvane/samples/*.txt "$scratch/lists/"
"$cli" -q --dir "$scratch/lists" >"$scratch/summary" || fail "the packaged morvane-cli's search ended with $?"
grep -qE '^Найдено соответствий: [1-9][0-9]*$' "$scratch/summary" || fail "no matches in the summary: $(cat "$scratch/summary")"
tail -c 16 "$scratch/lists/out/index.html" | grep -q '</body></html>' || fail "the search wrote no whole index page"

# The archive holds what the package holds, under a folder of its own instead of /usr.
in_deb=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./usr/||' | sort)
in_tgz=$(tar tzf "$tgz" | grep -v '/$' | sed 's|^[^/]*/||' | sort)
[ "$in_deb" = "$in_tgz" ] || {
    fail "the archive and the package hold different files:"
    diff <(echo "$in_deb") <(echo "$in_tgz") | sed 's/^/    /'
}

[ "$failures" -eq 0 ] && echo "packages: $(basename "$deb") and $(basename "$tgz") pass"
exit $((failures > 0))
