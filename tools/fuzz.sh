#!/usr/bin/env bash
# Builds the fuzz targets of the update file reader and of the playlist
# readers with clang's libFuzzer, AddressSanitizer and UBSan in a build of
# their own, and runs each for a bounded time from its checked-in corpus.
# Any crash or sanitizer report fails.
# Usage: tools/fuzz.sh [seconds]   (default 30)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-30}"
build=build-fuzz
launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
sanitizers="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ "${launcher[@]}" \
    -DCMAKE_CXX_FLAGS="$sanitizers" \
    -DBUILD_TESTING=OFF -DKESMIRA_BUILD_FUZZERS=ON
cmake --build "$build" -j"$(nproc)" --target fuzz_updatefile fuzz_playlists

# New inputs go to a scratch folder; the checked-in corpus only seeds.
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$build/tests/fuzz/fuzz_updatefile" -max_total_time="$seconds" -max_len=4096 \
    -artifact_prefix="$build/" "$work" tests/fuzz/corpus
mkdir "$work/playlists"
"$build/tests/fuzz/fuzz_playlists" -max_total_time="$seconds" -max_len=8192 \
    -artifact_prefix="$build/" "$work/playlists" tests/fuzz/corpus-playlists
