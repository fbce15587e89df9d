/*
 * Keeps a process-wide table of 31 system colours that ColorToRGB resolves negative colour values
 * against, converts font heights between pixels and points, and copies fonts, pens, brushes and
 * graphics between objects of the same kind. A TGraphic holds either the encoded bytes it was
 * loaded from (FData) or a raster of pixels. Raster() decodes the bytes on first use and records
 * this in FDecoded. Editing or replacing the raster drops the bytes, so a later save goes through
 * Encode, which in this base raises EInvalidGraphic. Content and transparency changes end in
 * Changed(), and ReadData/WriteData frame the saved bytes with a four-byte little-endian length.
 */
#include "platform/Graphics.h"

#include <array>
#include <atomic>
#include <cmath>

#include "platform/Files.h"
#include "platform/Graphics_p.h"
#include "platform/Streams.h"

namespace nephora {

// ---- Colours --------------------------------------------------------------------------------

namespace {

// The fixed system palette (the classic desktop scheme of recent systems), as 0x00BBGGRR.
constexpr std::array<TColor, 31> DefaultSystemPalette = {
    0xC8C8C8,  // 0 scroll bar
    0x000000,  // 1 background
    0xD1B499,  // 2 active caption
    0xDBCDBF,  // 3 inactive caption
    0xF0F0F0,  // 4 menu
    0xFFFFFF,  // 5 window
    0x646464,  // 6 window frame
    0x000000,  // 7 menu text
    0x000000,  // 8 window text
    0x000000,  // 9 caption text
    0xB4B4B4,  // 10 active border
    0xFCF7F4,  // 11 inactive border
    0xABABAB,  // 12 application work space
    0xD77800,  // 13 highlight
    0xFFFFFF,  // 14 highlight text
    0xF0F0F0,  // 15 button face
    0xA0A0A0,  // 16 button shadow
    0x6D6D6D,  // 17 grey text
    0x000000,  // 18 button text
    0x000000,  // 19 inactive caption text
    0xFFFFFF,  // 20 button highlight
    0x696969,  // 21 3D dark shadow
    0xE3E3E3,  // 22 3D light
    0x000000,  // 23 info text
    0xE1FFFF,  // 24 info background
    0x000000,  // 25 (unused)
    0xCC6600,  // 26 hot light
    0xEAD1B9,  // 27 gradient active caption
    0xF2E4D7,  // 28 gradient inactive caption
    0xFF9933,  // 29 menu highlight
    0xF0F0F0,  // 30 menu bar
};

// The table is a function-local static, so it is built on first use and the lambda copies the
// defaults exactly once. Atomic entries let reads and SetSystemPaletteColor touch one entry at the
// same time without a data race.
std::array<std::atomic<TColor>, 31>& SystemPalette() {
  static std::array<std::atomic<TColor>, 31> palette;
  static const bool filled = [] {
    for (std::size_t i = 0; i < palette.size(); ++i) palette[i] = DefaultSystemPalette[i];
    return true;
  }();
  (void)filled;
  return palette;
}

}  // namespace

TColor ColorToRGB(TColor Color) noexcept {
  // Non-negative values are plain 0x00BBGGRR colours and come back unchanged. A negative value
  // names a system colour by its low byte: low byte 5 gives entry 5 (0xFFFFFF), while low byte 40
  // is past the table and gives 0.
  if (Color >= 0) return Color;
  const unsigned index = static_cast<unsigned>(Color) & 0xFF;
  return index < 31 ? SystemPalette()[index].load() : 0;
}

void SetSystemPaletteColor(int Index, TColor Value) noexcept {
  // Out-of-range indices are ignored. Masking to 24 bits keeps every stored entry non-negative, so
  // a palette colour is never itself taken for a system colour.
  if (Index >= 0 && Index < 31) SystemPalette()[static_cast<std::size_t>(Index)] = Value & 0xFFFFFF;
}

void ResetSystemPalette() noexcept {
  for (std::size_t i = 0; i < 31; ++i) SystemPalette()[i] = DefaultSystemPalette[i];
}

// ---- Font, pen, brush -----------------------------------------------------------------------

int TFont::Size() const noexcept {
  // A zero or negative resolution has no point size, and returning 0 avoids a division by zero.
  if (PixelsPerInch <= 0) return 0;
  // A negative Height is the character height in pixels. Example: Height -16 at 96 pixels per inch
  // gives 16*72/96 = 12 points.
  return static_cast<int>(std::lround(-Height * 72.0 / PixelsPerInch));
}

void TFont::SetSize(int Value) noexcept {
  // This is the inverse of Size(): 12 points at 96 pixels per inch gives Height -16.
  Height = -static_cast<int>(std::lround(Value * static_cast<double>(PixelsPerInch) / 72.0));
}

void TFont::Assign(const TPersistent* Source) {
  if (const auto* f = dynamic_cast<const TFont*>(Source)) {
    Name = f->Name;
    // The size in points carries over, whatever the resolution of either font.
    const int size = f->Size();
    Style = f->Style;
    Color = f->Color;
    SetSize(size);
    return;
  }
  TPersistent::Assign(Source);
}

void TPen::Assign(const TPersistent* Source) {
  if (const auto* p = dynamic_cast<const TPen*>(Source)) {
    Color = p->Color;
    Width = p->Width;
    Style = p->Style;
    return;
  }
  TPersistent::Assign(Source);
}

void TBrush::Assign(const TPersistent* Source) {
  if (const auto* b = dynamic_cast<const TBrush*>(Source)) {
    Color = b->Color;
    Style = b->Style;
    return;
  }
  TPersistent::Assign(Source);
}

// ---- Graphic base ---------------------------------------------------------------------------

TGraphic::TGraphic() : FRaster(std::make_unique<internal::TRaster>()) {}
TGraphic::~TGraphic() = default;

bool TGraphic::Empty() const {
  // Undecoded bytes alone make the graphic non-empty.
  return FData.empty() && FRaster->Pixels.empty();
}

int TGraphic::Width() const {
  // This may decode the stored bytes on first call.
  return Empty() ? 0 : Raster().Width;
}

int TGraphic::Height() const {
  return Empty() ? 0 : Raster().Height;
}

void TGraphic::SetTransparent(bool Value) {
  // Setting the current value fires no change.
  if (Value == FTransparent) return;
  FTransparent = Value;
  Changed();
}

void TGraphic::LoadFromStream(TStream& Stream) {
  std::string bytes = ReadAll(Stream);
  internal::TRaster decoded;
  // Nothing to read makes the graphic empty; anything else must decode whole.
  if (!bytes.empty()) Decode(bytes, decoded);
  FData = std::move(bytes);
  *FRaster = std::move(decoded);
  // The raster now matches the bytes, so Raster() will not decode them again.
  FDecoded = true;
  Changed();
}

void TGraphic::SaveToStream(TStream& Stream) const {
  // The loaded bytes are written back unchanged when present, so Encode is needed only for a
  // graphic built from pixels. An empty graphic writes nothing.
  if (!FData.empty()) {
    Stream.WriteBuffer(FData.data(), static_cast<std::int64_t>(FData.size()));
  } else if (!FRaster->Pixels.empty()) {
    const std::string bytes = Encode(*FRaster);
    Stream.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  }
}

void TGraphic::LoadFromFile(const std::string& FileName) {
  TFileStream file(FileName, fmOpenRead);
  LoadFromStream(file);
}

void TGraphic::SaveToFile(const std::string& FileName) const {
  TMemoryStream bytes;
  SaveToStream(bytes);
  // The whole output is assembled in memory before being handed to WriteFileAtomic in one piece.
  WriteFileAtomic(FileName,
                  std::string_view(bytes.Memory(), static_cast<std::size_t>(bytes.Size())));
}

void TGraphic::SetBytes(std::string_view Value) {
  FData.assign(Value);
  *FRaster = internal::TRaster();
  // Decoding is deferred to Raster(). Only empty bytes count as decoded, because an empty raster
  // already matches them.
  FDecoded = FData.empty();
  Changed();
}

const internal::TRaster& TGraphic::Raster() const {
  // FRaster is changed inside this const method. It is decoded at most once until SetBytes or a
  // load replaces the bytes.
  if (!FDecoded) {
    internal::TRaster decoded;
    Decode(FData, decoded);
    *FRaster = std::move(decoded);
    FDecoded = true;
  }
  return *FRaster;
}

internal::TRaster& TGraphic::EditRaster() {
  // This decodes first, so edits start from the current picture. Clearing FData makes a later save
  // encode the edited pixels instead of stale bytes. It does not call Changed().
  Raster();
  FData.clear();
  return *FRaster;
}

void TGraphic::SetRaster(const internal::TRaster& Value) {
  // The address check lets the raster returned by EditRaster() be passed back in without copying
  // it onto itself.
  if (&Value != FRaster.get()) *FRaster = Value;
  FData.clear();
  FDecoded = true;
  Changed();
}

std::string TGraphic::Encode(const internal::TRaster&) const {
  throw EInvalidGraphic("Cannot save a " + ClassName() + " built from pixels");
}

void TGraphic::Draw(TCanvas& Canvas, const TRect& R) const {
  if (Empty()) return;
  DrawPixels(Canvas, R);
}

void TGraphic::DrawPixels(TCanvas& Canvas, const TRect& R) const {
  PaintPixels(Canvas, Raster(), R);
}

void TGraphic::PaintPixels(TCanvas& Canvas, const internal::TRaster& Pixels, const TRect& R) {
  Canvas.PaintRaster(Pixels, R);
}

void TGraphic::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const TGraphic*>(Source);
  // Assigning a graphic to itself does nothing.
  if (src == this) return;
  // Objects of the same class copy everything, including bytes not yet decoded. AssignFields then
  // copies any state beyond this base.
  if (src && src->ClassName() == ClassName()) {
    FData = src->FData;
    *FRaster = *src->FRaster;
    FDecoded = src->FDecoded;
    FTransparent = src->FTransparent;
    AssignFields(*src);
    Changed();
    return;
  }
  // Pixels come from graphics that have them (a metafile has none to give).
  if (src && TakesPixels() && (src->Empty() || !src->Raster().Pixels.empty())) {
    if (src->Empty()) {
      SetRaster(internal::TRaster());
    } else {
      SetRaster(src->Raster());
    }
    return;
  }
  TPersistent::Assign(Source);
}

