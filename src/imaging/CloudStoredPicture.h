#pragma once
// The ground of the pictures that keep an image file's bytes exactly as loaded and decode
// them through the drawing wrapper (the URL picture, the GDI+ picture).

#include <memory>
#include <string>
#include <string_view>

#include "platform/drawing/Images.h"
#include "platform/objects/Resources.h"
#include "platform/objects/Streams.h"

namespace nephora {

namespace internal {
/// Decodes Bytes with the graphic class they belong to (chosen by their leading bytes);
/// raises EInvalidGraphic when no class reads them.
void DecodePictureBytes(std::string_view Bytes, TRaster& Out);
}  // namespace internal

/// A graphic whose size and emptiness are kept beside its bytes (the graphic's Bytes): the
/// bytes are saved as held, raw-data resources are loaded through LoadFromStream, and form
/// data is read without a change notification (LoadFromStream tests FReadingData).
template <class Self>
class TStoredBytesPicture : public TGraphicOf<Self> {
 public:
  bool Empty() const override { return FIsEmpty; }
  int Width() const override { return FWidth; }
  int Height() const override { return FHeight; }
  /// The size is always the image's: these do nothing.
  void SetWidth(int /*Value*/) {}
  void SetHeight(int /*Value*/) {}

  void SaveToStream(TStream& Stream) const override {
    const std::string& bytes = this->Bytes();
    if (!bytes.empty()) Stream.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  }
  void ReadData(TStream& Stream) override {
    FReadingData = true;
    try {
      TGraphicOf<Self>::ReadData(Stream);
    } catch (...) {
      FReadingData = false;
      throw;
    }
    FReadingData = false;
  }

  /// Loads the raw-data resource of that name from Instance; nothing when there is none.
  void LoadFromResourceName(HINST Instance, const std::string& ResName) {
    if (FindResource(Instance, ResName) == nullptr) return;
    TResourceStream stream(Instance, ResName);
    this->LoadFromStream(stream);
  }
  /// Loads the resource of that number; raises EResNotFound when there is none.
  void LoadFromResourceID(HINST Instance, int ResID) {
    const std::unique_ptr<TResourceStream> stream = TResourceStream::CreateFromID(Instance, ResID);
    this->LoadFromStream(*stream);
  }

 protected:
  /// The module whose resources "RES://" addresses name: the library's. A descendant defined
  /// in another module answers that module.
  virtual HINST ResourceInstance() const { return HInstance(); }
  /// Pixels for graphics that take them from this one.
  void Decode(std::string_view Bytes, internal::TRaster& Out) const override {
    internal::DecodePictureBytes(Bytes, Out);
  }

  // Also kept by Draw, which the graphic base declares const.
  mutable int FWidth = 0;
  mutable int FHeight = 0;
  bool FIsEmpty = true;
  bool FReadingData = false;
};

}  // namespace nephora
