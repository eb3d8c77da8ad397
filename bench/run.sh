#!/usr/bin/env bash
# Kesmira's benchmark run: builds in Release, then measures side by side, in
# one run and alternating, several rounds each, for kesmira, the text floor
# (a frameless 514 x 370 Qt Widgets window with every caption of kesmira's main
# window as plain labels in its faces, sizes and places), a Chinese text
# baseline (the same window with a Chinese paragraph and a Latin line in the
# launcher's fonts), a bare Qt Widgets program (the same window, empty) and
# VLC's Qt interface (vlc -I qt):
#   - start-up: from starting the process to its main window being mapped on
#     the X server (MapNotify seen on the root window), and to the last change
#     of the window's pixels within DAMAGE_MS of the map (X DAMAGE; kesmira's
#     two animated pictures left out): the final pixels;
#   - peak memory of each (/usr/bin/time -v, maximum resident set size);
#   - in process (Google Benchmark): the first pop-up of a category menu with
#     its carrier's creation, a repeated pop-up, and opening a target;
#   - a user's own list of 50,000 entries: the launcher's start-up with it
#     present (kesmira-lists) and with an empty data folder (kesmira-empty),
#     and in process its import, first use, search
#     per keystroke, heap and a 5,000-entry menu, beside the catalog's.
# Medians and ratios go to bench/RESULTS.md; the raw figures stay in the build
# folder (bench-raw/). Nothing here is a test and nothing asserts a time.
#
#   bench/run.sh                  everything (installs packages first)
#   KESMIRA_BENCH_SKIP_INSTALL=1  skip apt-get
#   KESMIRA_BENCH_ROUNDS=15       start-up rounds (each runs every program)
#   KESMIRA_BENCH_MEM_ROUNDS=5    peak-memory rounds
#   KESMIRA_BENCH_POPUP_PROCS=9   fresh processes per first-pop-up benchmark
#   KESMIRA_BENCH_BUILD=DIR       build folder (default build-bench)
#   KESMIRA_BENCH_OUT=FILE        the table (default bench/RESULTS.md)
#   KESMIRA_BENCH_USER=kesbench   the non-root user the programs run as
#
# Every measured program runs as the same non-root user (VLC refuses root),
# under one Xvfb the script starts, with no window manager, no session bus and
# nothing else on the X server.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD

BUILD=${KESMIRA_BENCH_BUILD:-$ROOT/build-bench}
ROUNDS=${KESMIRA_BENCH_ROUNDS:-15}
MEM_ROUNDS=${KESMIRA_BENCH_MEM_ROUNDS:-5}
POPUP_PROCS=${KESMIRA_BENCH_POPUP_PROCS:-9}
OUT=${KESMIRA_BENCH_OUT:-$ROOT/bench/RESULTS.md}
BENCH_USER=${KESMIRA_BENCH_USER:-kesbench}
# How long a program keeps running after its map before the memory reading.
SETTLE_MS=1500
# How long after its map a program's window is watched for changed pixels.
DAMAGE_MS=1500
# Kesmira's two animated pictures (Gif89a1 and Gif89a2 in app/frmmain.ui,
# direct children of the 514 x 370 main window), in window pixels: they change
# all the time, so only drawing elsewhere is a final pixel.
# shellcheck disable=SC2054  # X,Y,W,H: the commas belong to the values
KESMIRA_ANIMATIONS=(-x 443,75,33,17 -x 213,285,17,17)

as_root=()
if [[ $(id -u) -ne 0 ]]; then
    as_root=(sudo)
fi

log() { printf '[bench] %s\n' "$*" >&2; }

# -- Packages --------------------------------------------------------------------
if [[ ${KESMIRA_BENCH_SKIP_INSTALL:-0} != 1 ]]; then
    log "installing packages"
    "$ROOT/tools/install-deps.sh"
    DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y --no-install-recommends \
        libbenchmark-dev libxcb1-dev libxcb-damage0-dev libvlc-dev pkg-config \
        xvfb xauth x11-utils time python3 util-linux passwd iproute2 mount \
        vlc-bin vlc-plugin-base vlc-plugin-qt vlc-plugin-video-output
