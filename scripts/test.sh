#!/bin/sh
# Builds everything and runs every test; window tests run under Xvfb.
set -e
cd "$(dirname "$0")/.."
BUILD_DIR=build sh scripts/build.sh
cd build
xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --output-on-failure -j "$(nproc)" --timeout 900
