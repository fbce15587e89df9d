#pragma once
// The CloudKit client: a record store over the CloudKit web services, holding the records of
// one record type (Database) of a container's (Project's) public or private database, in the
// development or the production environment. Every request carries the API token (App.Key)
// and the web session token as query parameters; bodies are JSON. The sign-in that yields
// the session token is the component's (CloudCloudKit.h).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "datastores/CloudCustomDataStore.h"

namespace nephora {
class TRpcClient;
struct TRpcReply;
struct TRpcRequest;
}  // namespace nephora

namespace nephora::cloudkit {

/// The environment of the container: sent as "development" or "production".
enum TCloudKitEnvironment { ceDevelopment, ceProduction };
/// The database of the container: sent as "private" or "public".
enum TCloudKitAccess { caPrivate, caPublic };

/// The service's reply check: a reply is an error unless its status is 2xx and it is a JSON
/// object without a non-empty "serverErrorCode".
bool IsCloudKitError(const TRpcReply& Reply);

/// The scheme and host of the CloudKit web services a client starts with (BaseURL).
inline constexpr const char* kCloudKitBaseURL = "https://api.apple-cloudkit.com";

/// A column of a CloudKit record type. The service has no column list to read, so the
/// developer enters the columns; FromJSON reads nothing.
class TCloudKitMetaDataItem : public TDataStoreMetaDataItem {
 public:
  std::string ClassName() const override { return "TCloudKitMetaDataItem"; }
  void FromJSON(const TJSONObject* jo) override;
};

class TCloudKitMetaData : public TCollectionOf<TCloudKitMetaDataItem, TDataStoreMetaData> {
 public:
  using TCollectionOf::TCollectionOf;
  std::string ClassName() const override { return "TCloudKitMetaData"; }
};

/// One CloudKit record: ID is its "recordName", Namespace its "recordType"; Values hold the
/// text of each column's "value" in the order of the store's MetaData (timestamps as
/// milliseconds since 1970, the service's form).
class TCloudKitEntity : public TDataStoreEntity {
 public:
  std::string ClassName() const override { return "TCloudKitEntity"; }
  /// Reads one record of a reply: "recordName" and "recordType" (empty when absent) and,
  /// when "fields" is an object, one value line per column of the store's MetaData (empty
  /// for a column the record does not carry). Nothing for an entity without a store.
  void FromJSON(const TJSONObject* jo) override;
  /// FromJSON; with KeepUnnamed, a column the record's "fields" do not name keeps the line
  /// the entity holds (the reply of an update may carry only the fields written).
  void ReadRecord(const TJSONObject* jo, bool KeepUnnamed);
};

class TCloudKitEntities : public TCollectionOf<TCloudKitEntity, TDataStoreEntities> {
 public:
  using TCollectionOf::TCollectionOf;
  std::string ClassName() const override { return "TCloudKitEntities"; }
};

/// The CloudKit client. Table is not used. MetaData is a TCloudKitMetaData that the
/// developer fills, Entities a TCloudKitEntities. Main thread only; every operation is
/// synchronous and raises the core's exceptions for transport failures.
class TWexCustomCloudKit : public TCustomDataStore {
 public:
  explicit TWexCustomCloudKit(TComponent* AOwner) : TCustomDataStore(AOwner) {}
  std::string ClassName() const override { return "TWexCustomCloudKit"; }

  TCloudKitMetaData* MetaData() const noexcept;
  TCloudKitEntities* Entities() const noexcept;

  TCloudKitEnvironment Environment = ceDevelopment;
  TCloudKitAccess Access = caPublic;

  /// Scheme and host of the web services; the API base is it followed by "/database/1/".
  const std::string& BaseURL() const noexcept { return FBaseURL; }
  void SetBaseURL(const std::string& Value);

  /// The address of an operation ("records/query", "users/current", ...): the API base, the
  /// container, the environment, the database, the operation, "?ckAPIToken=" and the API
  /// token, and with WithSession "&ckSession=" and the session token as the sign-in took it
  /// from its address (not encoded again).
  std::string OperationURL(std::string_view Operation, bool WithSession) const;

  /// False without Project; otherwise whether "users/current" answers a JSON object
  /// without "serverErrorCode".
  bool TestTokens() override;
  /// True, with no request: the developer's columns are kept.
  bool GetMetaData() override;
  /// Fills Entities with every record of the record type, following the continuation
  /// markers (a page without records that names a further one too); true when the query
  /// ended whole. A page refused (an error status or "serverErrorCode"), cut short or without
  /// a record list ("records", an array), a record that is no object, a marker that repeats
  /// and a query past its TQueryLimits make it false with Entities as they were and the
  /// failure in LastError, LastErrorText and QueryError: part of the record type is never
  /// left as if it were all. False without Project or Database, with no request and Entities
  /// cleared.
  bool Query() override;
  /// Creates a record of one text per column (integer, 64-bit integer, float, date-time and
  /// wide string columns are sent; others are left out) and adds each record the service
  /// answers without an error to Entities; the last one added, or nullptr. A date-time is a
  /// local text (milliseconds included when it has them) or the service's whole number of
  /// milliseconds since 1970, which goes as it stands. A number or date-time text that does
  /// not convert raises EConvertError before anything is sent; a record the service answers
  /// without a "recordName" raises ECloudDataStoreError.
  TDataStoreEntity* Insert(const TStrings& AValues) override;
  /// Writes the values of AEntity to the record AEntity->ID (only the lines noted as changed,
  /// when it has change notes; a timestamp line as read goes back as it stands); true when
  /// the service answers with records and none carries an error, and AEntity then holds
  /// the values the service answered (a column the reply leaves out keeps its line). Raises
  /// EConvertError as Insert.
  bool Update(TDataStoreEntity* AEntity) override;
  /// Deletes the record AID; true when the first record of the reply is "deleted": true.
  bool Delete(const std::string& AID) override;

 protected:
  void AfterConstruction() override;
  std::unique_ptr<TDataStoreEntities> CreateDataStoreEntities() override;
  std::unique_ptr<TDataStoreMetaData> CreateDataStoreMetaData() override;
  /// Version 1.0.1.0.
  std::uint32_t GetVersionNr() const override;

  /// The client every request goes through, with the service's rule.
  TRpcClient Rpc();

 private:
  /// The POST of the JSON Body to Operation with the session.
  TRpcRequest PostRequest(std::string_view Operation, std::string Body) const;
  /// Sends PostRequest; the reply's object, or nullptr when the service's rule calls the
  /// reply an error.
  std::unique_ptr<TJSONObject> PostJSON(std::string_view Operation, std::string Body);

  std::string FBaseURL = kCloudKitBaseURL;
};

}  // namespace nephora::cloudkit
