#pragma once
// The tree behind the WebDAV data set: accounts, each with its folders (calendars or address
// books), each with its items (event or card texts), and the look-ups by storage path
// ("service\folder service\href").

#include <memory>
#include <string>

#include "platform/drawing/Colors.h"
#include "platform/objects/Classes.h"
#include "platform/values/DateUtils.h"
#include "webdav/protocol/CloudWebDavItems.h"

namespace nephora {
class TWexvCard;
class TWexvCalendar;
}  // namespace nephora

namespace nephora::webdav {

namespace internal {
class IWebDavDataSetOwner;
}

class TWebDavDataSetFolder;
class TWebDavDataSetUser;

/// What an item's text holds, judged from its content type.
enum TWDContentType { ctNone, ctvCard, ctvCalendar };

/// One stored event or card text of a folder. The parsed card and calendar are made on first
/// use and kept (owned) until the item is freed or DropParsed drops them.
class TWebDavDataSetItem : public TCollectionItem {
 public:
  TWebDavDataSetItem();
  ~TWebDavDataSetItem() override;

  std::string ClassName() const override { return "TWebDavDataSetItem"; }

  /// ctNone when Data is empty or ContentType holds no ";"; otherwise from the media type
  /// before the first ";" (letter case and blanks ignored): "text/vcard" or "text/calendar".
  TWDContentType WDContentType() const;
  /// ctNone empties ContentType; the others set "text/vcard; charset=utf-8" or
  /// "text/calendar; charset=utf-8".
  void SetWDContentType(TWDContentType Value);
  /// The caption: the first contact's name or the first event's summary and dates (written
  /// with the owning data set's format record).
  std::string DisplayText();
  /// The card (calendar) read from Data on first use; later changes of Data do not re-read it.
  TWexvCard* vCard();
  TWexvCalendar* vCalendar();
  /// Frees the parsed objects, so that the next use reads Data again.
  void DropParsed() noexcept;
  /// True while a parsed card or calendar is kept.
  bool HasParsed() const noexcept { return FvCard || FvCalendar; }

  TWDComponentType ComponentType = wdctWebDav;
  TDateTime CreationDateTime = 0;
  TDateTime ModifiedDateTIme = 0;
  std::string ETag;
  /// "", "UPDATED", "INSERTED" or "DELETED".
  std::string ItemState;
  std::string Data;
  std::string Referer;
  std::string ContentType;

 private:
  std::unique_ptr<TWexvCard> FvCard;
  std::unique_ptr<TWexvCalendar> FvCalendar;
};

/// The items of a folder, which owns the collection.
class TWebDavDataSetItemCollection : public TCollectionOf<TWebDavDataSetItem> {
 public:
  explicit TWebDavDataSetItemCollection(TWebDavDataSetFolder* AOwner);

  std::string ClassName() const override { return "TWebDavDataSetItemCollection"; }

  TWebDavDataSetFolder* Folder() const noexcept { return FOwner; }
  /// The first item whose Referer equals HRef exactly, or nullptr.
  TWebDavDataSetItem* FindItemByHRef(const std::string& HRef) const;

 private:
  TWebDavDataSetFolder* FOwner;
};

/// One calendar or address book of an account. Selected and TempSel start true.
class TWebDavDataSetFolder : public TCollectionItem {
 public:
  TWebDavDataSetFolder();
  ~TWebDavDataSetFolder() override;

  std::string ClassName() const override { return "TWebDavDataSetFolder"; }

  /// The account this folder belongs to (nullptr outside a folder collection).
  TWebDavDataSetUser* User() const noexcept;
  /// The account's Service, "\" and the folder's Service.
  std::string Path() const;
  /// The items, asked of the owning data set's storage on first use and kept afterwards;
  /// when the storage raises, the error passes on and the next use asks again.
  TWebDavDataSetItemCollection* Items();
  bool Selected() const noexcept { return FSelected; }
  /// Sets TempSel to the same value.
  void SetSelected(bool Value) noexcept { FSelected = TempSel = Value; }

