#!/usr/bin/env bash
# Makes the EXIF fixtures of the imaging tests: the pixels with ImageMagick (imagemagick), the
# tags with the exiv2 command (exiv2), which writes rationals exactly as given, and the PNG
# eXIf chunk with exiftool (libimage-exiftool-perl). Run from anywhere; the files land beside
# this script. Every picture is 16x12: red, green, blue and white quarters.
set -euo pipefail
cd "$(dirname "$0")"
convert=/usr/bin/convert
pixels=(-size 16x12 xc:white -fill '#FF0000' -draw 'rectangle 0,0 7,5'
  -fill '#00FF00' -draw 'rectangle 8,0 15,5' -fill '#0000FF' -draw 'rectangle 0,6 7,11')

# exiv2 -m reads one "set KEY TYPE VALUE" per line.
tags() { exiv2 -q -m - "$1"; }

# The position 48 51 24 N, 2 21 54 E, with the make.
north_east() {
  cat <<'TAGS'
set Exif.Image.Make Ascii Nephora Optics
set Exif.GPSInfo.GPSVersionID Byte 2 2 0 0
set Exif.GPSInfo.GPSLatitudeRef Ascii N
set Exif.GPSInfo.GPSLatitude Rational 48/1 51/1 2400/100
set Exif.GPSInfo.GPSLongitudeRef Ascii E
set Exif.GPSInfo.GPSLongitude Rational 2/1 21/1 5400/100
TAGS
}

# North and east, every getter's tag, orientation 6, EXIF version "0220".
"$convert" "${pixels[@]}" -strip -quality 95 north-east.jpg
north_east | tags north-east.jpg
tags north-east.jpg <<'TAGS'
set Exif.Image.Model Ascii NX-1
set Exif.Image.DateTime Ascii 2021:06:15 13:45:30
set Exif.Image.Orientation Short 6
set Exif.Photo.ExifVersion Undefined 48 50 50 48
set Exif.Photo.ShutterSpeedValue SRational 6644/1000
set Exif.Photo.ApertureValue Rational 497/100
set Exif.Photo.BrightnessValue SRational -150/100
set Exif.Photo.ExposureBiasValue SRational -1/3
set Exif.Photo.SubjectDistance Rational 250/100
set Exif.Photo.LightSource Short 4
set Exif.Photo.Flash Short 25
set Exif.Photo.FocalLength Rational 350/10
set Exif.Photo.ISOSpeedRatings Short 400
set Exif.GPSInfo.GPSAltitudeRef Byte 0
set Exif.GPSInfo.GPSAltitude Rational 3500/100
set Exif.GPSInfo.GPSTrack Rational 18025/100
set Exif.GPSInfo.GPSImgDirection Rational 9050/100
set Exif.GPSInfo.GPSDestLatitudeRef Ascii N
set Exif.GPSInfo.GPSDestLatitude Rational 40/1 26/1 4600/100
set Exif.GPSInfo.GPSDestLongitudeRef Ascii W
set Exif.GPSInfo.GPSDestLongitude Rational 79/1 58/1 5600/100
TAGS

# South and west, minutes 5130/100 with seconds 0/1, in both TIFF byte orders.
south_west() {
  tags "$1" <<'TAGS'
set Exif.Image.Make Ascii Nephora Optics
set Exif.Image.Orientation Short 1
set Exif.Photo.ExifVersion Undefined 48 50 51 48
set Exif.GPSInfo.GPSVersionID Byte 2 2 0 0
set Exif.GPSInfo.GPSLatitudeRef Ascii S
set Exif.GPSInfo.GPSLatitude Rational 33/1 5130/100 0/1
set Exif.GPSInfo.GPSLongitudeRef Ascii W
set Exif.GPSInfo.GPSLongitude Rational 70/1 3945/100 0/1
TAGS
}
"$convert" "${pixels[@]}" -strip -define tiff:endian=lsb -compress none south-west-le.tif
south_west south-west-le.tif
"$convert" "${pixels[@]}" -strip -define tiff:endian=msb -compress none south-west-be.tif
south_west south-west-be.tif

