/*
 * Implements the sign-in window layer that both the non-storage and the storage component bases
 * share. CreateOAuthForm builds an ownerless modal form holding a browser control, navigates it,
 * and blocks in ShowModal until the form closes. Free notifications and ForgetWindow clear the
 * window and browser pointers whenever those objects go away. AcceptTokens and AcceptOAuth1Tokens
 * store a token reply and then, as their last step, fire the received or denied event. A flag on
 * CreateOAuthForm's stack, reached through FAlive, tells it whether the component was destroyed
 * during the modal loop. Separate helpers write the per-user browser-emulation value and fill a
 * tree view from a storage's item tree.
 */
#include "core/signin/CloudBaseWin.h"

#include <unistd.h>

#include <cerrno>
#include <climits>

#include "core/base/CloudEvents.h"
#include "core/signin/CloudOAuth2.h"
#include "platform/system/Files.h"
#include "platform/system/Registry.h"
#include "platform/system/Threads.h"

namespace nephora {

namespace {

constexpr const char* kBrowserEmulationKey =
    "\\Software\\Microsoft\\Internet Explorer\\Main\\FeatureControl\\FEATURE_BROWSER_EMULATION";
constexpr std::int32_t kBrowserEmulationValue = 11000;

/// Name and extension of the running program's file.
std::string ProgramFileName() {
  char path[PATH_MAX];
  // readlink does not terminate the buffer, so the returned length n builds the string; one byte
  // of the buffer is held back.
  const ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
  if (n > 0) return ExtractFileName(std::string(path, static_cast<std::size_t>(n)));
  // Reached when readlink fails (n is -1) or returns nothing.
  return ExtractFileName(program_invocation_name);
}

}  // namespace

// ---------------------------------------------------------------------------------------------

void TAuthFormSettings::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const TAuthFormSettings*>(Source);
  // Sources of another type, and self-assignment, leave the settings unchanged.
  if (src == nullptr || src == this) return;
  Width = src->Width;
  Height = src->Height;
  Caption = src->Caption;
}

void SetIEEmulation() {
  TRegistry registry;
  if (!registry.OpenKey(kBrowserEmulationKey, true))
    throw ERegistryException(std::string("Failed to create key ") + kBrowserEmulationKey);
  registry.WriteInteger(ProgramFileName(), kBrowserEmulationValue);
  registry.CloseKey();
}

// ---------------------------------------------------------------------------------------------
// TCloudWinLayer

template <class Base>
TCloudWinLayer<Base>::TCloudWinLayer(TComponent* AOwner)
    : Base(AOwner), FAuthFormSettings(std::make_unique<TAuthFormSettings>()) {}

template <class Base>
TCloudWinLayer<Base>::~TCloudWinLayer() {
  // Lets a CreateOAuthForm still inside its modal loop see that this component is gone, so it
  // stops touching members.
  if (FAlive != nullptr) *FAlive = false;
  // Steps posted for this component (a listener's sign-in outcome) must not run on it.
  TThread::RemoveQueuedEvents(this);
  if (FAuthForm != nullptr) {
    TForm* form = FAuthForm;
    // Drops the free notification first, so deleting the form does not call Notification on this
    // half-destroyed component.
    ForgetWindow();
    // Cleared so that deleting the form does not run DoFormClose on this component.
    form->OnClose = nullptr;
    delete form;
  }
  FAuthFormSettings.reset();
}

template <class Base>
void TCloudWinLayer<Base>::ForgetWindow() {
  // The browser pointers are only cleared, because the form owns its browser control and frees it
  // with itself.
  if (FAuthForm != nullptr) this->RemoveFreeNotification(FAuthForm);
  FAuthForm = nullptr;
  FBrowser = nullptr;
  FUsedBrowser = nullptr;
}

template <class Base>
void TCloudWinLayer<Base>::AcceptTokens(const TOAuth2Tokens& Tokens) {
  // Counted before the events fire, because an event may free the component.
  ++FTokensAccepted;
  this->FToken_Access = Tokens.Access;
  this->FToken_Refresh = Tokens.Refresh;
  if (Tokens.Granted())
    this->DoReceivedAccessToken();
  else
    this->DoAccessDenied();
}

template <class Base>
void TCloudWinLayer<Base>::AcceptOAuth1Tokens(std::string_view Reply) {
  ++FTokensAccepted;
  // Cleared before parsing, so a failed reply also uses up the verifier.
  this->FOAuth_Verifier.clear();  // used once, whatever the reply
  std::string token, secret;
  if (!TCloudBase::ParseTokens(Reply, token, secret)) {
    this->DoAccessDenied();
    return;
  }
  this->FToken_Access = token;
  this->FToken_Access_Secret = secret;
  this->DoReceivedAccessToken();
}

template <class Base>
void TCloudWinLayer<Base>::SetAuthFormSettings(const TAuthFormSettings* Value) {
  FAuthFormSettings->Assign(Value);
}

template <class Base>
void TCloudWinLayer<Base>::SetAuthBrowser(TWebBrowser* Value) {
  if (Value == FAuthBrowser) return;
  // The window's own browser keeps its notification while the window exists, even after it stops
  // being AuthBrowser.
  if (FAuthBrowser != nullptr && FAuthBrowser != FBrowser)
    this->RemoveFreeNotification(FAuthBrowser);
  FAuthBrowser = Value;
  if (Value != nullptr) this->FreeNotification(Value);
}

