#!/usr/bin/env bash
# Runs a Windows program under Wine in the project's private Wine profile (the build's
# CMAKE_CROSSCOMPILING_EMULATOR; the end-to-end tests start the program through it too).
# The profile is made on first use under the Windows cache ($TESSARIN_WINEPREFIX overrides),
# with Wine's window manager hints off: without a window manager Wine otherwise stalls about
# 2 s whenever a window goes. Without arguments it only makes the profile and Wine's server
# ready.
set -euo pipefail
# The caller's PATH first (a test's stand-in browser launcher), then the system's.
export PATH=${PATH:+$PATH:}/usr/local/bin:/usr/bin:/bin
cache=${TESSARIN_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tessarin-windows}
export WINEPREFIX=${TESSARIN_WINEPREFIX:-$cache/wineprefix}
export WINEDEBUG=${WINEDEBUG:--all}
if [[ ! -f "$WINEPREFIX/.tessarin-ready" ]]; then
    mkdir -p "$(dirname "$WINEPREFIX")"
    (
        flock 9
        if [[ ! -f "$WINEPREFIX/.tessarin-ready" ]]; then
            DISPLAY= wineboot --init >/dev/null 2>&1
            wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
            touch "$WINEPREFIX/.tessarin-ready"
        fi
    ) 9>"$WINEPREFIX.lock"
fi
# Wine's server and its background programs are started here, away from the caller's output:
# started by the program they would inherit it, and a caller that reads the program's output
# to its end (CTest) would wait for them. The server stays five minutes after its last client.
if wineserver -p300 </dev/null >/dev/null 2>&1; then
    wine wineboot </dev/null >/dev/null 2>&1 || true
fi
(($# == 0)) && exit 0
# Wine's desktop process, started by the first program that opens a window, outlives it with
# the program's output files open. When the output goes into a pipe, it goes through files
# first, so the reader sees the end when the program ends.
if [[ -p /dev/stdout || -p /dev/stderr ]]; then
    out=$(mktemp)
    err=$(mktemp)
    status=0
    wine "$@" </dev/null >"$out" 2>"$err" || status=$?
    cat "$out"
    cat "$err" >&2
    rm -f "$out" "$err"
    exit "$status"
fi
exec wine "$@"
