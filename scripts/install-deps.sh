#!/usr/bin/env bash
# Installs the Debian packages the library, its tests and its demo need.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config ca-certificates tzdata
  libcurl4-openssl-dev libssl-dev zlib1g-dev nlohmann-json3-dev libpugixml-dev
  libgtest-dev libgmock-dev libbenchmark-dev rapidjson-dev curl
  python3 python3-oauthlib python3-icalendar python3-vobject media-types
  # the real OpenStack Swift the storage tests start on loopback
  swift swift-proxy swift-account swift-container swift-object memcached
  apache2  # the WebDAV tests start their own server (tests/support/ApacheDav)
)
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
