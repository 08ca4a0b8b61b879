#!/usr/bin/env bash
# The two set-up commands of the README, and the benchmarks:
#   ./setup.sh run    install what the programs need, build them (no tests) and start the recorder
#   ./setup.sh test   install what the tests need, build with the sanitizers and run every test
#   ./setup.sh bench  install what the benchmarks need, build the Release tree and run them
set -euo pipefail

top=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
cd "$top"
jobs=$(nproc 2>/dev/null || echo 2)

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# The packages of scripts/debian-packages.txt that the named command needs and that are missing.
install_packages() { # command: run, test or bench
    local missing=()
    for p in $(awk -v cmd="$1" '!/^[[:space:]]*(#|$)/ { for (i = 2; i <= NF; i++) if ($i == cmd) print $1 }' \
                   scripts/debian-packages.txt); do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        echo "Installing: ${missing[*]}"
        as_root env DEBIAN_FRONTEND=noninteractive apt-get update -qq
        as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
    fi
}

# ccache, where it is installed, serves every tree and every clone: paths are hashed relative to the
# source tree, so a fresh clone in another folder reuses what an earlier one compiled.
use_ccache() {
    if command -v ccache >/dev/null; then
        export CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache
        export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$top}" CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
    fi
}

configure_and_build() { # tree, then cmake options, then optionally --target and the targets
    local tree=$1 options=() targets=()
    shift
    while [ $# -gt 0 ] && [ "$1" != "--target" ]; do options+=("$1"); shift; done
    [ $# -gt 0 ] && { shift; targets=(--target "$@"); }
    cmake -S . -B "$tree" -G Ninja "${options[@]}"
    cmake --build "$tree" -j "$jobs" "${targets[@]}"
}

# Each phase of a command, timed; the times are printed when the command ends, also when it fails.
phase_times=()
phase() { # name, then the command
    local name=$1 started=$SECONDS status
    shift
    # In a subshell of its own, so that the command stops at its first failure.
    set +e
    (set -e; "$@")
    status=$?
    set -e
    phase_times+=("$(printf '%-30s %5d s' "$name" $((SECONDS - started)))")
    return $status
}
print_phases() {
    [ ${#phase_times[@]} -gt 0 ] || return 0
    echo "Time of each phase:"
    printf '  %s\n' "${phase_times[@]}"
}

# The cases the test trees skipped, each with the reason it gave (tests/support/TestMain.cpp prints
# them, since CTest sees only each suite). Printed at the end, also when a phase failed.
print_skips() {
    local tree log lines
    for tree in build/tests-asan-ubsan build/tests-tsan; do
        log=$tree/Testing/Temporary/LastTest.log
        [ -f "$log" ] || continue
        # A run that skipped nothing has no such lines, which is no failure.
        lines=$(grep -h '^\[ SKIP WHY \]' "$log" | sort -u | sed 's/^\[ SKIP WHY \] /  /' || true)
        [ -n "$lines" ] || continue
        echo "Skipped in $tree, with the reason each gave:"
        echo "$lines"
    done
}

# One fuzz target of the fuzz tree on a copy of its seed corpus (the fuzzer adds what it finds).
fuzz() { # target, corpus name, seconds
    rm -rf "build/fuzz/corpus-$2" && cp -r "tests/fuzz/corpus/$2" "build/fuzz/corpus-$2"
    "build/fuzz/bin/$1" -max_total_time="$3" -artifact_prefix="build/fuzz/$2-" "build/fuzz/corpus-$2"
}

run_fuzzers() {
    # The fuzzers run side by side, each for its own time; on two cores they share them, and the
    # phase lasts as long as the longest. Each one's failure is reported.
    local names=(id3 feed project ftp-listing argument-block)
    local targets=(id3_fuzz feed_fuzz project_fuzz ftp_listing_fuzz argument_block_fuzz)
    local seconds=(60 30 30 30 30) pids=() status=0 i
    for i in "${!names[@]}"; do
        fuzz "${targets[$i]}" "${names[$i]}" "${seconds[$i]}" > "build/fuzz/${names[$i]}.log" 2>&1 &
        pids+=($!)
    done
    for i in "${!names[@]}"; do
        wait "${pids[$i]}" || { status=1; tail -n 40 "build/fuzz/${names[$i]}.log"; }
    done
    for i in "${!names[@]}"; do
        tail -n 1 "build/fuzz/${names[$i]}.log"
    done
    return $status
}

case "${1:-}" in
test)
    trap 'print_skips; print_phases' EXIT
    phase "packages" install_packages test
    use_ccache
    # AddressSanitizer and UndefinedBehaviorSanitizer over everything, built by clang, which compiles
    # this code in about two thirds of the time gcc takes.
    phase "AddressSanitizer tree: build" configure_and_build build/tests-asan-ubsan -DCMAKE_BUILD_TYPE=Debug \
        -DVA_SANITIZE=address -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
    phase "AddressSanitizer tree: tests" ctest --test-dir build/tests-asan-ubsan --output-on-failure -j "$jobs" --timeout 600
    # The ID3 reader for a minute, and the podcast feed reader, the project file's reader, the FTP
    # listing reader and the command-line hand-over block for half a minute each, under libFuzzer, in
    # a clang tree of their own that builds only the fuzz targets.
    phase "fuzz tree: build" configure_and_build build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
        -DCMAKE_CXX_COMPILER=clang++ -DVA_FUZZ=ON -DVA_BUILD_TESTS=OFF \
        --target id3_fuzz feed_fuzz project_fuzz ftp_listing_fuzz argument_block_fuzz
    phase "fuzz tree: fuzzing" run_fuzzers
    # Threaded code also runs under ThreadSanitizer; that tree builds only the threaded tests and what
    # they need. By clang too, whose precompiled headers halve its build.
    phase "ThreadSanitizer tree: build" configure_and_build build/tests-tsan -DCMAKE_BUILD_TYPE=Debug -DVA_SANITIZE=thread \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
    phase "ThreadSanitizer tree: tests" ctest --test-dir build/tests-tsan --output-on-failure -j "$jobs" --timeout 600
    ;;
run)
    install_packages run
    use_ccache
    configure_and_build build/programs -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVA_BUILD_TESTS=OFF
    if [ -x build/programs/bin/WexoRavadur ]; then
        exec build/programs/bin/WexoRavadur "${@:2}"
    fi
    ;;
bench)
    install_packages bench
    use_ccache
    exec bench/run.sh
    ;;
*)
    echo "usage: $0 run | test | bench" >&2
    exit 2
    ;;
esac
