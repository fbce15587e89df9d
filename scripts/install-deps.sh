#!/usr/bin/env bash
# Installs the Debian packages the library, its tests and its demo need. With --clang also
# Debian's clang 14 with its sanitizer and libFuzzer runtimes, for the clang builds
# (scripts/build-clang.sh) and the fuzz programs (fuzz/run.sh).
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config ca-certificates tzdata
  libcurl4-openssl-dev libssl-dev zlib1g-dev nlohmann-json3-dev libpugixml-dev
  libgtest-dev libgmock-dev libbenchmark-dev rapidjson-dev curl
  libical-dev  # benchmark only: the peer of bench/calendar_write_bench.cpp
  libfast-float-dev  # exact number reading in the JSON pull reader (header only)
  libsimdjson-dev  # benchmark only: the JSON benchmark's On Demand peer
  python3 python3-oauthlib python3-icalendar python3-vobject media-types
  # the real OpenStack Swift the storage tests start on loopback
  swift swift-proxy swift-account swift-container swift-object memcached
  apache2  # the WebDAV tests start their own server (tests/support/ApacheDav)
  # the CalDAV/CardDAV peers the tests start (tests/support/DavPeers); vdirsyncer for the sync benchmark
  radicale xandikos vdirsyncer
  libxml2-utils  # xmllint, the independent check of XML bodies the services write
  # pictures and drawing: Cairo, Pango and the image codecs; ImageMagick and DejaVu for tests
  libcairo2-dev libpango1.0-dev libpng-dev libjpeg62-turbo-dev libgif-dev libtiff-dev
  imagemagick fonts-dejavu-core
  # EXIF and GPS property items; the exiv2 and exiftool commands check them in the tests
  libexiv2-dev exiv2 libimage-exiftool-perl
  libicu-dev  # Unicode case mapping of the filter matching (headers; ICU is loaded at run time)
  libfontconfig-dev  # font families of the flat drawing interface
)
if [ "${1:-}" = "--clang" ]; then packages+=(clang clang-14 libclang-rt-14-dev); fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
