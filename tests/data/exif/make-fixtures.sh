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
