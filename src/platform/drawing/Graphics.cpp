/*
 * Holds fonts, pens and brushes that copy their settings from one another, and the base of
 * graphics that keep a picture both as encoded bytes and as decoded pixels. Loaded bytes are kept
 * and decoded only when the pixels are first read. Editing or setting pixels drops the bytes, so
 * saving writes the kept bytes when there are any and encodes the pixels otherwise. FData, FRaster
 * and FDecoded together tell which form is current, and each change ends in Changed. Form files
 * store a graphic as a count-prefixed copy of what SaveToStream writes.
 */
#include "platform/drawing/Graphics.h"

#include <cmath>

#include "platform/drawing/Graphics_p.h"
#include "platform/markup/FormFiles.h"
#include "platform/objects/Streams.h"
#include "platform/system/Files.h"

namespace nephora {

// ---- Font, pen, brush -----------------------------------------------------------------------

int TFont::Size() const noexcept {
  // Size is in points: at 96 pixels per inch a height of -16 gives 12. A resolution of zero or
  // less gives 0 rather than dividing by it.
  if (PixelsPerInch <= 0) return 0;
  return static_cast<int>(std::lround(-Height * 72.0 / PixelsPerInch));
}

void TFont::SetSize(int Value) noexcept {
  // The inverse of Size, stored as a negative height: 12 points at 96 pixels per inch gives -16.
  Height = -static_cast<int>(std::lround(Value * static_cast<double>(PixelsPerInch) / 72.0));
}

void TFont::Assign(const TPersistent* Source) {
  if (const auto* f = dynamic_cast<const TFont*>(Source)) {
    Name = f->Name;
    Style = f->Style;
    Color = f->Color;
    // The height carries over as it is between fonts of one resolution (a round trip through
    // whole points would change it); otherwise the size in points does.
    if (f->PixelsPerInch == PixelsPerInch) {
      Height = f->Height;
    } else {
      // From 96 to 120 pixels per inch, a height of -16 becomes 12 points and then -20. Between
      // equal resolutions, -14 would have gone through 11 points to -15.
      SetSize(f->Size());
    }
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

// Empty only with neither undecoded bytes nor pixels, so a graphic is non-empty before anything is
// decoded.
bool TGraphic::Empty() const {
  return FData.empty() && FRaster->Pixels.empty();
}

int TGraphic::Width() const {
  // Reads through Raster, so asking the size of loaded bytes decodes them first and raises if they
  // cannot be decoded.
  return Empty() ? 0 : Raster().Width;
}

int TGraphic::Height() const {
  return Empty() ? 0 : Raster().Height;
}

void TGraphic::SetTransparent(bool Value) {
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
  FDecoded = true;
  Changed();
}

void TGraphic::SaveToStream(TStream& Stream) const {
  // Loaded bytes are written back unchanged, and only pixels without bytes are encoded; an empty
  // graphic writes nothing.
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
  // The file is written only once the whole content is encoded, so a failing Encode leaves it
  // untouched.
  SaveToStream(bytes);
  WriteFileAtomic(FileName,
                  std::string_view(bytes.Memory(), static_cast<std::size_t>(bytes.Size())));
}

void TGraphic::SetBytes(std::string_view Value) {
  FData.assign(Value);
  *FRaster = internal::TRaster();
  // Decoding waits for the first read of the pixels; with no bytes there is nothing to decode.
  FDecoded = FData.empty();
  Changed();
}

const internal::TRaster& TGraphic::Raster() const {
  // Decodes on the first read after bytes were set. If Decode raises, FDecoded stays false and the
  // next read tries again.
  if (!FDecoded) {
    internal::TRaster decoded;
    Decode(FData, decoded);
    *FRaster = std::move(decoded);
    FDecoded = true;
  }
  return *FRaster;
}

internal::TRaster& TGraphic::EditRaster() {
  // Decodes first, then drops the bytes, so that later saves encode the edited pixels rather than
  // write the old bytes.
  Raster();
  FData.clear();
  return *FRaster;
}

void TGraphic::SetRaster(const internal::TRaster& Value) {
  // Value may be this graphic's own raster (as from Raster()), which needs no copy.
  if (&Value != FRaster.get()) *FRaster = Value;
  FData.clear();
  FDecoded = true;
  Changed();
}

std::string TGraphic::Encode(const internal::TRaster&) const {
  // The base cannot encode, so pixels without bytes cannot be saved by a class that does not
  // override this.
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
  if (src == this) return;
  // Same class: both forms and the decoded flag are copied as they are, so nothing is decoded
  // here, and AssignFields copies what the class adds.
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
  // Anything else, null included, goes to TPersistent::Assign.
  TPersistent::Assign(Source);
}

void TGraphic::ReadData(TStream& Stream) {
  std::uint32_t count = 0;
  unsigned char size[4];
  Stream.ReadBuffer(size, 4);
  // The count is four bytes, lowest first: 0x10, 0, 0, 0 gives 16.
  count = size[0] | size[1] << 8 | size[2] << 16 | static_cast<std::uint32_t>(size[3]) << 24;
  // A damaged count must not make us take memory the stream cannot fill.
  if (count > Stream.Size() - Stream.Position()) throw EReadError("Stream read error");
  std::string bytes(count, '\0');
  if (count) Stream.ReadBuffer(bytes.data(), count);
  TStringStream inner(bytes);
  // The bytes go through LoadFromStream, so a zero count makes the graphic empty.
  LoadFromStream(inner);
}

void TGraphic::WriteData(TStream& Stream) const {
  TMemoryStream bytes;
  SaveToStream(bytes);
  // The layout ReadData expects: a four-byte count, lowest byte first, then SaveToStream's bytes.
  const auto count = static_cast<std::uint32_t>(bytes.Size());
  const unsigned char size[4] = {
      static_cast<unsigned char>(count), static_cast<unsigned char>(count >> 8),
      static_cast<unsigned char>(count >> 16), static_cast<unsigned char>(count >> 24)};
  Stream.WriteBuffer(size, 4);
  Stream.WriteBuffer(bytes.Memory(), bytes.Size());
}

void TGraphic::DefineProperties(TFiler& Filer) {
  TPersistent::DefineProperties(Filer);
  // Data is written only for a non-empty graphic.
  Filer.DefineBinaryProperty(
      "Data", [this](TStream& S) { ReadData(S); }, [this](TStream& S) { WriteData(S); },
      !Empty());
}

void TGraphic::Changed() {
  OnChange(this);
}

}  // namespace nephora
