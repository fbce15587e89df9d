/*
 * Holds the application settings, a token store and the token text for Tabulo data sets, and signs
 * in through a temporary TWexTabulo kept in FCloudData. SetConnected first tests the held tokens
 * on a throwaway component (TokensPass), then calls StartSignIn, whose outcome arrives in
 * CloudDataConnected or CloudDataAccessDenied. FInsideCloudData counts the calls that are running
 * inside the pending component. While that count is above zero, ReleaseCloudData hands the
 * component to ReleaseLater for queued deletion. TFreedWatch detects an event that freed the
 * connection itself, after which no member is touched.
 */
#include "datastores/tabulo/CloudTabuloConnection.h"

#include <utility>

#include "core/base/CloudApp.h"
#include "core/base/CloudEvents.h"
#include "datastores/tabulo/CloudTabulo.h"
#include "datastores/tabulo/CloudTabuloDataSet_p.h"
#include "platform/markup/FormFiles.h"
#include "platform/system/Threads.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"

namespace nephora::tabulo {

namespace {

// A temporary Tabulo component, owned by the application's main form when there is one;
// without one the caller owns it.
TWexTabulo* NewTemporaryTabulo() {
  // With a main form, that form owns the component. Otherwise release() hands ownership out of the
  // unique_ptr to the caller.
  if (TForm* main = Application->MainForm()) return CreateComponent<TWexTabulo>(main);
  return MakeComponent<TWexTabulo>().release();
}

}  // namespace

void DefineTabuloTokensProperty(TFiler& Filer, std::string& Tokens, bool Store) {
  const auto* writer = dynamic_cast<const TWriter*>(&Filer);
  Filer.DefineProperty(
      "Tokens", [&Tokens](TReader& Reader) { Tokens = Reader.ReadString(); },
      [&Tokens](TWriter& Writer) { Writer.WriteString(Tokens); },
      Store || (writer != nullptr && writer->StoreSecrets));
}

TWexTabuloConnection::TWexTabuloConnection(TComponent* AOwner)
    : TComponent(AOwner),
      FApp(std::make_unique<TCloudApp>()),
      FPersistTokens(std::make_unique<TPersistTokens>(this)) {
  FApp->SetCallBackURL("http://127.0.0.1:8888");
  FApp->CallBackPort = 8888;
}

TWexTabuloConnection::~TWexTabuloConnection() {
  ReleaseCloudData();
}

void TWexTabuloConnection::SetApp(const TCloudApp* Value) {
  FApp->Assign(Value);
}

void TWexTabuloConnection::SetPersistTokens(const TPersistTokens* Value) {
  FPersistTokens->Assign(Value);
}

void TWexTabuloConnection::ClearTokens() {
  // While FCleared is set, TokensPass skips the stored tokens and StartSignIn clears the new
  // component's tokens. CloudDataConnected resets it after a successful sign-in.
  FCleared = true;
  TokensAsString.clear();
}

void TWexTabuloConnection::DefineProperties(TFiler& Filer) {
  TComponent::DefineProperties(Filer);
  DefineTabuloTokensProperty(Filer, TokensAsString, StoreTokens);
}

void TWexTabuloConnection::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  // Dropping a freed pending component or token data source here keeps later calls from reaching a
  // deleted object.
  if (AComponent == FCloudData) FCloudData = nullptr;
  if (FPersistTokens != nullptr && AComponent == FPersistTokens->DataSource())
    FPersistTokens->SetDataSource(nullptr);
}

void TWexTabuloConnection::DoConnected() {
  OnConnected(this);
}

void TWexTabuloConnection::DoAccessDenied() {
  OnAccessDenied(this);
}

void TWexTabuloConnection::SetConnected(bool Value) {
  FConnected = Value;
  // False only records the value. While the form is loading nothing runs, so a saved true does not
  // sign in as the form is read.
  if (!Value || ComponentState().Contains(csLoading)) return;
  try {
    // Held tokens that pass end the call at once with OnConnected, with no prompt and no sign-in.
    if (!TokensAsString.empty() && TokensPass()) {
      DoConnected();
      return;
    }
    if (FApp->Key().empty()) FApp->SetKey(InputBox("Tabulo service key", "Key value", ""));
    if (FApp->Secret().empty()) {
      std::string secret;
      InputQuery("Tabulo service secret", "Secret value", secret, true);
      FApp->SetSecret(secret);
    }
  } catch (...) {
    // A failure of the token test or of a prompt leaves Connected false before the exception
    // passes out.
    FConnected = false;
    throw;
  }
  // This call sits outside the try, because StartSignIn resets Connected itself, and only when
  // Connect failed before a sign-in started.
  StartSignIn();
}

