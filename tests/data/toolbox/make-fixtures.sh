#!/usr/bin/env bash
# Makes the picture fixture of the toolbox tests with ImageMagick (Debian package imagemagick).
# Run from anywhere; the file lands beside this script.
set -euo pipefail
cd "$(dirname "$0")"
# 16x16, left half opaque red, right half transparent (the GIF's transparent colour index).
convert -size 16x16 xc:none -fill '#FF0000' -draw 'rectangle 0,0 7,15' -strip alpha.gif
