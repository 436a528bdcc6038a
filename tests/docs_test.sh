#!/usr/bin/env bash
# Every command that README.md, README.ru.md and the manual pages show is run as a user would type
# it, on the installed programs and sample lists, in a scratch folder of each document's own and
# in the document's order. It must end with status 0 (or 4 for --check, whose findings are no
# failure), and where the document shows what it prints, print exactly that.
#   tests/docs_test.sh SOURCE_DIR PREFIX
# In the READMEs a command is an indented line "$ COMMAND", followed by the lines it prints; in a
# manual page, each line of the examples between .nf and .fi.
set -uo pipefail
source_dir=$1
prefix=$(realpath "$2")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
commands=0

# "$ COMMAND" and "> LINE" records from a README's indented blocks.
readme_records() {
    awk '/^    \$ / { print "$ " substr($0, 7); inside = 1; next }
         inside && /^    / { print "> " substr($0, 5); next }
         { inside = 0 }' "$1"
}

# "$ COMMAND" records from a manual page's EXAMPLES.
manual_records() {
    zcat "$1" | awk '/^\.SH / { examples = ($2 == "EXAMPLES") }
                     examples && /^\.nf/ { inside = 1; next }
                     /^\.fi/ { inside = 0 }
                     inside { gsub(/\\-/, "-"); gsub(/\\e/, "\\"); print "$ " $0 }'
}

# Runs the records on standard input in a fresh folder named after DOCUMENT.
run_records() {
    local document=$1 work command="" expected="" record
    work=$scratch/$(basename "$document")
    mkdir "$work"
    check() {
        [ -n "$command" ] || return 0
        commands=$((commands + 1))
        # The documents name the installed files as a package places them.
        local typed=${command//\/usr\/share\/morvane/$prefix/share/morvane}
        (cd "$work" && PATH="$prefix/bin:$PATH" bash -c "$typed") >"$work/.out" 2>"$work/.err"
        local status=$?
        if ! { [ $status -eq 0 ] || { [ $status -eq 4 ] && [[ $command == *--check* ]]; }; }; then
            echo "FAIL: $document: '$command' ended with $status: $(cat "$work/.err")"
            failures=$((failures + 1))
        elif [ -n "$expected" ] && [ "$(cat "$work/.out")" != "${expected%$'\n'}" ]; then
            echo "FAIL: $document: '$command' prints otherwise than shown:"
            diff <(printf '%s' "$expected") "$work/.out" | sed 's/^/    /'
            failures=$((failures + 1))
        fi
    }
    while IFS= read -r record; do
        case $record in
        '$ '*) check; command=${record#\$ }; expected="" ;;
        '> '*) expected+="${record#> }"$'\n' ;;
        esac
    done
    check
}

for readme in README.md README.ru.md; do
    run_records "$readme" < <(readme_records "$source_dir/$readme")
done
for page in "$prefix"/share/man/man1/*.1.gz; do
    run_records "$(basename "$page")" < <(manual_records "$page")
done

[ "$commands" -gt 0 ] || { echo "FAIL: no command found in the documents"; failures=$((failures + 1)); }
[ "$failures" -eq 0 ] && echo "documents: all $commands commands run as shown"
exit $((failures > 0))
