#!/usr/bin/env bash
# Runs the search engine (morvane-cli, the whole process) and the plain reference loop side by
# side on realistic lists of several sizes and shapes, lists off and on, and prints one table.
# Shapes: S, M, L, XL; "long-tails" (every patronymic followed by 250 spaces) and "all-cut"
# (70, 70 and 150 spaces after the entries of the three lists), both of 250 x 321 x 132 names, so
# that the Combinations reach past the 255-byte cut; "capacity" (three lists of 100,001) and
# "million" (three of 1,000,000), lists off only; "varied" (three lists of 100,001 realistic names
# made another way, by bench/vary_lists.py), lists off only; "random" (three lists of 100,001
# strings of 8 to 20 random Cyrillic letters, nearly every one with sums of its own), lists off only.
# Then loading a million-entry list, the window, the calculator over a million lines, the export
# against the pages, and other targets.
# Usage: bench/run.sh [WORKDIR]   (default: /tmp/morvane-bench; L with the lists on writes 2.6 GB)
# The reference runs where it finishes in minutes: lists off up to L (2e9 combinations, about
# 2.5 minutes), lists on up to M (every match opens and closes its page). Change the limits with
# REFERENCE_LIMIT=N and REFERENCE_ON_LIMIT=N (combinations); run some of the sizes only with
# SIZES="NAME ..." (SIZES=none: none of them), and some of the parts after them only with
# PARTS="load window score export targets memory".
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh time

build=build/bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMORVANE_BUILD_TESTS=OFF -DMORVANE_BUILD_BENCH=ON >/dev/null
cmake --build "$build" >/dev/null
cli="$build/bin/morvane-cli"
tool="$build/bench/morvane-bench"
window="$build/bench/morvane-bench-window"
work="${1:-/tmp/morvane-bench}"
limit="${REFERENCE_LIMIT:-2000000000}"
onLimit="${REFERENCE_ON_LIMIT:-60000000}"
mkdir -p "$work"

# Engine times are the best of three whole morvane-cli processes; the reference runs once.
# Wall seconds (of the whole process), peak resident kilobytes and CPU seconds (user + system)
# of one command, as "seconds kb cpu": on a shared machine the CPU time is the fairer figure.
measure() {
    local start end
    start=$(date +%s%N)
    /usr/bin/time -f "%M %U %S" -o "$work/time" "$@" >"$work/stdout" 2>"$work/stderr"
    end=$(date +%s%N)
    echo "$(awk -v ns=$((end - start)) 'BEGIN { printf "%.3f", ns / 1e9 }')" \
         "$(awk '{ printf "%d %.2f", $1, $2 + $3 }' "$work/time")"
}
matches() { sed -n 's/^Найдено соответствий: //p' "$work/stdout"; }
wanted() { [ -z "${PARTS:-}" ] || [[ " $PARTS " == *" $1 "* ]]; }
# The best wall and the best CPU seconds of three runs of morvane-cli over DIR, each into a fresh
# out/, with the matches and the peak megabytes, as "seconds cpu matches mb".
bestOfThree() {
    local dir=$1 seconds=999 cpu=999 kb=0 s k c
    shift
    for attempt in 1 2 3; do
        rm -rf "$dir/out"; sync
        read -r s k c < <(measure "$cli" --dir "$dir" "$@")
        if awk -v a="$s" -v b="$seconds" 'BEGIN { exit !(a < b) }'; then seconds=$s; fi
        if awk -v a="$c" -v b="$cpu" 'BEGIN { exit !(a < b) }'; then cpu=$c; fi
        kb=$(( k > kb ? k : kb ))
    done
    echo "$seconds $cpu $(matches) $(( kb / 1024 ))"
}

printf '%-10s %-5s %-10s %14s %10s %10s %12s %12s %10s %13s %10s %12s\n' size lists combos matches "engine s" "engine cpu" \
    "engine ns/c" "engine MB" "ref s" "ref ns/c" "speed-up" "page bytes"
