#pragma once
// The application settings dialog of the service components: key, secret, callback address
// and port of a TCloudApp, and a link to the service's developer site. Main thread only.

#include <string>

#include "platform/ui/Forms.h"

namespace nephora {
class TCloudApp;
class TEdit;
class TLabel;
class TSpinEdit;
}  // namespace nephora

namespace nephora::design {

/// The dialog form "Cloud application settings". Its controls are made with it and owned by
/// it; the callback port takes any whole number (no bounds).
class TCloudSettings : public TForm {
 public:
  using TForm::TForm;
  std::string ClassName() const override { return "TCloudSettings"; }
  void AfterConstruction() override;

  TLabel* Label1 = nullptr;
  TLabel* Label2 = nullptr;
  TLabel* Label3 = nullptr;
  TLabel* Label4 = nullptr;
  TLabel* Label5 = nullptr;
  /// The developer address, shown as a link.
  TLabel* LURL = nullptr;
  TEdit* EAppKey = nullptr;
  TEdit* EAppSecret = nullptr;
  TEdit* ECallBackURL = nullptr;
  TSpinEdit* ECallBackPort = nullptr;
  TButton* Button1 = nullptr;
  TButton* Button2 = nullptr;

  /// Hands the link's address to the platform's opener, which opens only web addresses.
  void LURLClick(TObject* Sender);
};

/// Shows the dialog for App, modally. OK writes the key and the secret (trimmed), the
/// callback address and the port (unchanged); Cancel writes nothing. Answers whether OK
/// closed it.
bool ShowCloudAppSettings(TCloudApp& App);

}  // namespace nephora::design
