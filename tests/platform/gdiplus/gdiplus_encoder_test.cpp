// Encoders: the list and its buffer rules, each encoder's output read back by the interface
// and by ImageMagick, the JPEG quality parameter, and what cannot be saved.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gdiplus_support.h"
#include "platform/objects/Streams.h"
#include "platform/system/Files.h"
#include "support/TempFolder.h"

namespace nephora::test {
namespace {

using GdiPlusEncoder = GdiPlusTest;

// Uses the two-call pattern: the size call reports how many encoders there are and the total byte
// size, and the list call then fills a vector with that many entries. EXPECT is used rather than
// ASSERT because gtest's fatal assertions cannot be used in a function that returns a value.
std::vector<ImageCodecInfo> InstalledEncoderList() {
  std::uint32_t count = 0, size = 0;
  EXPECT_EQ(GdipGetImageEncodersSize(&count, &size), Ok);
  std::vector<ImageCodecInfo> list(count);
  EXPECT_EQ(GdipGetImageEncoders(count, size, list.data()), Ok);
  return list;
}

// The identifier of the encoder for a MIME type, looked up as callers do.
TGUID EncoderFor(const char* Mime) {
  // Builds a fresh list on every call, compares MIME strings exactly with strcmp, and returns the
  // first match.
  for (const auto& e : InstalledEncoderList())
    if (std::strcmp(e.MimeType, Mime) == 0) return e.Clsid;
  // When nothing matches, this records a non-fatal failure and returns a value-initialized TGUID,
  // so the calling test goes on and its later checks report what happens next.
  ADD_FAILURE() << "no encoder for " << Mime;
  return TGUID();
}

// One Long parameter.
struct OneParameter {
  // Parameter[0].Value points at this object's own Value field, so List is only valid while this
  // object lives and stays where it is.
  EncoderParameters List;
  std::uint32_t Value;
  // Sets Count to 1 and fills only Parameter[0], with one value whose type is Type.
  OneParameter(const TGUID& Guid, std::uint32_t V, std::uint32_t Type = 4) : Value(V) {
    List.Count = 1;
    List.Parameter[0].Guid = Guid;
    List.Parameter[0].NumberOfValues = 1;
    List.Parameter[0].Type = Type;
    List.Parameter[0].Value = &Value;
  }
  // Copying is deleted because a copy's List would still point at the source's Value. The braced
  // lists in JpegQualityParameter still work because they construct each Case member in place.
  OneParameter(const OneParameter&) = delete;
  OneParameter& operator=(const OneParameter&) = delete;
};

TEST_F(GdiPlusEncoder, ListsTheEncodersByMimeType) {
  const std::vector<ImageCodecInfo> list = InstalledEncoderList();
  const char* mimes[] = {"image/bmp", "image/jpeg", "image/gif", "image/tiff", "image/png"};
  const TGUID* formats[] = {&ImageFormatBMP, &ImageFormatJPEG, &ImageFormatGIF, &ImageFormatTIFF,
                            &ImageFormatPNG};
  // The order is fixed: exactly five encoders, in the order of mimes and formats. Each must be
  // flagged as an encoder and have a Clsid different from every earlier entry, which the inner
  // loop checks pair by pair.
  ASSERT_EQ(list.size(), 5u);
  for (std::size_t i = 0; i < list.size(); ++i) {
    EXPECT_STREQ(list[i].MimeType, mimes[i]);
    EXPECT_TRUE(list[i].FormatID == *formats[i]);
    EXPECT_TRUE(list[i].Flags & ImageCodecFlagsEncoder);
    for (std::size_t j = 0; j < i; ++j) EXPECT_FALSE(list[i].Clsid == list[j].Clsid);
  }

  std::uint32_t count = 0, size = 0;
  ASSERT_EQ(GdipGetImageEncodersSize(&count, &size), Ok);
  std::vector<ImageCodecInfo> buffer(count);
  // The buffer rules: a buffer one byte short of the reported size answers InsufficientBuffer. A
  // count one short, a nil buffer or a nil count pointer each answer InvalidParameter.
  EXPECT_EQ(GdipGetImageEncoders(count, size - 1, buffer.data()), InsufficientBuffer);
  EXPECT_EQ(GdipGetImageEncoders(count - 1, size, buffer.data()), InvalidParameter);
  EXPECT_EQ(GdipGetImageEncoders(count, size, nullptr), InvalidParameter);
  EXPECT_EQ(GdipGetImageEncodersSize(nullptr, &size), InvalidParameter);
}

TEST_F(GdiPlusEncoder, EachEncoderWritesWhatReadsBack) {
  struct Case {
    const char* mime;
    const TGUID* format;
    const char* identified;
    int tolerance;
  } const cases[] = {
      {"image/bmp", &ImageFormatBMP, "BMP3 40 30", 0},
      {"image/jpeg", &ImageFormatJPEG, "JPEG 40 30", 30},
      {"image/gif", &ImageFormatGIF, "GIF 40 30", 0},
      {"image/tiff", &ImageFormatTIFF, "TIFF 40 30", 0},
      {"image/png", &ImageFormatPNG, "PNG 40 30", 0},
  };
  // Every case writes to the same file name inside this one folder, so each save replaces the
  // previous case's file.
  TempFolder dir("nephora-gdiplus");
  ImagePtr sample = LoadFixtureImage("sample.png");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mime);
    const TGUID clsid = EncoderFor(c.mime);
    const std::string file = dir.Path("out");
    ASSERT_EQ(GdipSaveImageToFile(sample.get(), file, &clsid, nullptr), Ok);
    EXPECT_EQ(IdentifyPicture(file), c.identified);

