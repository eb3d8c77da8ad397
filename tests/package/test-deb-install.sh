#!/usr/bin/env bash
# The Debian package from end to end: builds it, checks it with lintian,
# installs it with apt, uses it as an unprivileged user on the current X
# display, then purges it and looks for anything it left behind.
#   tests/package/test-deb-install.sh PORT
# PORT is where the loopback update server listens; the package is built
# (in build-deb-test/) to ask it. Needs root, as installing does, and an X
# display with a window manager (tools/test.sh gives Xvfb and openbox).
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
: "${DISPLAY:?test-deb-install: no X display (run under xvfb-run)}"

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
started=()
installed_by_us=false
dpkg-query -W -f='${binary:Package}\n' | sort > "$scratch/packages-before"

cleanup() {
    local status=$?
    set +e
    for pid in "${started[@]}"; do
        kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    done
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

# Becomes a command run as nobody, in a clean environment with a home of its
# own: "(as_user ...)" waits for it, "as_user ... &" leaves its process id in $!.
as_user() {
    exec setpriv --reuid=nobody --regid=nogroup --clear-groups \
        env -i HOME="$home" PATH=/usr/local/bin:/usr/bin:/bin LANG=C.UTF-8 \
        DISPLAY="$DISPLAY" XAUTHORITY="$home/.Xauthority" XDG_RUNTIME_DIR="$runtime" "$@"
}

# The visible window of process $1 whose title matches $2, waited for.
window_of() {
    local pid=$1 title=$2 id
    for _ in $(seq 200); do
        id=$(LC_ALL=C.UTF-8 xdotool search --all --onlyvisible --pid "$pid" --name "$title" 2>/dev/null | head -n1) || true
        if [[ -n $id ]]; then
            echo "$id"
            return 0
        fi
        kill -0 "$pid" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}

main_title='^Kesmira - Version2\.47\.1$'

# Starts `kesmira` as the user from folder $1 by the shell command $2, checks
# that its main window shows and that it reads its files from the installed
# program folder, and leaves its process id in $program.
start_program() {
    local folder=$1 command=$2
    as_user sh -c "cd \"\$1\" && exec $command" sh "$folder" &
    program=$!
    started+=("$program")
    window=$(window_of "$program" "$main_title") || fail "'$command' started in $folder showed no main window"
    # The banners stay open while they play.
    local banner
    for banner in new1.gif films.gif; do
        reads_file "$program" "/usr/lib/kesmira/$banner" \
            || fail "'$command' started in $folder does not read /usr/lib/kesmira/$banner"
    done
}

# Whether process $1 has file $2 open, waited for.
reads_file() {
    local pid=$1 file=$2
    for _ in $(seq 50); do
        grep -qxF "$file" < <(for fd in /proc/"$pid"/fd/*; do readlink "$fd"; done) && return 0
        sleep 0.1
    done
    return 1
}

stop_program() {
    kill "$program" 2>/dev/null || true
    wait "$program" 2>/dev/null || true
}

step "building the package"
deb=$(tools/make-deb.sh build-deb-test -DKESMIRA_UPDATE_HOST="127.0.0.1:$port" | tail -n1)
[[ -f $deb ]] || fail "no package was built"

step "lintian $(basename "$deb")"
lintian --fail-on error,warning --info --display-info "$deb" || fail "lintian found errors or warnings"

# The paths the package holds, and which of them were there before it.
dpkg-deb --fsys-tarfile "$deb" | tar -t | sed 's|^\./|/|; s|/$||' | grep -v '^$' | sort -u > "$scratch/contents"
while read -r path; do
    if [[ -e $path || -L $path ]]; then echo "$path"; fi
done < "$scratch/contents" > "$scratch/there-before"

step "apt-get install $deb"
installed_by_us=true
DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 install -y "$deb" || fail "apt-get could not install the package"

# The user may use the display the test runs on.
if [[ -n ${XAUTHORITY:-} ]]; then
    install -o nobody -g nogroup -m 0600 /dev/null "$home/.Xauthority"
    xauth -f "$XAUTHORITY" nlist "$DISPLAY" | (as_user xauth -q -f "$home/.Xauthority" nmerge -)
fi

step "starting kesmira as nobody from any folder"
for folder in / "$home" /tmp; do
    start_program "$folder" kesmira
    stop_program
done

step "the desktop entry"
entry=/usr/share/applications/example.kesmira.Kesmira.desktop
desktop-file-validate "$entry" || fail "desktop-file-validate rejects $entry"
exec_line=$(sed -n 's/^Exec=//p' "$entry" | head -n1 | sed 's/ *%[fFuUdDnNickvm]//g')
[[ -n $exec_line ]] || fail "$entry has no Exec line"
start_program "$home" "$exec_line"
stop_program

step "a second start brings the first forward"
start_program "$home" kesmira
(as_user kesmira --find "") || fail "a second start did not end well"
window_of "$program" '^查找$' >/dev/null || fail "the second start's find list did not show in the first"
windows=$(LC_ALL=C.UTF-8 xdotool search --onlyvisible --name "$main_title" | wc -l)
[[ $windows -eq 1 ]] || fail "$windows main windows after a second start"
stop_program
service=/usr/share/dbus-1/services/example.kesmira.Kesmira.service
grep -qxF 'Exec=/usr/bin/kesmira' "$service" || fail "$service does not start /usr/bin/kesmira"

step "an update check writes the user's own Update01.txt"
expected=$scratch/served
{ cat /usr/lib/kesmira/BkUpdate01.txt; printf 'V2.48\r\n'; } > "$expected"
printf '{"status": 200, "body_hex": "%s"}' "$(od -An -tx1 -v "$expected" | tr -d ' \n')" > "$scratch/plan.json"
coproc server { exec python3 tests/support/updateserver.py "$scratch/plan.json" "$port"; }
started+=("$server_PID")
read -r -t 10 served_port <&"${server[0]}" || fail "the loopback update server did not start"
[[ $served_port == "$port" ]] || fail "the update server listens on $served_port, not $port"

start_program "$home" kesmira
# The update button (检查更新) on the main window, then 检查更新 in the
# dialog it opens; both by their place in the window, as a user clicks.
xdotool mousemove --window "$window" 384 288 click 1
dialog=$(window_of "$program" '在线更新') || fail "the update dialog did not open"
xdotool mousemove --window "$dialog" 52 204 click 1
user_copy=$home/.local/share/kesmira/Update01.txt
for _ in $(seq 100); do
    cmp -s "$user_copy" "$expected" && break
    sleep 0.1
done
cmp "$user_copy" "$expected" || fail "$user_copy does not hold what the server sent"
[[ $(stat -c %U "$user_copy") == nobody ]] || fail "$user_copy does not belong to the user"
dpkg --verify kesmira || fail "the installed files changed"
stop_program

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
