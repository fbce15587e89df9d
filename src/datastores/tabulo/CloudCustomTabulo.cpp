/*
 * Implements the Tabulo client's reply rules, current-table lookup, and table and column
 * management over the service's REST API. Every request goes through Rpc, which sets the API base,
 * the bearer token and, for JSON bodies, the content type, and judges replies by IsTabuloError, or
 * by IsTabuloListError when SendList fetches a listing. Tables load lazily: TableByName and
 * TableById fetch the table list when Tables is empty, and GetTableID resolves the current table
 * from TableId or else from the Table name. Column operations need that identifier and return
 * false without a request when it is empty. Listings are parsed inside a FilledWhole callback.
 */
#include "datastores/tabulo/CloudCustomTabulo.h"

#include <vector>

#include "core/base/CloudBase.h"
#include "core/base/CloudJSON.h"
#include "core/convert/CloudDates.h"
#include "core/convert/CloudEncoders.h"
#include "core/rpc/CloudRpc.h"
#include "persistence/CloudUtils.h"
#include "platform/markup/Json.h"
#include "platform/objects/SysUtils.h"

namespace nephora::tabulo {

// A reply without a JSON object counts as failed even with a 2xx status: a 200 answering "[...]"
// or an empty text fails, and so does a 200 answering an object with an "error" member.
bool IsTabuloError(const TRpcReply& Reply) {
  return !Reply.Success() || Reply.Object() == nullptr ||
         Reply.Object()->GetValue("error") != nullptr;
}

// Unlike IsTabuloError, a reply that is no object passes here, so an array listing is accepted;
// SendList then rejects any passing reply that is not an array.
bool IsTabuloListError(const TRpcReply& Reply) {
  return !Reply.Success() ||
         (Reply.Object() != nullptr && Reply.Object()->GetValue("error") != nullptr);
}

namespace {

// The word a column type is created or changed with.
const char* TabuloTypeWord(TFieldType Type) {
  // Any field type not listed, text types included, is created as "nvarchar".
  switch (Type) {
    case ftInteger:
      return "int";
    case ftBoolean:
      return "bit";
    case ftFloat:
      return "float";
    case ftDate:
      return "date";
    case ftTime:
      return "time";
    case ftDateTime:
      return "datetime";
    case ftBlob:
      return "varbinary";
    case ftLargeint:
      return "bigint";
    default:
      return "nvarchar";
  }
}

// Flags are sent as the capitalised texts "True" and "False", not as JSON booleans.
const char* TabuloBoolText(bool Value) {
  return Value ? "True" : "False";
}

// Every LF CR pair becomes a single LF.
std::string TabuloDescriptionText(std::string Text) {
  std::string out;
  out.reserve(Text.size());
  // Only LF followed by CR collapses: "a\n\rb" becomes "a\nb", while "a\r\nb" and a lone CR stay
  // as they are.
  for (std::size_t i = 0; i < Text.size(); ++i) {
    out += Text[i];
    // Skips the CR that follows an LF, so it is never copied.
    if (Text[i] == '\n' && i + 1 < Text.size() && Text[i + 1] == '\r') ++i;
  }
  return out;
}

// The settings request of a column, stored under FieldName.
TJSONBody TabuloSettingsBody(const std::string& TableID, const std::string& FieldName,
                             const TTabuloMetaDataItem& Column) {
  // Every number and date is sent as text: floats through FloatToStrDot so the decimal separator
  // is a dot whatever the locale, dates as delimited ISO texts, integers through IntToStr.
  TJSONBody body;
  body.Add("tableid", TableID)
      .Add("fieldname", FieldName)
      .Add("fieldlabel", Column.LabelText)
      .Add("fielddefaultvalue", Column.DefaultValue)
      .Add("fieldwidth", IntToStr(Column.Width))
      .Add("fieldorder", IntToStr(Column.Order))
      .Add("fieldmask", Column.Mask)
      .Add("fieldmin", TCloudUtils::FloatToStrDot(Column.Minimum))
      .Add("fieldmax", TCloudUtils::FloatToStrDot(Column.Maximum))
      .Add("fieldmindate", DateTimeToIsoDelimited(Column.MinimumDate))
      .Add("fieldmaxdate", DateTimeToIsoDelimited(Column.MaximumDate))
      .Add("fieldvisible", TabuloBoolText(Column.Visible))
      .Add("fieldenabled", TabuloBoolText(Column.Enabled))
      .Add("fielderequired", TabuloBoolText(Column.Required))
      .Add("fielddescription", TabuloDescriptionText(Column.Description))
      .Add("fieldlookuptable", IntToStr(Column.LookupTable))
      .Add("fieldlookupfield", Column.LookupField)
      .Add("fieldlookupkeyfield", Column.LookupKeyField);
  // A plain column sends an explicit null type; any other kind sends its numeric code from
  // TypedFieldCode.
  if (Column.TypedField == tfNone)
    body.AddNull("fieldtypedfield");
  else
    body.Add("fieldtypedfield", IntToStr(TypedFieldCode(Column.TypedField)));
  // Each typed value becomes an object of its data and display texts; a column without typed
  // values sends an empty list.
  std::vector<TJSONBody> values;
  for (const TTabuloMetaDataTypedItem& item : Column.TypedValues())
    values.push_back(TJSONBody()
                         .Add("DataValue", VarToStr(item.DataValue))
                         .Add("DisplayValue", VarToStr(item.DisplayValue)));
  body.Add("fieldtypedvalues", values);
  return body;
}

}  // namespace

// Tables and Users are created with this client as their owner, so their items can issue requests
// through it.
TWexCustomTabulo::TWexCustomTabulo(TComponent* AOwner)
    : TCustomDataStore(AOwner),
      FTables(std::make_unique<TTabuloTables>(this)),
      FUsers(std::make_unique<TTabuloUsers>(this)),
      FUser(std::make_unique<TTabuloUser>()),
      FTableList(std::make_unique<TStringList>()) {}

// The resets run in this order, before the base destructor; left to the members' destruction they
// would be freed in reverse declaration order instead.
TWexCustomTabulo::~TWexCustomTabulo() {
  FUsers.reset();
  FUser.reset();
  FTables.reset();
  FTableList.reset();
}

// Only forwards to the base; the client adds nothing after construction.
void TWexCustomTabulo::AfterConstruction() {
  TCustomDataStore::AfterConstruction();
}

// The base builds its collections through these factories, which is what makes the static_casts in
// MetaData and Entities valid.
std::unique_ptr<TDataStoreEntities> TWexCustomTabulo::CreateDataStoreEntities() {
  return std::make_unique<TTabuloEntities>(this, this);
}

std::unique_ptr<TDataStoreMetaData> TWexCustomTabulo::CreateDataStoreMetaData() {
  return std::make_unique<TTabuloMetaData>(this, this);
}

// Valid only because CreateDataStoreMetaData always makes a TTabuloMetaData.
TTabuloMetaData* TWexCustomTabulo::MetaData() const noexcept {
  return static_cast<TTabuloMetaData*>(TCustomDataStore::MetaData());
}

TTabuloEntities* TWexCustomTabulo::Entities() const noexcept {
  return static_cast<TTabuloEntities*>(TCustomDataStore::Entities());
}

// MakeWord(2, 1) gives the high word 0x0102 and MakeWord(6, 0) the low word 0x0006, so the result
// 0x01020006 reads as 1.2.0.6.
std::uint32_t TWexCustomTabulo::GetVersionNr() const {
  return MakeLong(MakeWord(6, 0), MakeWord(2, 1));
}

// AFilters is passed by reference so a handler can replace the pointer, not just edit the filters.
void TWexCustomTabulo::DoGetFilters(TTabuloFilters*& AFilters) {
  if (OnGetFilter) OnGetFilter(this, AFilters);
}

std::string TWexCustomTabulo::GetAPIBase() const {
  return BaseURL + "/" + FAPIVersion;
}

// A fresh client is built for each call; listings pass IsTabuloListError, everything else defaults
// to IsTabuloError.
TRpcClient TWexCustomTabulo::Rpc(bool JsonBody, bool (*Rule)(const TRpcReply&)) {
  TRpcClient client(*this, Rule);
  client.Base(GetAPIBase()).Bearer(FToken_Access);
  if (JsonBody) client.Header("Content-Type", "application/json");
  return client;
}

// ---------------------------------------------------------------------------------------------
// Current table

std::string TWexCustomTabulo::GetTableID() {
  // An explicit TableId wins over the Table name: TableId 42 answers "42" with no request.
  if (TableId != -1) return IntToStr(TableId);
  if (Table().empty()) return std::string();
  // May load the table list and this table's columns.
  const TTabuloTable* table = TableByName(Table());
  // A table whose identifier is negative, such as one whose creation was not confirmed, counts as
  // no table.
  if (table == nullptr || table->ID() < 0) return std::string();
  return IntToStr(table->ID());
}

void TWexCustomTabulo::SetTable(const std::string& Value) {
  // The base stores the name first; TableId is resolved from it afterwards.
  TCustomDataStore::SetTable(Value);
  // A form being read names the table only: it is looked up when it is first used
  // (GetTableID), once the component can sign in.
  if (ComponentState().Contains(csReading) || ComponentState().Contains(csLoading)) {
    // While a form is being read no request is made; leaving TableId at -1 makes GetTableID look
    // the name up on first use.
    TableId = -1;
    return;
  }
  // May send requests for the table list and the table's columns.
  const TTabuloTable* table = TableByName(Value);
  TableId = table != nullptr ? table->ID() : -1;
}

TTabuloTable* TWexCustomTabulo::TableByName(const std::string& AName) {
  // Only an empty list is fetched, so a service with no tables is asked again on every lookup.
  if (FTables->Count() == 0) GetTables();
  for (TTabuloTable* table : *FTables) {
    // Letter case is ignored and the first match wins when names repeat.
    if (!SameText(table->Name, AName)) continue;
    // A table without an identifier cannot be asked for its columns.
    if (table->MetaData()->Count() == 0 && table->ID() >= 0) table->GetMetaData();
    return table;
  }
  return nullptr;
}

TTabuloTable* TWexCustomTabulo::TableById(std::int64_t AId) {
  // Same lazy load as TableByName, but a table found here does not get its columns loaded.
  if (FTables->Count() == 0) GetTables();
  for (TTabuloTable* table : *FTables)
    if (table->ID() == AId) return table;
  return nullptr;
}

TTabuloTable* TWexCustomTabulo::ActiveTable() {
  // A negative TableId answers nullptr without touching the list or the service.
  return TableId < 0 ? nullptr : TableById(TableId);
}

TStrings* TWexCustomTabulo::TableList() {
  // Rebuilt from the loaded tables on every call and never sends a request, so it stays empty
  // until GetTables has filled Tables; the update bracket groups the clear and the adds into one
  // change.
  FTableList->BeginUpdate();
  FTableList->Clear();
  for (const TTabuloTable* table : *FTables) FTableList->Add(table->Name);
  FTableList->EndUpdate();
  return FTableList.get();
}

bool TWexCustomTabulo::TestTokens() {
  // Any element with a non-empty "id" is enough; an unsuccessful reply is never read as an array,
  // and an empty array answers false.
  const TRpcReply reply = Rpc(false).Send("GET", "/users/me");
  const TJSONArray* users = reply.Success() ? reply.Array() : nullptr;
  for (int i = 0; i < GetArraySize(users); ++i)
    if (!GetJSONText(dynamic_cast<const TJSONObject*>(users->Items(i)), "id").empty()) return true;
  return false;
}

// ---------------------------------------------------------------------------------------------
// Tables

TRpcReply TWexCustomTabulo::SendList(TRpcRequest Request, bool JsonBody) {
  // Listings use the list rule because IsTabuloError would reject every array reply.
  TRpcReply reply = SendListingItem(Rpc(JsonBody, IsTabuloListError), std::move(Request));
  // A 2xx object without "error" passes the list rule but is no listing, so it is raised here.
  if (reply.Array() == nullptr) RaiseNotAListing(reply);
  return reply;
}

bool TWexCustomTabulo::GetTables() {
  // The request and the parsing both run inside the FilledWhole callback, so an exception from
  // SendList or ListingObjects surfaces through FilledWhole.
  return FilledWhole(*FTables, [&] {
    const TRpcReply reply = SendList(TRpcRequest("GET", "/schema/table"), false);
    for (const TJSONObject* jo : ListingObjects(*this, reply.Array(), "The table list")) {
      TTabuloTable* table = FTables->Add();
      // A missing or non-numeric "tableid" becomes -1, which GetTableID and TableByName treat as
      // no identifier.
      table->FID = StrToInt64Def(GetJSONText(jo, "tableid"), -1);
      table->Name = GetJSONText(jo, "tablename");
      table->FPermissions = StringToPermissions(GetJSONText(jo, "permissions"));
      table->FOwnerID = StrToInt64Def(GetJSONText(jo, "ownerid"), -1);
      table->FIsOwner = GetJSONTrue(jo, "isowner");
    }
  });
}

bool TWexCustomTabulo::AddTable(TTabuloTable* ATable) {
  if (ATable == nullptr) return false;
  TRpcRequest request("POST", "/schema/table");
  request.Body = TJSONBody().Add("tablename", ATable->Name).Text();
  const std::unique_ptr<TJSONObject> reply = Rpc(true).Call(std::move(request));
  if (reply == nullptr) return false;
  // True once the service accepts the request, even when its "tableid" is missing and FID is left
  // at -1.
  ATable->FID = StrToInt64Def(GetJSONText(reply.get(), "tableid"), -1);
  return true;
}

TTabuloTable* TWexCustomTabulo::CreateTable(const std::string& ATableName) {
  // The item is added before the request, so on failure it stays in Tables with identifier -1.
  TTabuloTable* table = FTables->Add();
  table->Name = ATableName;
  return AddTable(table) ? table : nullptr;
}

bool TWexCustomTabulo::UpdateTable(TTabuloTable* ATable) {
  if (ATable == nullptr) return false;
  TRpcRequest request("PUT", "/schema/table");
  request.Body =
      TJSONBody().Add("tableid", IntToStr(ATable->ID())).Add("newname", ATable->Name).Text();
  return Rpc(true).Call(std::move(request)) != nullptr;
}

bool TWexCustomTabulo::DeleteTable(std::int64_t AID) {
  // A negative identifier is rejected before any request.
  if (AID < 0) return false;
  return Rpc(false).Call(TRpcRequest("DELETE", "/schema/table?tableid=" + IntToStr(AID))) !=
         nullptr;
}

bool TWexCustomTabulo::DeleteTable(TTabuloTable* ATable) {
  if (ATable == nullptr) return false;
  // Delegates to the table's own Delete, which sends the request.
  return ATable->Delete();
}

// ---------------------------------------------------------------------------------------------
// Columns

bool TWexCustomTabulo::GetMetaData() {
  // Resolving the identifier may itself load the table list.
  const std::string id = GetTableID();
  if (id.empty()) {
    // Cleared so the columns of a previously current table do not linger.
    MetaData()->Clear();
    return false;
  }
  return FilledWhole(*MetaData(), [&] {
    // The table identifier goes in the query string; the GET still carries the JSON content type.
    const TRpcReply reply = SendList(TRpcRequest("GET", "/schema/table/field?tableid=" + id), true);
    for (const TJSONObject* column : ListingObjects(*this, reply.Array(), "The column list"))
      MetaData()->Add()->FromJSON(column);
  });
}

bool TWexCustomTabulo::AddMetaData(const TTabuloMetaDataItem* AMetaData) {
  if (AMetaData == nullptr) return false;
  const std::string id = GetTableID();
  if (id.empty()) return false;
  TRpcRequest request("POST", "/schema/table/field");
  // Size is sent as given, with no 255 fallback as in the rename overload, and every added column
  // allows null.
  request.Body = TJSONBody()
                     .Add("tableid", id)
                     .Add("fieldname", AMetaData->PropertyName)
                     .Add("datatype", TabuloTypeWord(AMetaData->DataType))
                     .Add("length", IntToStr(AMetaData->Size))
                     .Add("allownull", "NULL")
                     .Text();
  return Rpc(true).Call(std::move(request)) != nullptr;
}

bool TWexCustomTabulo::UpdateMetaData(const std::string& AOldFieldName,
                                      const std::string& ANewFieldName, TFieldType ADataType,
                                      int ASize) {
  const std::string id = GetTableID();
  if (id.empty()) return false;
  TRpcRequest request("PUT", "/schema/table/field");
  request.Body = TJSONBody()
                     .Add("tableid", id)
                     .Add("oldname", AOldFieldName)
                     .Add("newname", ANewFieldName)
                     .Add("datatype", TabuloTypeWord(ADataType))
                     .Add("length", IntToStr(ASize > 0 ? ASize : 255))
                     .Add("allownull", "NULL")
                     .Text();
  return Rpc(true).Call(std::move(request)) != nullptr;
}

bool TWexCustomTabulo::UpdateMetaData(const TTabuloMetaDataItem* AMetaData) {
  if (AMetaData == nullptr) return false;
  const TTabuloMetaDataItem& column = *AMetaData;
  // At least one of the two names is needed to know which column to change.
  if (column.FieldName.empty() && column.PropertyName.empty()) return false;
  const std::string id = GetTableID();
  if (id.empty()) return false;
  // The new name prefers PropertyName and the old one FieldName: FieldName "qty" with PropertyName
  // "quantity" renames qty to quantity, while FieldName "qty" alone gives "qty" for both.
  const std::string newName = column.PropertyName.empty() ? column.FieldName : column.PropertyName;
  const std::string oldName = column.FieldName.empty() ? column.PropertyName : column.FieldName;
  // The column itself changes first, so that its settings are stored under the new name.
  bool result = true;
  // The change request is sent only when the name, type or size differs from what was read;
  // otherwise only the settings are posted.
  if (column.FieldName != newName || column.DataType != column.FReadDataType ||
      column.Size != column.FReadSize)
    result = UpdateMetaData(oldName, newName, column.DataType, column.Size);
  TRpcRequest request("POST", "/schema/table/metadata");
  request.Body = TabuloSettingsBody(id, newName, column).Text();
  // Settings are posted even when the column change failed, and the result is true only when both
  // succeed.
  const bool settings = Rpc(true).Call(std::move(request)) != nullptr;
  return result && settings;
}

bool TWexCustomTabulo::DeleteMetaData(const std::string& APropertyName) {
  if (APropertyName.empty()) return false;
  const std::string id = GetTableID();
  if (id.empty()) return false;
  // The table identifier is numeric text; the column name is URL-encoded since it may hold any
  // characters.
  return Rpc(false).Call(TRpcRequest("DELETE", "/schema/table/field?tableid=" + id + "&fieldname=" +
                                                   URLEncode(APropertyName))) != nullptr;
}

}  // namespace nephora::tabulo