fi

# -- A network of loopback alone ----------------------------------------------------
# Everything after the packages runs where nothing can reach beyond this
# machine, as the tests do: the benchmarks talk to their own loopback servers.
# The run acts as root throughout (the bench user, its runtime folder), so
# without root it enters that network through sudo, taking its settings along.
if [[ ${KESMIRA_BENCH_INSIDE:-0} != 1 ]]; then
    mapfile -t settings < <(env | grep '^KESMIRA_BENCH_' || true)
    exec "${as_root[@]}" env "${settings[@]}" KESMIRA_BENCH_INSIDE=1 KESMIRA_BENCH_SKIP_INSTALL=1 \
        "$ROOT/tests/support/loopback-only.sh" "$ROOT/bench/run.sh" "$@"
fi

# -- Release build -----------------------------------------------------------------
log "building (Release) in $BUILD"
cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DKESMIRA_BUILD_BENCHMARKS=ON \
    -DBUILD_TESTING=OFF >/dev/null
cmake --build "$BUILD" -j"$(nproc)" --target kesmira kesmira_program_folder \
    kesmira_bench_mapwatch kesmira_bench_bareqt kesmira_bench_chineseqt kesmira_bench_textfloor kesmira_bench_inprocess \
    kesmira_bench_startphases kesmira_bench_userlists kesmira_bench_linkmarks

KESMIRA=$BUILD/kesmira
BAREQT=$BUILD/bench/kesmira_bench_bareqt
CHINESEQT=$BUILD/bench/kesmira_bench_chineseqt
TEXTFLOOR=$BUILD/bench/kesmira_bench_textfloor
MAPWATCH=$BUILD/bench/kesmira_bench_mapwatch
INPROCESS=$BUILD/kesmira_bench_inprocess
STARTPHASES=$BUILD/kesmira_bench_startphases
USERLISTS=$BUILD/bench/kesmira_bench_userlists
LINKMARKS=$BUILD/bench/kesmira_bench_linkmarks
VLC=$(command -v vlc)

# -- The non-root user -------------------------------------------------------------
if ! id "$BENCH_USER" >/dev/null 2>&1; then
    log "creating user $BENCH_USER"
    "${as_root[@]}" useradd -m -s /bin/sh "$BENCH_USER"
fi
BENCH_UID=$(id -u "$BENCH_USER")

RAW=$BUILD/bench-raw
rm -rf "$RAW"
mkdir -p "$RAW"
WORK=$(mktemp -d /tmp/kesmira-bench.XXXXXX)
chmod 755 "$WORK"
# Where /usr/bin/time, running as the bench user, writes its reports.
MEMDIR=$WORK/memory
mkdir -p "$MEMDIR"
chmod 777 "$MEMDIR"
RUNTIME_DIR=$WORK/runtime
"${as_root[@]}" install -d -m 700 -o "$BENCH_USER" "$RUNTIME_DIR"
# The in-process benchmark runs as the invoking user, with a folder of its own.
SELF_RUNTIME_DIR=$WORK/runtime-self
install -d -m 700 "$SELF_RUNTIME_DIR"

# -- One X server ------------------------------------------------------------------
display=90
while [[ -e /tmp/.X11-unix/X$display || -e /tmp/.X$display-lock ]]; do
    display=$((display + 1))
done
AUTH=$WORK/xauthority
touch "$AUTH"
xauth -q -f "$AUTH" add ":$display" . "$(mcookie)"
chmod 644 "$AUTH"
Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp -auth "$AUTH" >"$RAW/xvfb.log" 2>&1 &
XVFB_PID=$!
cleanup() {
    kill "$XVFB_PID" 2>/dev/null || true
    wait "$XVFB_PID" 2>/dev/null || true
    "${as_root[@]}" rm -rf "$WORK"
}
trap cleanup EXIT
export DISPLAY=":$display" XAUTHORITY=$AUTH
for _ in $(seq 100); do
    xdpyinfo >/dev/null 2>&1 && break
    sleep 0.05
