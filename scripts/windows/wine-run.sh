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
# The faces the text tests draw names in several scripts with (the test packages': CJK,
# Arabic, DejaVu Sans for Greek, Cyrillic and emoji, and a slanted face, which should come last)
# go into the profile's fonts folder, as a user installs fonts; Arial's font-linking list names
# the CJK collection's second face, so that the tests can tell the list is followed. Done again
# when the list of faces changes.
test_fonts=(
    /usr/share/fonts/truetype/wqy/wqy-microhei.ttc
    /usr/share/fonts/opentype/fonts-hosny-amiri/Amiri-Regular.ttf
    /usr/share/fonts/opentype/fonts-hosny-amiri/Amiri-Bold.ttf
    /usr/share/fonts/opentype/fonts-hosny-amiri/Amiri-Slanted.ttf
    /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
    /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
)
fonts_stamp=$WINEPREFIX/.tessarin-fonts-$(printf '%s\n' "${test_fonts[@]}" | cksum | cut -d' ' -f1)
if [[ ! -f "$fonts_stamp" ]]; then
    (
        flock 9
        if [[ ! -f "$fonts_stamp" ]]; then
            missing=0
            for font in "${test_fonts[@]}"; do
                if [[ -f "$font" ]]; then
                    cp "$font" "$WINEPREFIX/drive_c/windows/Fonts/"
                else
                    echo "wine-run: no $font (scripts/packages.txt, windows-test)" >&2
                    missing=1
                fi
            done
            wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' \
                /v Arial /t REG_MULTI_SZ /d 'wqy-microhei.ttc,WenQuanYi Micro Hei Mono' /f \
                >/dev/null 2>&1
            rm -f "$WINEPREFIX"/.tessarin-fonts-*
            ((missing)) || touch "$fonts_stamp"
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
