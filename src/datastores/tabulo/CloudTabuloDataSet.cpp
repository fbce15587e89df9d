/*
 * Shows one Tabulo table as a cloud data set through an internal store, an adapter over that store
 * and a filter list, all created by the constructor, which also routes the store's connected,
 * access-denied and filter events back to the data set. SetActiveEx records the request and calls
 * DoConnect, which copies settings and token text into the store and connects it. While a form is
 * read, DoConnect waits until Loaded. When the store reports a connection, StoreConnected saves
 * the token text and installs the adapter, through which InitFieldDefs reads the columns.
 */
#include "datastores/tabulo/CloudTabuloDataSet.h"

#include "core/base/CloudApp.h"
#include "datastores/CloudCustomDataAdapter.h"
#include "datastores/tabulo/CloudTabulo.h"
#include "datastores/tabulo/CloudTabuloDataSet_p.h"
#include "platform/objects/Exceptions.h"

namespace nephora::tabulo {

namespace {

// The data set's adapter: a table that gives no column besides the identifier (or whose
// columns cannot be read) gives no field definitions, so the data set stays closed.
class TTabuloDataSetAdapter final : public TCustomCloudDataStoreDataAdapter {
 public:
  using TCustomCloudDataStoreDataAdapter::TCustomCloudDataStoreDataAdapter;

  void GetFieldDefs(TFieldDefs* FieldDefs) override {
    TCustomCloudDataStoreDataAdapter::GetFieldDefs(FieldDefs);
    // Zero or one definition ends as an empty list; for example, a table giving only its
    // identifier column yields Count 1 and is cleared.
    if (FieldDefs != nullptr && FieldDefs->Count() <= 1) FieldDefs->Clear();
  }
};

}  // namespace

// The adapter is tied to the store only in the body, after the store's events are hooked.
TWexTabuloDataSet::TWexTabuloDataSet(TComponent* AOwner)
    : TCustomCloudDataSet(AOwner),
      FStore(MakeComponent<TWexTabulo>()),
      FAdapter(MakeComponent<TTabuloDataSetAdapter>()),
      FFilter(std::make_unique<TTabuloFilters>(this)) {
  FStore->OnConnected = TNotifyEvent(this, &TWexTabuloDataSet::StoreConnected);
  FStore->OnAccessDenied = TNotifyEvent(this, &TWexTabuloDataSet::StoreAccessDenied);
  // Each query of the store asks for its filters through this event, which StoreGetFilter answers
  // with FFilter.
  FStore->OnGetFilter = TTabuloFiltersEvent(this, &TWexTabuloDataSet::StoreGetFilter);
  FAdapter->SetCloudDataStore(FStore.get());
}

TWexTabuloDataSet::~TWexTabuloDataSet() {
  // Unregisters so the connection does not later notify a data set that no longer exists.
  if (FConnection != nullptr) FConnection->RemoveFreeNotification(this);
  FFilter.reset();
  FStore.reset();
  FAdapter.reset();
}

TCloudApp* TWexTabuloDataSet::App() const noexcept {
  return FStore->App();
}

void TWexTabuloDataSet::SetApp(const TCloudApp* Value) {
  FStore->SetApp(Value);
}

TPersistTokens* TWexTabuloDataSet::PersistTokens() const noexcept {
  return FStore->PersistTokens();
}

void TWexTabuloDataSet::SetPersistTokens(const TPersistTokens* Value) {
  FStore->SetPersistTokens(Value);
}

void TWexTabuloDataSet::SetConnection(TWexTabuloConnection* Value) {
  // Returning early on the same value keeps FreeNotification and RemoveFreeNotification calls
  // paired.
  if (Value == FConnection) return;
  if (FConnection != nullptr) FConnection->RemoveFreeNotification(this);
  FConnection = Value;
  if (FConnection != nullptr) FConnection->FreeNotification(this);
}

void TWexTabuloDataSet::SetFilter(const TTabuloFilters* Value) {
  FFilter->Assign(Value);
}

const std::string& TWexTabuloDataSet::Table() const noexcept {
  return FStore->Table();
}

void TWexTabuloDataSet::SetTable(const std::string& Value) {
  if (Value == FStore->Table()) return;
  if (ComponentState().Contains(csLoading)) {
    // No request while a form is read: its tokens come later, and so does TableID.
    FStore->TCustomDataStore::SetTable(Value);
    return;
  }
  // Closes first so the open data set never reads the new table with the old field definitions;
  // clearing them makes InitFieldDefs read the new table's columns.
  SetActiveEx(false);
  FStore->SetTable(Value);
  FieldDefs()->Clear();
}

std::int64_t TWexTabuloDataSet::TableID() const noexcept {
  return FStore->TableId;
}

void TWexTabuloDataSet::SetTableID(std::int64_t Value) {
  FStore->TableId = Value;
}

std::uint32_t TWexTabuloDataSet::GetVersionNr() const {
  // 1 in the top byte gives 16777216, one byte per part of the version.
  return 1u << 24;  // 1.0.0.0
}

void TWexTabuloDataSet::DefineProperties(TFiler& Filer) {
  TCustomCloudDataSet::DefineProperties(Filer);
  DefineTabuloTokensProperty(Filer, TokensAsString, StoreTokens);
}

void TWexTabuloDataSet::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomCloudDataSet::Notification(AComponent, Operation);
  // Only the pointer is cleared; the connection is being removed, so there is no registration to
  // undo.
  if (Operation == opRemove && AComponent == FConnection) FConnection = nullptr;
}

