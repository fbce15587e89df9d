#pragma once
// The Tabulo connection: application settings, token store and signed-in token text held
// once for the Tabulo data sets that name it. Part of the module CloudTabuloDataSet.

#include <memory>
#include <string>

#include "platform/objects/Classes.h"
#include "platform/objects/Events.h"

namespace nephora {
class TCloudApp;
class TFiler;
class TPersistTokens;
}  // namespace nephora

namespace nephora::tabulo {

class TWexTabulo;

/// Signs in to Tabulo for several data sets. Setting Connected true tests the held token
/// text and, when it no longer passes, asks for a missing key and secret and signs in
/// through a temporary TWexTabulo (CloudData), owned by the application's main form (by the
/// connection when there is none). That component is released through the main-thread queue
/// once its sign-in has ended, never from inside its own event. Owns App and PersistTokens.
/// Main thread only.
class TWexTabuloConnection : public TComponent {
 public:
  explicit TWexTabuloConnection(TComponent* AOwner);
  ~TWexTabuloConnection() override;
  std::string ClassName() const override { return "TWexTabuloConnection"; }

  /// The application settings: a loopback callback address on port 8888 by default.
  TCloudApp* App() const noexcept { return FApp.get(); }
  TCloudApp* GetApp() const noexcept { return FApp.get(); }
  /// Copies Value (Assign).
  void SetApp(const TCloudApp* Value);
  /// Where a sign-in saves the tokens.
  TPersistTokens* PersistTokens() const noexcept { return FPersistTokens.get(); }
  /// Copies Value (Assign).
  void SetPersistTokens(const TPersistTokens* Value);

  bool Connected() const noexcept { return FConnected; }
  /// Stores Value; true (outside form loading) signs in. Exceptions of the token test and
  /// "Missing application key" for a key left empty pass out, with Connected false.
  void SetConnected(bool Value);

  TNotifyEvent OnConnected;
  TNotifyEvent OnAccessDenied;

  /// The scrambled token text of the last sign-in; read from the form property "Tokens".
  std::string TokensAsString;
  /// Write TokensAsString into form files as "Tokens". Off by default, so that a form
  /// designed while signed in does not carry the account's tokens.
  bool StoreTokens = false;
  /// Sign in in the system browser.
  bool ExternalBrowser = false;

  /// The temporary component of a pending sign-in; nullptr otherwise.
  TWexTabulo* CloudData() const noexcept { return FCloudData; }

  /// Empties TokensAsString; the next sign-in starts from cleared stored tokens.
  void ClearTokens();

 protected:
  void DefineProperties(TFiler& Filer) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  /// Fires OnConnected when assigned.
  virtual void DoConnected();
  /// Fires OnAccessDenied when assigned.
  virtual void DoAccessDenied();

 private:
  bool TokensPass();
  void StartSignIn();
  void CloudDataConnected(TObject* Sender);
  void CloudDataAccessDenied(TObject* Sender);
  /// Fires an outcome event from within an event of Data; false when the event freed this
  /// connection, which must then not be touched.
  bool FireFromCloudData(void (TWexTabuloConnection::*Fire)(), TWexTabulo* Data);
  /// Frees CloudData: at once, or through the queue when called from within its events.
  void ReleaseCloudData();
  /// Takes Temporary out of CloudData and frees it once the current main-thread step is done.
  void ReleaseLater(TWexTabulo* Temporary);

  std::unique_ptr<TCloudApp> FApp;
  std::unique_ptr<TPersistTokens> FPersistTokens;
  TWexTabulo* FCloudData = nullptr;
  bool FConnected = false;
  bool FCleared = false;
  /// Calls into CloudData running (its Connect, its events): it must not be freed directly.
  int FInsideCloudData = 0;
};

}  // namespace nephora::tabulo