bool TWexTabuloConnection::TokensPass() {
  const std::unique_ptr<TWexTabulo> test(NewTemporaryTabulo());
  // After ClearTokens the stored tokens are not loaded, so only the held text is tested.
  if (!FCleared) test->LoadTokens();
  test->SetTokensAsString(TokensAsString);
  return test->TestTokens();
}

void TWexTabuloConnection::StartSignIn() {
  // A sign-in still pending gives way to the new one (and frees its callback port).
  ReleaseCloudData();
  TWexTabulo* data = NewTemporaryTabulo();
  FCloudData = data;
  // FreeNotification lets Notification drop FCloudData if the main form frees the component first.
  FreeNotification(data);
  data->SetApp(FApp.get());
  data->SetPersistTokens(FPersistTokens.get());
  // At design time the system browser is always used, whatever ExternalBrowser says.
  data->ExternalBrowser = ComponentState().Contains(csDesigning) || ExternalBrowser;
  data->OnConnected = TNotifyEvent(this, &TWexTabuloConnection::CloudDataConnected);
  data->OnAccessDenied = TNotifyEvent(this, &TWexTabuloConnection::CloudDataAccessDenied);

  const TFreedWatch watch(*this);
  // Connect may fire the outcome events before it returns. The raised counter makes
  // ReleaseCloudData defer the deletion meanwhile.
  ++FInsideCloudData;
  try {
    if (FCleared) data->ClearTokens();
    data->Connect();
  } catch (...) {
    // A freed connection's members must not be touched, so the exception passes straight out.
    if (watch.Freed()) throw;
    --FInsideCloudData;
    // If an event already replaced or released FCloudData, that newer state is kept.
    if (FCloudData == data) {
      // Connect failed before a sign-in could start.
      ReleaseCloudData();
      FConnected = false;
    }
    throw;
  }
  if (watch.Freed()) return;
  --FInsideCloudData;
}

void TWexTabuloConnection::CloudDataConnected(TObject* /*Sender*/) {
  TWexTabulo* data = FCloudData;
  if (data == nullptr) return;
  FCleared = false;
  // The tokens are saved to PersistTokens and copied into TokensAsString before OnConnected fires,
  // so the event sees them.
  data->SaveTokens();
  TokensAsString = data->TokensAsString();
  FConnected = true;
  // The component is queued for release only when the event left this connection alive.
  if (FireFromCloudData(&TWexTabuloConnection::DoConnected, data)) ReleaseLater(data);
}

void TWexTabuloConnection::CloudDataAccessDenied(TObject* /*Sender*/) {
  TWexTabulo* data = FCloudData;
  TokensAsString.clear();
  FConnected = false;
  if (FireFromCloudData(&TWexTabuloConnection::DoAccessDenied, data)) ReleaseLater(data);
}

bool TWexTabuloConnection::FireFromCloudData(void (TWexTabuloConnection::*Fire)(),
                                             TWexTabulo* Data) {
  // The application may free this connection, or start another sign-in, from its event.
  const TFreedWatch watch(*this);
  ++FInsideCloudData;
  try {
    (this->*Fire)();
  } catch (...) {
    // On an exception from the event, the component is still queued for release unless the
    // connection was freed.
    if (!watch.Freed()) {
      --FInsideCloudData;
      ReleaseLater(Data);
    }
    throw;
  }
  if (watch.Freed()) return false;
  --FInsideCloudData;
  return true;
}

void TWexTabuloConnection::ReleaseCloudData() {
  TWexTabulo* pending = FCloudData;
  if (pending == nullptr) return;
  // A positive count means a call from inside the pending component's Connect or events, which is
  // still on the stack.
  if (FInsideCloudData > 0) {
    // Called from within an event of the pending component: it is still running.
    ReleaseLater(pending);
    return;
  }
  FCloudData = nullptr;
  RemoveFreeNotification(pending);
  delete pending;
}

void TWexTabuloConnection::ReleaseLater(TWexTabulo* Temporary) {
  // Only the current pending component is released. A second call for the same one, once
  // FCloudData was emptied, does nothing.
  if (Temporary == nullptr || Temporary != FCloudData) return;
  FCloudData = nullptr;
  RemoveFreeNotification(Temporary);
  // Cutting the events keeps the queued component from calling back into this connection.
  Temporary->OnConnected = nullptr;
  Temporary->OnAccessDenied = nullptr;
  // Tagged with the component, whose destruction drops the step: its owner may free it first.
  TThread::Queue(static_cast<const TCloudBase*>(Temporary), [Temporary] { delete Temporary; });
}

}  // namespace nephora::tabulo
