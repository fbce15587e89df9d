// Identifiers, the pixel format a file stores, and the encoders with saving.

#include <cstring>
#include <string>

#include "platform/system/Files.h"
#include "platform/gdiplus/GdiPlusImaging.h"
#include "platform/gdiplus/GdiPlus_p.h"
#include "platform/objects/Streams.h"

namespace nephora::gdiplus {

namespace {

// Our identifiers: "NEPH", a family (1 raw formats, 2 encoders, 3 encoder parameters), an
// index, and fixed bytes.
constexpr TGUID NephoraId(std::uint16_t Family, std::uint16_t Index) {
  // Family and Index fill the two 16-bit fields between fixed parts, so distinct pairs give
  // distinct identifiers and the RawFormat and Clsid comparisons below reduce to comparing these
  // pairs.
  return TGUID{0x4E455048u, Family, Index, {0x80, 0x00, 'n', 'e', 'p', 'h', 'o', 'r'}};
}

}  // namespace

// These raw formats are family 1; the encoders below refer to them by these constants, not by
// position.
const TGUID ImageFormatUndefined = NephoraId(1, 0);
const TGUID ImageFormatMemoryBMP = NephoraId(1, 1);
const TGUID ImageFormatBMP = NephoraId(1, 2);
const TGUID ImageFormatEMF = NephoraId(1, 3);
const TGUID ImageFormatWMF = NephoraId(1, 4);
const TGUID ImageFormatJPEG = NephoraId(1, 5);
const TGUID ImageFormatPNG = NephoraId(1, 6);
const TGUID ImageFormatGIF = NephoraId(1, 7);
const TGUID ImageFormatTIFF = NephoraId(1, 8);
const TGUID ImageFormatEXIF = NephoraId(1, 9);
const TGUID ImageFormatIcon = NephoraId(1, 10);

// Family 3 identifiers, the only parameter ids ReadEncoderParameters acts on.
const TGUID EncoderQuality = NephoraId(3, 1);
const TGUID EncoderSaveFlag = NephoraId(3, 2);

// ---- Stored pixel formats -------------------------------------------------------------------

namespace {

std::uint32_t FormatByte(std::string_view B, std::size_t At) {
  // Reading past the end yields 0, so a truncated header gives zeros to the format tests below
  // instead of reading out of range.
  return At < B.size() ? static_cast<unsigned char>(B[At]) : 0;
}

// 16 and 32-bit values in either byte order; 0 past the end.
std::uint32_t FormatU16(std::string_view B, std::size_t At, bool BigEndian) {
  const std::uint32_t a = FormatByte(B, At), b = FormatByte(B, At + 1);
  // For bytes 0x12 then 0x34, big-endian gives 0x1234 and little-endian 0x3412.
  return BigEndian ? a << 8 | b : b << 8 | a;
}

std::uint32_t FormatU32(std::string_view B, std::size_t At, bool BigEndian) {
  // Built from two 16-bit reads so the same byte-order rule and the zero past the end carry over.
  const std::uint32_t a = FormatU16(B, At, BigEndian), b = FormatU16(B, At + 2, BigEndian);
  return BigEndian ? a << 16 | b : b << 16 | a;
}

// Depths 0 and 1 give 1bpp, 2 to 4 give 4bpp, and every larger depth, 16 included, falls to 8bpp.
PixelFormat IndexedByDepth(std::uint32_t Bits) {
  if (Bits <= 1) return PixelFormat1bppIndexed;
  if (Bits <= 4) return PixelFormat4bppIndexed;
  return PixelFormat8bppIndexed;
}

PixelFormat PngPixelFormat(std::string_view B, bool Alpha) {
  // The depth and type bytes sit at fixed offsets 24 and 25 of the file, so a file shorter than
  // that reads as depth 0, type 0, and yields 1bpp indexed.
  const std::uint32_t depth = FormatByte(B, 24), type = FormatByte(B, 25);
  // Type 3 is indexed by its depth, as is type 0 below 16 bits; a 2-bit type 0 image gives
  // 4bppIndexed.
  if (type == 3 || (type == 0 && depth < 16)) return IndexedByDepth(depth);
  if (type == 0) return PixelFormat16bppGrayScale;
  // Alpha from the decoded raster lets a truecolour file whose decoding produced transparency
  // report an ARGB format although its type byte says none.
  if (type == 4 || type == 6 || Alpha)
    return depth == 16 ? PixelFormat64bppARGB : PixelFormat32bppARGB;
  return depth == 16 ? PixelFormat48bppRGB : PixelFormat24bppRGB;
}

PixelFormat JpegPixelFormat(std::string_view B) {
  // The scan starts after the first two bytes and stops at the first frame marker, at a byte that
  // is not 0xFF, or when fewer than four bytes remain.
  std::size_t at = 2;
  while (at + 4 <= B.size() && FormatByte(B, at) == 0xFF) {
    const std::uint32_t marker = FormatByte(B, at + 1);
    // A repeated 0xFF is fill before a marker, so the scan moves one byte and reads again.
    if (marker == 0xFF) {
      ++at;
      continue;
    }
    // These markers carry no length field, so only their two bytes are skipped.
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD9)) {
      at += 2;
      continue;
    }
    const bool frame =
        marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      // The component count sits nine bytes in: past the two marker bytes, the two length bytes,
      // one byte and two 16-bit fields; 1 component gives 8bppIndexed, 4 gives CMYK, any other
      // count 24bppRGB.
      const std::uint32_t components = FormatByte(B, at + 9);
      if (components == 1) return PixelFormat8bppIndexed;
      if (components == 4) return PixelFormat32bppCMYK;
      return PixelFormat24bppRGB;
    }
    // The length includes its own two bytes: a segment at 2 with length 16 moves the scan to 20.
    at += 2 + FormatU16(B, at + 2, true);
  }
  return PixelFormat24bppRGB;
}