for size in "S 200 200 200 0,0,0" "M 500 400 300 0,0,0" "L 2000 1000 1000 0,0,0" "XL 20000 2000 2000 0,0,0" \
            "long-tails 250 321 132 0,0,250" "all-cut 250 321 132 70,70,150" \
            "capacity 100001 100001 100001 0,0,0" "million 1000000 1000000 1000000 0,0,0" \
            "varied 100001 100001 100001 varied" "random 100001 100001 100001 random"; do
    set -- $size
    name=$1 dir="$work/$1"
    # SIZES="M long-tails" runs only those.
    [ -n "${SIZES:-}" ] && [[ " $SIZES " != *" $name "* ]] && continue
    combos=$(( $2 * $3 * $4 ))
    if [ "$5" = random ]; then
        mkdir -p "$dir"
        for list in fams names otch; do
            LC_ALL=C awk -v n="$2" -v seed="${#list}" 'BEGIN { srand(seed); for (i = 0; i < n; i++) {
                s = ""; for (k = 8 + int(rand() * 13); k > 0; k--) s = s sprintf("%c", 224 + int(rand() * 32))
                printf "%s\r\n", s } }' >"$dir/$list.txt"
        done
    elif [ "$5" = varied ]; then
        bench/vary_lists.py "$dir" "$2"
    else
        "$tool" make-lists "$dir" "$2" "$3" "$4" "$5"
    fi
    for lists in off on; do
        flag=$([ $lists = off ] && echo --no-lists || true)
        case "$name/$lists" in
            XL/on) echo "XL   on    (not run: about 650 million matches, some 100 GB of pages)"; continue ;;
            capacity/on|million/on|varied/on|random/on) echo "$name on    (not run: some 10^13 matches, petabytes of pages)"; continue ;;
        esac
        # the engine: best of three, each into a fresh out/
        seconds=999 kb=0 cpu=999
        for attempt in 1 2 3; do
            rm -rf "$dir/out"; sync
            read -r s k c < <(measure "$cli" --dir "$dir" $flag)
            if awk -v a="$s" -v b="$seconds" 'BEGIN { exit !(a < b) }'; then seconds=$s; fi
            if awk -v a="$c" -v b="$cpu" 'BEGIN { exit !(a < b) }'; then cpu=$c; fi
            kb=$(( k > kb ? k : kb ))
        done
        found=$(matches)
        bytes=$(du -sb "$dir/out" | cut -f1)
        ref="-" refns="-" speedup="-"
        if [ "$combos" -le "$([ $lists = off ] && echo "$limit" || echo "$onLimit")" ]; then
            rm -rf "$dir/out"
            refseconds=$(measure "$tool" reference "$dir" $flag >/dev/null; sed -n 's/.*seconds //p' "$work/stdout")
            ref=$refseconds
            refns=$(awk -v s="$refseconds" -v c="$combos" 'BEGIN { printf "%.1f", s * 1e9 / c }')
            speedup=$(awk -v r="$refseconds" -v e="$seconds" 'BEGIN { printf "%.0fx", r / e }')
        fi
        printf '%-10s %-5s %-10s %14s %10s %10s %12s %12s %10s %13s %10s %12s\n' "$name" $lists "$combos" "$found" "$seconds" "$cpu" \
            "$(awk -v s="$seconds" -v c="$combos" 'BEGIN { printf "%.4f", s * 1e9 / c }')" "$(( kb / 1024 ))" \
            "$ref" "$refns" "$speedup" "$bytes"
        if [ $lists = on ]; then
            rm -f "$work/plain.bin"; sync
            echo "     the same $bytes bytes with a plain buffered write: $(measure "$tool" plain-write "$work/plain.bin" "$bytes" | cut -d' ' -f1) s" \
                 "into a new file, $(measure "$tool" plain-write "$work/plain.bin" "$bytes" | cut -d' ' -f1) s over the file of the run before"
        fi
    done
    rm -rf "$dir/out"
done

