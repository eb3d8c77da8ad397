#!/usr/bin/env bash
# Removes what "cmake --install BUILD-FOLDER" put in place, as the folder's
# install_manifest.txt lists it, and every folder that leaves empty.
#   tools/uninstall.sh [BUILD-FOLDER]      (default build/)
set -euo pipefail

dir=${1:-build}
manifest=$dir/install_manifest.txt
if [[ ! -f $manifest ]]; then
    echo "uninstall: $manifest not found: it is written by 'cmake --install $dir'" >&2
    exit 2
fi
while IFS= read -r file || [[ -n $file ]]; do
    [[ -n $file ]] || continue
    rm -f -- "$file"
    # The folders above it that are empty now, up to the first that is not.
    rmdir -p --ignore-fail-on-non-empty -- "$(dirname -- "$file")" 2>/dev/null || true
done <"$manifest"  # its last line has no line end
rm -f -- "$manifest"