PixelFormat BmpPixelFormat(std::string_view B, bool Alpha) {
  // A header size of 12 puts the bit count at offset 24, any other size at 28.
  const std::uint32_t header = FormatU32(B, 14, false);
  const std::uint32_t bits = FormatU16(B, header == 12 ? 24 : 28, false);
  if (bits <= 8) return IndexedByDepth(bits);
  if (bits == 16) {
    // A 16-bit image is 565 only when the header is at least 40 bytes, the value at 30 is 3 and
    // the mask at 58 is 0x07E0; otherwise it is 555.
    const bool fields = header >= 40 && FormatU32(B, 30, false) == 3;
    return fields && FormatU32(B, 58, false) == 0x07E0 ? PixelFormat16bppRGB565
                                                       : PixelFormat16bppRGB555;
  }
  if (bits == 24) return PixelFormat24bppRGB;
  // Every depth other than those above, 32 included, ends here, with alpha taken from the
  // decoding.
  return Alpha ? PixelFormat32bppARGB : PixelFormat32bppRGB;
}

PixelFormat TiffPixelFormat(std::string_view B) {
  // The first byte 'M' selects big-endian reads for the whole file; any other value reads
  // little-endian.
  const bool big = FormatByte(B, 0) == 'M';
  const std::uint32_t directory = FormatU32(B, 4, big);
  const std::uint32_t count = FormatU16(B, directory, big);
  std::uint32_t bits = 1, photometric = 0, samples = 1, extra = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    // Each directory entry is 12 bytes after a 2-byte count: a directory at 8 has entries at 10,
    // 22, 34 and so on.
    const std::size_t entry = static_cast<std::size_t>(directory) + 2 + 12 * i;
    // An entry running past the end stops the scan, leaving the defaults or values already read.
    if (entry + 12 > B.size()) break;
    const std::uint32_t tag = FormatU16(B, entry, big), type = FormatU16(B, entry + 2, big);
    const std::uint32_t values = FormatU32(B, entry + 4, big);
    // The first value: inline when the values fit in four bytes, else at the offset given.
    const std::uint32_t size = type == 3 ? 2 : 4;
    std::size_t at = entry + 8;
    // The 64-bit product cannot wrap; three type-3 values take 6 bytes, more than 4, so the first
    // value is read at the offset stored in the entry.
    if (static_cast<std::uint64_t>(values) * size > 4) at = FormatU32(B, entry + 8, big);
    const std::uint32_t first = type == 3 ? FormatU16(B, at, big) : FormatU32(B, at, big);
    if (tag == 258) bits = first;
    if (tag == 262) photometric = first;
    if (tag == 277) samples = first;
    // Only presence and kind are kept: extra is 2 for associated alpha, 1 for any other value, and
    // 0 when the tag is absent.
    if (tag == 338) extra = first == 1 ? 2 : 1;  // associated (premultiplied) or not
  }
  // With the defaults, a directory holding none of these tags yields 1bpp indexed; three 8-bit
  // samples and no extra give 24bppRGB, four 8-bit samples with extra 2 give 32bppPARGB.
  if (photometric == 3) return IndexedByDepth(bits);
  if (photometric == 5 && samples >= 4) return PixelFormat32bppCMYK;
  if (samples == 1) return bits == 16 ? PixelFormat16bppGrayScale : IndexedByDepth(bits);
  // More than three samples count as alpha unless the earlier CMYK case took them.
  if (samples == 2 || samples > 3 || extra) {
    if (bits == 16) return extra == 2 ? PixelFormat64bppPARGB : PixelFormat64bppARGB;
    return extra == 2 ? PixelFormat32bppPARGB : PixelFormat32bppARGB;
  }
  return bits == 16 ? PixelFormat48bppRGB : PixelFormat24bppRGB;
}

}  // namespace

