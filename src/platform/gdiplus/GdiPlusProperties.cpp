// Property items over exiv2: the EXIF and GPS tags of JPEG, TIFF and PNG files, read into
// items with little-endian values, and written back into a file's metadata or a new file.

#include <sys/stat.h>

// exiv2 0.27 hands out std::auto_ptr, which the standard library marks deprecated.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/system/Files.h"
#include "platform/gdiplus/GdiPlusImaging.h"
#include "platform/gdiplus/GdiPlusProperties.h"
#include "platform/gdiplus/GdiPlus_p.h"
#include "platform/objects/Streams.h"

namespace nephora::gdiplus {

namespace {

constexpr const char* kImageGroup = "Image";
constexpr const char* kPhotoGroup = "Photo";
constexpr const char* kGpsGroup = "GPSInfo";
// GPS tags are 0 to 31; tags of the other two directories below that are left out, so that
// no two items share a tag.
constexpr std::uint32_t kGpsTagEnd = 32;

// Directory pointers: exiv2 lays them out itself.
bool IsPointerTag(std::uint32_t Tag) {
  return Tag == 0x8769 || Tag == 0x8825 || Tag == 0xA005 || Tag == 0x014A;
}

// Tags that lay out a TIFF's pixels (and its directory pointers): never removed or replaced
// by a write, so the image data stays readable whatever the items say.
bool IsLayoutTag(std::uint32_t Tag) {
  static constexpr std::uint16_t kLayout[] = {
      254, 255, 256, 257, 258, 259, 262, 263, 266, 273, 277, 278, 279, 280, 281, 284, 288, 289,
      290, 291, 317, 320, 322, 323, 324, 325, 338, 339, 340, 341, 347, 512, 513, 514, 515, 517,
      518, 519, 520, 521, 530};
  return IsPointerTag(Tag) ||
         std::find(std::begin(kLayout), std::end(kLayout), Tag) != std::end(kLayout);
}

// Tags of a TIFF's image directory besides the layout tags that exiv2 takes from the TIFF
// itself whatever the metadata says: a write into a TIFF neither changes nor removes them,
// and a new TIFF file has them as its writer makes them.
bool TiffOwnTag(std::uint32_t Tag) {
  static constexpr std::uint16_t kOwn[] = {
      0x011A, 0x011B, 0x0124, 0x0125, 0x0128, 0x0129, 0x012D, 0x013E, 0x013F, 0x0141, 0x014C,
      0x014D, 0x014E, 0x0150, 0x0151, 0x0156, 0x0157, 0x0158, 0x0159, 0x015A, 0x0211, 0x0213,
      0x0214, 0x02BC, 0x828D, 0x828E, 0x83BB, 0x8649, 0x8773, 0x8824, 0x8828, 0x9102, 0x9217};
  return std::find(std::begin(kOwn), std::end(kOwn), Tag) != std::end(kOwn);
}

bool ValidType(std::uint16_t Type) {
  switch (Type) {
    case PropertyTagTypeByte:
    case PropertyTagTypeASCII:
    case PropertyTagTypeShort:
    case PropertyTagTypeLong:
    case PropertyTagTypeRational:
    case PropertyTagTypeUndefined:
    case PropertyTagTypeSLONG:
    case PropertyTagTypeSRational:
      return true;
    default:
      return false;
  }
}

std::uint32_t TypeUnit(std::uint16_t Type) {
  switch (Type) {
    case PropertyTagTypeShort:
      return 2;
    case PropertyTagTypeLong:
    case PropertyTagTypeSLONG:
      return 4;
    case PropertyTagTypeRational:
    case PropertyTagTypeSRational:
      return 8;
    default:
      return 1;
  }
}

std::uint16_t ItemType(Exiv2::TypeId Type) {
  switch (Type) {
    case Exiv2::unsignedByte:
    case Exiv2::signedByte:
      return PropertyTagTypeByte;
    case Exiv2::asciiString:
      return PropertyTagTypeASCII;
    case Exiv2::unsignedShort:
    case Exiv2::signedShort:
      return PropertyTagTypeShort;
    case Exiv2::unsignedLong:
    case Exiv2::tiffIfd:
      return PropertyTagTypeLong;
    case Exiv2::unsignedRational:
      return PropertyTagTypeRational;
    case Exiv2::signedLong:
      return PropertyTagTypeSLONG;
    case Exiv2::signedRational:
      return PropertyTagTypeSRational;
    default:
      return PropertyTagTypeUndefined;
  }
}

Exiv2::TypeId FileType(std::uint16_t Type) {
  switch (Type) {
    case PropertyTagTypeByte:
      return Exiv2::unsignedByte;
    case PropertyTagTypeASCII:
      return Exiv2::asciiString;
    case PropertyTagTypeShort:
      return Exiv2::unsignedShort;
    case PropertyTagTypeLong:
      return Exiv2::unsignedLong;
    case PropertyTagTypeRational:
      return Exiv2::unsignedRational;
    case PropertyTagTypeSLONG:
      return Exiv2::signedLong;
    case PropertyTagTypeSRational:
      return Exiv2::signedRational;
    default:
      return Exiv2::undefined;
  }
}

// Entry types a value can have (a directory pointer's type aside). exiv2 reads an entry of any
// other type with a size of 1 and would write it back as it is; other readers refuse such an
// entry, and one at the start of a directory makes them drop the whole directory.
bool KnownFileType(Exiv2::TypeId Type) {
  return Type >= Exiv2::unsignedByte && Type <= Exiv2::tiffDouble;
}

// The warnings and errors exiv2 reported on this thread (it reports damaged metadata it reads
// past through its log rather than by raising).
thread_local int Exiv2Complaints = 0;

void CountComplaint(int, const char*) {
  ++Exiv2Complaints;
}

// exiv2 prints nothing but counts its complaints, and its XMP toolkit is set up once before
// any thread uses it.
void PrepareExiv2() {
  static std::once_flag once;
  std::call_once(once, [] {
    Exiv2::LogMsg::setHandler(CountComplaint);
    Exiv2::LogMsg::setLevel(Exiv2::LogMsg::warn);
    Exiv2::XmpParser::initialize();
  });
}

bool HoldsMetadata(int Type) {
  return Type == Exiv2::ImageType::jpeg || Type == Exiv2::ImageType::tiff ||
         Type == Exiv2::ImageType::png;
}

// The file's metadata, read; null when the bytes are not a JPEG, TIFF or PNG file. Raises
// what exiv2 raises for damaged metadata.
Exiv2::Image::AutoPtr OpenMetadata(const std::string& Bytes) {
  PrepareExiv2();
  const auto* data = reinterpret_cast<const Exiv2::byte*>(Bytes.data());
  const long size = static_cast<long>(Bytes.size());
  if (!HoldsMetadata(Exiv2::ImageFactory::getType(data, size))) return Exiv2::Image::AutoPtr();
  Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(data, size);
  image->readMetadata();
  return image;
}

// The tag an item has for the datum, or false for a datum that is no item.
bool ItemTag(const Exiv2::Exifdatum& Datum, std::uint32_t& Tag) {
  const std::string group = Datum.groupName();
  Tag = Datum.tag();
  if (group == kGpsGroup) return Tag < kGpsTagEnd;
  if (group != kImageGroup && group != kPhotoGroup) return false;
  return Tag >= kGpsTagEnd && !IsPointerTag(Tag);
}

std::vector<TPropertyValue> ItemsOf(const Exiv2::ExifData& Data) {
  std::vector<TPropertyValue> items;
  for (const auto& datum : Data) {
    std::uint32_t tag = 0;
    if (!ItemTag(datum, tag) || !KnownFileType(datum.typeId())) continue;
    if (std::any_of(items.begin(), items.end(), [&](const auto& i) { return i.Id == tag; }))
      continue;
    TPropertyValue item;
    item.Id = tag;
    item.Type = ItemType(datum.typeId());
    item.Bytes.resize(datum.size());
    if (!item.Bytes.empty())
      datum.copy(reinterpret_cast<Exiv2::byte*>(item.Bytes.data()), Exiv2::littleEndian);
    items.push_back(std::move(item));
  }
  return items;
}

void EnsureRead(GpImage& Image) {
  TPropertyStore& store = Image.Properties;
  if (store.Read) return;
  store.Read = true;
  std::string source;
  source.swap(store.Source);
  if (source.empty()) return;
  try {
    Exiv2::Image::AutoPtr metadata = OpenMetadata(source);
    if (metadata.get()) store.Items = ItemsOf(metadata->exifData());
  } catch (const Exiv2::AnyError&) {
    // Metadata exiv2 cannot read leaves the image without items, as a file without any.
    store.Items.clear();
  }
}

const TPropertyValue* FindItem(const GpImage& Image, std::uint32_t Id) {
  for (const auto& item : Image.Properties.Items)
    if (item.Id == Id) return &item;
  return nullptr;
}

std::uint32_t ItemBufferSize(const TPropertyValue& Item) {
  return static_cast<std::uint32_t>(sizeof(PropertyItem) + Item.Bytes.size());
}

// Fills Record with Item, its value copied to Value; gives the end of the copy.
unsigned char* HandOut(const TPropertyValue& Item, PropertyItem& Record, unsigned char* Value) {
  if (!Item.Bytes.empty()) std::memcpy(Value, Item.Bytes.data(), Item.Bytes.size());
  Record.id = Item.Id;
  Record.length = static_cast<std::uint32_t>(Item.Bytes.size());
  Record.type = Item.Type;
  Record.value = Item.Bytes.empty() ? nullptr : Value;
  return Value + Item.Bytes.size();
}

// The key a new item of Tag gets: a GPS tag, a tag exiv2 knows in the EXIF directory, or one
// of the image directory.
Exiv2::ExifKey KeyFor(std::uint32_t Tag) {
  const auto tag = static_cast<std::uint16_t>(Tag);
  if (Tag < kGpsTagEnd) return Exiv2::ExifKey(tag, kGpsGroup);
  for (const Exiv2::TagInfo* info = Exiv2::ExifTags::tagList(kPhotoGroup);
       info && info->tag_ != 0xFFFF; ++info)
    if (info->tag_ == tag) return Exiv2::ExifKey(tag, kPhotoGroup);
  return Exiv2::ExifKey(tag, kImageGroup);
}

// Makes the items of Data those of Items: removes the items Data has and Items not, every
// entry of a type no value can have and the repeats of an item's tag in its directory (the
// first is the item); sets the others where they differ. Layout tags stay as they are.
void ApplyItems(Exiv2::ExifData& Data, const std::vector<TPropertyValue>& Items) {
  std::vector<std::string> seen;
  for (auto it = Data.begin(); it != Data.end();) {
    std::uint32_t tag = 0;
    const bool item = ItemTag(*it, tag);
    const bool known = KnownFileType(it->typeId());
    bool repeat = false;
    if (item && known) {
      const std::string key = it->key();
      repeat = std::find(seen.begin(), seen.end(), key) != seen.end();
      if (!repeat) seen.push_back(key);
    }
    const bool wanted =
        item && std::any_of(Items.begin(), Items.end(), [&](const auto& i) { return i.Id == tag; });
    const bool gone = !IsLayoutTag(it->tag()) && (!known || repeat || (item && !wanted));
    it = gone ? Data.erase(it) : std::next(it);
  }
  const std::vector<TPropertyValue> present = ItemsOf(Data);
  for (const auto& item : Items) {
    if (IsLayoutTag(item.Id)) continue;
    const auto old = std::find_if(present.begin(), present.end(),
                                  [&](const auto& p) { return p.Id == item.Id; });
    if (old != present.end() && old->Type == item.Type && old->Bytes == item.Bytes) continue;
    Exiv2::Value::AutoPtr value = Exiv2::Value::create(FileType(item.Type));
    value->read(reinterpret_cast<const Exiv2::byte*>(item.Bytes.data()),
                static_cast<long>(item.Bytes.size()), Exiv2::littleEndian);
    // An item the file has keeps its directory.
    std::string key;
    for (const auto& datum : Data) {
      std::uint32_t tag = 0;
      if (ItemTag(datum, tag) && tag == item.Id) {
        key = datum.key();
        break;
      }
    }
    if (key.empty()) key = KeyFor(item.Id).key();
    Data[key].setValue(value.get());
  }
}

// Whether exiv2 reads the metadata of Bytes without a complaint.
bool ReadsCleanly(const std::string& Bytes) {
  Exiv2Complaints = 0;
  try {
    if (!OpenMetadata(Bytes).get()) return false;
  } catch (const Exiv2::AnyError&) {
    return false;
  }
  return Exiv2Complaints == 0;
}

// Whether Items change, add or remove an item of the TIFF's image directory that exiv2
// keeps as the TIFF has it.
bool ChangesTiffOwnTags(const Exiv2::ExifData& Data, const std::vector<TPropertyValue>& Items) {
  const std::vector<TPropertyValue> present = ItemsOf(Data);
  auto find = [](const std::vector<TPropertyValue>& List, std::uint32_t Tag) {
    return std::find_if(List.begin(), List.end(), [&](const auto& i) { return i.Id == Tag; });
  };
  auto inImageGroup = [&](std::uint32_t Tag) {
    return std::any_of(Data.begin(), Data.end(), [&](const auto& d) {
      return d.tag() == Tag && d.groupName() == kImageGroup;
    });
  };
  for (const auto& item : Items) {
    if (!TiffOwnTag(item.Id)) continue;
    const auto old = find(present, item.Id);
    const bool imageGroup =
        old != present.end() ? inImageGroup(item.Id) : KeyFor(item.Id).groupName() == kImageGroup;
    if (imageGroup && (old == present.end() || old->Type != item.Type || old->Bytes != item.Bytes))
      return true;
  }
  for (const auto& old : present)
    if (TiffOwnTag(old.Id) && inImageGroup(old.Id) && find(Items, old.Id) == Items.end())
      return true;
  return false;
}

// Bytes with the items written into their metadata. InPlace: Bytes are the file itself (not
// a new file of the image's pixels), whose items must all be written: a change exiv2 would
// not make in a TIFF is refused (PropertyNotSupported). The written file is read back:
// metadata that would not read cleanly (damage the write could not mend) is refused as
// damaged (UnknownImageFormat). Bytes stay as they were on any failure.
Status WriteItems(std::string& Bytes, const std::vector<TPropertyValue>& Items, bool InPlace) {
  Exiv2::Image::AutoPtr metadata;
  try {
    metadata = OpenMetadata(Bytes);
  } catch (const Exiv2::AnyError&) {
    return UnknownImageFormat;
  }
  if (!metadata.get()) return UnknownImageFormat;
  try {
    if (InPlace && metadata->imageType() == Exiv2::ImageType::tiff &&
        ChangesTiffOwnTags(metadata->exifData(), Items))
      return PropertyNotSupported;
    ApplyItems(metadata->exifData(), Items);
    metadata->writeMetadata();
    Exiv2::BasicIo& io = metadata->io();
    if (io.open() != 0) return GenericError;
    const long size = static_cast<long>(io.size());
    Exiv2::DataBuf written = io.read(size);
    io.close();
    if (written.size_ != size) return GenericError;
    std::string result(reinterpret_cast<const char*>(written.pData_),
                       static_cast<std::size_t>(size));
    if (!ReadsCleanly(result)) return UnknownImageFormat;
    Bytes = std::move(result);
    return Ok;
  } catch (const Exiv2::AnyError&) {
    return PropertyNotSupported;
  }
}

}  // namespace

void KeepPropertySource(GpImage& Image, const std::string& Bytes) {
  const bool metadata = Image.RawFormat == ImageFormatJPEG || Image.RawFormat == ImageFormatTIFF ||
                        Image.RawFormat == ImageFormatPNG;
  Image.Properties = TPropertyStore();
  if (metadata) Image.Properties.Source = Bytes;
  Image.Properties.Read = !metadata;
}

Status EmbedPropertyItems(GpImage& Image, const TGUID& Format, std::string& Encoded) {
  if (Format != ImageFormatJPEG && Format != ImageFormatTIFF) return Ok;
  EnsureRead(Image);
  if (Image.Properties.Items.empty()) return Ok;
  return WriteItems(Encoded, Image.Properties.Items, false);
}

Status GdipGetPropertyCount(GpImage* Image, std::uint32_t* NumOfProperty) noexcept {
  if (!Image || !NumOfProperty) return InvalidParameter;
  return Guarded([&] {
    EnsureRead(*Image);
    *NumOfProperty = static_cast<std::uint32_t>(Image->Properties.Items.size());
    return Ok;
  });
}

Status GdipGetPropertyIdList(GpImage* Image, std::uint32_t NumOfProperty,
                             std::uint32_t* List) noexcept {
  if (!Image || !List) return InvalidParameter;
  return Guarded([&] {
    EnsureRead(*Image);
    const auto& items = Image->Properties.Items;
    if (NumOfProperty != items.size()) return InvalidParameter;
    for (std::size_t i = 0; i < items.size(); ++i) List[i] = items[i].Id;
    return Ok;
  });
}

Status GdipGetPropertyItemSize(GpImage* Image, std::uint32_t PropId, std::uint32_t* Size) noexcept {
  if (!Image || !Size) return InvalidParameter;
  return Guarded([&] {
    EnsureRead(*Image);
    const TPropertyValue* item = FindItem(*Image, PropId);
    *Size = item ? ItemBufferSize(*item) : 0;
    return item ? Ok : PropertyNotFound;
  });
}

Status GdipGetPropertyItem(GpImage* Image, std::uint32_t PropId, std::uint32_t Size,
                           PropertyItem* Buffer) noexcept {
  if (!Image || !Buffer) return InvalidParameter;
  return Guarded([&] {
    EnsureRead(*Image);
    const TPropertyValue* item = FindItem(*Image, PropId);
    if (!item) return PropertyNotFound;
    if (Size < ItemBufferSize(*item)) return InsufficientBuffer;
    HandOut(*item, *Buffer, reinterpret_cast<unsigned char*>(Buffer + 1));
    return Ok;
  });
}

Status GdipGetPropertySize(GpImage* Image, std::uint32_t* TotalBufferSize,
                           std::uint32_t* NumProperties) noexcept {
  if (!Image || !TotalBufferSize || !NumProperties) return InvalidParameter;
  return Guarded([&] {
    EnsureRead(*Image);
    std::uint32_t total = 0;
    for (const auto& item : Image->Properties.Items) total += ItemBufferSize(item);
    *TotalBufferSize = total;
    *NumProperties = static_cast<std::uint32_t>(Image->Properties.Items.size());
    return Ok;
  });
}

Status GdipGetAllPropertyItems(GpImage* Image, std::uint32_t TotalBufferSize,
                               std::uint32_t NumProperties, PropertyItem* AllItems) noexcept {
  if (!Image || !AllItems) return InvalidParameter;
  return Guarded([&] {
    EnsureRead(*Image);
    const auto& items = Image->Properties.Items;
    if (NumProperties != items.size()) return InvalidParameter;
    std::uint32_t total = 0;
    for (const auto& item : items) total += ItemBufferSize(item);
    if (TotalBufferSize < total) return InsufficientBuffer;
    auto* value = reinterpret_cast<unsigned char*>(AllItems + items.size());
    for (std::size_t i = 0; i < items.size(); ++i) value = HandOut(items[i], AllItems[i], value);
    return Ok;
  });
}

Status GdipRemovePropertyItem(GpImage* Image, std::uint32_t PropId) noexcept {
  if (!Image) return InvalidParameter;
  return Guarded([&] {
    EnsureRead(*Image);
    auto& items = Image->Properties.Items;
    const auto it =
        std::find_if(items.begin(), items.end(), [&](const auto& i) { return i.Id == PropId; });
    if (it == items.end()) return PropertyNotFound;
    items.erase(it);
    return Ok;
  });
}

Status GdipSetPropertyItem(GpImage* Image, const PropertyItem* Item) noexcept {
  if (!Image || !Item || !ValidType(Item->type) || Item->length % TypeUnit(Item->type) != 0 ||
      (Item->length > 0 && !Item->value))
    return InvalidParameter;
  if (Item->id > 0xFFFF || IsPointerTag(Item->id)) return PropertyNotSupported;
  return Guarded([&] {
    EnsureRead(*Image);
    TPropertyValue value;
    value.Id = Item->id;
    value.Type = Item->type;
    if (Item->length > 0) value.Bytes.assign(static_cast<const char*>(Item->value), Item->length);
    auto& items = Image->Properties.Items;
    const auto it =
        std::find_if(items.begin(), items.end(), [&](const auto& i) { return i.Id == Item->id; });
    if (it != items.end())
      *it = std::move(value);
    else
      items.push_back(std::move(value));
    return Ok;
  });
}

Status GdipSavePropertyItemsToFile(GpImage* Image, std::string_view FileName) noexcept {
  if (!Image || FileName.empty()) return InvalidParameter;
  return Guarded([&] {
    EnsureRead(*Image);
    const std::string name(FileName);
    struct stat info {};
    if (::stat(name.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return FileNotFound;
    std::string bytes;
    try {
      bytes = ReadFileBytes(name);
    } catch (const EStreamError&) {
      return AccessDenied;
    }
    if (const Status s = WriteItems(bytes, Image->Properties.Items, true); s != Ok) return s;
    try {
      WriteFileAtomic(name, bytes, info.st_mode & 07777);
    } catch (const Exception&) {
      return Win32Error;
    }
    return Ok;
  });
}

}  // namespace nephora::gdiplus

#pragma GCC diagnostic pop
