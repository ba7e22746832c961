#!/bin/sh
# Configures and builds into build/ (or $BUILD_DIR). The count worker's
# Poppler archive is built first, once for each Poppler version installed;
# TALLYLEAF_POPPLER_ARCHIVE=none builds the worker on the shared Poppler.
set -e
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
ARCHIVE=${TALLYLEAF_POPPLER_ARCHIVE:-$BUILD_DIR/poppler-archive}
if [ "$ARCHIVE" = none ]; then
    ARCHIVE=
else
    sh scripts/build-poppler-archive.sh "$ARCHIVE"
    ARCHIVE=$(cd "$ARCHIVE" && pwd)
fi
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALLYLEAF_POPPLER_ARCHIVE="$ARCHIVE" "$@"
cmake --build "$BUILD_DIR" -j "$(nproc)"
