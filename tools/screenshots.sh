#!/usr/bin/env bash
# Remakes the README's pictures: the main window, a dropped-down menu and the
# search pop-up, taken from the built program on a virtual X server.
#   tools/screenshots.sh [build dir]      (needs xvfb, xdotool, imagemagick)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
out=assets/screenshots

if [[ -z "${KESMIRA_SCREENSHOT_DISPLAY:-}" ]]; then
    exec env KESMIRA_SCREENSHOT_DISPLAY=1 xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
fi

"$build/kesmira" &
pid=$!
trap 'kill $pid 2>/dev/null' EXIT
window=$(xdotool search --sync --onlyvisible --all --pid "$pid" --name '^Kesmira - Version2.47.1$' | head -n1)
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
echo "wrote $out/main-window.png, $out/menu.png and $out/search.png"
