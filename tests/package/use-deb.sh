#!/usr/bin/env bash
# The installed Debian package used as an unprivileged user on the current X
# display: started from any folder and from its desktop entry, a second start
# handed to the first, an update check against a loopback server.
#   tests/package/use-deb.sh PORT SCRATCH
# test-deb-install.sh runs it, after installing the package, in a
# loopback-only network with an X server and openbox of its own. SCRATCH holds
# the user's home and runtime folder; every process started here is ended.
set -euo pipefail
cd "$(dirname "$0")/../.."

port=${1:?usage: tests/package/use-deb.sh PORT SCRATCH}
scratch=${2:?usage: tests/package/use-deb.sh PORT SCRATCH}
: "${DISPLAY:?use-deb: no X display (run under xvfb-run)}"
home=$scratch/home
runtime=$scratch/runtime

fail() {
    echo "test-deb-install: FAILED: $*" >&2
    exit 1
}
step() {
    echo "test-deb-install: $*"
}

started=()
cleanup() {
    local status=$?
    set +e
    for pid in "${started[@]}"; do
        kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    done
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
