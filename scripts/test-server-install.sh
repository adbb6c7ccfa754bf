#!/usr/bin/env bash
# The server's Debian package as an operator meets it, on this machine: installed with apt,
# its service's commands run the way systemd runs them, a game played through it by two
# scripted players, and the package purged, leaving nothing behind. It installs into this
# system and so needs root: CI runs it on its fresh machine, after scripts/test.sh made the
# package (build/tests/install/server-package) and the game's program.
#
# No systemd runs on CI's machine, so the unit's own lines are carried out here: its
# credential (the settings file, which only root may read) copied into a folder of its own
# for %d, ExecStartPre and ExecStart as an unprivileged user with no new privileges, SIGTERM
# to stop. The unit's sandbox (ProtectSystem= and the rest) is systemd's and is checked as
# written by the package's tests (systemd-analyze verify where systemd is installed).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [[ $(id -u) != 0 ]]; then
    echo "test-server-install: needs root, as it installs the package into this system" >&2
    exit 2
fi
shopt -s nullglob
debs=("$root"/build/tests/install/server-package/tessarin-server_*.deb)
game=$root/build/tests/online/tessarin_online_installed_server_game
if ((${#debs[@]} != 1)) || [[ ! -x $game ]]; then
    echo "test-server-install: run scripts/test.sh first: it makes the package and $game" >&2
    exit 2
fi
unit=/usr/lib/systemd/system/tessarin-server.service
work=$(mktemp -d)
server=
finish() {
    if [[ -n $server ]] && kill -0 "$server" 2>/dev/null; then
        kill -KILL "$server" 2>/dev/null || true
    fi
    if dpkg -s tessarin-server >/dev/null 2>&1; then
        DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq tessarin-server >/dev/null || true
    fi
    rm -rf "$work"
}
trap finish EXIT
fail() {
    echo "test-server-install: $*" >&2
    [[ -f $work/server.log ]] && { echo "--- the server's log:" >&2; cat "$work/server.log" >&2; }
    exit 1
}

echo "test-server-install: installing ${debs[0]##*/}"
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${debs[0]}" >"$work/apt.log" 2>&1 ||
    { cat "$work/apt.log" >&2; fail "apt-get install failed"; }
for f in /usr/sbin/tessarin-server /etc/tessarin/server.conf "$unit"; do
    [[ -e $f ]] || fail "$f is not installed"
done
[[ $(stat -c %a /etc/tessarin/server.conf) == 600 ]] || fail "the settings are readable by others"

# The unit's commands with its credentials folder for %d, as the unprivileged user "nobody"
# (systemd makes a user of its own: DynamicUser=).
line() { sed -n "s/^$1=//p" "$unit" | sed "s#%d#$work/credentials#g"; }
chmod 0711 "$work"
install -d -m 0500 -o nobody "$work/credentials"
install -m 0400 -o nobody /etc/tessarin/server.conf "$work/credentials/server.conf"
as_service=(setpriv --reuid=nobody --regid=nogroup --clear-groups --no-new-privs --)
read -ra pre <<<"$(line ExecStartPre)"
read -ra start <<<"$(line ExecStart)"
"${as_service[@]}" "${pre[@]}" >"$work/check.log" 2>&1 ||
    { cat "$work/check.log" >&2; fail "the unit's ExecStartPre refuses the installed settings"; }
"${as_service[@]}" "${start[@]}" >"$work/server.out" 2>"$work/server.log" &
server=$!
for _ in $(seq 1 100); do
    grep -q '^listening on ' "$work/server.out" && break
    kill -0 "$server" 2>/dev/null || fail "the service's program ended at once"
    sleep 0.1
done
port=$(sed -n 's/^listening on .*:\([0-9]*\)$/\1/p' "$work/server.out")
[[ -n $port ]] || fail "the service's program did not say where it listens"
echo "test-server-install: the service listens on port $port; two players play a game"
TESSARIN_SERVER_PORT=$port "$game" || fail "the game through the installed server failed"

kill -TERM "$server"
status=0
wait "$server" || status=$?
server=
((status == 0)) || fail "the service's program ended with status $status on SIGTERM"

DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq tessarin-server >"$work/apt.log" 2>&1 ||
    { cat "$work/apt.log" >&2; fail "apt-get purge failed"; }
for f in /usr/sbin/tessarin-server /etc/tessarin "$unit"; do
    [[ ! -e $f ]] || fail "$f is left after the purge"
done
echo "test-server-install: installed, served a game, stopped on SIGTERM, purged"
