#pragma once
// The persistence layer's type module: plain character tests, the identifier maker, the
// convenience views on JSON values, and the picture types: TCloudBitmap (a picture that may
// hold an SVG graphic), the SVG graphic and its pluggable importer, and pictures for several
// display scales. The geometry routines and classes are in CloudTypesGeometry.h (included).

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "persistence/CloudPictureFormat.h"
#include "persistence/CloudTypesGeometry.h"
#include "platform/drawing/Colors.h"
#include "platform/drawing/Images.h"
#include "platform/objects/Classes.h"
#include "platform/objects/Resources.h"
#include "platform/objects/Streams.h"
#include "platform/objects/Types.h"

namespace nephora {

class TJSONValue;
class TJSONArray;
class TCanvas;

/// The code point is in a Unicode letter category.
bool CharIsLetter(char32_t c) noexcept;
/// The code point is in a Unicode number category (decimal digits, letter numbers and other
/// numbers such as "²").
bool CharIsNumber(char32_t c) noexcept;
bool CharIsLetterOrNumber(char32_t c) noexcept;
/// CharIsNumber, or one of "abcdef" / "ABCDEF".
bool CharIsHex(char32_t c) noexcept;
bool CharInArray(char32_t c, std::span<const char32_t> AArray) noexcept;
/// A new random 128-bit identifier: "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper-case hex.
std::string CreateNewGUID();

/// A view on a JSON value with the TCloudUtils access routines as members. C++ has no class
/// helpers, so this is a small non-owning wrapper: it neither owns nor copies the value, may
/// wrap nullptr, and is valid while the value's tree lives. Every member is null-safe.
class TCloudJSONValueHelper {
 public:
  explicit TCloudJSONValueHelper(const TJSONValue* AValue) noexcept : FValue(AValue) {}

  const TJSONValue* Value() const noexcept { return FValue; }
  /// TCloudUtils::GetJSONValue: the member of that name when the value is an object.
  TJSONValue* Properties(std::string_view AName) const;
  /// The plain text (a string without quotes); empty for nullptr.
  std::string AsString() const;
  /// TCloudUtils::FindJSONValue.
  TJSONValue* Find(std::string_view APath) const;
  bool AsBoolean() const;
  int AsInteger() const;
  double AsDouble() const;
  /// The value itself when it is an array, else nullptr.
  TJSONArray* AsArray() const;

 private:
  const TJSONValue* FValue;
};

/// A view on a JSON array (non-owning, may wrap nullptr, which has no elements).
class TCloudJSONArrayHelper {
 public:
  explicit TCloudJSONArrayHelper(const TJSONArray* AArray) noexcept : FArray(AArray) {}

  int Length() const;
  /// The element at AIndex; nullptr outside 0 to Length() - 1.
  TJSONValue* Values(int AIndex) const;

 private:
  const TJSONArray* FArray;
};

// ---- Pictures ---------------------------------------------------------------------------------

class TCloudSVGImport;

/// A picture that holds a raster graphic, or an SVG graphic (TCloudSVGBitmap) for bytes that
/// no raster signature claims. C++ has no class helpers: the picture helper's constructors
/// are the static Create... functions here and its loaders are members.
class TCloudBitmap : public TPicture {
 public:
  std::string ClassName() const override { return "TCloudBitmap"; }

  /// Whether the graphic is an SVG graphic with an importer.
  virtual bool HasSVG() const;
  /// That importer; nullptr unless HasSVG.
  TCloudSVGImport* SVG() const;

  /// Raster bytes as TPicture loads them; other bytes (GetImageType finds no signature) make
  /// a graphic of the class registered as "TCloudSVGBitmap", which keeps them when it has an
  /// importer. EInvalidGraphic for the rest.
  void LoadFromStream(TStream& Stream) override;
  /// By a registered extension as TPicture, else by the content as LoadFromStream.
  void LoadFromFile(const std::string& FileName) override;

