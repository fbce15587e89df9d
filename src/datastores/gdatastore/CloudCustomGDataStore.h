#pragma once
// The Google Cloud Datastore client: a record store over the Datastore REST API (v1). A
// namespace of the project is the database, a kind is the table, and a property query on the
// kind "__property__" gives the columns. Every request is a JSON POST to the project's
// ":runQuery" or ":commit" with the access token as a bearer token, judged by one rule,
// IsGDataStoreError. The sign-in is the component's (TWexGDataStore).

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "datastores/CloudCustomDataStore.h"

namespace nephora {
class TJSONBody;
class TRpcClient;
struct TRpcReply;
struct TRpcRequest;
}  // namespace nephora

namespace nephora::gdatastore {

/// The service's reply check: a reply is an error unless its status is 2xx and its text is
/// a JSON object without an "error" member.
bool IsGDataStoreError(const TRpcReply& Reply);

/// The host of the Datastore API (DatastoreHost's default).
inline constexpr const char* kGDataStoreHost = "datastore.googleapis.com";

/// One property of a kind, read from the property query. Kind is the property's kind, and
/// Data is true only for the properties of the store's current table; DataType comes from
/// the property's representation (INT64, BOOLEAN, DOUBLE; anything else, or more than one
/// representation, a wide string).
class TGDataStoreMetaDataItem : public TDataStoreMetaDataItem {
 public:
  std::string ClassName() const override { return "TGDataStoreMetaDataItem"; }
  /// Reads one element of the property query's "entityResults".
  void FromJSON(const TJSONObject* jo) override;
};

/// The properties of every kind of the namespace, in the service's order.
class TGDataStoreMetaData : public TCollectionOf<TGDataStoreMetaDataItem, TDataStoreMetaData> {
 public:
  using TCollectionOf::TCollectionOf;
  std::string ClassName() const override { return "TGDataStoreMetaData"; }
};

/// The properties of an entity: name and value object (JSON text), in order.
using TGDataStoreProperties = std::vector<std::pair<std::string, std::string>>;

/// One entity. Values holds one line per metadata item of the store, in metadata order:
/// the text of the property of that name (by the item's type), empty when the entity has
/// none. ID is the last element of the key's path: its numeric id as it stands, or
/// "name:" and its name for a key by name (GDataStoreKeyText).
class TGDataStoreEntity : public TDataStoreEntity {
 public:
  std::string ClassName() const override { return "TGDataStoreEntity"; }
  /// Reads one element of a query's "entityResults"; nothing for an entity in no store's
  /// collection or an element without "entity".
  void FromJSON(const TJSONObject* jo) override;
  /// The base's values, and the key and properties as read.
  void Assign(const TPersistent* Source) override;

  /// The entity's key as the service gave it (JSON text); empty for an entity made here.
  std::string RawKey;
  /// Every property the service holds: name and value object (JSON text), in order, as read
  /// and after each write the service accepted as written. An update of changed values sends
  /// the others back exactly so.
  TGDataStoreProperties RawProperties;
  /// Whether the properties were read from or written to the service (RawProperties is then
  /// complete).
  bool PropertiesRead = false;
};

/// The ID text of a key's path element: its "id", or "name:" and its "name"; empty when it
/// has neither.
std::string GDataStoreKeyText(const TJSONObject* PathElement);

class TGDataStoreEntities : public TCollectionOf<TGDataStoreEntity, TDataStoreEntities> {
 public:
  using TCollectionOf::TCollectionOf;
  std::string ClassName() const override { return "TGDataStoreEntities"; }
};

/// The Datastore client. Project is the Google project, Database the namespace, Table the
/// kind; the requests carry App.Key as "key". Values sent by Insert and Update are the
/// local texts of the values, one per metadata item: integers and floats are read in the
/// local number format (thousands in groups of three) and sent in their canonical form,
/// date-times in the local date format and sent as "YYYY-MM-DDTHH:NN:SS.000Z" (the value's
/// own clock); a text that is no such value raises EConvertError before anything is sent.
/// Main thread only; every operation is synchronous, and transport errors raise the core's
/// exceptions.
class TWexCustomGDataStore : public TCustomDataStore {
 public:
  explicit TWexCustomGDataStore(TComponent* AOwner) : TCustomDataStore(AOwner) {}
  std::string ClassName() const override { return "TWexCustomGDataStore"; }

  TGDataStoreMetaData* MetaData() const noexcept;
  TGDataStoreEntities* Entities() const noexcept;

  /// The host of the Datastore API.
  std::string DatastoreHost = kGDataStoreHost;
  /// "https://", DatastoreHost and "/v1/projects/".
  std::string GetAPIBase() const;

