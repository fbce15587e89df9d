/*
 * Keeps a sync storage's items, sync tokens and folder lists in one of four places, chosen by
 * StorageObject: category collections in memory (which also back the XML-file kind), database
 * tables reached through the field mapping, or application handlers. Most data operations first
 * check SupportedComponents. They then either raise their event and validate (tokens, queries,
 * clearing) or validate and raise their event (item changes), and a handler that sets Handled ends
 * the call before any stored data is touched. Client changes not yet sent are kept as the marks
 * "INSERTED", "UPDATED" and "DELETED" in each stored item's state, and the delete paths drop
 * never-sent items outright. ToXml and LoadFromXml give the file form, which Save, SetLocation and
 * the destructor tie to the Location file.
 */
#include "webdav/storage/CloudWebDavStorageTarget.h"

#include <algorithm>
#include <cstdint>
#include <unordered_set>

#include "platform/data/DB.h"
#include "platform/markup/Xml.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/Streams.h"
#include "platform/objects/SysUtils.h"
#include "platform/system/Files.h"
#include "webdav/storage/CloudWebDavStorage.h"
#include "webdav/tree/CloudWebDavDataSetOwner_p.h"
#include "webdav/tree/CloudWebDavDataSetTree.h"

namespace nephora::webdav {

namespace {

// The stored marks for client changes not yet sent; "UPDATED" is written as a literal where it is
// used. ConvertStrToItemState compares against these exactly, so case matters.
const char* const kInserted = "INSERTED";
const char* const kDeleted = "DELETED";

// Raises a target event whose last argument is Handled; true when the handler took the
// operation over.
template <class Event, class... A>
bool TargetHandled(const Event& Handler, TObject* Sender, A&&... Args) {
  // With no handler assigned, the caller goes on to its own store. handled starts false, so a
  // handler that leaves it alone also lets the store run.
  if (!Handler) return false;
  bool handled = false;
  Handler(Sender, std::forward<A>(Args)..., handled);
  return handled;
}

// Raises an Exists event; Result is set only when the handler took the question over.
template <class Event, class Item>
bool TargetCheckHandled(const Event& Handler, TObject* Sender, const std::string& Service,
                        const std::string& Username, Item* AItem, bool& Result) {
  if (!Handler) return false;
  bool result = false;
  bool handled = false;
  Handler(Sender, Service, Username, AItem, result, handled);
  // The caller's default (false at every call site) stands unless the handler claims the question.
  if (handled) Result = result;
  return handled;
}

// The stored item with Item's path (added when missing) takes Item's fields, all but its
// state.
TWDSyncItem* StoreItem(TWdSyncItemCollection* Items, TWebDavItem& Item) {
  // The mark is left to the caller: InsertItem keeps a stored mark when the new one is empty, and
  // UpdateItem clears it for states that are not client changes.
  TWDSyncItem* stored = Items->GetItem(Item.Referer());
  stored->SetPath(Item.Referer());
  stored->Data = Item.StringData();
  stored->ETag = Item.ETag();
  stored->ContentType = Item.ContentType();
  stored->CreationDateTime = Item.CreationDate();
  stored->ModifiedDateTIme = Item.ModifiedDate();
  return stored;
}

// Same copy for a data-set item, whose fields are plain members; the dates are kept in memory
// although ToXml does not write them.
TWDSyncItem* StoreItem(TWdSyncItemCollection* Items, const TWebDavDataSetItem& Item) {
  TWDSyncItem* stored = Items->GetItem(Item.Referer);
  stored->SetPath(Item.Referer);
  stored->Data = Item.Data;
  stored->ETag = Item.ETag;
  stored->ContentType = Item.ContentType;
  stored->CreationDateTime = Item.CreationDateTime;
  stored->ModifiedDateTIme = Item.ModifiedDateTIme;
  return stored;
}

// AddChild always adds the element, so an empty Value still yields an element with empty text.
void AddTextChild(TXmlNode Parent, const char* Name, const std::string& Value) {
  Parent.AddChild(Name).SetText(Value);
}

}  // namespace

// Both owned objects get the target as their owner; the categories stay empty until a load or an
// operation fills them.
TWebDavSyncStorageTarget::TWebDavSyncStorageTarget()
    : FCategories(std::make_unique<TWdSyncCategoryCollection>(this)),
      FDBFieldMapping(std::make_unique<TWebDavStorageDBFieldMapping>(this)) {}

TWebDavSyncStorageTarget::~TWebDavSyncStorageTarget() {
  try {
    // SaveAll skips the component gate, so an XML-file target with a Location writes its file on
    // destruction whatever it serves. Save still returns early for other kinds, for an empty
    // Location, or after a failed load.
    Save(wdctWebDav, true);
  } catch (...) {
    // A destructor cannot report: the file keeps its last good content.
  }
}

void TWebDavSyncStorageTarget::Assign(const TPersistent* Source) {
  const auto* source = dynamic_cast<const TWebDavSyncStorageTarget*>(Source);
  // A source of another class goes to the collection item's own Assign; the stored categories are
  // not copied here.
  if (source == nullptr) return TCollectionItem::Assign(Source);
  OnExists = source->OnExists;
  OnClear = source->OnClear;
  OnQueryItems = source->OnQueryItems;
  OnInsert = source->OnInsert;
  OnUpdate = source->OnUpdate;
  OnDelete = source->OnDelete;
  OnDataSetExists = source->OnDataSetExists;
  OnDataSetQueryItems = source->OnDataSetQueryItems;
  OnDataSetInsert = source->OnDataSetInsert;
  OnDataSetUpdate = source->OnDataSetUpdate;
  OnDataSetDelete = source->OnDataSetDelete;
  // The source collection has at most one default; the copy keeps it without clearing
  // the targets assigned before it.
  FIsDefault = source->FIsDefault;
  SupportedComponents = source->SupportedComponents;
  StorageObject = source->StorageObject;
  FLocation = source->FLocation;
  OnSetSyncToken = source->OnSetSyncToken;
  OnGetSyncToken = source->OnGetSyncToken;
  OnCheckForCategory = source->OnCheckForCategory;
}

void TWebDavSyncStorageTarget::SetIsDefault(bool Value) {
  if (Value) {
    // Only a target inside a TWebDavSyncStorageTargetCollection can clear the others, while a
    // free-standing target just sets its own flag. Setting false touches no other target, so the
    // collection can end with no default.
    if (const auto* targets = dynamic_cast<TWebDavSyncStorageTargetCollection*>(Collection()))
      for (TWebDavSyncStorageTarget* target : *targets)
        if (target != this) target->FIsDefault = false;
  }
  FIsDefault = Value;
}

void TWebDavSyncStorageTarget::SetLocation(const std::string& Value) {
  FLocation = Value;
  // Reset first, so a good load after a bad one lets Save write again.
  FLocationLoadFailed = false;
  try {
    LoadfromFile(Value);
  } catch (...) {
    // Marked before rethrowing: Save checks this flag and will not overwrite a file it could not
    // read.
    FLocationLoadFailed = true;
    throw;
  }
}

TWDSyncCategory* TWebDavSyncStorageTarget::Category(const std::string& Service,
                                                    const std::string& Username) {
  // Delegates to the category collection, keyed by Service and Username.
  return FCategories->GetCategory(Service, Username);
}

// ---------------------------------------------------------------------------------------------
// Tokens: event, then validation.

void TWebDavSyncStorageTarget::SetSyncToken(const std::string& Service, const std::string& Username,
                                            const std::string& SyncToken,
                                            TWDComponentType ComponentType) {
  // The gate runs before the event, so a handler is never asked about a type the target does not
  // serve.
  if (!Serves(ComponentType)) return;
  // Event before validation: a handled call skips ValidateStorage, so tokens can be answered even
  // by a custom target that lacks other required events.
  if (TargetHandled(OnSetSyncToken, this, Service, Username, SyncToken)) return;
  ValidateStorage(true);
  if (StorageObject == wdssDB) {
    // CheckForDbCategory leaves this account's category row current (inserting it when missing);
    // that is the row DbWriteRow then edits.
    CheckForDbCategory(Username, Service);
    TDataSet* categories = DbCategories();
    DbWriteRow(categories, false, [&] {
      categories->FieldByName(Trim(FDBFieldMapping->CategoryMapping()->SyncTokenField))
          ->SetAsString(SyncToken);
    });
  } else if (InMemory()) {
    Category(Service, Username)->SyncToken = SyncToken;
  }
}

std::string TWebDavSyncStorageTarget::GetSyncToken(const std::string& Service,
                                                   const std::string& Username,
                                                   TWDComponentType ComponentType) {
  if (!Serves(ComponentType)) return {};
  if (OnGetSyncToken) {
    std::string token;
    bool handled = false;
    OnGetSyncToken(this, Service, Username, token, handled);
    // An unhandled call goes on to the stored token, and whatever the handler put in token is
    // dropped.
    if (handled) return token;
  }
  ValidateStorage(true);
  if (StorageObject == wdssDB) {
    CheckForDbCategory(Username, Service);
    return DbCategories()
        ->FieldByName(Trim(FDBFieldMapping->CategoryMapping()->SyncTokenField))
        ->AsString();
  }
  // A custom target whose handler did not take the call over gets empty text.
  return InMemory() ? Category(Service, Username)->SyncToken : std::string();
}

// ---------------------------------------------------------------------------------------------
// WebDAV items: validation, then event.

bool TWebDavSyncStorageTarget::Exists(const std::string& Service, const std::string& Username,
                                      TWebDavItem* Item) {
  // Item changes validate before raising their event, so an incomplete custom target raises even
  // when a handler would have answered.
  if (!ItemSupported(Item)) return false;
  ValidateStorage(true);
  bool result = false;
  if (TargetCheckHandled(OnExists, this, Service, Username, Item, result)) return result;
  // Both calls are needed: DbLocateItem searches only the current category's rows, which
  // CheckForDbCategory selects.
  if (StorageObject == wdssDB)
    return CheckForDbCategory(Username, Service) && DbLocateItem(Item->Referer());
  return InMemory() && Category(Service, Username)->Items()->Exists(Item->Referer());
}

void TWebDavSyncStorageTarget::InsertItem(const std::string& Service, const std::string& Username,
                                          TWebDavItem* Item) {
  if (!ItemSupported(Item)) return;
  ValidateStorage(true);
  if (TargetHandled(OnInsert, this, Service, Username, Item)) return;
  if (StorageObject == wdssDB) {
    CheckForDbCategory(Username, Service);
    // DbWriteRow appends a new row in insert mode, and SetItemFieldValues fills it, foreign key
    // included.
    return DbWriteRow(DbItems(), true, [&] { SetItemFieldValues(Username, Service, Item); });
  }
  if (!InMemory()) return;
  TWDSyncItem* stored = StoreItem(Category(Service, Username)->Items(), *Item);
  // A change still to be sent carries its mark; any other item keeps the stored one.
  const std::string mark = ConvertItemStateToStr(Item->ItemState());
  // Example: an item in state wdisNone converts to empty text, so a stored "UPDATED" survives a
  // re-insert of the same href from the server.
  if (!mark.empty()) stored->ItemState = mark;
}

void TWebDavSyncStorageTarget::UpdateItem(const std::string& Service, const std::string& Username,
                                          TWebDavItem* Item) {
  if (!ItemSupported(Item)) return;
  ValidateStorage(true);
  // Exists runs its own validation and OnExists. A missing item is routed to InsertItem, so
  // OnInsert, not OnUpdate, sees it.
  if (!Exists(Service, Username, Item)) return InsertItem(Service, Username, Item);
  if (TargetHandled(OnUpdate, this, Service, Username, Item)) return;
  ValidateStorage(true);
  if (StorageObject == wdssDB) {
    CheckForDbCategory(Username, Service);
    // When the row is not found (for example, OnExists answered true for a row the table lacks),
    // nothing is written.
    if (DbLocateItem(Item->Referer()))
      DbWriteRow(DbItems(), false, [&] { SetItemFieldValues(Username, Service, Item); });
    return;
  }
  if (!InMemory()) return;
  TWDSyncItem* stored = StoreItem(Category(Service, Username)->Items(), *Item);
  // Example: an item arriving as wdisUpdatedInClient keeps whatever mark is stored. One arriving
  // as wdisNone or any other state gets an empty mark, and the caller's own object is reset to
  // wdisNone too.
  switch (Item->ItemState()) {
    case wdisUpdatedInClient:
    case wdisInsertedInClient:
    case wdisDeletedInClient:
      break;  // a client change still to be sent keeps its mark
    default:
      stored->ItemState.clear();
      Item->SetItemState(wdisNone);
  }
}

void TWebDavSyncStorageTarget::DeleteItem(const std::string& Service, const std::string& Username,
                                          TWebDavItem* Item) {
  if (!ItemSupported(Item)) return;
  ValidateStorage(true);
  if (TargetHandled(OnDelete, this, Service, Username, Item)) return;
  if (StorageObject == wdssDB) {
    CheckForDbCategory(Username, Service);
    // Delete acts on the row DbLocateItem made current.
    if (DbLocateItem(Item->Referer())) DbItems()->Delete();
    return;
  }
  if (!InMemory()) return;
  TWdSyncItemCollection* items = Category(Service, Username)->Items();
  // -1 means no item has that href; deleting nothing is not an error.
  const int index = items->GetIndex(Item->Referer());
  if (index != -1) items->Delete(index);
}

// ---------------------------------------------------------------------------------------------
// Data-set items: validation, then event.

bool TWebDavSyncStorageTarget::Exists(const std::string& Service, const std::string& Username,
                                      TWebDavDataSetItem* Item) {
  if (!ItemSupported(Item)) return false;
  ValidateStorage(true);
  bool result = false;
  if (TargetCheckHandled(OnDataSetExists, this, Service, Username, Item, result)) return result;
  if (StorageObject == wdssDB)
    return CheckForDbCategory(Username, Service) && DbLocateItem(Item->Referer);
  return InMemory() && Category(Service, Username)->Items()->Exists(Item->Referer);
}

void TWebDavSyncStorageTarget::InsertItem(const std::string& Service, const std::string& Username,
                                          TWebDavDataSetItem* Item) {
  if (!ItemSupported(Item)) return;
  ValidateStorage(true);
  if (TargetHandled(OnDataSetInsert, this, Service, Username, Item)) return;
  if (StorageObject == wdssDB) {
    CheckForDbCategory(Username, Service);
    TDataSet* items = DbItems();
    return DbWriteRow(items, true, [&] {
      SetItemFieldValues(Username, Service, Item);
      // A database insert is always marked "INSERTED", whatever the item's own ItemState, whereas
      // the in-memory branch below copies the item's text.
      items->FieldByName(Trim(FDBFieldMapping->ItemMapping()->ItemStateField))
          ->SetAsString(kInserted);
    });
  }
  if (!InMemory()) return;
  StoreItem(Category(Service, Username)->Items(), *Item)->ItemState = Item->ItemState;
}

void TWebDavSyncStorageTarget::UpdateItem(const std::string& Service, const std::string& Username,
                                          TWebDavDataSetItem* Item) {
  if (!ItemSupported(Item)) return;
  ValidateStorage(true);
  // As in the WebDAV overload, a missing item becomes an insert and raises OnDataSetInsert
  // instead.
  if (!Exists(Service, Username, Item)) return InsertItem(Service, Username, Item);
  if (TargetHandled(OnDataSetUpdate, this, Service, Username, Item)) return;
  ValidateStorage(true);
  if (StorageObject == wdssDB) {
    CheckForDbCategory(Username, Service);
    TDataSet* items = DbItems();
    if (!DbLocateItem(Item->Referer)) return;
    return DbWriteRow(items, false, [&] {
      SetItemFieldValues(Username, Service, Item);
      TField* state = items->FieldByName(Trim(FDBFieldMapping->ItemMapping()->ItemStateField));
      // Only an empty state becomes "UPDATED": a row still "INSERTED" must stay so to be created
      // on the server, and a "DELETED" row stays deleted.
      if (state->AsString().empty()) state->SetAsString("UPDATED");
    });
  }
  if (!InMemory()) return;
  TWDSyncItem* stored = StoreItem(Category(Service, Username)->Items(), *Item);
  // An item not yet on the server stays "INSERTED" whatever the data set says.
  if (stored->ItemState.empty()) stored->ItemState = Item->ItemState;
}

void TWebDavSyncStorageTarget::DeleteItem(const std::string& Service, const std::string& Username,
                                          TWebDavDataSetItem* Item) {
  if (!ItemSupported(Item)) return;
  ValidateStorage(true);
  if (TargetHandled(OnDataSetDelete, this, Service, Username, Item)) return;
  if (StorageObject == wdssDB) {
    CheckForDbCategory(Username, Service);
    TDataSet* items = DbItems();
    if (!DbLocateItem(Item->Referer)) return;
    TField* state = items->FieldByName(Trim(FDBFieldMapping->ItemMapping()->ItemStateField));
    // A row never sent is removed outright. Any other row is kept and marked, so the next sync can
    // delete it on the server.
    if (state->AsString() == kInserted) return items->Delete();
    return DbWriteRow(items, false, [&] { state->SetAsString(kDeleted); });
  }
  if (!InMemory()) return;
  TWdSyncItemCollection* items = Category(Service, Username)->Items();
  const int index = items->GetIndex(Item->Referer);
  // No stored item has that href, so there is nothing to remove or mark.
  if (index == -1) return;
  // Never sent to the server: nothing to delete there, so the record just goes.
  if (items->Items(index)->ItemState == kInserted)
    items->Delete(index);
  else
    items->Items(index)->ItemState = kDeleted;
}

// ---------------------------------------------------------------------------------------------
// Queries and clearing: event, then validation.

void TWebDavSyncStorageTarget::QueryItems(const std::string& Service, const std::string& Username,
                                          TWebDavItemCollection* Items,
                                          TWDComponentType ComponentType) {
  if (!Serves(ComponentType)) return;
  if (TargetHandled(OnQueryItems, this, Service, Username, Items)) return;
  ValidateStorage(true);
  if (StorageObject == wdssDB) {
    CheckForDbCategory(Username, Service);
    return DbQueryItems(Items);
  }
  if (!InMemory()) return;
  // Each href folded once: a query of n stored items into a collection costs O(n).
  std::unordered_set<std::string> known;
  for (int i = 0; i < Items->Count(); ++i)
    known.insert(LowerCase(Trim(Items->Items(i)->Referer())));
  for (const TWDSyncItem* stored : *Category(Service, Username)->Items()) {
    // insert's second is false for an href already seen, which also drops a later stored item
    // whose path folds to the same text.
    if (!known.insert(LowerCase(Trim(stored->Path()))).second) continue;
    TWebDavItem* item = Items->Add();
    item->SetStringData(stored->Data);
    item->SetReferer(stored->Path());
    item->SetETag(stored->ETag);
    // Without it an offline change would be put to the server with no Content-Type line,
    // which servers requiring text/calendar or text/vcard refuse.
    item->SetContentType(stored->ContentType);
    item->SetCreationDate(stored->CreationDateTime);
    item->SetModifiedDate(stored->ModifiedDateTIme);
    // The mark goes back to a client state, so pending offline changes reach the sync as
    // wdisInsertedInClient and the like; "DELETED" items are listed too.
    item->SetItemState(ConvertStrToItemState(stored->ItemState));
  }
}

void TWebDavSyncStorageTarget::QueryItems(const std::string& Service, const std::string& Username,
                                          TWebDavDataSetItemCollection* Items,
                                          TWDComponentType ComponentType) {
  if (!Serves(ComponentType)) return;
  if (TargetHandled(OnDataSetQueryItems, this, Service, Username, Items)) return;
  ValidateStorage(true);
  if (StorageObject == wdssDB) {
    CheckForDbCategory(Username, Service);
    return DbQueryItems(Items, ComponentType);
  }
  if (!InMemory()) return;
  for (const TWDSyncItem* stored : *Category(Service, Username)->Items()) {
    // Deleted items are hidden from the data set but stay stored until synced.
    if (stored->ItemState == kDeleted) continue;
    TWebDavDataSetItem* item = Items->Add();
    item->Data = stored->Data;
    item->Referer = stored->Path();
    item->ETag = stored->ETag;
    item->CreationDateTime = stored->CreationDateTime;
    item->ModifiedDateTIme = stored->ModifiedDateTIme;
    item->ContentType = stored->ContentType;
    item->ComponentType = ComponentType;
    // Each item is added, then removed again when Suits rejects it; with wdctWebDav no content
    // suits, so none stays.
    if (!Suits(item, ComponentType)) Items->Delete(item->Index());
  }
}

void TWebDavSyncStorageTarget::ClearItems(const std::string& Service, const std::string& Username) {
  // There is no component gate here, and the event runs before validation.
  if (TargetHandled(OnClear, this, Service, Username)) return;
  ValidateStorage(true);
  if (StorageObject == wdssDB) {
    CheckForDbCategory(Username, Service);
    // Only the category's rows, whatever ApplyFilterForQueryItems says: a full refresh of
    // one folder must not wipe the items of every other folder and account.
    DbFilterItems(true);
    TDataSet* items = DbItems();
    try {
      // Delete leaves another row of the filtered set current, so the loop runs until the category
      // has no rows left.
      for (items->First(); !items->IsEmpty();) items->Delete();
    } catch (...) {
      // The filter is lifted on failure too, so later lookups see the whole table.
      DbFilterItems(false);
      throw;
    }
    DbFilterItems(false);
  } else if (InMemory()) {
    Category(Service, Username)->Items()->Clear();
  }
}

bool TWebDavSyncStorageTarget::Suits(const TWebDavDataSetItem* Item,
                                     TWDComponentType ComponentType) {
  const TWDContentType kind = Item->WDContentType();
  // Example: a vCard item suits only a CardDAV query and a calendar item only a CalDAV one. Every
  // other pairing, wdctWebDav included, answers false.
  return (kind == ctvCard && ComponentType == wdctCardDav) ||
         (kind == ctvCalendar && ComponentType == wdctCalDav);
}

void TWebDavSyncStorageTarget::ClearStorage() {
  // A database target keeps its in-memory categories as well, so LoadFromXml on it adds categories
  // to those already there.
  if (StorageObject != wdssDB) FCategories->Clear();  // the database keeps its tables
}

// ---------------------------------------------------------------------------------------------
// Folder lists

void TWebDavSyncStorageTarget::QueryUsersAndFolder(TWebDavDataSetUserCollection* Accounts) {
  // A null collection, or one without a data set, is left unchanged.
  const internal::IWebDavDataSetOwner* dataSet = Accounts ? Accounts->DataSet() : nullptr;
  if (dataSet == nullptr) return;
  const TWDComponentType kind = dataSet->QueryComponent();
  if (!Serves(kind)) return;
  ValidateStorage(true);
  // Cleared after the gate and validation but before the branch, so a custom target or a WebDAV
  // query ends with an empty collection.
  Accounts->Clear();
  if (StorageObject == wdssDB) return DbQueryUsersAndFolder(Accounts, kind);
  if (!InMemory() || kind == wdctWebDav) return;
  const char* const listType = kind == wdctCalDav ? "CALDAVFOLDERS" : "CARDDAVFOLDERS";
  for (const TWDSyncCategory* category : *FCategories) {
    // Only categories whose ListType was kept under exactly this name are listed; that name is the
    // ListType KeepFolderList received.
    if (category->ListType != listType) continue;
    TWebDavDataSetUser* user = Accounts->Add();
    user->Service = category->Service;
    user->Username = category->Username;
    user->LoadFromXml(category->Data);
  }
}

void TWebDavSyncStorageTarget::KeepFolderList(const std::string& Service,
                                              const std::string& Username,
                                              const std::string& ListType,
                                              const std::string& Data) {
  // No gate, event or validation: the list goes to whichever store the kind uses, and a custom
  // target keeps nothing.
  if (StorageObject == wdssDB) {
    const TWebDavSynceCategoryFMapping& m = *FDBFieldMapping->CategoryMapping();
    CheckForDbCategory(Username, Service);
    TDataSet* categories = DbCategories();
    return DbWriteRow(categories, false, [&] {
      categories->FieldByName(Trim(m.DataField))->SetAsString(Data);
      categories->FieldByName(Trim(m.ListTypeField))->SetAsString(ListType);
    });
  }
  if (!InMemory()) return;
  TWDSyncCategory* category = Category(Service, Username);
  category->Data = Data;
  category->ListType = ListType;
}

// ---------------------------------------------------------------------------------------------
// Saving, validation and the small helpers

void TWebDavSyncStorageTarget::Save(TWDComponentType ComponentType, bool SaveAll) {
  // SaveAll bypasses only the component gate; the kind, Location and load-failure checks still
  // apply.
  if (!SaveAll && !Serves(ComponentType)) return;
  if (StorageObject != wdssXmlFile || FLocation.empty() || FLocationLoadFailed) return;
  ValidateStorage(true);
  // The whole file is rewritten from the in-memory categories on every save.
  SaveToFile(FLocation);
}

// ---------------------------------------------------------------------------------------------
// The XML form

std::string TWebDavSyncStorageTarget::ToXml() {
  // Item dates are not written, so a reload leaves them unset.
  TXmlDocument document;
  TXmlNode root = document.AddChild("storage");
  for (const TWDSyncCategory* category : *FCategories) {
    TXmlNode node = root.AddChild("category");
    AddTextChild(node, "sync-token", category->SyncToken);
    AddTextChild(node, "username", category->Username);
    AddTextChild(node, "service", category->Service);
    AddTextChild(node, "data", category->Data);
    AddTextChild(node, "listtype", category->ListType);
    TXmlNode items = node.AddChild("items");
    for (const TWDSyncItem* stored : *category->Items()) {
      TXmlNode item = items.AddChild("item");
      AddTextChild(item, "path", stored->Path());
      AddTextChild(item, "data", stored->Data);
      // The element name "contentype" must match the key LoadFromXml looks for; renaming only one
      // side loses every content type on reload.
      AddTextChild(item, "contentype", stored->ContentType);
      AddTextChild(item, "itemstate", stored->ItemState);
      AddTextChild(item, "etag", stored->ETag);
    }
  }
  return document.XML();
}

void TWebDavSyncStorageTarget::LoadFromXml(const std::string& XMLData) {
  // Parse before clearing: a store that does not parse must not cost the loaded data.
  TXmlDocument document;
  document.LoadFromXML(XMLData);
  ClearStorage();
  // The root element's name is not checked; only its children named "category" are read, and any
  // other element is skipped.
  for (const TXmlNode& node : document.DocumentElement().ChildNodes()) {
    if (node.LocalName() != "category") continue;
    TWDSyncCategory* category = FCategories->Add();
    for (const TXmlNode& field : node.ChildNodes()) {
      const std::string name = field.LocalName();
      // Unknown child names are ignored, as are any repeated ones after the last, which wins.
      if (name == "sync-token")
        category->SyncToken = field.Text();
      else if (name == "data")
        category->Data = field.Text();
      else if (name == "listtype")
        category->ListType = field.Text();
      else if (name == "username")
        category->Username = field.Text();
      else if (name == "service")
        category->Service = field.Text();
      else if (name == "items")
        for (const TXmlNode& child : field.ChildNodes()) {
          TWDSyncItem* stored = category->Items()->Add();
          if (child.LocalName() != "item") continue;
          for (const TXmlNode& value : child.ChildNodes()) {
            const std::string key = value.LocalName();
            // Item fields are matched by local name; any other element inside an item is ignored.
            if (key == "path")
              stored->SetPath(value.Text());
            else if (key == "data")
              stored->Data = value.Text();
            else if (key == "contentype")
              stored->ContentType = value.Text();
            else if (key == "itemstate")
              stored->ItemState = value.Text();
            else if (key == "etag")
              stored->ETag = value.Text();
          }
        }
    }
  }
}

void TWebDavSyncStorageTarget::SaveToStream(TStream* Stream) {
  const std::string bytes = ToXml();
  // The size is cast to the stream's 64-bit byte count, and the bytes go at the current position.
  Stream->WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
}

void TWebDavSyncStorageTarget::LoadFromStream(TStream* Stream) {
  // The buffer is sized to the whole stream (a negative size counts as zero), then shrunk to the
  // count Read returns, which is smaller when the stream is not at its start.
  std::string bytes(static_cast<std::size_t>(std::max<std::int64_t>(Stream->Size(), 0)), '\0');
  bytes.resize(static_cast<std::size_t>(Stream->Read(bytes.data(), Stream->Size())));
  LoadFromXml(bytes);  // the document decodes UTF-8, invalid bytes as U+FFFD
}

void TWebDavSyncStorageTarget::SaveToFile(const std::string& FileName) {
  WriteFileAtomic(FileName, ToXml(), 0600);
}

void TWebDavSyncStorageTarget::LoadfromFile(const std::string& FileName) {
  // A missing file is not an error: the target keeps its current categories, and SetLocation
  // leaves the load flag clear.
  if (!FileExists(FileName)) return;
  TFileStream stream(FileName, fmOpenRead);
  LoadFromStream(&stream);
}

bool TWebDavSyncStorageTarget::ValidateStorage(bool RaiseError) {
  if (StorageObject == wdssDB) return ValidateDB(RaiseError);
  // In-memory and XML-file targets need nothing, so they are always valid.
  if (StorageObject != wdssCustom) return true;
  const struct {
    bool Assigned;
    const char* Message;
  } checks[] = {
      {OnGetSyncToken.Assigned(), "OnGetSync Event is not implemented for custom storage"},
      {OnSetSyncToken.Assigned(), "OnSetSync Event is not implemented for custom storage"},
      {OnInsert.Assigned(), "OnInsert Event is not implemented for custom storage"},
      {OnUpdate.Assigned(), "OnUpdate Event is not implemented for custom storage"},
      {OnDelete.Assigned(), "OnDelete Event is not implemented for custom storage"},
      {OnQueryItems.Assigned(), "OnQueryItems Event is not implemented for custom storage"},
      {OnClear.Assigned(), "OnClear Event is not implemented for custom storage"},
  };
  bool valid = true;
  // Checks run in order. With RaiseError the first missing handler raises its message; otherwise
  // every check runs and the answer is false if any failed. Example: a custom target lacking only
  // OnClear raises the OnClear message. OnExists and the data-set events are not required.
  for (const auto& check : checks) {
    if (check.Assigned) continue;
    if (RaiseError) throw Exception(check.Message);
    valid = false;
  }
  return valid;
}

bool TWebDavSyncStorageTarget::ItemSupported(const TWebDavItem* Item) const {
  return Serves(Item->ComponentType());
}

bool TWebDavSyncStorageTarget::ItemSupported(const TWebDavDataSetItem* Item) const {
  return Serves(Item->ComponentType);
}

std::string TWebDavSyncStorageTarget::LoadItem(const std::string& /*Service*/,
                                               const std::string& /*UsernName*/,
                                               const std::string& /*Path*/,
                                               TWebDavItem*& /*Item*/) {
  return {};
}

std::string TWebDavSyncStorageTarget::ConvertItemStateToStr(TWebdavItemState Value) {
  switch (Value) {
    // Only the three client states have marks. Every other state, wdisNone included, yields empty
    // text, which InsertItem treats as "keep the stored mark".
    case wdisUpdatedInClient:
      return "UPDATED";
    case wdisInsertedInClient:
      return kInserted;
    case wdisDeletedInClient:
      return kDeleted;
    default:
      return {};
  }
}

TWebdavItemState TWebDavSyncStorageTarget::ConvertStrToItemState(const std::string& Value) {
  // The comparison is exact: "updated" or a padded "INSERTED " reads as wdisNone.
  if (Value == "UPDATED") return wdisUpdatedInClient;
  if (Value == kInserted) return wdisInsertedInClient;
  if (Value == kDeleted) return wdisDeletedInClient;
  return wdisNone;
}

}  // namespace nephora::webdav