template <class Base>
void TCloudWinLayer<Base>::Notification(TComponent* AComponent, TOperation Operation) {
  if (Operation == opRemove && AComponent != nullptr) {
    if (AComponent == FAuthBrowser) FAuthBrowser = nullptr;
    if (AComponent == FBrowser) FBrowser = nullptr;
    if (AComponent == FUsedBrowser) FUsedBrowser = nullptr;
    // A window freed by someone else (a test's watchdog, say) is no longer shown.
    if (AComponent == FAuthForm) ForgetWindow();
  }
  Base::Notification(AComponent, Operation);
}

template <class Base>
void TCloudWinLayer<Base>::CreateOAuthForm(const std::string& Url,
                                           TWebBrowserBeforeNavigate2 BeforeNavigate,
                                           TWebBrowserNavigateComplete2 NavigateComplete) {
  // ForgetWindow clears FAuthForm on close, which allows the next window.
  if (FAuthForm != nullptr) throw EInvalidOperation("A sign-in window is already shown");
  std::unique_ptr<TForm> form = MakeComponent<TForm>();
  TWebBrowser* browser = CreateComponent<TWebBrowser>(form.get());
  browser->Silent = true;
  browser->Align = alClient;
  browser->SetParent(form.get());
  if (BeforeNavigate) browser->OnBeforeNavigate2 = BeforeNavigate;
  if (NavigateComplete) browser->OnNavigateComplete2 = NavigateComplete;
  FAuthForm = form.get();
  FBrowser = browser;
  // Registered before Navigate, so if either object is freed during navigation, Notification
  // clears the fields.
  this->FreeNotification(browser);
  this->FreeNotification(FAuthForm);
  try {
    browser->Navigate(Url);
  } catch (...) {
    // The unique_ptr still owns the form here, so unwinding frees it along with its browser.
    ForgetWindow();
    throw;
  }
  FUsedBrowser = FBrowser;
  form->Width = FAuthFormSettings->Width;
  form->Height = FAuthFormSettings->Height;
  form->Caption = FAuthFormSettings->Caption;
  form->Position = poScreenCenter;
  form->OnClose = TCloseEvent(this, &TCloudWinLayer::DoFormClose);

  // From here the form frees itself when it closes (DoFormClose sets caFree), and a step
  // run by the modal loop may free this component: neither is touched after ShowModal.
  bool alive = true;
  FAlive = &alive;
  // From here the form's caFree close action owns it.
  TForm* shown = form.release();
  TFreedWatch window(*shown);
  try {
    shown->ShowModal();
  } catch (...) {
    // A close handler raised: the window stayed, closed but not freed. Free it, so that
    // the next sign-in can show a window again.
    if (alive) {
      FAlive = nullptr;
      // The fields are cleared only while they still refer to this window.
      if (FAuthForm == shown) ForgetWindow();
    }
    if (!window.Freed()) {
      shown->OnClose = nullptr;
      delete shown;
    }
    throw;
  }
  // When the component was freed, FAlive belongs to nothing and is left alone.
  if (alive) FAlive = nullptr;
}

template <class Base>
void TCloudWinLayer<Base>::CloseOAuthForm() {
  // Ends ShowModal; closing the form then runs DoFormClose.
  if (FAuthForm != nullptr) FAuthForm->SetModalResult(mrOk);
}

template <class Base>
void TCloudWinLayer<Base>::DoFormClose(TObject* /*Sender*/, TCloseAction& Action) {
  Action = caFree;
  ForgetWindow();
  // Runs last, because the handler may free this component.
  this->OnAuthFormClose(this);
}

// Explicit instantiations matching the extern template declarations for the two bases.
template class TCloudWinLayer<TCloudBase>;
template class TCloudWinLayer<TCloudStorage>;

// ---------------------------------------------------------------------------------------------

void AddCloudItemNodes(TTreeView& ATreeView, TTreeNode* Parent, const TCloudItems* Items,
                       int FolderExpandedImage,
                       const std::function<void(TTreeNode*, TCloudItem*)>& Added) {
  // Read once; image indexes are set only when the tree has an image list.
  const bool withImages = ATreeView.Images() != nullptr;
  for (int i = 0; Items != nullptr && i < Items->Count(); ++i) {
    TCloudItem* item = Items->Items(i);
    // For example, a top-level folder "Docs" holding "a.txt" gives a "Docs" node, and the
    // recursion adds "a.txt" under it before the next top-level sibling.
    TTreeNode* node = ATreeView.Items().AddChildObject(Parent, item->FileName, item);
    if (Added) Added(node, item);
    if (withImages) {
      if (item->ItemType == ciFolder) {
        // Folders get no SelectedIndex.
        node->ImageIndex = 0;
        node->ExpandedImageIndex = FolderExpandedImage;
      } else {
        node->ImageIndex = 1;
        node->SelectedIndex = 1;
      }
    }
    if (item->ItemType == ciFolder && item->Folder() != nullptr)
      AddCloudItemNodes(ATreeView, node, item->Folder(), FolderExpandedImage, Added);
  }
}

void TCloudStorageWin::FillTreeView(TTreeView* ATreeView) {
  if (ATreeView == nullptr) return;
  ATreeView->Items().Clear();
  // 2 is the folder's expanded image index.
  AddCloudItemNodes(*ATreeView, nullptr, Drive(), 2);
  // An empty tree leaves nothing selected.
  if (TTreeNode* first = ATreeView->Items().GetFirstNode()) ATreeView->SetSelected(first);
}

std::string TCloudImageToURL::UploadImage(const std::string& /*AFileName*/) {
  // Derived uploaders override this; the base always answers empty text.
  return std::string();
}

}  // namespace nephora
