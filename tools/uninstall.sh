#!/usr/bin/env bash
# Removes what "cmake --install BUILD-FOLDER" put in place, as the folder's
# install_manifest.txt lists it: every file, then every folder the install
# made (the manifest names those too), deepest first. A folder that was there
# before the install stays.
#   tools/uninstall.sh [BUILD-FOLDER]      (default build/)
set -euo pipefail

dir=${1:-build}
manifest=$dir/install_manifest.txt
if [[ ! -f $manifest ]]; then
    echo "uninstall: $manifest not found: it is written by 'cmake --install $dir'" >&2
    exit 2
fi
folders=()
while IFS= read -r entry || [[ -n $entry ]]; do  # the last line has no line end
    if [[ -d $entry && ! -L $entry ]]; then
        folders+=("$entry")
    elif [[ -n $entry ]]; then
        rm -f -- "$entry"
    fi
done <"$manifest"
# Deepest first, so that each is empty when its turn comes; one that still
# holds something not ours stays.
if [[ ${#folders[@]} -gt 0 ]]; then
    printf '%s\n' "${folders[@]}" | awk -F/ '{ print NF "\t" $0 }' | sort -rn | cut -f2- |
        while IFS= read -r folder; do
            rmdir -- "$folder" 2>/dev/null || true
        done
fi
rm -f -- "$manifest"
