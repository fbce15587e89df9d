#include "datastores/dropboxdatastore/CloudCustomDropBoxDataStore.h"

#include <string_view>

#include "core/base/CloudJSON.h"
#include "core/convert/CloudEncoders.h"
#include "core/rpc/CloudRpc.h"
#include "platform/markup/Json.h"
#include "platform/objects/StringList.h"
#include "platform/objects/SysUtils.h"

namespace nephora::dropboxdatastore {

namespace {

constexpr const char* kDataStoreDevURL = "https://www.dropbox.com/developers";
// The change list's quote, braces and colon travel percent-encoded; its brackets and commas
// as they stand.
constexpr std::string_view kQ = "%22";
constexpr std::string_view kOpen = "%7B";
constexpr std::string_view kClose = "%7D";
constexpr std::string_view kColon = "%3A";
constexpr std::size_t kMaxIdentifier = 32;

// A text the caller wrote as a list operation: a whole, well-formed JSON array whose first
// element is one of the list codes. Anything else is data, however it looks.
bool IsListOperation(const std::string& Text) {
  const std::unique_ptr<TJSONValue> value = ParseJSONValue(Text);
  const auto* array = dynamic_cast<const TJSONArray*>(value.get());
  if (array == nullptr || array->Count() == 0) return false;
  const auto* code = dynamic_cast<const TJSONString*>(array->Items(0));
  if (code == nullptr) return false;
  for (const char* list : {"LC", "LI", "LP", "LM", "LD"})
    if (code->Value() == list) return true;
  return false;
}

// Value without blanks, lower-cased (ASCII) for a datastore name, and cut to 32 characters
// as the platform counts them (UTF-16 code units), never half a surrogate pair.
std::string NormaliseIdentifier(const std::string& Value, TStringType Kind) {
  std::string text;
  for (const char c : Value)
    if (c != ' ') text += c;
  if (Kind == stDataStoreName) text = LowerCase(text);
  std::string cut;
  std::size_t units = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t start = pos;
    const char32_t cp = DecodeUTF8Char(text, pos);
    units += cp > 0xFFFF ? 2 : 1;
    if (units > kMaxIdentifier) break;
    cut.append(text, start, pos - start);
  }
  return cut;
}

// An identifier (table, record or field) as the change list carries it: normalised, then
// escaped as JSON string content and encoded, so that no name can leave its string (escaping
// after the cut, so that the cut never splits an escape).
std::string ChangeListName(const std::string& Name) {
  return URLEncode(ToUTF8Escaped(NormaliseIdentifier(Name, stTableName)));
}

// The encoded value of Field in a change of Operation.
std::string ChangeListValue(const TDataStoreField& Field, TOperation Operation) {
  const TDataStoreValue& value = Field.Value;
  std::string text = value.ToString();
  if (value.Kind() == TDataStoreValue::vkDouble) text = StringReplace(text, ",", ".");
  if (value.Kind() == TDataStoreValue::vkText && IsListOperation(text)) return URLEncode(text);
  std::string encoded = URLEncode(ToUTF8Escaped(text));
  if (NormaliseIdentifier(Field.FieldName, stTableName) == "mtime")
    encoded = std::string(kOpen) + std::string(kQ) + "T" + std::string(kQ) + std::string(kColon) +
              std::string(kQ) + encoded + std::string(kQ) + std::string(kClose);
  else if (value.Kind() == TDataStoreValue::vkText || value.IsEmpty())  // empty: ""
    encoded = std::string(kQ) + encoded + std::string(kQ);
  if (Operation == opUpdate)
    encoded = "[" + std::string(kQ) + "P" + std::string(kQ) + "," + encoded + "]";
  return encoded;
}

}  // namespace

bool IsDropBoxDataStoreError(const TRpcReply& Reply) {
  return !Reply.Success() || !Reply.Object() || Reply.Object()->GetValue("error") != nullptr;
}

TWexCustomDropBoxDataStore::~TWexCustomDropBoxDataStore() = default;

void TWexCustomDropBoxDataStore::AfterConstruction() {
  TCloudStorageWin::AfterConstruction();
  FDataStores = std::make_unique<TDataStoreList>(this);
  FDataStoreList = std::make_unique<TDataStoreList>(this);
  App()->SetCallBackURL("http://127.0.0.1:8888");
  App()->CallBackPort = 8888;
  App()->DevURL = kDataStoreDevURL;
  App()->Service = "Dropbox";
}

std::uint32_t TWexCustomDropBoxDataStore::GetVersionNr() const {
  return MakeLong(MakeWord(5, 0), MakeWord(0, 1));
}

std::string TWexCustomDropBoxDataStore::FixString(const std::string& Value, TStringType Kind) {
  return URLEncode(NormaliseIdentifier(Value, Kind));
}

TRpcClient TWexCustomDropBoxDataStore::Rpc() {
  TRpcClient client(*this, IsDropBoxDataStoreError);
  client.Bearer(FToken_Access);
  return client;
}

bool TWexCustomDropBoxDataStore::TestTokens() {
  if (FToken_Access.empty()) return false;
  const TRpcReply reply = Rpc().Send("GET", AccountInfoURL);
  return !GetJSONText(reply.Object(), "uid").empty();
}

