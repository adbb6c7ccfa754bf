# Shared settings of the Windows scripts (sourced, not run).
#   TESSARIN_WINDOWS_CACHE  where the libraries built for Windows are kept between runs
#                           (default ~/.cache/tessarin-windows)
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
cache=${TESSARIN_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tessarin-windows}
prefix=$cache/prefix
toolchain=$root/cmake/toolchains/mingw-w64-x86_64.cmake
jobs=$(nproc)

sudo_cmd=()
if ((EUID != 0)); then
    sudo_cmd=(sudo)
fi

# Installs whatever packages of scripts/packages-windows.txt are missing.
install_windows_packages() {
    local missing=() pkg
    while read -r pkg; do
        [[ -z "$pkg" || "$pkg" == \#* ]] && continue
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$pkg")
        fi
    done <"$root/scripts/packages-windows.txt"
    ((${#missing[@]} == 0)) && return 0
    echo "Installing: ${missing[*]}"
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq \
        --no-install-recommends "${missing[@]}"
}

# Seconds since the script started, for the log.
stamp() {
    printf '[%4ds] %s\n' "$SECONDS" "$*"
}
