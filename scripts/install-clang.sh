#!/usr/bin/env bash
# Installs Debian's clang 14 and its sanitizer and libFuzzer runtimes, for the clang builds
# (scripts/build-clang.sh) and the fuzz programs (fuzz/run.sh).
set -euo pipefail
packages=(clang clang-14 libclang-rt-14-dev)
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
