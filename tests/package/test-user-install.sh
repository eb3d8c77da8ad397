#!/usr/bin/env bash
# The README's install lines, run as written on a copy of the checkout. For
# one user, by an ordinary user (nobody, in a scratch home): the build in the
# user's own folder, the install under ~/.local, the installed tool run
# through ~/.local/bin, then the uninstall line, after which nothing may be
# left under the home but the checkout and its build folder: no file and no
# empty folder. System-wide, by root, from the build tools/run.sh makes:
# afterwards /usr/local is as it was.
#   tests/package/test-user-install.sh
# Needs root; whatever happens, the scratch folder goes.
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
system_install_lines=$(readme_block "System-wide, under the default prefix")
system_uninstall_lines=$(readme_block "and to remove it again")
[[ $install_lines == *"cmake --install build-user"* ]] || fail "no install lines found in the README"
[[ $uninstall_lines == *"tools/uninstall.sh build-user"* ]] || fail "no uninstall line found in the README"
[[ $system_install_lines == *"cmake --install build"* ]] || fail "no system-wide install line found in the README"
[[ $system_uninstall_lines == *"tools/uninstall.sh build"* ]] || fail "no system-wide uninstall line found in the README"

[[ ! -e /usr/local/lib/kesmira ]] || fail "kesmira is installed in /usr/local already; remove it first so the test can leave it as it was"
scratch=$(mktemp -d)
cleanup() {
    # A system-wide install that a failure left in place goes too.
    if [[ -f $scratch/home/kesmira/build/install_manifest.txt ]]; then
        (cd "$scratch/home/kesmira" && tools/uninstall.sh build) || true
    fi
    rm -rf "$scratch"
}
trap cleanup EXIT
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
[[ -f $home/.local/lib/kesmira/modules/kesmira-linkcheck.so ]] || fail "no link check module in the program folder"
as_user "kesmira-catalog --version" | grep -q '^kesmira-catalog ' || fail "the installed kesmira-catalog does not run"
[[ $(stat -c %U "$home/.local/lib/kesmira/kesmira") == nobody ]] || fail "the installed program does not belong to the user"

echo "test-user-install: uninstalling as the README says"
as_user "$uninstall_lines" || fail "the uninstall line failed"
left=$(cd "$home" && find . -mindepth 1 \( -path ./kesmira -prune \) -o -print)
[[ -z $left ]] || fail "left behind in the home: $(tr '\n' ' ' <<<"$left")"

echo "test-user-install: building as tools/run.sh does, installing system-wide as the README says"
before=$(find /usr/local | sort)
# Root needs no sudo, and a minimal system has none.
as_root() {
    bash -euo pipefail -c "sudo() { \"\$@\"; }; cd \"$home/kesmira\" && $1"
}
as_root "$(sed -n 's/^cmake /cmake /p' tools/run.sh)" >"$scratch/build.log" 2>&1 \
    || { tail -n 30 "$scratch/build.log" >&2; fail "the build tools/run.sh makes failed"; }
as_root "$system_install_lines" >"$scratch/system-install.log" 2>&1 \
    || { tail -n 30 "$scratch/system-install.log" >&2; fail "the system-wide install line failed"; }
[[ -L /usr/local/bin/kesmira && -x /usr/local/lib/kesmira/kesmira ]] || fail "no kesmira in /usr/local"
/usr/local/bin/kesmira-catalog --version | grep -q '^kesmira-catalog ' || fail "the installed kesmira-catalog does not run"
as_root "$system_uninstall_lines" || fail "the system-wide uninstall line failed"
after=$(find /usr/local | sort)
[[ $before == "$after" ]] || fail "/usr/local changed: $(diff <(echo "$before") <(echo "$after") | tr '\n' ' ')"
echo "test-user-install: passed"
