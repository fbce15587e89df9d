/*
 * Connects a storage target to two application tables through the columns its mappings name: a
 * category table with one row per user name and service, and an item table whose rows link to a
 * category row through the foreign-key alias. Each mapping holds column names and a data-source
 * reference that a free notification clears. ValidateDB checks the mappings and opens both data
 * sets. CheckForDbCategory then leaves the cursor on the current user and service row, whose key
 * DbCategoryKey reads, so item lookup, filtering, writing and querying can work within that
 * category. Row writes go through DbWriteRow, and optional columns are skipped when their name is
 * blank.
 */
#include "webdav/storage/CloudWebDavDBMapping.h"

#include <string_view>
#include <vector>

#include "platform/data/DB.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/SysUtils.h"
#include "webdav/storage/CloudWebDavStorageTarget.h"
#include "webdav/tree/CloudWebDavDataSetOwner_p.h"
#include "webdav/tree/CloudWebDavDataSetTree.h"

namespace nephora::webdav {

namespace internal {

// Holds the reference for a mapping (which is no component) and clears it when the data
// source is freed.
class TDataSourceWatch : public TComponent {
 public:
  using TComponent::TComponent;
  std::string ClassName() const override { return "TDataSourceWatch"; }

  // The watched data source; the owning TWebDavDBDataSourceRef hands it out through Get, so it
  // reads nullptr once the component is freed.
  TDataSource* Source = nullptr;

  // Moves the free notification from the old data source to the new one, so only the current
  // source is watched; setting the same pointer again does nothing, and nullptr just stops
  // watching.
  void Watch(TDataSource* Value) {
    if (Value == Source) return;
    if (Source != nullptr) RemoveFreeNotification(Source);
    Source = Value;
    if (Source != nullptr) FreeNotification(Source);
  }

