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
# Wine's messages stay quiet where nobody reads them; a test run (below) keeps its errors.
caller_winedebug=${WINEDEBUG:-}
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
# the program's output files open. When the output goes into a pipe (a test run), it goes
# through files first, so the reader sees the end when the program ends. Wine's own error
# messages are on there too (WINEDEBUG, unless the caller chose): they are left out of the
# program's output when it succeeds; when it fails without GoogleTest's report of its tests
# (it ended at once, was killed, or Wine could not start it), its exit status, Wine's messages
# and the tail of what it wrote follow, so that the failure says why.

# Lines that Wine writes, not the program.
wine_lines='^([0-9a-f]{4}:(err|fixme|warn|trace):|wine: |wine client error|err:|fixme:)'

# Says why the program ended with status $1 (its output in $2, its error output in $3).
explain_exit() {
    local status=$1 out=$2 err=$3 meaning
    case $status in
        53) meaning="Windows status 0xC0000135: a DLL it needs was not found" ;;
        5) meaning="probably Windows status 0xC0000005: an access violation" ;;
        3) meaning="abort() or an uncaught exception (std::terminate)" ;;
        126 | 127) meaning="Wine could not be started" ;;
        *) if ((status > 128)); then
               meaning="killed by signal $((status - 128)) ($(kill -l "$((status - 128))" 2>/dev/null || echo "?"))"
           else
               meaning="the program's own exit status, or the low byte of a Windows status"
           fi ;;
    esac
    if grep -q 'failed to map the shared user data' "$err"; then
        meaning="Wine could not reserve the fixed addresses a Windows program needs (something else, such as its heap, lay there); Wine's preloader reserves them first: is wine64-preloader installed (scripts/packages.txt)?"
    fi
    echo "wine-run: '${program[*]}' ended with status $status without GoogleTest's report: $meaning"
    echo "wine-run: Wine's messages (WINEDEBUG=$WINEDEBUG):"
    grep -E "$wine_lines" "$err" | tail -n 40 | sed 's/^/    /' || echo "    (none)"
    echo "wine-run: the last lines it wrote ($(wc -c <"$out") bytes of output, $(grep -cEv "$wine_lines" "$err" || true) lines of error output):"
    { cat "$out"; grep -Ev "$wine_lines" "$err" || true; } | tail -n 20 | sed 's/^/    /'
    echo "wine-run: Wine's server: $(pgrep -a -u "$(id -u)" wineserver | head -n 3 | tr '\n' ' ' || true)"
}

if [[ -p /dev/stdout || -p /dev/stderr ]]; then
    [[ -n "$caller_winedebug" ]] || export WINEDEBUG=-all,err+all
    program=("$@")
    out=$(mktemp)
    err=$(mktemp)
    status=0
    wine "$@" </dev/null >"$out" 2>"$err" || status=$?
    cat "$out"
    if ((status == 0)); then
        grep -Ev "$wine_lines" "$err" >&2 || true
    else
        cat "$err" >&2
        if ! grep -q '^\[==========\] .* ran\.' "$out"; then
            explain_exit "$status" "$out" "$err" >&2
        fi
    fi
    rm -f "$out" "$err"
    exit "$status"
fi
exec wine "$@"
