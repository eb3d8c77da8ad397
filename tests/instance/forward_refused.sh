#!/usr/bin/env bash
# A later start whose window the desktop does not bring forward says so on
# standard error, and still ends with status 0: the request was carried out.
# Run under a seatless weston (it activates no window) in a session bus:
#   dbus-run-session -- tests/support/under-weston.sh tests/instance/forward_refused.sh KESMIRA APP_ID [socket]
# With "socket" the requests go over the socket: the bus is not used.
set -euo pipefail
program=$1
app_id=$2
way=${3:-bus}
object_path=/${app_id//./\/}
home=$(mktemp -d)
trap 'kill "$launcher" 2>/dev/null || true; wait "$launcher" 2>/dev/null || true; rm -rf "$home"' EXIT
export XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache
unset XDG_ACTIVATION_TOKEN DESKTOP_STARTUP_ID

"$program" &
launcher=$!
# The launcher is on the bus once its window is up.
for _ in $(seq 200); do
    gdbus introspect --session --dest "$app_id" --object-path "$object_path" 2>/dev/null | grep -q ActivateAction && break
    sleep 0.1
done

fail() { echo "forward_refused: $*" >&2; exit 1; }
later() {
    if [[ $way == socket ]]; then
        env -u DBUS_SESSION_BUS_ADDRESS "$program" "$@"
    else
        "$program" "$@"
    fi
}
for request in "" "--find gf"; do
    # shellcheck disable=SC2086
    if ! err=$(later $request 2>&1 >/dev/null); then
        fail "a later start ($request) failed: $err"
    fi
    [[ "$err" == "kesmira: the desktop did not bring the window forward" ]] \
        || fail "a later start ($request) said: ${err:-nothing}"
done
kill -0 "$launcher" || fail "the launcher ended"
echo "forward_refused: told over the $way, both times"
