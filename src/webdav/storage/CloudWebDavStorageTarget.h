#pragma once
// Storage targets: the places where a sync storage keeps the items, sync tokens and folder
// lists of its clients (in memory, in an XML file, in a database, or with application
// handlers), and the events through which an application may take over any operation.

#include <functional>
#include <memory>
#include <string>

#include "platform/objects/Classes.h"
#include "platform/objects/Events.h"
#include "webdav/protocol/CloudWebDavItems.h"
#include "webdav/storage/CloudWebDavDBMapping.h"

namespace nephora {
class TDataSet;
class TStream;
}  // namespace nephora

namespace nephora::webdav {

class TCustomCalDav;
class TCustomCardDav;
class TWdSyncCategoryCollection;
class TWDSyncCategory;
class TWebDavDataSetItem;
class TWebDavDataSetItemCollection;
class TWebDavDataSetUserCollection;

/// Where a target keeps its data.
enum TWebDavStorageObject { wdssInMemory, wdssXmlFile, wdssDB, wdssCustom };

// Events of a target; Sender is the target. A handler that sets Handled takes the operation
// over: the stored data is not touched.
using TWDStorageGetSyncEvent =
    TEvent<TObject*, const std::string&, const std::string&, std::string&, bool&>;
using TWDStorageSetSyncEvent =
    TEvent<TObject*, const std::string&, const std::string&, const std::string&, bool&>;
using TWDStorageExecuteItemEvent =
    TEvent<TObject*, const std::string&, const std::string&, TWebDavItem*, bool&>;
using TWDStorageCheckItemEvent =
    TEvent<TObject*, const std::string&, const std::string&, TWebDavItem*, bool&, bool&>;
using TWDStorageExecuteDataSetItemEvent =
    TEvent<TObject*, const std::string&, const std::string&, TWebDavDataSetItem*, bool&>;
using TWDStorageCheckDataSetItemEvent =
    TEvent<TObject*, const std::string&, const std::string&, TWebDavDataSetItem*, bool&, bool&>;
using TWDStorageExecuteEvent = TEvent<TObject*, const std::string&, const std::string&, bool&>;
using TWDStorageExecuteItemCollectionEvent =
    TEvent<TObject*, const std::string&, const std::string&, TWebDavItemCollection*, bool&>;
using TWDStorageExecuteDataSetItemCollectionEvent =
    TEvent<TObject*, const std::string&, const std::string&, TWebDavDataSetItemCollection*, bool&>;
/// Handled is passed by value: the handler cannot take anything over (nothing raises it).
using TWDStorageCheckCategoryEvent = TEvent<TObject*, const std::string&, const std::string&, bool>;

/// One place where a storage keeps its data; an item of the storage's StorageTargets, which
/// owns it. The target owns its categories (the in-memory data) and its database mapping.
/// Every data operation runs four steps: the gate (does the target serve the component
/// type?), the event, the validation and the store. Main thread only.
class TWebDavSyncStorageTarget : public TCollectionItem {
 public:
  TWebDavSyncStorageTarget();
  ~TWebDavSyncStorageTarget() override;

  std::string ClassName() const override { return "TWebDavSyncStorageTarget"; }

  /// Copies the published settings and handlers of another target (not its stored data).
  void Assign(const TPersistent* Source) override;

  // Published properties.
  TWebDavStorageDBFieldMapping* DBFieldMapping() const noexcept { return FDBFieldMapping.get(); }
  TWDStorageCheckItemEvent OnExists;
  TWDStorageExecuteEvent OnClear;
  TWDStorageExecuteItemCollectionEvent OnQueryItems;
  TWDStorageExecuteItemEvent OnInsert;
  TWDStorageExecuteItemEvent OnUpdate;
  TWDStorageExecuteItemEvent OnDelete;
  TWDStorageCheckDataSetItemEvent OnDataSetExists;
  TWDStorageExecuteDataSetItemCollectionEvent OnDataSetQueryItems;
  TWDStorageExecuteDataSetItemEvent OnDataSetInsert;
  TWDStorageExecuteDataSetItemEvent OnDataSetUpdate;
  TWDStorageExecuteDataSetItemEvent OnDataSetDelete;
  bool IsDefault() const noexcept { return FIsDefault; }
  /// True first clears IsDefault on every other target of the same collection.
  void SetIsDefault(bool Value);
  TWDComponentTypes SupportedComponents;
  TWebDavStorageObject StorageObject = wdssInMemory;
  const std::string& Location() const noexcept { return FLocation; }
  /// Keeps the file name and, when that file exists, loads it at once (whatever the kind),
  /// replacing the categories. A load error propagates and keeps the target from writing
  /// the file until Location is set again, so an unreadable store is never overwritten.
  void SetLocation(const std::string& Value);
  TWDStorageSetSyncEvent OnSetSyncToken;
  TWDStorageGetSyncEvent OnGetSyncToken;
  /// Published for stored forms; no operation raises it.
  TWDStorageCheckCategoryEvent OnCheckForCategory;