  static std::unique_ptr<TCloudBitmap> CreateFromFile(const std::string& AFileName);
  static std::unique_ptr<TCloudBitmap> CreateFromStream(TStream& AStream);
  static std::unique_ptr<TCloudBitmap> CreateFromResource(std::string_view AResourceName,
                                                          HINST AInstance = HInstance());
  static std::unique_ptr<TCloudBitmap> CreateFromURL(const std::string& AURL,
                                                     HINST AInstance = nullptr);
  static std::unique_ptr<TCloudBitmap> CreateFromBase64(std::string_view ABase64);
  static std::unique_ptr<TCloudBitmap> CreateFromSVG(std::string_view ASVG);

  /// The graphic as base64 (TCloudUtils::SaveBitmapToBase64).
  std::string SaveToBase64() const;
  void LoadFromBase64(std::string_view ABase64);
  /// Loads SVG source text.
  void LoadFromSVG(std::string_view ASVG);
  /// An address beginning with "http" (any case) is downloaded (TCloudUtils::DownloadImage:
  /// http and https only) and loaded when something came back; any other text is a file
  /// name. AInstance has no effect.
  void LoadFromURL(const std::string& AURL, HINST AInstance = nullptr);
  /// The raw-data resource of that name; nothing happens when the module has none.
  void LoadFromResource(std::string_view AResourceName, HINST AInstance = HInstance());
};

/// Reads and draws SVG documents for TCloudSVGBitmap. The library implements none: a product
/// derives one and overrides every method; calling one that is not overridden raises
/// EAbstractError.
class TCloudSVGImport : public TPersistent {
 public:
  TCloudSVGImport() = default;
  std::string ClassName() const override { return "TCloudSVGImport"; }

  float RotationAngle = 0;
  TRectF ViewRect;
  bool GrayScale = false;
  TColor CustomFillColor = -1;
  TColor CustomStrokeColor = -1;
  TColor TintColor = -1;
  float CustomOpacity = -1.0f;

  virtual bool HasElements();
  virtual int ElementCount();
  virtual std::unique_ptr<TCloudBitmap> GenerateBitmap(float AWidth, float AHeight);
  virtual void Clear();
  virtual void Draw(TCanvas& ACanvas, const TRectF& ARect, bool ANative);
  virtual void LoadFromText(const std::string& AText);
  virtual void LoadFromFile(const std::string& AFile);
  virtual void LoadFromStream(TStream& AStream);
  virtual void SaveToStream(TStream& AStream);
  virtual void SaveToFile(const std::string& AFile);
};

/// A graphic that keeps SVG source bytes and leaves reading and drawing them to its importer
/// (SVG()). The library never makes an importer: a descendant sets FSVG in its constructor
/// and is registered under the name "TCloudSVGBitmap" (RegisterGraphicClass) so that
/// TCloudBitmap makes it. Without an importer loads and file saves do nothing. The graphic
/// reports itself empty, 0 by 0, and draws nothing; form files keep its bytes as a 32-bit
/// little-endian count and the bytes.
class TCloudSVGBitmap : public TGraphic {
 public:
  TCloudSVGBitmap();
  ~TCloudSVGBitmap() override;
  std::string ClassName() const override { return "TCloudSVGBitmap"; }
  std::unique_ptr<TGraphic> NewOfSameClass() const override;

  /// True when GetImageType finds no raster signature at the stream's position (kept).
  static bool CanLoadFromStream(TStream& Stream);

  bool Empty() const override { return true; }
  int Width() const override { return 0; }
  int Height() const override { return 0; }
  void Draw(TCanvas& ACanvas, const TRect& Rect) const override;

  /// Whether an importer is present.
  virtual bool HasSVG() const { return FSVG != nullptr; }
  TCloudSVGImport* SVG() const noexcept { return FSVG.get(); }
  const std::string& FileName() const noexcept { return FFileName; }
  /// Loads the file (LoadFromFile) when the name differs, then keeps the name.
  void SetFileName(const std::string& Value);

  /// Clears the importer (when present) and the file name.
  void Clear();
  /// From another SVG graphic, with an importer: its bytes. Other sources are ignored.
  void Assign(const TPersistent* Source) override;

  /// With an importer: the file's bytes.
  void LoadFromFile(const std::string& FileName) override;
  /// With an importer: the whole stream's bytes (from its start); the file name is cleared.
  void LoadFromStream(TStream& Stream) override;
  /// The stored bytes at the stream's position.
  void SaveToStream(TStream& Stream) const override;
  /// With an importer: the stored bytes into the file.
  void SaveToFile(const std::string& FileName) const override;
  void ReadData(TStream& Stream) override;
  void WriteData(TStream& Stream) const override;

