#pragma once
// Design-time editors of every service component: the App property's dialog editor and the
// component editor whose verb and double click open the application settings dialog.

#include <string>

#include "design/DesignEditors.h"

namespace nephora::design {

/// The message shown when the App editor runs for a component that is not a service.
inline constexpr const char* kNotACloudComponent =
    "The application settings can only be edited on a cloud service component.";

/// The App property (a TCloudApp) of a service component: "(CloudApp)" with a "..." button
/// that opens the settings dialog; typing changes nothing.
class TCloudAppProperty : public TPropertyEditor {
 public:
  using TPropertyEditor::TPropertyEditor;
  TPropertyAttributes GetAttributes() override;
  std::string GetValue() override;
  void SetValue(const std::string& Value) override;
  /// Opens the dialog for the first component's App and tells the designer; a component
  /// that is not a service gets a message and nothing changes.
  void Edit() override;
};

/// The component editor of the service components: the verb "App settings", and a double
/// click that edits App (and makes no event handler).
class TCloudDefaultEditor : public TDefaultEditor {
 public:
  using TDefaultEditor::TDefaultEditor;
  int GetVerbCount() override;
  std::string GetVerb(int Index) override;
  void ExecuteVerb(int Index) override;
  /// A property named App (any letter case) is edited and ends the walk.
  void EditProperty(TPropertyEditor& Prop, bool& Continue) override;
};

namespace cloudregde {
/// Registers TCloudAppProperty for App of TCloudBase and its descendants, and
/// TCloudDefaultEditor for them.
void Register();
}  // namespace cloudregde

}  // namespace nephora::design
