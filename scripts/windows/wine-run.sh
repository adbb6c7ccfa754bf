#!/usr/bin/env bash
# Runs a Windows program under Wine in the project's private Wine profile (the build's
# CMAKE_CROSSCOMPILING_EMULATOR; the end-to-end tests start the program through it too).
# The profile is made on first use under the Windows cache ($TESSARIN_WINEPREFIX overrides),
# with Wine's window manager hints off: without a window manager Wine otherwise stalls about
# 2 s whenever a window goes.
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
exec wine "$@"
