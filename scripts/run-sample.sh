#!/bin/sh
# Builds Tallyleaf and starts it on the sample PDFs, counting their pages.
set -e
cd "$(dirname "$0")/.."
sh scripts/build.sh
exec build/bin/tallyleaf samples/*.pdf -p "$@"
