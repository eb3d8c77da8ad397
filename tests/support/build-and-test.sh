#!/usr/bin/env bash
# Builds Kesmira into a folder of its own whose update check asks the tests'
# loopback server on the given port, then runs its whole suite under a real X
# server (Xvfb) with a real window manager (openbox).
#   tests/support/build-and-test.sh DIR PORT [CMAKE ARGUMENT...]
# tools/test.sh runs it in a loopback-only network (loopback-only.sh).
set -euo pipefail
cd "$(dirname "$0")/../.."

dir=${1:?usage: tests/support/build-and-test.sh DIR PORT [CMAKE ARGUMENT...]}
port=${2:?usage: tests/support/build-and-test.sh DIR PORT [CMAKE ARGUMENT...]}
shift 2
# A second run of the suite recompiles only what changed.
launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$dir" -DBUILD_TESTING=ON -DKESMIRA_UPDATE_HOST="127.0.0.1:$port" "${launcher[@]}" "$@"
cmake --build "$dir" -j"$(nproc)"
# The widget and end-to-end tests share one X server and its mouse, so
# they run one after another. The screen is tall enough for the longest
# menu to drop down below its button.
xvfb-run -a -s "-screen 0 1280x1440x24 -nolisten tcp" \
    tests/support/under-openbox.sh ctest --test-dir "$dir" --output-on-failure
