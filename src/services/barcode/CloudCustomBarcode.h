#pragma once
// Barcode and QR code pictures made by a web barcode image service: the image address built
// from the value and the options, and the picture downloaded into a file. No key.

#include <cstdint>
#include <memory>
#include <string>

#include "core/signin/CloudBaseWin.h"

namespace nephora::barcode {

enum TBarcodeType { btC39, btC128a, btC128b, btC128c, bti2of5 };
enum TBarcodeImageType { biGIF, biJPG, biPNG };
enum TQRcodeSize { qs21, qs42, qs63, qs84, qs105, qs126, qs147, qs168, qs189, qs210 };
enum TQRcodeECC { qeLow, qeMediumLow, qeMediumHigh, qeHigh };

/// "C39", "C128a", "C128b", "C128c" or "i2of5".
const char* BarcodeTypeText(TBarcodeType Type) noexcept;
/// "GIF", "JPG" or "PNG".
const char* BarcodeImageTypeText(TBarcodeImageType Type) noexcept;

/// How a barcode is drawn.
class TBarcodeOptions : public TPersistent {
 public:
  std::string ClassName() const override { return "TBarcodeOptions"; }

  /// Pixels; values below 1 are ignored.
  std::int32_t Height() const noexcept { return FHeight; }
  void SetHeight(std::int32_t Value) noexcept;
  bool ReverseColor = false;
  bool ShowBorder = false;
  /// Draw the value under the bars.
  bool ShowText = true;
  /// Pixels; values below 1 are ignored.
  std::int32_t Width() const noexcept { return FWidth; }
  void SetWidth(std::int32_t Value) noexcept;

  /// Copies the five values from another TBarcodeOptions; other sources: nothing.
  void Assign(const TPersistent* Source) override;

 private:
  std::int32_t FHeight = 100;
  std::int32_t FWidth = 250;
};

/// How a QR code is drawn.
class TQRcodeOptions : public TPersistent {
 public:
  std::string ClassName() const override { return "TQRcodeOptions"; }

  TQRcodeECC ECCLevel = qeHigh;
  TQRcodeSize Size = qs105;

  /// Copies both values from another TQRcodeOptions; other sources: nothing.
  void Assign(const TPersistent* Source) override;
};

/// The service's address, BaseURL's default (plain HTTP: no key travels).
inline constexpr const char* kBarcodeBaseURL = "http://barcodes4.me";

/// The barcode logic: image addresses and picture downloads. Downloads run on the caller's
/// thread with OnDownloadProgress; a file is written only from a whole 2xx reply.
class TWexCustomBarcode : public TCloudBaseWin {
 public:
  explicit TWexCustomBarcode(TComponent* AOwner);
  ~TWexCustomBarcode() override;
  std::string ClassName() const override { return "TWexCustomBarcode"; }

  /// The service's scheme and host, no trailing "/".
  std::string BaseURL = kBarcodeBaseURL;
  TBarcodeOptions* BarcodeOptions() const noexcept { return FBarcodeOptions.get(); }
  /// Copies Value into the options the component owns.
  void SetBarcodeOptions(const TBarcodeOptions* Value);
  TQRcodeOptions* QRcodeOptions() const noexcept { return FQRcodeOptions.get(); }
  void SetQRcodeOptions(const TQRcodeOptions* Value);
  TBarcodeImageType ImageType = biPNG;

  /// The picture's address for AValue in the symbology AType; empty for an empty value and,
  /// for btC128c and bti2of5, for a value that is not decimal digits within a 32-bit signed
  /// integer.
  std::string GetBarcodeURL(const std::string& AValue, TBarcodeType AType) const;
  /// The QR code picture's address for AValue (also for an empty one).
  std::string GetQRcodeURL(const std::string& AValue) const;
  /// Downloads the barcode picture into AFileName; true when a whole 2xx reply with a body
  /// was written. False without a request for an empty file name or address; on failure
  /// AFileName is left as it was.
  bool GetBarcode(const std::string& AValue, const std::string& AFileName, TBarcodeType AType);
  /// The same for the QR code picture.
  bool GetQRcode(const std::string& AValue, const std::string& AFileName);

 protected:
  /// 1.0.0.1.
  std::uint32_t GetVersionNr() const override;

 private:
  bool DownloadPicture(const std::string& Url, const std::string& AFileName);
  std::unique_ptr<TBarcodeOptions> FBarcodeOptions;
  std::unique_ptr<TQRcodeOptions> FQRcodeOptions;
};

}  // namespace nephora::barcode
