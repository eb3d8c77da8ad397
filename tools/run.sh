#!/usr/bin/env bash
# Installs what is needed, builds Kesmira and starts it on the current display.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF
cmake --build build -j"$(nproc)"

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
    echo "kesmira: no display to show the window on (neither DISPLAY nor WAYLAND_DISPLAY is set)." >&2
    echo "Run it on a virtual X server instead (xvfb-run comes with: sudo apt-get install xvfb xauth):" >&2
    echo "    xvfb-run -a -s '-screen 0 1280x1024x24' build/kesmira" >&2
    exit 1
fi
exec build/kesmira