 protected:
  // Only the removal of the watched source clears it, so a mapping stops pointing at a freed data
  // source; every notification still passes to the base.
  void Notification(TComponent* AComponent, TOperation Operation) override {
    if (Operation == opRemove && AComponent != nullptr && AComponent == Source) Source = nullptr;
    TComponent::Notification(AComponent, Operation);
  }
};

}  // namespace internal

namespace {

// The item-state text of a row that DbQueryItems for data-set items skips.
const char* const kMappingDeleted = "DELETED";
// The longest category key copied into an item row's foreign-key column, in characters.
constexpr std::size_t kMaxKeyLength = 255;

// A mapped column: the data set's own field-not-found error when the data set lacks it.
TField* Column(TDataSet* DataSet, const std::string& Name) {
  // FieldByName with the trimmed mapped name, so " Path " finds column "Path".
  return DataSet->FieldByName(Trim(Name));
}
// A name of blanks only counts as unmapped.
bool Mapped(const std::string& Name) {
  return !Trim(Name).empty();
}
// Optional columns are read and written only when mapped.
std::string ReadText(TDataSet* DataSet, const std::string& Name) {
  return Mapped(Name) ? Column(DataSet, Name)->AsString() : std::string();
}
void WriteText(TDataSet* DataSet, const std::string& Name, const std::string& Value) {
  if (Mapped(Name)) Column(DataSet, Name)->SetAsString(Value);
}
// An unmapped date column reads as TDateTime(0).
TDateTime ReadDate(TDataSet* DataSet, const std::string& Name) {
  return Mapped(Name) ? Column(DataSet, Name)->AsDateTime() : TDateTime(0);
}
void WriteDate(TDataSet* DataSet, const std::string& Name, TDateTime Value) {
  if (Mapped(Name)) Column(DataSet, Name)->SetAsDateTime(Value);
}

// "ItemColumn = CategoryColumn", names trimmed; an empty side stays empty.
struct TForeignKey {
  std::string ItemColumn;
  std::string CategoryColumn;
};
// Splits at the first '=': "CategoryId = ID" gives ItemColumn "CategoryId" and CategoryColumn
// "ID"; an alias without '=' gives only ItemColumn, and "A=B=C" puts "B=C" in CategoryColumn.
TForeignKey SplitAlias(const std::string& Alias) {
  const std::size_t at = Alias.find('=');
  if (at == std::string::npos) return {Trim(Alias), {}};
  return {Trim(std::string_view(Alias).substr(0, at)),
          Trim(std::string_view(Alias).substr(at + 1))};
}

// The first Count characters (code points) of a UTF-8 text.
std::string FirstChars(const std::string& Text, std::size_t Count) {
  // at counts bytes and chars counts code points: each step takes one lead byte and then every
  // continuation byte (10xxxxxx), so a multi-byte character is never cut. For "aéb" and Count 2
  // the result is "aé"; Count 0 gives the empty text.
  std::size_t at = 0;
  for (std::size_t chars = 0; at < Text.size() && chars < Count; ++chars) {
    ++at;
    while (at < Text.size() && (static_cast<unsigned char>(Text[at]) & 0xC0) == 0x80) ++at;
  }
  return Text.substr(0, at);
}

// The field types whose key value goes into a filter unquoted (DbFilterItems); any other type is
// compared as quoted text.
bool IsNumeric(TFieldType Type) {
  switch (Type) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftFloat:
    case ftLargeint:
      return true;
    default:
      return false;
  }
}

// A field name as a filter writes it.
std::string FilterName(const std::string& Name) {
  // Only names with a space are bracketed: "Cat Id" becomes "[Cat Id]", while "CatId" stays as it
  // is.
  return Name.find(' ') == std::string::npos ? Name : "[" + Name + "]";
}

// A text literal of a filter, its quotes doubled.
std::string FilterText(const std::string& Value) {
  // Each quote is doubled so the value cannot end the literal early: O'Neil becomes 'O''Neil'.
  std::string out = "'";
  for (char c : Value) {
    out += c;
    if (c == '\'') out += '\'';
  }
  return out + "'";
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The mappings

TWebDavDBDataSourceRef::TWebDavDBDataSourceRef()
    : FWatch(MakeComponent<internal::TDataSourceWatch>()) {}

TWebDavDBDataSourceRef::~TWebDavDBDataSourceRef() = default;

TDataSource* TWebDavDBDataSourceRef::Get() const noexcept {
  return FWatch->Source;
}

// The watch drops the free notification of the previous source and registers one for Value.
void TWebDavDBDataSourceRef::Set(TDataSource* Value) {
  FWatch->Watch(Value);
}

TDataSource* TWebDavSyncItemFMapping::GetDataSource() const noexcept {
  return FDataSource.Get();
}

void TWebDavSyncItemFMapping::SetDataSource(TDataSource* Value) {
  FDataSource.Set(Value);
}

TDataSource* TWebDavSynceCategoryFMapping::GetDataSource() const noexcept {
  return FDataSource.Get();
}

void TWebDavSynceCategoryFMapping::SetDataSource(TDataSource* Value) {
  FDataSource.Set(Value);
}

// A source of another class is left to TPersistent::Assign. The data source is copied as a
// reference, so both mappings then watch the same data source, which neither owns.
void TWebDavSyncItemFMapping::Assign(const TPersistent* Source) {
  const auto* source = dynamic_cast<const TWebDavSyncItemFMapping*>(Source);
  if (source == nullptr) return TPersistent::Assign(Source);
  ItemStateField = source->ItemStateField;
  ApplyFilterForQueryItems = source->ApplyFilterForQueryItems;
  ForeignKeyFieldAlias = source->ForeignKeyFieldAlias;
  ContentTypeField = source->ContentTypeField;
  PathField = source->PathField;
  DataField = source->DataField;
  ETagField = source->ETagField;
  CreationDateField = source->CreationDateField;
  ModifiedDateField = source->ModifiedDateField;
  SetDataSource(source->GetDataSource());
}

void TWebDavSynceCategoryFMapping::Assign(const TPersistent* Source) {
  const auto* source = dynamic_cast<const TWebDavSynceCategoryFMapping*>(Source);
  if (source == nullptr) return TPersistent::Assign(Source);
  ListTypeField = source->ListTypeField;
  DataField = source->DataField;
  SyncTokenField = source->SyncTokenField;
  UsernameField = source->UsernameField;
  ServiceField = source->ServiceField;
  SetDataSource(source->GetDataSource());
}

// Both mappings get the same target as this object.
TWebDavStorageDBFieldMapping::TWebDavStorageDBFieldMapping(TWebDavSyncStorageTarget* ATarget)
    : FItemMapping(std::make_unique<TWebDavSyncItemFMapping>(ATarget)),
      FCategoryMapping(std::make_unique<TWebDavSynceCategoryFMapping>(ATarget)) {}

TWebDavStorageDBFieldMapping::~TWebDavStorageDBFieldMapping() = default;

// Copies into the two owned mappings instead of replacing them, so pointers taken from ItemMapping
// and CategoryMapping stay valid.
void TWebDavStorageDBFieldMapping::Assign(const TPersistent* Source) {
  const auto* source = dynamic_cast<const TWebDavStorageDBFieldMapping*>(Source);
  if (source == nullptr) return TPersistent::Assign(Source);
  FItemMapping->Assign(source->ItemMapping());
  FCategoryMapping->Assign(source->CategoryMapping());
}

// ---------------------------------------------------------------------------------------------
// The database kind of a storage target

bool TWebDavSyncStorageTarget::ValidateDB(bool RaiseError) {
  const TWebDavSyncItemFMapping& items = *FDBFieldMapping->ItemMapping();
  const TWebDavSynceCategoryFMapping& categories = *FDBFieldMapping->CategoryMapping();
  TDataSource* itemSource = items.GetDataSource();
  TDataSource* categorySource = categories.GetDataSource();
  TDataSet* itemSet = itemSource ? itemSource->DataSet() : nullptr;
  TDataSet* categorySet = categorySource ? categorySource->DataSet() : nullptr;
  const struct {
    bool Passed;
    const char* Message;
  } checks[] = {
      {itemSource != nullptr, "DataSource is not Implemented for SyncItemMapping"},
      {categorySource != nullptr, "DataSource is not Implemented for CategoryMapping"},
      {itemSet != nullptr, "DataSet is not Implemented for SyncItemMapping"},
      {categorySet != nullptr, "DataSet is not Implemented for CategoryMapping"},
      {!categories.UsernameField.empty(), "Usernamefield is not defined for CategoryMapping"},
      {!categories.ServiceField.empty(), "Servicefield is not defined for CategoryMapping"},
      {!categories.SyncTokenField.empty(), "SyncTokenField is not defined for CategoryMapping"},
      {!categories.ListTypeField.empty(), "ListTypeField is not defined for CategoryMapping"},
      {!categories.DataField.empty(), "DataField is not defined for CategoryMapping"},
      {!items.PathField.empty(), "PathField is not defined for SyncItemMapping"},
      {!items.ContentTypeField.empty(), "ContentTypeField is not defined for SyncItemMapping"},
      {!items.DataField.empty(), "DataField is not defined for SyncItemMapping"},
      {!items.ItemStateField.empty(), "ItemState is not defined for SyncItemMapping"},
  };
  // With RaiseError the first failing check in table order is thrown, so the data sources are
  // tested before the field names. Without it every check runs, and the result is false when any
  // check failed. ETagField, the date fields and ForeignKeyFieldAlias are not required.
  bool valid = true;
  for (const auto& check : checks) {
    if (check.Passed) continue;
    if (RaiseError) throw Exception(check.Message);
    valid = false;
  }
  // Runs even when a field check failed, as long as both data sets exist. Any filter left on, such
  // as the list-type filter of DbQueryUsersAndFolder, is dropped and its text emptied before the
  // category set and then the item set are opened.
  if (itemSet != nullptr && categorySet != nullptr) {
    itemSet->SetFiltered(false);
    itemSet->SetFilter("");
    categorySet->SetFiltered(false);
    categorySet->SetFilter("");
    categorySet->Open();
    itemSet->Open();
  }
  return valid;
}

// Expects the data source and data set that ValidateDB checks for.
TDataSet* TWebDavSyncStorageTarget::DbItems() const {
  return FDBFieldMapping->ItemMapping()->GetDataSource()->DataSet();
}

TDataSet* TWebDavSyncStorageTarget::DbCategories() const {
  return FDBFieldMapping->CategoryMapping()->GetDataSource()->DataSet();
}

void TWebDavSyncStorageTarget::DbWriteRow(TDataSet* DataSet, bool Insert,
                                          const std::function<void()>& Write) {
  // Insert starts a new row and Edit changes the current one, so an existing row must be located
  // first.
  if (Insert)
    DataSet->Insert();
  else
    DataSet->Edit();
  try {
    Write();
    DataSet->Post();
  } catch (...) {
    // A half-written row is never left pending for the next operation to post.
    if (DataSet->State() == dsInsert || DataSet->State() == dsEdit) DataSet->Cancel();
    throw;
  }
}

// Leaves the cursor on the user and service's category row, located or newly inserted, which
// DbCategoryKey and the item operations read. The answer is true either way; a failing insert
// raises.
bool TWebDavSyncStorageTarget::CheckForDbCategory(const std::string& Username,
                                                  const std::string& Service) {
  const TWebDavSynceCategoryFMapping& m = *FDBFieldMapping->CategoryMapping();
  TDataSet* categories = DbCategories();
  // Exact comparison: a user name in another letter case is another category row.
  if (!categories->IsEmpty() &&
      categories->Locate(Trim(m.UsernameField) + ";" + Trim(m.ServiceField), {Username, Service}))
    return true;
  // Only the two identifying columns are written; the new row's other columns keep whatever the
  // data set gives them.
  DbWriteRow(categories, true, [&] {
    Column(categories, m.UsernameField)->SetAsString(Username);
    Column(categories, m.ServiceField)->SetAsString(Service);
  });
  return true;
}

// Reads the key column of the current category row, cut to kMaxKeyLength code points so that it
// fits the item table's foreign-key column: a 300-character key gives its first 255.
std::string TWebDavSyncStorageTarget::DbCategoryKey() const {
  const TForeignKey key = SplitAlias(FDBFieldMapping->ItemMapping()->ForeignKeyFieldAlias);
  return FirstChars(DbCategories()->FieldByName(key.CategoryColumn)->AsString(), kMaxKeyLength);
}

bool TWebDavSyncStorageTarget::DbLocateItem(const std::string& Path) {
  const TWebDavSyncItemFMapping& m = *FDBFieldMapping->ItemMapping();
  const TForeignKey key = SplitAlias(m.ForeignKeyFieldAlias);
  // Rows are matched within the current category, so two accounts or servers that use the
  // same href never touch each other's rows. Without a link, the path alone decides.
  if (key.ItemColumn.empty() || key.CategoryColumn.empty())
    return DbItems()->Locate(Trim(m.PathField), {Path});
  // The item's foreign-key column and path column are matched together against the current
  // category's key and Path. The key is read with the same cut as SetItemFieldValues writes, so a
  // row stored under a long key is still found.
  return DbItems()->Locate(key.ItemColumn + ";" + Trim(m.PathField), {DbCategoryKey(), Path});
}

void TWebDavSyncStorageTarget::DbFilterItems(bool On) {
  TDataSet* items = DbItems();
  if (!On) {
    items->SetFiltered(false);
    return;
  }
  // With filtering on, the item table shows only rows whose foreign-key column equals the current
  // category's key. Turning it off only clears Filtered; the filter text stays until ValidateDB
  // empties it or filtering is turned on again.
  const TForeignKey key = SplitAlias(FDBFieldMapping->ItemMapping()->ForeignKeyFieldAlias);
  const TField* keyField = DbCategories()->FieldByName(key.CategoryColumn);
  items->FieldByName(key.ItemColumn);  // the field-not-found error of a one-sided alias
  const std::string value = DbCategoryKey();
  // The quoting follows the category key column's type: key 42 in an integer column gives
  // "CategoryId = 42", and key "home" in a text column gives "CategoryId = 'home'". An empty key
  // is quoted even for a numeric column, giving "CategoryId = ''", so the filter never ends in a
  // bare "=".
  const bool number = IsNumeric(keyField->DataType()) && !value.empty();
  items->SetFilter(FilterName(key.ItemColumn) + " = " + (number ? value : FilterText(value)));
  items->SetFiltered(true);
}

void TWebDavSyncStorageTarget::SetItemFieldValues(const std::string& /*Username*/,
                                                  const std::string& /*Service*/,
                                                  TWebDavItem* Item) {
  const TWebDavSyncItemFMapping& m = *FDBFieldMapping->ItemMapping();
  TDataSet* items = DbItems();
  WriteText(items, m.PathField, Item->Referer());
  WriteText(items, m.ContentTypeField, Item->ContentType());
  WriteText(items, m.ETagField, Item->ETag());
  WriteText(items, m.DataField, Item->StringData());
  WriteDate(items, m.CreationDateField, Item->CreationDate());
  WriteDate(items, m.ModifiedDateField, Item->ModifiedDate());
  // When the state column is mapped there are three cases. A state with a text mark writes that
  // mark. A state without a mark, other than wdisUpdatedInClient and wdisDeletedInClient, empties
  // the column and resets the item to wdisNone. Those two states without a mark leave both the
  // column and the item untouched. An unmapped state column changes nothing.
  const TWebdavItemState state = Item->ItemState();
  const std::string mark = ConvertItemStateToStr(state);
  if (!mark.empty() && Mapped(m.ItemStateField)) {
    // A change still to be sent keeps its mark, also in a row written anew.
    WriteText(items, m.ItemStateField, mark);
  } else if (state != wdisUpdatedInClient && state != wdisDeletedInClient &&
             Mapped(m.ItemStateField)) {
    WriteText(items, m.ItemStateField, "");
    Item->SetItemState(wdisNone);
  }
  // The foreign-key column is always written from the current category row, so a row written here
  // belongs to the located category.
  const TForeignKey key = SplitAlias(m.ForeignKeyFieldAlias);
  items->FieldByName(key.ItemColumn)->SetAsString(DbCategoryKey());
}

void TWebDavSyncStorageTarget::SetItemFieldValues(const std::string& /*Username*/,
                                                  const std::string& /*Service*/,
                                                  TWebDavDataSetItem* Item) {
  const TWebDavSyncItemFMapping& m = *FDBFieldMapping->ItemMapping();
  TDataSet* items = DbItems();
  WriteText(items, m.PathField, Item->Referer);
  WriteText(items, m.ContentTypeField, Item->ContentType);
  WriteText(items, m.ETagField, Item->ETag);
  // This overload writes no dates and no item state, only the text columns and the foreign key.
  WriteText(items, m.DataField, Item->Data);
  const TForeignKey key = SplitAlias(m.ForeignKeyFieldAlias);
  items->FieldByName(key.ItemColumn)->SetAsString(DbCategoryKey());
}

// Appends one item per visible row without clearing Items; a column that is not mapped leaves the
// item's own value.
void TWebDavSyncStorageTarget::DbQueryItems(TWebDavItemCollection* Items) {
  const TWebDavSyncItemFMapping& m = *FDBFieldMapping->ItemMapping();
  TDataSet* rows = DbItems();
  // The filter is dropped afterwards on both paths, after success and when reading a row raises;
  // it is dropped even when it was never applied.
  if (m.ApplyFilterForQueryItems) DbFilterItems(true);
  try {
    for (rows->First(); !rows->Eof(); rows->Next()) {
      TWebDavItem* item = Items->Add();
      if (Mapped(m.PathField)) item->SetReferer(ReadText(rows, m.PathField));
      if (Mapped(m.DataField)) item->SetStringData(ReadText(rows, m.DataField));
      if (Mapped(m.ModifiedDateField)) item->SetModifiedDate(ReadDate(rows, m.ModifiedDateField));
      if (Mapped(m.CreationDateField)) item->SetCreationDate(ReadDate(rows, m.CreationDateField));
      if (Mapped(m.ETagField)) item->SetETag(ReadText(rows, m.ETagField));
      if (Mapped(m.ContentTypeField)) item->SetContentType(ReadText(rows, m.ContentTypeField));
      if (Mapped(m.ItemStateField))
        item->SetItemState(ConvertStrToItemState(ReadText(rows, m.ItemStateField)));
    }
  } catch (...) {
    DbFilterItems(false);
    throw;
  }
  DbFilterItems(false);
}

void TWebDavSyncStorageTarget::DbQueryItems(TWebDavDataSetItemCollection* Items,
                                            TWDComponentType ComponentType) {
  const TWebDavSyncItemFMapping& m = *FDBFieldMapping->ItemMapping();
  TDataSet* rows = DbItems();
  if (m.ApplyFilterForQueryItems) DbFilterItems(true);
  try {
    for (rows->First(); !rows->Eof(); rows->Next()) {
      // Rows marked DELETED are skipped before an item is created. Every other row becomes an
      // item, and an unmapped column gives an empty text or a zero date.
      const std::string state = ReadText(rows, m.ItemStateField);
      if (state == kMappingDeleted) continue;
      TWebDavDataSetItem* item = Items->Add();
      item->Referer = ReadText(rows, m.PathField);
      item->Data = ReadText(rows, m.DataField);
      item->ETag = ReadText(rows, m.ETagField);
      item->CreationDateTime = ReadDate(rows, m.CreationDateField);
      item->ModifiedDateTIme = ReadDate(rows, m.ModifiedDateField);
      item->ItemState = state;
      item->ContentType = ReadText(rows, m.ContentTypeField);
      item->ComponentType = ComponentType;
      // An item that Suits rejects for ComponentType is removed again right after being added, so
      // Items keeps only the matching ones.
      if (!Suits(item, ComponentType)) Items->Delete(item->Index());
    }
  } catch (...) {
    DbFilterItems(false);
    throw;
  }
  DbFilterItems(false);
}

void TWebDavSyncStorageTarget::DbQueryUsersAndFolder(TWebDavDataSetUserCollection* Accounts,
                                                     TWDComponentType Kind) {
  const TWebDavSynceCategoryFMapping& m = *FDBFieldMapping->CategoryMapping();
  // Any kind other than CalDAV and CardDAV reads the rows of the WEBDAVFOLDERS list type.
  const char* const listType = Kind == wdctCalDav    ? "CALDAVFOLDERS"
                               : Kind == wdctCardDav ? "CARDDAVFOLDERS"
                                                     : "WEBDAVFOLDERS";
  TDataSet* rows = DbCategories();
  rows->SetFilter(FilterName(Trim(m.ListTypeField)) + " = " + FilterText(listType));
  rows->SetFiltered(true);  // stays on until the next validation
  for (rows->First(); !rows->Eof(); rows->Next()) {
    const std::string data = ReadText(rows, m.DataField);
    // A row with empty folder data gives no account; each other row loads one account from its XML
    // data, with the row's service and user name.
    if (data.empty()) continue;
    TWebDavDataSetUser* user = Accounts->Add();
    user->Service = ReadText(rows, m.ServiceField);
    user->Username = ReadText(rows, m.UsernameField);
    user->LoadFromXml(data);
  }
}

}  // namespace nephora::webdav
