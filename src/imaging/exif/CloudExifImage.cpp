// The EXIF module's session, wrapper base and image.

#include "imaging/exif/CloudExifImage.h"

#include <new>

#include "imaging/CloudGDIPPicture.h"
#include "platform/objects/Streams.h"

namespace nephora::exif {

// The buffer must come from ::operator new, as a single raw allocation sized by
// GetPropertyItemSize, because this releases it with ::operator delete.
void TPropertyItemDeleter::operator()(PropertyItem* Item) const noexcept {
  ::operator delete(Item);
}

TGdiplusSession& GdiplusSession() noexcept {
  // A function-local static is built on the first call and destroyed at program exit, so every
  // caller shares one session object.
  static TGdiplusSession session;
  return session;
}

void InitializeCloudExif() noexcept {
  // Starts this module's session and nothing of the drawing wrapper classes; FinalizeCloudExif is
  // its counterpart.
  GdiplusSession().Startup();
}

void FinalizeCloudExif() noexcept {
  GdiplusSession().Shutdown();
}

TGdiplusBase::TGdiplusBase(Status Initial) noexcept : FLastStatus(Initial) {
  // FLastStatus is set before the session is ensured, so TGPImage(Native, S) starts with S as its
  // last status.
  GdiplusSession().EnsureRunning();
}

Status TGdiplusBase::SetStatus(Status S) noexcept {
  // Only failures are kept, so a later success never clears an earlier failure: if Save fails and
  // GetPropertyCount then succeeds, LastStatus still gives Save's failure. The call's own result
  // is returned either way.
  if (S != gdiplus::Ok) FLastStatus = S;
  return S;
}

// ---- TGPImage -------------------------------------------------------------------------------

TGPImage::TGPImage(std::string_view FileName) noexcept {
  // The load result is assigned directly, not through SetStatus, so a successful load also stands
  // as the last status. FNative is already nullptr from its member initializer.
  FLastStatus = gdiplus::GdipLoadImageFromFile(FileName, &FNative);
}

TGPImage::TGPImage(TStream& Stream) noexcept {
  FLastStatus = gdiplus::GdipLoadImageFromStream(&Stream, &FNative);
}

// Takes ownership of Native: the destructor disposes it.
TGPImage::TGPImage(gdiplus::GpImage* Native, Status S) noexcept : TGdiplusBase(S), FNative(Native) {}

TGPImage::~TGPImage() {
  // A null handle is never disposed. Copying is deleted in the base, so each handle has one owner.
  if (FNative) gdiplus::GdipDisposeImage(FNative);
}

Status TGPImage::Save(std::string_view FileName, const TGUID& ClsidEncoder,
                      const EncoderParameters* Params) {
  return SetStatus(gdiplus::GdipSaveImageToFile(FNative, FileName, &ClsidEncoder, Params));
}

Status TGPImage::Save(TStream& Stream, const TGUID& ClsidEncoder, const EncoderParameters* Params) {
  return SetStatus(gdiplus::GdipSaveImageToStream(FNative, &Stream, &ClsidEncoder, Params));
}

// The JPEG encoder is used whatever extension FileName has.
Status TGPImage::SaveToFile(std::string_view FileName) {
  return Save(FileName, GetCLSID(itJPEG));
}

Status TGPImage::SavePropertyItems(std::string_view FileName) {
  return SetStatus(gdiplus::GdipSavePropertyItemsToFile(FNative, FileName));
}

std::uint32_t TGPImage::GetPropertyCount() {
  // Starts at 0, so a failing call that leaves it unwritten still gives 0. The failure goes to
  // LastStatus.
  std::uint32_t count = 0;
  SetStatus(gdiplus::GdipGetPropertyCount(FNative, &count));
  return count;
}

Status TGPImage::GetPropertyIdList(std::uint32_t NumOfProperty, std::uint32_t* List) {
  // List must have room for NumOfProperty ids, normally the result of GetPropertyCount.
  return SetStatus(gdiplus::GdipGetPropertyIdList(FNative, NumOfProperty, List));
}

std::uint32_t TGPImage::GetPropertyItemSize(std::uint32_t PropId) {
  // Gives the byte count to allocate with ::operator new before calling GetPropertyItem. The
  // result is then held in a TPropertyItemPtr.
  std::uint32_t size = 0;
  SetStatus(gdiplus::GdipGetPropertyItemSize(FNative, PropId, &size));
  return size;
}

Status TGPImage::GetPropertyItem(std::uint32_t PropId, std::uint32_t PropSize,
                                 PropertyItem* Buffer) {
  return SetStatus(gdiplus::GdipGetPropertyItem(FNative, PropId, PropSize, Buffer));
}

Status TGPImage::GetPropertySize(std::uint32_t& TotalBufferSize, std::uint32_t& NumProperties) {
  // This is the first of two steps. The sizes it gives decide the buffer and the count passed to
  // GetAllPropertyItems.
  return SetStatus(gdiplus::GdipGetPropertySize(FNative, &TotalBufferSize, &NumProperties));
}

Status TGPImage::GetAllPropertyItems(std::uint32_t TotalBufferSize, std::uint32_t NumProperties,
                                     PropertyItem* AllItems) {
  return SetStatus(
      gdiplus::GdipGetAllPropertyItems(FNative, TotalBufferSize, NumProperties, AllItems));
}

Status TGPImage::RemovePropertyItem(std::uint32_t PropId) {
  return SetStatus(gdiplus::GdipRemovePropertyItem(FNative, PropId));
}

Status TGPImage::SetPropertyItem(const PropertyItem& Item) {
  return SetStatus(gdiplus::GdipSetPropertyItem(FNative, &Item));
}

}  // namespace nephora::exif