  /// "&hl=" and the consent page's language code of Locale; empty for lcDefault.
  std::string GetLocaleParam() const;

  /// The metadata request (GetMetaData): it needs Project and Database and refills
  /// MetaData.
  bool TestTokens() override;

  /// Replaces MetaData with the properties of every kind of the namespace; true when the
  /// service answered with a property list. A reply refused, cut short or not a property list
  /// (see Query), or an element that is no object, answers false with MetaData as it was and
  /// the failure in LastError and LastErrorText. False without a request, MetaData cleared,
  /// when Project or Database is empty.
  bool GetMetaData() override;
  /// Fills Entities with every entity of the kind Table, a page of FPageSize at a time,
  /// until the page that says there are no more results (or, empty, says nothing of more);
  /// true when the query ended whole. An empty page that says more follow is followed, as
  /// the service may hand out empty batches while it scans. A page carrying an "endCursor" is
  /// followed by that cursor; otherwise the offset moves by the number of entities received.
  /// A page is the query's when its "batch" holds "entityResults" (an array; the service
  /// leaves an empty one out) or "moreResults". A page refused, cut short or not the query's,
  /// an element that is no object, a cursor that repeats an earlier one, a page that ends
  /// with the same entity as an earlier one, and a query past its TQueryLimits make the query
  /// false with Entities as they were and the failure in LastError, LastErrorText and
  /// QueryError: part of the kind is never left as if it were all. False without a request,
  /// Entities cleared, when Project, Database or Table is empty.
  bool Query() override;
  /// Inserts an entity of the kind Table with the values of the data columns (one local
  /// text per metadata item, by position; items beyond AValues are left out) and adds the
  /// key the service gave it to Entities as a new entity holding the values sent (and the
  /// properties, as a later update sends them); nullptr when the service gave no key; a key
  /// without an id or name raises ECloudDataStoreError.
  TDataStoreEntity* Insert(const TStrings& AValues) override;
  /// Stores the values of AEntity's data columns that it has a line for as the entity of
  /// its key (the key as read, else Namespace, Kind and ID); the service replaces the whole
  /// entity, so a property without a line is dropped there. An entity read from (or written
  /// to) the service whose lines carry change notes sends the properties the service holds,
  /// with only the changed columns replaced. Once the service accepted the update, the entity
  /// holds what it sent (Written). False without a request when Project is empty or AEntity
  /// is nil.
  bool Update(TDataStoreEntity* AEntity) override;
  /// Deletes the entity AID (an id, or "name:" and a name) of the kind Table; the key as read
  /// of the entity with that ID, when Entities holds one.
  bool Delete(const std::string& AID) override;

 protected:
  void AfterConstruction() override;
  std::unique_ptr<TDataStoreEntities> CreateDataStoreEntities() override;
  std::unique_ptr<TDataStoreMetaData> CreateDataStoreMetaData() override;
  /// Version 2.0.0.0.
  std::uint32_t GetVersionNr() const override;

  /// The client every request goes through: the bearer token and
  /// "Content-Type: application/json".
  TRpcClient Rpc();
  /// The address of Method (":runQuery" or ":commit") of Project, with App.Key.
  std::string MethodURL(const std::string& Method) const;

 private:
  /// The request of the query's page from Cursor (or, without one, from FOffset).
  TRpcRequest QueryPageRequest(const std::string& Cursor) const;
  /// The properties of a mutation: the data columns of Values that have a line.
  TGDataStoreProperties PropertiesOf(const TStrings& Values) const;
  /// The properties of an update of Entity read from the service with change notes: those
  /// the service holds, the changed data columns replaced (or added).
  TGDataStoreProperties ChangedProperties(const TGDataStoreEntity& Entity) const;
  /// The "properties" object of a mutation.
  static TJSONBody PropertiesBody(const TGDataStoreProperties& Properties);
  /// Entity after a write of Sent that the service accepted: the service holds Sent, and so
  /// do its RawProperties.
  static void Written(TGDataStoreEntity& Entity, TGDataStoreProperties Sent);
  /// Sends a non-transactional commit of the one mutation Mutation ({"insert": ...},
  /// {"update": ...} or {"delete": ...}) and answers the reply when the rule accepts it and
  /// it holds a "mutationResult"; nullptr otherwise.
  std::unique_ptr<TJSONObject> Commit(const TJSONBody& Mutation);

  /// The number of entities the query has received: the offset of its next page.
  std::int64_t FOffset = 0;
};

}  // namespace nephora::gdatastore
