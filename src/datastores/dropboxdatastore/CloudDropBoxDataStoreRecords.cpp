/*
 * Models Dropbox Datastore records and turns the service's JSON into them. AddSnapshotField maps
 * each member of a snapshot row's "data" to a typed field. TDataStoreRow and TDataStore fill
 * themselves from snapshot and datastore descriptions, and the collections own their rows and
 * stores. A datastore passes its snapshot and its changes to its owning client, whose Rpc,
 * SnapshotRequest, RecordOp and DeleteFields make the requests. Without an owner, these calls
 * answer 0 or false, or do nothing.
 */
#include "datastores/dropboxdatastore/CloudDropBoxDataStoreRecords.h"

#include <algorithm>
#include <vector>

#include "core/base/CloudJSON.h"
#include "core/rpc/CloudRpc.h"
#include "datastores/dropboxdatastore/CloudCustomDropBoxDataStore.h"
#include "platform/markup/Json.h"
#include "platform/objects/Cast.h"
#include "platform/objects/StringList.h"
#include "platform/objects/SysUtils.h"

namespace nephora::dropboxdatastore {

namespace {

// A "T" timestamp (decimal seconds since 1970, UTC) as a date-time; false for a text that is
// no 64-bit integer or no date-time of the years 1 to 9999.
bool ReadTimestamp(const TJSONObject* Stamp, TDateTime& Value) {
  // A null Stamp or a missing "T" member answers false before any parsing.
  const TJSONValue* t = Stamp != nullptr ? Stamp->GetValue("T") : nullptr;
  std::int64_t seconds = 0;
  return t != nullptr && TryStrToInt64(t->Value(), seconds) && TryUnixToDateTime(seconds, Value);
}

// The field a snapshot member's value gives.
void AddSnapshotField(TDataStoreFields& Fields, const std::string& Name, const TJSONValue* V) {
  // A list becomes one text with its items joined by "#": ["a","b","c"] gives "a#b#c", and an
  // empty list gives an empty text.
  if (const auto* array = dynamic_cast<const TJSONArray*>(V)) {
    std::string joined;
    for (int i = 0; i < array->Count(); ++i)
      joined += (i > 0 ? "#" : "") + array->Items(i)->Value();
    Fields.AddPair(Name, joined);
  } else if (const auto* stamp = dynamic_cast<const TJSONObject*>(V)) {
    TDateTime when = 0;
    // An object is read as a timestamp; one without a readable "T" still adds the field, holding
    // an empty text.
    Fields.AddPair(Name, ReadTimestamp(stamp, when) ? DateTimeToStr(when) : std::string());
  } else if (const auto* number = dynamic_cast<const TJSONNumber*>(V)) {
    // A text containing "." or "," is never taken as an integer: "42" becomes integer 42, while
    // "42.5" becomes a double.
    const std::string text = number->Value();
    std::int32_t integer = 0;
    // A whole number beyond 32 bits is kept as a double rather than lost.
    if (text.find_first_of(".,") == std::string::npos && TryStrToInt(text, integer))
      Fields.AddPair(Name, integer);
    else
      Fields.AddPair(Name, number->AsDouble());
  } else if (dynamic_cast<const TJSONBool*>(V) != nullptr) {
    // The Boolean is read from its text, so only "true" gives true.
    Fields.AddPair(Name, V->Value() == "true");
  } else {
    // Any other value is kept as its text; a null pointer gives an empty text.
    Fields.AddPair(Name, V != nullptr ? V->Value() : std::string());
  }
}

}  // namespace

// --- values and fields ---------------------------------------------------------------------

std::string TDataStoreValue::ToString() const {
  switch (FKind) {
    case vkText:
      return FText;
    case vkInteger:
      return IntToStr(FInteger);
    case vkDouble:
      return FloatToStr(FDouble, FormatSettings());
    case vkBoolean:
      return FBoolean ? "true" : "false";
    case vkEmpty:
      break;
  }
  // An empty value reaches this point and answers an empty text.
  return std::string();
}

TDataStoreField* TDataStoreFields::AddPair(const std::string& FieldName, const std::string& Value) {
  TDataStoreField* field = Add();
  field->FieldName = FieldName;
  field->Value = TDataStoreValue(Value);
  return field;
}

TDataStoreField* TDataStoreFields::AddPair(const std::string& FieldName, const char* Value) {
  // A null pointer is taken as an empty text, because constructing std::string from null is
  // undefined.
  return AddPair(FieldName, std::string(Value != nullptr ? Value : ""));
}

TDataStoreField* TDataStoreFields::AddPair(const std::string& FieldName, std::int32_t Value) {
  TDataStoreField* field = Add();
  field->FieldName = FieldName;
  field->Value = TDataStoreValue(Value);
  return field;
}

TDataStoreField* TDataStoreFields::AddPair(const std::string& FieldName, double Value) {
  TDataStoreField* field = Add();
  field->FieldName = FieldName;
  field->Value = TDataStoreValue(Value);
  return field;
}

TDataStoreField* TDataStoreFields::AddPair(const std::string& FieldName, bool Value) {
  TDataStoreField* field = Add();
  field->FieldName = FieldName;
  field->Value = TDataStoreValue(Value);
  return field;
}

TDataStoreValue TDataStoreFields::FieldByName(const std::string& FieldName) const {
  // FindItemBy answers the first match, so a later field with the same name is never found here.
  const TDataStoreField* field = FindItemBy(*this, &TDataStoreField::FieldName, FieldName);
  return field != nullptr ? field->Value : TDataStoreValue();
}

// --- rows ----------------------------------------------------------------------------------

TDataStoreRow::TDataStoreRow() : FFields(std::make_unique<TDataStoreFields>(this)) {}

TDataStoreRow::~TDataStoreRow() = default;

TDataStoreField* TDataStoreRow::AddData(const std::string& Name, const std::string& Value) {
  return FFields->AddPair(Name, Value);
}

void TDataStoreRow::FromJSON(const TJSONObject* jo) {
  // A null object leaves the row unchanged. Fields are appended, not replaced, so filling the same
  // row twice doubles its fields.
  if (jo == nullptr) return;
  ID = GetJSONText(jo, "rowid");
  TableName = GetJSONText(jo, "tid");
  const TJSONObject* data = GetJSONObjectMember(jo, "data");
  for (int i = 0; i < GetObjectSize(data); ++i) {
    const TJSONPair* pair = data->Pairs(i);
    AddSnapshotField(*FFields, pair->JsonString()->Value(), pair->JsonValue());
  }
}

TDataStoreRowItem::TDataStoreRowItem() : FRow(std::make_unique<TDataStoreRow>()) {}

TDataStoreRowItem::~TDataStoreRowItem() = default;

TDataStoreRow* TDataStoreRows::Find(const std::string& ID) const {
  for (const TDataStoreRowItem* item : *this)
    if (item->DataStore()->ID == ID) return item->DataStore();
  return nullptr;
}

TDataStoreRow* TDataStoreRows::Find(int ID) const {
  // This matches only IDs written the way IntToStr writes them: Find(7) finds "7" but not "07".
  return Find(IntToStr(ID));
}

// --- datastores ----------------------------------------------------------------------------

TDataStore::TDataStore(TWexCustomDropBoxDataStore* AOwner)
    : FOwner(AOwner), FRows(std::make_unique<TDataStoreRows>(this)) {}

TDataStore::~TDataStore() = default;

void TDataStore::FromJSON(const TJSONObject* jo) {
  if (jo == nullptr) return;
  FID = GetJSONText(jo, "handle");
  std::int32_t revision = 0;
  // A "rev" that is no 32-bit integer keeps the previous revision, while the handle and name are
  // always overwritten.
  if (TryStrToInt(GetJSONText(jo, "rev"), revision)) FRevision = revision;
  FDataStoreName = GetJSONText(jo, "dsid");
  if (const TJSONObject* info = GetJSONObjectMember(jo, "info")) {
    FTitle = GetJSONText(info, "title");
    TDateTime when = 0;
    // A missing or unreadable mtime keeps the previous date-time.
    if (ReadTimestamp(GetJSONObjectMember(info, "mtime"), when)) FDateTime = when;
  }
}

int TDataStore::GetRecords() {
  if (FOwner == nullptr) return 0;
  int added = 0;
  // FilledWhole receives Rows and the step that fills them. Its false answer becomes -1 below.
  const bool whole = FOwner->FilledWhole(*FRows, [&] {
    const TRpcReply reply = SendListingItem(FOwner->Rpc(), FOwner->SnapshotRequest(*this));
    const std::vector<const TJSONObject*> rows =
        ListingObjects(reply.Masker(), ListingItems(reply, "rows"), "The snapshot");
    // The snapshot is the query's one page.
    TQueryTally(*FOwner).Take(static_cast<std::int64_t>(rows.size()), reply.Text.size(), false);
    for (const TJSONObject* row : rows) {
      // The datastore's own info record is no record of the application.
      if (GetJSONText(row, "tid") == ":info") continue;
      // Only application records are counted: a snapshot of three rows, one of them ":info",
      // answers 2.
      FRows->Add()->FromJSON(row);
      ++added;
    }
  });
  if (whole) return added;
  // The client's text error is set from the core's last error text, so callers reading LastError
  // see the failure.
  FOwner->FLastError = FOwner->LastErrorText();
  return -1;
}

bool TDataStore::InsertRecord(const TDataStoreRow* Row) {
  // RecordOp sends the change; on success, this store takes the new revision.
  return FOwner != nullptr && FOwner->RecordOp(this, Row, opInsert);
}

bool TDataStore::UpdateRecord(const TDataStoreRow* Row) {
  return FOwner != nullptr && FOwner->RecordOp(this, Row, opUpdate);
}

bool TDataStore::DeleteRecord(const TDataStoreRow* Row) {
  return FOwner != nullptr && FOwner->RecordOp(this, Row, opDelete);
}

bool TDataStore::DeleteFields(const TDataStoreRow* Row, const TStringList* FieldNames) {
  return FOwner != nullptr && FOwner->DeleteFields(this, Row, FieldNames);
}

void TDataStore::SetMetaData(const std::string& Title, TDateTime DateTime) {
  if (FOwner == nullptr) return;
  // A local row, never added to Rows, that exists only for this request.
  TDataStoreRow info;
  info.TableName = ":info";
  info.ID = "info";
  info.AddData("title", Title);
  // The time goes as decimal Unix seconds in a text field.
  info.AddData("mtime", IntToStr(DateTimeToUnix(DateTime)));
  // RecordOp's answer is discarded, so SetMetaData reports no outcome.
  FOwner->RecordOp(this, &info, opInsert);
}

std::string TDataStore::GetNewID() const {
  std::int64_t largest = 0;
  for (const TDataStoreRowItem* item : *FRows) {
    // The leading digits; 18 of them at most, so that the number stays within 64 bits.
    const std::string& id = item->DataStore()->ID;
    std::int64_t number = 0;
    // An ID like "12abc" counts as 12, and one with no leading digit counts as 0. With rows "3",
    // "10x" and "note", the largest is 10 and the new ID is "11".
    for (std::size_t i = 0; i < id.size() && i < 18 && id[i] >= '0' && id[i] <= '9'; ++i)
      number = number * 10 + (id[i] - '0');
    largest = std::max(largest, number);
  }
  return IntToStr(largest + 1);
}

TDataStoreItem::TDataStoreItem(TWexCustomDropBoxDataStore* AOwner)
    : FDataStore(std::make_unique<TDataStore>(AOwner)) {}

TDataStoreItem::~TDataStoreItem() = default;

TDataStoreList::TDataStoreList(TWexCustomDropBoxDataStore* AOwner)
    : TCollectionOf(AOwner), FClient(AOwner) {}

std::unique_ptr<TCollectionItem> TDataStoreList::CreateItem() const {
  // Each new item's store gets the list's client as Owner, so stores added to the list can reach
  // the service.
  return std::make_unique<TDataStoreItem>(FClient);
}

TDataStore* TDataStoreList::Find(const std::string& ID) const {
  const int i = IndexOf(ID);
  return i >= 0 ? Items(i) : nullptr;
}

TDataStore* TDataStoreList::Find(int ID) const {
  return Find(IntToStr(ID));
}

int TDataStoreList::IndexOf(const std::string& ID) const {
  for (int i = 0; i < Count(); ++i)
    if (Items(i)->ID() == ID) return i;
  return -1;
}

TDataStore* TDataStoreList::FindByName(const std::string& Name) const {
  for (int i = 0; i < Count(); ++i)
    if (Items(i)->DataStoreName() == Name) return Items(i);
  return nullptr;
}

}  // namespace nephora::dropboxdatastore
