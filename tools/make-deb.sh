#!/usr/bin/env bash
# Builds the Debian package of Kesmira in a build folder of its own, with
# Debian's usual compiler and linker flags (hardening included), and prints
# the path of the package it made.
#   tools/make-deb.sh [BUILD-FOLDER] [CMAKE-OPTION...]    (default build-deb/ in the checkout)
# For example: tools/make-deb.sh build-deb -DKESMIRA_UPDATE_HOST=updates.example.org
# Needs dpkg-dev (dpkg-shlibdeps, dpkg-buildflags) besides the build's own
# packages (tools/install-deps.sh).
set -euo pipefail

# A folder given is taken from where the script is called, then made absolute.
dir=build-deb
if [[ $# -gt 0 && $1 != -* ]]; then
    dir=$(realpath -m -- "$1")
    shift
fi
cd "$(dirname "$0")/.."
dir=$(realpath -m -- "$dir")

# The flags debhelper would give, with every hardening feature on: the preprocessor's go with the compiler's,
# as CMake takes no separate preprocessor flags.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)

cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=None -DBUILD_TESTING=OFF -DCMAKE_INSTALL_PREFIX=/usr \
    -DKESMIRA_COMPRESS_MANPAGES=ON \
    -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" -DCMAKE_MODULE_LINKER_FLAGS="$ldflags" "$@" >&2
cmake --build "$dir" -j"${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" >&2
rm -f "$dir"/kesmira_*.deb
(cd "$dir" && cpack -G DEB >&2)
ls "$dir"/kesmira_*.deb