  /// The in-memory data of the in-memory and XML-file kinds.
  TWdSyncCategoryCollection* Categories() const noexcept { return FCategories.get(); }

  // Operations.
  void SetSyncToken(const std::string& Service, const std::string& Username,
                    const std::string& SyncToken, TWDComponentType ComponentType);
  std::string GetSyncToken(const std::string& Service, const std::string& Username,
                           TWDComponentType ComponentType);
  void InsertItem(const std::string& Service, const std::string& Username, TWebDavItem* Item);
  /// Falls back to InsertItem when Exists answers false; keeps the stored client mark for
  /// items changed in the client.
  void UpdateItem(const std::string& Service, const std::string& Username, TWebDavItem* Item);
  void DeleteItem(const std::string& Service, const std::string& Username, TWebDavItem* Item);
  bool Exists(const std::string& Service, const std::string& Username, TWebDavItem* Item);
  /// Stores the data-set item with its ItemState text ("INSERTED" for a new record).
  void InsertItem(const std::string& Service, const std::string& Username,
                  TWebDavDataSetItem* Item);
  /// Falls back to InsertItem when Exists answers false; a stored mark is kept.
  void UpdateItem(const std::string& Service, const std::string& Username,
                  TWebDavDataSetItem* Item);
  /// Removes an item still marked "INSERTED"; marks any other "DELETED".
  void DeleteItem(const std::string& Service, const std::string& Username,
                  TWebDavDataSetItem* Item);
  bool Exists(const std::string& Service, const std::string& Username, TWebDavDataSetItem* Item);
  /// Adds the stored items whose path is not yet in Items, "DELETED" ones included.
  void QueryItems(const std::string& Service, const std::string& Username,
                  TWebDavItemCollection* Items, TWDComponentType ComponentType);
  /// Adds the stored items not marked "DELETED" whose content type suits ComponentType.
  void QueryItems(const std::string& Service, const std::string& Username,
                  TWebDavDataSetItemCollection* Items, TWDComponentType ComponentType);
  /// Removes the items of one category (no gate; the category and its token stay).
  void ClearItems(const std::string& Service, const std::string& Username);
  /// Removes every category (no gate, no event).
  void ClearStorage();
  /// Refills Accounts (cleared first) with the folder lists kept for the component type of
  /// Accounts' data set.
  void QueryUsersAndFolder(TWebDavDataSetUserCollection* Accounts);
  /// Keeps the client's folder list (calendars) under "CALDAV;" + its principal path.
  /// Defined with the CalDAV client (CloudCalDavSync.cpp), as is CalDavFolderList.
  void SaveCalDav(TCustomCalDav* CalDav);
  /// Keeps the client's folder list (address books) under "CARDDAV;" + its principal path.
  /// Defined with the CardDAV client (CloudCardDavSync.cpp), as is CardDavFolderList.
  void SaveCardDav(TCustomCardDav* CardDav);
  /// Writes the XML file of an XML-file target with a Location when SaveAll is true or the
  /// target serves ComponentType. A file error propagates (the destructor drops it); after a
  /// failed load from Location nothing is written.
  void Save(TWDComponentType ComponentType, bool SaveAll);

