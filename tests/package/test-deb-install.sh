#!/usr/bin/env bash
# The Debian package from end to end: builds it, checks it with lintian,
# installs it with apt, uses it as an unprivileged user (use-deb.sh) on an X
# server with a window manager of its own in a loopback-only network, then
# purges it and looks for anything it left behind.
#   tests/package/test-deb-install.sh PORT
# PORT is where the loopback update server listens; the package is built
# (in build-deb-test/) to ask it. Needs root, as installing does; apt alone
# runs with this machine's network, for what the package depends on.
# Whatever happens, the machine is left as it was found: the package and
# what apt brought with it are purged, every process started here is ended
# and the user's scratch home is removed.
set -euo pipefail
cd "$(dirname "$0")/../.."

port=${1:?usage: tests/package/test-deb-install.sh PORT}
if [[ $(id -u) -ne 0 ]]; then
    echo "test-deb-install: SKIPPED: installing a package needs root (run as root or through sudo)"
    exit 0
fi
if dpkg-query -W -f='${Status}' kesmira 2>/dev/null | grep -q 'installed'; then
    echo "test-deb-install: FAILED: kesmira is installed already; remove it first so the test can leave it as it was" >&2
    exit 1
fi

fail() {
    echo "test-deb-install: FAILED: $*" >&2
    exit 1
}
step() {
    echo "test-deb-install: $*"
}

scratch=$(mktemp -d)
# The user passes through to the home inside; the rest stays unreadable.
chmod 0711 "$scratch"
home=$scratch/home
runtime=$scratch/runtime
mkdir -m 0755 "$home"
mkdir -m 0700 "$runtime"
chown nobody:nogroup "$home" "$runtime"
installed_by_us=false
dpkg-query -W -f='${binary:Package}\n' | sort > "$scratch/packages-before"

cleanup() {
    local status=$?
    set +e
    if $installed_by_us && dpkg-query -W kesmira >/dev/null 2>&1; then
        DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 remove --purge -y kesmira >/dev/null
    fi
    # What apt installed along with the package (its dependencies and
    # recommendations) goes too, and only that.
    dpkg-query -W -f='${binary:Package}\n' | sort > "$scratch/packages-after"
    mapfile -t brought < <(comm -13 "$scratch/packages-before" "$scratch/packages-after")
    if [[ ${#brought[@]} -gt 0 ]]; then
        DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 purge -y "${brought[@]}" >/dev/null
    fi
    rm -rf "$scratch"
    exit "$status"
}
trap cleanup EXIT

step "building the package"
deb=$(tools/make-deb.sh build-deb-test -DKESMIRA_UPDATE_HOST="127.0.0.1:$port" | tail -n1)
[[ -f $deb ]] || fail "no package was built"

step "lintian $(basename "$deb")"
lintian --fail-on error,warning --info --display-info "$deb" || fail "lintian found errors or warnings"

step "every program and module linked hardened (RELRO, BIND_NOW)"
unpacked=$scratch/unpacked
dpkg-deb -x "$deb" "$unpacked"
while IFS= read -r -d '' file; do
    [[ $(head -c 4 "$file" | od -An -c | tr -d ' ') == 177ELF ]] || continue
    readelf -lW "$file" | grep -q GNU_RELRO || fail "${file#"$unpacked"} has no RELRO segment"
    readelf -dW "$file" | grep -Eq 'BIND_NOW|FLAGS.*NOW' || fail "${file#"$unpacked"} is not linked with -z now"
done < <(find "$unpacked" -type f -print0)
rm -rf "$unpacked"

# The paths the package holds, and which of them were there before it.
dpkg-deb --fsys-tarfile "$deb" | tar -t | sed 's|^\./|/|; s|/$||' | grep -v '^$' | sort -u > "$scratch/contents"
while read -r path; do
    if [[ -e $path || -L $path ]]; then echo "$path"; fi
done < "$scratch/contents" > "$scratch/there-before"

step "apt-get install $deb"
installed_by_us=true
DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 install -y "$deb" || fail "apt-get could not install the package"

step "using it as nobody, in a loopback-only network"
tests/support/loopback-only.sh xvfb-run -a -s "-screen 0 1280x1440x24 -nolisten tcp" \
    tests/support/under-openbox.sh tests/package/use-deb.sh "$port" "$scratch" || fail "using the installed package failed"

step "apt-get remove --purge kesmira"
dpkg -L kesmira | sort -u > "$scratch/listed"
[[ -s $scratch/listed ]] || fail "dpkg lists no files of kesmira"
DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 remove --purge -y kesmira || fail "apt-get could not remove the package"
left=()
while read -r path; do
    if [[ -e $path || -L $path ]] && ! grep -qxF "$path" "$scratch/there-before"; then
        left+=("$path")
    fi
done < <(sort -u "$scratch/listed" "$scratch/contents")
[[ ${#left[@]} -eq 0 ]] || fail "left behind after purging: ${left[*]}"
step "passed"
