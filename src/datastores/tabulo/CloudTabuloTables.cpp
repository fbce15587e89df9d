/*
 * Implements the tables, query filters, sort orders, users, shares and lookup values that the
 * Tabulo store reads for an account. Small wire helpers turn permissions, operators, sort orders
 * and user statuses into the text the service uses and back. Every Assign copies only from an item
 * of its own type and ignores itself. A table keeps its store pointer and sets the store's TableId
 * before each store call. The results are then copied into the table's own collections.
 */
#include "datastores/tabulo/CloudTabuloTables.h"

#include "core/base/CloudBase.h"
#include "core/base/CloudJSON.h"
#include "core/convert/CloudDates.h"
#include "datastores/tabulo/CloudCustomTabulo.h"
#include "platform/markup/Json.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/SysUtils.h"

namespace nephora::tabulo {

namespace {

// Indexed by the TTabuloPermission value, so the order must match pCreate, pRead, pUpdate,
// pDelete.
constexpr char kPermissionLetters[] = {'C', 'R', 'U', 'D'};

// The two spellings of one comparison operator: the word sent to the service and the symbol shown
// in display names.
struct TOperatorForms {
  const char* wire;
  const char* symbol;
};

// Indexed by the TComparisonOperator value: the rows must keep the enum's order.
constexpr TOperatorForms kOperatorForms[] = {
    {"=", "="},
    {"<>", "!="},
    {"LIKE", "~"},
    {">", ">"},
    {">=", ">="},
    {"<", "<"},
    {"<=", "<="},
    {"STARTSWITH", " starts with "},
    {"ENDSWITH", " ends with "},
    {"ISNULL", " is null"},
    {"ISNOTNULL", " is not null"},
};

const TOperatorForms& OperatorForms(TComparisonOperator Operator) {
  const auto i = static_cast<std::size_t>(Operator);
  // An index past the table falls back to row 0, so an unknown operator reads as "=". For example,
  // coStartsWith (7) gives "STARTSWITH" and " starts with ".
  return kOperatorForms[i < std::size(kOperatorForms) ? i : 0];
}

// A user's date: absent or empty reads as 0 rather than as the year 1.
TDateTime TabuloUserDate(const TJSONObject* jo, const char* Name) {
  // Without this check, an empty text would go to IsoToDateTime.
  const std::string text = GetJSONText(jo, Name);
  return text.empty() ? 0 : IsoToDateTime(text);
}

}  // namespace

std::string PermissionsToString(TTabuloPermissions Set) {
  // For example, {pRead, pDelete} gives "RD" and the empty set gives "".
  std::string text;
  for (int i = 0; i < 4; ++i)
    if (Set.Contains(static_cast<TTabuloPermission>(i))) text += kPermissionLetters[i];
  return text;
}

TTabuloPermissions StringToPermissions(std::string_view Text) {
  // Only the presence of each letter counts, so "DDR" and "RD" both give {pRead, pDelete}, and
  // "crud" gives the empty set.
  TTabuloPermissions set;
  for (int i = 0; i < 4; ++i)
    if (Text.find(kPermissionLetters[i]) != std::string_view::npos)
      set.Include(static_cast<TTabuloPermission>(i));
  return set;
}

const char* ComparisonOperatorWire(TComparisonOperator Operator) noexcept {
  return OperatorForms(Operator).wire;
}

const char* ComparisonOperatorSymbol(TComparisonOperator Operator) noexcept {
  return OperatorForms(Operator).symbol;
}

const char* LogicalOperatorWire(TLogicalOperator Operator) noexcept {
  switch (Operator) {
    case loAnd:
      return "AND";
    case loOr:
      return "OR";
    case loNone:
      break;
  }
  // Reached for loNone and for any value outside the enum.
  return "";
}

const char* SortOrderWire(TSortOrder Order) noexcept {
  // Any value other than soDescending, including one out of range, sends "ASC".
  return Order == soDescending ? "DESC" : "ASC";
}

const char* UserStatusWire(TTabuloUserStatus Status) noexcept {
  switch (Status) {
    case stAdmin:
      return "admin";
    case stSubscription:
      return "subscription";
    case stFree:
      break;
  }
  // stFree and any unknown value both give "free".
  return "free";
}

// ---------------------------------------------------------------------------------------------
// Filters and sort orders

std::string TTabuloFilter::GetDisplayName() const {
  if (FieldName.empty()) return ClassName();
  // With field "Price", coGreaterOrEqual and value 10, this gives "Price>=10". With coNull and an
  // empty value it gives "Price is null".
  return FieldName + ComparisonOperatorSymbol(ComparisonOperator) + Value.ToString();
}

void TTabuloFilter::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const TTabuloFilter*>(Source);
  // A non-filter source or a self-assign leaves every value unchanged.
  if (src == nullptr || src == this) return;
  FieldName = src->FieldName;
  ComparisonOperator = src->ComparisonOperator;
  LogicalOperator = src->LogicalOperator;
  Value = src->Value;
}

