#!/bin/sh
# Builds Tallyleaf and starts it on the sample PDFs, counting their pages.
# Without a display the counts come back as a text report on standard output.
set -e
cd "$(dirname "$0")/.."
sh scripts/build.sh
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    exec build/bin/tallyleaf samples/*.pdf -p "$@"
fi
exec build/bin/tallyleaf samples/*.pdf -p -T/dev/stdout "$@"
