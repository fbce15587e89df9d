#pragma once
// The EXIF module's own image layer: a drawing session of its own, a wrapper base and an
// image with property items, separate types from those of the drawing wrapper classes
// (imaging/CloudGDIP.h). One thread at a time.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "imaging/CloudGDIPBase.h"
#include "platform/gdiplus/GdiPlusProperties.h"

namespace nephora::exif {

using gdiplus::PropertyItem;
using nephora::EncoderParameters;
using nephora::Status;

/// Frees a property item handed out in a buffer of its own.
struct TPropertyItemDeleter {
  void operator()(PropertyItem* Item) const noexcept;
};
/// A property item with its value in one buffer, which the holder frees.
using TPropertyItemPtr = std::unique_ptr<PropertyItem, TPropertyItemDeleter>;

/// This module's session, kept apart from that of the drawing wrapper classes (its own token
/// and use counter, under the same rules).
TGdiplusSession& GdiplusSession() noexcept;
/// The module's start-up and shut-down.
void InitializeCloudExif() noexcept;
void FinalizeCloudExif() noexcept;

/// Base of this module's wrappers: one native handle each, the most recent failure kept.
/// Making one starts the module's session when it holds none. Failures never raise.
class TGdiplusBase : public TObject {
 public:
  TGdiplusBase(const TGdiplusBase&) = delete;
  TGdiplusBase& operator=(const TGdiplusBase&) = delete;

  std::string ClassName() const override { return "TGdiplusBase"; }

  /// The last status, unchanged.
  Status LastStatus() const noexcept { return FLastStatus; }

 protected:
  explicit TGdiplusBase(Status Initial = gdiplus::Ok) noexcept;
  /// Keeps S as the last status when it is a failure; gives S.
  Status SetStatus(Status S) noexcept;

  Status FLastStatus;
};

/// An image loaded from a file or a stream, with the EXIF and GPS tags of its file as
/// property items. Every property call is one call of the flat interface.
class TGPImage : public TGdiplusBase {
 public:
  explicit TGPImage(std::string_view FileName) noexcept;
  explicit TGPImage(TStream& Stream) noexcept;
  TGPImage(gdiplus::GpImage* Native, Status S) noexcept;
  ~TGPImage() override;

  std::string ClassName() const override { return "TGPImage"; }
  gdiplus::GpImage* Native() const noexcept { return FNative; }

  /// Encodes the pixels with the encoder ClsidEncoder names; JPEG and TIFF output carries
  /// the image's items.
  Status Save(std::string_view FileName, const TGUID& ClsidEncoder,
              const EncoderParameters* Params = nullptr);
  Status Save(TStream& Stream, const TGUID& ClsidEncoder,
              const EncoderParameters* Params = nullptr);
  /// Saves as JPEG (the installed "image/jpeg" encoder), without encoder parameters.
  Status SaveToFile(std::string_view FileName);
  /// Writes the items into the metadata of the file FileName in place: its format and image
  /// data stay, and a failure leaves it as it was (gdiplus::GdipSavePropertyItemsToFile).
  Status SavePropertyItems(std::string_view FileName);

  /// 0 when the count cannot be read.
  std::uint32_t GetPropertyCount();
  Status GetPropertyIdList(std::uint32_t NumOfProperty, std::uint32_t* List);
  /// 0 when the image has no such item.
  std::uint32_t GetPropertyItemSize(std::uint32_t PropId);
  Status GetPropertyItem(std::uint32_t PropId, std::uint32_t PropSize, PropertyItem* Buffer);
  Status GetPropertySize(std::uint32_t& TotalBufferSize, std::uint32_t& NumProperties);
  Status GetAllPropertyItems(std::uint32_t TotalBufferSize, std::uint32_t NumProperties,
                             PropertyItem* AllItems);
  Status RemovePropertyItem(std::uint32_t PropId);
  Status SetPropertyItem(const PropertyItem& Item);

 protected:
  gdiplus::GpImage* FNative = nullptr;
};

}  // namespace nephora::exif
