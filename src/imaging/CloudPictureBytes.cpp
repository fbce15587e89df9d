#include <new>

#include "imaging/CloudPictureBytes_p.h"
#include "imaging/CloudStoredPicture.h"
#include "platform/drawing/Images.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/Streams.h"
#include "platform/objects/SysUtils.h"

namespace nephora::internal {

namespace {

// The decoder of another graphic is a protected member of the graphic base; a class derived
// from it may name it (never made: it only lends its access).
struct TGraphicDecoder : TGraphic {
  using TDecode = void (TGraphic::*)(std::string_view, TRaster&) const;
  // Naming Decode through the derived class is allowed where naming it on a plain TGraphic is not.
  static TDecode Of() { return &TGraphicDecoder::Decode; }
};

}  // namespace

std::unique_ptr<TMemoryStream> PictureBytesStream(const std::string& Bytes) {
  try {
    auto stream = std::make_unique<TMemoryStream>();
    stream->WriteBuffer(Bytes.data(), static_cast<std::int64_t>(Bytes.size()));
    stream->SetPosition(0);
    return stream;
  } catch (const std::bad_alloc&) {
    throw Exception("Could not allocate memory for image");
  }
}

void SetPictureBytesSilently(TGraphic& Graphic, std::string_view Bytes) {
  // The handler is moved out and restored on both paths, so a throwing SetBytes still leaves it in
  // place.
  TNotifyEvent handler = std::move(Graphic.OnChange);
  Graphic.OnChange = nullptr;
  try {
    Graphic.SetBytes(Bytes);
  } catch (...) {
    Graphic.OnChange = std::move(handler);
    throw;
  }
  Graphic.OnChange = std::move(handler);
}

void DecodePictureBytes(std::string_view Bytes, TRaster& Out) {
  TStringStream probe{std::string(Bytes)};
  const TGraphicClass* cls = GraphicClassForStream(probe);
  // Content with no matching graphic class, or one that cannot be created, raises EInvalidGraphic.
  if (cls == nullptr || cls->Create == nullptr) throw EInvalidGraphic("Unsupported image format");
  const std::unique_ptr<TGraphic> graphic = cls->Create();
  (graphic.get()->*TGraphicDecoder::Of())(Bytes, Out);
}

TLocalPictureAddress LocalPictureAddress(const std::string& Url, std::string& Rest) {
  const std::string upper = UpperCase(Url);
  if (upper.starts_with("RES://")) {
    Rest = Url.substr(6);
    return lpaResource;
  }
  if (upper.starts_with("FILE://")) {
    Rest = Url.substr(7);
    return lpaFile;
  }
  return lpaNone;
}

}  // namespace nephora::internal
