/*
 * Builds request addresses for a web barcode image service and downloads the pictures into files.
 * GetBarcodeURL and GetQRcodeURL join BaseURL, the type and image texts, the URL-encoded value and
 * the option values. GetBarcode and GetQRcode hand that address to DownloadPicture, which fetches
 * it with HttpsGetFile. The two option objects are owned by the component and change only by
 * copying through Assign.
 */
#include "services/barcode/CloudCustomBarcode.h"

#include <limits>

#include "core/convert/CloudEncoders.h"
#include "platform/objects/SysUtils.h"
#include "platform/system/Files.h"

namespace nephora::barcode {

namespace {

// Decimal digits only, within a 32-bit signed integer (no sign, blank or hexadecimal prefix).
bool IsBarcodeNumber(const std::string& Value) {
  // Ten digits at most keep the number below 10^10, so the int64 loop cannot overflow;
  // "2147483648" passes this length check but fails the final one.
  if (Value.empty() || Value.size() > 10) return false;
  std::int64_t number = 0;
  for (const char c : Value) {
    if (c < '0' || c > '9') return false;
    number = number * 10 + (c - '0');
  }
  return number <= std::numeric_limits<std::int32_t>::max();
}

}  // namespace

const char* BarcodeTypeText(TBarcodeType Type) noexcept {
  switch (Type) {
    case btC39:
      return "C39";
    case btC128a:
      return "C128a";
    case btC128b:
      return "C128b";
    case btC128c:
      return "C128c";
    case bti2of5:
      return "i2of5";
  }
  // Fallback for a value outside the enum.
  return "C39";
}

const char* BarcodeImageTypeText(TBarcodeImageType Type) noexcept {
  switch (Type) {
    case biGIF:
      return "GIF";
    case biJPG:
      return "JPG";
    case biPNG:
      return "PNG";
  }
  return "PNG";
}

void TBarcodeOptions::SetHeight(std::int32_t Value) noexcept {
  // A value below 1 leaves the old one: SetHeight(0) keeps 100.
  if (Value >= 1) FHeight = Value;
}

void TBarcodeOptions::SetWidth(std::int32_t Value) noexcept {
  if (Value >= 1) FWidth = Value;
}

void TBarcodeOptions::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const TBarcodeOptions*>(Source);
  // A null source, a source of another class, or self-assignment changes nothing.
  if (src == nullptr || src == this) return;
  FHeight = src->FHeight;
  ReverseColor = src->ReverseColor;
  ShowBorder = src->ShowBorder;
  ShowText = src->ShowText;
  FWidth = src->FWidth;
}

void TQRcodeOptions::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const TQRcodeOptions*>(Source);
  if (src == nullptr || src == this) return;
  ECCLevel = src->ECCLevel;
  Size = src->Size;
}

TWexCustomBarcode::TWexCustomBarcode(TComponent* AOwner)
    : TCloudBaseWin(AOwner),
      FBarcodeOptions(std::make_unique<TBarcodeOptions>()),
      FQRcodeOptions(std::make_unique<TQRcodeOptions>()) {}

TWexCustomBarcode::~TWexCustomBarcode() = default;

std::uint32_t TWexCustomBarcode::GetVersionNr() const {
  return MakeLong(MakeWord(1, 0), MakeWord(0, 1));
}

void TWexCustomBarcode::SetBarcodeOptions(const TBarcodeOptions* Value) {
  // Copies the values; the owned object is never replaced, so pointers from BarcodeOptions() stay
  // valid.
  FBarcodeOptions->Assign(Value);
}

void TWexCustomBarcode::SetQRcodeOptions(const TQRcodeOptions* Value) {
  FQRcodeOptions->Assign(Value);
}

std::string TWexCustomBarcode::GetBarcodeURL(const std::string& AValue, TBarcodeType AType) const {
  if (AValue.empty()) return std::string();
  // Only digits are accepted for these two types: "12A" gives an empty address, and
  // DownloadPicture then fails without a request.
  if ((AType == btC128c || AType == bti2of5) && !IsBarcodeNumber(AValue)) return std::string();
  const TBarcodeOptions& options = *FBarcodeOptions;
  // With value "123", btC39 and the default options this gives BaseURL +
  // "/barcode/C39/123.PNG?width=250&height=100&IsTextDrawn=1".
  std::string url = BaseURL + "/barcode/" + BarcodeTypeText(AType) + "/" + URLEncode(AValue) +
                    "." + BarcodeImageTypeText(ImageType) + "?width=" +
                    IntToStr(options.Width()) + "&height=" + IntToStr(options.Height());
  if (options.ShowText) url += "&IsTextDrawn=1";
  if (options.ShowBorder) url += "&IsBorderDrawn=1";
  if (options.ReverseColor) url += "&IsReverseColor=1";
  return url;
}

std::string TWexCustomBarcode::GetQRcodeURL(const std::string& AValue) const {
  // Size is sent counted from 1, so qs105, enumerator 4, goes as size=5; ECC level is sent counted
  // from 0, so qeHigh goes as 3.
  return BaseURL + "/barcode/qr/qr." + BarcodeImageTypeText(ImageType) +
         "?value=" + URLEncode(AValue) +
         "&size=" + IntToStr(static_cast<int>(FQRcodeOptions->Size) + 1) +
         "&ecclevel=" + IntToStr(static_cast<int>(FQRcodeOptions->ECCLevel));
}

bool TWexCustomBarcode::DownloadPicture(const std::string& Url, const std::string& AFileName) {
  if (AFileName.empty() || Url.empty()) return false;
  // An error page never lands in the file: only a whole 2xx reply replaces it.
  const int status = HttpsGetFile(Url, TCoreCloudHeaders(), AFileName, 0);
  // A reply that leaves the file empty also counts as failure.
  return DownloadSucceeded(status) && FileSize(AFileName) > 0;
}

bool TWexCustomBarcode::GetBarcode(const std::string& AValue, const std::string& AFileName,
                                   TBarcodeType AType) {
  // Checked here before the address is built, so an empty file name costs no URL work.
  if (AFileName.empty()) return false;
  return DownloadPicture(GetBarcodeURL(AValue, AType), AFileName);
}

bool TWexCustomBarcode::GetQRcode(const std::string& AValue, const std::string& AFileName) {
  if (AFileName.empty()) return false;
  return DownloadPicture(GetQRcodeURL(AValue), AFileName);
}

}  // namespace nephora::barcode