done
xdpyinfo >/dev/null 2>&1 || { log "Xvfb did not start"; exit 1; }

# The same environment for every program measured: the X server, a runtime
# folder, no session bus (an unreachable address, so nothing autolaunches),
# and the tests' font set: exactly the fonts tools/install-deps.sh installs,
# so a machine with more (a desktop's Noto families) measures the same.
measured_env=(
    DISPLAY=":$display" XAUTHORITY="$AUTH" QT_QPA_PLATFORM=xcb LANG=C.UTF-8
    FONTCONFIG_FILE="$ROOT/tests/support/fonts.conf"
    XDG_RUNTIME_DIR="$RUNTIME_DIR" DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/kesmira-bench-bus
)

# A user's data folder holding a list of 50,000 entries, readable by the
# bench user, and an empty one: the launcher, started the same way through
# env, must start as fast with the list as without.
LIST_HOME=$WORK/list-home
EMPTY_HOME=$WORK/empty-home
"$USERLISTS" --write-list "$LIST_HOME" || log "the 50,000-entry list could not be made"
mkdir -p "$EMPTY_HOME"
chmod -R a+rX "$LIST_HOME" "$EMPTY_HOME"

declare -A COMMAND
COMMAND[kesmira]="$KESMIRA"
COMMAND[kesmira-lists]="env XDG_DATA_HOME=$LIST_HOME $KESMIRA"
COMMAND[kesmira-empty]="env XDG_DATA_HOME=$EMPTY_HOME $KESMIRA"
COMMAND[textfloor]="$TEXTFLOOR"
COMMAND[chineseqt]="$CHINESEQT"
COMMAND[bareqt]="$BAREQT"
COMMAND[vlc]="$VLC -I qt --no-qt-privacy-ask"
PROGRAMS=(kesmira kesmira-lists kesmira-empty textfloor chineseqt bareqt vlc)

# mapwatch as root (it switches to the bench user itself) with the measured
# environment; extra arguments go before the program.
watch_program() {
    local name=$1
    shift
    # shellcheck disable=SC2086  # the command line splits into words on purpose
    "${as_root[@]}" env "${measured_env[@]}" "$MAPWATCH" -u "$BENCH_USER" "$@" -- ${COMMAND[$name]}
}

# The same, watching the window's pixels after the map (the animations left
# out for kesmira).
watch_pixels() {
    local name=$1
    shift
    local animations=()
    [[ $name == kesmira* ]] && animations=("${KESMIRA_ANIMATIONS[@]}")
    watch_program "$name" -d "$DAMAGE_MS" "${animations[@]}" "$@"
}

# The value of KEY in mapwatch's "key=value ..." line, NA when absent.
field() {
    local key=$1 line=$2 word
    for word in $line; do
        if [[ $word == "$key="* ]]; then
            printf '%s' "${word#"$key"=}"
            return
        fi
    done
    printf 'NA'
}

