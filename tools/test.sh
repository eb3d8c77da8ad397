#!/usr/bin/env bash
# Installs what the tests need, builds Kesmira and runs every test under a
# real X server (Xvfb).
set -euo pipefail
cd "$(dirname "$0")/.."

tools/install-deps.sh --tests
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON
cmake --build build -j"$(nproc)"

# The widget and end-to-end tests share one X server and its mouse, so they
# run one after another.
xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
    ctest --test-dir build --output-on-failure
