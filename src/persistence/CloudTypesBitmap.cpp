// The picture types of the type module: TCloudBitmap, the SVG graphic and its importer, and
// the scaled picture collection.

#include <cstdint>
#include <memory>
#include <string>

#include "persistence/CloudTypes.h"
#include "persistence/CloudUtils.h"
#include "platform/drawing/Images.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/Streams.h"
#include "platform/objects/SysUtils.h"
#include "platform/system/Files.h"

namespace nephora {

// ---------------------------------------------------------------------------------------------
// TCloudBitmap

bool TCloudBitmap::HasSVG() const {
  // The dynamic cast is what tells an SVG graphic apart. A picture holding any other graphic, or
  // none, reports false without asking an importer.
  const auto* svg = dynamic_cast<const TCloudSVGBitmap*>(Graphic());
  return svg != nullptr && svg->HasSVG();
}

TCloudSVGImport* TCloudBitmap::SVG() const {
  // The static cast relies on HasSVG having just proved the graphic is a TCloudSVGBitmap. The
  // pointer returned stays owned by that graphic.
  return HasSVG() ? static_cast<const TCloudSVGBitmap*>(Graphic())->SVG() : nullptr;
}

void TCloudBitmap::LoadFromStream(TStream& Stream) {
  // The plain picture loader runs when a registered graphic class recognises the stream, or when
  // GetImageType names a known image type. Only content that neither recognises falls through to
  // the SVG graphic, so any unrecognised data ends up there, not only SVG text.
  if (GraphicClassForStream(Stream) != nullptr || !TCloudSVGBitmap::CanLoadFromStream(Stream)) {
    TPicture::LoadFromStream(Stream);
    return;
  }
  // A product's SVG graphic (with its importer) takes the place of the plain one by being
  // registered under the same name.
  const TGraphicClass* cls = GraphicClassByName("TCloudSVGBitmap");
  std::unique_ptr<TGraphic> graphic;
  // A registered class without a factory, or a factory that returns nothing, falls back to the
  // module's own TCloudSVGBitmap on the next line.
  if (cls != nullptr && cls->Create != nullptr) graphic = cls->Create();
  if (graphic == nullptr) graphic = std::make_unique<TCloudSVGBitmap>();
  // The graphic is loaded before Take hands it to the picture. An exception from the load
  // therefore leaves the previous graphic in place and frees the new one.
  graphic->LoadFromStream(Stream);
  Take(std::move(graphic));
}

void TCloudBitmap::LoadFromFile(const std::string& FileName) {
  // A file whose extension has a registered graphic class takes the plain loader. Any other file
  // is opened and goes through the content detection in LoadFromStream.
  if (GraphicClassForExtension(ExtractFileExt(FileName)) != nullptr) {
    TPicture::LoadFromFile(FileName);
    return;
  }
  TFileStream file(FileName, fmOpenRead);
  LoadFromStream(file);
}

std::unique_ptr<TCloudBitmap> TCloudBitmap::CreateFromFile(const std::string& AFileName) {
  // Each Create* factory builds a new bitmap and runs the matching loader on it. A loader that
  // throws passes the exception on, and the unique_ptr frees the bitmap. A loader that returns
  // quietly, as LoadFromResource does without a resource, gives back an empty bitmap.
  auto bitmap = std::make_unique<TCloudBitmap>();
  bitmap->LoadFromFile(AFileName);
  return bitmap;
}

std::unique_ptr<TCloudBitmap> TCloudBitmap::CreateFromStream(TStream& AStream) {
  auto bitmap = std::make_unique<TCloudBitmap>();
  bitmap->LoadFromStream(AStream);
  return bitmap;
}

std::unique_ptr<TCloudBitmap> TCloudBitmap::CreateFromResource(std::string_view AResourceName,
                                                               HINST AInstance) {
  auto bitmap = std::make_unique<TCloudBitmap>();
  bitmap->LoadFromResource(AResourceName, AInstance);
  return bitmap;
}

std::unique_ptr<TCloudBitmap> TCloudBitmap::CreateFromURL(const std::string& AURL,
                                                          HINST AInstance) {
  auto bitmap = std::make_unique<TCloudBitmap>();
  bitmap->LoadFromURL(AURL, AInstance);
  return bitmap;
}

std::unique_ptr<TCloudBitmap> TCloudBitmap::CreateFromBase64(std::string_view ABase64) {
  auto bitmap = std::make_unique<TCloudBitmap>();
  bitmap->LoadFromBase64(ABase64);
  return bitmap;
}

std::unique_ptr<TCloudBitmap> TCloudBitmap::CreateFromSVG(std::string_view ASVG) {
  auto bitmap = std::make_unique<TCloudBitmap>();
  bitmap->LoadFromSVG(ASVG);
  return bitmap;
}

std::string TCloudBitmap::SaveToBase64() const {
  return TCloudUtils::SaveBitmapToBase64(this, false);
}

void TCloudBitmap::LoadFromBase64(std::string_view ABase64) {
  TCloudUtils::LoadBitmapFromBase64(ABase64, *this, false);
}

void TCloudBitmap::LoadFromSVG(std::string_view ASVG) {
  // Wrapping the text in a stream sends it through LoadFromStream's content detection. Text that a
  // registered class or GetImageType recognises is therefore not loaded as SVG.
  TStringStream text{std::string(ASVG)};
  LoadFromStream(text);
}

void TCloudBitmap::LoadFromURL(const std::string& AURL, HINST /*AInstance*/) {
  // Any text that does not start with HTTP is taken as a file name. HTTPS addresses also start
  // with HTTP, so they are downloaded. AInstance is used on neither path.
  if (!StartsText("HTTP", AURL)) {
    LoadFromFile(AURL);
    return;
  }
  const std::unique_ptr<TMemoryStream> image = TCloudUtils::DownloadImage(AURL);
  // A reply that was no image came back empty: the picture stays as it is.
  if (image == nullptr || image->Size() == 0) return;
  // Rewinding puts the position at the first downloaded byte before the graphic classes inspect
  // the stream.
  image->SetPosition(0);
  LoadFromStream(*image);
}

void TCloudBitmap::LoadFromResource(std::string_view AResourceName, HINST AInstance) {
  const std::unique_ptr<TStream> resource =
      TCloudUtils::GetResourceStream(AResourceName, AInstance);
  // A missing resource leaves the picture unchanged, and no exception is raised here.
  if (resource != nullptr) LoadFromStream(*resource);
}

// ---------------------------------------------------------------------------------------------
// TCloudSVGImport: every operation belongs to a product's importer.

bool TCloudSVGImport::HasElements() {
  // Every TCloudSVGImport operation raises EAbstractError, so real work happens only through a
  // product's importer that overrides it.
  throw EAbstractError();
}

int TCloudSVGImport::ElementCount() {
  throw EAbstractError();
}

std::unique_ptr<TCloudBitmap> TCloudSVGImport::GenerateBitmap(float, float) {
  throw EAbstractError();
}

void TCloudSVGImport::Clear() {
  throw EAbstractError();
}

void TCloudSVGImport::Draw(TCanvas&, const TRectF&, bool) {
  throw EAbstractError();
}

void TCloudSVGImport::LoadFromText(const std::string&) {
  throw EAbstractError();
}

void TCloudSVGImport::LoadFromFile(const std::string&) {
  throw EAbstractError();
}

void TCloudSVGImport::LoadFromStream(TStream&) {
  throw EAbstractError();
}

void TCloudSVGImport::SaveToStream(TStream&) {
  throw EAbstractError();
}

void TCloudSVGImport::SaveToFile(const std::string&) {
  throw EAbstractError();
}

// ---------------------------------------------------------------------------------------------
// TCloudSVGBitmap

TCloudSVGBitmap::TCloudSVGBitmap() = default;
TCloudSVGBitmap::~TCloudSVGBitmap() = default;

std::unique_ptr<TGraphic> TCloudSVGBitmap::NewOfSameClass() const {
  // The result is always a freshly constructed TCloudSVGBitmap; none of this graphic's bytes or
  // name are carried over.
  return std::make_unique<TCloudSVGBitmap>();
}

bool TCloudSVGBitmap::CanLoadFromStream(TStream& Stream) {
  // This is true exactly when GetImageType finds no known image type. The test works by exclusion,
  // not by finding SVG markup.
  return TCloudUtils::GetImageType(Stream, false).empty();
}

void TCloudSVGBitmap::Draw(TCanvas&, const TRect&) const {}

void TCloudSVGBitmap::SetFileName(const std::string& Value) {
  // Setting the current name again does not reload. The name is stored only after LoadFromFile
  // returns, so a load that throws keeps the old name.
  if (Value == FFileName) return;
  LoadFromFile(Value);
  FFileName = Value;
}

void TCloudSVGBitmap::Clear() {
  // Without an importer only the name is reset; Changed fires in either case.
  if (FSVG) FSVG->Clear();
  FFileName.clear();
  Changed();
}

void TCloudSVGBitmap::Assign(const TPersistent* Source) {
  const auto* source = dynamic_cast<const TCloudSVGBitmap*>(Source);
  // A source of any other class is ignored, and no change is reported.
  if (source == nullptr) return;
  // The bytes are copied only while this graphic has an importer, which is cleared first.
  // Assigning the graphic to itself clears the importer but keeps the bytes. Changed fires even
  // when nothing was copied.
  if (FSVG) {
    FSVG->Clear();
    try {
      if (source != this) FBytes = source->FBytes;
    } catch (const Exception&) {
      // A copy that fails leaves what was copied so far, as a load that fails does.
    }
  }
  Changed();
}

void TCloudSVGBitmap::AssignTo(TPersistent* Dest) const {
  // Only TCloudSVGBitmap targets are filled, by their own Assign; any other destination is left
  // untouched.
  if (auto* target = dynamic_cast<TCloudSVGBitmap*>(Dest)) target->Assign(this);
}

void TCloudSVGBitmap::LoadFromFile(const std::string& FileName) {
  // Without an importer the file is not read and no change is reported. FFileName is not touched
  // here; SetFileName records it.
  if (!FSVG) return;
  FBytes = ReadFileBytes(FileName);
  Changed();
}

void TCloudSVGBitmap::LoadFromStream(TStream& Stream) {
  if (!FSVG) return;
  // The name is dropped because bytes read from a stream no longer come from the named file.
  FFileName.clear();
  try {
    // Rewinding means the whole stream is read whatever its position on entry. FBytes is replaced
    // only when ReadAll returns, and Changed fires either way.
    Stream.SetPosition(0);
    FBytes = ReadAll(Stream);
  } catch (const Exception&) {
    // A stream that cannot be read leaves what was read; the graphic stays usable.
  }
  Changed();
}

void TCloudSVGBitmap::SaveToStream(TStream& Stream) const {
  // Unlike SaveToFile, this writes even without an importer; empty bytes write nothing.
  if (!FBytes.empty()) Stream.WriteBuffer(FBytes.data(), static_cast<std::int64_t>(FBytes.size()));
}

void TCloudSVGBitmap::SaveToFile(const std::string& FileName) const {
  // Nothing is written when no importer is set.
  if (FSVG) WriteFileAtomic(FileName, FBytes);
}

void TCloudSVGBitmap::ReadData(TStream& Stream) {
  unsigned char size[4];
  Stream.ReadBuffer(size, 4);
  // The count is four little-endian bytes, the layout WriteData produces. Bytes 0x10, 0, 0, 0 give
  // 16, and 0, 1, 0, 0 give 256. The top byte is widened to uint32 before its shift, so bit 31
  // never lands in a signed int.
  const std::uint32_t count =
      size[0] | size[1] << 8 | size[2] << 16 | static_cast<std::uint32_t>(size[3]) << 24;
  // A damaged count must not make us take memory the stream cannot fill.
  if (count > Stream.Size() - Stream.Position()) throw EReadError("Stream read error");
  std::string bytes(count, '\0');
  if (count > 0) Stream.ReadBuffer(bytes.data(), count);
  FBytes = std::move(bytes);
}

void TCloudSVGBitmap::WriteData(TStream& Stream) const {
  // The size is narrowed to the 32 bits of the four-byte count that ReadData expects.
  const auto count = static_cast<std::uint32_t>(FBytes.size());
  const unsigned char size[4] = {
      static_cast<unsigned char>(count), static_cast<unsigned char>(count >> 8),
      static_cast<unsigned char>(count >> 16), static_cast<unsigned char>(count >> 24)};
  Stream.WriteBuffer(size, 4);
  // SaveToStream writes nothing for empty bytes. An empty graphic therefore stores four zero
  // bytes, which ReadData reads back as a count of 0.
  SaveToStream(Stream);
}

void TCloudSVGBitmap::Decode(std::string_view, internal::TRaster&) const {
  throw EInvalidGraphic("An SVG graphic is drawn by its importer");
}

// ---------------------------------------------------------------------------------------------
// TCloudScaledBitmap

TCloudScaledBitmap::TCloudScaledBitmap() : FBitmap(std::make_unique<TCloudBitmap>()) {
  // Edits made straight to the owned bitmap mark this item changed, just as the setters do.
  FBitmap->OnChange = TNotifyEvent(this, &TCloudScaledBitmap::BitmapChanged);
}

TCloudScaledBitmap::~TCloudScaledBitmap() {
  // The handler is dropped before the members destroy FBitmap, so that destruction cannot call
  // back into an item whose destructor is running.
  FBitmap->OnChange = TNotifyEvent();
}

void TCloudScaledBitmap::BitmapChanged(TObject*) {
  Changed(false);
}

void TCloudScaledBitmap::Assign(const TPersistent* Source) {
  const auto* source = dynamic_cast<const TCloudScaledBitmap*>(Source);
  if (source == nullptr) {
    // Other sources go to the collection item's own Assign.
    TCollectionItem::Assign(Source);
    return;
  }
  // FBitmap->Assign may already report a change through BitmapChanged. The final Changed also
  // covers the name and scale.
  FBitmap->Assign(source->FBitmap.get());
  FBitmapName = source->FBitmapName;
  FScale = source->FScale;
  Changed(false);
}

void TCloudScaledBitmap::SetBitmap(TCloudBitmap* Value) {
  // The item keeps its own bitmap: Value is copied in, not adopted. Passing the owned bitmap back
  // does nothing.
  if (Value == FBitmap.get()) return;
  FBitmap->Assign(Value);
  Changed(false);
}

void TCloudScaledBitmap::SetBitmapName(const std::string& Value) {
  if (Value == FBitmapName) return;
  FBitmapName = Value;
  Changed(false);
}

void TCloudScaledBitmap::SetScale(float Value) {
  // The comparison is exact. A NaN never equals itself, so setting a NaN scale again always
  // reports a change.
  if (Value == FScale) return;
  FScale = Value;
  Changed(false);
}

// ---------------------------------------------------------------------------------------------
// TCloudScaledBitmaps

TCloudScaledBitmap* TCloudScaledBitmaps::Add(float Scale) {
  // The base Add makes the item, then SetScale applies the requested scale and reports the change.
  TCloudScaledBitmap* item = Add();
  item->SetScale(Scale);
  return item;
}

TCloudScaledBitmap* TCloudScaledBitmaps::AddBitmap(const TCloudBitmap* Bitmap, float Scale) {
  TCloudScaledBitmap* item = Add(Scale);
  item->Bitmap()->Assign(Bitmap);
  return item;
}

TCloudScaledBitmap* TCloudScaledBitmaps::AddDrawBitmap(const TGraphic* Bitmap, float Scale) {
  TCloudScaledBitmap* item = Add(Scale);
  // This is the same as AddBitmap except that any TGraphic may be the source.
  item->Bitmap()->Assign(Bitmap);
  return item;
}

TCloudScaledBitmap* TCloudScaledBitmaps::AddBitmapFromFile(const std::string& FileName,
                                                           float Scale) {
  TCloudScaledBitmap* item = Add(Scale);
  item->Bitmap()->LoadFromFile(FileName);
  return item;
}

TCloudScaledBitmap* TCloudScaledBitmaps::AddBitmapFromResource(std::string_view ResourceName,
                                                               float Scale) {
  // The resource is looked up in the instance that HInstance() returns.
  return AddBitmapFromResource(ResourceName, HInstance(), Scale);
}

TCloudScaledBitmap* TCloudScaledBitmaps::AddBitmapFromResource(std::string_view ResourceName,
                                                               HINST AInstance, float Scale) {
  TCloudScaledBitmap* item = Add(Scale);
  item->Bitmap()->LoadFromResource(ResourceName, AInstance);
  return item;
}

TCloudScaledBitmap* TCloudScaledBitmaps::AddBitmapName(const std::string& BitmapName, float Scale) {
  TCloudScaledBitmap* item = Add(Scale);
  item->SetBitmapName(BitmapName);
  return item;
}

TCloudScaledBitmap* TCloudScaledBitmaps::Insert(int Index, float Scale) {
  TCloudScaledBitmap* item = Insert(Index);
  item->SetScale(Scale);
  return item;
}

TCloudScaledBitmap* TCloudScaledBitmaps::GetItemByScale(float Scale) const {
  // An exact match wins at once, in collection order. Otherwise the fallback is the item with the
  // largest positive scale, the first one on a tie. Items with a scale of 0 or below are never the
  // fallback, and with no exact match and no positive scale the result is nullptr. Scales 1, 2 and
  // 3 asked for 1.5 give the item of scale 3.
  TCloudScaledBitmap* largest = nullptr;
  for (TCloudScaledBitmap* item : *this) {
    if (item->Scale() == Scale) return item;
    if (item->Scale() > 0 && (largest == nullptr || item->Scale() > largest->Scale()))
      largest = item;
  }
  return largest;
}

TCloudBitmap* TCloudScaledBitmaps::GetBitmapByScale(float Scale) const {
  TCloudScaledBitmap* item = GetItemByScale(Scale);
  return item != nullptr ? item->Bitmap() : nullptr;
}

void TCloudScaledBitmaps::SetBitmap(float Scale, const TPersistent* Value) {
  TCloudScaledBitmap* target = nullptr;
  // Unlike GetItemByScale there is no fallback. Only an exact match is reused; otherwise a new
  // item of that scale is added.
  for (TCloudScaledBitmap* item : *this)
    if (item->Scale() == Scale) {
      target = item;
      break;
    }
  if (target == nullptr) target = Add(Scale);
  target->Bitmap()->Assign(Value);
}

void TCloudScaledBitmaps::Update(TCollectionItem* Item) {
  // The base update runs first; then OnChange fires with the collection as sender, on every item
  // update.
  TCollectionOf::Update(Item);
  OnChange(this);
}

// ---------------------------------------------------------------------------------------------
// Module functions

bool IsBitmapEmpty(const TPicture* ABitmap) {
  // The tests run in order, so Graphic() is asked only of a picture that exists and Empty only of
  // a graphic that exists.
  return ABitmap == nullptr || ABitmap->Graphic() == nullptr || ABitmap->Graphic()->Empty();
}

TGraphic* BitmapToDrawBitmap(const TPicture* ABitmap) {
  // The graphic pointer is returned as is and stays owned by the picture.
  return ABitmap != nullptr ? ABitmap->Graphic() : nullptr;
}

}  // namespace nephora
