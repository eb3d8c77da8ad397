#!/usr/bin/env bash
# Runs a command on the current X display under openbox, as users have a
# window manager; waits until openbox manages the screen first.
#   tests/support/under-openbox.sh COMMAND [ARGUMENT...]
set -euo pipefail

openbox --sm-disable &
wm=$!
trap 'kill "$wm" 2>/dev/null; wait "$wm" 2>/dev/null || true' EXIT

# An EWMH window manager announces itself on the root window.
for _ in $(seq 100); do
    if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
        break
    fi
    if ! kill -0 "$wm" 2>/dev/null; then
        echo "under-openbox: openbox did not start" >&2
        exit 1
    fi
    sleep 0.1
done
xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id' || { echo "under-openbox: openbox did not take the screen" >&2; exit 1; }

"$@"