  bool TempSel = true;
  TColor Color = 0;
  std::string DisplayText;
  std::string Referer;
  std::string ContentType;
  std::string Service;

 private:
  bool FSelected = true;
  std::unique_ptr<TWebDavDataSetItemCollection> FItems;
};

/// The folders of an account, which owns the collection.
class TWebDavDataSetFolderCollection : public TCollectionOf<TWebDavDataSetFolder> {
 public:
  explicit TWebDavDataSetFolderCollection(TWebDavDataSetUser* AOwner);

  std::string ClassName() const override { return "TWebDavDataSetFolderCollection"; }

  TWebDavDataSetUser* User() const noexcept { return FOwner; }
  /// The first folder whose Service equals Service exactly, or nullptr.
  TWebDavDataSetFolder* FindFolderByService(const std::string& Service) const;

 private:
  TWebDavDataSetUser* FOwner;
};

/// One synchronised account of a CalDAV or CardDAV server. Selected and TempSel start true.
class TWebDavDataSetUser : public TCollectionItem {
 public:
  TWebDavDataSetUser();
  ~TWebDavDataSetUser() override;

  std::string ClassName() const override { return "TWebDavDataSetUser"; }

  TWebDavDataSetFolderCollection* Folders() const noexcept { return FItems.get(); }
  bool Selected() const noexcept { return FSelected; }
  /// Sets TempSel to the same value.
  void SetSelected(bool Value) noexcept { FSelected = TempSel = Value; }
  /// The display text, or the user name when it is empty.
  std::string DisplayText() const { return FDisplayText.empty() ? Username : FDisplayText; }
  void SetDisplayText(const std::string& Value) { FDisplayText = Value; }

  /// Reads the folder list the storage keeps for the account: "displaytext", "contenttype"
  /// and one "folder" element per folder under the root, whatever its name. Raises
  /// EXmlParseError for text that is not well-formed, before anything is read.
  void LoadFromXml(const std::string& Xml);

  bool TempSel = true;
  std::string Service;
  std::string Username;
  std::string ContentType;

 private:
  std::unique_ptr<TWebDavDataSetFolderCollection> FItems;
  std::string FDisplayText;
  bool FSelected = true;
};

/// The accounts of a WebDAV data set (its Accounts), which owns the collection. Keys
/// (services, hrefs) are compared exactly, letter case included. Main thread only.
class TWebDavDataSetUserCollection : public TCollectionOf<TWebDavDataSetUser> {
 public:
  /// DataSet (unowned, may be nullptr) is the data set the tree asks for items and refills.
  explicit TWebDavDataSetUserCollection(internal::IWebDavDataSetOwner* DataSet);

  std::string ClassName() const override { return "TWebDavDataSetUserCollection"; }

  internal::IWebDavDataSetOwner* DataSet() const noexcept { return FDataSet; }

  /// The folder of "account service\folder service"; for an empty or blank path, the first
  /// folder of the first account that has one. Raises "Invalid Path %s" for any other number
  /// of pieces or an unknown account or folder, "No Default Folder Found" when no account
  /// has a folder.
  TWebDavDataSetFolder* FindFolderByPath(const std::string& Path) const;
  /// The first account whose Service equals Service exactly, or nullptr.
  TWebDavDataSetUser* FindUserByService(const std::string& Service) const;
  /// The item of "account service\folder service\href" (fetching the folder's items if
  /// needed), or nullptr for any other form or a key that finds nothing. An error of the
  /// storage while fetching passes on.
  TWebDavDataSetItem* FindItemByPath(const std::string& Path) const;

  const std::string& CurrentPath() const noexcept { return FCurrentPath; }
  /// Stores Value once it names a folder ("Invalid Path %s" otherwise).
  void SetCurrentPath(const std::string& Value);
  /// Makes every account's and folder's TempSel its Selected, then has the data set re-fill.
  void ApplySelected();
  /// Refreshes the owning data set.
  void Refresh();

 private:
  internal::IWebDavDataSetOwner* FDataSet;
  std::string FCurrentPath;
};

}  // namespace nephora::webdav