void TGraphic::ReadData(TStream& Stream) {
  std::uint32_t count = 0;
  unsigned char size[4];
  Stream.ReadBuffer(size, 4);
  // The count is little-endian. size[3] is widened to 32 unsigned bits so that shifting it by 24
  // cannot overflow an int.
  count = size[0] | size[1] << 8 | size[2] << 16 | static_cast<std::uint32_t>(size[3]) << 24;
  // A damaged count must not make us take memory the stream cannot fill.
  if (count > Stream.Size() - Stream.Position()) throw EReadError("Stream read error");
  std::string bytes(count, '\0');
  // A zero count leaves an empty stream, which LoadFromStream turns into an empty graphic.
  if (count) Stream.ReadBuffer(bytes.data(), count);
  TStringStream inner(bytes);
  LoadFromStream(inner);
}

void TGraphic::WriteData(TStream& Stream) const {
  TMemoryStream bytes;
  SaveToStream(bytes);
  // The size is cut to 32 bits to fit the four-byte prefix that ReadData expects.
  const auto count = static_cast<std::uint32_t>(bytes.Size());
  const unsigned char size[4] = {
      static_cast<unsigned char>(count), static_cast<unsigned char>(count >> 8),
      static_cast<unsigned char>(count >> 16), static_cast<unsigned char>(count >> 24)};
  Stream.WriteBuffer(size, 4);
  Stream.WriteBuffer(bytes.Memory(), bytes.Size());
}

void TGraphic::Changed() {
  OnChange(this);
}

}  // namespace nephora