TTabuloFilter* TTabuloFilters::Add(const std::string& AFieldName, const TValue& AValue,
                                   TComparisonOperator AComparisonOperator,
                                   TLogicalOperator ALogicalOperator) {
  TTabuloFilter* filter = Add();
  filter->FieldName = AFieldName;
  filter->Value = AValue;
  filter->ComparisonOperator = AComparisonOperator;
  filter->LogicalOperator = ALogicalOperator;
  return filter;
}

void TTabuloSortOrderItem::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const TTabuloSortOrderItem*>(Source);
  if (src == nullptr || src == this) return;
  FieldName = src->FieldName;
  SortOrder = src->SortOrder;
}

TTabuloSortOrderItem* TTabuloSortOrderList::Add(const std::string& AFieldName,
                                                TSortOrder ASortOrder) {
  TTabuloSortOrderItem* item = Add();
  item->FieldName = AFieldName;
  item->SortOrder = ASortOrder;
  return item;
}

// ---------------------------------------------------------------------------------------------
// Users and shares

void TTabuloUser::FromJSON(const TJSONObject* jo) {
  // Absent or non-numeric ids become -1, the same value as a user never read.
  FID = StrToInt64Def(GetJSONText(jo, "id"), -1);
  FirstName = GetJSONText(jo, "firstname");
  LastName = GetJSONText(jo, "name");
  Email = GetJSONText(jo, "email");
  Company = GetJSONText(jo, "company");
  const std::string status = GetJSONText(jo, "status");
  // The three wire words are distinct, so at most one matches; no match keeps the previous Status.
  for (TTabuloUserStatus s : {stAdmin, stFree, stSubscription})
    if (status == UserStatusWire(s)) Status = s;
  Permissions = StringToPermissions(GetJSONText(jo, "permissions"));
  Created = TabuloUserDate(jo, "date");
  SubscrStart = TabuloUserDate(jo, "startDate");
  SubscrEnd = TabuloUserDate(jo, "endDate");
}

std::string TTabuloUser::GetDisplayName() const {
  // The index is the item's position in its collection, for example "Item 0" for the first unnamed
  // user.
  return FirstName.empty() ? "Item " + IntToStr(Index()) : FirstName;
}

void TTabuloUser::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const TTabuloUser*>(Source);
  if (src == nullptr || src == this) return;
  FID = src->FID;
  FirstName = src->FirstName;
  LastName = src->LastName;
  Email = src->Email;
  Company = src->Company;
  Status = src->Status;
  Permissions = src->Permissions;
  Created = src->Created;
  SubscrStart = src->SubscrStart;
  SubscrEnd = src->SubscrEnd;
}

void TTabuloShare::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const TTabuloShare*>(Source);
  if (src == nullptr || src == this) return;
  FEmail = src->FEmail;
  FPermissions = src->FPermissions;
}

TTabuloShare* TTabuloShares::Add() {
  // Always throws. The store itself adds shares through the private AddShare.
  throw Exception("Cannot add new share to read-only collection. Use Share() method");
}

TTabuloShare* TTabuloShares::Insert(int /*Index*/) {
  throw Exception("Cannot insert new share to read-only collection. Use Share() method");
}

// ---------------------------------------------------------------------------------------------
// Lookup values

void TTabuloLookupFieldValue::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const TTabuloLookupFieldValue*>(Source);
  if (src == nullptr || src == this) return;
  KeyValue = src->KeyValue;
  LookupValue = src->LookupValue;
  Tag = src->Tag;
}

Variant TTabuloLookupFieldValues::GetLookupValues(const Variant& AKey) const {
  for (const TTabuloLookupFieldValue* value : *this)
    if (value->KeyValue == AKey) return value->LookupValue;
  // A missing key gives the same result as a key whose lookup value is an empty text.
  return Variant("");
}

