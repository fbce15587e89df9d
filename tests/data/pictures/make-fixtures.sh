#!/usr/bin/env bash
# Makes the picture fixtures of the graphics tests with ImageMagick (Debian package
# imagemagick) and, for the metafile headers, Python. Run from anywhere; the files land beside
# this script. The sample is 40x30: red, green, blue and white quarters.
set -euo pipefail
cd "$(dirname "$0")"
sample=(-size 40x30 xc:white -fill '#FF0000' -draw 'rectangle 0,0 19,14'
  -fill '#00FF00' -draw 'rectangle 20,0 39,14' -fill '#0000FF' -draw 'rectangle 0,15 19,29')
strip=(-strip -define png:exclude-chunks=date,time)

convert "${sample[@]}" "${strip[@]}" -type TrueColor PNG24:sample.png
# 16x16, left half opaque red, right half fully transparent.
convert -size 16x16 xc:none -fill '#FF0000' -draw 'rectangle 0,0 7,15' "${strip[@]}" PNG32:alpha.png
convert "${sample[@]}" -strip -quality 95 -interlace none sample.jpg
convert "${sample[@]}" -strip -quality 95 -interlace JPEG sample-progressive.jpg
convert "${sample[@]}" -strip sample.gif
convert "${sample[@]}" -strip -type TrueColor BMP3:sample-24.bmp
convert "${sample[@]}" -strip -alpha set -channel A -evaluate set 100% +channel \
  -define bmp:format=bmp4 -type TrueColorAlpha BMP:sample-32.bmp
convert "${sample[@]}" -strip -endian LSB -compress none sample-le.tif
convert "${sample[@]}" -strip -endian MSB -compress lzw sample-be.tif
# An icon with 16, 32, 48 and 256 pixel entries (the largest stored as PNG).
convert "${sample[@]}" -strip -define icon:auto-resize=256,48,32,16 icon.ico

# A placeable WMF header (box 0,0-1440,720 at 1440 units per inch: 96x48 pixels) with an
# empty metafile (its header and the end record), and an EMF header whose frame is
# 5080x2540 hundredths of a millimetre (192x96 pixels).
/usr/bin/python3 - <<'PY'
import struct
words = struct.pack('<IHhhhhHI', 0x9AC6CDD7, 0, 0, 0, 1440, 720, 1440, 0)
checksum = 0
for (w,) in struct.iter_unpack('<H', words):
    checksum ^= w
records = struct.pack('<IH', 3, 0)  # META_EOF
header = struct.pack('<HHHIHIH', 1, 9, 0x300, (18 + len(records)) // 2, 0, 3, 0)
open('header.wmf', 'wb').write(words + struct.pack('<H', checksum) + header + records)

bounds = struct.pack('<iiii', 0, 0, 191, 95)
frame = struct.pack('<iiii', 0, 0, 5080, 2540)
eof = struct.pack('<IIIII', 14, 20, 0, 0, 20)
size = 108 + len(eof)
emf = struct.pack('<II', 1, 108) + bounds + frame + struct.pack(
    '<IIIIHHIII', 0x464D4520, 0x10000, size, 2, 1, 0, 0, 0, 0)
emf += struct.pack('<iiii', 1920, 1080, 508, 286) + struct.pack('<III', 0, 0, 0)
emf += struct.pack('<ii', 508000, 285750)
assert len(emf) == 108, len(emf)
open('header.emf', 'wb').write(emf + eof)
PY
