#pragma once
// Property items of images: the EXIF and GPS tags of a JPEG, TIFF or PNG file, read when first
// asked for (over exiv2), staged on the image by the set and remove calls, and written into a
// file's own metadata in place or into the JPEG and TIFF files the image is saved as.
//
// Tag ids: the tags of the image directory and of the EXIF directory keep their numbers
// (271 the make, 36864 the EXIF version); GPS tags are 0 to 31 (2 the latitude). Directory
// pointers, thumbnail, interoperability and maker-note directories are not items. Values are
// little-endian whatever the file's byte order. Types: PropertyTagType below; the file's
// signed bytes and shorts read as their unsigned kinds, floats and doubles as undefined bytes;
// entries of a type no value can have are not items.

#include <cstdint>
#include <string_view>

#include "platform/gdiplus/GdiPlusTypes.h"

namespace nephora::gdiplus {

enum PropertyTagType : std::uint16_t {
  PropertyTagTypeByte = 1,
  PropertyTagTypeASCII = 2,
  PropertyTagTypeShort = 3,
  PropertyTagTypeLong = 4,
  PropertyTagTypeRational = 5,
  PropertyTagTypeUndefined = 7,
  PropertyTagTypeSLONG = 9,
  PropertyTagTypeSRational = 10
};

/// One item: its tag, the length of its value in bytes, its type (PropertyTagType) and the
/// value's bytes. Items handed out sit in the caller's buffer, the value right after them.
struct PropertyItem {
  std::uint32_t id = 0;
  std::uint32_t length = 0;
  std::uint16_t type = 0;
  void* value = nullptr;
};

/// The number of items. Images made in memory have none; so has a file whose metadata cannot
/// be read.
Status GdipGetPropertyCount(GpImage* Image, std::uint32_t* NumOfProperty) noexcept;
/// The tags in the order of the file (items set later at the end). InvalidParameter when
/// NumOfProperty is not the number of items.
Status GdipGetPropertyIdList(GpImage* Image, std::uint32_t NumOfProperty,
                             std::uint32_t* List) noexcept;
/// The bytes GdipGetPropertyItem needs for the item (the record and its value);
/// PropertyNotFound, with Size 0, when the image has no such item.
Status GdipGetPropertyItemSize(GpImage* Image, std::uint32_t PropId, std::uint32_t* Size) noexcept;
/// Copies the item into Buffer (Size bytes from GdipGetPropertyItemSize, aligned for a
/// PropertyItem). InsufficientBuffer when Size is too small.
Status GdipGetPropertyItem(GpImage* Image, std::uint32_t PropId, std::uint32_t Size,
                           PropertyItem* Buffer) noexcept;
/// The bytes GdipGetAllPropertyItems needs and the number of items.
Status GdipGetPropertySize(GpImage* Image, std::uint32_t* TotalBufferSize,
                           std::uint32_t* NumProperties) noexcept;
/// Every item: the records in a row, then their values.
Status GdipGetAllPropertyItems(GpImage* Image, std::uint32_t TotalBufferSize,
                               std::uint32_t NumProperties, PropertyItem* AllItems) noexcept;
/// PropertyNotFound when the image has no such item.
Status GdipRemovePropertyItem(GpImage* Image, std::uint32_t PropId) noexcept;
/// Adds the item or replaces the one with its tag. InvalidParameter for a type outside
/// PropertyTagType, a length that is not a whole number of its values, or a value missing;
/// PropertyNotSupported for a directory pointer or a tag the metadata cannot hold (above
/// 0xFFFF).
Status GdipSetPropertyItem(GpImage* Image, const PropertyItem* Item) noexcept;

/// Our own: makes the EXIF and GPS tags of the JPEG, TIFF or PNG file FileName those of the
/// image (items the file has and the image not are removed, the others added or replaced),
/// leaving its image data, its other metadata and the tags that lay out a TIFF's pixels as
/// they are. The file is written to a temporary file beside it and renamed over it, keeping
/// its mode, so a failure leaves it as it was. A PNG keeps EXIF in a compressed text chunk
/// ("Raw profile type exif"). Entries of a type no value can have and repeats of a tag are
/// dropped. FileNotFound for a missing file, UnknownImageFormat for one of another format or
/// damaged metadata (also damage the write cannot mend: the written metadata must read back
/// without a warning), AccessDenied when it cannot be read, Win32Error when it cannot be
/// written, PropertyNotSupported when the metadata cannot hold an item (in a TIFF, a change to
/// a tag of its image directory that exiv2 keeps as the TIFF has it: README).
Status GdipSavePropertyItemsToFile(GpImage* Image, std::string_view FileName) noexcept;

}  // namespace nephora::gdiplus
