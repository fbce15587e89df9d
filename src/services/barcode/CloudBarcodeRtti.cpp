// Class registrations and published properties of the barcode modules.

#include "platform/objects/Rtti.h"
#include "services/barcode/CloudBarcode.h"

namespace nephora::barcode {
namespace {

// Each constant here exists only for the registration its initializer performs. The names follow
// TBarcodeType in enumerator order, so "btC39" stands for 0 and "bti2of5" for 4.
[[maybe_unused]] const TTypeInfo* const BarcodeTypeType =
    RegisterEnum<TBarcodeType>("TBarcodeType", {"btC39", "btC128a", "btC128b", "btC128c", "bti2of5"});
[[maybe_unused]] const TTypeInfo* const BarcodeImageTypeType =
    RegisterEnum<TBarcodeImageType>("TBarcodeImageType", {"biGIF", "biJPG", "biPNG"});
// The ten names must stay in TQRcodeSize's enumerator order.
[[maybe_unused]] const TTypeInfo* const QRcodeSizeType = RegisterEnum<TQRcodeSize>(
    "TQRcodeSize",
    {"qs21", "qs42", "qs63", "qs84", "qs105", "qs126", "qs147", "qs168", "qs189", "qs210"});
[[maybe_unused]] const TTypeInfo* const QRcodeECCType = RegisterEnum<TQRcodeECC>(
    "TQRcodeECC", {"qeLow", "qeMediumLow", "qeMediumHigh", "qeHigh"});

// Height and Width are written through their setters, which ignore values below 1. The Default
// values false, false and true match TBarcodeOptions' field initializers.
[[maybe_unused]] const TClass* const BarcodeOptionsClass =
    RegisterClass<TBarcodeOptions, TPersistent>("CloudCustomBarcode.TBarcodeOptions")
        .Property("Height", &TBarcodeOptions::Height, &TBarcodeOptions::SetHeight)
        .Property("ReverseColor", &TBarcodeOptions::ReverseColor)
        .Default(false)
        .Property("ShowBorder", &TBarcodeOptions::ShowBorder)
        .Default(false)
        .Property("ShowText", &TBarcodeOptions::ShowText)
        .Default(true)
        .Property("Width", &TBarcodeOptions::Width, &TBarcodeOptions::SetWidth);

// The defaults qeHigh and qs105 match TQRcodeOptions' initializers.
[[maybe_unused]] const TClass* const QRcodeOptionsClass =
    RegisterClass<TQRcodeOptions, TPersistent>("CloudCustomBarcode.TQRcodeOptions")
        .Property("ECCLevel", &TQRcodeOptions::ECCLevel)
        .Default(qeHigh)
        .Property("Size", &TQRcodeOptions::Size)
        .Default(qs105);

// The option properties are set through SetBarcodeOptions and SetQRcodeOptions, which copy into
// the objects the component owns. BaseURL is given no default here.
[[maybe_unused]] const TClass* const WexCustomBarcodeClass =
    RegisterClass<TWexCustomBarcode, TCloudBaseWin>("CloudCustomBarcode.TWexCustomBarcode")
        .Property("BarcodeOptions", &TWexCustomBarcode::BarcodeOptions,
                  &TWexCustomBarcode::SetBarcodeOptions)
        .Property("QRcodeOptions", &TWexCustomBarcode::QRcodeOptions,
                  &TWexCustomBarcode::SetQRcodeOptions)
        .Property("ImageType", &TWexCustomBarcode::ImageType)
        .Default(biPNG)
        .Property("BaseURL", &TWexCustomBarcode::BaseURL);

// Names TWexCustomBarcode as the parent class and adds no properties of its own.
[[maybe_unused]] const TClass* const WexBarcodeClass =
    RegisterClass<TWexBarcode, TWexCustomBarcode>("CloudBarcode.TWexBarcode");

}  // namespace
}  // namespace nephora::barcode
