#!/bin/sh
# Builds Tallyleaf and starts it on the sample PDFs, counting their pages.
set -e
cd "$(dirname "$0")/.."
sh scripts/build.sh
# The program takes document keywords from the metadata server, which it
# finds through the registry: register the one just built.
build/bin/comreg "$(pwd)/build/bin/libmetadex.so"
exec build/bin/tallyleaf samples/*.pdf -p "$@"
