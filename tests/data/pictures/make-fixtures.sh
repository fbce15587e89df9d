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

# Pictures that ImageMagick decodes and the tests compare with it pixel by pixel: a gradient
# in 16-bit PNGs without a gamma chunk (RGB and grey), a palette BMP (ImageMagick writes RLE8
# for it) and a YCCK JPEG (ImageMagick's CMYK).
gradient=(-size 40x30 xc: -channel R -fx 'i/w' -channel G -fx 'j/h' -channel B -fx '(i*j)/(w*h)'
  +channel)
no_gamma=(-strip -define png:exclude-chunks=date,time,gAMA,cHRM,sRGB,bKGD)
convert "${gradient[@]}" -depth 16 "${no_gamma[@]}" PNG48:gradient-rgb16.png
convert "${gradient[@]}" -colorspace Gray -depth 16 "${no_gamma[@]}" -define png:color-type=0 \
  -define png:bit-depth=16 PNG:gradient-grey16.png
convert "${gradient[@]}" -colors 200 -strip -type Palette BMP3:gradient-rle8.bmp
convert "${gradient[@]}" -colorspace CMYK -strip -quality 90 gradient-ycck.jpg
# The same inks as a plain CMYK JPEG, stored inverted with an Adobe marker as Adobe's
# applications write them (ImageMagick writes YCCK only), through libjpeg (libjpeg62-turbo-dev).
tool=$(mktemp -d)
trap 'rm -rf "$tool"' EXIT
cc -x c -o "$tool/cmyk" - -ljpeg <<'C'
#include <stdio.h>
#include <jpeglib.h>
int main(void) {
  static unsigned char inks[40 * 30 * 4];
  if (fread(inks, 1, sizeof inks, stdin) != sizeof inks) return 1;
  for (unsigned i = 0; i < sizeof inks; ++i) inks[i] = (unsigned char)(255 - inks[i]);
  struct jpeg_compress_struct c;
  struct jpeg_error_mgr e;
  c.err = jpeg_std_error(&e);
  jpeg_create_compress(&c);
  jpeg_stdio_dest(&c, stdout);
  c.image_width = 40;
  c.image_height = 30;
  c.input_components = 4;
  c.in_color_space = JCS_CMYK;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 90, TRUE);
  jpeg_start_compress(&c, TRUE);
  while (c.next_scanline < c.image_height) {
    JSAMPROW row = inks + c.next_scanline * 40 * 4;
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  return 0;
}
C
convert "${gradient[@]}" -colorspace CMYK -depth 8 cmyk:- | "$tool/cmyk" >gradient-cmyk.jpg

# RLE8 and RLE4 bitmaps written by hand with every code: runs (one running into the next
# row), absolute runs with and without padding, a delta, an early end of line (the pixels
# it leaves out take the first palette colour) and the end of the bitmap.
/usr/bin/python3 - <<'PY'
import struct
palette = [(0, 0, 0), (0, 0, 255), (0, 255, 0), (255, 0, 0), (255, 255, 255), (0, 128, 255)]
def bitmap(name, bits, compression, width, height, data):
    colours = b''.join(struct.pack('<BBBB', b, g, r, 0) for r, g, b in palette)
    info = struct.pack('<IiiHHIIiiII', 40, width, height, 1, bits, compression, len(data),
                       2835, 2835, len(palette), 0)
    offset = 14 + len(info) + len(colours)
    head = b'BM' + struct.pack('<IHHI', offset + len(data), 0, 0, offset)
    open(name, 'wb').write(head + info + colours + data)
# 10x6, bottom row first.
bitmap('codes-rle8.bmp', 8, 1, 10, 6, bytes([
    10, 1, 0, 0,                      # a run of the whole row
    4, 2, 0, 3, 3, 4, 5, 0, 6, 3, 0, 0,  # a run, 3 absolute (padded), a run over the row's end
    0, 2, 3, 0, 0, 4, 1, 2, 3, 4, 0, 0,  # a delta 3 right, 4 absolute (no padding), end of line
    2, 5, 0, 2, 3, 1, 2, 4, 0, 0,     # a run, a delta 3 right and 1 up, a run, end of line
    0, 1]))                           # end of bitmap: the top row keeps the first colour
