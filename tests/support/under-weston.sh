#!/usr/bin/env bash
# Runs a command as a Wayland client of a headless weston of its own (pixman
# renderer, screenshots allowed), with Qt on its Wayland platform; stops
# weston afterwards.
#   tests/support/under-weston.sh [--scale=N] [--x11] COMMAND [ARGUMENT...]
# The output is 1024 x 768 design pixels at scale N (default 1). The headless
# backend has no seat; with --x11 weston runs as a window on the current X
# display instead, and the X server's mouse and keyboard (xdotool) become its
# seat.
set -euo pipefail

scale=1
backend=headless-backend.so
while [[ "${1:-}" == --* ]]; do
    case $1 in
        --scale=*) scale=${1#--scale=} ;;
        --x11) backend=x11-backend.so ;;
        *) echo "under-weston: unknown option $1" >&2; exit 2 ;;
    esac
    shift
done

# Under the sanitizers, Qt draws no window frames of its own: the plugin
# starts Mesa's EGL driver only to learn whether it can, and that driver
# keeps an allocation to the end of the process, unloaded by then and so
# beyond a suppression. Kesmira's windows are frameless; its dialogs keep
# their frames in the plain run.
if [[ -n "${ASAN_OPTIONS:-}" ]]; then
    export QT_WAYLAND_DISABLE_WINDOWDECORATION=1
fi

runtime=$(mktemp -d)
chmod 700 "$runtime"
# No panel, no animations and no screen lock while the tests run.
cat > "$runtime/weston.ini" <<INI
[core]
idle-time=0
[shell]
panel-position=none
locking=false
animation=none
close-animation=none
startup-animation=none
focus-animation=none
INI
socket=kesmira-test-$$
XDG_RUNTIME_DIR=$runtime weston --backend="$backend" --use-pixman --debug \
    --config="$runtime/weston.ini" --socket="$socket" \
    --width=1024 --height=768 --scale="$scale" \
    --log="$runtime/weston.log" &
compositor=$!
trap 'kill "$compositor" 2>/dev/null; wait "$compositor" 2>/dev/null || true; rm -rf "$runtime"' EXIT

# weston opens its socket once the output and the shell are up.
for _ in $(seq 100); do
    [[ -S "$runtime/$socket" ]] && break
    if ! kill -0 "$compositor" 2>/dev/null; then
        echo "under-weston: weston did not start" >&2
        cat "$runtime/weston.log" >&2 || true
        exit 1
    fi
    sleep 0.1
done
[[ -S "$runtime/$socket" ]] || { echo "under-weston: no socket" >&2; exit 1; }
# The desktop shell draws its background after the socket is up.
sleep 1

XDG_RUNTIME_DIR=$runtime WAYLAND_DISPLAY=$socket QT_QPA_PLATFORM=wayland "$@"