# Loading a million-entry surname list (with one name and one patronymic), saved as
# Windows-1251, UTF-8, KOI8-R, CP866 and UTF-16 (LE, with its mark): the whole load (telling the
# encoding and converting), and telling the encoding alone, best of five each.
if wanted load; then
    big="$work/million"
    "$tool" make-lists "$big/windows-1251" 1000000 1 1
    for encoding in utf-8 koi8-r cp866 utf-16le; do
        mkdir -p "$big/$encoding"
        for list in fams.txt names.txt otch.txt; do
            { [ $encoding = utf-16le ] && printf '\xff\xfe'; iconv -f WINDOWS-1251 -t "${encoding^^}" "$big/windows-1251/$list"; } \
                >"$big/$encoding/$list"
        done
    done
    for encoding in windows-1251 utf-8 koi8-r cp866 utf-16le; do
        seconds=$(for i in 1 2 3 4 5; do "$tool" load "$big/$encoding" | sed -n 's/.* seconds //p'; done | sort -n | head -1)
        detect=$(for i in 1 2 3 4 5; do "$tool" detect "$big/$encoding/fams.txt" | sed -n 's/.* seconds //p'; done | sort -n | head -1)
        echo "load 1,000,000 surnames saved as $encoding ($(stat -c %s "$big/$encoding/fams.txt") bytes): $seconds s," \
             "of which telling the encoding $detect s (read as $("$tool" detect "$big/$encoding/fams.txt" | sed 's/.* encoding \([^ ]*\) .*/\1/'))"
    done
    rm -rf "$big"
fi

# The parts below work on the M lists, made again in case the sizes did not run.
"$tool" make-lists "$work/M" 500 400 300 0,0,0

if [ -x "$window" ] && wanted window; then
    best() { sort -n | head -1; }
    # The largest gap between two handlings of the window's events in a long-tails run without
    # a match (the shape that once froze the window), lists on.
    "$tool" make-lists "$work/gap" 0 0 0
    awk 'BEGIN { for (i = 0; i < 3000; i++) printf "x%70s\r\n", "" }' >"$work/gap/fams.txt"
    awk 'BEGIN { for (i = 0; i < 3000; i++) printf "y%70s\r\n", "" }' >"$work/gap/names.txt"
    awk 'BEGIN { for (i = 0; i < 1000; i++) printf "z%150s\r\n", "" }' >"$work/gap/otch.txt"
    rm -rf "$work/gap/out"
    "$window" "$work/gap" >"$work/stdout"
    echo "no-match long tails 3000 x 3000 x 1000 from the window: $(sed -n 's/^window seconds //p' "$work/stdout") s," \
         "largest gap between event handlings $(sed -n 's/^largest event gap ms //p' "$work/stdout") ms"
    # The same with the lists off over three lists of 100,001 (capacity): the counting tables.
    "$tool" make-lists "$work/capacity" 100001 100001 100001 0,0,0
    rm -rf "$work/capacity/out"
    "$window" --no-lists "$work/capacity" >"$work/stdout"
    echo "capacity, lists off, from the window: $(sed -n 's/^window seconds //p' "$work/stdout") s," \
         "largest gap between event handlings $(sed -n 's/^largest event gap ms //p' "$work/stdout") ms"
    rm -rf "$work/capacity/out"
    # The same run from the Win32 window under Wine, where it can be cross-built and run here.
    if bench/windows.sh --no-lists "$work/capacity" >"$work/stdout" 2>"$work/stderr"; then
        echo "capacity, lists off, from the Win32 window under Wine: $(sed -n 's/^window seconds //p' "$work/stdout") s," \
             "largest gap between message handlings $(sed -n 's/^largest event gap ms //p' "$work/stdout") ms"
    else
        echo "capacity, lists off, from the Win32 window under Wine: not measured ($(tail -1 "$work/stderr"))"
    fi
    rm -rf "$work/capacity/out"
    # And over 1,000,000 surnames with one first name and one patronymic: mostly the list pages.
    "$tool" make-lists "$work/pages" 1000000 1 1
    rm -rf "$work/pages/out"
    "$window" --no-lists "$work/pages" >"$work/stdout"
    echo "10^6 surnames, lists off, from the window: $(sed -n 's/^window seconds //p' "$work/stdout") s," \
         "largest gap between event handlings $(sed -n 's/^largest event gap ms //p' "$work/stdout") ms"
    rm -rf "$work/pages"
    cliSeconds=$(for i in 1 2 3 4 5; do rm -rf "$work/M/out"; measure "$cli" --dir "$work/M" | cut -d' ' -f1; done | best)
    windowSeconds=$(for i in 1 2 3 4 5; do rm -rf "$work/M/out"; measure "$window" "$work/M" >/dev/null; sed -n 's/^window seconds //p' "$work/stdout"; done | best)
    echo "M lists on, best of 5: the run from the window's start button $windowSeconds s;" \
         "the whole morvane-cli process (loading included) $cliSeconds s"