TTabuloLookupField::TTabuloLookupField()
    : FValues(std::make_unique<TTabuloLookupFieldValues>(this)) {}

TTabuloLookupField::~TTabuloLookupField() = default;

void TTabuloLookupField::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const TTabuloLookupField*>(Source);
  if (src == nullptr || src == this) return;
  TableID = src->TableID;
  LookupField = src->LookupField;
}

TTabuloLookupFieldList::TTabuloLookupFieldList(TPersistent* AOwner)
    : TCollectionOf(AOwner), FList(std::make_unique<TStringList>(false)) {}

TTabuloLookupFieldList::~TTabuloLookupFieldList() {
  // The list's objects are value items of this collection: drop them before the items go.
  FList->Clear();
}

TTabuloLookupFieldValues* TTabuloLookupFieldList::GetField(const std::string& AFieldName) const {
  for (const TTabuloLookupField* field : *this)
    if (field->LookupField == AFieldName) return field->LookupFieldValues();
  return nullptr;
}

TStrings* TTabuloLookupFieldList::GetList(const std::string& AFieldName) {
  // The update bracket groups the clear and the refill into one change of the list.
  FList->BeginUpdate();
  FList->Clear();
  if (TTabuloLookupFieldValues* values = GetField(AFieldName))
    for (TTabuloLookupFieldValue* value : *values)
      FList->AddObject(VarToStr(value->LookupValue), value);
  FList->EndUpdate();
  // Each call returns the same list, so a caller's earlier result is overwritten by the next call.
  return FList.get();
}

// ---------------------------------------------------------------------------------------------
// Tables

TTabuloTable::TTabuloTable(TWexCustomTabulo* AStore)
    : FStore(AStore),
      FMetaData(std::make_unique<TTabuloMetaData>(AStore, AStore)),
      FEntities(std::make_unique<TTabuloEntities>(AStore, AStore, this)),
      FFilters(std::make_unique<TTabuloFilters>(this)),
      FSortOrder(std::make_unique<TTabuloSortOrderList>()),
      FLookupFieldList(std::make_unique<TTabuloLookupFieldList>(this)),
      FShares(std::make_unique<TTabuloShares>(this)) {}

TTabuloTable::~TTabuloTable() = default;

TTabuloEntity* TTabuloTable::EntityByID(std::int64_t ID) const {
  for (TTabuloEntity* entity : *FEntities) {
    std::int64_t id = 0;
    // Records whose ID text is not an integer never match.
    if (TryStrToInt64(entity->ID, id) && id == ID) return entity;
  }
  return nullptr;
}

std::string TTabuloTable::GetDisplayName() const {
  return Name.empty() ? "Item " + IntToStr(Index()) : Name;
}

void TTabuloTable::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const TTabuloTable*>(Source);
  if (src == nullptr || src == this) return;
  FID = src->FID;
  Name = src->Name;
}

bool TTabuloTable::GetMetaData() {
  if (FStore == nullptr) return false;
  // The TableId stays set on the store after the call, and later store calls use it.
  FStore->TableId = FID;
  // A failed read leaves the store's columns of before, which may be another table's.
  const bool result = FStore->GetMetaData();
  if (result) FMetaData->Assign(FStore->MetaData());
  return result;
}

bool TTabuloTable::SetMetaData() {
  if (FStore == nullptr) return false;
  FStore->TableId = FID;
  bool result = true;
  for (const TTabuloMetaDataItem* column : *FMetaData)
    if (!FStore->AddMetaData(column)) result = false;
  return result;
}

bool TTabuloTable::Delete() {
  if (FStore == nullptr || !FStore->DeleteTable(FID)) return false;
  // Nothing after this line may touch a member, since the object no longer exists.
  delete this;  // leaves the store's Tables
  return true;
}

TTabuloTables::TTabuloTables(TWexCustomTabulo* AStore) : TCollectionOf(AStore), FStore(AStore) {}

std::unique_ptr<TCollectionItem> TTabuloTables::CreateItem() const {
  // Every table this collection creates gets the collection's store, so its GetMetaData, Query and
  // Share reach the service.
  return std::make_unique<TTabuloTable>(FStore);
}

}  // namespace nephora::tabulo
