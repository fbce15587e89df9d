#pragma once
// The sign-in window layer: the component classes that can show a service's consent page in
// a modal window with a browser control (or in a browser control of the application), the
// window settings, the abstract image uploader and the tree-view filler of storages.

#include <functional>
#include <memory>
#include <string>

#include "core/base/CloudBase.h"
#include "core/storage/CloudStorage.h"
#include "platform/ui/Browser.h"
#include "platform/ui/Forms.h"
#include "platform/ui/TreeView.h"

namespace nephora {

struct TOAuth2Tokens;
template <class Base>
class TOAuth2LoopbackSignIn;
template <class Base>
class TOAuth2WindowSignIn;
template <class Base>
class TOAuth1LoopbackSignIn;
namespace internal {
template <class Base>
struct TSignInSteps;
}  // namespace internal

/// Caption and size of the sign-in window.
class TAuthFormSettings : public TPersistent {
 public:
  std::string ClassName() const override { return "TAuthFormSettings"; }

  std::string Caption = "Authorize";
  std::int32_t Width = 900;
  std::int32_t Height = 600;

  /// Copies Width, Height and Caption from another TAuthFormSettings; any other source is
  /// ignored.
  void Assign(const TPersistent* Source) override;
};

/// Writes the browser-emulation value of the running program (value name: the program's
/// file name; value: 11000) under the current user's key FEATURE_BROWSER_EMULATION (below
/// Software, Microsoft, Internet Explorer, Main, FeatureControl) of the per-user registry
/// store. Raises ERegistryException when the key cannot be opened or the value cannot be
/// written.
void SetIEEmulation();

/// The sign-in window members that TCloudBaseWin (over TCloudBase) and TCloudStorageWin
/// (over TCloudStorage) share. Main thread only.
///
/// The window is a form without owner, made by CreateOAuthForm and freed when it closes
/// (its close action is caFree); it owns its browser control. AuthBrowser belongs to the
/// application; the component clears its references to it, and to its own browser
/// control, when told they are freed. The destructor frees a window still shown and drops
/// the component's pending main-thread steps.
template <class Base>
class TCloudWinLayer : public Base {
 public:
  explicit TCloudWinLayer(TComponent* AOwner);
  ~TCloudWinLayer() override;

  /// The browser control of the sign-in window while it exists; nullptr otherwise.
  TWebBrowser* Browser() const noexcept { return FBrowser; }
  TWebBrowser* GetBrowser() const noexcept { return FBrowser; }

  TAuthFormSettings* AuthFormSettings() const noexcept { return FAuthFormSettings.get(); }
  /// Copies Value into the settings the component owns.
  void SetAuthFormSettings(const TAuthFormSettings* Value);

  /// A browser control of the application in which sign-ins show the consent page instead
  /// of the window; not owned.
  TWebBrowser* AuthBrowser() const noexcept { return FAuthBrowser; }
  void SetAuthBrowser(TWebBrowser* Value);

  /// Fires when the sign-in window closes.
  TNotifyEvent OnAuthFormClose;

  /// Shows the modal sign-in window on Url, with the given navigation handlers (either may
  /// be unassigned), and returns when the window has closed, by the user or through
  /// CloseOAuthForm. Raises EInvalidOperation when a sign-in window is already shown.
  void CreateOAuthForm(const std::string& Url, TWebBrowserBeforeNavigate2 BeforeNavigate,
                       TWebBrowserNavigateComplete2 NavigateComplete);
  /// Ends the modal sign-in window with the result mrOk; nothing when none is shown.
  void CloseOAuthForm();
  /// The window's close handler: the window frees itself, the window and browser
  /// references are cleared, and OnAuthFormClose fires (last: it may free the component).
  void DoFormClose(TObject* Sender, TCloseAction& Action);

  /// Writes the browser-emulation value of this program (see the free function).
  void SetIEEmulation() { nephora::SetIEEmulation(); }

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

  /// The browser control of the sign-in window while it is open (never AuthBrowser);
  /// services read it in their navigation handlers.
  TWebBrowser* FUsedBrowser = nullptr;

  /// The sign-in window is shown (whatever became of its browser control).
  bool SignInWindowShown() const noexcept { return FAuthForm != nullptr; }
  /// Takes a token reply: the access and refresh tokens become the reply's (empty when
  /// absent), then DoReceivedAccessToken runs when an access token came, else
  /// DoAccessDenied. Nothing is touched after the events.
  void AcceptTokens(const TOAuth2Tokens& Tokens);
  /// Takes the form reply of an OAuth 1.0a access-token request: the verifier is cleared
  /// (it serves once); when the reply holds both "oauth_token" and "oauth_token_secret"
  /// (ParseTokens), they become the access token and secret and DoReceivedAccessToken runs;
  /// otherwise DoAccessDenied runs. Nothing is touched after the events.
  void AcceptOAuth1Tokens(std::string_view Reply);

 private:
  friend class TOAuth2LoopbackSignIn<Base>;
  friend class TOAuth2WindowSignIn<Base>;
  friend class TOAuth1LoopbackSignIn<Base>;
  friend struct internal::TSignInSteps<Base>;
  void ForgetWindow();
  std::uint64_t FTokensAccepted = 0;  // AcceptTokens calls, for the sign-in kit

  std::unique_ptr<TAuthFormSettings> FAuthFormSettings;
  TWebBrowser* FBrowser = nullptr;
  TForm* FAuthForm = nullptr;
  TWebBrowser* FAuthBrowser = nullptr;
  bool* FAlive = nullptr;  // CreateOAuthForm's flag, cleared when the component is freed
};

extern template class TCloudWinLayer<TCloudBase>;
extern template class TCloudWinLayer<TCloudStorage>;

/// A TCloudBase with the sign-in window: the base of services that are not storages.
class TCloudBaseWin : public TCloudWinLayer<TCloudBase> {
 public:
  using TCloudWinLayer<TCloudBase>::TCloudWinLayer;
  std::string ClassName() const override { return "TCloudBaseWin"; }
};

/// A TCloudStorage with the sign-in window: the base of storage services.
class TCloudStorageWin : public TCloudWinLayer<TCloudStorage> {
 public:
  using TCloudWinLayer<TCloudStorage>::TCloudWinLayer;
  std::string ClassName() const override { return "TCloudStorageWin"; }

  /// Fills ATreeView with Drive: one node per item (text FileName, data the item), the
  /// sub-folder collections under their folder's node; with an image list, folders get
  /// image 0 and expanded image 2, files image 1 and selected image 1. Selects the first
  /// node. Nothing happens without a tree view.
  virtual void FillTreeView(TTreeView* ATreeView);
};

/// Adds a node for each item of Items under Parent (at the top level without one), depth
/// first into each folder's sub-collection: text FileName, data the item. With an image list,
/// folders get image 0 and expanded image FolderExpandedImage, files image 1 and selected
/// image 1. Nothing happens without Items. Added, when given, learns of each node made.
void AddCloudItemNodes(TTreeView& ATreeView, TTreeNode* Parent, const TCloudItems* Items,
                       int FolderExpandedImage,
                       const std::function<void(TTreeNode*, TCloudItem*)>& Added = nullptr);

/// A TCloudBaseWin that uploads images and answers their address.
class TCloudImageToURL : public TCloudBaseWin {
 public:
  using TCloudBaseWin::TCloudBaseWin;
  std::string ClassName() const override { return "TCloudImageToURL"; }

  /// The address of the uploaded image; the base uploads nothing and answers empty text.
  virtual std::string UploadImage(const std::string& AFileName);
};

}  // namespace nephora