void TWexTabuloDataSet::SetActiveEx(bool Value) {
  // The request is kept even while loading or waiting for a sign-in, so Loaded can act on it;
  // false also cancels it.
  FActivationRequest = Value;
  if (!Value) {
    TCustomCloudDataSet::SetActiveEx(false);
    return;
  }
  if (!Active() && !ComponentState().Contains(csLoading)) DoConnect();
}

void TWexTabuloDataSet::Loaded() {
  TCustomCloudDataSet::Loaded();
  // Runs after every property, tokens included, has been read, so the connection uses the stored
  // values.
  if (FActivationRequest) DoConnect();
}

bool TWexTabuloDataSet::DoConnect() {
  // Without a shared connection the store keeps its own App and PersistTokens and takes only the
  // data set's token text.
  if (FConnection != nullptr) {
    FStore->SetApp(FConnection->App());
    FStore->SetPersistTokens(FConnection->PersistTokens());
    FStore->SetTokensAsString(FConnection->TokensAsString);
  } else {
    FStore->SetTokensAsString(TokensAsString);
  }
  FStore->ExternalBrowser = ComponentState().Contains(csDesigning) || ExternalBrowser;
  return FStore->Connect();
}

void TWexTabuloDataSet::StoreConnected(TObject* /*Sender*/) {
  const std::string tokens = FStore->TokensAsString();
  // The new token text goes to both the connection and the data set, so the next sign-in through
  // either reuses it.
  if (FConnection != nullptr) FConnection->TokensAsString = tokens;
  FActivationRequest = false;
  TokensAsString = tokens;
  SetAdapter(FAdapter.get());
  // A table without columns gives no fields and leaves the data set closed; asking to be
  // active then would only start another connection.
  if (Active()) SetActiveEx(true);
}

void TWexTabuloDataSet::StoreAccessDenied(TObject* /*Sender*/) {
  // Clearing the request stops Loaded from retrying a denied sign-in.
  FActivationRequest = false;
}

void TWexTabuloDataSet::StoreGetFilter(TObject* /*Sender*/, TTabuloFilters*& AFilters) {
  AFilters = FFilter.get();
}

void TWexTabuloDataSet::InitFieldDefs() {
  if (Table().empty()) {
    if (ComponentState().Contains(csDesigning)) throw Exception("No table defined");
    return;
  }
  if (FConnection == nullptr && TokensAsString.empty())
    throw Exception("No connection to Tabulo");
  // Reached only with a connection or non-empty tokens, so FConnection is non-null when the tokens
  // are empty.
  if (TokensAsString.empty()) TokensAsString = FConnection->TokensAsString;
  // Cleared before the adapter fills it so no columns of another table remain.
  FieldDefs()->Clear();
  FStore->SetTokensAsString(TokensAsString);
  FAdapter->GetFieldDefs(FieldDefs());
}

}  // namespace nephora::tabulo
