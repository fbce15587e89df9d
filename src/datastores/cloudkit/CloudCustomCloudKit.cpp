#include "datastores/cloudkit/CloudCustomCloudKit.h"

#include <string>
#include <vector>

#include "core/base/CloudBase.h"
#include "core/base/CloudJSON.h"
#include "core/convert/CloudDates.h"
#include "core/convert/CloudEncoders.h"
#include "core/rpc/CloudRpc.h"
#include "platform/markup/Json.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/StringList.h"
#include "platform/objects/SysUtils.h"
#include "platform/values/GroupedNumbers.h"

namespace nephora::cloudkit {

namespace {

const char* EnvironmentText(TCloudKitEnvironment Value) {
  return Value == ceProduction ? "production" : "development";
}

const char* AccessText(TCloudKitAccess Value) {
  return Value == caPrivate ? "private" : "public";
}

// A record element of a modify reply that reports a failure of its own.
bool CloudKitRecordFailed(const TJSONObject* Record) {
  return Record == nullptr || !GetJSONText(Record, "serverErrorCode").empty();
}

// A timestamp text in the service's form: a whole number of milliseconds since 1970 (no
// local date or time text is all digits).
bool CloudKitMilliseconds(std::string_view Text) {
  const std::string_view digits = Text.starts_with('-') ? Text.substr(1) : Text;
  return !digits.empty() && digits.size() <= 18 &&
         digits.find_first_not_of("0123456789") == std::string_view::npos;
}

// The JSON value of one column's local text, by the column's type; false for a type that is
// not sent. Numbers and dates are read in the local format (a date also as the service's
// milliseconds) and written in their canonical JSON form, so no local text can change the
// body; a text that does not convert raises EConvertError.
bool AddCloudKitValue(TJSONBody& Field, TFieldType Type, const std::string& Text) {
  switch (Type) {
    case ftInteger:
    case ftLargeint:
      Field.Add("value", StrToInt64Grouped(Text));
      return true;
    case ftFloat:
      Field.AddNumber("value", StrToFloatGrouped(Text));
      return true;
    case ftDateTime: {
      // Timestamps are whole milliseconds since 1970, the value's clock read as UTC. The
      // service's own number (as a record holds it) goes back exactly as it was read.
      if (CloudKitMilliseconds(Text)) {
        Field.Add("value", StrToInt64(Text));
        return true;
      }
      double moment = 0;
      if (!TryStrToDateTime(Text, moment, FormatSettings()))
        throw EConvertError("'" + Text + "' is not a valid date and time");
      Field.Add("value", DateTimeToUnixMs(moment));
      return true;
    }
    case ftWideString:
      Field.Add("value", Text);
      return true;
    default:
      return false;
  }
}

// The "fields" object of a record: one member per column that has a value line and a type
// that is sent, in column order; with Changes, only the lines it notes as changed, so that
// the service keeps every other value as it holds it.
TJSONBody CloudKitFields(const TDataStoreMetaData& Columns, const TStrings& Values,
                         const TDataStoreEntity* Changes = nullptr) {
  TJSONBody fields;
  for (const TDataStoreMetaDataItem* column : Columns) {
    const int index = column->Index();
    if (index >= Values.Count()) break;
    if (Changes != nullptr && !Changes->Changed(index)) continue;
    TJSONBody field;
    if (AddCloudKitValue(field, column->DataType, Values.Strings(index)))
      fields.Add(column->PropertyName, field);
  }
  return fields;
}

// A modify request's body: one operation of OperationType on Record.
std::string CloudKitModifyBody(const std::string& OperationType, const TJSONBody& Record) {
  return TJSONBody()
      .Add("operations", TJSONBody().Add("operationType", OperationType).Add("record", Record))
      .Text(kJSONLines);
}

}  // namespace

bool IsCloudKitError(const TRpcReply& Reply) {
  const TJSONObject* object = Reply.Object();
  return !Reply.Success() || object == nullptr || !GetJSONText(object, "serverErrorCode").empty();
}

// ---------------------------------------------------------------------------------------------
// Columns and records

void TCloudKitMetaDataItem::FromJSON(const TJSONObject* /*jo*/) {}

void TCloudKitEntity::FromJSON(const TJSONObject* jo) {
  ReadRecord(jo, false);
}

void TCloudKitEntity::ReadRecord(const TJSONObject* jo, bool KeepUnnamed) {
  const TCustomDataStore* store = DataStore();
  if (store == nullptr || jo == nullptr) return;
  ID = GetJSONText(jo, "recordName");
  Namespace = GetJSONText(jo, "recordType");
  const TJSONObject* fields = GetJSONObjectMember(jo, "fields");
  if (fields == nullptr) return;
  TStringList& values = *Values();
  std::vector<std::string> read;
  for (const TDataStoreMetaDataItem* column : *store->MetaData()) {
    const TJSONObject* field = GetJSONObjectMember(fields, column->PropertyName);
    const int line = static_cast<int>(read.size());
    read.push_back(field == nullptr && KeepUnnamed && line < values.Count()
                       ? values.Strings(line)
                       : GetJSONText(field, "value"));
  }
  FreeMarkers();
  values.BeginUpdate();
  values.Clear();
  for (const std::string& text : read) values.Add(text);
  values.EndUpdate();
}

// ---------------------------------------------------------------------------------------------
// The client

void TWexCustomCloudKit::AfterConstruction() {
  TCustomDataStore::AfterConstruction();
  SetBaseURL(FBaseURL);
}

std::unique_ptr<TDataStoreEntities> TWexCustomCloudKit::CreateDataStoreEntities() {
  return std::make_unique<TCloudKitEntities>(this, this);
}

std::unique_ptr<TDataStoreMetaData> TWexCustomCloudKit::CreateDataStoreMetaData() {
  return std::make_unique<TCloudKitMetaData>(this, this);
}

TCloudKitMetaData* TWexCustomCloudKit::MetaData() const noexcept {
  return static_cast<TCloudKitMetaData*>(TCustomDataStore::MetaData());
}

TCloudKitEntities* TWexCustomCloudKit::Entities() const noexcept {
  return static_cast<TCloudKitEntities*>(TCustomDataStore::Entities());
}

std::uint32_t TWexCustomCloudKit::GetVersionNr() const {
  return MakeLong(MakeWord(0, 1), MakeWord(0, 1));
}

void TWexCustomCloudKit::SetBaseURL(const std::string& Value) {
  FBaseURL = Value;
  FAPIBase = Value + "/database/1/";
}

std::string TWexCustomCloudKit::OperationURL(std::string_view Operation, bool WithSession) const {
  std::string url = FAPIBase + URLEncode(Project) + "/" + EnvironmentText(Environment) + "/" +
                    AccessText(Access) + "/" + std::string(Operation) +
                    "?ckAPIToken=" + URLEncode(App()->Key());
  // The session token goes as the sign-in page handed it over: it is already in URL form.
  if (WithSession) url += "&ckSession=" + FToken_Access;
  return url;
}

TRpcClient TWexCustomCloudKit::Rpc() {
  return TRpcClient(*this, IsCloudKitError);
}

TRpcRequest TWexCustomCloudKit::PostRequest(std::string_view Operation, std::string Body) const {
  TRpcRequest request("POST", OperationURL(Operation, true));
  AddHeader(request.Headers, "Content-Type", "application/json");
  request.Body = std::move(Body);
  return request;
}

std::unique_ptr<TJSONObject> TWexCustomCloudKit::PostJSON(std::string_view Operation,
                                                          std::string Body) {
  return Rpc().Call(PostRequest(Operation, std::move(Body)));
}

bool TWexCustomCloudKit::TestTokens() {
  if (Project.empty()) return false;
  const TRpcClient rpc = Rpc();
  return !rpc.IsError(rpc.Send("GET", OperationURL("users/current", true)));
}

bool TWexCustomCloudKit::GetMetaData() {
  return true;
}

bool TWexCustomCloudKit::Query() {
  if (Project.empty() || Database.empty()) {
    Entities()->Clear();
    return false;
  }
  const TRpcClient rpc = Rpc();
  return QueryWhole([&](TQueryTally& Tally) {
    PageThrough(
        rpc,
        [&](const std::string& Marker) {
          TJSONBody body;
          body.Add("resultsLimit", FPageSize);
          if (!Marker.empty()) body.Add("continuationMarker", Marker);
          body.Add("query", TJSONBody().Add("recordType", Database));
          return PostRequest("records/query", body.Text(kJSONLines));
        },
        [&](const TRpcReply& Page) {
          const std::vector<const TJSONObject*> records =
              ListingObjects(*this, ListingItems(Page, "records"), "The query's record list");
          std::string marker = GetJSONText(Page.Object(), "continuationMarker");
          // A page without records that names a further one is followed like any other.
          Tally.Take(static_cast<std::int64_t>(records.size()), Page.Text.size(), !marker.empty());
          for (const TJSONObject* record : records) Entities()->Add()->FromJSON(record);
          return marker;
        });
  });
}

TDataStoreEntity* TWexCustomCloudKit::Insert(const TStrings& AValues) {
  if (Project.empty() || Database.empty()) return nullptr;
  const TJSONBody record =
      TJSONBody().Add("recordType", Database).Add("fields", CloudKitFields(*MetaData(), AValues));
  const std::unique_ptr<TJSONObject> reply =
      PostJSON("records/modify", QuarnUTF8Encode(CloudKitModifyBody("create", record)));
  const TJSONArray* records = GetJSONArrayMember(reply.get(), "records");
  TDataStoreEntity* last = nullptr;
  for (int i = 0; i < GetArraySize(records); ++i) {
    const auto* element = dynamic_cast<const TJSONObject*>(GetArrayItem(records, i));
    if (CloudKitRecordFailed(element)) continue;
    TCloudKitEntity* entity = Entities()->Add();
    entity->FromJSON(element);
    last = Inserted(entity);
  }
  return last;
}

bool TWexCustomCloudKit::Update(TDataStoreEntity* AEntity) {
  if (Project.empty() || Database.empty() || AEntity == nullptr) return false;
  const TJSONBody record =
      TJSONBody()
          .Add("recordType", Database)
          .Add("fields", CloudKitFields(*MetaData(), *AEntity->Values(),
                                        AEntity->HasChanges() ? AEntity : nullptr))
          .Add("recordName", AEntity->ID);
  const std::unique_ptr<TJSONObject> reply =
      PostJSON("records/modify", QuarnUTF8Encode(CloudKitModifyBody("forceUpdate", record)));
  const TJSONArray* records = GetJSONArrayMember(reply.get(), "records");
  if (records == nullptr) return false;
  // A record that failed leaves the entity as the application had it.
  for (int i = 0; i < GetArraySize(records); ++i)
    if (CloudKitRecordFailed(dynamic_cast<const TJSONObject*>(GetArrayItem(records, i))))
      return false;
  // The reply may carry only the fields written: a value it leaves out stays as it was.
  auto* entity = dynamic_cast<TCloudKitEntity*>(AEntity);
  for (int i = 0; i < GetArraySize(records); ++i) {
    const auto* record = static_cast<const TJSONObject*>(GetArrayItem(records, i));
    if (entity != nullptr)
      entity->ReadRecord(record, true);
    else
      AEntity->FromJSON(record);
  }
  return true;
}

bool TWexCustomCloudKit::Delete(const std::string& AID) {
  if (Project.empty() || Database.empty() || AID.empty()) return false;
  const TJSONBody record = TJSONBody().Add("recordType", Database).Add("recordName", AID);
  const std::unique_ptr<TJSONObject> reply =
      PostJSON("records/modify", QuarnUTF8Encode(CloudKitModifyBody("forceDelete", record)));
  const TJSONArray* records = GetJSONArrayMember(reply.get(), "records");
  if (GetArraySize(records) == 0) return false;
  return GetJSONTrue(dynamic_cast<const TJSONObject*>(GetArrayItem(records, 0)), "deleted");
}

}  // namespace nephora::cloudkit
