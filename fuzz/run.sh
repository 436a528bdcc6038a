#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer and runs each for SECONDS (default 60):
#   fuzz/run.sh [SECONDS]
# Each target starts from its corpus in fuzz/corpus/; what a run adds to it stays outside the
# tree. An input that breaks a target is saved as build/fuzz/<target>-crash-...: fix the fault
# and copy the input into the target's corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"

probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' >"$probe/probe.cpp"
if ! clang++ -fsanitize=fuzzer "$probe/probe.cpp" -o "$probe/probe" 2>/dev/null; then
    echo "fuzz/run.sh: clang's libFuzzer is not on this machine; fuzzing skipped."
    exit 0
fi

build=build/fuzz
cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DMORVANE_BUILD_FUZZERS=ON -DMORVANE_BUILD_APP=OFF -DMORVANE_BUILD_TESTS=OFF >/dev/null
cmake --build "$build"

for target in loader scoring search; do
    found="$probe/$target"
    log="$probe/$target.log"
    mkdir -p "$found"
    echo "fuzz_$target: $seconds s"
    status=0
    "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 \
        -artifact_prefix="$build/$target-" "$found" "fuzz/corpus/$target" >"$log" 2>&1 || status=$?
    sed -nE '/^(stat::number_of_executed_units|==|SUMMARY|Test unit written|.*check failed)/p' "$log"
    [ "$status" -eq 0 ] || { echo "fuzz_$target found a fault (exit status $status)"; exit 1; }
done
