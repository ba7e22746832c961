#!/bin/sh
# Builds Poppler's core as a static archive, for the count worker, from the
# Debian source of the very version installed (its patches applied), with
# the shared library's options for everything the worker reads: colour
# management, JPEG and JPEG 2000 images, the fonts' configuration and data.
# Left out are only what the worker never calls (signatures, image writers,
# the network, the drawing back ends). A worker that loads one archive in
# place of thirty shared libraries starts in a fraction of the time.
#
#   sh scripts/build-poppler-archive.sh FOLDER
#
# FOLDER receives lib/libpoppler.a with the list of its symbols, include/
# and a file naming the version; a folder that already holds this version is
# left as it is.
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
rm -rf "$WORK" "$OUT/lib" "$OUT/include" "$OUT/version"
mkdir -p "$WORK/parts" "$WORK/lists/partial" "$WORK/cache/archives/partial" "$WORK/get"
# The machine's own archives, asked for their sources, in apt's private
# folders: the machine's configuration is not touched.
for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && sed 's/^Types:.*/Types: deb-src/' "$f" > "$WORK/parts/$(basename "$f")"
done
: > "$WORK/sources.list"
[ -f /etc/apt/sources.list ] && sed -n 's/^deb[[:space:]]/deb-src /p' /etc/apt/sources.list > "$WORK/sources.list"
APT="apt-get -q -o Dir::Etc::SourceList=$WORK/sources.list -o Dir::Etc::SourceParts=$WORK/parts \
  -o Dir::State::Lists=$WORK/lists -o Dir::Cache=$WORK/cache -o Debug::NoLocking=1"
$APT update >/dev/null
(cd "$WORK/get" && $APT source --download-only "poppler=$VERSION" >/dev/null 2>&1)
(cd "$WORK/get" && dpkg-source -q -x poppler_*.dsc src >../unpack.log 2>&1) || { cat "$WORK/unpack.log" >&2; exit 1; }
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
    -DBUILD_MANUAL_TESTS=OFF >"$WORK/configure.log" 2>&1 || { tail -30 "$WORK/configure.log" >&2; exit 1; }
cmake --build "$WORK/build" -j "$(nproc)" --target poppler >"$WORK/build.log" 2>&1 || { grep -m 20 -A 5 "error" "$WORK/build.log" >&2; exit 1; }

mkdir -p "$OUT/lib" "$OUT/include"
cp "$WORK/build/libpoppler.a" "$OUT/lib/"
# The worker is compiled against the installed headers; the archive's own
# configuration must agree with them wherever a class's layout depends on it.
for define in USE_CMS; do
    installed=$(grep -c "^#define $define " /usr/include/poppler/poppler-config.h || true)
    built=$(grep -c "^#define $define " "$WORK/build/poppler/poppler-config.h" || true)
    if [ "$installed" != "$built" ]; then
        echo "$0: the archive's $define differs from the installed Poppler's" >&2
        exit 1
    fi
done
cp "$WORK/build/poppler/poppler-config.h" "$OUT/include/"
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
