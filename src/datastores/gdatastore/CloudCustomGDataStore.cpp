#include "datastores/gdatastore/CloudCustomGDataStore.h"

#include <algorithm>
#include <vector>

#include "core/accounts/CloudCustomGoogle.h"
#include "core/base/CloudBase.h"
#include "core/base/CloudJSON.h"
#include "core/convert/CloudDates.h"
#include "core/convert/CloudEncoders.h"
#include "core/rpc/CloudRpc.h"
#include "platform/markup/Json.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/SysUtils.h"
#include "platform/values/GroupedNumbers.h"

namespace nephora::gdatastore {

bool IsGDataStoreError(const TRpcReply& Reply) {
  return !Reply.Success() || Reply.Object() == nullptr ||
         Reply.Object()->GetValue("error") != nullptr;
}

namespace {

// The element Index of Array when it is an object; nullptr otherwise.
const TJSONObject* GDataStoreElement(const TJSONArray* Array, int Index) {
  return Index < GetArraySize(Array) ? dynamic_cast<const TJSONObject*>(Array->Items(Index))
                                     : nullptr;
}

// The member Name of O's member Outer (both objects); nullptr when either is missing.
const TJSONObject* GDataStoreMember(const TJSONObject* O, std::string_view Outer,
                                    std::string_view Name) {
  return GetJSONObjectMember(GetJSONObjectMember(O, Outer), Name);
}

// The partition of a key: {"namespaceId": Namespace}.
TJSONBody GDataStorePartition(const std::string& Namespace) {
  return TJSONBody().Add("namespaceId", Namespace);
}

// A key named by text is told from a numeric id by this prefix of its ID.
constexpr std::string_view kGDataStoreNamePrefix = "name:";

// Kind and ID of Entity from Last, the last element of a key's path (the entity's own; the
// elements before it are its ancestors), each when present.
void GDataStoreKeyNames(const TJSONObject* Last, TDataStoreEntity& Entity) {
  if (Last == nullptr) return;
  if (Last->GetValue("kind") != nullptr) Entity.Kind = GetJSONText(Last, "kind");
  Entity.ID = GDataStoreKeyText(Last);
}

// The last element of a key's path; nullptr when there is none.
const TJSONObject* GDataStoreLastElement(const TJSONObject* Key) {
  const TJSONArray* path = GetJSONArrayMember(Key, "path");
  const int count = GetArraySize(path);
  return count > 0 ? GDataStoreElement(path, count - 1) : nullptr;
}

// The path element of an entity of Kind whose ID is ID (GDataStoreKeyText's form).
TJSONBody GDataStorePathElement(const std::string& Kind, const std::string& ID) {
  TJSONBody element;
  element.Add("kind", Kind);
  if (ID.starts_with(kGDataStoreNamePrefix))
    element.Add("name", std::string_view(ID).substr(kGDataStoreNamePrefix.size()));
  else
    element.Add("id", ID);
  return element;
}

// The key of the entity ID of Kind in the namespace Namespace.
TJSONBody GDataStoreKey(const std::string& Namespace, const std::string& Kind,
                        const std::string& ID) {
  return TJSONBody()
      .Add("partitionId", TJSONBody().Add("namespaceId", Namespace))
      .Add("path", std::vector<TJSONBody>{GDataStorePathElement(Kind, ID)});
}

// A local date-time text read for a body; raises EConvertError for a text that is none.
TDateTime GDataStoreMoment(const std::string& Text) {
  double moment = 0;
  if (!TryStrToDateTime(Text, moment))
    throw EConvertError("'" + Text + "' is not a valid date and time");
  return moment;
}

// The value object of a column's local text, by the column's type; an empty object for a
// type the service's values do not cover.
TJSONBody GDataStoreValue(TFieldType Type, const std::string& Text) {
  TJSONBody value;
  switch (Type) {
    case ftInteger:
    case ftLargeint:
      value.Add("integerValue", IntToStr(StrToInt64Grouped(Text)));
      break;
    case ftBoolean:
      value.Add("booleanValue", Text);
      break;
    case ftFloat:
      value.Add("doubleValue", FloatToStr(StrToFloatGrouped(Text)));
      break;
    case ftDateTime:
      value.Add("timestampValue", DateTimeToIsoDelimited(GDataStoreMoment(Text)));
      break;
    case ftWideString:
      value.Add("stringValue", Text);
      break;
    default:
      break;
  }
  return value;
}

// The text of a property's value object, by the column's type.
std::string GDataStoreValueText(TFieldType Type, const TJSONObject* Value) {
  switch (Type) {
    case ftInteger:
    case ftLargeint:
      return GetJSONText(Value, "integerValue");
    case ftBoolean:
      return GetJSONTrue(Value, "booleanValue") ? "true" : "false";
    case ftFloat:
      return GetJSONText(Value, "doubleValue");
    case ftDateTime:
      return GetJSONText(Value, "timestampValue");
    case ftWideString:
      return GetJSONText(Value, "stringValue");
    default:
      return std::string();
  }
}

// The column type of a property's representations: one of INT64, BOOLEAN, DOUBLE gives its
// type, anything else (and more than one) a wide string.
TFieldType GDataStoreRepresentationType(const TJSONArray* Representations) {
  if (GetArraySize(Representations) != 1) return ftWideString;
  const std::string name = GetJSONText(GDataStoreElement(Representations, 0), "stringValue");
  // 64-bit values: a 32-bit field could not hold them.
  if (name == "INT64") return ftLargeint;
  if (name == "BOOLEAN") return ftBoolean;
  if (name == "DOUBLE") return ftFloat;
  return ftWideString;
}

// The entity results of Page, a page of a query: a page whose "batch" is no object, or holds
// neither "entityResults" nor "moreResults", is not a query's page, nor one whose list is not
// an array. The service leaves an empty list out, so a batch without one has no results.
// Every element is checked before any is read (ListingObjects).
std::vector<const TJSONObject*> GDataStoreResults(const TRpcReply& Page,
                                                  const TJSONObject*& Batch) {
  Batch = GetJSONObjectMember(Page.Object(), "batch");
  const TJSONValue* results = GetJSONMember(Batch, "entityResults");
  if (Batch == nullptr || (results == nullptr && GetJSONMember(Batch, "moreResults") == nullptr))
    RaiseNotAListing(Page);
  const auto* list = dynamic_cast<const TJSONArray*>(results);
  if (results != nullptr && list == nullptr) RaiseNotAListing(Page);
  return ListingObjects(Page.Masker(), list, "The query's entity list");
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Records

void TGDataStoreMetaDataItem::FromJSON(const TJSONObject* jo) {
  const TJSONObject* entity = GetJSONObjectMember(jo, "entity");
  if (entity == nullptr) return;
  const TJSONObject* key = GetJSONObjectMember(entity, "key");
  Namespace = GetJSONText(GetJSONObjectMember(key, "partitionId"), "namespaceId");
  const TJSONArray* path = GetJSONArrayMember(key, "path");
  if (GetArraySize(path) > 0) {
    Kind = GetJSONText(GDataStoreElement(path, 0), "name");
    const TCustomDataStore* store = DataStore();
    Data = store != nullptr && Kind == store->Table();
  }
  if (GetArraySize(path) > 1) PropertyName = GetJSONText(GDataStoreElement(path, 1), "name");
  const TJSONArray* representations =
      GetJSONArrayMember(GDataStoreMember(GetJSONObjectMember(entity, "properties"),
                                          "property_representation", "arrayValue"),
                         "values");
  if (representations != nullptr) DataType = GDataStoreRepresentationType(representations);
}

void TGDataStoreEntity::FromJSON(const TJSONObject* jo) {
  const TCustomDataStore* store = DataStore();
  const TJSONObject* entity = GetJSONObjectMember(jo, "entity");
  if (store == nullptr || entity == nullptr) return;
  const TJSONObject* key = GetJSONObjectMember(entity, "key");
  Namespace = GetJSONText(GetJSONObjectMember(key, "partitionId"), "namespaceId");
  GDataStoreKeyNames(GDataStoreLastElement(key), *this);
  RawKey = key != nullptr ? key->ToString() : std::string();
  // An entity without properties has every column empty: it can still be edited.
  const TJSONObject* properties = GetJSONObjectMember(entity, "properties");
  RawProperties.clear();
  PropertiesRead = true;
  for (int i = 0; properties != nullptr && i < properties->Count(); ++i) {
    const TJSONPair* pair = properties->Pairs(i);
    RawProperties.emplace_back(pair->JsonString()->Value(), pair->JsonValue()->ToString());
  }
  // One line per column, so that line i stays the value of column i.
  FreeMarkers();
  Values()->BeginUpdate();
  Values()->Clear();
  for (const TDataStoreMetaDataItem* column : *store->MetaData()) {
    const TJSONObject* value = GetJSONObjectMember(properties, column->PropertyName);
    Values()->Add(value != nullptr ? GDataStoreValueText(column->DataType, value) : std::string());
  }
  Values()->EndUpdate();
}

void TGDataStoreEntity::Assign(const TPersistent* Source) {
  TDataStoreEntity::Assign(Source);
  const auto* src = dynamic_cast<const TGDataStoreEntity*>(Source);
  if (src == nullptr || src == this) return;
  RawKey = src->RawKey;
  RawProperties = src->RawProperties;
  PropertiesRead = src->PropertiesRead;
}

std::string GDataStoreKeyText(const TJSONObject* PathElement) {
  if (PathElement == nullptr) return std::string();
  if (PathElement->GetValue("id") != nullptr) return GetJSONText(PathElement, "id");
  if (PathElement->GetValue("name") != nullptr)
    return std::string(kGDataStoreNamePrefix) + GetJSONText(PathElement, "name");
  return std::string();
}

// ---------------------------------------------------------------------------------------------
// Client

void TWexCustomGDataStore::AfterConstruction() {
  TCustomDataStore::AfterConstruction();
  Scopes()->Clear();
  Scopes()->Add(std::string("https://") + kGoogleAPIHost + "/auth/datastore");
  Scopes()->Add(std::string("https://") + kGoogleAPIHost + "/auth/userinfo.profile");
  Scopes()->Add(std::string("https://") + kGoogleAPIHost + "/auth/userinfo.email");
  App()->SetCallBackURL("http://127.0.0.1:8888/");
  App()->CallBackPort = 8888;
  FOffset = 0;
}

std::unique_ptr<TDataStoreEntities> TWexCustomGDataStore::CreateDataStoreEntities() {
  return std::make_unique<TGDataStoreEntities>(this, this);
}

std::unique_ptr<TDataStoreMetaData> TWexCustomGDataStore::CreateDataStoreMetaData() {
  return std::make_unique<TGDataStoreMetaData>(this, this);
}

TGDataStoreMetaData* TWexCustomGDataStore::MetaData() const noexcept {
  return static_cast<TGDataStoreMetaData*>(TCustomDataStore::MetaData());
}

TGDataStoreEntities* TWexCustomGDataStore::Entities() const noexcept {
  return static_cast<TGDataStoreEntities*>(TCustomDataStore::Entities());
}

std::uint32_t TWexCustomGDataStore::GetVersionNr() const {
  return MakeLong(MakeWord(0, 0), MakeWord(0, 2));
}

std::string TWexCustomGDataStore::GetAPIBase() const {
  return "https://" + DatastoreHost + "/v1/projects/";
}

std::string TWexCustomGDataStore::GetLocaleParam() const {
  return GoogleLocaleParam(Locale);
}

std::string TWexCustomGDataStore::MethodURL(const std::string& Method) const {
  return GetAPIBase() + URLEncode(Project) + Method + "?key=" + URLEncode(App()->Key());
}

TRpcClient TWexCustomGDataStore::Rpc() {
  TRpcClient client(*this, IsGDataStoreError);
  client.Bearer(FToken_Access).Header("Content-Type", "application/json");
  return client;
}

bool TWexCustomGDataStore::TestTokens() {
  return GetMetaData();
}

bool TWexCustomGDataStore::GetMetaData() {
  if (Project.empty() || Database.empty()) {
    MetaData()->Clear();
    return false;
  }
  const TJSONBody query =
      TJSONBody().Add("kind", std::vector<TJSONBody>{TJSONBody().Add("name", "__property__")});
  TRpcRequest request("POST", MethodURL(":runQuery"));
  request.Body =
      TJSONBody().Add("partitionId", GDataStorePartition(Database)).Add("query", query).Text();
  // A reply refused, cut short or not a property list leaves the columns as they were.
  return FilledWhole(*MetaData(), [&] {
    const TRpcReply reply = SendListingItem(Rpc(), std::move(request));
    const TJSONObject* batch = nullptr;
    for (const TJSONObject* result : GDataStoreResults(reply, batch))
      MetaData()->Add()->FromJSON(result);
  });
}

TRpcRequest TWexCustomGDataStore::QueryPageRequest(const std::string& Cursor) const {
  TJSONBody query;
  query.Add("kind", std::vector<TJSONBody>{TJSONBody().Add("name", Table())});
  if (FPageSize > 0) query.Add("limit", FPageSize);
  if (!Cursor.empty())
    query.Add("startCursor", Cursor);
  else if (FOffset > 0)
    query.Add("offset", FOffset);
  TRpcRequest request("POST", MethodURL(":runQuery"));
  request.Body =
      TJSONBody().Add("partitionId", GDataStorePartition(Database)).Add("query", query).Text();
  return request;
}

bool TWexCustomGDataStore::Query() {
  FOffset = 0;
  if (Project.empty() || Database.empty() || Table().empty()) {
    Entities()->Clear();
    return false;
  }
  // The offset lives only during the query.
  struct TOffsetReset {
    std::int64_t& Offset;
    ~TOffsetReset() { Offset = 0; }
  } const offsetReset{FOffset};
  const TRpcClient rpc = Rpc();
  // The pager sees "c" and the end cursor, or "k" and the key of the last entity read (the
  // offset lives in FOffset), so that a page the service repeats ends the query with its
  // error.
  return QueryWhole([&](TQueryTally& Tally) {
    PageThrough(
        rpc,
        [this](const std::string& Next) {
          return QueryPageRequest(Next.starts_with("c") ? Next.substr(1) : std::string());
        },
        [&](const TRpcReply& Page) {
          const TJSONObject* batch = nullptr;
          const std::vector<const TJSONObject*> results = GDataStoreResults(Page, batch);
          const auto count = static_cast<std::int64_t>(results.size());
          const std::string more = GetJSONText(batch, "moreResults");
          // An empty batch that says more results follow is followed (the service may hand
          // out empty batches while it scans); one that says nothing ends the query. Without
          // a page size no offset can move past the first page.
          const bool last =
              more == "NO_MORE_RESULTS" || (count == 0 && more.empty()) || FPageSize <= 0;
          Tally.Take(count, Page.Text.size(), !last);
          TGDataStoreEntities& entities = *Entities();
          for (const TJSONObject* result : results) entities.Add()->FromJSON(result);
          if (last) return std::string();
          FOffset += count;
          const std::string endCursor = GetJSONText(batch, "endCursor");
          if (!endCursor.empty()) return "c" + endCursor;
          // A page ended early by the service moves the offset by what it held, not by a page;
          // an empty one would ask for the same offset again, which its key shows.
          const std::string lastKey =
              entities.Count() > 0 ? entities.Items(entities.Count() - 1)->RawKey : std::string();
          return lastKey.empty() ? "o" + IntToStr(FOffset) : "k" + lastKey;
        });
  });
}

TGDataStoreProperties TWexCustomGDataStore::PropertiesOf(const TStrings& Values) const {
  TGDataStoreProperties properties;
  int index = 0;
  for (const TDataStoreMetaDataItem* column : *MetaData()) {
    if (index >= Values.Count()) break;
    if (column->Data)
      properties.emplace_back(column->PropertyName,
                              GDataStoreValue(column->DataType, Values.Strings(index)).Text());
    ++index;
  }
  return properties;
}

TGDataStoreProperties TWexCustomGDataStore::ChangedProperties(
    const TGDataStoreEntity& Entity) const {
  const TStrings& values = *Entity.Values();
  // The changed data column of a property name; nullptr when it did not change.
  const auto changed = [&](const std::string& Name) -> const TDataStoreMetaDataItem* {
    for (const TDataStoreMetaDataItem* column : *MetaData())
      if (column->Data && column->PropertyName == Name && Entity.Changed(column->Index()))
        return column;
    return nullptr;
  };
  TGDataStoreProperties properties;
  for (const auto& [name, value] : Entity.RawProperties) {
    if (const TDataStoreMetaDataItem* column = changed(name))
      properties.emplace_back(
          name, GDataStoreValue(column->DataType, values.Strings(column->Index())).Text());
    else
      properties.emplace_back(name, value);
  }
  for (const TDataStoreMetaDataItem* column : *MetaData()) {
    if (!column->Data || !Entity.Changed(column->Index())) continue;
    const std::string& name = column->PropertyName;
    if (std::any_of(properties.begin(), properties.end(),
                    [&](const auto& Property) { return Property.first == name; }))
      continue;
    properties.emplace_back(
        name, GDataStoreValue(column->DataType, values.Strings(column->Index())).Text());
  }
  return properties;
}

TJSONBody TWexCustomGDataStore::PropertiesBody(const TGDataStoreProperties& Properties) {
  TJSONBody body;
  for (const auto& [name, value] : Properties) body.AddJSON(name, value);
  return body;
}

void TWexCustomGDataStore::Written(TGDataStoreEntity& Entity, TGDataStoreProperties Sent) {
  // The service now holds exactly the properties sent (a mutation replaces the entity
  // whole): the next change of another column sends them again as they are, never what an
  // earlier query read.
  Entity.RawProperties = std::move(Sent);
  Entity.PropertiesRead = true;
}

std::unique_ptr<TJSONObject> TWexCustomGDataStore::Commit(const TJSONBody& Mutation) {
  const std::string body = TJSONBody()
                               .Add("mode", "NON-TRANSACTIONAL")
                               .Add("mutations", std::vector<TJSONBody>{Mutation})
                               .Text();
  std::unique_ptr<TJSONObject> reply = Rpc().Call("POST", MethodURL(":commit"), body);
  if (reply == nullptr || reply->GetValue("mutationResult") == nullptr) return nullptr;
  return reply;
}

TDataStoreEntity* TWexCustomGDataStore::Insert(const TStrings& AValues) {
  if (Project.empty() || Database.empty() || Table().empty()) return nullptr;
  const TJSONBody key = TJSONBody()
                            .Add("partitionId", GDataStorePartition(Database))
                            .Add("path", std::vector<TJSONBody>{TJSONBody().Add("kind", Table())});
  TGDataStoreProperties sent = PropertiesOf(AValues);
  const std::unique_ptr<TJSONObject> reply = Commit(TJSONBody().Add(
      "insert", TJSONBody().Add("key", key).Add("properties", PropertiesBody(sent))));
  const TJSONArray* keys =
      GetJSONArrayMember(GetJSONObjectMember(reply.get(), "mutationResult"), "insertAutoIdKeys");
  const TJSONObject* newKey = GDataStoreElement(keys, 0);
  const TJSONObject* last = GDataStoreLastElement(newKey);
  if (last == nullptr) return nullptr;
  TGDataStoreEntity* entity = Entities()->Add();
  entity->Kind = Table();
  GDataStoreKeyNames(last, *entity);
  entity->Namespace = Database;
  entity->RawKey = newKey->ToString();
  // The entity keeps the values it was sent with, so that it can be edited afterwards.
  entity->Values()->AddStrings(AValues);
  Written(*entity, std::move(sent));
  return Inserted(entity);
}

bool TWexCustomGDataStore::Update(TDataStoreEntity* AEntity) {
  if (Project.empty() || AEntity == nullptr) return false;
  auto* read = dynamic_cast<TGDataStoreEntity*>(AEntity);
  TJSONBody mutation;
  if (read != nullptr && !read->RawKey.empty())
    mutation.AddJSON("key", read->RawKey);
  else
    mutation.Add("key", GDataStoreKey(AEntity->Namespace, AEntity->Kind, AEntity->ID));
  TGDataStoreProperties sent = read != nullptr && read->PropertiesRead && AEntity->HasChanges()
                                   ? ChangedProperties(*read)
                                   : PropertiesOf(*AEntity->Values());
  mutation.Add("properties", PropertiesBody(sent));
  if (Commit(TJSONBody().Add("update", mutation)) == nullptr) return false;
  if (read != nullptr) Written(*read, std::move(sent));
  return true;
}

bool TWexCustomGDataStore::Delete(const std::string& AID) {
  if (Project.empty() || Database.empty() || Table().empty() || AID.empty()) return false;
  for (const TGDataStoreEntity* entity : *Entities())
    if (entity->ID == AID && !entity->RawKey.empty())
      return Commit(TJSONBody().AddJSON("delete", entity->RawKey)) != nullptr;
  return Commit(TJSONBody().Add("delete", GDataStoreKey(Database, Table(), AID))) != nullptr;
}

}  // namespace nephora::gdatastore
