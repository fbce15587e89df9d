/*
 * Design-time editors for service components that both reach the settings dialog through the
 * component's App(): the property editor through its "..." button, and the component editor
 * through its single verb or a double click.
 */
#include "design/CloudRegDE.h"

#include "core/base/CloudApp.h"
#include "core/base/CloudBase.h"
#include "design/CloudAppSettings.h"
#include "platform/objects/SysUtils.h"
#include "platform/ui/Dialogs.h"

namespace nephora::design {

namespace {

TCloudBase* AsService(TPersistent* Component) {
  return dynamic_cast<TCloudBase*>(Component);
}

}  // namespace

TPropertyAttributes TCloudAppProperty::GetAttributes() {
  return {paDialog};
}

std::string TCloudAppProperty::GetValue() {
  return "(CloudApp)";
}

void TCloudAppProperty::SetValue(const std::string& /*Value*/) {}

void TCloudAppProperty::Edit() {
  // With no selected component, or when the first is not a TCloudBase, only the message is shown.
  TCloudBase* service = PropCount() > 0 ? AsService(GetComponent(0)) : nullptr;
  if (service == nullptr) {
    ShowMessage(kNotACloudComponent);
    return;
  }
  // Modified runs whichever button closed the dialog, since the answer of ShowCloudAppSettings is
  // not used.
  ShowCloudAppSettings(*service->App());
  Modified();
}

int TCloudDefaultEditor::GetVerbCount() {
  return 1;
}

std::string TCloudDefaultEditor::GetVerb(int Index) {
  return Index == 0 ? "App settings" : "";
}

void TCloudDefaultEditor::ExecuteVerb(int Index) {
  if (Index != 0) return;
  TCloudBase* service = AsService(Component());
  if (service == nullptr) return;
  ShowCloudAppSettings(*service->App());
  // Without a designer, nothing is reported.
  if (Designer() != nullptr) Designer()->Modified();
}

void TCloudDefaultEditor::EditProperty(TPropertyEditor& Prop, bool& Continue) {
  if (SameText(Prop.GetName(), "APP")) {
    Prop.Edit();
    // Clearing Continue stops the walk over the remaining properties; every other property gets
    // the default handling.
    Continue = false;
    return;
  }
  TDefaultEditor::EditProperty(Prop, Continue);
}

namespace cloudregde {

void Register() {
  const TClass* base = ClassOfT<TCloudBase>();
  RegisterPropertyEditor<TCloudAppProperty>(TypeInfoOfT<TCloudApp>(), base, "App",
                                            "TCloudAppProperty");
  RegisterComponentEditor<TCloudDefaultEditor>(base, "TCloudDefaultEditor");
}

}  // namespace cloudregde

}  // namespace nephora::design
