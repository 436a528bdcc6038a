#!/usr/bin/env bash
# Builds everything and runs every test, in three stages side by side, each in a tree of its own:
#   tests/linux_test.sh      the whole program, its tests (the window's headless) and the layering
#                            check, its packages checked by lintian, unpacked and tried;
#   tests/sanitizer_test.sh  the core and the command line under AddressSanitizer and
#                            UndefinedBehaviorSanitizer, in a clang tree that also holds the fuzz
#                            targets, and a short run of each of those;
#   tests/windows_test.sh    the programs cross-built for Windows and tried under Wine.
# What a stage prints is in build/STAGE-test.log, shown when the stage ends; a stage that fails
# ends the others.
#
# Every build goes through ccache and keeps its tree, so a second run rebuilds only what changed.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh --tests

export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
# Paths inside the tree are hashed as relative ones, and the folder a debug build runs in not at
# all, so that two clones share their objects (their debug information names the first clone).
export CCACHE_BASEDIR="$PWD"
export CCACHE_NOHASHDIR=1

mkdir -p build
declare -A stages=() # process group -> stage
start() { # STAGE BUILD_DIR
    set -m # a process group of its own, which ends with everything it started
    "tests/$1_test.sh" "build/$2" >"build/$1-test.log" 2>&1 &
    set +m
    stages[$!]=$1
}
# shellcheck disable=SC2317 # called by the trap
stop_stages() {
    for group in "${!stages[@]}"; do
        kill -- -"$group" 2>/dev/null || true
    done
}
trap stop_stages EXIT
start linux test
start sanitizer sanitize
start windows windows

while [ ${#stages[@]} -gt 0 ]; do
    status=0
    wait -n -p ended "${!stages[@]}" || status=$?
    stage=${stages[$ended]}
    unset "stages[$ended]"
    cat "build/$stage-test.log"
    if [ "$status" -ne 0 ]; then
        echo "FAIL: the $stage stage, after $SECONDS s (build/$stage-test.log)"
        exit 1
    fi
    echo "The $stage stage passed after $SECONDS s"
done
