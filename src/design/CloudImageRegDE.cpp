/*
 * Edits a TCloudPicture property of the first selected component: shows whether it holds an image,
 * clears it on an erased value, loads it from a chosen file, and reports each change to the
 * designer.
 */
#include "design/CloudImageRegDE.h"

#include "imaging/CloudImage.h"
#include "platform/ui/Dialogs.h"

namespace nephora::design {

namespace {

// Only the first selected component is read; nullptr when the property's object is not a
// TCloudPicture.
TCloudPicture* PictureOf(TPropertyEditor& Editor) {
  return dynamic_cast<TCloudPicture*>(GetObjectProp(Editor.GetComponent(0), Editor.GetPropInfo()));
}

}  // namespace

TPropertyAttributes TCloudPictureProperty::GetAttributes() {
  return {paDialog};
}

std::string TCloudPictureProperty::GetValue() {
  const TCloudPicture* picture = PictureOf(*this);
  return picture == nullptr || picture->Empty() ? "(None)" : "(TPicture)";
}

void TCloudPictureProperty::SetValue(const std::string& Value) {
  // Any non-empty typed text is ignored; only an erased value clears the picture.
  if (!Value.empty()) return;
  TCloudPicture* picture = PictureOf(*this);
  if (picture == nullptr) return;
  picture->Assign(nullptr);
  // The cleared picture must be saved with the form.
  Modified();
}

void TCloudPictureProperty::Edit() {
  TCloudPicture* picture = PictureOf(*this);
  if (picture == nullptr) return;
  auto dialog = MakeComponent<TOpenPictureDialog>();
  dialog->Filter = kCloudPictureFilter;
  // A cancelled dialog leaves the picture as it was and reports no modification.
  if (!dialog->Execute()) return;
  picture->LoadFromFile(dialog->FileName);
  Modified();
}

namespace cloudimageregde {

void Register() {
  RegisterPropertyEditor<TCloudPictureProperty>(TypeInfoOfT<TCloudPicture>(),
                                                ClassOfT<TWexCloudImage>(), "WebPicture",
                                                "TCloudPictureProperty");
}

}  // namespace cloudimageregde

}  // namespace nephora::design