    // Saved at a stream's position, after what it holds.
    TStringStream stream("kept");
    stream.Seek(0, soEnd);
    ASSERT_EQ(GdipSaveImageToStream(sample.get(), &stream, &clsid, nullptr), Ok);
    const std::string held(stream.Memory(), static_cast<std::size_t>(stream.Size()));
    EXPECT_EQ(held.substr(0, 4), "kept");
    EXPECT_TRUE(held.substr(4) == ReadFileBytes(file));

    GpImage* raw = nullptr;
    ASSERT_EQ(GdipLoadImageFromFile(file, &raw), Ok);
    ImagePtr back(raw);
    TGUID format;
    // The status of this call is not checked. A wrong or unset format still fails the comparison
    // below.
    GdipGetImageRawFormat(back.get(), &format);
    EXPECT_TRUE(format == *c.format);
    // Only JPEG gets a tolerance (30); the other formats are checked with tolerance 0.
    ExpectQuartersOf(back.get(), c.tolerance);
  }
}

TEST_F(GdiPlusEncoder, JpegQualityParameter) {
  ImagePtr sample = LoadFixtureImage("sample.jpg");
  const TGUID jpeg = EncoderFor("image/jpeg");
  // Encodes sample.jpg into a fresh memory stream and returns its size in bytes. A null Params
  // means the encoder's defaults.
  const auto savedSize = [&](const EncoderParameters* Params) {
    TMemoryStream out;
    EXPECT_EQ(GdipSaveImageToStream(sample.get(), &out, &jpeg, Params), Ok);
    return out.Size();
  };
  OneParameter low(EncoderQuality, 5), high(EncoderQuality, 100);
  // Quality 5 must give a smaller file than the default and quality 100 a larger one, so the
  // default size lies strictly between them.
  EXPECT_LT(savedSize(&low.List), savedSize(nullptr));
  EXPECT_LT(savedSize(nullptr), savedSize(&high.List));
  // A parameter the encoder does not take is ignored; a multi-frame save writes one frame.
  OneParameter multi(EncoderSaveFlag, EncoderValueMultiFrame);
  EXPECT_EQ(savedSize(&multi.List), savedSize(nullptr));

  struct Case {
    const char* name;
    // Each Case holds its own OneParameter, built in place from the braced list below, so each
    // List points at that case's own Value.
    OneParameter parameter;
  } const bad[] = {
      {"quality above 100", {EncoderQuality, 101}},
      {"quality as a short", {EncoderQuality, 50, EncoderParameterValueTypeShort}},
      {"unknown save flag", {EncoderSaveFlag, 1000}},
  };
  for (const auto& c : bad) {
    SCOPED_TRACE(c.name);
    TMemoryStream out;
    EXPECT_EQ(GdipSaveImageToStream(sample.get(), &out, &jpeg, &c.parameter.List),
              InvalidParameter);
    // A refused save must not write anything, so the stream must still be empty.
    EXPECT_EQ(out.Size(), 0);
  }
}

TEST_F(GdiPlusEncoder, WhatCannotBeSaved) {
  ImagePtr sample = LoadFixtureImage("sample.png");
  ImagePtr wmf = LoadFixtureImage("header.wmf");
  const TGUID png = EncoderFor("image/png");
  // ImageFormatPNG names a file format, not an encoder Clsid, so no encoder matches it and the
  // save answers UnknownImageFormat.
  const TGUID unknown = ImageFormatPNG;  // a format, not an encoder
  TempFolder dir("nephora-gdiplus");
  TMemoryStream out;
  OneParameter page(EncoderSaveFlag, EncoderValueFrameDimensionPage);
  // Every call runs while the array is being built, before any check. All the stream cases share
  // out, and the check after the loop confirms none of them wrote a byte.
  struct Case {
    const char* name;
    Status status;
    Status expected;
  } const cases[] = {
      {"no encoder of that identifier",
       GdipSaveImageToStream(sample.get(), &out, &unknown, nullptr), UnknownImageFormat},
      {"metafile", GdipSaveImageToStream(wmf.get(), &out, &png, nullptr), NotImplemented},
      {"folder that does not exist",
       GdipSaveImageToFile(sample.get(), dir.Path("none/out.png"), &png, nullptr), Win32Error},
      {"nil image", GdipSaveImageToStream(nullptr, &out, &png, nullptr), InvalidParameter},
      {"nil stream", GdipSaveImageToStream(sample.get(), nullptr, &png, nullptr), InvalidParameter},
      {"nil encoder", GdipSaveImageToFile(sample.get(), dir.Path("x"), nullptr, nullptr),
       InvalidParameter},
      {"adding a frame", GdipSaveAdd(sample.get(), &page.List), NotImplemented},
      {"adding an image", GdipSaveAddImage(sample.get(), sample.get(), &page.List), NotImplemented},
      {"adding no image", GdipSaveAddImage(sample.get(), nullptr, &page.List), InvalidParameter},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.status, c.expected);
  }
  EXPECT_EQ(out.Size(), 0);
}

}  // namespace
}  // namespace nephora::test
