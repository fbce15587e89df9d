#pragma once
// The WebDAV data set: the calendar events or contacts a sync storage holds, shown as an
// in-memory client data set with one record per stored item and one column per property.
// This file declares the read side (columns, filling, browsing) and the write side (column
// changes, posts, inserts and deletes, in CloudWebDavDataSetEdit.cpp); the collection-field
// data sets that edit the XML columns of a record connect themselves to it.

#include <memory>
#include <string>
#include <vector>

#include "platform/data/DBClient.h"
#include "platform/drawing/Images.h"
#include "webdav/dataset/CloudWebDavCollectionFieldDataSet.h"
#include "webdav/protocol/CloudWebDavItems.h"

namespace nephora {
class TWexvCard;
class TWexvCalendar;
class TvContact;
}  // namespace nephora

namespace nephora::webdav {

class TCustomWebDavStorage;
class TWebDavDataSetItem;
class TWebDavDataSetUserCollection;

/// How a new record finds its folder.
enum TWDDataSetInsertAction { iaChooseDefaultFolder, iaChooseFolder };

/// The WebDAV data set. Owns Accounts, the parsed card and calendar of the current record
/// and the list of connected components; when freed, it also frees the connected
/// collection-field data sets that belong to an owner (one without an owner belongs to the
/// caller's std::unique_ptr). The storage is not owned; its reference is cleared when the
/// storage is freed. Main thread only.
class TCustomWebDavDataSet : public TCustomClientDataSet {
 public:
  /// Defines the columns and makes the empty table, which stays closed until a storage is
  /// assigned and the data set is opened.
  explicit TCustomWebDavDataSet(TComponent* AOwner);
  ~TCustomWebDavDataSet() override;

  std::string ClassName() const override { return "TCustomWebDavDataSet"; }

  /// The components connected to this data set (collection-field data sets), in order.
  const std::vector<TComponent*>& ConnectedItems() const noexcept { return FConnectedItems; }
  /// Appends AComponent unless it is already connected.
  void ConnectComponents(TComponent* AComponent);
  void DisconnectComponents(TComponent* AComponent);

  /// The parsed card of the current record; nullptr unless QueryComponent is wdctCardDav.
  TWexvCard* vCard();
  /// The parsed calendar of the current record (read from "Data" when first made); nullptr
  /// unless QueryComponent is wdctCalDav.
  TWexvCalendar* vCalendar();

  TWDComponentType QueryComponent() const noexcept { return FQueryComponent; }
  /// Stores the value, drops both parsed objects and refreshes from the storage.
  void SetQueryComponent(TWDComponentType Value);
  /// The format a contact photo is re-encoded to at post (default jpeg).
  TWICImageFormat DefaultImageFormat() const noexcept { return FDefaultImageFormat; }
  /// Only png, jpeg and gif; other values raise and leave the property unchanged.
  void SetDefaultImageFormat(TWICImageFormat Value);
  TWDDataSetInsertAction InsertAction = iaChooseDefaultFolder;
  /// The accounts tree the storage fills.
  TWebDavDataSetUserCollection* Accounts() const noexcept { return FUsers.get(); }
  TCustomWebDavStorage* Storage() const noexcept { return FStorage; }
  void SetStorage(TCustomWebDavStorage* Value);

  /// Without a storage nothing happens; opening refreshes from the storage.
  void SetActive(bool Value) override;
  /// Moves and parses the new current record; the connected data sets are told around it.
  int MoveBy(int Distance) override;
  /// Reloads the accounts from the storage and the records from them; nothing when closed.
  void Refresh() override;
  /// Rebuilds the records from the selected accounts and folders (the storage is not asked
  /// for the accounts again).
  void Fillitems();
  /// Shows the users-and-folders dialog (webdav/dialogs/CloudWebDavFoldersList.h) in its check
  /// mode.
  void ShowViewDialog();
  /// Shows the users-and-folders dialog in its choose mode with Folder preselected; the
  /// chosen folder's path, or "" when none was chosen.
  std::string SelectFolder(const std::string& Folder);

 protected:
  /// Data events reach the data sources only while the data set is not loading.
  void DataEvent(TDataEvent Event, const TDataEventInfo& Info) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

