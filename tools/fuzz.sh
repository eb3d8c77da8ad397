#!/usr/bin/env bash
# Builds the fuzz targets (the update file reader, the playlist readers, the
# import, the kept lists' reader, the user's small files and the requests of
# another start) with clang's libFuzzer, AddressSanitizer and UBSan in a
# build of their own, and runs each for a bounded time from its checked-in
# corpus.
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
cmake --build "$build" -j"$(nproc)" --target fuzz_updatefile fuzz_playlists fuzz_import fuzz_keptlist fuzz_userfiles

# New inputs go to a scratch folder; the checked-in corpus only seeds.
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$build/tests/fuzz/fuzz_updatefile" -max_total_time="$seconds" -max_len=4096 \
    -artifact_prefix="$build/" "$work" tests/fuzz/corpus
mkdir "$work/playlists"
"$build/tests/fuzz/fuzz_playlists" -max_total_time="$seconds" -max_len=8192 \
    -artifact_prefix="$build/" "$work/playlists" tests/fuzz/corpus-playlists
# The import reads the playlists' corpus too.
for target in import:corpus-playlists keptlist:corpus-keptlist userfiles:corpus-userfiles; do
    name="${target%%:*}"
    mkdir "$work/$name"
    "$build/tests/fuzz/fuzz_$name" -max_total_time="$seconds" -max_len=8192 \
        -artifact_prefix="$build/" "$work/$name" "tests/fuzz/${target#*:}"
done
