#!/usr/bin/env bash
# scripts/windows/wine-run.sh as a test run sees it, with a stand-in Wine: a program that ends
# without GoogleTest's report gets its exit status, Wine's messages and the tail of its output
# in the log; one that reports its tests, or passes, keeps its own output as it was.
set -euo pipefail
runner=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/bin" "$work/prefix/drive_c/windows/Fonts"
touch "$work/prefix/.tessarin-ready"
# The server is "already running"; the stand-in Wine does what $FAKE_WINE says.
printf '#!/bin/sh\nexit 2\n' >"$work/bin/wineserver"
cat >"$work/bin/wine" <<'WINE'
#!/usr/bin/env bash
[[ "$1" == reg || "$1" == wineboot ]] && exit 0
case $FAKE_WINE in
    missing-dll)
        echo '0024:err:module:import_dll Library SDL2.dll (which is needed by L"Z:\\t.exe") not found' >&2
        exit 53 ;;
    no-room)
        echo 'err:virtual:virtual_alloc_first_teb wine: failed to map the shared user data: c0000018' >&2
        exit 1 ;;
    killed)
        echo 'Running main() from gtest_main.cc'
        kill -KILL $$ ;;
    failed-test)
        echo '[  FAILED  ] Loop.Ticks (0 ms)'
        echo '[==========] 1 test from 1 test suite ran. (0 ms total)'
        echo '0024:err:ole:noise' >&2
        exit 1 ;;
    passed)
        echo '[  PASSED  ] 1 test.'
        echo '0024:err:ole:noise' >&2
        echo 'own message' >&2
        exit 0 ;;
esac
WINE
chmod +x "$work/bin/wine" "$work/bin/wineserver"

failures=0
# mode, expected status, what the log must hold (|-separated), what it must not
check() {
    local mode=$1 want_status=$2 must=$3 must_not=$4 log status=0
    log=$(FAKE_WINE=$mode PATH="$work/bin:$PATH" TESSARIN_WINEPREFIX="$work/prefix" \
        WINEDEBUG= bash "$runner" t.exe 2>&1) || status=$?
    local problems=()
    ((status == want_status)) || problems+=("status $status, not $want_status")
    local IFS='|' text
    for text in $must; do
        [[ "$log" == *"$text"* ]] || problems+=("no '$text'")
    done
    for text in $must_not; do
        [[ "$log" != *"$text"* ]] || problems+=("'$text' should not be there")
    done
    if ((${#problems[@]})); then
        echo "FAIL $mode: ${problems[*]}"
        echo "$log" | sed 's/^/    | /'
        failures=$((failures + 1))
    else
        echo "ok   $mode"
    fi
}

check missing-dll 53 "ended with status 53|a DLL it needs was not found|import_dll Library SDL2.dll" ""
check no-room 1 "ended with status 1|could not reserve the fixed addresses|wine64-preloader|c0000018" ""
check killed 137 "killed by signal 9 (KILL)|Running main() from gtest_main.cc" ""
check failed-test 1 "[  FAILED  ] Loop.Ticks|err:ole:noise" "wine-run:"
check passed 0 "[  PASSED  ]|own message" "err:ole:noise|wine-run:"
exit $((failures > 0))
