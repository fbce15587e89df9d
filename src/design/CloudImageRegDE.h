#pragma once
// Design-time editor of the image control's WebPicture: shows whether it holds an image,
// loads one from a file chosen in the picture dialog, and clears it when the value is erased.

#include <string>

#include "design/DesignEditors.h"

namespace nephora::design {

/// The filter of the picture dialog.
inline constexpr const char* kCloudPictureFilter =
    "All (*.jpg;*.jpeg;*.gif;*.bmp;*.png;*.tiff)|*.jpg;*.jpeg;*.gif;*.bmp;*.png;*.tiff;*.tif|"
    "JPEG Image File (*.jpg)|*.jpg|JPEG Image File (*.jpeg)|*.jpeg|GIF files (*.gif)|*.gif|"
    "Bitmaps (*.bmp)|*.bmp|PNG files (*.png)|*.png|TIFF files (*.tiff)|*.tiff;*.tif";

/// The WebPicture property (a TCloudPicture): "(None)" or "(TPicture)", a "..." button that
/// loads a picture file, and an erased value that clears the picture.
class TCloudPictureProperty : public TClassProperty {
 public:
  using TClassProperty::TClassProperty;
  TPropertyAttributes GetAttributes() override;
  std::string GetValue() override;
  void SetValue(const std::string& Value) override;
  void Edit() override;
};

namespace cloudimageregde {
/// Registers TCloudPictureProperty for WebPicture of TWexCloudImage and its descendants.
void Register();
}  // namespace cloudimageregde

}  // namespace nephora::design