// The header bytes settle the format where they can; Decoded.Alpha covers what a header cannot
// show, and any raw format not listed gets 32bppARGB or 24bppRGB from it.
PixelFormat StoredPixelFormat(const TGUID& RawFormat, std::string_view Bytes,
                              const nephora::internal::TRaster& Decoded) {
  if (RawFormat == ImageFormatPNG) return PngPixelFormat(Bytes, Decoded.Alpha);
  if (RawFormat == ImageFormatJPEG) return JpegPixelFormat(Bytes);
  if (RawFormat == ImageFormatGIF) return PixelFormat8bppIndexed;
  if (RawFormat == ImageFormatBMP) return BmpPixelFormat(Bytes, Decoded.Alpha);
  if (RawFormat == ImageFormatTIFF) return TiffPixelFormat(Bytes);
  if (RawFormat == ImageFormatIcon) return PixelFormat32bppARGB;  // icons carry a mask
  return Decoded.Alpha ? PixelFormat32bppARGB : PixelFormat24bppRGB;
}

// ---- Encoders -------------------------------------------------------------------------------

namespace {

// The same flags go to every installed encoder.
constexpr std::uint32_t EncoderFlags =
    ImageCodecFlagsEncoder | ImageCodecFlagsSupportBitmap | ImageCodecFlagsBuiltin;

// EncodeImage picks an entry by its Clsid and encodes to its FormatID; GdipGetImageEncoders copies
// this whole table to the caller.
const ImageCodecInfo InstalledEncoders[] = {
    {NephoraId(2, 1), ImageFormatBMP, "Built-in BMP encoder", "BMP", "*.BMP;*.DIB", "image/bmp",
     EncoderFlags, 1},
    {NephoraId(2, 2), ImageFormatJPEG, "Built-in JPEG encoder", "JPEG", "*.JPG;*.JPEG;*.JPE;*.JFIF",
     "image/jpeg", EncoderFlags, 1},
    {NephoraId(2, 3), ImageFormatGIF, "Built-in GIF encoder", "GIF", "*.GIF", "image/gif",
     EncoderFlags, 1},
    {NephoraId(2, 4), ImageFormatTIFF, "Built-in TIFF encoder", "TIFF", "*.TIF;*.TIFF",
     "image/tiff", EncoderFlags, 1},
    {NephoraId(2, 5), ImageFormatPNG, "Built-in PNG encoder", "PNG", "*.PNG", "image/png",
     EncoderFlags, 1},
};
// Both the size call and GdipGetImageEncoders derive their counts from this, so adding an entry to
// the table updates them.
constexpr std::uint32_t EncoderCount = sizeof InstalledEncoders / sizeof InstalledEncoders[0];

// JPEG quality unless the parameters say otherwise.
constexpr std::uint32_t DefaultJpegQuality = 75;

// Reads the parameters an encoder takes; InvalidParameter for a malformed one.
Status ReadEncoderParameters(const EncoderParameters* Params, std::uint32_t& Quality) {
  // Without parameters Quality keeps the caller's value, the JPEG default in EncodeImage.
  if (!Params) return Ok;
  const EncoderParameter* list = Params->Parameter;
  for (std::uint32_t i = 0; i < Params->Count; ++i) {
    const EncoderParameter& p = list[i];
    const bool known = p.Guid == EncoderQuality || p.Guid == EncoderSaveFlag;
    // Unknown identifiers are skipped, so a parameter list meant for other encoders does not make
    // saving fail.
    if (!known) continue;  // not taken by these encoders
    // A known parameter must carry exactly one long value with a non-null pointer; anything else
    // fails the whole call.
    if (p.Type != EncoderParameterValueTypeLong || p.NumberOfValues != 1 || !p.Value)
      return InvalidParameter;
    std::uint32_t value;
    // memcpy reads the value without assuming Value is aligned for a 32-bit integer.
    std::memcpy(&value, p.Value, sizeof value);
    if (p.Guid == EncoderQuality) {
      if (value > 100) return InvalidParameter;
      // Values 0 to 100 are accepted; when quality appears twice the later one wins, so 50 then 90
      // gives 90.
      Quality = value;
    } else if (value > EncoderValueFrameDimensionPage) {
      return InvalidParameter;
    }
  }
  return Ok;
}

// The image encoded by the encoder Clsid names.
Status EncodeImage(GpImage* Image, const TGUID* Clsid, const EncoderParameters* Params,
                   std::string& Out) {
  // The checks run in order: null arguments, then non-bitmap images, then an unknown Clsid, then
  // malformed parameters, and the first failure is the result.
  if (!Image || !Clsid) return InvalidParameter;
  if (!Image->IsBitmap()) return NotImplemented;
  const ImageCodecInfo* encoder = nullptr;
  // The scan runs through the whole table; Clsids are distinct, so at most one entry matches.
  for (const auto& e : InstalledEncoders)
    if (e.Clsid == *Clsid) encoder = &e;
  if (!encoder) return UnknownImageFormat;
  std::uint32_t quality = DefaultJpegQuality;
  if (const Status s = ReadEncoderParameters(Params, quality); s != Ok) return s;
  const nephora::internal::TRaster& pixels = Image->Pixels->Raster;
  try {
    const TGUID& f = encoder->FormatID;
    // Quality reaches only the JPEG encoder, and PNG is the branch every other table entry takes.
    if (f == ImageFormatBMP)
      Out = nephora::internal::EncodeBmp(pixels, pixels.Alpha);
    else if (f == ImageFormatJPEG)
      Out = nephora::internal::EncodeJpeg(pixels, static_cast<int>(quality));
    else if (f == ImageFormatGIF)
      Out = nephora::internal::EncodeGif(pixels);
    else if (f == ImageFormatTIFF)
      Out = nephora::internal::EncodeTiff(pixels);
    else
      Out = nephora::internal::EncodePng(pixels);
  } catch (const EInvalidGraphic&) {
    return GenericError;
  }
  // Property items are added to the encoded bytes for the chosen format, and that step's status is
  // the result.
  return EmbedPropertyItems(*Image, encoder->FormatID, Out);
}

}  // namespace

