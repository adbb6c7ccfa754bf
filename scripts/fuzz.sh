#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz/ and runs one of them.
#   bash scripts/fuzz.sh rules|text|pictures|messages|resp|room-events [seconds, default 300] [more libFuzzer options]
# The corpus grows in build-fuzz/corpus/<target>/; a crashing input is written to
# build-fuzz/findings/<target>/ and the run fails.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-fuzz"
target=${1:?"usage: fuzz.sh rules|text|pictures|messages|resp|room-events [seconds] [libFuzzer options]"}
seconds=${2:-300}
shift $(($# < 2 ? $# : 2))

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ -DTESSARIN_BUILD_FUZZERS=ON -DTESSARIN_BUILD_BENCHMARKS=OFF \
    -DTESSARIN_BUILD_TESTS=ON >/dev/null
corpus="$build/corpus/$target"
findings="$build/findings/$target"
mkdir -p "$corpus" "$findings"
seeds=()
case "$target" in
rules)
    program=tessarin_rules_fuzz
    options=(-max_len=1024)
    ;;
text)
    program=tessarin_text_fuzz
    options=(-max_len=4096)
    seeds=("$root/tests/fuzz/corpus/text")
    ;;
pictures)
    program=tessarin_picture_fuzz
    # Whole small pictures fit; the two large ones are cut, which is one of the alterations.
    options=(-max_len=40000 -timeout=10)
    seeds=("$build/picture-seeds")
    ;;
messages)
    program=tessarin_message_fuzz
    options=(-max_len=1100)
    seeds=("$root/tests/fuzz/corpus/messages")
    ;;
resp)
    program=tessarin_resp_fuzz
    options=(-max_len=4096)
    seeds=("$root/tests/fuzz/corpus/resp")
    ;;
room-events)
    program=tessarin_room_event_fuzz
    options=(-max_len=8192)
    seeds=("$root/tests/fuzz/corpus/room-events")
    ;;
*)
    echo "unknown fuzz target '$target' (rules, text, pictures, messages, resp or room-events)" >&2
    exit 2
    ;;
esac
cmake --build "$build" -j "$(nproc)" --target "$program"
if [[ "$target" == pictures ]]; then
    bash "$root/tests/fuzz/picture_seeds.sh" "$build/assets/pictures" "$build/picture-seeds"
fi
export LSAN_OPTIONS="suppressions=$root/scripts/sanitizer/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
exec "$build/tests/fuzz/$program" -max_total_time="$seconds" -artifact_prefix="$findings/" \
    -print_final_stats=1 "${options[@]}" "$@" "$corpus" "${seeds[@]}"