# The order in round r: the list rotated by r, so each program takes each
# place equally often.
round_order() {
    local r=$1 n=${#PROGRAMS[@]} i
    for ((i = 0; i < n; i++)); do
        printf '%s\n' "${PROGRAMS[$(((r + i) % n))]}"
    done
}

uptime >"$RAW/load-before.txt"

# -- Warm-up: caches of the bench user (fontconfig, VLC's first-run files) ---------
log "warm-up"
# Each program's drawing, rectangle by rectangle, stays in damage-<name>.txt.
for name in "${PROGRAMS[@]}"; do
    watch_pixels "$name" -v >"$RAW/damage-$name.txt" 2>>"$RAW/stderr.txt" || true
    grep '^map_ms=' "$RAW/damage-$name.txt" | sed "s/^/$name /" >>"$RAW/warmup.txt" || true
    watch_program "$name" >/dev/null 2>>"$RAW/stderr.txt" || true
done

# -- Start-up to MapNotify and to the final pixels -------------------------------
log "start-up: $ROUNDS rounds"
printf 'round\tprogram\tmap_ms\tfinal_ms\tdamage_events\n' >"$RAW/startup.tsv"
for ((r = 0; r < ROUNDS; r++)); do
    while read -r name; do
        line=$(watch_pixels "$name" 2>>"$RAW/stderr.txt") || line=
        printf '%d\t%s\t%s\t%s\t%s\n' "$r" "$name" "$(field map_ms "$line")" "$(field final_ms "$line")" \
            "$(field damage_events "$line")" >>"$RAW/startup.tsv"
        sleep 0.2
    done < <(round_order "$r")
done

# -- Peak memory -------------------------------------------------------------------
log "peak memory: $MEM_ROUNDS rounds"
printf 'round\tprogram\tmax_rss_kb\n' >"$RAW/memory.tsv"
for ((r = 0; r < MEM_ROUNDS; r++)); do
    while read -r name; do
        report=$MEMDIR/$name-$r.txt
        kb=NA
        # shellcheck disable=SC2086
        if "${as_root[@]}" env "${measured_env[@]}" "$MAPWATCH" -u "$BENCH_USER" -s "$SETTLE_MS" \
            -m "$MEMDIR/smaps-$name-$r.tsv" -- \
            /usr/bin/time -v -o "$report" ${COMMAND[$name]} >/dev/null 2>>"$RAW/stderr.txt"; then
            kb=$(sed -n 's/^[[:space:]]*Maximum resident set size (kbytes): //p' "$report" 2>/dev/null || true)
            [[ -n $kb ]] || kb=NA
        fi
        [[ -f $report ]] && cp "$report" "$RAW/time-$name-$r.txt"
        [[ -f $MEMDIR/smaps-$name-$r.tsv ]] && cp "$MEMDIR/smaps-$name-$r.tsv" "$RAW/"
        printf '%d\t%s\t%s\n' "$r" "$name" "$kb" >>"$RAW/memory.tsv"
        sleep 0.2
    done < <(round_order "$r")
done

# -- Start-up phases (diagnostic) -----------------------------------------------------
log "start-up phases: $POPUP_PROCS fresh processes each"
for ((p = 0; p < POPUP_PROCS; p++)); do
    # A pause after each process: a Qt program started while the previous one
    # is still being torn down takes twice as long to build its QApplication.
    env "${measured_env[@]}" XDG_RUNTIME_DIR="$SELF_RUNTIME_DIR" "$STARTPHASES" \
        >>"$RAW/phases-kesmira.txt" 2>>"$RAW/stderr.txt" || true
    sleep 0.2
    env "${measured_env[@]}" XDG_RUNTIME_DIR="$SELF_RUNTIME_DIR" "$STARTPHASES" --bare \
        >>"$RAW/phases-bareqt.txt" 2>>"$RAW/stderr.txt" || true
    sleep 0.2
done

# -- In process ---------------------------------------------------------------------
log "in-process: first pop-ups, $POPUP_PROCS fresh processes each"
for ((p = 0; p < POPUP_PROCS; p++)); do
    for menu in Form1/huayumovie Form3/lianxuform30; do
        env "${measured_env[@]}" XDG_RUNTIME_DIR="$SELF_RUNTIME_DIR" \
            "$INPROCESS" --benchmark_filter="^FirstPopUp/$menu/" \
            --benchmark_format=json >"$RAW/firstpopup-${menu//\//-}-$p.json" 2>>"$RAW/stderr.txt" || true
        sleep 0.2
    done
done
log "in-process: the search pop-up's first opening, typed and empty, $POPUP_PROCS fresh processes each"
for ((p = 0; p < POPUP_PROCS; p++)); do
    for how in typed empty; do
        env "${measured_env[@]}" XDG_RUNTIME_DIR="$SELF_RUNTIME_DIR" \
            "$INPROCESS" --benchmark_filter="^FirstSearchOpening/$how/" \
            --benchmark_format=json >"$RAW/firstsearch-$how-$p.json" 2>>"$RAW/stderr.txt" || true
        sleep 0.2
    done
done
log "in-process: repeated pop-ups, new carriers, opening a target, searching"
# The xdg-open path runs under zh_CN.GBK, made here as the tests make it.
mkdir -p "$WORK/locales"
localedef -i zh_CN -f GBK "$WORK/locales/zh_CN.GBK" 2>>"$RAW/stderr.txt" || log "no zh_CN.GBK: the xdg-open path is skipped"
env "${measured_env[@]}" XDG_RUNTIME_DIR="$SELF_RUNTIME_DIR" KESMIRA_BENCH_LOCPATH="$WORK/locales" \
    "$INPROCESS" --benchmark_filter='^(RepeatedPopUp|NewCarrierPopUp|OpenTarget|SearchKeystroke)' \
    --benchmark_format=json >"$RAW/inprocess.json" 2>>"$RAW/stderr.txt" || true

log "in-process: a user's list of 50,000 entries beside the catalog"
env "${measured_env[@]}" XDG_RUNTIME_DIR="$SELF_RUNTIME_DIR" "$USERLISTS" --benchmark_format=json \
    >"$RAW/userlists.json" 2>>"$RAW/stderr.txt" || true

log "in-process: the link check's marks on the menus, and its kept results"
env "${measured_env[@]}" XDG_RUNTIME_DIR="$SELF_RUNTIME_DIR" "$LINKMARKS" --benchmark_format=json \
    >"$RAW/linkmarks.json" 2>>"$RAW/stderr.txt" || true

uptime >"$RAW/load-after.txt"

# -- About the run -----------------------------------------------------------------
{
    printf 'date\t%s\n' "$(date -u '+%Y-%m-%d %H:%M UTC')"
    printf 'commit\t%s%s\n' "$(git -C "$ROOT" rev-parse --short HEAD 2>/dev/null || echo unknown)" \
        "$(git -C "$ROOT" diff --quiet HEAD -- . ':!bench' 2>/dev/null || echo ' (work tree had uncommitted changes outside bench/)')"
    printf 'cpu\t%s x %s\n' "$(nproc)" "$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1)"
    printf 'memory\t%s\n' "$(awk '/MemTotal/ {printf "%.1f GiB", $2 / 1048576}' /proc/meminfo)"
    printf 'kernel\t%s\n' "$(uname -r)"
    printf 'qt\t%s\n' "$(dpkg-query -W -f '${Version}' libqt6core6 2>/dev/null || echo unknown)"
    printf 'vlc\t%s\n' "$(dpkg-query -W -f '${Version}' vlc-bin 2>/dev/null || echo unknown)"
    printf 'benchmark\t%s\n' "$(dpkg-query -W -f '${Version}' libbenchmark-dev 2>/dev/null || echo unknown)"
    printf 'load_before\t%s\n' "$(sed 's/.*load average: //' "$RAW/load-before.txt")"
    printf 'load_after\t%s\n' "$(sed 's/.*load average: //' "$RAW/load-after.txt")"
    printf 'rounds\t%s\n' "$ROUNDS"
    printf 'mem_rounds\t%s\n' "$MEM_ROUNDS"
    printf 'settle_ms\t%s\n' "$SETTLE_MS"
    printf 'damage_ms\t%s\n' "$DAMAGE_MS"
    printf 'kesmira_animations\t%s\n' "${KESMIRA_ANIMATIONS[*]}"
    printf 'popup_procs\t%s\n' "$POPUP_PROCS"
    printf 'warmup\t%s\n' "$(tr '\n' ';' <"$RAW/warmup.txt")"
} >"$RAW/meta.tsv"

/usr/bin/python3 "$ROOT/bench/report.py" "$RAW" "$ROOT/catalog/catalog.json" >"$OUT"
log "wrote $OUT (raw figures in $RAW)"
cat "$OUT"
