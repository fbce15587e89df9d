// Picture sizes from file headers: the fixtures ImageMagick made (checked against its own
// identify), files built byte by byte for what it cannot make, and cut-off files.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "../platform/pictures_support.h"
#include "imaging/CloudGDIPHeaders.h"
#include "platform/objects/Exceptions.h"
#include "platform/system/Files.h"
#include "support/TempFolder.h"

namespace nephora {
namespace {

using THeaderSizeReader = void (*)(const std::string&, std::uint32_t&, std::uint32_t&);

// Two bytes from the low 16 bits of V, high byte first. For example, 480 (0x01E0) gives 0x01 then
// 0xE0, the order JPEG segment lengths and frame sizes use.
std::string Be16(unsigned V) {
  return {static_cast<char>(V >> 8), static_cast<char>(V & 0xFF)};
}
// Joins the high and low halves as two big-endian pairs, so 70000 (0x00011170) gives 00 01 11 70,
// a value no 16-bit field could hold.
std::string Be32(std::uint32_t V) {
  return Be16(V >> 16) + Be16(V & 0xFFFF);
}
// Low byte first. For example, 300 (0x012C) gives 0x2C then 0x01, so the GIF's image width below
// itself contains the separator byte 0x2C.
std::string Le16(unsigned V) {
  return {static_cast<char>(V & 0xFF), static_cast<char>(V >> 8)};
}
// Low half first, each half low byte first, the layout BMP and little-endian TIFF use for 32-bit
// fields.
std::string Le32(std::uint32_t V) {
  return Le16(V & 0xFFFF) + Le16(V >> 16);
}

// A GIF of Width x Height whose flags byte is Flags, with Extension before the image.
std::string Gif(unsigned Flags, std::size_t TableBytes, const std::string& Extension) {
  // The logical screen is 7x7 while the image descriptor says 300x200, so an expected "300x200"
  // shows the reader walked on to the descriptor instead of stopping at the screen size.
  std::string gif = "GIF89a" + Le16(7) + Le16(7) + static_cast<char>(Flags) + '\0' + '\0';
  // TableBytes must match the table the flags announce. With flags 0xF7 the low three bits give
  // 2^(7+1) = 256 entries of 3 bytes, which is 768 bytes; with 0x80 they give 2 entries, which is
  // 6 bytes.
  gif += std::string(TableBytes, '\x2C');  // separators in the table must not count
  gif += Extension;
  // Image descriptor: separator, left and top 0, width 300, height 200, and a zero packed byte, so
  // no local colour table follows.
  gif += '\x2C' + Le16(0) + Le16(0) + Le16(300) + Le16(200) + '\0';
  // The explicit length 6 is needed because the data holds a zero byte that would otherwise end
  // the literal. The bytes are a code-size byte, one two-byte sub-block, its terminator and the
  // trailer 0x3B.
  gif += std::string("\x02\x02\x44\x01\x00\x3B", 6);
  return gif;
}

// The file sizes of the readers as "WxH" ("" when a reader set nothing).
std::string SizeOf(THeaderSizeReader Reader, const std::string& File) {
  // 0xDEAD in both outputs marks them as untouched, which separates a reader that sets nothing
  // ("") from one that zeroes its outputs ("0x0"). A reader that wrote 0xDEAD to both would also
  // come out as "".
  std::uint32_t w = 0xDEAD;
  std::uint32_t h = 0xDEAD;
  Reader(File, w, h);
  if (w == 0xDEAD && h == 0xDEAD) return "";
  return std::to_string(w) + "x" + std::to_string(h);
}

class HeaderReaders : public ::testing::Test {
 protected:
  // Cases reuse one name, so each write replaces the previous file and a reader sees only the
  // current case's bytes.
  std::string Write(const std::string& Name, const std::string& Bytes) {
    const std::string path = folder.Path() + "/" + Name;
    WriteFileAtomic(path, Bytes);
    return path;
  }
  test::TempFolder folder{"headers"};
};

TEST_F(HeaderReaders, ImageMagickFixturesAgreeWithIdentify) {
  struct Case {
    const char* file;
    THeaderSizeReader reader;
  } const cases[] = {
      {"sample.jpg", GetJPGSize},        {"sample-progressive.jpg", GetJPGSize},
      {"sample.png", GetPNGSize},        {"alpha.png", GetPNGSize},
      {"sample.gif", GetGIFSize},        {"sample-24.bmp", GetBMPSize},
      {"sample-32.bmp", GetBMPSize},     {"sample-le.tif", GetTifSize},
      {"sample-be.tif", GetTifSize},     {"gradient-rle8.bmp", GetBMPSize},
      {"gradient-cmyk.jpg", GetJPGSize},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = test::PictureFixturePath(c.file);
    std::string identified = test::IdentifyPicture(path);
    // Drops the first space-separated field of identify's output, leaving "W H". With no space,
    // find gives npos and npos + 1 wraps to 0, which keeps the whole string.
    identified = identified.substr(identified.find(' ') + 1);  // "W H"
    std::string size = SizeOf(c.reader, path);
    // An empty result means the reader set nothing; that stops the test here instead of comparing
    // it with identify.
    ASSERT_FALSE(size.empty());
    // Turns "WxH" into "W H" so the two strings compare directly.
    size[size.find('x')] = ' ';
    EXPECT_EQ(size, identified);
  }
  // The icon's entries are 16, 32, 48 and 256 (stored as 0) pixels: 48 is the largest read.
  EXPECT_EQ(SizeOf(GetICOSize, test::PictureFixturePath("icon.ico")), "48x48");
}

TEST_F(HeaderReaders, FilesBuiltByteByByte) {
  const std::string soi = "\xFF\xD8";
  // APP0 segment whose length 16 counts its own two length bytes plus the 14 filler bytes, so
  // skipping by the length lands on the next marker.
  const std::string app0 = "\xFF\xE0" + Be16(16) + std::string(14, 'J');
  // Each case gives one reader the whole file. The expected size is "WxH"; it is "" when the
  // reader leaves its outputs untouched and "0x0" when it zeroes them. The table therefore also
  // pins that the GIF, ICO and TIFF readers zero their outputs on rejected input, while the BMP,
  // PNG and JPEG readers leave them.
  struct Case {
    const char* name;
    THeaderSizeReader reader;
    std::string bytes;
    std::string size;
  } const cases[] = {
      {"jpeg, fill bytes and a restart marker", GetJPGSize,
       soi + app0 + "\xFF\xFF\xFF\xD3\xFF\xC0" + Be16(17) + '\x08' + Be16(480) + Be16(640),
       "640x480"},
      {"jpeg, lossless frame C3 only", GetJPGSize,
       soi + app0 + "\xFF\xC3" + Be16(17) + '\x08' + Be16(48) + Be16(64) + std::string(12, '\0'),
       ""},
      {"jpeg, segment length 1", GetJPGSize, soi + "\xFF\xE1" + Be16(1) + "\xFF\xC0", ""},
      {"jpeg, segment length 0", GetJPGSize, soi + "\xFF\xE1" + Be16(0) + "\xFF\xC0", ""},
      {"jpeg, segment past the end", GetJPGSize, soi + "\xFF\xE1" + Be16(5000) + "abc", ""},
      {"png, 70000 wide", GetPNGSize,
       "\x89PNG\r\n\x1A\n" + Be32(13) + "IHDR" + Be32(70000) + Be32(3) + "\x08\x02" +
           std::string(7, '\0'),
       "70000x3"},
      {"gif, flags F7 and a 768-byte table", GetGIFSize, Gif(0xF7, 768, ""), "300x200"},
      {"gif, 2C inside an extension", GetGIFSize,
       Gif(0x80, 6,
           std::string("\x21\xFE\x03,,,\x02,,\x00", 10) +
               std::string("\x21\xF9\x04\x01\x2C\x2C\x00\x00", 8)),
       "300x200"},
      {"bmp, top-down", GetBMPSize,
       "BM" + Le32(54) + Le32(0) + Le32(54) + Le32(40) + Le32(70) +
           Le32(static_cast<std::uint32_t>(-100)),
       "70x100"},
      {"tiff, big-endian with SHORT and LONG values", GetTifSize,
       "MM" + Be16(42) + Be32(8) + Be16(2) + Be16(256) + Be16(3) + Be32(1) + Be16(300) + Be16(0) +
           Be16(257) + Be16(4) + Be32(1) + Be32(70000),
       "300x70000"},
      {"tiff, little-endian SHORT", GetTifSize,
       "II" + Le16(42) + Le32(8) + Le16(2) + Le16(257) + Le16(3) + Le32(1) + Le16(20) + Le16(9) +
           Le16(256) + Le16(3) + Le32(1) + Le16(30) + Le16(9),
       "30x20"},
      {"tiff, no height", GetTifSize,
       "II" + Le16(42) + Le32(8) + Le16(1) + Le16(256) + Le16(3) + Le32(1) + Le32(30), "0x0"},
      {"icon, 16, 48 and 256", GetICOSize,
       Le16(0) + Le16(1) + Le16(3) + "\x10\x10" + std::string(14, '\0') + "\x30\x30" +
           std::string(14, '\0') + std::string(16, '\0'),
       "48x48"},
      {"icon, reserved field set", GetICOSize, Le16(1) + Le16(1) + Le16(1) + "\x10\x10", "0x0"},
      {"not a gif", GetGIFSize, "GIX89a" + std::string(20, '\0'), "0x0"},
      {"not a bmp", GetBMPSize, "BX" + std::string(30, '\0'), ""},
      {"not a png", GetPNGSize, std::string(30, 'x'), ""},
      {"not a jpeg", GetJPGSize, std::string(30, 'x'), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SizeOf(c.reader, Write("crafted", c.bytes)), c.size);
  }
}

TEST_F(HeaderReaders, CutOffFilesGiveNoSizeAndMissingFilesRaiseOnlyWhereTheyShould) {
  struct Case {
    const char* file;
    THeaderSizeReader reader;
    std::size_t complete;  // bytes from which the size can be read
    std::string size;
    std::string none;  // what a reader gives for a cut-off file
  } const cases[] = {
      {"sample.jpg", GetJPGSize, 0, "40x30", ""},
      {"sample.png", GetPNGSize, 24, "40x30", ""},
      {"sample.gif", GetGIFSize, 0, "40x30", "0x0"},
      {"sample-24.bmp", GetBMPSize, 26, "40x30", ""},
      {"sample-be.tif", GetTifSize, 0, "40x30", "0x0"},
      {"icon.ico", GetICOSize, 0, "48x48", "0x0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string bytes = test::PictureFixture(c.file);
    // Every length from 0 to 63 is tried, then every 97th (64, 161, 258 and so on). The loop stops
    // below bytes.size(), so the whole file is left to the fixture test.
    for (std::size_t cut = 0; cut < bytes.size(); cut += cut < 64 ? 1 : 97) {
      SCOPED_TRACE(cut);
      const std::string size = SizeOf(c.reader, Write("cut", bytes.substr(0, cut)));
      // PNG needs 8 signature + 4 length + 4 type + 4 width + 4 height = 24 bytes. BMP needs 14
      // file-header + 4 header-size + 4 width + 4 height = 26 bytes. A zero asserts no such bound.
      if (c.complete != 0 && cut >= c.complete) {
        EXPECT_EQ(size, c.size);
      } else if (cut < 8) {
        EXPECT_EQ(size, c.none);
      } else {
        // Between those bounds either outcome passes, but never a wrong size.
        EXPECT_TRUE(size == c.none || size == c.size) << size;
      }
    }
  }
  const std::string missing = folder.Path() + "/missing";
  // Only these three readers raise EFOpenError for a file that does not exist; the others return
  // quietly below.
  for (THeaderSizeReader raising : {GetJPGSize, GetPNGSize, GetTifSize}) {
    std::uint32_t w = 0;
    std::uint32_t h = 0;
    EXPECT_THROW(raising(missing, w, h), EFOpenError);
  }
  // GIF and ICO zero both outputs for a missing file while BMP leaves them untouched, the same
  // split as for cut-off files.
  EXPECT_EQ(SizeOf(GetGIFSize, missing), "0x0");
  EXPECT_EQ(SizeOf(GetICOSize, missing), "0x0");
  EXPECT_EQ(SizeOf(GetBMPSize, missing), "");
  // The GIF reader treats an empty path like a missing file.
  EXPECT_EQ(SizeOf(GetGIFSize, ""), "0x0");
}

}  // namespace
}  // namespace nephora
