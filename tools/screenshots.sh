#!/bin/sh
# Opens every window and dialog of Tallyleaf and the Updater on a display of
# its own (Xvfb with openbox) and saves a picture of each.
#   tools/screenshots.sh [build folder] [folder for the pictures]
set -eu
build=$(cd "${1:-build}" && pwd)
out=$(mkdir -p "${2:-screenshots}" && cd "${2:-screenshots}" && pwd)
work=$(mktemp -d)
wm=
xvfb=
trap 'kill $wm $xvfb 2>/dev/null; rm -rf "$work"' EXIT INT TERM

# Xvfb picks a free display number and tells it.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
for _ in 1 2 3 4 5 6 7 8 9 10; do [ -s "$work/display" ] && break; sleep 0.5; done
[ -s "$work/display" ] || { echo "screenshots.sh: Xvfb did not start" >&2; exit 1; }
display=:$(cat "$work/display")
DISPLAY=$display openbox >/dev/null 2>&1 &
wm=$!
sleep 1

# The program's settings and registry stay in the scratch folder.
cd "$work"
DISPLAY=$display TALLYLEAF_REGISTRY="$work/registry.reg" "$build/bin/window_gallery" "$out"
