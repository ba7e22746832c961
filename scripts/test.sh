#!/bin/sh
# Builds everything and runs every test; window tests run under Xvfb.
set -e
cd "$(dirname "$0")/.."
BUILD_DIR=build sh scripts/build.sh
cd build
xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --output-on-failure -j "$(nproc)" --timeout 900

# The PDF reader's tests again under AddressSanitizer and
# UndefinedBehaviorSanitizer (the corpus and mutation runs included).
cd ..
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTALLYLEAF_SANITIZE=ON -DTALLYLEAF_WITH_GUI=OFF -DTALLYLEAF_TESTS=ON
cmake --build build-asan -j "$(nproc)" --target reader_tests_main reader_tests_metadata hostile_files_tests
cd build-asan
ctest -L reader --output-on-failure -j "$(nproc)" --timeout 900