 protected:
  /// Into another SVG graphic; other targets are ignored.
  void AssignTo(TPersistent* Dest) const override;
  /// An SVG graphic has no pixels of its own: raises EInvalidGraphic.
  void Decode(std::string_view Bytes, internal::TRaster& Out) const override;

  std::unique_ptr<TCloudSVGImport> FSVG;

 private:
  std::string FBytes;  // the SVG source
  std::string FFileName;
};

/// One picture of a TCloudScaledBitmaps and the display scale it is made for (1.0 unless
/// set). The item owns its picture; a change of the picture is a change of the item.
class TCloudScaledBitmap : public TCollectionItem {
 public:
  TCloudScaledBitmap();
  ~TCloudScaledBitmap() override;
  std::string ClassName() const override { return "TCloudScaledBitmap"; }

  /// From another scaled picture: picture, name and scale. Other sources raise.
  void Assign(const TPersistent* Source) override;

  TCloudBitmap* Bitmap() const noexcept { return FBitmap.get(); }
  /// Assigns Value into the item's own picture.
  void SetBitmap(TCloudBitmap* Value);
  const std::string& BitmapName() const noexcept { return FBitmapName; }
  void SetBitmapName(const std::string& Value);
  float Scale() const noexcept { return FScale; }
  void SetScale(float Value);
  /// Form files keep Scale only when it is not 1.0.
  bool IsScaleStored() const noexcept { return FScale != 1.0f; }

 private:
  void BitmapChanged(TObject* Sender);

  std::unique_ptr<TCloudBitmap> FBitmap;
  float FScale = 1.0f;
  std::string FBitmapName;
};

/// Pictures for several display scales. OnChange fires (with the collection) after each
/// change of an item or of the list.
class TCloudScaledBitmaps : public TCollectionOf<TCloudScaledBitmap> {
 public:
  explicit TCloudScaledBitmaps(TPersistent* AOwner) : TCollectionOf(AOwner) {}
  std::string ClassName() const override { return "TCloudScaledBitmaps"; }

  TNotifyEvent OnChange;

  using TCollectionOf::Add;
  using TCollectionOf::Insert;
  TCloudScaledBitmap* Add(float Scale);
  /// A new item whose picture is assigned from Bitmap.
  TCloudScaledBitmap* AddBitmap(const TCloudBitmap* Bitmap, float Scale);
  TCloudScaledBitmap* AddDrawBitmap(const TGraphic* Bitmap, float Scale);
  /// A new item whose picture loads the file (the item stays when loading raises).
  TCloudScaledBitmap* AddBitmapFromFile(const std::string& FileName, float Scale);
  TCloudScaledBitmap* AddBitmapFromResource(std::string_view ResourceName, float Scale);
  TCloudScaledBitmap* AddBitmapFromResource(std::string_view ResourceName, HINST AInstance,
                                            float Scale);
  TCloudScaledBitmap* AddBitmapName(const std::string& BitmapName, float Scale);
  TCloudScaledBitmap* Insert(int Index, float Scale);

  /// The item of exactly that scale; else the one with the largest scale above 0 (the first
  /// of equals), not the nearest; nullptr when there is none.
  TCloudScaledBitmap* GetItemByScale(float Scale) const;
  /// GetItemByScale's picture, or nullptr.
  TCloudBitmap* GetBitmapByScale(float Scale) const;
  TCloudBitmap* GetBitmap(float Scale) const { return GetBitmapByScale(Scale); }
  TCloudBitmap* Bitmaps(float Scale) const { return GetBitmap(Scale); }
  /// Assigns Value into the picture of the item of exactly that scale, adding one when there
  /// is none.
  void SetBitmap(float Scale, const TPersistent* Value);

 protected:
  void Update(TCollectionItem* Item) override;
};

/// True for nullptr, a picture without graphic, and a picture whose graphic is empty.
bool IsBitmapEmpty(const TPicture* ABitmap);
/// The picture's graphic; nullptr for nullptr.
TGraphic* BitmapToDrawBitmap(const TPicture* ABitmap);

}  // namespace nephora
