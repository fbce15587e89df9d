// Tabulo's record, file and lookup operations: the client's queries, inserts, updates,
// deletes, file transfers and lookup values, and the record operations of its tables,
// records and files.

#include <cmath>
#include <string>
#include <vector>

#include "core/base/CloudBase.h"
#include "core/base/CloudJSON.h"
#include "core/base/CloudUpload.h"
#include "core/convert/CloudDates.h"
#include "core/convert/CloudEncoders.h"
#include "core/rpc/CloudRpc.h"
#include "datastores/tabulo/CloudCustomTabulo.h"
#include "persistence/CloudUtils.h"
#include "platform/markup/Json.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/Streams.h"
#include "platform/objects/SysUtils.h"
#include "platform/system/Files.h"
#include "platform/values/GroupedNumbers.h"

namespace nephora::tabulo {

namespace {

// How a record's values are written: Insert and the single update, or the updates of a list
// of records and of all records.
enum TTabuloValueForm { vfRecord, vfList };

// The moment of a local date, time or date-time text: the local parser when the text holds
// a date or time separator, else the variant conversion (which takes a number of days too).
TDateTime TabuloMomentOf(const std::string& Text, TFieldType Type) {
  // The text is checked against the local separators. For example, with ':' as the time separator,
  // "10:30" takes the local parser.
  const TFormatSettings& local = FormatSettings();
  TDateTime moment = 0;
  if (Text.find(local.DateSeparator) != std::string::npos ||
      Text.find(local.TimeSeparator) != std::string::npos) {
    // A text that has a separator but that the local parser rejects raises, rather than falling
    // back to the variant conversion.
    if (!TryStrToDateTime(Text, moment, local))
      throw EConvertError("'" + Text + "' is not a valid date and time");
  } else {
    // Text with no separator, such as "2.75", is converted as a number of days.
    moment = VarToDateTime(Variant(Text));
  }
  // ftDate keeps the whole days and ftTime keeps the fraction: 2.75 gives 2 and 0.75. Other types
  // keep both.
  if (Type == ftDate) return std::trunc(moment);
  if (Type == ftTime) return moment - std::trunc(moment);
  return moment;
}

bool TabuloTrueText(const std::string& Text) {
  const std::string lower = LowerCase(Text);
  bool value = false;
  // "true" and "1" are accepted in any case, then anything TryStrToBool reads as true. Every other
  // text, including empty text, counts as false.
  return lower == "true" || lower == "1" || (TryStrToBool(Text, value) && value);
}

// Adds the member of one column's value to Fields, as Form writes it; nothing for a column
// type that is not written, nor for an empty date of an insert.
void AddTabuloValue(TJSONBody& Fields, const TDataStoreMetaDataItem& Column,
                    const std::string& Value, TTabuloValueForm Form, bool Insert) {
  const std::string& name = Column.PropertyName;
  switch (Column.DataType) {
    case ftInteger:
    case ftLargeint:
      // Empty text becomes JSON null. Otherwise the record form sends a number and the list form
      // sends it as text: "42" gives 42 or "42".
      if (Value.empty())
        Fields.AddNull(name);
      else if (Form == vfRecord)
        Fields.Add(name, StrToInt64Grouped(Value));
      else
        Fields.Add(name, IntToStr(StrToInt64Grouped(Value)));
      break;
    case ftFloat:
      // A float is always sent as text with a dot decimal separator, whatever the local format
      // settings are.
      if (Value.empty())
        Fields.AddNull(name);
      else
        Fields.Add(name, TCloudUtils::FloatToStrDot(StrToFloatGrouped(Value)));
      break;
    case ftBoolean:
      // The record form sends a JSON boolean. The list form forwards the text as it was given.
      if (Form == vfRecord)
        Fields.Add(name, TabuloTrueText(Value));
      else
        Fields.Add(name, Value);
      break;
    case ftDate:
    case ftTime:
    case ftDateTime:
      if (Value.empty()) {
        // An insert leaves out an empty date, while an update sends an empty string for it.
        if (!Insert) Fields.Add(name, std::string());
      } else if (Form == vfRecord) {
        // The record form drops milliseconds and the list form keeps them. Both are ISO text built
        // from the local reading of Value.
        Fields.Add(name, DateTimeToIsoDelimitedNoMS(TabuloMomentOf(Value, Column.DataType)));
      } else {
        Fields.Add(name, DateTimeToIsoDelimited(TabuloMomentOf(Value, Column.DataType)));
      }
      break;
    case ftWideString:
      Fields.Add(name, Value);
      break;
    // Any other type adds no member, so the column is not sent.
    default:
      break;
  }
}

// A column whose values are written: a data column of a written type with a name.
bool TabuloWrites(const TDataStoreMetaDataItem& Column) {
  // Blob columns are never written as values; they travel through Upload and Download.
  return Column.Data && Column.DataType != ftBlob && !Column.PropertyName.empty();
}

// The value text of a filter, by the kind its value holds.
std::string TabuloFilterText(const TValue& Value) {
  switch (Value.Kind()) {
    case vkInteger:
    case vkInt64:
      return IntToStr(Value.AsInt64());
    case vkString:
      return Value.AsString();
    case vkSingle:
    case vkDouble:
    case vkCurrency:
      return TCloudUtils::FloatToStrDot(Value.AsExtended());
    case vkDateTime:
    case vkDate:
    case vkTime:
      return DateTimeToIsoDelimited(Value.AsExtended());
    case vkBoolean:
      return Value.AsBoolean() ? "true" : "false";
    // vkEmpty, and any kind not listed, sends empty text.
    case vkEmpty:
      break;
  }
  return std::string();
}

std::string TabuloFileAddress(std::int64_t ATableID, std::int64_t AEntityId,
                              const std::string& AFieldName) {
  // Only the field name is URL-encoded, since both IDs are integers.
  return "/data/files?tableid=" + IntToStr(ATableID) + "&id=" + IntToStr(AEntityId) +
         "&fieldname=" + URLEncode(AFieldName);
}

// The only reply that means the file was stored.
constexpr const char* kTabuloFileAdded = R"({"message":"File added."})";

}  // namespace

// ---------------------------------------------------------------------------------------------
// Queries

bool TWexCustomTabulo::Query() {
  return Query(nullptr, nullptr, nullptr);
}

bool TWexCustomTabulo::Query(const TStrings* AFields) {
  return Query(AFields, nullptr, nullptr);
}

bool TWexCustomTabulo::Query(const TStrings* AFields, TTabuloFilters* AFilters) {
  return Query(AFields, AFilters, nullptr);
}

bool TWexCustomTabulo::Query(const TStrings* AFields, TTabuloSortOrderList* ASortOrder) {
  return Query(AFields, nullptr, ASortOrder);
}

bool TWexCustomTabulo::Query(const TStrings* AFields, TTabuloFilters* AFilters,
                             TTabuloSortOrderList* ASortOrder) {
  // The filters are gathered before the table check, so DoGetFilters runs even when the query then
  // fails for a missing table.
  DoGetFilters(AFilters);
  const std::string id = GetTableID();
  if (id.empty()) {
    // Without a table ID the previous entities are cleared and the query fails, so no stale
    // records remain.
    Entities()->Clear();
    return false;
  }

  TJSONBody body;
  body.Add("tableid", StrToInt64(id)).Add("pagesize", PageSize).Add("pageindex", PageIndex);
  if (AFields != nullptr && AFields->Count() > 0) {
    std::string fields;
    // Field names are joined with commas: "a" and "b" give "a,b".
    for (int i = 0; i < AFields->Count(); ++i) fields += (i > 0 ? "," : "") + AFields->Strings(i);
    body.Add("fields", fields);
  }
  if (AFilters != nullptr && AFilters->Count() > 0) {
    std::vector<TJSONBody> filters;
    // Each filter becomes one object holding its field, operator, value text and logical link to
    // the next.
    for (const TTabuloFilter* filter : *AFilters)
      filters.push_back(TJSONBody()
                            .Add("field", filter->FieldName)
                            .Add("operator", ComparisonOperatorWire(filter->ComparisonOperator))
                            .Add("value", TabuloFilterText(filter->Value))
                            .Add("logical", LogicalOperatorWire(filter->LogicalOperator)));
    body.Add("filters", filters);
  }
  if (ASortOrder != nullptr && ASortOrder->Count() > 0) {
    std::vector<TJSONBody> sorting;
    for (const TTabuloSortOrderItem* item : *ASortOrder)
      sorting.push_back(TJSONBody()
                            .Add("field", item->FieldName)
                            .Add("sortorder", SortOrderWire(item->SortOrder)));
    body.Add("sorting", sorting);
  }

  // One page, the one the caller asked for: a page refused or not a record list fails the
  // query as a later page of a paged one does.
  const TRpcClient rpc = Rpc(true, IsTabuloListError);
  TRpcRequest request("POST", "/data/tablefilter");
  request.Body = body.Text();
  // The request builder ignores its argument and returns the same request each time.
  return QueryWhole([&](TQueryTally& Tally) {
    PageThrough(
        rpc, [&](const std::string&) { return request; },
        [&](const TRpcReply& Page) {
          // A reply that is not an array raises before any record is added.
          if (Page.Array() == nullptr) RaiseNotAListing(Page);
          const std::vector<const TJSONObject*> records =
              ListingObjects(*this, Page.Array(), "The record list");
          // The page's record count and reply size go into Tally.
          Tally.Take(static_cast<std::int64_t>(records.size()), Page.Text.size(), false);
          for (const TJSONObject* record : records) Entities()->Add()->FromJSON(record);
          return std::string();
        });
  });
}

// ---------------------------------------------------------------------------------------------
// Inserts and updates

TDataStoreEntity* TWexCustomTabulo::Insert(const TStrings& AValues) {
  const std::string id = GetTableID();
  if (id.empty()) return nullptr;
  TJSONBody fields;
  bool takesPart = false;
  for (const TTabuloMetaDataItem* column : *MetaData()) {
    // AValues is read by column index, not by name. Columns past its end, or not written, are
    // skipped.
    if (column->Index() >= AValues.Count() || !TabuloWrites(*column)) continue;
    // A column counts as taking part even when its value adds no member, such as an empty date of
    // an insert.
    takesPart = true;
    AddTabuloValue(fields, *column, AValues.Strings(column->Index()), vfRecord, true);
  }
  // When no column takes part, nothing is sent and nullptr returns.
  if (!takesPart) return nullptr;
  TRpcRequest request("POST", "/data/table");
  request.Body = TJSONBody().Add("tableid", StrToInt64(id)).Add("fields", fields).Text();
  const std::unique_ptr<TJSONObject> reply = Rpc(true).Call(std::move(request));
  if (reply == nullptr) return nullptr;
  // The service's reply fills a new entity appended to Entities.
  TTabuloEntity* entity = Entities()->Add();
  entity->FromJSON(reply.get());
  return Inserted(entity);
}

bool TWexCustomTabulo::Update(TDataStoreEntity* AEntity) {
  // An entity with change notes sends only what changed, so that every other value stays
  // at the service exactly as it is there.
  return AEntity != nullptr && UpdateRecord(*AEntity, AEntity->HasChanges());
}

bool TWexCustomTabulo::UpdateRecord(const TDataStoreEntity& AEntity, bool MarkedOnly) {
  const std::string id = GetTableID();
  if (id.empty()) return false;
  const TStrings& values = *AEntity.Values();
  TJSONBody fields;
  // _ID is always sent so the service can find the record. It alone does not make the update take
  // part.
  fields.Add("_ID", AEntity.ID);
  bool takesPart = false;
  for (const TTabuloMetaDataItem* column : *MetaData()) {
    const int i = column->Index();
    if (i >= values.Count() || !TabuloWrites(*column)) continue;
    // With MarkedOnly, a value whose Objects slot is null counts as unchanged and is skipped.
    // TTabuloEntity::Update clears these marks afterwards.
    if (MarkedOnly && values.Objects(i) == nullptr) continue;
    takesPart = true;
    AddTabuloValue(fields, *column, values.Strings(i), vfRecord, false);
  }
  if (!takesPart) return false;
  const TRpcReply reply =
      Rpc(true).Send("PUT", "/data/table",
                     TJSONBody().Add("tableid", StrToInt64(id)).Add("fields", fields).Text());
  // The one operation that reports the service's answer, by raising it.
  if (IsTabuloError(reply)) throw Exception(ErrorTextOf(*this, reply.Text));
  return true;
}

bool TWexCustomTabulo::UpdateFields(const std::string& Path, const TStrings* AIDList,
                                    const TStrings* AFieldValues) {
  if (AFieldValues == nullptr || AFieldValues->Count() == 0) return false;
  const std::string id = GetTableID();
  if (id.empty()) return false;
  TJSONBody fields;
  bool written = false;
  for (const TTabuloMetaDataItem* column : *MetaData()) {
    // Columns are matched by name here, unlike Insert, which matches by index.
    if (!column->Data || column->DataType == ftBlob) continue;
    // The last line of the column's name holds its value.
    int line = -1;
    // With lines "Price=5" and "Price=7", the later one wins and 7 is sent.
    for (int i = 0; i < AFieldValues->Count(); ++i)
      if (AFieldValues->Names(i) == column->PropertyName) line = i;
    if (line < 0 || column->PropertyName.empty()) continue;
    written = true;
    AddTabuloValue(fields, *column, AFieldValues->ValueFromIndex(line), vfList, false);
  }
  if (!written) return false;
  TJSONBody body;
  body.Add("tableid", StrToInt64(id));
  // Without IDs the body has no idlist, which is how UpdateAll sends it.
  if (AIDList != nullptr && AIDList->Count() > 0) {
    std::vector<std::int64_t> ids;
    for (int i = 0; i < AIDList->Count(); ++i) ids.push_back(StrToInt64(AIDList->Strings(i)));
    body.Add("idlist", ids);
  }
  body.Add("fields", fields);
  TRpcRequest request("PUT", Path);
  request.Body = body.Text();
  // Any parsed reply counts as success.
  return Rpc(true).Call(std::move(request)) != nullptr;
}

bool TWexCustomTabulo::Update(const TStrings* AIDList, const TStrings* AFieldValues) {
  return UpdateFields("/data/table", AIDList, AFieldValues);
}

bool TWexCustomTabulo::UpdateAll(const TStrings* AFieldValues) {
  return UpdateFields("/data/table/all", nullptr, AFieldValues);
}

// ---------------------------------------------------------------------------------------------
// Deletes

bool TWexCustomTabulo::Delete(const std::string& AID) {
  // AID may be one ID or the comma list built by Delete(AIDList). It is URL-encoded as a whole.
  if (AID.empty()) return false;
  const std::string id = GetTableID();
  if (id.empty()) return false;
  return Rpc(false).Call(TRpcRequest(
             "DELETE", "/data/table?tableid=" + id + "&recordid=" + URLEncode(AID))) != nullptr;
}

bool TWexCustomTabulo::Delete(const TStrings* AIDList) {
  if (AIDList == nullptr) return false;
  std::string ids;
  // Empty entries are dropped: "3", "" and "5" give "3,5". An all-empty list gives "", and the
  // call returns false.
  for (int i = 0; i < AIDList->Count(); ++i) {
    if (AIDList->Strings(i).empty()) continue;
    ids += (ids.empty() ? "" : ",") + AIDList->Strings(i);
  }
  return Delete(ids);
}

bool TWexCustomTabulo::DeleteAll() {
  const std::string id = GetTableID();
  if (id.empty()) return false;
  return Rpc(false).Call(TRpcRequest("DELETE", "/data/table/all?tableid=" + id)) != nullptr;
}

// ---------------------------------------------------------------------------------------------
// Files

bool TWexCustomTabulo::Upload(std::int64_t ATableID, std::int64_t AEntityId,
                              const std::string& AFieldName, const std::string& FileName) {
  TRpcUpload upload;
  upload.Url = TabuloFileAddress(ATableID, AEntityId, AFieldName);
  upload.Command = hcPostMultiPart;
  upload.FileName = FileName;
  upload.Form.FileHeader(
      FormDataPartHeader("file", ExtractFileName(FileName), "application/octet-stream"));
  // Only this exact reply text counts as stored. Any other text returns false.
  return Rpc(false).Upload(std::move(upload)).Text == kTabuloFileAdded;
}

bool TWexCustomTabulo::Upload(std::int64_t ATableID, std::int64_t AEntityId,
                              const std::string& AFieldName, TStream* AStream) {
  TMemoryStream empty;
  TRpcUpload upload;
  upload.Url = TabuloFileAddress(ATableID, AEntityId, AFieldName);
  upload.Command = hcPostMultiPart;
  // A null stream uploads an empty stream. The part's file name is AFieldName, as there is no file
  // name.
  upload.Stream = AStream != nullptr ? AStream : &empty;
  upload.Form.FileHeader(FormDataPartHeader("file", AFieldName, "application/octet-stream"));
  return Rpc(false).Upload(std::move(upload)).Text == kTabuloFileAdded;
}

bool TWexCustomTabulo::Download(std::int64_t ATableID, std::int64_t AEntityId,
                                const std::string& AFieldName, const std::string& TargetFile) {
  // Negative IDs or an empty field name return false before any request is made.
  if (ATableID < 0 || AEntityId < 0 || AFieldName.empty()) return false;
  const TRpcRequest request =
      Rpc(true).Prepare(TRpcRequest("GET", TabuloFileAddress(ATableID, AEntityId, AFieldName)));
  return DownloadSucceeded(HttpsGetFile(request.Url, request.Headers, TargetFile, 0));
}

bool TWexCustomTabulo::Download(std::int64_t ATableID, std::int64_t AEntityId,
                                const std::string& AFieldName, TStream* AStream) {
  if (ATableID < 0 || AEntityId < 0 || AFieldName.empty() || AStream == nullptr) return false;
  // Through a private file, so that the stream receives only a whole 2xx reply.
  const TTempFile part("tabulo-download");
  // A failed download returns false before AStream is touched.
  if (!Download(ATableID, AEntityId, AFieldName, part.Name())) return false;
  TFileStream file(part.Name(), fmOpenRead);
  AStream->CopyFrom(file, 0);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Lookup values

bool TWexCustomTabulo::GetLookupData(TTabuloTable* ATable) {
  if (ATable == nullptr) return false;
  // A table with no metadata fetches it first, as the lookup settings come from it.
  if (ATable->MetaData()->Count() == 0) ATable->GetMetaData();
  TTabuloLookupFieldList& list = *ATable->LookupFieldList();
  // looked becomes true only when at least one column has full lookup settings. The result needs
  // both a whole fill and such a column.
  bool looked = false;
  const bool whole = FilledWhole(list, [&] {
    for (const TTabuloMetaDataItem* column : *ATable->MetaData()) {
      // A column is a lookup only with a positive lookup table and both field names set.
      if (column->LookupTable <= 0 || column->LookupField.empty() || column->LookupKeyField.empty())
        continue;
      TRpcRequest request("POST", "/data/tablefilter");
      request.Body = TJSONBody().Add("tableid", column->LookupTable).Text();
      // Each lookup column fetches its whole lookup table, one request per column.
      const TRpcReply reply = SendList(std::move(request), true);
      const std::vector<const TJSONObject*> rows =
          ListingObjects(*this, reply.Array(), "The lookup table");
      TTabuloLookupField* field = list.Add();
      field->TableID = column->LookupTable;
      // LookupField records this table's column name, not the lookup table's field.
      field->LookupField = column->PropertyName;
      for (const TJSONObject* row : rows) {
        TTabuloLookupFieldValue* value = field->LookupFieldValues()->Add();
        // The key and the shown value are read from each row as JSON text and stored as Variants.
        value->KeyValue = Variant(GetJSONText(row, column->LookupKeyField));
        value->LookupValue = Variant(GetJSONText(row, column->LookupField));
      }
      looked = true;
    }
  });
  return whole && looked;
}

// ---------------------------------------------------------------------------------------------
// Record operations of tables, records and files

bool TTabuloTable::GetLookupData() {
  return FStore != nullptr && FStore->GetLookupData(this);
}

bool TTabuloTable::QueryWith(const TStrings* AFields, bool WithSettings, int APageSize,
                             int APageIdx) {
  if (FStore == nullptr) return false;
  // The table ID and page stay set on the shared store after the call.
  FStore->TableId = FID;
  FStore->PageIndex = APageIdx;
  FStore->PageSize = APageSize;
  // WithSettings sends the table's filters and sort order. The TStrings overload sends neither.
  const bool result = WithSettings ? FStore->Query(AFields, FFilters.get(), FSortOrder.get())
                                   : FStore->Query(AFields);
  // A failed query leaves the store's entities of before, which may be another table's.
  if (result) FEntities->Assign(FStore->Entities());
  return result;
}

bool TTabuloTable::Query(int APageSize, int APageIdx) {
  return QueryWith(nullptr, true, APageSize, APageIdx);
}

bool TTabuloTable::Query(const TStringArray& Fields, int APageSize, int APageIdx) {
  TStringList fields;
  for (const std::string& name : Fields) fields.Add(name);
  return QueryWith(&fields, true, APageSize, APageIdx);
}

bool TTabuloTable::Query(const TStrings& AFields, int APageSize, int APageIdx) {
  return QueryWith(&AFields, false, APageSize, APageIdx);
}

TWexCustomTabulo* TTabuloEntity::Store() const noexcept {
  // A store that is not a TWexCustomTabulo gives nullptr, and the record operations then return
  // false.
  return dynamic_cast<TWexCustomTabulo*>(DataStore());
}

bool TTabuloEntity::Insert() {
  TWexCustomTabulo* store = Store();
  if (store == nullptr) return false;
  TDataStoreEntity* added = store->Insert(*Values());
  if (added == nullptr) return false;
  // The entity keeps only the new ID. The service's reply stays in the entity that store->Insert
  // made.
  ID = added->ID;
  if (added != this) delete added;  // only the identifier was wanted
  return true;
}

bool TTabuloEntity::Update() {
  TWexCustomTabulo* store = Store();
  if (store == nullptr) return false;
  const bool result = store->UpdateRecord(*this, true);
  // The change marks are cleared whatever the result, so the next Update starts from no changes.
  FreeMarkers();
  for (int i = 0; i < Values()->Count(); ++i) Values()->SetObjects(i, nullptr);
  return result;
}

bool TTabuloEntity::Delete() {
  TWexCustomTabulo* store = Store();
  // The entity is freed only after the service accepted the delete. After true the caller must not
  // use it.
  if (store == nullptr || !store->Delete(ID)) return false;
  delete this;  // leaves its collection
  return true;
}

TTabuloBlob* TTabuloEntity::GetBlob(const std::string& AName) {
  TWexCustomTabulo* store = Store();
  // The name must be a column in the store's metadata, else nullptr is returned.
  if (store == nullptr || store->MetaData()->GetMetaDataItemByName(AName) == nullptr)
    return nullptr;
  // One FBlob is reused, so each call repoints it: a pointer from an earlier call now targets the
  // new field.
  FBlob->Field = AName;
  // Table is the store's active table, which may differ from the table the entity was read from.
  FBlob->Table = store->ActiveTable();
  FBlob->Entity = this;
  return FBlob.get();
}

TWexCustomTabulo* TTabuloBlob::Store() const noexcept {
  return Table != nullptr ? Table->DataStore() : nullptr;
}

namespace {

// The store, table and record identifier a blob's transfer needs; false when one is missing.
bool TabuloBlobTarget(const TTabuloBlob& Blob, TWexCustomTabulo* Store, std::int64_t& RecordID) {
  // The record ID must parse as an integer: "12" gives 12, while "abc" returns false with no
  // request.
  return Store != nullptr && Blob.Entity != nullptr && TryStrToInt64(Blob.Entity->ID, RecordID);
}

}  // namespace

bool TTabuloBlob::LoadFromFile(const std::string& AFileName) {
  std::int64_t id = 0;
  return TabuloBlobTarget(*this, Store(), id) && Store()->Upload(Table->ID(), id, Field, AFileName);
}

bool TTabuloBlob::LoadFromStream(TStream* AStream) {
  std::int64_t id = 0;
  return TabuloBlobTarget(*this, Store(), id) && Store()->Upload(Table->ID(), id, Field, AStream);
}

bool TTabuloBlob::SaveToFile(const std::string& AFileName) {
  std::int64_t id = 0;
  return TabuloBlobTarget(*this, Store(), id) &&
         Store()->Download(Table->ID(), id, Field, AFileName);
}

bool TTabuloBlob::SaveToStream(TStream* AStream) {
  std::int64_t id = 0;
  return TabuloBlobTarget(*this, Store(), id) && Store()->Download(Table->ID(), id, Field, AStream);
}

}  // namespace nephora::tabulo
