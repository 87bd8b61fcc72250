#!/bin/sh
# Installs the Debian packages that building, testing, benchmarking and fuzzing need.
# Only what is missing is installed; nothing is asked (CI runs without a terminal).
set -eu

BUILD="build-essential cmake ninja-build pkg-config qt6-base-dev qt6-base-dev-tools qt6-svg-dev \
libjpeg62-turbo-dev libturbojpeg0-dev libexiv2-dev libgif-dev libzip-dev libarchive-dev \
liblcms2-dev libsodium-dev libsecret-1-dev libxxhash-dev qt6-qpa-plugins dpkg-dev libxcb1-dev"
TEST="libgtest-dev libgmock-dev libbenchmark-dev zlib1g-dev libdeflate-dev libpng-dev \
libmuparser-dev python3-pil python3-pyftpdlib zip unzip libarchive-tools pngcheck \
fonts-dejavu-core xvfb xauth xdotool openbox locales clang libfuzzer-14-dev imagemagick libjpeg-turbo-progs libvips-tools jdupes rsync curl xorriso dbus-daemon"

missing=""
for p in $BUILD $TEST; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0

echo "Installing:$missing"
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
# shellcheck disable=SC2086
$SUDO apt-get install -y -q --no-install-recommends $missing
