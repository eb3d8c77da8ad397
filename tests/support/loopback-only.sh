#!/usr/bin/env bash
# Runs a command in a network namespace of its own whose only interface is
# loopback, so that nothing it starts can reach beyond this machine: a test
# may talk to the servers it starts on 127.0.0.1 and ::1, and any other
# address fails at once (ENETUNREACH) instead of sending a packet out.
#   tests/support/loopback-only.sh COMMAND [ARGUMENT...]
# Names are looked up in /etc/hosts alone there where a mount namespace can
# be had too. As root through unshare; otherwise in a user namespace of its own,
# in which the command keeps the caller's own user and group ids. Stops with
# status 2 and says why where neither is allowed.
set -euo pipefail

if [[ $# -eq 0 ]]; then
    echo "usage: tests/support/loopback-only.sh COMMAND [ARGUMENT...]" >&2
    exit 2
fi
for tool in unshare ip mount; do
    if ! command -v "$tool" >/dev/null; then
        echo "loopback-only: '$tool' is missing (Debian: util-linux, iproute2, mount; tools/install-deps.sh --tests installs them)" >&2
        exit 2
    fi
done

# Inside: loopback up, then a check that it is the only way out.
if [[ ${KESMIRA_LOOPBACK_ONLY_STAGE:-} == inside ]]; then
    unset KESMIRA_LOOPBACK_ONLY_STAGE
    ip link set lo up
    others=$(ip -o link show | awk -F': ' '$2 != "lo" { print $2 }')
    if [[ -n $others ]]; then
        echo "loopback-only: the namespace has interfaces beside loopback: $others" >&2
        exit 2
    fi
    if ip route get 192.0.2.1 >/dev/null 2>&1; then
        echo "loopback-only: the namespace still routes beyond loopback" >&2
        exit 2
    fi
    # Names are looked up in /etc/hosts alone where this network comes with
    # a mount namespace of its own: an unknown name is then not found at
    # once. Without one (a root folder that is no mount point, as in a bare
    # chroot) a lookup fails at once all the same, its name server being out
    # of reach, but as a failure to reach it rather than "not found".
    if [[ ${KESMIRA_LOOPBACK_ONLY_MOUNTS:-} == private ]]; then
        hosts_only=$(mktemp)
        if [[ -f /etc/nsswitch.conf ]]; then
            sed '/^hosts:/d' /etc/nsswitch.conf > "$hosts_only"
        fi
        echo 'hosts: files' >> "$hosts_only"
        chmod 0644 "$hosts_only"
        [[ -e /etc/nsswitch.conf ]] || touch /etc/nsswitch.conf
        mount --bind "$hosts_only" /etc/nsswitch.conf
        rm -f "$hosts_only"
    fi
    unset KESMIRA_LOOPBACK_ONLY_MOUNTS
    # Without root the command runs again as the caller, not as the
    # namespace's root: tests that act as root or as another user see who
    # they really are.
    if [[ -n ${KESMIRA_LOOPBACK_ONLY_UID:-} ]]; then
        uid=$KESMIRA_LOOPBACK_ONLY_UID gid=$KESMIRA_LOOPBACK_ONLY_GID
        unset KESMIRA_LOOPBACK_ONLY_UID KESMIRA_LOOPBACK_ONLY_GID
        exec unshare --user --map-user="$uid" --map-group="$gid" -- "$@"
    fi
    exec "$@"
fi

self=$(readlink -f "$0")
# The mount namespace's mounts are private (unshare's default), so the one
# made inside never shows outside; where that cannot be, none is made.
if [[ $(id -u) -eq 0 ]]; then
    namespaces=(--net)
    reason="unshare --net is refused to root here (no CAP_SYS_ADMIN: a container without it?)"
else
    # The namespace's root brings loopback up; the command then runs as the
    # caller again in a nested user namespace.
    namespaces=(--user --map-root-user --net)
    export KESMIRA_LOOPBACK_ONLY_UID=$(id -u) KESMIRA_LOOPBACK_ONLY_GID=$(id -g)
    reason="unprivileged user namespaces are not allowed here (sysctl kernel.unprivileged_userns_clone or user.max_user_namespaces); run as root"
fi
export KESMIRA_LOOPBACK_ONLY_STAGE=inside
if unshare "${namespaces[@]}" --mount true 2>/dev/null; then
    KESMIRA_LOOPBACK_ONLY_MOUNTS=private exec unshare "${namespaces[@]}" --mount -- "$self" "$@"
elif unshare "${namespaces[@]}" true 2>/dev/null; then
    exec unshare "${namespaces[@]}" -- "$self" "$@"
fi
echo "loopback-only: cannot make a loopback-only network for the tests: $reason." >&2
echo "loopback-only: the tests do not run outside one, so that nothing they start reaches beyond this machine." >&2
exit 2
