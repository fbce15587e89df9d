/*
 * Implements the data set's tree of accounts, folders and items, plus the helpers that read item
 * text into cards or calendars and build captions. No node holds a pointer to the data set. Each
 * finds it by walking up its collections: item collection to folder, folder collection to account,
 * account collection to the data set. A folder's items are fetched from the data set's storage on
 * first use and then kept. An item's parsed card or calendar is likewise kept until DropParsed.
 * Paths of the form "service\folder service[\href]" are split at "\" and resolved one piece at a
 * time.
 */
#include "webdav/tree/CloudWebDavDataSetTree.h"

#include <string>
#include <vector>

#include "core/convert/CloudEncoders.h"
#include "formats/CloudvCal.h"
#include "formats/CloudvCard.h"
#include "platform/markup/Xml.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/StringList.h"
#include "platform/objects/SysUtils.h"
#include "platform/values/DateTimeText_p.h"
#include "webdav/protocol/CloudWebDavBase.h"
#include "webdav/protocol/CloudWebDavConnected.h"
#include "webdav/tree/CloudWebDavDataSetOwner_p.h"

namespace nephora::webdav {

namespace {

// Returns nullptr when User is null or its collection is not an account collection, as with an
// account not yet added to the data set.
internal::IWebDavDataSetOwner* TreeDataSetOf(const TWebDavDataSetUser* User) {
  const auto* users =
      User ? dynamic_cast<TWebDavDataSetUserCollection*>(User->Collection()) : nullptr;
  return users ? users->DataSet() : nullptr;
}

// Any missing link (item collection, folder, account, data set) gives nullptr, so DisplayText
// falls back to a default format record.
internal::IWebDavDataSetOwner* TreeDataSetOf(const TWebDavDataSetItem& Item) {
  const auto* items = dynamic_cast<TWebDavDataSetItemCollection*>(Item.Collection());
  const TWebDavDataSetFolder* folder = items ? items->Folder() : nullptr;
  return folder ? TreeDataSetOf(folder->User()) : nullptr;
}

/// A reader (card or calendar) loaded from Data written into a UTF-8 string stream. Data is
/// text, so bytes that are not UTF-8 are read as U+FFFD rather than refused by the reader.
template <class TReader>
std::unique_ptr<TReader> TreeRead(const std::string& Data) {
  auto reader = std::make_unique<TReader>(nullptr);
  TWDStringStream stream;
  stream.WriteString(SanitizeUTF8(Data));
  // Rewinds after writing so the load starts from the first byte.
  stream.SetPosition(0);
  reader->LoadFromStream(stream);
  return reader;
}

/// Parsed, once: the reader is made on first use and kept only once read, so that a failed
/// read is tried again on the next use.
template <class TReader>
TReader* TreeParsedOnce(std::unique_ptr<TReader>& Parsed, const std::string& Data) {
  if (!Parsed) Parsed = TreeRead<TReader>(Data);
  return Parsed.get();
}

/// Path cut at "\", empty pieces kept.
std::vector<std::string> TreePathPieces(const std::string& Path) {
  TStringList list;
  // For example, "work\home" gives {"work", "home"} and "work\home\a.ics" gives three pieces.
  Split('\\', Path, &list);
  std::vector<std::string> pieces;
  for (int i = 0; i < list.Count(); ++i) pieces.push_back(list.Strings(i));
  return pieces;
}

/// The folder of the first two pieces, or nullptr.
TWebDavDataSetFolder* TreeFolderOf(const TWebDavDataSetUserCollection& Accounts,
                                   const std::vector<std::string>& Pieces) {
  // Reads Pieces[0] and Pieces[1] unchecked, so callers must first make sure there are at least
  // two pieces.
  const TWebDavDataSetUser* user = Accounts.FindUserByService(Pieces[0]);
  return user ? user->Folders()->FindFolderByService(Pieces[1]) : nullptr;
}

[[noreturn]] void RaiseInvalidTreePath(const std::string& Path) {
  throw Exception("Invalid Path " + Path);
}

/// The folder of "account service\folder service"; raises "Invalid Path %s" otherwise.
TWebDavDataSetFolder* TreeFolderOfPath(const TWebDavDataSetUserCollection& Accounts,
                                       const std::string& Path) {
  const std::vector<std::string> pieces = TreePathPieces(Path);
  // The size is checked before TreeFolderOf indexes the pieces; "work\home\a.ics" has three pieces
  // and so raises here.
  TWebDavDataSetFolder* folder = pieces.size() == 2 ? TreeFolderOf(Accounts, pieces) : nullptr;
  if (!folder) RaiseInvalidTreePath(Path);
  return folder;
}

}  // namespace

namespace internal {

std::unique_ptr<TWexvCard> ReadItemCard(const std::string& Data) {
  return TreeRead<TWexvCard>(Data);
}

std::unique_ptr<TWexvCalendar> ReadItemCalendar(const std::string& Data) {
  return TreeRead<TWexvCalendar>(Data);
}

std::string CardCaption(const TWexvCard& Card) {
  if (Card.vContacts()->Count() == 0) return "Unknown Card";
  const TvContact* contact = Card.vContacts()->Items(0);
  std::string text = contact->FullName;
  // With only FirstName "Ann" set, the caption is "Ann " with a trailing blank.
  if (text.empty() && (!contact->FirstName.empty() || !contact->LastName.empty()))
    text = contact->FirstName + " " + contact->LastName;
  if (text.empty()) text = contact->NickName;
  if (text.empty()) text = "Unknown Contact";
  return text;
}

std::string CalendarCaption(const TWexvCalendar& Calendar, const TFormatSettings& Settings) {
  // A calendar without events gets an empty caption rather than a placeholder.
  if (Calendar.vEvents()->Count() == 0) return {};
  const TvEvent* event = Calendar.vEvents()->Items(0);
  // Summary "Lunch" gives "Lunch :" followed directly by the start text, then "-" and the end
  // text; an empty summary gives "Unnamed : " instead.
  std::string text = event->Summary.empty() ? "Unnamed : " : event->Summary + " :";
  // The platform's date-time text: short date, then the long time unless it is midnight.
  text += nephora::internal::FormatDateTimeText("c", event->DTStart, Settings);
  text += "-";
  text += nephora::internal::FormatDateTimeText("c", event->DTEnd, Settings);
  return text;
}

}  // namespace internal

// ---------------------------------------------------------------------------------------------
// Items

TWebDavDataSetItem::TWebDavDataSetItem() = default;
TWebDavDataSetItem::~TWebDavDataSetItem() = default;

TWDContentType TWebDavDataSetItem::WDContentType() const {
  // A ContentType of "text/vcard" with no ";" gives ctNone even when Data holds a card.
  const auto semicolon = ContentType.find(';');
  if (Data.empty() || semicolon == std::string::npos) return ctNone;
  // " Text/VCard ; charset=utf-8" becomes "text/vcard".
  const std::string media = LowerCase(Trim(std::string_view(ContentType).substr(0, semicolon)));
  if (media == "text/vcard") return ctvCard;
  if (media == "text/calendar") return ctvCalendar;
  return ctNone;
}

// Both non-empty values contain ";", so WDContentType reads them back as set whenever Data is
// non-empty.
void TWebDavDataSetItem::SetWDContentType(TWDContentType Value) {
  switch (Value) {
    case ctNone:
      ContentType.clear();
      break;
    case ctvCard:
      ContentType = "text/vcard; charset=utf-8";
      break;
    case ctvCalendar:
      ContentType = "text/calendar; charset=utf-8";
      break;
  }
}

// Once parsed, the same object is returned even if Data has changed since; call DropParsed to have
// Data read again.
TWexvCard* TWebDavDataSetItem::vCard() {
  return TreeParsedOnce(FvCard, Data);
}

TWexvCalendar* TWebDavDataSetItem::vCalendar() {
  return TreeParsedOnce(FvCalendar, Data);
}

void TWebDavDataSetItem::DropParsed() noexcept {
  FvCard.reset();
  FvCalendar.reset();
}

std::string TWebDavDataSetItem::DisplayText() {
  switch (WDContentType()) {
    case ctvCard:
      return internal::CardCaption(*vCard());
    case ctvCalendar: {
      const internal::IWebDavDataSetOwner* dataSet = TreeDataSetOf(*this);
      // A default format record is used when the item is not attached to a data set.
      const TFormatSettings fallback;
      return internal::CalendarCaption(*vCalendar(),
                                       dataSet ? dataSet->DisplayFormatSettings() : fallback);
    }
    case ctNone:
      break;
  }
  return {};
}

TWebDavDataSetItemCollection::TWebDavDataSetItemCollection(TWebDavDataSetFolder* AOwner)
    : TCollectionOf(AOwner), FOwner(AOwner) {}

// Linear scan that returns the first match, so duplicate Referer values hide all but the first
// item.
TWebDavDataSetItem* TWebDavDataSetItemCollection::FindItemByHRef(const std::string& HRef) const {
  for (TWebDavDataSetItem* item : *this)
    if (item->Referer == HRef) return item;
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Folders

TWebDavDataSetFolder::TWebDavDataSetFolder() = default;
TWebDavDataSetFolder::~TWebDavDataSetFolder() = default;

TWebDavDataSetUser* TWebDavDataSetFolder::User() const noexcept {
  const auto* folders = dynamic_cast<TWebDavDataSetFolderCollection*>(Collection());
  return folders ? folders->User() : nullptr;
}

std::string TWebDavDataSetFolder::Path() const {
  const TWebDavDataSetUser* user = User();
  // A folder outside any account gives "\home"; for account "work" and folder "home" the path is
  // "work\home".
  return (user ? user->Service : std::string()) + "\\" + Service;
}

TWebDavDataSetItemCollection* TWebDavDataSetFolder::Items() {
  if (FItems) return FItems.get();
  // The collection is stored before the query, so a re-entrant Items call during QueryItems gets
  // this same collection rather than starting a second query.
  FItems = std::make_unique<TWebDavDataSetItemCollection>(this);
  TWebDavDataSetUser* user = User();
  // Without a data set the empty collection is kept and the storage is never asked later.
  internal::IWebDavDataSetOwner* dataSet = TreeDataSetOf(user);
  if (dataSet) {
    try {
      // A data set was found through User, so user is non-null here.
      dataSet->QueryItems(Service, user->Username, FItems.get(), dataSet->QueryComponent());
    } catch (...) {
      // A failed query would otherwise leave the folder empty (or half filled) for good.
      FItems.reset();
      throw;
    }
  }
  return FItems.get();
}

TWebDavDataSetFolderCollection::TWebDavDataSetFolderCollection(TWebDavDataSetUser* AOwner)
    : TCollectionOf(AOwner), FOwner(AOwner) {}

TWebDavDataSetFolder* TWebDavDataSetFolderCollection::FindFolderByService(
    const std::string& Service) const {
  for (TWebDavDataSetFolder* folder : *this)
    if (folder->Service == Service) return folder;
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Accounts

TWebDavDataSetUser::TWebDavDataSetUser()
    : FItems(std::make_unique<TWebDavDataSetFolderCollection>(this)) {}

TWebDavDataSetUser::~TWebDavDataSetUser() = default;

// Folders are appended to those already present; nothing is cleared first.
void TWebDavDataSetUser::LoadFromXml(const std::string& Xml) {
  TXmlDocument document;
  document.LoadFromXML(Xml);
  // Only direct children of the root element are read, whatever the root is named; text and other
  // non-element nodes are skipped.
  for (const TXmlNode& node : document.DocumentElement().ChildNodes()) {
    if (node.NodeType() != ntElement) continue;
    const std::string name = node.NodeName();
    if (name == "displaytext") {
      FDisplayText = node.Text();
    } else if (name == "contenttype") {
      ContentType = node.Text();
    } else if (name == "folder") {
      // The folder is added before its fields are read, so a "folder" element with no "service"
      // child still yields a folder, with an empty Service. Unknown child elements are ignored.
      TWebDavDataSetFolder* folder = FItems->Add();
      for (const TXmlNode& child : node.ChildNodes()) {
        if (child.NodeType() != ntElement) continue;
        const std::string field = child.NodeName();
        if (field == "service")
          folder->Service = child.Text();
        else if (field == "href")
          folder->Referer = child.Text();
        else if (field == "color")
          folder->Color = HtmlToColor(child.Text(), clWhite);
        else if (field == "displaytext")
          folder->DisplayText = child.Text();
        else if (field == "contenttype")
          folder->ContentType = child.Text();
      }
    }
  }
}

// The collection's owner is the data set when the data set is also a TPersistent; otherwise,
// including a null DataSet, it is nullptr.
TWebDavDataSetUserCollection::TWebDavDataSetUserCollection(internal::IWebDavDataSetOwner* DataSet)
    : TCollectionOf(dynamic_cast<TPersistent*>(DataSet)), FDataSet(DataSet) {}

TWebDavDataSetUser* TWebDavDataSetUserCollection::FindUserByService(
    const std::string& Service) const {
  for (TWebDavDataSetUser* user : *this)
    if (user->Service == Service) return user;
  return nullptr;
}

TWebDavDataSetFolder* TWebDavDataSetUserCollection::FindFolderByPath(
    const std::string& Path) const {
  // Only the blank test trims. A non-blank path is looked up as given, so " work\home" looks for
  // an account whose service starts with a blank.
  if (!Trim(Path).empty()) return TreeFolderOfPath(*this, Path);
  for (const TWebDavDataSetUser* user : *this)
    if (user->Folders()->Count() > 0) return user->Folders()->Items(0);
  throw Exception("No Default Folder Found");
}

TWebDavDataSetItem* TWebDavDataSetUserCollection::FindItemByPath(const std::string& Path) const {
  const std::vector<std::string> pieces = TreePathPieces(Path);
  // A two-piece path such as "work\home" returns nullptr here instead of raising as
  // FindFolderByPath does.
  if (pieces.size() != 3) return nullptr;
  TWebDavDataSetFolder* folder = TreeFolderOf(*this, pieces);
  // May cause the storage query on the folder's first use; its errors pass on.
  return folder ? folder->Items()->FindItemByHRef(pieces[2]) : nullptr;
}

void TWebDavDataSetUserCollection::SetCurrentPath(const std::string& Value) {
  // Raises before the assignment, so a rejected path leaves FCurrentPath unchanged.
  TreeFolderOfPath(*this, Value);
  FCurrentPath = Value;
}

void TWebDavDataSetUserCollection::ApplySelected() {
  // All selections are applied before the single refill, so Fillitems sees every change at once.
  for (TWebDavDataSetUser* user : *this) {
    user->SetSelected(user->TempSel);
    for (TWebDavDataSetFolder* folder : *user->Folders()) folder->SetSelected(folder->TempSel);
  }
  if (FDataSet) FDataSet->Fillitems();
}

void TWebDavDataSetUserCollection::Refresh() {
  if (FDataSet) FDataSet->Refresh();
}

}  // namespace nephora::webdav
