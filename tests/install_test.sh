#!/usr/bin/env bash
# Checks the tree that `cmake --install` made: every file where a distribution expects it and
# nothing else, the desktop entry and metadata valid and pointing at what is installed, one
# version everywhere, manual pages that format cleanly and name every option, and the shell
# completion.
#   tests/install_test.sh PREFIX WITH_WINDOW(ON|OFF)
set -uo pipefail
prefix=$1
with_window=$2
id=io.github.morvane.Morvane
failures=0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

expected=(
    bin/morvane-cli
    share/morvane/samples/fams.txt
    share/morvane/samples/names.txt
    share/morvane/samples/otch.txt
    share/man/man1/morvane-cli.1.gz
    share/bash-completion/completions/morvane-cli
    share/doc/morvane/README.md
    share/doc/morvane/README.ru.md
    share/doc/morvane/changelog.gz
    share/doc/morvane/copyright
)
if [ "$with_window" = ON ]; then
    expected+=(
        bin/morvane
        "share/applications/$id.desktop"
        "share/icons/hicolor/scalable/apps/$id.svg"
        "share/metainfo/$id.metainfo.xml"
        share/man/man1/morvane.1.gz
    )
fi

# The tree holds exactly these files.
actual=$(cd "$prefix" && find . -type f -o -type l | sed 's|^\./||' | sort)
wanted=$(printf '%s\n' "${expected[@]}" | sort)
if [ "$actual" != "$wanted" ]; then
    fail "the installed files differ from the expected ones:"
    diff <(echo "$wanted") <(echo "$actual") | sed 's/^/    /'
fi
for program in bin/morvane-cli bin/morvane; do
    [ -e "$prefix/$program" ] && { [ -x "$prefix/$program" ] || fail "$program is not executable"; }
done

# One version everywhere: the program, the manual pages and the metadata.
version=$("$prefix/bin/morvane-cli" --version | grep -oE '[0-9]+(\.[0-9]+)+' | head -1)
[ -n "$version" ] || fail "morvane-cli --version prints no version"
zgrep -q "\"Morvane $version\"" "$prefix/share/man/man1/morvane-cli.1.gz" || fail "morvane-cli.1 does not carry version $version"
# The changelog is the release notes: its newest entry is this version, of the metadata's date.
changelog=$prefix/share/doc/morvane/changelog.gz
zcat "$changelog" | sed -n 1p | grep -q "^morvane ($version) " || fail "the changelog's newest entry is not version $version"