  /// Clears the field definitions and defines the 41 columns.
  void ResetFields();
  /// The record's item, type and state columns from Item.
  void FillFields(TWebDavDataSetItem& Item);
  /// The fields a fill writes, found once, and what it built once per distinct value.
  class TFiller;
  void FillFields(TWebDavDataSetItem& Item, TFiller& Filler);
  /// What a fill keeps to complete the records it stored without their card or calendar
  /// columns; and the record of one item, stored straight into the table with those columns
  /// left to be read when first asked for.
  class TRecordColumns;
  void AppendItemRecord(TWebDavDataSetItem& Item, const std::string& Path, TRecordColumns& Columns);
  /// Parses the current record's "Data" into the card or calendar of the mode.
  void LoadComponentData();
  /// Tells every connected collection-field data set.
  void NotifyFields(const std::string& FieldName);
  /// Sets the loading flag; "ETag" and "DisplayText" are writable exactly while loading.
  /// (Hides the component's stream-loading flag setter, which the streaming layer reaches
  /// through TComponent.)
  void SetLoading(bool Value);

  /// Set while the data set fills or posts records itself.
  bool FLoading = false;

  // Editing (CloudWebDavDataSetEdit.cpp).
  /// Every column write ends here: the value is stored, then SetDavValues(Field) runs.
  void SetFieldData(TField* Field, const TFieldValue& Value) override;
  /// Writes a changed column into the first event or contact of the current record at once
  /// (one is added when there is none) and tells the connected data sets the column's name.
  /// Nothing while loading.
  virtual void SetDavValues(TField* Field);
  /// Completes the first event or contact from the record's structured columns before it is
  /// written: the time zone and description, or the photo (re-encoded in DefaultImageFormat,
  /// at most 128 pixels a side, only when the record's photo was changed), note, addresses,
  /// e-mail addresses and phone numbers. A photo that cannot be decoded raises
  /// EInvalidGraphic.
  virtual void LoadFieldData();
  /// Writes the parsed calendar or card (giving events and contacts without an identifier a
  /// new one) into "Data", the record's item and "DisplayText". A writer failure passes on
  /// and changes none of them; with wdctWebDav nothing is written and nothing changes.
  void InternalSaveToStream();
  /// A new record starts from an empty calendar or card.
  void InternalInsert() override;
  void InternalEdit() override;
  /// Posts an edited record as "UPDATED" or a new one, in its folder, as "INSERTED" to the
  /// storage. "Invalid Path %s" when an edited record's "StoragePath" names no item,
  /// "Invalid Folder %s" when a new record gets no folder; a failed post leaves the record in
  /// its state, its item and the storage as they were, and loading ended.
  void InternalPost() override;
  /// Marks the record's item "DELETED" (it stays in its folder) and tells the storage;
  /// "Invalid Path %s" when "StoragePath" names no item.
  void InternalDelete() override;

 private:
  /// What the accounts tree asks of this data set (its owner interface), kept out of this
  /// header.
  class TOwnerLink;

  /// Closes, re-creates the empty table and opens, without starting another refresh.
  void RecreateTable();
  /// The steps of InternalPost for an edited and for a new record; false when the insert
  /// was cancelled.
  void PostEditedRecord();
  bool PostNewRecord();
  /// Re-encodes the photo the record was given into the first contact and the "Photo" blob.
  void LoadPhoto(TvContact& Contact);

  std::unique_ptr<TOwnerLink> FOwnerLink;

  TWICImageFormat FDefaultImageFormat = wifJpeg;
  std::vector<TComponent*> FConnectedItems;
  std::unique_ptr<TWexvCard> FInternalvCard;
  std::unique_ptr<TWexvCalendar> FinternalvCalendar;
  bool DonotReEnter = false;
  TCustomWebDavStorage* FStorage = nullptr;
  std::unique_ptr<TWebDavDataSetUserCollection> FUsers;
  TWDComponentType FQueryComponent = wdctCalDav;
  /// "Photo" was written since the current edit or insert began.
  bool FPhotoChanged = false;
};

/// The palette's WebDAV data set: publishes DefaultImageFormat, InsertAction,
/// QueryComponent, Storage and the client data set's properties and events.
class TWexWebDavDataSet : public TCustomWebDavDataSet {
 public:
  using TCustomWebDavDataSet::TCustomWebDavDataSet;

  std::string ClassName() const override { return "TWexWebDavDataSet"; }
};

}  // namespace nephora::webdav
