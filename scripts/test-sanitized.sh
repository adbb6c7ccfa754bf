#!/usr/bin/env bash
# Builds everything with clang's AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer
# into build-asan/ (no benchmarks; the libFuzzer targets too) and runs the whole test suite
# there: the end-to-end tests with the sanitized program, and a short run of each fuzz target.
# Any sanitizer report fails the run: it ends the process with an error, and every report,
# also from a program that a test started and then killed, is written to
# build-asan/sanitizer-logs/ and counted at the end. Extra arguments go to the configure step.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-asan"
logs="$build/sanitizer-logs"
"$root/scripts/install-deps.sh"

rm -rf "$logs"
mkdir -p "$logs"
# Also for the programs the build runs (the picture generator, test discovery).
common="halt_on_error=1:exitcode=86:log_exe_name=1"
export ASAN_OPTIONS="$common:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:log_path=$logs/asan"
export UBSAN_OPTIONS="$common:print_stacktrace=1:log_path=$logs/ubsan"
export LSAN_OPTIONS="suppressions=$root/scripts/sanitizer/lsan.supp:print_suppressions=0"

report() {
    local found
    found=$(find "$logs" -type f | sort)
    if [[ -n "$found" ]]; then
        echo "Sanitizer reports:" >&2
        while read -r f; do
            echo "==== $f" >&2
            cat "$f" >&2
        done <<<"$found"
        return 1
    fi
}

werror=OFF
if [[ "${CI:-}" == "true" ]]; then
    werror=ON
fi
status=0
# -O1 and line tables only: quicker to build, and reports still name file and line.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" \
    -DTESSARIN_SANITIZE=ON -DTESSARIN_BUILD_FUZZERS=ON -DTESSARIN_BUILD_BENCHMARKS=OFF \
    -DTESSARIN_WERROR="$werror" "$@" || status=$?
if ((status == 0)); then
    cmake --build "$build" -j "$(nproc)" || status=$?
fi
if ((status == 0)); then
    (cd "$build" && ctest --output-on-failure -j "$(nproc)" --timeout 600) || status=$?
fi
report || status=1
if ((status == 0)); then
    echo "sanitized build: all tests passed, no sanitizer reports"
fi
exit "$status"