  // The target's XML form: root "storage", a "category" per category with "sync-token",
  // "username", "service", "data", "listtype" and "items" ("item": "path", "data",
  // "contentype", "itemstate", "etag"). Item dates are not kept.
  std::string ToXml();
  /// Parses XMLData first (raising EXmlParseError and changing nothing when it is not
  /// well-formed), then replaces the categories by those of the text (the database kind
  /// keeps its own and adds them).
  void LoadFromXml(const std::string& XMLData);
  /// Writes the UTF-8 bytes of ToXml at the stream's position.
  void SaveToStream(TStream* Stream);
  /// Reads the rest of the stream as UTF-8 and loads it.
  void LoadFromStream(TStream* Stream);
  /// Writes the file through a temporary file beside it, renamed over it, with mode 0600
  /// (it holds calendars and contacts). Raises EFCreateError or EInOutError.
  void SaveToFile(const std::string& FileName);
  /// Loads the file when it exists; does nothing otherwise.
  void LoadfromFile(const std::string& FileName);
  /// True when the target can be used; otherwise raises the first failed check's message
  /// (RaiseError) or answers false.
  bool ValidateStorage(bool RaiseError);
  bool ItemSupported(const TWebDavItem* Item) const;
  bool ItemSupported(const TWebDavDataSetItem* Item) const;
  /// A hook: does nothing and answers empty text.
  std::string LoadItem(const std::string& Service, const std::string& UsernName,
                       const std::string& Path, TWebDavItem*& Item);

  // Database kind, used by the operations above.
  /// Makes the category row of (Service, Username) the category table's current row (exact
  /// match), inserting and posting it when missing. Always true; data-set errors propagate.
  bool CheckForDbCategory(const std::string& Username, const std::string& Service);
  /// Writes the item into the item row being inserted or edited: the mapped columns, then
  /// the foreign key from the current category row. A WebDAV item holding a change still to
  /// be sent gets its mark in the state column; one not changed in the client an empty
  /// state column and the state wdisNone.
  void SetItemFieldValues(const std::string& Username, const std::string& Service,
                          TWebDavItem* Item);
  void SetItemFieldValues(const std::string& Username, const std::string& Service,
                          TWebDavDataSetItem* Item);

  /// "UPDATED", "INSERTED" and "DELETED" (exactly) to the client states; wdisNone otherwise.
  static TWebdavItemState ConvertStrToItemState(const std::string& Value);
  /// The stored mark of a client state ("UPDATED", "INSERTED", "DELETED"); empty for others.
  static std::string ConvertItemStateToStr(TWebdavItemState Value);

  /// The folder-list texts kept per account.
  static std::string CalDavFolderList(TCustomCalDav* CalDav);
  static std::string CardDavFolderList(TCustomCardDav* CardDav);

 private:
  bool Serves(TWDComponentType ComponentType) const {
    return SupportedComponents.Contains(ComponentType);
  }
  bool InMemory() const noexcept {
    return StorageObject == wdssInMemory || StorageObject == wdssXmlFile;
  }
  TWDSyncCategory* Category(const std::string& Service, const std::string& Username);
  bool ValidateDB(bool RaiseError);
  TDataSet* DbItems() const;
  TDataSet* DbCategories() const;
  /// The current category row's key value as written into an item row's foreign key.
  std::string DbCategoryKey() const;
  /// Makes the current category's item row with Path current; false when there is none.
  bool DbLocateItem(const std::string& Path);
  /// Restricts the item table to the current category's rows (or lifts the restriction).
  void DbFilterItems(bool On);
  /// Puts DataSet's current row in insert or edit state, runs Write and posts the row; a
  /// failure cancels the row before it propagates.
  static void DbWriteRow(TDataSet* DataSet, bool Insert, const std::function<void()>& Write);
  /// Whether a data-set item of that content suits the component type being queried.
  static bool Suits(const TWebDavDataSetItem* Item, TWDComponentType ComponentType);
  void DbQueryItems(TWebDavItemCollection* Items);
  void DbQueryItems(TWebDavDataSetItemCollection* Items, TWDComponentType ComponentType);
  void DbQueryUsersAndFolder(TWebDavDataSetUserCollection* Accounts, TWDComponentType Kind);
  void KeepFolderList(const std::string& Service, const std::string& Username,
                      const std::string& ListType, const std::string& Data);

  std::unique_ptr<TWdSyncCategoryCollection> FCategories;
  std::unique_ptr<TWebDavStorageDBFieldMapping> FDBFieldMapping;
  bool FIsDefault = false;
  std::string FLocation;
  bool FLocationLoadFailed = false;  // Location's file did not load: never write over it
};

}  // namespace nephora::webdav
