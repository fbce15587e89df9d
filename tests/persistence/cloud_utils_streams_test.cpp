/*
 * Exercises the TCloudUtils routines that move bytes between streams, text encodings and pictures,
 * and the ones that find resources and platform folders. The codec tests put bytes in
 * TStringStream buffers and check standard Base64, URL-safe Base64 and hexadecimal text in both
 * directions. The picture tests load fixture files through TCloudBitmap and check signature
 * recognition, graphic class lookup, JPEG conversion (read back with ImageMagick's identify) and
 * downloads served by a FakeService. DataFile and PictureOf read every fixture from below
 * NEPHORA_TEST_DATA.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "persistence/CloudTypes.h"
#include "persistence/CloudUtils.h"
#include "platform/drawing/Colors.h"
#include "platform/drawing/Images.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/Streams.h"
#include "platform/system/Files.h"
#include "support/FakeService.h"
#include "support/PythonScript.h"
#include "support/TempFolder.h"

namespace nephora::test {
// The resource module that the CloudResources test searches, both by name and by numeric ID.
extern const TResourceModule PersistenceTestResources;
}

namespace nephora {
namespace {

using U = TCloudUtils;

// Returns the whole file as one byte string. The path is relative to the test data folder.
std::string DataFile(const std::string& Path) {
  return ReadFileBytes(std::string(NEPHORA_TEST_DATA) + "/" + Path);
}

// The picture is built from bytes in memory with no file name, so its graphic class can only come
// from the content.
std::unique_ptr<TCloudBitmap> PictureOf(const std::string& Path) {
  TStringStream bytes(DataFile(Path));
  return TCloudBitmap::CreateFromStream(bytes);
}

// Each row is checked six ways: encoded to standard Base64, to URL-safe Base64 (with - and _ in
// place of + and /, and no padding) and to upper-case hex, and each of those decoded back to the
// same bytes.
TEST(CloudStreamCodecs, Base64AndHex) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string base64;
    std::string base64Url;
    std::string hex;
  } const cases[] = {
      {"ab?", "ab?", "YWI/", "YWI_", "61623F"},
      {"one byte", "a", "YQ==", "YQ", "61"},
      {"bytes 0, 171, 255", std::string("\0\xAB\xFF", 3), "AKv/", "AKv_", "00ABFF"},
      {"+ in the alphabet", "\xFB\xEF", "++8=", "--8", "FBEF"},
      {"empty", "", "", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TStringStream stream(c.bytes);
    stream.Seek(0, soEnd);  // the codecs read the whole stream from its start
    EXPECT_EQ(U::SaveStreamToBase64(stream, false), c.base64);
    EXPECT_EQ(U::SaveStreamToBase64(stream, true), c.base64Url);
    EXPECT_EQ(U::SaveStreamToHexStr(stream), c.hex);
    EXPECT_EQ(U::Decode64ToBytes(c.base64, false), c.bytes);
    EXPECT_EQ(U::Decode64ToBytes(c.base64Url, true), c.bytes);
    EXPECT_EQ(U::HexStrToBytes(c.hex), c.bytes);
  }
  // All 256 byte values round-trip through the URL-safe form and through hex. The stream is not
  // rewound between the two encodes, so each encoder must read from the stream's start and not
  // from its position.
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  TStringStream every(all);
  EXPECT_EQ(U::Decode64ToBytes(U::SaveStreamToBase64(every, true), true), all);
  EXPECT_EQ(U::HexStrToBytes(U::SaveStreamToHexStr(every)), all);
  // Lower-case hex digits decode too.
  EXPECT_EQ(U::HexStrToBytes("0a0B"), "\x0A\x0B");
}

// LoadStreamFromHexStr writes at the current position. In "xyz" at position 1, the bytes 00 and AB
// overwrite y and z, which leaves size 3 and position 3.
TEST(CloudStreamCodecs, LoadersWriteAtThePositionAndRefuseBadHex) {
  TStringStream stream("xyz");
  stream.SetPosition(1);
  U::LoadStreamFromHexStr("00ABF", stream);  // the final odd digit is ignored
  EXPECT_EQ(stream.Size(), 3);
  EXPECT_EQ(stream.Position(), 3);
  EXPECT_EQ(std::string(stream.Memory(), 3), std::string("x\0\xAB", 3));

  // The Base64 loader also writes at the position. Here that is the end, so "12" followed by the
  // decoded "a" gives "12a".
  TStringStream base64("12");
  base64.Seek(0, soEnd);
  U::LoadStreamFromBase64("YQ", base64, true);
  EXPECT_EQ(std::string(base64.Memory(), 3), "12a");

  struct Case {
    const char* text;
  } const bad[] = {{"0"}, {"0A0"}, {"0G"}, {"zz"}, {"0A 0"}, {"\xC3\xA9"}};
  for (const auto& c : bad) {
    SCOPED_TRACE(c.text);
    EXPECT_THROW(U::HexStrToBytes(c.text), EConvertError);
  }
  TMemoryStream untouched;
  EXPECT_THROW(U::LoadStreamFromHexStr("00GG", untouched), EConvertError);
  EXPECT_EQ(untouched.Size(), 0);  // nothing written before the bad pair either
}

// Each sample sits in a stream positioned halfway through. With reset true, the signature is read
// from offset 0 and the position is restored afterwards. Rows that match nothing, or that are
// shorter than a signature, give an empty string.
TEST(CloudPictureRecognition, GetImageTypeOverEveryRow) {
  struct Case {
    std::string bytes;
    const char* type;
  } const cases[] = {
      {"GIF89a", ".gif"},
      {"BM\x36\x0E", ".bmp"},
      {"\x89PNG\r\n", ".png"},
      {std::string("II*\0", 4), ".tiff"},
      {std::string("MM\0*", 4), ".tiff"},
      {"\xFF\xD8\xFF\xE0", ".jpg"},
      {"\xFF\xD8\xFF\xE1", ".jpg"},
      {"\xFF\xD8\xFF\xDB", ".jpg"},
      {"\xFF\xD8\xFF\xEE", ""},
      {"8BPS", ".psd"},
      {"RIFF....WEBP", ".webp"},
      {std::string("\0\0\1\0", 4), ".unknown"},
      {std::string("\0\0\0\0", 4), ".empty"},
      {"<svg", ""},
      {"GIF", ""},  // three bytes: too short
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type + (" " + c.bytes));
    TStringStream stream(c.bytes);
    stream.SetPosition(static_cast<std::int64_t>(c.bytes.size()) / 2);
    const std::int64_t before = stream.Position();
    EXPECT_EQ(U::GetImageType(stream, true), c.type);
    EXPECT_EQ(stream.Position(), before);
  }
  // Without the reset the bytes at the position count.
  TStringStream offset("xxGIF8");
  offset.SetPosition(2);
  EXPECT_EQ(U::GetImageType(offset, false), ".gif");
  EXPECT_EQ(offset.Position(), 2);
  // With the reset, the bytes from offset 0 start "xxGI", which matches no signature.
  EXPECT_EQ(U::GetImageType(offset, true), "");
  // The overload that takes a picture pointer gives .tiff for the big-endian TIFF fixture, and an
  // empty string for null.
  EXPECT_EQ(U::GetImageType(PictureOf("pictures/sample-be.tif").get(), false), ".tiff");
  EXPECT_EQ(U::GetImageType(static_cast<const TCloudBitmap*>(nullptr), true), "");
}

// FindGraphicClass takes a buffer and a length, sets the class pointer and returns whether a class
// matched. The enhanced metafile sample is 44 bytes long, with 1 at byte 0 and the text " EMF" at
// bytes 40 to 43, so a match needs all 44 bytes.
TEST(CloudPictureRecognition, FindGraphicClassBySignature) {
  std::string emf(44, '\0');
  emf[0] = 1;
  emf.replace(40, 4, " EMF");
  struct Case {
    const char* name;
    std::string bytes;
    const char* graphicClass;
  } const cases[] = {
      {"little-endian TIFF", std::string("II*\0", 4), "TWICImage"},
      {"bitmap", "BM", "TBitmap"},
      {"big-endian TIFF", std::string("MM\0*", 4), "TWICImage"},
      {"JPEG", "\xFF\xD8", "TJPEGImage"},
      {"PNG", "\x89PNG\r\n\x1A\n", "TPngImage"},
      {"placeable metafile", "\xD7\xCD\xC6\x9A", "TMetafile"},
      {"enhanced metafile", emf, "TMetafile"},
      {"GIF", "GIF", "TGIFImage"},
      {"icon", std::string("\0\0\1\0", 4), "TIcon"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TGraphicClass* cls = nullptr;
    ASSERT_TRUE(
        U::FindGraphicClass(c.bytes.data(), static_cast<std::int64_t>(c.bytes.size()), cls));
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(cls->Name, c.graphicClass);
    EXPECT_EQ(cls, GraphicClassByName(c.graphicClass));  // the registered class itself
    // One byte too short: no class.
    EXPECT_FALSE(
        U::FindGraphicClass(c.bytes.data(), static_cast<std::int64_t>(c.bytes.size()) - 1, cls));
    EXPECT_EQ(cls, nullptr);
  }
  struct Refused {
    const char* name;
    std::string bytes;
  } const refused[] = {
      {"II without 42", std::string("II+\0", 4)},
      {"MM without 42", std::string("MM\0+", 4)},
      {"text", "<svg>"},
      {"empty", ""},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.name);
    // The pointer starts at a real class, so the check shows that a failed search sets it back to
    // null.
    const TGraphicClass* cls = GraphicClassByName("TBitmap");
    EXPECT_FALSE(
        U::FindGraphicClass(r.bytes.data(), static_cast<std::int64_t>(r.bytes.size()), cls));
    EXPECT_EQ(cls, nullptr);
  }
  const std::string gif = DataFile("pictures/sample.gif");
  const TGraphicClass* cls = nullptr;
  // A zero length or a null buffer is refused even where the bytes would match.
  EXPECT_FALSE(U::FindGraphicClass(gif.data(), 0, cls));
  EXPECT_FALSE(U::FindGraphicClass(nullptr, 10, cls));
}

// Saving a loaded picture gives the file's own bytes, so the picture's Base64 and hex equal those
// of the PNG stream. pngStream is not rewound between the two calls.
TEST(CloudPictureCodecs, RoundTripsAndRefusals) {
  const std::string png = DataFile("pictures/sample.png");
  const auto picture = PictureOf("pictures/sample.png");
  const std::string base64 = U::SaveBitmapToBase64(picture.get(), false);
  TStringStream pngStream(png);
  EXPECT_EQ(base64, U::SaveStreamToBase64(pngStream, false));  // the file's own bytes
  EXPECT_EQ(U::SaveBitmapToHexStr(picture.get()), U::SaveStreamToHexStr(pngStream));

  // CreateBitmapFromBase64 accepts a data URL prefix in front of the Base64 text.
  const auto fromDataUrl = U::CreateBitmapFromBase64("data:image/png;base64," + base64, false);
  ASSERT_NE(fromDataUrl->Graphic(), nullptr);
  EXPECT_EQ(fromDataUrl->Graphic()->ClassName(), "TPngImage");
  EXPECT_EQ(fromDataUrl->Graphic()->Bytes(), png);
  const auto fromUrlForm =
      U::CreateBitmapFromBase64(U::SaveBitmapToBase64(picture.get(), true), true);
  EXPECT_EQ(fromUrlForm->Graphic()->Bytes(), png);

  const auto fromHex = U::CreateBitmapFromHexStr(U::SaveBitmapToHexStr(picture.get()));
  ASSERT_NE(fromHex->Graphic(), nullptr);
  EXPECT_EQ(fromHex->Graphic()->Bytes(), png);
  // Hex of a little-endian TIFF produces a TWICImage, the class that FindGraphicClass picks for
  // both TIFF byte orders.
  const auto tiff = U::CreateBitmapFromHexStr(HexEncode(DataFile("pictures/sample-le.tif")));
  ASSERT_NE(tiff->Graphic(), nullptr);
  EXPECT_EQ(tiff->Graphic()->ClassName(), "TWICImage");

  // A data URL in hexadecimal, and bytes no class claims, leave the picture as it was.
  TCloudBitmap kept;
  U::LoadBitmapFromHexStr(HexEncode("data:image/png;base64," + base64), kept);
  EXPECT_EQ(kept.Graphic(), nullptr);
  // The PNG is loaded between the two refusals, so the second refusal shows that an existing
  // graphic is kept and not cleared.
  U::LoadBitmapFromHexStr(U::SaveBitmapToHexStr(picture.get()), kept);
  U::LoadBitmapFromHexStr(HexEncode("plain text"), kept);
  ASSERT_NE(kept.Graphic(), nullptr);
  EXPECT_EQ(kept.Graphic()->Bytes(), png);
  // A non-hex pair raises EConvertError instead of being passed over like unrecognised bytes.
  EXPECT_THROW(U::LoadBitmapFromHexStr("89PX", kept), EConvertError);

  TPicture plain;
  // Base64 is stricter: bytes that no class claims raise EInvalidGraphic. Saving an empty picture,
  // or null, gives an empty string.
  EXPECT_THROW(U::LoadBitmapFromBase64("cGxhaW4gdGV4dA==", plain, false), EInvalidGraphic);
  EXPECT_EQ(U::SaveBitmapToBase64(&plain, false), "");
  EXPECT_EQ(U::SaveBitmapToBase64(nullptr, false), "");
  EXPECT_EQ(U::SaveBitmapToHexStr(nullptr), "");
}

// ImageMagick's reading of a JPEG: "FORMAT WIDTH HEIGHT" and the colour of two pixels.
std::string IdentifyJpeg(const std::string& FileName, int X1, int Y1, int X2, int Y2) {
  // p{x,y}.c is a channel value from 0 to 1. It is scaled to 255 and rounded by adding 0.5 before
  // int, so 0.5 gives int(128.0) = 128.
  const auto channel = [](int x, int y, char c) {
    return "%[fx:int(255*p{" + std::to_string(x) + "," + std::to_string(y) + "}." + c + "+0.5)]";
  };
  const auto pixel = [&](int x, int y) {
    return channel(x, y, 'r') + "," + channel(x, y, 'g') + "," + channel(x, y, 'b');
  };
  int status = -1;
  // The output is the format name, the width, the height and two R,G,B triples, all separated by
  // spaces. The conversion test splits it on those spaces.
  return test::RunBounded(
      {"identify", "-format", "%m %w %h " + pixel(X1, Y1) + " " + pixel(X2, Y2), FileName}, status);
}

// "R,G,B" within 24 of each channel.
bool NearColour(const std::string& Text, int R, int G, int B) {
  int r = -1, g = -1, b = -1;
  // Any parse failure returns false, so a missing or malformed triple fails the colour check.
  if (std::sscanf(Text.c_str(), "%d,%d,%d", &r, &g, &b) != 3) return false;
  return std::abs(r - R) <= 24 && std::abs(g - G) <= 24 && std::abs(b - B) <= 24;
}

// Each row converts a fixture to JPEG over a background colour and reads two pixels back. With the
// alpha fixtures, the right pixel is transparent in the source, so it shows the background, and
// clNone leaves it white. The -1 row uses an opaque GIF and expects its own colours.
TEST(CloudPictureConversion, ToJPEGOverABackground) {
  struct Case {
    const char* fixture;
    TColor background;
    const char* size;
    int x1, y1;
    int r1, g1, b1;
    int x2, y2;
    int r2, g2, b2;
  } const cases[] = {
      // opaque red left, transparent right: the background shows
      {"pictures/alpha.png", clBlue, "16 16", 2, 8, 255, 0, 0, 12, 8, 0, 0, 255},
      {"toolbox/alpha.gif", clLime, "16 16", 2, 8, 255, 0, 0, 12, 8, 0, 255, 0},
      {"toolbox/alpha.gif", clNone, "16 16", 2, 8, 255, 0, 0, 12, 8, 255, 255, 255},
      {"pictures/sample-24.bmp", clBlack, "40 30", 5, 5, 255, 0, 0, 35, 25, 255, 255, 255},
      {"pictures/sample.gif", -1, "40 30", 30, 5, 0, 255, 0, 5, 25, 0, 0, 255},
  };
  const test::TempFolder folder("jpeg");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixture);
    const auto picture = PictureOf(c.fixture);
    const std::unique_ptr<TMemoryStream> jpeg =
        U::ConvertBitmapToJPEGStream(*picture, 0.9f, c.background);
    ASSERT_NE(jpeg, nullptr);
    EXPECT_EQ(jpeg->Position(), 0);  // every result starts at its first byte
    EXPECT_EQ(U::GetImageType(*jpeg, false), ".jpg");
    const std::string file = folder.Path("out.jpg");
    jpeg->SaveToFile(file);
    const std::string seen = IdentifyJpeg(file, c.x1, c.y1, c.x2, c.y2);
    SCOPED_TRACE(seen);
    // The output must begin with "JPEG", the expected size and a space. The pixel triples start
    // after the space that follows the height. For "16 16" that space is at 5 + 5 = 10.
    ASSERT_EQ(seen.rfind(std::string("JPEG ") + c.size + " ", 0), 0u);
    const std::string pixels = seen.substr(seen.find(' ', 5 + std::string(c.size).size()) + 1);
    const std::string first = pixels.substr(0, pixels.find(' '));
    const std::string second = pixels.substr(pixels.find(' ') + 1);
    EXPECT_TRUE(NearColour(first, c.r1, c.g1, c.b1));
    EXPECT_TRUE(NearColour(second, c.r2, c.g2, c.b2));
  }
}

TEST(CloudPictureConversion, AJPEGIsCopiedAndTheQualityIsChecked) {
  const auto jpeg = PictureOf("pictures/sample.jpg");
  const auto copy = U::ConvertBitmapToJPEGStream(*jpeg, 0.5f, clWhite);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Position(), 0);
  EXPECT_EQ(ReadAll(*copy), DataFile("pictures/sample.jpg"));

  const auto png = PictureOf("pictures/sample.png");
  for (float quality : {0.0f, 1.01f, -0.5f}) {
    SCOPED_TRACE(quality);
    EXPECT_THROW(U::ConvertBitmapToJPEGStream(*png, quality, clWhite), ERangeError);
  }
  EXPECT_NE(U::ConvertBitmapToJPEGStream(*png, 0.01f, clWhite), nullptr);
  EXPECT_NE(U::ConvertBitmapToJPEGStream(*png, 1.0f, clWhite), nullptr);
  EXPECT_EQ(U::ConvertBitmapToJPEGStream(TPicture(), 0.9f, clWhite), nullptr);
}

// The fake service answers for images.fake.test, and png holds the fixture bytes that the image
// replies carry.
class CloudImageDownload : public ::testing::Test {
 protected:
  test::FakeService fake{test::FakeService::Options{{"images.fake.test"}}};
  const std::string png = DataFile("pictures/sample.png");
};

// Redirects are followed. HTML and 404 replies give an empty stream, not an exception. An
// upper-case HTTPS scheme is still downloaded.
TEST_F(CloudImageDownload, RepliesAndFailures) {
  test::FakeReply image = test::FakeReply::Text(200, png, "image/png");
  fake.On("GET", "/a.png").Reply(image).Repeat();
  fake.On("GET", "/moved").Reply(test::FakeReply::Redirect(302, "/a.png"));
  fake.On("GET", "/page").Reply(test::FakeReply::Text(200, "<html></html>", "text/html"));
  fake.On("GET", "/missing").Reply(test::FakeReply::Text(404, "<html>gone</html>", "text/html"));
  // cut is the image reply with CloseAfter set to 20, and DownloadImage refuses it.
  test::FakeReply cut = image;
  cut.CloseAfter = 20;
  fake.On("GET", "/cut.png").Reply(cut);
  // A redirect that leads to a file URL is refused, the same as a file URL given directly.
  fake.On("GET", "/to-file").Reply(test::FakeReply::Redirect(302, "file:///etc/passwd"));

  struct Case {
    std::string url;
    std::string body;  // what the stream holds
  } const cases[] = {
      {fake.Url("/a.png"), png},  {fake.Url("/moved"), png},  // the redirect is followed
      {fake.Url("/page"), ""},                                // not an image
      {fake.Url("/missing"), ""}, {"HTTPS://images.fake.test/a.png", png},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    const auto stream = U::DownloadImage(c.url);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->Position(), stream->Size());  // left at its end
    stream->SetPosition(0);
    EXPECT_EQ(ReadAll(*stream), c.body);
  }
  // Each refusal raises an Exception whose message is "Cannot open URL " followed by the URL
  // exactly as it was passed.
  const std::string refused[] = {fake.Url("/cut.png"), fake.Url("/to-file"), "file:///etc/passwd",
                                 "ftp://images.fake.test/a.png", "images.fake.test/a.png"};
  for (const auto& url : refused) {
    SCOPED_TRACE(url);
    try {
      U::DownloadImage(url);
      ADD_FAILURE() << "downloaded";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), "Cannot open URL " + url);
    }
  }
  const test::RecordedRequest first = fake.Request(0);
  EXPECT_EQ(first.RequestLine, "GET /a.png HTTP/1.1");
  EXPECT_EQ(first.Header("User-Agent"), "TCloudUtils");
  EXPECT_TRUE(first.Body.empty());
  // The eight requests are a.png, moved and the a.png it redirects to, page, missing, the HTTPS
  // a.png, cut.png and to-file. The file, ftp and scheme-less URLs never reach the server.
  EXPECT_EQ(fake.RequestCount(), 8u);  // nothing for the other schemes
}

// CreateFromURL downloads when the scheme is http or https in any letter case, and otherwise opens
// the text as a local path. A path that does not exist raises EFOpenError.
TEST_F(CloudImageDownload, LoadFromURLDownloadsAnyHTTPSpellingAndLoadsAnythingElseAsAFile) {
  fake.On("GET", "/a.png").Reply(test::FakeReply::Text(200, png, "image/png")).Repeat();
  fake.On("GET", "/page").Reply(test::FakeReply::Text(200, "<p>no</p>", "text/html"));
  for (const std::string& url : {fake.Url("/a.png"), std::string("HTTPS://images.fake.test/a.png"),
                                 std::string("hTtPs://images.fake.test/a.png")}) {
    SCOPED_TRACE(url);
    const auto picture = TCloudBitmap::CreateFromURL(url);
    ASSERT_NE(picture->Graphic(), nullptr);
    EXPECT_EQ(picture->Graphic()->Bytes(), png);
  }
  const auto file =
      TCloudBitmap::CreateFromURL(std::string(NEPHORA_TEST_DATA) + "/pictures/sample.gif");
  ASSERT_NE(file->Graphic(), nullptr);
  EXPECT_EQ(file->Graphic()->ClassName(), "TGIFImage");
  // A reply that is no image leaves the picture as it was.
  file->LoadFromURL(fake.Url("/page"));
  EXPECT_EQ(file->Graphic()->ClassName(), "TGIFImage");
  EXPECT_THROW(file->LoadFromURL("/no/such/file.png"), EFOpenError);
}

// A name made only of digits is taken as a numeric ID, so "12" finds nothing by name while
// CreateFromID finds the GIF stored under 12.
TEST(CloudResources, ByNameInAModule) {
  const HINST tests = &test::PersistenceTestResources;
  // GetHInstance returns the same module handle as HInstance().
  EXPECT_EQ(U::GetHInstance(), HInstance());
  const auto stream = U::GetResourceStream("sample_png", tests);
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(ReadAll(*stream), DataFile("pictures/sample.png"));
  EXPECT_EQ(U::GetResourceStream("NOPE", tests), nullptr);
  EXPECT_EQ(U::GetResourceStream("SAMPLE_PNG"), nullptr);  // the library's module has none
  EXPECT_EQ(U::GetResourceStream("12", tests), nullptr);   // numbers are looked up as numbers
  const auto gif = TResourceStream::CreateFromID(tests, 12);
  EXPECT_EQ(ReadAll(*gif), DataFile("pictures/sample.gif"));

  const auto picture = TCloudBitmap::CreateFromResource("SAMPLE_PNG", tests);
  ASSERT_NE(picture->Graphic(), nullptr);
  EXPECT_EQ(picture->Graphic()->ClassName(), "TPngImage");
  picture->LoadFromResource("NOPE", tests);  // nothing happens
  EXPECT_EQ(picture->Graphic()->ClassName(), "TPngImage");
  // With no module given, the library's own module is searched. It holds no SAMPLE_PNG, so the
  // picture stays without a graphic.
  EXPECT_EQ(TCloudBitmap::CreateFromResource("SAMPLE_PNG")->Graphic(), nullptr);
}

// GetTempPath follows TMPDIR and adds a trailing slash, while GetDocumentsPath follows
// XDG_DOCUMENTS_DIR and drops the slash. Each ScopedEnv lasts only for its braces. GetAppPath is
// the test executable's folder, with a slash at the end.
TEST(CloudPaths, FoldersOfThePlatform) {
  const test::TempFolder folder("paths");
  {
    const test::ScopedEnv tmp("TMPDIR", folder.Path().c_str());
    EXPECT_EQ(U::GetTempPath(), folder.Path() + "/");
  }
  {
    const test::ScopedEnv docs("XDG_DOCUMENTS_DIR", (folder.Path() + "/docs/").c_str());
    EXPECT_EQ(U::GetDocumentsPath(), folder.Path() + "/docs");
  }
  const std::string app = U::GetAppPath();
  ASSERT_FALSE(app.empty());
  EXPECT_EQ(app.back(), '/');
  EXPECT_TRUE(FileExists(app + "test_persistence"));
}

}  // namespace
}  // namespace nephora
