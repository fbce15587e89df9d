// Published properties of the URL picture and the image control.

#include "imaging/CloudImage.h"
#include "platform/drawing/Images.h"
#include "platform/objects/Rtti.h"

namespace nephora {
namespace {

// The names follow the enumerators' declaration order, so each name's position is its value:
// bpCenter is the fifth name and stands for 4. A new enumerator needs its name at the same place
// here.
[[maybe_unused]] const TTypeInfo* const PicturePositionType = RegisterEnum<TPicturePosition>(
    "TPicturePosition",
    {"bpTopLeft", "bpTopRight", "bpBottomLeft", "bpBottomRight", "bpCenter", "bpTiled",
     "bpStretched", "bpStretchedWithAspectRatio", "bpShrink", "bpShrinkWithAspectRatio"});

// Only Stretch and the four download events are published for the picture. Asynch,
// CheckContentLength, ID and the pixel densities are not, so a form file keeps none of them.
[[maybe_unused]] const TClass* const CloudPictureClass =
    RegisterClass<TCloudPicture, TGraphic>("TCloudPicture")
        .Property("Stretch", &TCloudPicture::Stretch)
        .Default(false)
        .Property("OnDownLoadError", &TCloudPicture::OnDownLoadError)
        .Property("OnDownLoadComplete", &TCloudPicture::OnDownLoadComplete)
        .Property("OnDownLoadCancel", &TCloudPicture::OnDownLoadCancel)
        .Property("OnDownLoadProgress", &TCloudPicture::OnDownLoadProgress);

// Known to picture holders by name (form files), never chosen by content: the classes of
// the formats themselves read the bytes.
[[maybe_unused]] const bool CloudPictureGraphicRegistered = [] {
  // The factory makes a fresh, empty picture each time a form file names the class; its bytes come
  // from the stream afterwards.
  RegisterGraphicClass(
      {"TCloudPicture",
       []() -> std::unique_ptr<TGraphic> { return std::make_unique<TCloudPicture>(); }, nullptr});
  // The lambda runs once, during static initialisation; its result only gives the registration a
  // variable to live in.
  return true;
}();

// One bit per anchor side, with left and top set; this is the Default that the Anchors property is
// compared against.
constexpr int kImageAnchors = 1 << akLeft | 1 << akTop;

// Async and CheckContentLength come before URL, so a form that is read sets them first.
[[maybe_unused]] const TClass* const WexCloudImageClass =
    RegisterClass<TWexCloudImage, TGraphicControl>("TWexCloudImage")
        .Property("Async", &TWexCloudImage::Async)
        .Default(false)
        .Property("AutoSize", &TWexCloudImage::AutoSize)
        .Default(false)
        .Property("CheckContentLength", &TWexCloudImage::CheckContentLength)
        .Default(false)
        .Property("WebPicture", &TWexCloudImage::WebPicture, &TWexCloudImage::SetWebPicture)
        .Property("PicturePosition", &TWexCloudImage::PicturePosition,
                  &TWexCloudImage::SetPicturePosition)
        .Default(bpTopLeft)
        .Property("Align", &TControl::Align)
        .Default(alNone)
        .Property("Anchors", &TControl::Anchors)
        .Default(kImageAnchors)
        .Property("Constraints", &TControl::Constraints, &TControl::SetConstraints)
        .Property("Hint", &TControl::Hint)
        .Property("ShowHint", &TControl::ShowHint)
        .Default(false)
        .Property("Visible", &TControl::Visible, &TControl::SetVisible)
        .Default(true)
        .Property("OnClick", &TControl::OnClick)
        .Property("OnDblClick", &TControl::OnDblClick)
        .Property("OnMouseDown", &TControl::OnMouseDown)
        .Property("OnMouseUp", &TControl::OnMouseUp)
        .Property("OnMouseMove", &TControl::OnMouseMove)
        .Property("OnDownLoadError", &TWexCloudImage::OnDownLoadError)
        .Property("OnDownLoadComplete", &TWexCloudImage::OnDownLoadComplete)
        .Property("OnDownLoadCancel", &TWexCloudImage::OnDownLoadCancel)
        .Property("OnDownLoadProgress", &TWexCloudImage::OnDownLoadProgress)
        .Property("URL", &TWexCloudImage::URL, &TWexCloudImage::SetURL)
        .Property("Version", &TWexCloudImage::Version, &TWexCloudImage::SetVersion)
        .Stored(false);

}  // namespace
}  // namespace nephora
