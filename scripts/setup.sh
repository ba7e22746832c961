#!/bin/sh
# Installs what Tallyleaf needs to build, run and test on Debian 12.
set -e
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO=sudo
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends \
  g++ cmake make pkg-config git ca-certificates \
  libpoppler-private-dev zlib1g-dev libwxgtk3.2-dev libgtk-3-dev libcurl4-openssl-dev \
  libx11-dev libgtest-dev xvfb xauth openbox qpdf poppler-utils ghostscript openssl \
  python3 imagemagick \
  dpkg-dev xz-utils libfreetype-dev libfontconfig-dev libexpat1-dev libpng-dev libbrotli-dev libbz2-dev \
  libjpeg62-turbo-dev libopenjp2-7-dev liblcms2-dev
