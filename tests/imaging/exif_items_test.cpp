// Property items of the flat interface, through the EXIF module's image: reading the tags of
// JPEG, TIFF and PNG files, staging changes, writing them into a file in place, and saving
// new files that carry them.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "exif_support.h"
#include "imaging/CloudGDIPPicture.h"
#include "imaging/exif/CloudExifImage.h"
#include "platform/system/Files.h"

namespace nephora::exif {
namespace {

using test::ExifCopies;
using test::ExifFixture;
using test::ExifTool;

// The defaulted == compares id, type and bytes, so whole vectors of items can be compared at once.
struct Item {
  std::uint32_t Id = 0;
  std::uint16_t Type = 0;
  std::string Bytes;
  bool operator==(const Item&) const = default;
};

// Every item, through GetPropertySize and GetAllPropertyItems.
std::vector<Item> AllItems(TGPImage& Image) {
  // total is the byte size of all headers plus all values, and count is the number of items.
  std::uint32_t total = 0, count = 0;
  EXPECT_EQ(Image.GetPropertySize(total, count), Status::Ok);
  std::vector<Item> items;
  // With no items there is nothing to allocate or fetch.
  if (count == 0) return items;
  // max_align_t elements keep the PropertyItem headers aligned. The +1 rounds up, so 100 bytes
  // with 16-byte elements gives 7 elements, 112 bytes.
  std::vector<std::max_align_t> buffer(total / sizeof(std::max_align_t) + 1);
  auto* all = reinterpret_cast<PropertyItem*>(buffer.data());
  EXPECT_EQ(Image.GetAllPropertyItems(total, count, all), Status::Ok);
  // Value bytes are copied out because the value pointers point into buffer, which is freed on
  // return.
  for (std::uint32_t i = 0; i < count; ++i)
    items.push_back({all[i].id, all[i].type,
                     std::string(static_cast<const char*>(all[i].value), all[i].length)});
  return items;
}

// One item, through GetPropertyItemSize and GetPropertyItem; Id 0xFFFFFFFF when missing.
Item OneItem(TGPImage& Image, std::uint32_t Id) {
  const std::uint32_t size = Image.GetPropertyItemSize(Id);
  // A size of 0 marks a missing item; the 0xFFFFFFFF id keeps it unequal to any real item.
  if (size == 0) return {0xFFFFFFFFu, 0, {}};
  std::vector<std::max_align_t> buffer(size / sizeof(std::max_align_t) + 1);
  auto* item = reinterpret_cast<PropertyItem*>(buffer.data());
  EXPECT_EQ(Image.GetPropertyItem(Id, size, item), Status::Ok);
  return {item->id, item->type, std::string(static_cast<const char*>(item->value), item->length)};
}

// Each numerator and then its denominator is written as four little-endian bytes, so {48, 1}
// becomes 30 00 00 00 01 00 00 00.
std::string Rationals(std::initializer_list<std::pair<std::uint32_t, std::uint32_t>> Values) {
  std::string bytes;
  for (const auto& [n, d] : Values)
    for (std::uint32_t v : {n, d})
      for (int i = 0; i < 4; ++i) bytes += static_cast<char>(v >> (8 * i) & 0xFF);
  return bytes;
}

// The terminator is included, matching the length of ASCII items.
std::string Text(const char* S) {
  return std::string(S, std::strlen(S) + 1);
}

// The big-endian TIFF is expected to give the same little-endian Rationals bytes as the other
// files.
TEST(ExifItems, ReadEveryFormatWithLittleEndianValues) {
  const struct Case {
    const char* File;
    std::string Latitude;
    const char* LatitudeRef;
  } cases[] = {
      {"north-east.jpg", Rationals({{48, 1}, {51, 1}, {2400, 100}}), "N"},
      {"south-west-le.tif", Rationals({{33, 1}, {5130, 100}, {0, 1}}), "S"},
      {"south-west-be.tif", Rationals({{33, 1}, {5130, 100}, {0, 1}}), "S"},
      {"raw-profile.png", Rationals({{48, 1}, {51, 1}, {2400, 100}}), "N"},
      // exiftool writes the position again in its own rationals.
      {"exif-chunk.png", Rationals({{48, 1}, {51, 1}, {24, 1}}), "N"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.File);
    TGPImage image(ExifFixture(c.File));
    ASSERT_EQ(image.LastStatus(), Status::Ok);
    EXPECT_EQ(OneItem(image, 2), (Item{2, gdiplus::PropertyTagTypeRational, c.Latitude}));
    EXPECT_EQ(OneItem(image, 1), (Item{1, gdiplus::PropertyTagTypeASCII, Text(c.LatitudeRef)}));
    EXPECT_EQ(OneItem(image, 271), (Item{271, gdiplus::PropertyTagTypeASCII, Text("Nephora Optics")}));

    // The count, the id list, the single items and the whole list agree.
    const std::vector<Item> all = AllItems(image);
    // The count, the id list, each single item and the whole list must agree in order and content.
    ASSERT_EQ(image.GetPropertyCount(), all.size());
    std::vector<std::uint32_t> ids(all.size());
    ASSERT_EQ(image.GetPropertyIdList(static_cast<std::uint32_t>(ids.size()), ids.data()),
              Status::Ok);
    for (std::size_t i = 0; i < all.size(); ++i) {
      EXPECT_EQ(ids[i], all[i].Id);
      EXPECT_EQ(OneItem(image, ids[i]), all[i]);
      // Directory pointers are exiv2's business, never items.
      EXPECT_NE(all[i].Id, 0x8769u);
      EXPECT_NE(all[i].Id, 0x8825u);
    }
  }
}

TEST(ExifItems, TiffByteOrderDoesNotShowInTheItems) {
  TGPImage little(ExifFixture("south-west-le.tif"));
  TGPImage big(ExifFixture("south-west-be.tif"));
  const std::vector<Item> items = AllItems(little);
  EXPECT_GT(items.size(), 10u);  // the GPS tags and the TIFF's own
  EXPECT_EQ(AllItems(big), items);
}

TEST(ExifItems, FileTypesBecomeItemTypes) {
  TGPImage image(ExifFixture("north-east.jpg"));
  const struct Case {
    std::uint32_t Id;
    std::uint16_t Type;
    std::string Bytes;
  } cases[] = {
      {0, gdiplus::PropertyTagTypeByte, std::string("\2\2\0\0", 4)},
      {274, gdiplus::PropertyTagTypeShort, std::string("\6\0", 2)},
      {36864, gdiplus::PropertyTagTypeUndefined, "0220"},
      {37380, gdiplus::PropertyTagTypeSRational, Rationals({{0xFFFFFFFFu, 3}})},
      {37385, gdiplus::PropertyTagTypeShort, std::string("\31\0", 2)},
      {6, gdiplus::PropertyTagTypeRational, Rationals({{3500, 100}})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Id);
    EXPECT_EQ(OneItem(image, c.Id), (Item{c.Id, c.Type, c.Bytes}));
  }
}

TEST(ExifItems, MissingItemsAndShortBuffers) {
  TGPImage image(ExifFixture("north-east.jpg"));
  // A missing item reports size 0, and LastStatus records why.
  EXPECT_EQ(image.GetPropertyItemSize(0x9999), 0u);
  EXPECT_EQ(image.LastStatus(), Status::PropertyNotFound);
  PropertyItem small[2];
  // A missing id fails as not found before the buffer size is considered.
  EXPECT_EQ(image.GetPropertyItem(0x9999, sizeof small, small), Status::PropertyNotFound);
  const std::uint32_t size = image.GetPropertyItemSize(2);
  ASSERT_GT(size, sizeof(PropertyItem));
  std::vector<std::max_align_t> buffer(size / sizeof(std::max_align_t) + 1);
  // A buffer one byte short of the reported size is refused.
  EXPECT_EQ(image.GetPropertyItem(2, size - 1, reinterpret_cast<PropertyItem*>(buffer.data())),
            Status::InsufficientBuffer);
  std::uint32_t total = 0, count = 0;
  ASSERT_EQ(image.GetPropertySize(total, count), Status::Ok);
  buffer.assign(total / sizeof(std::max_align_t) + 1, {});
  auto* all = reinterpret_cast<PropertyItem*>(buffer.data());
  // The byte total must hold everything, and count must match exactly; one item too many is a
  // parameter error even when the bytes suffice.
  EXPECT_EQ(image.GetAllPropertyItems(total - 1, count, all), Status::InsufficientBuffer);
  EXPECT_EQ(image.GetAllPropertyItems(total, count + 1, all), Status::InvalidParameter);
  std::vector<std::uint32_t> ids(count + 1);
  EXPECT_EQ(image.GetPropertyIdList(count + 1, ids.data()), Status::InvalidParameter);

  // Pictures without metadata, and those the decoder refuses, have no items.
  for (const char* file : {"pictures/sample.png", "pictures/sample-24.bmp", "exif/make-fixtures.sh"}) {
    SCOPED_TRACE(file);
    TGPImage other(std::string(NEPHORA_TEST_DATA) + "/" + file);
    EXPECT_EQ(other.GetPropertyCount(), 0u);
  }
}

TEST(ExifItems, SetAndRemoveStageChanges) {
  TGPImage image(ExifFixture("north-east.jpg"));
  const std::uint32_t before = image.GetPropertyCount();
  std::string make = Text("Other");
  PropertyItem item{271, static_cast<std::uint32_t>(make.size()), gdiplus::PropertyTagTypeASCII,
                    make.data()};
  // Replacing an existing tag keeps the count unchanged.
  ASSERT_EQ(image.SetPropertyItem(item), Status::Ok);
  make[0] = 'X';  // the image keeps its own copy
  EXPECT_EQ(OneItem(image, 271).Bytes, Text("Other"));
  EXPECT_EQ(image.GetPropertyCount(), before);

  std::string user = "ABC";
  PropertyItem added{0x9286, 3, gdiplus::PropertyTagTypeUndefined, user.data()};
  // Adding a new tag raises the count by one.
  ASSERT_EQ(image.SetPropertyItem(added), Status::Ok);
  EXPECT_EQ(image.GetPropertyCount(), before + 1);
  EXPECT_EQ(image.RemovePropertyItem(0x9286), Status::Ok);
  // Removing the same tag a second time reports that it is not found.
  EXPECT_EQ(image.RemovePropertyItem(0x9286), Status::PropertyNotFound);
  EXPECT_EQ(image.GetPropertyCount(), before);

  std::string three = "abc";
  const struct Case {
    const char* Name;
    PropertyItem Item;
    Status Expected;
  } refused[] = {
      {"type 6", {0x9286, 3, 6, three.data()}, Status::InvalidParameter},
      {"odd short length", {274, 3, gdiplus::PropertyTagTypeShort, three.data()}, Status::InvalidParameter},
      {"no value", {271, 3, gdiplus::PropertyTagTypeASCII, nullptr}, Status::InvalidParameter},
      {"EXIF pointer", {0x8769, 0, gdiplus::PropertyTagTypeLong, nullptr}, Status::PropertyNotSupported},
      {"beyond 16 bits", {0x10000, 3, gdiplus::PropertyTagTypeASCII, three.data()}, Status::PropertyNotSupported},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(image.SetPropertyItem(c.Item), c.Expected);
  }
  // None of the refused items changed the list.
  EXPECT_EQ(image.GetPropertyCount(), before);
}

TEST(ExifItems, WritingInPlaceKeepsFormatPixelsAndOtherTags) {
  const struct Case {
    const char* File;
    const char* Leading;
    const char* LongitudeRef;
  } cases[] = {
      {"north-east.jpg", "\xFF\xD8", "E"}, {"south-west-le.tif", "II", "W"},
      {"south-west-be.tif", "MM", "W"},    {"exif-chunk.png", "\x89PNG", "E"},
      {"raw-profile.png", "\x89PNG", "E"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.File);
    ExifCopies copies;
    const std::string file = copies.Copy(c.File);
    // The mode 0640 is set before writing so the check further down shows the in-place save keeps
    // the file's permissions.
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    // The pixel signature is taken before the write, to show later that only metadata changed.
    const std::string pixels = test::PixelSignature(file);
    {
      TGPImage image(file);
      std::string latitude = Rationals({{10, 1}, {20, 1}, {30, 1}});
      // 24 bytes are three rationals of 8 bytes each.
      ASSERT_EQ(image.SetPropertyItem({2, 24, gdiplus::PropertyTagTypeRational, latitude.data()}),
                Status::Ok);
      ASSERT_EQ(image.RemovePropertyItem(271), Status::Ok);
      ASSERT_EQ(image.SavePropertyItems(file), Status::Ok);
    }
    // The leading bytes show the file kept its format.
    EXPECT_EQ(test::Leading(file, std::strlen(c.Leading)), c.Leading);
    EXPECT_EQ(test::PixelSignature(file), pixels);
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    const ExifTool tool(file);
    // The reference stays the file's ("S" in the TIFF files).
    EXPECT_NEAR(std::fabs(tool.Number("GPSLatitude")), 10 + 20 / 60.0 + 30 / 3600.0, 1e-9);
    EXPECT_EQ(tool.Find("Make"), nullptr);
    // The longitude reference was not staged, so it must keep the file's value.
    EXPECT_EQ(tool.Text("GPSLongitudeRef"), c.LongitudeRef);
    // Read back by the flat interface, nothing else changed.
    TGPImage again(file);
    EXPECT_EQ(OneItem(again, 2).Bytes, Rationals({{10, 1}, {20, 1}, {30, 1}}));
    EXPECT_EQ(again.GetPropertyItemSize(271), 0u);
  }
}

TEST(ExifItems, AFailedWriteLeavesTheFileAsItWas) {
  ExifCopies copies;
  TGPImage image(ExifFixture("north-east.jpg"));
  const std::string text = copies.Folder.Path("notes.jpg");
  // The file is named .jpg but is plain text, so the save is refused by its content and its bytes
  // stay as they were.
  WriteFileAtomic(text, "not a picture");
  EXPECT_EQ(image.SavePropertyItems(text), Status::UnknownImageFormat);
  EXPECT_EQ(ReadFileBytes(text), "not a picture");
  // A path that does not exist is not created by the save.
  EXPECT_EQ(image.SavePropertyItems(copies.Folder.Path("missing.jpg")), Status::FileNotFound);
  EXPECT_FALSE(FileExists(copies.Folder.Path("missing.jpg")));
  // An empty name resolves to the folder itself, which is reported as not found.
  EXPECT_EQ(image.SavePropertyItems(copies.Folder.Path("")), Status::FileNotFound);
}

TEST(ExifItems, SavedJpegAndTiffCarryTheItems) {
  ExifCopies copies;
  TGPImage image(ExifFixture("south-west-be.tif"));
  std::string model = Text("Saved");
  // The staged model must travel into each file that Save writes.
  ASSERT_EQ(image.SetPropertyItem({272, static_cast<std::uint32_t>(model.size()),
                                   gdiplus::PropertyTagTypeASCII, model.data()}),
            Status::Ok);
  const struct Case {
    const char* File;
    TImageType Type;
  } cases[] = {{"saved.jpg", itJPEG}, {"saved.tif", itTIFF}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.File);
    const std::string file = copies.Folder.Path(c.File);
    ASSERT_EQ(image.Save(file, GetCLSID(c.Type)), Status::Ok);
    const ExifTool tool(file);
    EXPECT_EQ(tool.Text("Model"), "Saved");
    // The latitude comes from the source TIFF's GPS tags.
    EXPECT_NEAR(tool.Number("GPSLatitude"), -33.855, 1e-9);
    EXPECT_EQ(tool.Number("ImageWidth"), 16);  // the new file's own layout
  }
  // SaveToFile takes no codec; the result starts with the JPEG marker.
  ASSERT_EQ(image.SaveToFile(copies.Folder.Path("plain.jpg")), Status::Ok);
  EXPECT_EQ(test::Leading(copies.Folder.Path("plain.jpg"), 2), "\xFF\xD8");
}

// Tags of a TIFF's image directory that exiv2 takes from the TIFF itself (resolution, page
// number, colorimetry and the like; the README lists them): a new JPEG carries them, a new
// TIFF has them as its writer makes them, and a write into a TIFF that would change them is
// refused, leaving the file as it was. Other tags go everywhere.
TEST(ExifItems, TiffOwnTagsAreCarriedToJpegAndRefusedInPlace) {
  // Two little-endian shorts, 1 and 3.
  const std::string page("\1\0\3\0", 4);
  const std::string white = Rationals({{3127, 10000}, {3290, 10000}});
  const std::string primaries =
      Rationals({{64, 100}, {33, 100}, {30, 100}, {60, 100}, {15, 100}, {6, 100}});
  const std::string artist = Text("A. Painter");
  const struct Case {
    std::uint32_t Id;
    std::uint16_t Type;
    // A reference to the strings above, which outlive cases.
    const std::string& Bytes;
    bool TiffOwn;
  } cases[] = {
      {297, gdiplus::PropertyTagTypeShort, page, true},
      {318, gdiplus::PropertyTagTypeRational, white, true},
      {319, gdiplus::PropertyTagTypeRational, primaries, true},
      {315, gdiplus::PropertyTagTypeASCII, artist, false},
  };
  auto set = [](TGPImage& Image, const Case& C) {
    // The copy gives a writable buffer for the item's value pointer. The image keeps its own copy,
    // so losing this local afterwards is harmless.
    std::string bytes = C.Bytes;
    return Image.SetPropertyItem(
        {C.Id, static_cast<std::uint32_t>(bytes.size()), C.Type, bytes.data()});
  };
  ExifCopies copies;
  TGPImage image(ExifFixture("south-west-le.tif"));
  for (const auto& c : cases) ASSERT_EQ(set(image, c), Status::Ok);
  const std::string jpeg = copies.Folder.Path("saved.jpg"), tiff = copies.Folder.Path("saved.tif");
  ASSERT_EQ(image.Save(jpeg, GetCLSID(itJPEG)), Status::Ok);
  // The same staged image is saved once as JPEG and once as TIFF, so the two outputs can be
  // compared.
  ASSERT_EQ(image.Save(tiff, GetCLSID(itTIFF)), Status::Ok);
  TGPImage savedJpeg(jpeg), savedTiff(tiff);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Id);
    EXPECT_EQ(OneItem(savedJpeg, c.Id), (Item{c.Id, c.Type, c.Bytes}));
    if (c.TiffOwn)
      EXPECT_EQ(savedTiff.GetPropertyItemSize(c.Id), 0u);
    else
      EXPECT_EQ(OneItem(savedTiff, c.Id), (Item{c.Id, c.Type, c.Bytes}));

    // Each case gets a fresh copy, so the result of one case's write cannot affect the next.
    const std::string file = copies.Copy("south-west-le.tif");
    const std::string before = ReadFileBytes(file);
    TGPImage inPlace(file);
    ASSERT_EQ(set(inPlace, c), Status::Ok);
    if (c.TiffOwn) {
      // The refused write must leave the file byte for byte as it was before.
      EXPECT_EQ(inPlace.SavePropertyItems(file), Status::PropertyNotSupported);
      EXPECT_EQ(ReadFileBytes(file), before);
    } else {
      ASSERT_EQ(inPlace.SavePropertyItems(file), Status::Ok);
      TGPImage written(file);
      EXPECT_EQ(OneItem(written, c.Id).Bytes, c.Bytes);
    }
  }
}

}  // namespace
}  // namespace nephora::exif
