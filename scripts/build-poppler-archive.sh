#!/bin/sh
# Builds Poppler's core as a static archive, for the count worker, from the
# Debian source of the very version installed (its patches applied), with
# the shared library's options for everything the worker reads: colour
# management, JPEG and JPEG 2000 images, the fonts' configuration and data.
# Left out are only what the worker never calls (signatures, image writers,
# the network, the drawing back ends). A worker that loads one archive in
# place of twenty-eight shared libraries starts in a fraction of the time.
#
#   sh scripts/build-poppler-archive.sh FOLDER
#
# FOLDER receives lib/libpoppler.a with the list of its symbols and a file
# naming the version; a folder that already holds this version is left as it
# is.
set -e
OUT=$1
[ -n "$OUT" ] || { echo "usage: $0 FOLDER" >&2; exit 2; }
mkdir -p "$OUT"
OUT=$(cd "$OUT" && pwd)
VERSION=$(dpkg-query -W -f='${Version}' libpoppler-private-dev)
if [ -f "$OUT/lib/libpoppler.a" ] && [ "$(cat "$OUT/version" 2>/dev/null)" = "$VERSION" ]; then
    exit 0
fi

WORK=$OUT/work
rm -rf "$WORK" "$OUT/lib" "$OUT/version"
mkdir -p "$WORK/parts" "$WORK/lists/partial" "$WORK/cache/archives/partial" "$WORK/get"
# The machine's own archives, asked for their sources, in apt's private
# folders: the machine's configuration is not touched.
for f in /etc/apt/sources.list.d/*.sources; do
    if [ -f "$f" ]; then sed 's/^Types:.*/Types: deb-src/' "$f" > "$WORK/parts/$(basename "$f")"; fi
done
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    if [ -f "$f" ]; then sed -n 's/^deb[[:space:]]/deb-src /p' "$f"; fi
done > "$WORK/sources.list"
APT="apt-get -q -o Dir::Etc::SourceList=$WORK/sources.list -o Dir::Etc::SourceParts=$WORK/parts \
  -o Dir::State::Lists=$WORK/lists -o Dir::Cache=$WORK/cache -o Debug::NoLocking=1"
failed() {
    echo "$0: $1 (see $2):" >&2
    tail -20 "$2" >&2
    exit 1
}
$APT update >"$WORK/fetch.log" 2>&1 || failed "the package sources could not be read" "$WORK/fetch.log"
(cd "$WORK/get" && $APT source --download-only "poppler=$VERSION") >>"$WORK/fetch.log" 2>&1 ||
    failed "Poppler's source $VERSION could not be fetched" "$WORK/fetch.log"
(cd "$WORK/get" && dpkg-source -x poppler_*.dsc src) >"$WORK/unpack.log" 2>&1 ||
    failed "Poppler's source could not be unpacked" "$WORK/unpack.log"
# Its symbols visible, as the shared library's are, for the worker to export.
sed -i -e 's/^set(CMAKE_\(C\|CXX\)_VISIBILITY_PRESET hidden)/set(CMAKE_\1_VISIBILITY_PRESET default)/' \
    -e 's/^set(CMAKE_VISIBILITY_INLINES_HIDDEN 1)/set(CMAKE_VISIBILITY_INLINES_HIDDEN 0)/' "$WORK/get/src/CMakeLists.txt"
grep -q "^set(CMAKE_CXX_VISIBILITY_PRESET default)" "$WORK/get/src/CMakeLists.txt" ||
    { echo "$0: Poppler's visibility setting was not found" >&2; exit 1; }

# The flags the shared library was built with, so that the archive computes
# what it computes.
CFLAGS="$(dpkg-buildflags --get CFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
cmake -S "$WORK/get/src" -B "$WORK/build" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_FLAGS_RELEASE="$CFLAGS" -DCMAKE_CXX_FLAGS_RELEASE="$CXXFLAGS" \
    -DCMAKE_POSITION_INDEPENDENT_CODE=OFF -DBUILD_SHARED_LIBS=OFF \
    -DPOPPLER_DATADIR=/usr/share/poppler \
    -DENABLE_CMS=lcms2 -DENABLE_LIBOPENJPEG=openjpeg2 -DENABLE_DCTDECODER=libjpeg \
    -DENABLE_UTILS=OFF -DENABLE_CPP=OFF -DENABLE_GLIB=OFF -DENABLE_GOBJECT_INTROSPECTION=OFF \
    -DENABLE_QT5=OFF -DENABLE_QT6=OFF -DENABLE_LIBCURL=OFF -DENABLE_BOOST=OFF -DENABLE_SPLASH=OFF \
    -DENABLE_NSS3=OFF -DWITH_NSS3=OFF -DENABLE_GPGME=OFF -DENABLE_LIBTIFF=OFF -DWITH_TIFF=OFF \
    -DENABLE_LIBPNG=OFF -DWITH_PNG=OFF -DRUN_GPERF_IF_PRESENT=OFF \
    -DBUILD_GTK_TESTS=OFF -DBUILD_QT5_TESTS=OFF -DBUILD_QT6_TESTS=OFF -DBUILD_CPP_TESTS=OFF \
    -DBUILD_MANUAL_TESTS=OFF >"$WORK/configure.log" 2>&1 || failed "Poppler could not be configured" "$WORK/configure.log"
cmake --build "$WORK/build" -j "$(nproc)" --target poppler >"$WORK/build.log" 2>&1 ||
    failed "Poppler could not be built" "$WORK/build.log"

# The worker is compiled against the installed headers: the archive's
# configuration must be theirs, but for the image writers and the drawing
# back end, which no header the worker includes depends on.
unused='ENABLE_LIBTIFF|ENABLE_LIBPNG|USE_BOOST_HEADERS'
grep -Ev "$unused" /usr/include/poppler/poppler-config.h > "$WORK/installed-config.h"
grep -Ev "$unused" "$WORK/build/poppler/poppler-config.h" > "$WORK/built-config.h"
if ! cmp -s "$WORK/installed-config.h" "$WORK/built-config.h"; then
    echo "$0: the archive's configuration differs from the installed Poppler's:" >&2
    diff "$WORK/installed-config.h" "$WORK/built-config.h" >&2
    exit 1
fi
grep -q '^#define POPPLER_DATADIR "/usr/share/poppler"' "$WORK/build/config.h" ||
    { echo "$0: the archive would not find Poppler's data where the shared library does" >&2; exit 1; }
mkdir -p "$OUT/lib"
cp "$WORK/build/libpoppler.a" "$OUT/lib/"
# Every symbol the archive defines, as a dynamic list: the worker exports
# them, so that the colour library, which it loads, counts with the worker's
# Poppler and its settings, not with the shared library's.
{
    echo "{"
    nm -g --defined-only "$OUT/lib/libpoppler.a" 2>/dev/null | awk 'NF == 3 { print "  " $3 ";" }' | sort -u
    echo "};"
} > "$OUT/lib/libpoppler.exports"
echo "$VERSION" > "$OUT/version"
rm -rf "$WORK"
