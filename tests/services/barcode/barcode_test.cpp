// Barcode and QR code images: the image addresses the options give, the numeric
// symbologies' values, and the picture downloads against a fake of the image service over
// plain HTTP, which write the file only from a whole 2xx reply.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "platform/system/Files.h"
#include "platform/objects/TypInfo.h"
#include "services/barcode/CloudBarcode.h"
#include "support/FakePresets.h"
#include "support/FakeService.h"
#include "support/TempFolder.h"

namespace nephora::barcode {
namespace {

using test::BarcodePreset;
using test::FakeReply;

// Reads the whole file in binary mode, so embedded zero bytes come back and a picture compares
// byte for byte with what was served.
std::string BarcodeFileText(const std::string& FileName) {
  std::stringstream text;
  text << std::ifstream(FileName, std::ios::binary).rdbuf();
  return text.str();
}

TEST(BarcodeAddress, OptionsAndValuesMakeTheAddress) {
  auto barcode = MakeComponent<TWexBarcode>();
  TBarcodeOptions& options = *barcode->BarcodeOptions();
  options.SetWidth(0);  // ignored: keeps 250
  // A negative height is refused the same way as the zero width, so the default of 100 stays.
  options.SetHeight(-3);
  EXPECT_EQ(options.Width(), 250);
  EXPECT_EQ(options.Height(), 100);

  const std::string base = "http://barcodes4.me/barcode/";
  // Each row pairs a value with a symbology and the address it must give, or an empty string when
  // it is refused. The numeric kinds take plain digits only: C128c refuses letters and the
  // 11-digit value, and i2of5 takes 2147483647 but not 2147483648, one more. Both refuse a sign, a
  // leading "$" or a leading space. C39 and C128b take any text, and space, slash and question
  // mark are percent-encoded in the path.
  struct Case {
    const char* value;
    TBarcodeType type;
    std::string address;  // empty: not acceptable
  } const cases[] = {
      {"123456", btC128c, base + "C128c/123456.PNG?width=250&height=100&IsTextDrawn=1"},
      {"2147483647", bti2of5, base + "i2of5/2147483647.PNG?width=250&height=100&IsTextDrawn=1"},
      {"12ab34", btC128c, ""},
      {"12345678901", btC128c, ""},
      {"2147483648", bti2of5, ""},
      {"-12", btC128c, ""},
      {"+12", bti2of5, ""},
      {"$1F", btC128c, ""},
      {" 12", btC128c, ""},
      {"", btC39, ""},
      {"12ab34", btC39, base + "C39/12ab34.PNG?width=250&height=100&IsTextDrawn=1"},
      {"A b/c?d", btC128b, base + "C128b/A%20b%2Fc%3Fd.PNG?width=250&height=100&IsTextDrawn=1"},
  };
  for (const Case& c : cases) {
    // Tags each failure with the value being tried, since every row runs through the same two
    // lines.
    SCOPED_TRACE(c.value);
    EXPECT_EQ(barcode->GetBarcodeURL(c.value, c.type), c.address);
  }

  // Only flags that are switched on appear in the query: clearing ShowText drops IsTextDrawn,
  // while border and reverse each add their own flag. ImageType decides the extension, here GIF.
  options.SetWidth(300);
  options.SetHeight(80);
  options.ShowText = false;
  options.ShowBorder = true;
  options.ReverseColor = true;
  barcode->ImageType = biGIF;
  EXPECT_EQ(barcode->GetBarcodeURL("X1", btC128a),
            base + "C128a/X1.GIF?width=300&height=80&IsBorderDrawn=1&IsReverseColor=1");
}

// The QR value goes into the query percent-encoded ("&" becomes %26, space %20), and an empty
// value still gives an address. The defaults give size=5 and ecclevel=3; qs210 and qeLow give
// size=10 and ecclevel=0.
TEST(BarcodeAddress, QRcodeAddressCarriesSizeAndLevel) {
  auto barcode = MakeComponent<TWexBarcode>();
  EXPECT_EQ(barcode->GetQRcodeURL("a&b c"),
            "http://barcodes4.me/barcode/qr/qr.PNG?value=a%26b%20c&size=5&ecclevel=3");
  EXPECT_EQ(barcode->GetQRcodeURL(""),
            "http://barcodes4.me/barcode/qr/qr.PNG?value=&size=5&ecclevel=3");
  barcode->QRcodeOptions()->Size = qs210;
  barcode->QRcodeOptions()->ECCLevel = qeLow;
  barcode->ImageType = biJPG;
  EXPECT_EQ(barcode->GetQRcodeURL("x"),
            "http://barcodes4.me/barcode/qr/qr.JPG?value=x&size=10&ecclevel=0");
}

// Only a whole 2xx reply with a picture replaces the file; an error page leaves it.
TEST(BarcodeDownload, OnlyAPictureReplyWritesTheFile) {
  test::FakeService fake(BarcodePreset::Options());
  const test::TempFolder folder("barcode");
  auto barcode = MakeComponent<TWexBarcode>();
  // Built with an explicit length of 16 so the zero bytes inside are kept; a plain C-string
  // constructor would stop at the first one.
  const std::string png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
  const std::string file = folder.Path("code.png");

  // The route matches the path alone, while the recorded target also carries the query that the
  // options added.
  fake.On("GET", "/barcode/C39/AB12.PNG").Reply(FakeReply::Text(200, png, "image/png"));
  EXPECT_TRUE(barcode->GetBarcode("AB12", file, btC39));
  EXPECT_EQ(BarcodeFileText(file), png);
  EXPECT_EQ(fake.Requests().back().Target,
            "/barcode/C39/AB12.PNG?width=250&height=100&IsTextDrawn=1");

  // The 404 HTML page makes GetQRcode return false, and the file still holds the earlier picture.
  fake.On("GET", "/barcode/qr/qr.PNG").Reply(FakeReply::Text(404, "<html>Not found</html>", "text/html"));
  EXPECT_FALSE(barcode->GetQRcode("hello", file));
  EXPECT_EQ(BarcodeFileText(file), png);
  EXPECT_EQ(fake.Requests().back().Target, "/barcode/qr/qr.PNG?value=hello&size=5&ecclevel=3");

  fake.On("GET", "/barcode/qr/qr.PNG").Reply(FakeReply::Text(200, "QR!", "image/png"));
  const std::string qr = folder.Path("qr.png");
  EXPECT_TRUE(barcode->GetQRcode("hello", qr));
  EXPECT_EQ(BarcodeFileText(qr), "QR!");

  // No file name, or no acceptable value: nothing is asked.
  const std::size_t asked = fake.RequestCount();
  // The two empty file names are refused before any request. C128c refuses "AB12" because it has
  // letters, so none.png is never created.
  EXPECT_FALSE(barcode->GetBarcode("AB12", "", btC39));
  EXPECT_FALSE(barcode->GetQRcode("hello", ""));
  EXPECT_FALSE(barcode->GetBarcode("AB12", folder.Path("none.png"), btC128c));
  EXPECT_FALSE(FileExists(folder.Path("none.png")));
  EXPECT_EQ(fake.RequestCount(), asked);
}

// Defaults that the address tests rely on: PNG, QR size qs105 with high ECC, and shown text.
TEST(BarcodeComponent, Defaults) {
  auto fresh = MakeComponent<TWexBarcode>();
  EXPECT_EQ(fresh->ImageType, biPNG);
  EXPECT_EQ(fresh->QRcodeOptions()->Size, qs105);
  EXPECT_EQ(fresh->QRcodeOptions()->ECCLevel, qeHigh);
  EXPECT_TRUE(fresh->BarcodeOptions()->ShowText);
  EXPECT_EQ(fresh->Version(), "1.0.0.1");
}

}  // namespace
}  // namespace nephora::barcode