void TWexCustomDropBoxDataStore::GetDataStores() {
  FillWhole(*this, *FDataStoreList, [&] {
    const TRpcReply reply = SendListingItem(Rpc(), TRpcRequest("GET", APIBase + "list_datastores"));
    for (const TJSONObject* store :
         ListingObjects(*this, ListingItems(reply, "datastores"), "The datastore list"))
      FDataStoreList->Add()->FromJSON(store);
  });
}

TDataStore* TWexCustomDropBoxDataStore::KeepDataStore(const TJSONObject* jo) {
  TDataStore* store = FDataStores->Add();
  store->FromJSON(jo);
  return store;
}

TDataStore* TWexCustomDropBoxDataStore::GetDataStoreByName(const std::string& DataStoreName) {
  const TRpcReply reply =
      Rpc().Send("GET", APIBase + "get_datastore?dsid=" + URLEncode(DataStoreName));
  const TJSONObject* jo = reply.Object();
  if (!GetJSONText(jo, "notfound").empty()) {
    FLastError = "Datastore not found";
    return nullptr;
  }
  if (GetJSONText(jo, "handle").empty()) return nullptr;
  TDataStore* store = KeepDataStore(jo);
  store->FDataStoreName = DataStoreName;
  return store;
}

TDataStore* TWexCustomDropBoxDataStore::CreateDataStore(const std::string& DataStoreName) {
  const std::string name = FixString(DataStoreName, stDataStoreName);
  const TRpcReply reply = Rpc().Send("POST", APIBase + "get_or_create_datastore?dsid=" + name);
  if (GetJSONText(reply.Object(), "handle").empty()) return nullptr;
  TDataStore* store = KeepDataStore(reply.Object());
  store->FDataStoreName = name;
  return store;
}

bool TWexCustomDropBoxDataStore::DeleteDataStore(const TDataStore* DataStore) {
  if (DataStore == nullptr) return false;
  const TRpcReply reply =
      Rpc().Send("POST", APIBase + "delete_datastore?handle=" + URLEncode(DataStore->ID()));
  return !GetJSONText(reply.Object(), "ok").empty();
}

TRpcRequest TWexCustomDropBoxDataStore::SnapshotRequest(const TDataStore& DataStore) const {
  return TRpcRequest("GET", APIBase + "get_snapshot?handle=" + URLEncode(DataStore.ID()));
}

bool TWexCustomDropBoxDataStore::PutDelta(TDataStore* DataStore, const std::string& Changes) {
  const TRpcReply reply =
      Rpc().Send("POST", APIBase + "put_delta?handle=" + URLEncode(DataStore->ID()) +
                             "&rev=" + IntToStr(DataStore->FRevision) + "&changes=" + Changes);
  if (reply.Status == 200) {
    // The delta was applied only when the reply names the datastore's new revision, which
    // the next change must be based on. A delta based on another revision is answered with
    // a "conflict" and not applied.
    std::int32_t value = 0;
    if (TryStrToInt(GetJSONText(reply.Object(), "rev"), value)) {
      DataStore->FRevision = value;
      return true;
    }
    const std::string conflict = GetJSONText(reply.Object(), "conflict");
    FLastError = ErrorTextOf(
        *this, !conflict.empty() ? conflict : "The delta was not applied: " + reply.Text);
    return false;
  }
  // Only the statuses whose body the service's POST reads (201, 400 to 403) bring a text.
  const bool read = reply.Status == 201 || (reply.Status >= 400 && reply.Status <= 403);
  if (read && reply.Object() != nullptr)
    FLastError = ErrorTextOf(*this, GetJSONText(reply.Object(), "error"));
  return false;
}

bool TWexCustomDropBoxDataStore::RecordOp(TDataStore* DataStore, const TDataStoreRow* Row,
                                          TOperation Operation) {
  if (DataStore == nullptr || Row == nullptr) return false;
  static constexpr const char* letters[] = {"I", "U", "D"};
  const std::string q(kQ);
  std::string changes = "[[" + q + letters[Operation <= opDelete ? Operation : opDelete] + q + "," +
                        q + ChangeListName(Row->TableName) + q + "," + q + ChangeListName(Row->ID) +
                        q;
  if (Operation != opDelete) {
    changes += "," + std::string(kOpen);
    bool first = true;
    for (const TDataStoreField* field : *Row->Fields()) {
      if (!first) changes += ",";
      first = false;
      changes += q + ChangeListName(field->FieldName) + q + std::string(kColon) +
                 ChangeListValue(*field, Operation);
    }
    changes += kClose;
  }
  return PutDelta(DataStore, changes + "]]");
}

bool TWexCustomDropBoxDataStore::DeleteFields(TDataStore* DataStore, const TDataStoreRow* Row,
                                              const TStringList* FieldNames) {
  if (DataStore == nullptr || Row == nullptr || FieldNames == nullptr || FieldNames->Count() == 0)
    return false;
  const std::string q(kQ);
  std::string changes = "[[" + q + "U" + q + "," + q + ChangeListName(Row->TableName) + q + "," +
                        q + ChangeListName(Row->ID) + q + "," + std::string(kOpen);
  for (int i = 0; i < FieldNames->Count(); ++i) {
    if (i > 0) changes += ",";
    changes += q + ChangeListName(FieldNames->Strings(i)) + q + std::string(kColon) + "[" + q +
               "D" + q + "]";
  }
  return PutDelta(DataStore, changes + std::string(kClose) + "]]");
}

}  // namespace nephora::dropboxdatastore
