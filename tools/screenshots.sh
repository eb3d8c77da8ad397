#!/usr/bin/env bash
# Remakes the README's pictures: the main window, a dropped-down menu, the
# search pop-up typed into and opened with nothing typed, a user's list in
# the window's own menu, a menu marked by a link check, then the window at
# twice the density, taken from the built
# program on a virtual X server, and the window on a headless Wayland
# compositor.
#   tools/screenshots.sh [build dir]
# Needs xvfb, xdotool, imagemagick, weston and qt6-wayland.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
out=assets/screenshots

if [[ -z "${KESMIRA_SCREENSHOT_DISPLAY:-}" ]]; then
    exec env KESMIRA_SCREENSHOT_DISPLAY=1 xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi

# A user's favourites and recent opens, for the pop-up opened with nothing
# typed; the user's own files stay out of it.
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
mkdir -p "$data/kesmira"
ago() { date -u -d "$1" +%Y-%m-%dT%H:%M:%SZ; }
cat >"$data/kesmira/habits.json" <<HABITS
{"format": 1, "favourites": ["movi213a", "movi104", "nettvtv1"],
 "recent": [{"name": "lianxuf30420", "opened": "$(ago '-1 hour')"},
            {"name": "oumei001", "opened": "$(ago '-1 day')"},
            {"name": "movi305a", "opened": "$(ago '-5 days')"}]}
HABITS
export XDG_DATA_HOME=$data XDG_CACHE_HOME=$data/cache

# A user's own list, written as TV lists are, for the lists' menu.
cat >"$data/channels.m3u" <<'M3U'
#EXTM3U
#EXTINF:-1 tvg-name="CCTV-1" group-title="央视",CCTV-1 综合
http://192.0.2.20/live/cctv1.m3u8
#EXTINF:-1 tvg-name="CCTV-5" group-title="央视",CCTV-5 体育
http://192.0.2.20/live/cctv5.m3u8
#EXTINF:-1 tvg-name="CCTV-13" group-title="央视",CCTV-13 新闻
http://192.0.2.20/live/cctv13.m3u8
#EXTINF:-1 group-title="卫视",湖南卫视
rtsp://192.0.2.21/hunan
#EXTINF:-1 group-title="卫视",浙江卫视
rtsp://192.0.2.21/zhejiang
#EXTINF:-1 group-title="电台",中国之声
mms://192.0.2.22/cnr1
M3U
"$build/kesmira-catalog" import "$data/channels.m3u" --name 我的电视 >/dev/null

"$build/kesmira" &
pid=$!
trap 'kill $pid 2>/dev/null; rm -rf "$data"' EXIT
window=$(xdotool search --sync --onlyvisible --all --pid "$pid" --name '^Kesmira - Version[0-9.]+$' | head -n1)
sleep 1
eval "$(xdotool getwindowgeometry --shell "$window")"
import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$out/main-window.png"

# "欧美大片" and its menu, with the pointer on a title that has sources.
xdotool mousemove $((X + 158)) $((Y + 46)) click 1
sleep 0.8
xdotool key Down Down Down Down Right
sleep 0.8
import -window root -crop "$((WIDTH + 80))x$((HEIGHT + 160))+${X}+${Y}" +repage "$out/menu.png"
xdotool key Escape Escape
sleep 0.5

# The search pop-up, opened by typing pinyin initials.
xdotool mousemove $((X + 300)) $((Y + 14)) click 1
sleep 0.3
xdotool type --delay 120 jwm
sleep 0.8
import -window root -crop "${WIDTH}x$((HEIGHT + 20))+${X}+${Y}" +repage "$out/search.png"
xdotool key Escape
sleep 0.3

# Ctrl+F with nothing typed: the favourites and the entries opened last.
xdotool key ctrl+f
sleep 0.8
import -window root -crop "${WIDTH}x$((HEIGHT + 20))+${X}+${Y}" +repage "$out/favourites.png"
xdotool key Escape
sleep 0.3

# The window's own menu › 我的列表 › 我的电视 › 央视.
xdotool mousemove $((X + 200)) $((Y + 240)) click 3
sleep 0.5
xdotool key Down Down Down Right
sleep 0.5
xdotool key Right
sleep 0.5
xdotool key Right Down
sleep 0.8
import -window root -crop "$((WIDTH + 330))x$((HEIGHT + 40))+${X}+${Y}" +repage "$out/lists.png"
xdotool key Escape Escape Escape Escape
sleep 0.3

# A link check kept by the catalog tool (its addresses are reserved ones:
# dead, or on a network that accepts every port, unconfirmed), then
# "欧美大片" with its marks.
"$build/kesmira-catalog" check --save --lists --timeout 1 --jobs 64 >/dev/null || true
xdotool mousemove $((X + 158)) $((Y + 46)) click 1
sleep 0.8
xdotool key Down Down Down Down Right
sleep 0.8
import -window root -crop "$((WIDTH + 80))x$((HEIGHT + 160))+${X}+${Y}" +repage "$out/linkcheck.png"
xdotool key Escape Escape
kill $pid
wait $pid 2>/dev/null || true

# At twice the density: every picture from its 2x drawing.
QT_SCALE_FACTOR=2 "$build/kesmira" &
pid=$!
window=$(xdotool search --sync --onlyvisible --all --pid "$pid" --name '^Kesmira - Version[0-9.]+$' | head -n1)
sleep 1
eval "$(xdotool getwindowgeometry --shell "$window")"
import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$out/main-window-2x.png"
kill $pid
wait $pid 2>/dev/null || true

# On Wayland the window has an alpha channel: the desktop shows in its
# corners. The picture keeps a margin of the desktop around the window.
shots=$(mktemp -d)
tests/support/under-weston.sh bash -c '
    set -e
    cd "$1"
    weston-screenshooter && mv wayland-screenshot-*.png desktop.png
    "$2/kesmira" & pid=$!
    sleep 2
    weston-screenshooter && mv wayland-screenshot-*.png window.png
    kill $pid' shots "$shots" "$(realpath "$build")"
area=$(convert "$shots/desktop.png" "$shots/window.png" -compose difference -composite -trim -format '%w %h %X %Y' info:)
read -r w h x y <<<"${area//+/}"
convert "$shots/window.png" -crop "$((w + 24))x$((h + 24))+$((x - 12))+$((y - 12))" +repage "$out/wayland.png"
rm -rf "$shots"
echo "wrote $out/main-window.png, $out/menu.png, $out/search.png, $out/favourites.png, $out/lists.png, $out/linkcheck.png, $out/main-window-2x.png and $out/wayland.png"
