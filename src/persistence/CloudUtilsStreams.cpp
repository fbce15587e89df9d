// Stream and picture routines of TCloudUtils: base64 and hexadecimal codecs, picture codecs,
// format recognition, conversion to JPEG and the image download.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "core/base/CloudLog.h"
#include "persistence/CloudTypes.h"
#include "persistence/CloudUtils.h"
#include "platform/drawing/Images.h"
#include "platform/net/Crypto.h"
#include "platform/net/Http.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/Streams.h"
#include "platform/objects/SysUtils.h"

namespace nephora {

namespace {

// The whole of a stream, read from its start; the position is left at the end.
std::string WholeStream(TStream& AStream) {
  // Rewinds first, so the caller's position neither matters nor survives.
  AStream.SetPosition(0);
  return ReadAll(AStream);
}

void WriteBytes(TStream& AStream, std::string_view Bytes) {
  // Empty input writes nothing; anything else goes at the stream's current position.
  if (!Bytes.empty()) AStream.WriteBuffer(Bytes.data(), static_cast<std::int64_t>(Bytes.size()));
}

// The bytes of the digit pairs of Text; a final odd digit is left out.
std::string HexPairsToBytes(std::string_view Text) {
  std::string bytes;
  bytes.reserve(Text.size() / 2);
  // The bound i + 1 < size stops before a lone final digit, so "abc" gives the single byte 0xAB.
  for (std::size_t i = 0; i + 1 < Text.size(); i += 2) {
    const int hi = HexDigitValue(static_cast<unsigned char>(Text[i]));
    const int lo = HexDigitValue(static_cast<unsigned char>(Text[i + 1]));
    // A bad pair raises with its two characters quoted, passed through SanitizeUTF8; "7f" is fine
    // and gives 7 * 16 + 15 = 127.
    if (hi < 0 || lo < 0)
      throw EConvertError("'" + SanitizeUTF8(Text.substr(i, 2)) +
                          "' is not a valid hexadecimal value");
    bytes += static_cast<char>(hi * 16 + lo);
  }
  return bytes;
}

// The saved graphic of a picture; empty for none and for an empty graphic.
std::string SavedGraphic(const TPicture* ABitmap) {
  // A null picture, a picture with no graphic and one with an empty graphic all give empty bytes,
  // which the picture encoders turn into empty text.
  if (ABitmap == nullptr || ABitmap->Graphic() == nullptr || ABitmap->Graphic()->Empty())
    return std::string();
  TMemoryStream saved;
  ABitmap->SaveToStream(saved);
  return WholeStream(saved);
}

const TGraphicClass* GraphicClassNamed(const char* Name) {
  return GraphicClassByName(Name);
}

[[noreturn]] void RaiseCannotOpenURL(const std::string& AURL) {
  // The address as given, with the values of keys and tokens in its query masked.
  throw Exception("Cannot open URL " + internal::MaskCredentials(AURL));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Byte codecs

std::string TCloudUtils::SaveStreamToBase64(TStream& AStream, bool AURL) {
  // An empty stream gives empty text, and its position is left as it was.
  if (AStream.Size() == 0) return std::string();
  std::string text = Base64EncodeBytes(WholeStream(AStream));
  // URL form: '+' becomes '-', '/' becomes '_' and the trailing '=' padding is dropped.
  if (AURL) {
    for (char& c : text) {
      if (c == '+')
        c = '-';
      else if (c == '/')
        c = '_';
    }
    while (!text.empty() && text.back() == '=') text.pop_back();
  }
  return text;
}

std::string TCloudUtils::Decode64ToBytes(std::string_view AValue, bool AURL) {
  if (AValue.empty()) return std::string();
  if (!AURL) return Base64DecodeBytes(AValue);
  std::string text(AValue);
  for (char& c : text) {
    if (c == '-')
      c = '+';
    else if (c == '_')
      c = '/';
  }
  // Restores the padding up to a multiple of 4: a length of 6 gets (4 - 2) % 4 = 2 '=' characters,
  // a length of 8 gets none.
  text.append((4 - text.size() % 4) % 4, '=');
  return Base64DecodeBytes(text);
}

void TCloudUtils::LoadStreamFromBase64(std::string_view ABase64, TStream& AStream, bool AURL) {
  // The decoded bytes go at the stream's current position; the stream is not rewound or truncated.
  WriteBytes(AStream, Decode64ToBytes(ABase64, AURL));
}

std::string TCloudUtils::SaveStreamToHexStr(TStream& AStream) {
  return HexEncode(WholeStream(AStream));
}

std::string TCloudUtils::HexStrToBytes(std::string_view AValue) {
  // Odd length raises here, while LoadStreamFromHexStr quietly drops the final digit.
  if (AValue.size() % 2 != 0) throw EConvertError("Hexadecimal text of odd length");
  return HexPairsToBytes(AValue);
}

void TCloudUtils::LoadStreamFromHexStr(std::string_view AHexStr, TStream& AStream) {
  WriteBytes(AStream, HexPairsToBytes(AHexStr));
}

// ---------------------------------------------------------------------------------------------
// Picture codecs

std::string TCloudUtils::SaveBitmapToBase64(const TPicture* ABitmap, bool AURL) {
  TStringStream saved(SavedGraphic(ABitmap));
  return SaveStreamToBase64(saved, AURL);
}

std::string TCloudUtils::SaveBitmapToHexStr(const TPicture* ABitmap) {
  return HexEncode(SavedGraphic(ABitmap));
}

void TCloudUtils::LoadBitmapFromBase64(std::string_view ABase64, TPicture& ABitmap, bool AURL) {
  constexpr std::string_view kDataUrlMark = ";base64,";
  // A data URL such as "data:image/png;base64,..." loses everything up to and including the mark.
  if (const std::size_t p = ABase64.find(kDataUrlMark); p != std::string_view::npos)
    ABase64.remove_prefix(p + kDataUrlMark.size());
  TStringStream bytes(Decode64ToBytes(ABase64, AURL));
  // The stream contents decide the format; a load failure propagates to the caller.
  ABitmap.LoadFromStream(bytes);
}

void TCloudUtils::LoadBitmapFromHexStr(std::string_view AHexStr, TPicture& ABitmap) {
  const std::string bytes = HexPairsToBytes(AHexStr);
  // Bytes that contain the data-URL mark are ignored, leaving ABitmap unchanged.
  if (bytes.find(";base64,") != std::string::npos) return;
  const TGraphicClass* cls = nullptr;
  // An unrecognised format also leaves ABitmap unchanged, without an error.
  if (!FindGraphicClass(bytes.data(), static_cast<std::int64_t>(bytes.size()), cls)) return;
  std::unique_ptr<TGraphic> graphic = cls->Create();
  TStringStream in(bytes);
  graphic->LoadFromStream(in);
  ABitmap.SetGraphic(graphic.get());
}

std::unique_ptr<TCloudBitmap> TCloudUtils::CreateBitmapFromBase64(std::string_view ABase64,
                                                                  bool AURL) {
  auto bitmap = std::make_unique<TCloudBitmap>();
  // If loading throws, the unique_ptr frees the new bitmap.
  LoadBitmapFromBase64(ABase64, *bitmap, AURL);
  return bitmap;
}

std::unique_ptr<TCloudBitmap> TCloudUtils::CreateBitmapFromHexStr(std::string_view AHexStr) {
  auto bitmap = std::make_unique<TCloudBitmap>();
  LoadBitmapFromHexStr(AHexStr, *bitmap);
  return bitmap;
}

// ---------------------------------------------------------------------------------------------
// Format recognition

TCloudPictureFormat PictureFormatOf(std::string_view Bytes) noexcept {
  const auto at = [Bytes](std::size_t Offset, std::string_view Mark) {
    // The length is checked before the compare, so a short buffer never matches and is never read
    // past its end.
    return Bytes.size() >= Offset + Mark.size() && Bytes.compare(Offset, Mark.size(), Mark) == 0;
  };
  using namespace std::string_view_literals;
  // "II" or "MM" without the following 42 marker gives pfNone at once instead of going on to the
  // later tests.
  if (at(0, "II")) return at(2, "\x2A\x00"sv) ? pfTiff : pfNone;
  if (at(0, "BM")) return pfBMP;
  if (at(0, "MM")) return at(2, "\x00\x2A"sv) ? pfTiff : pfNone;
  if (at(0, "\xFF\xD8"sv)) return pfJPG;
  if (at(0, "\x89PNG\r\n\x1A\n"sv)) return pfPNG;
  if (at(0, "\xD7\xCD\xC6\x9A"sv)) return pfMetaFile;                      // placeable
  // Enhanced metafile: record type 1 at offset 0 and the signature text at offset 40.
  if (at(0, "\x01\x00\x00\x00"sv) && at(40, " EMF"sv)) return pfMetaFile;  // enhanced
  if (at(0, "GIF")) return pfGIF;
  // Tested last and on bytes 2 and 3 only, so any buffer not matched above that has those bytes
  // counts as an icon.
  if (at(2, "\x01\x00"sv)) return pfICO;
  return pfNone;
}

bool TCloudUtils::FindGraphicClass(const void* Buffer, std::int64_t BufferSize,
                                   const TGraphicClass*& GraphicClass) {
  GraphicClass = nullptr;
  if (Buffer == nullptr || BufferSize <= 0) return false;
  static constexpr const char* kClassNames[] = {"TBitmap", "TGIFImage", "TJPEGImage", "TPngImage",
                                                "TIcon",   "TWICImage", "TMetafile",  nullptr};
  // The array is indexed by the TCloudPictureFormat value, so its order must follow that
  // enumeration; a nullptr entry means no class.
  const char* name = kClassNames[PictureFormatOf(
      std::string_view(static_cast<const char*>(Buffer), static_cast<std::size_t>(BufferSize)))];
  if (name == nullptr) return false;
  GraphicClass = GraphicClassNamed(name);
  // A name that GraphicClassByName does not resolve also gives false.
  return GraphicClass != nullptr;
}

std::string TCloudUtils::GetImageType(TStream& AData, bool AResetPosition) {
  struct TSignature {
    std::string_view Bytes;
    const char* Extension;
  };
  static constexpr TSignature kSignatures[] = {
      {"GIF", ".gif"},
      {"BM", ".bmp"},
      {"\x89PNG", ".png"},
      {"II*", ".tiff"},
      {std::string_view("MM\0*", 4), ".tiff"},
      {"\xFF\xD8\xFF\xE0", ".jpg"},
      {"\xFF\xD8\xFF\xE1", ".jpg"},
      {"\xFF\xD8\xFF\xDB", ".jpg"},
      {"8BPS", ".psd"},
      {"RIFF", ".webp"},
      {std::string_view("\0\0\1\0", 4), ".unknown"},
      {std::string_view("\0\0\0\0", 4), ".empty"},
  };
  // The position is restored on success and on exception alike; AResetPosition only chooses where
  // the four bytes are read from.
  const std::int64_t saved = AData.Position();
  std::string head(4, '\0');
  std::int64_t got = 0;
  try {
    if (AResetPosition) AData.SetPosition(0);
    while (got < 4) {
      // Read can return fewer bytes than asked for, so the loop continues until four bytes arrive
      // or a read returns nothing.
      const std::int64_t n = AData.Read(head.data() + got, 4 - got);
      if (n <= 0) break;
      got += n;
    }
  } catch (...) {
    AData.SetPosition(saved);
    throw;
  }
  AData.SetPosition(saved);
  // Fewer than four bytes give empty text, even when a two-byte mark such as "BM" would have
  // matched.
  if (got < 4) return std::string();
  for (const TSignature& s : kSignatures)
    if (head.compare(0, s.Bytes.size(), s.Bytes) == 0) return s.Extension;
  return std::string();
}

std::string TCloudUtils::GetImageType(const TCloudBitmap* ABitmap, bool /*AResetPosition*/) {
  TMemoryStream saved;
  if (ABitmap != nullptr) ABitmap->SaveToStream(saved);
  // A null bitmap leaves the stream empty, so the result is empty text; the second argument is
  // ignored because a fresh stream is always read from its start.
  return GetImageType(saved, true);
}

// ---------------------------------------------------------------------------------------------
// Conversion and download

std::unique_ptr<TMemoryStream> TCloudUtils::ConvertBitmapToJPEGStream(const TPicture& ABitmap,
                                                                      float AQuality,
                                                                      TColor ABackgroundColor) {
  TMemoryStream saved;
  ABitmap.SaveToStream(saved);
  const TGraphicClass* cls = nullptr;
  // An unrecognised format gives nullptr, not an empty stream.
  if (!FindGraphicClass(saved.Memory(), saved.Size(), cls)) return nullptr;
  auto result = std::make_unique<TMemoryStream>();
  if (cls == GraphicClassNamed("TJPEGImage")) {
    // A JPEG is copied through unchanged, so AQuality and ABackgroundColor have no effect on it.
    saved.SaveToStream(*result);
    result->SetPosition(0);
    return result;
  }
  std::unique_ptr<TGraphic> graphic = cls->Create();
  saved.SetPosition(0);
  graphic->LoadFromStream(saved);
  TJPEGImage jpeg;
  // AQuality is a fraction: 0.85 gives a compression quality of 85.
  jpeg.SetCompressionQuality(static_cast<int>(std::lround(AQuality * 100.0)));
  TBitmap canvas(graphic->Width(), graphic->Height());
  canvas.Canvas().Brush.Color =
      ABackgroundColor == clNone || ABackgroundColor == -1 ? clWhite : ABackgroundColor;
  canvas.Canvas().Brush.Style = bsSolid;
  canvas.Canvas().FillRect(Rect(0, 0, graphic->Width(), graphic->Height()));
  canvas.Canvas().Draw(0, 0, *graphic);
  jpeg.Assign(&canvas);
  jpeg.SaveToStream(*result);
  // Every caller reads the stream from its start.
  result->SetPosition(0);
  return result;
}

std::unique_ptr<TMemoryStream> TCloudUtils::DownloadImage(const std::string& AURL) {
  // Only web addresses: a picture property must not read local files or other schemes.
  if (!StartsText("http://", AURL) && !StartsText("https://", AURL)) RaiseCannotOpenURL(AURL);
  auto result = std::make_unique<TMemoryStream>();
  const THttpSession session("TCloudUtils");
  std::uint32_t error = 0;
  const std::unique_ptr<THttpRequest> request =
      THttpRequest::OpenUrl(session, AURL, "", hfReload | hfNoCacheWrite | hfPragmaNoCache, error);
  if (request == nullptr) RaiseCannotOpenURL(AURL);
  // A response whose Content-Type does not contain "image" in any case, such as "text/html", gives
  // an empty stream rather than an error.
  if (UpperCase(request->HeaderValue("Content-Type")).find("IMAGE") == std::string::npos)
    return result;
  char block[1025];
  for (;;) {
    std::size_t count = 0;
    // A transfer that ends early (a time-out, a connection closed before the announced
    // length) is a failure, not a shorter image.
    if (request->Read(block, sizeof block, count) != 0) RaiseCannotOpenURL(AURL);
    // A successful read of zero bytes marks the end of the body.
    if (count == 0) break;
    result->WriteBuffer(block, static_cast<std::int64_t>(count));
  }
  // The position is left after the last byte written, so a caller must rewind before reading.
  return result;
}

}  // namespace nephora
