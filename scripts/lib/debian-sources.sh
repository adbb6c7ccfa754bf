# shellcheck shell=bash
# Fetching Debian source packages and building them once per version into a private cache
# (sourced, not run; the Windows and the browser legs build their libraries this way).
#
# The caller sets `cache` (the leg's cache folder) and `prefix` (where the libraries go) first.
# The sources come through a private apt configuration under $cache/apt whose deb-src entries
# mirror the machine's own deb entries, so the machine's apt setup stays as it is.

apt_dir=$cache/apt

# Seconds since the script started, for the log.
stamp() {
    printf '[%4ds] %s\n' "$SECONDS" "$*"
}

# deb-src entries for the suites and mirrors the machine already uses.
write_source_list() {
    local out=$apt_dir/sources.list.d
    rm -rf "$out"
    mkdir -p "$out"
    if [[ -f /etc/apt/sources.list ]]; then
        sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' /etc/apt/sources.list >"$out/machine.list"
    fi
    local f
    for f in /etc/apt/sources.list.d/*.sources; do
        [[ -f "$f" ]] || continue
        # Only stanzas of binary packages; their type becomes deb-src.
        awk 'BEGIN { RS = ""; ORS = "\n\n" }
             /(^|\n)Types:[^\n]*deb([ \t\n]|$)/ { sub(/Types:[^\n]*/, "Types: deb-src"); print }' \
            "$f" >"$out/$(basename "$f")"
    done
    for f in /etc/apt/sources.list.d/*.list; do
        [[ -f "$f" ]] || continue
        sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$f" >"$out/$(basename "$f")"
    done
}

apt_private=(-o "Dir::Etc::SourceList=/dev/null" -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
    -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache"
    -o "APT::Sandbox::User=root")

# Fetches the source package lists, again once a day at most.
update_source_lists() {
    mkdir -p "$apt_dir/lists/partial" "$cache/src" "$cache/build" "$prefix"
    local lists_stamp=$apt_dir/lists.stamp
    if [[ ! -f "$lists_stamp" || -n "$(find "$lists_stamp" -mmin +1440)" ]]; then
        stamp "fetching the source package lists"
        write_source_list
        apt-get "${apt_private[@]}" update -qq
        touch "$lists_stamp"
    fi
}

# The version of a source package apt would fetch.
source_version() {
    apt-get "${apt_private[@]}" source --print-uris -qq "$1" 2>/dev/null |
        sed -n "s/^'[^']*' $1_\(.*\)\.dsc .*/\1/p" | head -n1
}

# Unpacks a source package into $cache/src/<name>-<version> (once) and prints that folder.
unpack() {
    local name=$1 version=$2
    local dir=$cache/src/$name-$version
    if [[ ! -f "$dir/.unpacked" ]]; then
        stamp "fetching the source of $name $version" >&2
        local tmp=$cache/src/.fetch-$name
        rm -rf "$tmp" "$dir"
        mkdir -p "$tmp"
        (cd "$tmp" && apt-get "${apt_private[@]}" source -qq --download-only "$name=$version" >&2 &&
            dpkg-source -x --no-check "$name"_*.dsc "$dir" >&2)
        rm -rf "$tmp"
        touch "$dir/.unpacked"
    fi
    echo "$dir"
}

# A package is built when its stamp (its name and the versions it depends on) is there; a new
# stamp replaces the package's older ones.
built() {
    [[ -f "$cache/stamps/$1" ]]
}
mark_built() {
    mkdir -p "$cache/stamps"
    rm -f "$cache/stamps/$2"-*
    touch "$cache/stamps/$1"
}

# Copies a source package's licence files to $prefix/licenses/<name>/.
keep_licences() {
    local name=$1 src=$2
    shift 2
    mkdir -p "$prefix/licenses/$name"
    local f
    for f in "$@"; do
        cp "$src/$f" "$prefix/licenses/$name/"
    done
}
