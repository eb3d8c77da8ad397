#!/usr/bin/env bash
# Installs what the tests need, builds Kesmira and runs every test under a
# real X server (Xvfb) with a real window manager (openbox): once as built,
# then the Debian package installed and removed again and the README's
# install for one user done and undone by an ordinary user, then once built with
# the address and undefined-behaviour sanitizers; then fuzzes
# the update file reader for a short, bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/install-deps.sh --tests

# Builds into a folder of its own whose update check asks the tests' loopback
# server on the given port, then runs the suite against it.
build_and_test() {
    local dir=$1 port=$2
    shift 2
    cmake -S . -B "$dir" -DBUILD_TESTING=ON -DKESMIRA_UPDATE_HOST="127.0.0.1:$port" "$@"
    cmake --build "$dir" -j"$(nproc)"
    # The widget and end-to-end tests share one X server and its mouse, so
    # they run one after another. The screen is tall enough for the longest
    # menu to drop down below its button.
    xvfb-run -a -s "-screen 0 1280x1440x24 -nolisten tcp" \
        tests/support/under-openbox.sh ctest --test-dir "$dir" --output-on-failure
}

build_and_test build-test 38471 -DCMAKE_BUILD_TYPE=RelWithDebInfo
# The Debian package: built, checked, installed, used by an ordinary user,
# removed without a trace.
xvfb-run -a -s "-screen 0 1280x1440x24 -nolisten tcp" \
    tests/support/under-openbox.sh tests/package/test-deb-install.sh 38473
# The README's install for one user, as an ordinary user, and its uninstall.
tests/package/test-user-install.sh

sanitizers="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
export ASAN_OPTIONS=detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizers/lsan.supp:print_suppressions=0"
build_and_test build-asan 38472 -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_FLAGS="$sanitizers" -DCMAKE_EXE_LINKER_FLAGS="$sanitizers"
unset ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS

tools/fuzz.sh
