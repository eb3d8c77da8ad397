#!/usr/bin/env bash
# Installs what the tests need, builds Kesmira and runs every test under a
# real X server (Xvfb) with a real window manager (openbox): once as built,
# then the Debian package installed and removed again and the README's
# install for one user done and undone by an ordinary user, then once built with
# the address and undefined-behaviour sanitizers; then fuzzes
# the update file reader for a short, bounded time.
#
# Every suite runs in a network namespace whose only interface is loopback
# (tests/support/loopback-only.sh): the tests reach the servers they start on
# 127.0.0.1 and nothing beyond this machine. Only installing packages, which
# needs Debian's registry, happens outside it.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/install-deps.sh --tests
offline=tests/support/loopback-only.sh
# Said at once, before anything is built, where no such network can be made.
"$offline" true

"$offline" tests/support/build-and-test.sh build-test 38471 -DCMAKE_BUILD_TYPE=RelWithDebInfo
# The Debian package: built, checked and installed here, used by an ordinary
# user in a loopback-only network, removed without a trace.
tests/package/test-deb-install.sh 38473
# The README's install for one user, as an ordinary user, and its uninstall.
"$offline" tests/package/test-user-install.sh

sanitizers="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
export ASAN_OPTIONS=detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizers/lsan.supp:print_suppressions=0"
"$offline" tests/support/build-and-test.sh build-asan 38472 -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_FLAGS="$sanitizers" -DCMAKE_EXE_LINKER_FLAGS="$sanitizers"
unset ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS

"$offline" tools/fuzz.sh