Status GdipGetImageEncodersSize(std::uint32_t* NumEncoders, std::uint32_t* Size) noexcept {
  if (!NumEncoders || !Size) return InvalidParameter;
  if (!SessionRunning()) return GdiplusNotInitialized;
  *NumEncoders = EncoderCount;
  *Size = static_cast<std::uint32_t>(sizeof InstalledEncoders);
  return Ok;
}

Status GdipGetImageEncoders(std::uint32_t NumEncoders, std::uint32_t Size,
                            ImageCodecInfo* Encoders) noexcept {
  // NumEncoders must equal the table's count exactly, not just be large enough.
  if (!Encoders || NumEncoders != EncoderCount) return InvalidParameter;
  if (!SessionRunning()) return GdiplusNotInitialized;
  // The buffer size is checked only after the count and the session, so a wrong count reports
  // InvalidParameter first.
  if (Size < sizeof InstalledEncoders) return InsufficientBuffer;
  for (std::uint32_t i = 0; i < EncoderCount; ++i) Encoders[i] = InstalledEncoders[i];
  return Ok;
}

Status GdipSaveImageToFile(GpImage* Image, std::string_view FileName, const TGUID* Clsid,
                           const EncoderParameters* Params) noexcept {
  return Guarded([&] {
    std::string bytes;
    // Encoding runs before the file name is checked, so a bad image or encoder reports its own
    // status even with an empty name.
    if (const Status s = EncodeImage(Image, Clsid, Params, bytes); s != Ok) return s;
    if (FileName.empty()) return InvalidParameter;
    try {
      // Any library Exception from writing, not only a system error, is reported as Win32Error.
      WriteFileAtomic(std::string(FileName), bytes);
    } catch (const Exception&) {
      return Win32Error;
    }
    return Ok;
  });
}

Status GdipSaveImageToStream(GpImage* Image, TStream* Stream, const TGUID* Clsid,
                             const EncoderParameters* Params) noexcept {
  // The stream is checked before encoding, so a null stream costs no encoding work.
  if (!Stream) return InvalidParameter;
  return Guarded([&] {
    std::string bytes;
    if (const Status s = EncodeImage(Image, Clsid, Params, bytes); s != Ok) return s;
    try {
      Stream->WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    } catch (const Exception&) {
      return Win32Error;
    }
    return Ok;
  });
}

Status GdipSaveAdd(GpImage* Image, const EncoderParameters* Params) noexcept {
  if (!Image || !Params) return InvalidParameter;
  // Once its arguments are non-null, every call returns NotImplemented.
  return NotImplemented;
}

Status GdipSaveAddImage(GpImage* Image, GpImage* NewImage,
                        const EncoderParameters* Params) noexcept {
  if (!Image || !NewImage || !Params) return InvalidParameter;
  return NotImplemented;
}

}  // namespace nephora::gdiplus
