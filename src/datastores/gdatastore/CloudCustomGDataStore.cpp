#include "datastores/gdatastore/CloudCustomGDataStore.h"

#include <vector>

#include "core/CloudBase.h"
#include "core/CloudCustomGoogle.h"
#include "core/CloudDates.h"
#include "core/CloudEncoders.h"
#include "core/CloudJSON.h"
#include "core/CloudRpc.h"
#include "platform/Exceptions.h"
#include "platform/GroupedNumbers.h"
#include "platform/Json.h"
#include "platform/SysUtils.h"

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

// Kind and ID of Entity from First, the first element of a key's path, each when present.
void GDataStoreKeyNames(const TJSONObject* First, TDataStoreEntity& Entity) {
  if (First == nullptr) return;
  if (First->GetValue("kind") != nullptr) Entity.Kind = GetJSONText(First, "kind");
  if (First->GetValue("id") != nullptr) Entity.ID = GetJSONText(First, "id");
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
  if (name == "INT64") return ftInteger;
  if (name == "BOOLEAN") return ftBoolean;
  if (name == "DOUBLE") return ftFloat;
  return ftWideString;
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
  GDataStoreKeyNames(GDataStoreElement(GetJSONArrayMember(key, "path"), 0), *this);
  const TJSONObject* properties = GetJSONObjectMember(entity, "properties");
  if (properties == nullptr) return;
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
  FPageIndex = 0;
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
  MetaData()->Clear();
  if (Project.empty() || Database.empty()) return false;
  const TJSONBody query =
      TJSONBody().Add("kind", std::vector<TJSONBody>{TJSONBody().Add("name", "__property__")});
  const std::string body =
      TJSONBody().Add("partitionId", GDataStorePartition(Database)).Add("query", query).Text();
  const std::unique_ptr<TJSONObject> reply = Rpc().Call("POST", MethodURL(":runQuery"), body);
  const TJSONArray* results =
      GetJSONArrayMember(GetJSONObjectMember(reply.get(), "batch"), "entityResults");
  if (results == nullptr) return false;
  TGDataStoreMetaData& metaData = *MetaData();
  metaData.BeginUpdate();
  for (int i = 0; i < results->Count(); ++i)
    metaData.Add()->FromJSON(dynamic_cast<const TJSONObject*>(results->Items(i)));
  metaData.EndUpdate();
  return true;
}

int TWexCustomGDataStore::QueryPage(std::string& MoreResults) {
  TJSONBody query;
  query.Add("kind", std::vector<TJSONBody>{TJSONBody().Add("name", Table())});
  if (FPageSize > 0) query.Add("limit", FPageSize);
  if (FPageIndex > 0) query.Add("offset", static_cast<std::int64_t>(FPageIndex) * FPageSize);
  const std::string body =
      TJSONBody().Add("partitionId", GDataStorePartition(Database)).Add("query", query).Text();
  const std::unique_ptr<TJSONObject> reply = Rpc().Call("POST", MethodURL(":runQuery"), body);
  const TJSONObject* batch = GetJSONObjectMember(reply.get(), "batch");
  if (batch == nullptr) return -1;
  MoreResults = GetJSONText(batch, "moreResults");
  const TJSONArray* results = GetJSONArrayMember(batch, "entityResults");
  if (results == nullptr) return -1;
  TGDataStoreEntities& entities = *Entities();
  for (int i = 0; i < results->Count(); ++i)
    entities.Add()->FromJSON(dynamic_cast<const TJSONObject*>(results->Items(i)));
  return results->Count();
}

bool TWexCustomGDataStore::Query() {
  Entities()->Clear();
  FPageIndex = 0;
  if (Project.empty() || Database.empty() || Table().empty()) return false;
  // The page index lives only during the query, and the collection's update ends on every
  // path out of it.
  struct TQueryScope {
    TWexCustomGDataStore& Store;
    ~TQueryScope() {
      Store.FPageIndex = 0;
      Store.Entities()->EndUpdate();
    }
  };
  Entities()->BeginUpdate();
  const TQueryScope scope{*this};
  bool read = false;
  PageThrough([this, &read](const std::string&) {
    std::string more;
    const int count = QueryPage(more);
    if (FPageIndex == 0) read = count >= 0;
    // Without a page size no offset can move past the first page.
    if (count <= 0 || more == "NO_MORE_RESULTS" || FPageSize <= 0) return std::string();
    ++FPageIndex;
    return IntToStr(FPageIndex);
  });
  return read;
}

TJSONBody TWexCustomGDataStore::PropertiesBody(const TStrings& Values) const {
  TJSONBody properties;
  int index = 0;
  for (const TDataStoreMetaDataItem* column : *MetaData()) {
    if (index >= Values.Count()) break;
    if (column->Data)
      properties.Add(column->PropertyName,
                     GDataStoreValue(column->DataType, Values.Strings(index)));
    ++index;
  }
  return properties;
}

std::unique_ptr<TJSONObject> TWexCustomGDataStore::Commit(const std::string& Kind,
                                                          const TJSONBody& Mutation) {
  const std::string body =
      TJSONBody()
          .Add("mode", "NON-TRANSACTIONAL")
          .Add("mutations", std::vector<TJSONBody>{TJSONBody().Add(Kind, Mutation)})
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
  const std::unique_ptr<TJSONObject> reply =
      Commit("insert", TJSONBody().Add("key", key).Add("properties", PropertiesBody(AValues)));
  const TJSONArray* keys =
      GetJSONArrayMember(GetJSONObjectMember(reply.get(), "mutationResult"), "insertAutoIdKeys");
  const TJSONArray* path = GetJSONArrayMember(GDataStoreElement(keys, 0), "path");
  if (GetArraySize(path) == 0) return nullptr;
  TGDataStoreEntity* entity = Entities()->Add();
  GDataStoreKeyNames(GDataStoreElement(path, 0), *entity);
  entity->Namespace = Database;
  return entity;
}

bool TWexCustomGDataStore::Update(TDataStoreEntity* AEntity) {
  if (Project.empty() || AEntity == nullptr) return false;
  const TJSONBody key =
      TJSONBody()
          .Add("partitionId", GDataStorePartition(AEntity->Namespace))
          .Add("path", std::vector<TJSONBody>{
                           TJSONBody().Add("kind", AEntity->Kind).Add("id", AEntity->ID)});
  return Commit(
             "update",
             TJSONBody().Add("key", key).Add("properties", PropertiesBody(*AEntity->Values()))) !=
         nullptr;
}

bool TWexCustomGDataStore::Delete(const std::string& AID) {
  if (Project.empty() || Database.empty() || Table().empty() || AID.empty()) return false;
  const TJSONBody key =
      TJSONBody()
          .Add("partitionId", GDataStorePartition(Database))
          .Add("path", std::vector<TJSONBody>{TJSONBody().Add("kind", Table()).Add("id", AID)});
  return Commit("delete", key) != nullptr;
}

}  // namespace nephora::gdatastore