bitmap('codes-rle4.bmp', 4, 2, 10, 4, bytes([
    10, 0x12, 0, 0,                   # alternating colours over the whole row
    0, 5, 0x34, 0x51, 0x20, 0, 5, 0x33, 0, 0,  # 5 absolute (3 bytes, padded), a run
    0, 3, 0x45, 0x10, 7, 0x23, 0, 0,  # 3 absolute (2 bytes), a run, end of line
    3, 0x55, 0, 1]))                  # a short run, end of bitmap
PY

# RLE8 as ImageMagick writes it for a width that is no multiple of 4: every row's padding
# bytes as a run, then an end of line, the last one just before the end of the bitmap.
convert -size 37x23 xc: -channel R -fx 'i/w' -channel G -fx 'j/h' -channel B -fx '(i*j)/(w*h)' \
  +channel -colors 200 -strip -type Palette BMP3:magick-rle8.bmp

# RLE8 and RLE4 of 37x23 encoded as other writers do (ImageMagick writes no RLE4): runs and
# absolute runs over whole padded rows, an end of line after each row, deltas over pixels
# left at the first colour (one within a row, one up into the next), and a top row that ends
# with the end of the bitmap instead of an end of line.
/usr/bin/python3 - <<'PY'
import struct
W, H = 37, 23
palette = [(0, 0, 0)] + [(16 * i, 255 - 15 * i, (97 * i) % 256) for i in range(1, 16)]
def index(x, y):
    if y == 9 and 10 <= x < 16: return 0        # skipped by a delta within the row
    if (y == 15 and x >= 30) or (y == 16 and x < 30): return 0  # skipped by a delta up
    if y % 3 == 0 and x % 7 < 4: return (x * 5 + y) % 15 + 1  # distinct pixels: absolute
    return (x // 6 + y // 4) % 15 + 1
def runs(pixels, bits):
    out, i = b'', 0
    while i < len(pixels):
        j = i
        while j < len(pixels) and pixels[j] == pixels[i] and j - i < 255: j += 1
        if j - i >= 3 or len(pixels) - i < 3:
            out += bytes([j - i, pixels[i] * 17 if bits == 4 else pixels[i]])
            i = j
            continue
        j = i  # a span of short runs goes out as absolute indexes
        while j < len(pixels) and j - i < 255 and not (
                j + 2 < len(pixels) and pixels[j] == pixels[j + 1] == pixels[j + 2]): j += 1
        if j - i < 3: j = min(i + 3, len(pixels))
        span = pixels[i:j]
        if bits == 4:
            span = span + [0] * (len(span) % 2)
            data = bytes(span[k] << 4 | span[k + 1] for k in range(0, len(span), 2))
        else:
            data = bytes(span)
        out += bytes([0, j - i]) + data + b'\0' * (len(data) % 2)
        i = j
    return out
def bitmap(name, bits, compression):
    stride = (W * bits + 31) // 32 * 4 * 8 // bits  # pixels in a padded row
    data = b''
    y = 0
    while y < H:
        row = [index(x, y) for x in range(W)] + [0] * (stride - W)
        if y == 9:
            data += runs(row[:10], bits) + bytes([0, 2, 6, 0]) + runs(row[16:], bits)
        elif y == 15:
            y += 1
            above = [index(x, y) for x in range(W)] + [0] * (stride - W)
            data += runs(row[:30], bits) + bytes([0, 2, 0, 1]) + runs(above[30:], bits)
        else:
            data += runs(row, bits)
        data += bytes([0, 1] if y == H - 1 else [0, 0])
        y += 1
    colours = b''.join(struct.pack('<BBBB', b, g, r, 0) for r, g, b in palette)
    info = struct.pack('<IiiHHIIiiII', 40, W, H, 1, bits, compression, len(data), 2835, 2835,
                       len(palette), 0)
    offset = 14 + len(info) + len(colours)
    head = b'BM' + struct.pack('<IHHI', offset + len(data), 0, 0, offset)
    open(name, 'wb').write(head + info + colours + data)
bitmap('writer-rle8.bmp', 8, 1)
bitmap('writer-rle4.bmp', 4, 2)
PY
