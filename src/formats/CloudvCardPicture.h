#pragma once
// Pictures of contact photos: a picture holder (TPicture) and graphic classes that keep the
// encoded bytes of one image exactly as they were loaded. Nothing is decoded or drawn here;
// the class of a graphic tells its format.

#include <memory>
#include <string>
#include <string_view>

#include "platform/Classes.h"

namespace nephora {

class TStream;

/// An image in one format, held as its encoded bytes. A graphic is empty when it holds no
/// bytes. Descendants name the format; they differ only by class.
class TGraphic : public TPersistent {
 public:
  std::string ClassName() const override { return "TGraphic"; }

  bool Empty() const noexcept { return FData.empty(); }
  /// Replaces the bytes by those from Stream's position to its end.
  void LoadFromStream(TStream& Stream);
  /// Writes the bytes at Stream's position.
  void SaveToStream(TStream& Stream) const;
  /// The encoded bytes.
  const std::string& Bytes() const noexcept { return FData; }
  void SetBytes(std::string_view Value) { FData.assign(Value); }

  /// From a graphic of the same class: copies its bytes. Other sources raise EConvertError.
  void Assign(const TPersistent* Source) override;

  /// A new, empty graphic of this object's class.
  virtual std::unique_ptr<TGraphic> NewOfSameClass() const = 0;

 private:
  std::string FData;
};

/// Helper base that gives each graphic class its NewOfSameClass.
template <class Self>
class TGraphicOf : public TGraphic {
 public:
  std::unique_ptr<TGraphic> NewOfSameClass() const override { return std::make_unique<Self>(); }
};

class TBitmap : public TGraphicOf<TBitmap> {
 public:
  std::string ClassName() const override { return "TBitmap"; }
};
class TJPEGImage : public TGraphicOf<TJPEGImage> {
 public:
  std::string ClassName() const override { return "TJPEGImage"; }
};
class TPngImage : public TGraphicOf<TPngImage> {
 public:
  std::string ClassName() const override { return "TPngImage"; }
};
class TGIFImage : public TGraphicOf<TGIFImage> {
 public:
  std::string ClassName() const override { return "TGIFImage"; }
};
/// TIFF images (and other formats of the imaging component).
class TWICImage : public TGraphicOf<TWICImage> {
 public:
  std::string ClassName() const override { return "TWICImage"; }
};
/// Placeable Windows metafiles and enhanced metafiles.
class TMetafile : public TGraphicOf<TMetafile> {
 public:
  std::string ClassName() const override { return "TMetafile"; }
};
class TIcon : public TGraphicOf<TIcon> {
 public:
  std::string ClassName() const override { return "TIcon"; }
};

/// Holds at most one graphic, which it owns. Setting a graphic copies it (same class, same
/// bytes); the caller keeps what it passed.
class TPicture : public TPersistent {
 public:
  TPicture() = default;
  ~TPicture() override;

  std::string ClassName() const override { return "TPicture"; }

  /// The graphic, or nullptr when the picture holds none.
  TGraphic* Graphic() const noexcept { return FGraphic.get(); }
  /// Replaces the graphic by a copy of Value; nullptr leaves the picture without one.
  void SetGraphic(const TGraphic* Value);

  /// nullptr empties the picture; a TPicture gives a copy of its graphic; a TGraphic is set
  /// as by SetGraphic. Other sources raise EConvertError.
  void Assign(const TPersistent* Source) override;

 private:
  std::unique_ptr<TGraphic> FGraphic;
};

}  // namespace nephora