# No GPS; the date placeholder of cameras without a clock; a version "02" with zero bytes;
# a Make of 300 bytes without a zero byte (written as 299 letters and their zero byte, which
# is then overwritten).
"$convert" "${pixels[@]}" -strip -quality 95 no-gps.jpg
make299=$(printf 'M%.0s' $(seq 1 299))
tags no-gps.jpg <<TAGS
set Exif.Image.Make Ascii $make299
set Exif.Image.DateTime Ascii 0000:00:00 00:00:00
set Exif.Photo.ExifVersion Undefined 48 50 0 0
TAGS
/usr/bin/python3 - <<'PY'
data = open('no-gps.jpg', 'rb').read()
text = b'M' * 299 + b'\0'
assert data.count(text) == 1
open('no-gps.jpg', 'wb').write(data.replace(text, b'M' * 299 + b'Z'))
PY

# PNG, with the tags of north-east.jpg in the standard eXIf chunk (exiftool) and in the
# "Raw profile type exif" text chunk that ImageMagick and exiv2 write.
"$convert" "${pixels[@]}" -strip -define png:exclude-chunks=date,time PNG24:exif-chunk.png
exiftool -q -overwrite_original -TagsFromFile north-east.jpg -exif:all exif-chunk.png
"$convert" "${pixels[@]}" -strip -define png:exclude-chunks=date,time PNG24:raw-profile.png
north_east | tags raw-profile.png

# Damaged copies: one directory entry of each changed in place. Entries of a type no TIFF
# directory holds (exiv2 reads them with a size of 1; exiftool refuses them, and drops the
# whole GPS directory when the first entry is one), a count that overruns the data, a value
# offset outside it; in a thumbnail directory a tag of an unknown type, and its compression
# (a tag that lays out the thumbnail, which a write keeps as it is) of an unknown type.
"$convert" -size 8x8 xc:blue -strip thumbnail.jpg
cp north-east.jpg thumbnail-base.jpg
exiftool -q -overwrite_original '-ThumbnailImage<=thumbnail.jpg' thumbnail-base.jpg
/usr/bin/python3 - <<'PY'
import struct
def tiff_start(data):
    if data[:2] in (b'II', b'MM'):
        return 0
    at = 2
    while True:  # the JPEG's APP1 segment with the EXIF data
        size = struct.unpack('>H', data[at + 2:at + 4])[0]
        if data[at + 1] == 0xE1 and data[at + 4:at + 10] == b'Exif\0\0':
            return at + 10
        at += 2 + size
def damage(source, target, directory, tag, field, value):
    data = bytearray(open(source, 'rb').read())
    t = tiff_start(data)
    order = '<' if data[t:t + 2] == b'II' else '>'
    u16 = lambda at: struct.unpack(order + 'H', data[t + at:t + at + 2])[0]
    u32 = lambda at: struct.unpack(order + 'I', data[t + at:t + at + 4])[0]
    ifd = u32(4)
    if directory == 'IFD1':
        ifd = u32(ifd + 2 + 12 * u16(ifd))
    if directory == 'GPS':
        ifd = next(u32(ifd + 2 + 12 * k + 8) for k in range(u16(ifd)) if u16(ifd + 2 + 12 * k) == 0x8825)
    for k in range(u16(ifd)):
        entry = t + ifd + 2 + 12 * k
        if struct.unpack(order + 'H', data[entry:entry + 2])[0] == tag:
            at, kind = {'type': (2, 'H'), 'count': (4, 'I'), 'offset': (8, 'I')}[field]
            data[entry + at:entry + at + struct.calcsize(kind)] = struct.pack(order + kind, value)
            open(target, 'wb').write(data)
            return
    raise SystemExit('no tag %d in %s' % (tag, source))
damage('north-east.jpg', 'gps-first-type0.jpg', 'GPS', 0, 'type', 0)
damage('north-east.jpg', 'gps-type14.jpg', 'GPS', 5, 'type', 14)
damage('north-east.jpg', 'gps-latitude-type200.jpg', 'GPS', 2, 'type', 200)
damage('north-east.jpg', 'gps-count.jpg', 'GPS', 6, 'count', 0x10000000)
damage('north-east.jpg', 'gps-offset.jpg', 'GPS', 6, 'offset', 0x7FFFFFF0)
damage('south-west-be.tif', 'gps-first-type0-be.tif', 'GPS', 0, 'type', 0)
damage('thumbnail-base.jpg', 'thumbnail-unit-type0.jpg', 'IFD1', 296, 'type', 0)
damage('thumbnail-base.jpg', 'thumbnail-compression-type0.jpg', 'IFD1', 259, 'type', 0)
PY
rm thumbnail.jpg thumbnail-base.jpg