if [ "$with_window" = ON ]; then
    desktop=$prefix/share/applications/$id.desktop
    metainfo=$prefix/share/metainfo/$id.metainfo.xml
    if command -v desktop-file-validate >/dev/null; then
        desktop-file-validate "$desktop" || fail "desktop-file-validate rejects $id.desktop"
    else
        echo "desktop-file-validate is not installed: the desktop entry is not validated"
    fi
    if command -v appstreamcli >/dev/null; then
        # Pedantic: nothing beyond the note on the capitals of the reverse-DNS id, which the
        # desktop entry's name shares and which cannot change without losing its users' settings.
        notes=$(appstreamcli validate --pedantic --no-net "$metainfo" | grep -E '^[EWIP]:' |
            grep -v 'cid-contains-uppercase-letter')
        [ -z "$notes" ] || fail "appstreamcli validate --pedantic notes on $id.metainfo.xml: $notes"
    else
        echo "appstreamcli is not installed: the metadata are not validated"
    fi
    exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
    [ -x "$prefix/bin/$exec_name" ] || fail "Exec=$exec_name is not an installed program"
    icon=$(sed -n 's/^Icon=//p' "$desktop")
    [ -f "$prefix/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "Icon=$icon is not an installed icon"
    grep -q '^Name\[ru\]=' "$desktop" || fail "the desktop entry has no Name[ru]"
    grep -q '^Comment\[ru\]=' "$desktop" || fail "the desktop entry has no Comment[ru]"
    # The window's class, which the installed window test holds to the window itself.
    grep -q '^StartupWMClass=.' "$desktop" || fail "the desktop entry has no StartupWMClass"
    grep -q '^StartupNotify=true$' "$desktop" || fail "the desktop entry does not ask for startup notification"
    grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
        fail "the metadata do not launch $id.desktop"
    grep -q "<release version=\"$version\"" "$metainfo" || fail "the metadata do not carry version $version"
    zgrep -q "\"Morvane $version\"" "$prefix/share/man/man1/morvane.1.gz" || fail "morvane.1 does not carry version $version"
    release_date=$(sed -n "s/.*<release version=\"$version\" date=\"\([0-9-]*\)\".*/\1/p" "$metainfo")
    changelog_date=$(zcat "$changelog" | sed -n '0,/^ -- .*  /s/^ -- .*  //p')
    [ "$(date -u -d "$changelog_date" +%F)" = "$release_date" ] ||
        fail "the changelog's release is of $changelog_date, the metadata's of $release_date"
    command -v xmllint >/dev/null && { xmllint --noout "$prefix/share/icons/hicolor/scalable/apps/$icon.svg" ||
        fail "the icon is not well-formed XML"; }
fi

# The manual pages format without a warning, and the command line's page names every option
# that its help lists.
if command -v groff >/dev/null; then
    for page in "$prefix"/share/man/man1/*.1.gz; do
        warnings=$(zcat "$page" | groff -man -ww -z -Tutf8 2>&1)
        [ -z "$warnings" ] || fail "$(basename "$page") formats with warnings: $warnings"
    done
fi
page=$(zcat "$prefix/share/man/man1/morvane-cli.1.gz")
for option in $("$prefix/bin/morvane-cli" --help | grep -oE '(^|[ ,])--?[a-zA-Z][-a-zA-Z0-9]*' | tr -d ' ,' | sort -u); do
    grep -qF -- "${option//-/\\-}" <<<"$page" || fail "morvane-cli.1 does not document $option"
done
"$prefix/bin/morvane-cli" --help | grep -q 'Exit status' && for status in 0 1 2 4; do
    grep -q "^\.B $status\$" <<<"$page" || fail "morvane-cli.1 does not document exit status $status"
done

# The completion: what it offers after each command line (the cursor at its end).
# shellcheck source=/dev/null
source "$prefix/share/bash-completion/completions/morvane-cli"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/lists" "$scratch/lines"
touch "$scratch/lists.txt"
cd "$scratch" || exit 1
completion_cases=(
    # the words typed, the last one under the cursor | what is offered
    "morvane-cli --j                  |--json"
    "morvane-cli --q                  |--quiet"
    "morvane-cli --enc                |--encoding"
    "morvane-cli --encoding u         |utf-8"
    "morvane-cli --encoding ''        |auto koi8-r utf-8 windows-1251"
    "morvane-cli --encoding = k       |koi8-r"
    "morvane-cli --encoding =         |auto koi8-r utf-8 windows-1251"
    "morvane-cli --dir li             |lines lists"
    "morvane-cli -d lis               |lists"
    "morvane-cli --dir = lis          |lists"
    "morvane-cli --dir lists --no     |--no-lists"
    "morvane-cli --export li          |lines lists lists.txt"
    "morvane-cli --exp                |--export"
    "morvane-cli --tar                |--target"
    "morvane-cli --target ''          |"
    "morvane-cli --check -            |--check --dir --encoding --export --help --json --no-lists --quiet --score --target --version -V -d -h -q"
    "morvane-cli --version ''         |"
)
for case in "${completion_cases[@]}"; do
    typed=${case%%|*}
    typed=${typed%"${typed##*[! ]}"}
    offered=${case#*|}
    eval "COMP_WORDS=($typed)"
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _morvane_cli
    got=$(printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | xargs)
    [ "$got" = "$offered" ] || fail "completion of '$typed' offers '$got', not '$offered'"
done

[ "$failures" -eq 0 ] && echo "install tree: all checks passed"
exit $((failures > 0))
