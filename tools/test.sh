#!/usr/bin/env bash
# Installs what the tests need, builds Kesmira and runs every test under a
# real X server (Xvfb).
set -euo pipefail
cd "$(dirname "$0")/.."

tools/install-deps.sh --tests
# A build of its own, whose update check asks the tests' loopback server.
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON \
    -DKESMIRA_UPDATE_HOST=127.0.0.1:38471
cmake --build build-test -j"$(nproc)"

# The widget and end-to-end tests share one X server and its mouse, so they
# run one after another.
xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
    ctest --test-dir build-test --output-on-failure