fi

# The calculator over a million lines "surname first-name patronymic" (UTF-8), as text and as
# JSON, into /dev/null: best of three.
if wanted score; then
    "$tool" make-lists "$work/score" 1000000 1000000 1000000
    paste -d' ' <(tr -d '\r' <"$work/score/fams.txt") <(tr -d '\r' <"$work/score/names.txt") \
        <(tr -d '\r' <"$work/score/otch.txt") | iconv -f WINDOWS-1251 -t UTF-8 >"$work/score/lines.txt"
    for json in "" --json; do
        seconds=999 cpu=999
        for attempt in 1 2 3; do
            read -r s k c < <(measure sh -c "\"\$0\" $json --score - <\"\$1\" >/dev/null" "$cli" "$work/score/lines.txt")
            if awk -v a="$s" -v b="$seconds" 'BEGIN { exit !(a < b) }'; then seconds=$s; fi
            if awk -v a="$c" -v b="$cpu" 'BEGIN { exit !(a < b) }'; then cpu=$c; fi
        done
        echo "--score -${json:+ $json} over $(wc -l <"$work/score/lines.txt") lines ($(stat -c %s "$work/score/lines.txt") bytes):" \
             "$seconds s, $cpu s CPU, peak $(( k / 1024 )) MB"
    done
    rm -rf "$work/score"
fi

# The export of M against its pages: the lists on alone, with an export beside them, and the
# export alone (--no-lists), as TSV and as JSON Lines; best of three.
if wanted export; then
    for run in "lists on|" "lists on + --export x.tsv|--export $work/x.tsv" "lists on + --export x.jsonl|--export $work/x.jsonl" \
               "--no-lists --export x.tsv|--no-lists --export $work/x.tsv" \
               "--no-lists --export x.jsonl|--no-lists --export $work/x.jsonl"; do
        read -r seconds cpu found mb < <(bestOfThree "$work/M" ${run#*|})
        echo "M, $found matches, ${run%%|*}: $seconds s, $cpu s CPU, peak $mb MB"
    done
    echo "export bytes: TSV $(stat -c %s "$work/x.tsv"), JSON Lines $(stat -c %s "$work/x.jsonl")"
    rm -f "$work/x.tsv" "$work/x.jsonl"
fi

# Other targets than 666, small and large up to the largest there is, over M (lists off and on)
# and capacity (lists off): best of three.
if wanted targets; then
    "$tool" make-lists "$work/capacity" 100001 100001 100001 0,0,0
    for target in 300 666 1000 1500 16065; do
        for run in "M|--no-lists" "M|" "capacity|--no-lists"; do
            read -r seconds cpu found mb < <(bestOfThree "$work/${run%%|*}" --target "$target" ${run#*|})
            echo "--target $target, ${run%%|*} ${run#*|}: $found matches, $seconds s, $cpu s CPU, peak $mb MB"
        done
    done
    rm -rf "$work/capacity/out" "$work/M/out"
fi

# Memory against the input: ten million empty surnames (a 10 MB file) with one first name and one
# patronymic, lists off; and the calculator over one line of a gigabyte. Peak megabytes.
if wanted memory; then
    mkdir -p "$work/empty"
    head -c 10000000 /dev/zero | tr '\0' '\n' >"$work/empty/fams.txt"
    printf 'x\r\n' >"$work/empty/names.txt"
    printf 'y\r\n' >"$work/empty/otch.txt"
    read -r seconds kb cpu < <(measure "$cli" --dir "$work/empty" --no-lists)
    echo "10^7 empty surnames, lists off: $seconds s, peak $(( kb / 1024 )) MB"
    head -c 1000000000 /dev/zero | tr '\0' 'a' >"$work/line.txt"
    read -r seconds kb cpu < <(measure "$cli" --score - <"$work/line.txt")
    echo "--score - over a line of 1 GB: $seconds s, peak $(( kb / 1024 )) MB"
    rm -rf "$work/empty" "$work/line.txt"
fi
