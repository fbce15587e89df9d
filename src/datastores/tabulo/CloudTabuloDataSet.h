#pragma once
// The Tabulo data set: one table of the service as a cloud data set, through an internal
// Tabulo store and data-store adapter, signed in on its own or through a shared
// TWexTabuloConnection. The module also holds the connection (CloudTabuloConnection.h).

#include <cstdint>
#include <memory>
#include <string>

#include "datastores/CloudCustomDataSet.h"
#include "datastores/tabulo/CloudTabuloConnection.h"

namespace nephora {
class TCloudApp;
class TCustomCloudDataStoreDataAdapter;
class TFiler;
class TPersistTokens;
}  // namespace nephora

namespace nephora::tabulo {

class TTabuloFilters;
class TWexTabulo;

/// Shows Table of the Tabulo account as a client data set. Owns its store (a TWexTabulo),
/// the adapter over it and Filter; Connection is not owned and is forgotten when freed.
///
/// Setting Active true signs in (the store's Connect with the connection's or the data
/// set's own token text); the data set opens when the sign-in succeeds, at once when the
/// tokens pass their test, else when the sign-in's outcome arrives through the main-thread
/// queue. Every query of the store carries Filter. Main thread only.
class TWexTabuloDataSet : public TCustomCloudDataSet {
 public:
  explicit TWexTabuloDataSet(TComponent* AOwner);
  ~TWexTabuloDataSet() override;
  std::string ClassName() const override { return "TWexTabuloDataSet"; }

  /// The store's application settings.
  TCloudApp* App() const noexcept;
  TCloudApp* GetApp() const noexcept { return App(); }
  /// Copies Value (Assign).
  void SetApp(const TCloudApp* Value);
  /// The store's token store.
  TPersistTokens* PersistTokens() const noexcept;
  /// Copies Value (Assign).
  void SetPersistTokens(const TPersistTokens* Value);

  /// The shared connection whose settings and tokens a sign-in uses; nullptr for none.
  TWexTabuloConnection* Connection() const noexcept { return FConnection; }
  void SetConnection(TWexTabuloConnection* Value);

  /// The conditions of every query (hides the data set's filter text).
  TTabuloFilters* Filter() const noexcept { return FFilter.get(); }
  /// Copies Value (Assign).
  void SetFilter(const TTabuloFilters* Value);

  /// The table shown.
  const std::string& Table() const noexcept;
  /// A new name closes the data set, points the store at that table and clears the field
  /// definitions. While a form is read only the name is kept (TableID comes after it).
  void SetTable(const std::string& Value);
  /// The table's identifier at the service (-1: looked up by Table).
  std::int64_t TableID() const noexcept;
  void SetTableID(std::int64_t Value);

  /// The scrambled token text of the last sign-in; read from the form property "Tokens".
  std::string TokensAsString;
  /// Write TokensAsString into form files as "Tokens". Off by default, so that a form
  /// designed while signed in does not carry the account's tokens.
  bool StoreTokens = false;
  /// Sign in in the system browser (always in the form designer).
  bool ExternalBrowser = false;

  /// The internal store, for the design-time editors.
  TWexTabulo* CloudDataStore() const noexcept { return FStore.get(); }

  /// True asks for the data set to open: signs in unless it is open already or a form is
  /// being read (then Loaded does). False closes it.
  void SetActiveEx(bool Value) override;
  /// Version 1.0.0.0.
  std::uint32_t GetVersionNr() const override;

 protected:
  void DefineProperties(TFiler& Filer) override;
  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  /// With Table set: raises "No connection to Tabulo" without a connection or token text,
  /// else reads the table's columns into FieldDefs. Without Table: raises "No table defined"
  /// in the form designer, and does nothing at run time.
  void InitFieldDefs() override;
  /// Brings the settings and tokens to the store and connects it: true when the tokens
  /// passed their test, false when a sign-in was started.
  virtual bool DoConnect();

 private:
  void StoreConnected(TObject* Sender);
  void StoreAccessDenied(TObject* Sender);
  void StoreGetFilter(TObject* Sender, TTabuloFilters*& AFilters);

  std::unique_ptr<TWexTabulo> FStore;
  std::unique_ptr<TCustomCloudDataStoreDataAdapter> FAdapter;
  std::unique_ptr<TTabuloFilters> FFilter;
  TWexTabuloConnection* FConnection = nullptr;
  /// Active was set true and the data set has not opened yet.
  bool FActivationRequest = false;
};

}  // namespace nephora::tabulo
