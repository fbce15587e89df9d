#pragma once
// The Dropbox Datastore client over the datastore HTTP API version 1: the account's
// datastores, opening, creating and deleting one, a datastore's snapshot of records, and
// deltas that insert, update or delete a record or delete fields of one. The sign-in is
// added by TWexDropBoxDataStore (CloudDropBoxDataStore.h).

#include <cstdint>
#include <memory>
#include <string>

#include "core/signin/CloudBaseWin.h"
#include "datastores/CloudQueryLimits.h"
#include "datastores/dropboxdatastore/CloudDropBoxDataStoreRecords.h"

namespace nephora {
struct TRpcReply;
struct TRpcRequest;
class TRpcClient;
}  // namespace nephora

namespace nephora::dropboxdatastore {

/// The service's error rule: not 2xx, no JSON object, or an object with "error".
bool IsDropBoxDataStoreError(const TRpcReply& Reply);

/// The Dropbox Datastore client. Owns DataStoreList and an internal list that keeps every
/// store GetDataStoreByName and CreateDataStore hand out until the client is freed. Every
/// request carries the access token as a bearer token. Failures show as nullptr, false or -1
/// (LastError holds the service's text where one came); transport errors raise as the core's
/// routines do (the snapshot answers -1 for them too), and so does a failed datastore list. A
/// snapshot holds at most MaxQueryRows rows (TQueryLimits). Main thread only.
class TWexCustomDropBoxDataStore : public TCloudStorageWin, public TQueryLimits {
 public:
  using TCloudStorageWin::TCloudStorageWin;
  ~TWexCustomDropBoxDataStore() override;
  std::string ClassName() const override { return "TWexCustomDropBoxDataStore"; }

  /// The datastore API's base address; every call appends its method's name.
  std::string APIBase = "https://api.dropbox.com/1/datastores/";
  /// The account information the token test reads.
  std::string AccountInfoURL = "https://api.dropbox.com/1/account/info";

  TDataStoreList* DataStoreList() const noexcept { return FDataStoreList.get(); }
  /// The service's last error text ("Datastore not found" for a missing datastore). Hides
  /// the core's numeric LastError, which TCloudBase::LastError() still gives.
  const std::string& LastError() const noexcept { return FLastError; }

  /// False without a request for an empty access token; else true when the account
  /// information names a "uid".
  bool TestTokens() override;
  /// Refills DataStoreList. A reply refused (EListingError), cut short (the transport error)
  /// or not a datastore list ("datastores", an array), or an element that is no object
  /// (EConvertError), raises and leaves the list as it was.
  void GetDataStores();
  /// The datastore of that name, held by the client; nullptr when it is missing (LastError
  /// "Datastore not found") or the call fails.
  TDataStore* GetDataStoreByName(const std::string& DataStoreName);
  /// Gets or creates the datastore of the name FixString gives; nullptr on failure.
  TDataStore* CreateDataStore(const std::string& DataStoreName);
  /// True when the service confirmed the deletion. The store stays in its list.
  bool DeleteDataStore(const TDataStore* DataStore);

  /// Value without blanks, lower-cased (ASCII) for stDataStoreName, cut to 32 characters
  /// (UTF-16 code units, never half a pair) and URL-encoded.
  static std::string FixString(const std::string& Value, TStringType Kind);

 protected:
  void AfterConstruction() override;
  std::uint32_t GetVersionNr() const override;

 private:
  friend class TDataStore;
  TRpcClient Rpc();
  TRpcRequest SnapshotRequest(const TDataStore& DataStore) const;
  /// Sends one change of Row; true when the service applied it: status 200 with the new
  /// revision, which DataStore takes (a 200 without one, a conflict, is false with its text
  /// in LastError).
  bool RecordOp(TDataStore* DataStore, const TDataStoreRow* Row, TOperation Operation);
  bool DeleteFields(TDataStore* DataStore, const TDataStoreRow* Row, const TStringList* FieldNames);
  /// Posts Changes (the encoded change list) to put_delta and reads the reply.
  bool PutDelta(TDataStore* DataStore, const std::string& Changes);
  /// A new store of the internal list, filled from jo.
  TDataStore* KeepDataStore(const TJSONObject* jo);

  std::unique_ptr<TDataStoreList> FDataStores;
  std::unique_ptr<TDataStoreList> FDataStoreList;
  std::string FLastError;
};

}  // namespace nephora::dropboxdatastore
