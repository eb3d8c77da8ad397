#!/usr/bin/env bash
# The README's install for one user, run as written by an ordinary user
# (nobody, in a scratch home) on a copy of the checkout: the build in the
# user's own folder, the install under ~/.local, the installed tool run
# through ~/.local/bin, then the README's uninstall line, after which nothing
# may be left under the home but the checkout and its build folder: no file
# and no empty folder.
#   tests/package/test-user-install.sh
# Needs root, to act as nobody; whatever happens, the scratch home goes.
set -euo pipefail
cd "$(dirname "$0")/../.."

if [[ $(id -u) -ne 0 ]]; then
    echo "test-user-install: SKIPPED: acting as another user needs root"
    exit 0
fi
fail() {
    echo "test-user-install: FAILED: $*" >&2
    exit 1
}

# The indented lines of the README block that follows the line starting
# with $1: the commands as a user copies them.
readme_block() {
    awk -v start="$1" '
        index($0, start) == 1 { inside = 1; seen = 0; next }
        inside && /^    / { print substr($0, 5); seen = 1; next }
        inside && seen && $0 != "" { exit }
    ' README.md
}
install_lines=$(readme_block "For one user")
uninstall_lines=$(readme_block "To remove it again (every file")
[[ $install_lines == *"cmake --install build-user"* ]] || fail "no install lines found in the README"
[[ $uninstall_lines == *"tools/uninstall.sh build-user"* ]] || fail "no uninstall line found in the README"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
chmod 0711 "$scratch"
home=$scratch/home
mkdir -m 0755 "$home"
# The checkout as the user has it: the tracked files only.
git ls-files -z | (mkdir "$home/kesmira" && tar --null -T - -cf - | tar -xf - -C "$home/kesmira")
chown -R nobody:nogroup "$home"

as_user() {
    setpriv --reuid=nobody --regid=nogroup --clear-groups \
        env -i HOME="$home" PATH="$home/.local/bin:/usr/local/bin:/usr/bin:/bin" LANG=C.UTF-8 \
        bash -euo pipefail -c "cd \"\$HOME/kesmira\" && $1"
}

echo "test-user-install: building and installing as nobody, as the README says"
as_user "$install_lines" >"$scratch/install.log" 2>&1 || { tail -n 30 "$scratch/install.log" >&2; fail "the install lines failed"; }
[[ -L $home/.local/bin/kesmira && -x $home/.local/lib/kesmira/kesmira ]] || fail "no kesmira in ~/.local"
[[ -f $home/.local/lib/kesmira/modules/kesmira-http.so ]] || fail "no HTTP module in the program folder"
as_user "kesmira-catalog --version" | grep -q '^kesmira-catalog ' || fail "the installed kesmira-catalog does not run"
[[ $(stat -c %U "$home/.local/lib/kesmira/kesmira") == nobody ]] || fail "the installed program does not belong to the user"

echo "test-user-install: uninstalling as the README says"
as_user "$uninstall_lines" || fail "the uninstall line failed"
left=$(cd "$home" && find . -mindepth 1 \( -path ./kesmira -prune \) -o -print)
[[ -z $left ]] || fail "left behind in the home: $(tr '\n' ' ' <<<"$left")"
echo "test-user-install: passed"
