/*
 * Presents WebDAV items as the records of a client data set, with separate column sets for cards
 * and calendar events. The table has one fixed column list, kColumns. Fillitems walks the selected
 * users and folders of FUsers, appends one record per item and fills it through a TFiller, which
 * caches field pointers and time-zone XML for that run. Refresh runs when the data set opens or
 * QueryComponent changes: it rebuilds the table, has the storage refill the users and folders,
 * then refills the records. After a fill or a move, the current record's Data is parsed into the
 * vCard or vCalendar object, and connected collection field data sets are notified.
 */
#include "webdav/CloudWebDavDataSet.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <string>
#include <string_view>

#include "formats/CloudvCal.h"
#include "formats/CloudvCalRecords.h"
#include "formats/CloudvCard.h"
#include "formats/CloudvCardRecords.h"
#include "platform/Streams.h"
#include "webdav/CloudWebDavConnected.h"
#include "webdav/CloudWebDavDataSetOwner_p.h"
#include "webdav/CloudWebDavDataSetTree.h"
#include "webdav/CloudWebDavStorage.h"

namespace nephora::webdav {
namespace {

// One column of the table. A Size of 0 is passed as is for memo, date and blob columns.
struct TColumn {
  const char* Name;
  TFieldType Type;
  int Size;
};

// The columns in table order: item columns, then the card columns, then the event columns.
constexpr std::array<TColumn, 41> kColumns{{
    {"DisplayText", ftWideString, 255},
    {"Etag", ftWideString, 0},
    {"ContentType", ftWideString, 150},
    {"Data", ftWideMemo, 0},
    {"HRef", ftWideMemo, 0},
    {"ModifiedDateTime", ftDateTime, 0},
    {"CreationDateTime", ftDateTime, 0},
    {"ItemState", ftWideString, 50},
    {"StoragePath", ftWideString, 2048},
    {"Photo", ftBlob, 0},
    {"VCard_FirstName", ftWideString, 128},
    {"VCard_LastName", ftWideString, 128},
    {"VCard_FullName", ftWideString, 128},
    {"VCard_Address", ftWideMemo, 0},
    {"VCard_Phone", ftWideMemo, 0},
    {"VCard_Nickname", ftWideString, 128},
    {"VCard_Nameprefix", ftWideString, 128},
    {"VCard_Namesuffix", ftWideString, 128},
    {"VCard_Company", ftWideString, 128},
    {"VCard_JobTitle", ftWideString, 128},
    {"VCard_Note", ftWideMemo, 0},
    {"VCard_Source", ftWideString, 128},
    {"VCard_Email", ftWideMemo, 128},
    {"VCard_WebSiteUrl", ftWideString, 256},
    {"VCard_Categories", ftWideMemo, 0},
    {"VCard_Profession", ftWideString, 256},
    {"VCard_Birthday", ftDateTime, 0},
    {"VCard_PhotoUrl", ftWideString, 256},
    {"VCalendar_Summary", ftWideString, 256},
    {"VCalendar_AlarmMessage", ftWideString, 256},
    {"VCalendar_EndDateTime", ftDateTime, 0},
    {"VCalendar_StartDateTime", ftDateTime, 0},
    {"VCalendar_Category", ftWideString, 50},
    {"VCalendar_Classification", ftWideString, 50},
    {"VCalendar_Priority", ftWideString, 50},
    {"VCalendar_Recurrency", ftWideString, 150},
    {"VCalendar_Status", ftWideString, 50},
    {"VCalendar_Description", ftWideMemo, 0},
    {"VCalendar_Location", ftWideString, 255},
    {"VCalendar_Url", ftWideString, 255},
    {"VCalendar_TimeZone", ftWideMemo, 0},
}};

// Photo has no "VCard_" prefix but counts as a card column, so it is shown or hidden together with
// the card columns.
bool IsCardColumn(const std::string& Name) {
  return Name == "Photo" || Name.starts_with("VCard_");
}

bool IsCalendarColumn(const std::string& Name) {
  return Name.starts_with("VCalendar_");
}

// The index of a column in kColumns.
consteval std::size_t Col(std::string_view Name) {
  // Col is consteval, so every Col("...") in this file is resolved while compiling. A misspelt
  // name reaches the throw during constant evaluation, and that is a compile error, not a run-time
  // one.
  for (std::size_t i = 0; i < kColumns.size(); ++i)
    if (kColumns[i].Name == Name) return i;
  throw "no such column";
}

// A piece of a key: its length, then its bytes, so that no two sequences of pieces give the
// same key.
void AppendKeyPiece(std::string& Key, std::string_view Piece) {
  // Example: the pieces "ab","c" give "2:ab1:c", while "a","bc" give "1:a2:bc", so the two keys
  // differ.
  Key += std::to_string(Piece.size());
  Key += ':';
  Key += Piece;
}

template <class T>
void AppendKeyBytes(std::string& Key, const T& Value) {
  // Copies the raw bytes of Value. Every value of a given T is sizeof(T) bytes long, so these
  // pieces need no length prefix.
  char bytes[sizeof(T)];
  std::memcpy(bytes, &Value, sizeof(T));
  Key.append(bytes, sizeof(T));
}

// Every value the XML text of a time zone is made from.
std::string ZoneKey(const TvTimeZone& Zone) {
  std::string key;
  AppendKeyPiece(key, Zone.ID);
  AppendKeyPiece(key, Zone.URL);
  // The daylight offset comes first and the standard offset second. Both are dereferenced, so the
  // zone must have both.
  for (const TvTimeZoneOffset* o : {Zone.Daylight(), Zone.Standard()}) {
    AppendKeyPiece(key, o->Name);
    AppendKeyBytes(key, o->OffsetFrom);
    AppendKeyBytes(key, o->OffsetTo);
    AppendKeyBytes(key, o->DTStart);
  }
  return key;
}

}  // namespace

// The table's fields in column order, found once for a fill rather than by name for every
// value; and the XML text of each distinct time zone met, which is built once per zone
// rather than once per record.
class TCustomWebDavDataSet::TFiller {
 public:
  // FindField gives null for a column the table lacks, and Field deals with that later.
  explicit TFiller(TCustomWebDavDataSet& DataSet) : FDataSet(DataSet) {
    for (std::size_t i = 0; i < kColumns.size(); ++i)
      FFields[i] = DataSet.FindField(kColumns[i].Name);
  }

  // A column the table lacks raises as FieldByName does.
  TField* Field(std::size_t Column) const {
    return FFields[Column] ? FFields[Column] : FDataSet.FieldByName(kColumns[Column].Name);
  }

  // Two events whose zones give the same key share one XML text. Zone.ToXml runs only the first
  // time a key is met.
  const std::string& ZoneXml(const TvTimeZone& Zone) {
    std::string key = ZoneKey(Zone);
    const auto found = FZoneXml.find(key);
    if (found != FZoneXml.end()) return found->second;
    // The reference points into a std::map node. Later inserts do not move nodes, so the reference
    // stays valid for as long as the filler lives.
    return FZoneXml.emplace(std::move(key), Zone.ToXml()).first->second;
  }

 private:
  TCustomWebDavDataSet& FDataSet;
  // Starts as all null and is filled in the constructor.
  std::array<TField*, kColumns.size()> FFields{};
  std::map<std::string, std::string, std::less<>> FZoneXml;
};

// Forwards the user/folder tree's requests to the data set, so the tree never holds the data set's
// type directly.
class TCustomWebDavDataSet::TOwnerLink final : public internal::IWebDavDataSetOwner {
 public:
  explicit TOwnerLink(TCustomWebDavDataSet& DataSet) : FDataSet(DataSet) {}

  void QueryItems(const std::string& Service, const std::string& Username,
                  TWebDavDataSetItemCollection* Items, TWDComponentType ComponentType) override {
    // With no storage, Items is left as it was.
    if (FDataSet.FStorage != nullptr)
      FDataSet.FStorage->QueryItems(Service, Username, Items, ComponentType);
  }
  TWDComponentType QueryComponent() const override { return FDataSet.QueryComponent(); }
  void Fillitems() override { FDataSet.Fillitems(); }
  void Refresh() override { FDataSet.Refresh(); }
  const TFormatSettings& DisplayFormatSettings() const override { return FDataSet.FormatSettings; }

 private:
  TCustomWebDavDataSet& FDataSet;
};

// The user collection receives the owner link, so the link is created in the initialiser list
// before it. The field definitions are then set, and the table is created from them.
TCustomWebDavDataSet::TCustomWebDavDataSet(TComponent* AOwner)
    : TCustomClientDataSet(AOwner),
      FOwnerLink(std::make_unique<TOwnerLink>(*this)),
      FUsers(std::make_unique<TWebDavDataSetUserCollection>(FOwnerLink.get())) {
  ResetFields();
  CreateTable();
}

TCustomWebDavDataSet::~TCustomWebDavDataSet() {
  FUsers.reset();
  FInternalvCard.reset();
  FinternalvCalendar.reset();
  // The list is copied and then cleared. Deleting a component below calls back into Notification,
  // and that erasure now finds nothing in the list being walked.
  const std::vector<TComponent*> connected = FConnectedItems;
  FConnectedItems.clear();
  for (TComponent* component : connected) {
    RemoveFreeNotification(component);
    // An owner-less data set belongs to its caller's std::unique_ptr, and one that is being
    // destroyed is on its way out already: freeing either here would free it twice.
    if (component->Owner() == nullptr || component->ComponentState().Contains(csDestroying))
      continue;
    // Only collection field data sets are deleted here. Other connected components are merely
    // unlinked.
    if (dynamic_cast<TCustomWebDavCollectionFieldDataSet*>(component) != nullptr) delete component;
  }
  if (FStorage != nullptr) RemoveFreeNotification(FStorage);
}

void TCustomWebDavDataSet::ResetFields() {
  FieldDefs()->Clear();
  for (const TColumn& column : kColumns) FieldDefs()->Add(column.Name, column.Type, column.Size);
}

void TCustomWebDavDataSet::ConnectComponents(TComponent* AComponent) {
  if (AComponent == nullptr) return;
  // A component is connected at most once, so a single erase in DisconnectComponents or
  // Notification removes it completely.
  if (std::find(FConnectedItems.begin(), FConnectedItems.end(), AComponent) !=
      FConnectedItems.end())
    return;
  FConnectedItems.push_back(AComponent);
  FreeNotification(AComponent);
}

void TCustomWebDavDataSet::DisconnectComponents(TComponent* AComponent) {
  const auto it = std::find(FConnectedItems.begin(), FConnectedItems.end(), AComponent);
  if (it == FConnectedItems.end()) return;
  FConnectedItems.erase(it);
  // The storage keeps its free notification, because SetStorage still relies on it.
  if (AComponent != FStorage) RemoveFreeNotification(AComponent);
}

void TCustomWebDavDataSet::Notification(TComponent* AComponent, TOperation Operation) {
  if (Operation == opRemove) {
    // Clearing the storage and list entries on removal means neither keeps a pointer to a freed
    // component.
    if (AComponent == FStorage) FStorage = nullptr;
    const auto it = std::find(FConnectedItems.begin(), FConnectedItems.end(), AComponent);
    if (it != FConnectedItems.end()) FConnectedItems.erase(it);
  }
  TCustomClientDataSet::Notification(AComponent, Operation);
}

void TCustomWebDavDataSet::SetStorage(TCustomWebDavStorage* Value) {
  if (Value == FStorage) return;
  // If the old storage is also a connected item, its free notification is kept for that link.
  const bool connected =
      std::find(FConnectedItems.begin(), FConnectedItems.end(), FStorage) != FConnectedItems.end();
  if (FStorage != nullptr && !connected) RemoveFreeNotification(FStorage);
  FStorage = Value;
  if (FStorage != nullptr) FreeNotification(FStorage);
}

void TCustomWebDavDataSet::SetDefaultImageFormat(TWICImageFormat Value) {
  // Any other format throws, and the previous format stays in place.
  if (Value != wifPng && Value != wifJpeg && Value != wifGif)
    throw Exception("WebDavDataSet currently only supports PNG JPG And GIF Formats");
  FDefaultImageFormat = Value;
}

void TCustomWebDavDataSet::SetQueryComponent(TWDComponentType Value) {
  FQueryComponent = Value;
  // Both parsed objects are dropped, so the accessors rebuild whichever one matches the new kind.
  // Refresh does nothing while the data set is closed.
  FInternalvCard.reset();
  FinternalvCalendar.reset();
  Refresh();
}

TWexvCard* TCustomWebDavDataSet::vCard() {
  // Returns nullptr unless cards are queried. The object is created on first use and kept until
  // the kind changes.
  if (FQueryComponent != wdctCardDav) return nullptr;
  if (!FInternalvCard) FInternalvCard = MakeComponent<TWexvCard>();
  return FInternalvCard.get();
}

TWexvCalendar* TCustomWebDavDataSet::vCalendar() {
  // On creation, the object is loaded from the current record's Data. An empty or missing Data
  // leaves it empty.
  if (FQueryComponent != wdctCalDav) return nullptr;
  if (!FinternalvCalendar) {
    FinternalvCalendar = MakeComponent<TWexvCalendar>();
    const TField* data = FindField("Data");
    const std::string text = data != nullptr ? data->AsString() : std::string();
    if (!text.empty()) {
      TWDStringStream stream;
      stream.WriteString(text);
      stream.SetPosition(0);
      FinternalvCalendar->LoadFromStream(stream);
    }
  }
  return FinternalvCalendar.get();
}

void TCustomWebDavDataSet::SetActive(bool Value) {
  // While a stored form is read the value is only remembered (Loaded applies it), so a
  // stored Active is not lost when the storage reference is resolved after it.
  if (ComponentState().Contains(csReading)) return TCustomClientDataSet::SetActive(Value);
  // Outside reading, a data set with no storage ignores the request, so it cannot be opened or
  // closed.
  if (FStorage == nullptr) return;
  const bool wasActive = Active();
  TCustomClientDataSet::SetActive(Value);
  // Only an actual opening triggers a refill. While RecreateTable runs, DonotReEnter stops the
  // Refresh → RecreateTable → SetActive → Refresh loop.
  if (!DonotReEnter && Value && !wasActive) Refresh();
}

void TCustomWebDavDataSet::RecreateTable() {
  // The flag is reset on both the normal and the exception paths, so a failed rebuild does not
  // block later refreshes.
  DonotReEnter = true;
  try {
    SetActive(false);
    // Without a storage the data set cannot close; its records go all the same.
    if (Active())
      ClearRecords();
    else
      CreateTable();
    SetActive(true);
  } catch (...) {
    DonotReEnter = false;
    throw;
  }
  DonotReEnter = false;
}

void TCustomWebDavDataSet::Refresh() {
  // A closed data set does nothing, so changing QueryComponent on a closed one only resets the
  // parsed objects.
  if (!Active()) return;
  RecreateTable();
  if (FStorage != nullptr) {
    // The user list is emptied before the storage refills it, so users from the previous query do
    // not repeat.
    FUsers->Clear();
    FStorage->QueryUsersAndFolder(FUsers.get());
  }
  Fillitems();
}

void TCustomWebDavDataSet::Fillitems() {
  // Any pending edit or insert is posted or rejected before the table is rebuilt.
  if (Active()) CheckBrowseMode();
  RecreateTable();
  SetLoading(true);
  // For CardDAV, card columns are shown and event columns hidden, and CalDAV is the reverse. For
  // plain WebDAV, visibility is left as it was.
  if (FQueryComponent != wdctWebDav) {
    const bool cards = FQueryComponent == wdctCardDav;
    for (int i = 0; i < FieldCount(); ++i) {
      TField* field = Fields()->Fields(i);
      if (IsCardColumn(field->FieldName()))
        field->SetVisible(cards);
      else if (IsCalendarColumn(field->FieldName()))
        field->SetVisible(!cards);
    }
  }
  // Without a storage the data set may stay closed, and then no records are filled.
  if (!Active()) {
    SetLoading(false);
    return;
  }

  // These handlers are detached so that the Append and Post for each record do not run user code.
  // They are restored on both the normal and the exception paths.
  TDataSetNotifyEvent* const detached[] = {&BeforeInsert, &AfterInsert, &BeforeEdit,
                                           &AfterEdit,    &BeforePost,  &AfterPost,
                                           &BeforeScroll, &AfterScroll};
  std::array<TDataSetNotifyEvent, std::size(detached)> saved;
  for (std::size_t i = 0; i < saved.size(); ++i) {
    saved[i] = *detached[i];
    *detached[i] = nullptr;
  }
  const auto restore = [&] {
    for (std::size_t i = 0; i < saved.size(); ++i) *detached[i] = saved[i];
    SetLoading(false);
    First();
    NotifyFields("");
  };
  try {
    TFiller filler(*this);
    // Only items under a selected user and a selected folder become records.
    for (TWebDavDataSetUser* user : *FUsers) {
      if (!user->Selected()) continue;
      for (TWebDavDataSetFolder* folder : *user->Folders()) {
        if (!folder->Selected()) continue;
        TWebDavDataSetItemCollection* items = folder->Items();
        for (TWebDavDataSetItem* item : *items) {
          Append();
          try {
            // Col is a compile-time constant, so each field lookup is an array index into the
            // filler.
            filler.Field(Col("Data"))->SetAsString(item->Data);
            filler.Field(Col("StoragePath"))
                ->SetAsString(user->Service + "\\" + folder->Service + "\\" + item->Referer);
            FillFields(*item, filler);
          } catch (...) {
            Post();  // the record is kept with what it got before the failure
            throw;
          }
          Post();
        }
      }
    }
  } catch (...) {
    restore();
    throw;
  }
  // Once the handlers are back, the first record's Data is parsed into the matching component.
  restore();
  SetLoading(false);
  LoadComponentData();
}

void TCustomWebDavDataSet::FillFields(TWebDavDataSetItem& Item) {
  // This overload uses a one-off filler, so no time-zone XML is shared with other calls.
  TFiller filler(*this);
  FillFields(Item, filler);
}

void TCustomWebDavDataSet::FillFields(TWebDavDataSetItem& Item, TFiller& Filler) {
  // A card or calendar parsed only to fill the record is not kept with the item: a hundred
  // thousand of them would hold far more memory than the records, and the item parses its
  // text again should it be needed. One the item held before is left as it is.
  struct TDropParsed {
    // Keep is read before vCard() or vCalendar() can parse, so only a parse made by this call is
    // dropped. The destructor also runs when a setter throws.
    TWebDavDataSetItem& Item;
    const bool Keep;
    ~TDropParsed() {
      if (!Keep) Item.DropParsed();
    }
  } const dropParsed{Item, Item.HasParsed()};
  const auto set = [&Filler](std::size_t Column, const std::string& Value) {
    Filler.Field(Column)->SetAsString(Value);
  };
  const auto setDate = [&Filler](std::size_t Column, TDateTime Value) {
    Filler.Field(Column)->SetAsDateTime(Value);
  };
  set(Col("DisplayText"), Item.DisplayText());
  switch (Item.WDContentType()) {
    case ctvCard: {
      const TvContactsCollection* contacts = Item.vCard()->vContacts();
      // Only the first contact fills the record. With no contacts, the card columns stay empty,
      // but the common columns after the switch are still set.
      if (contacts->Count() == 0) break;
      const TvContact& c = *contacts->Items(0);
      set(Col("VCard_FirstName"), c.FirstName);
      set(Col("VCard_LastName"), c.LastName);
      set(Col("VCard_FullName"), c.FullName);
      set(Col("VCard_Address"), c.Addresses()->ToXml());
      set(Col("VCard_Phone"), c.PhoneNumbers()->ToXml());
      set(Col("VCard_Nickname"), c.NickName);
      set(Col("VCard_Nameprefix"), c.NamePrefix);
      set(Col("VCard_Namesuffix"), c.NameSuffix);
      set(Col("VCard_Company"), c.Company);
      set(Col("VCard_JobTitle"), c.JobTitle);
      set(Col("VCard_Note"), c.Note()->Text());
      set(Col("VCard_Source"), c.Source);
      set(Col("VCard_Email"), c.Emails()->ToXml());
      set(Col("VCard_WebSiteUrl"), c.WebsiteURL);
      set(Col("VCard_Categories"), c.Categories()->Text());
      set(Col("VCard_Profession"), c.Profession);
      setDate(Col("VCard_Birthday"), c.BirthDay);
      set(Col("VCard_PhotoUrl"), c.PhotoURL);
      // The Photo blob is written only when the contact has a non-empty picture, so otherwise it
      // stays null.
      const TGraphic* picture = c.Photo()->Graphic();
      if (picture != nullptr && !picture->Empty()) {
        TMemoryStream bytes;
        c.Photo()->SaveToStream(bytes);
        bytes.SetPosition(0);
        static_cast<TBlobField*>(Filler.Field(Col("Photo")))->LoadFromStream(bytes);
      }
      break;
    }
    case ctvCalendar: {
      const TvEventCollection* events = Item.vCalendar()->vEvents();
      // As with cards, only the first event is used.
      if (events->Count() == 0) break;
      const TvEvent& e = *events->Items(0);
      set(Col("VCalendar_Summary"), e.Summary);
      set(Col("VCalendar_AlarmMessage"), e.AlarmMessage);
      setDate(Col("VCalendar_EndDateTime"), e.DTEnd);
      setDate(Col("VCalendar_StartDateTime"), e.DTStart);
      set(Col("VCalendar_Category"), std::to_string(EventCategoriesToBits(e.Categories)));
      set(Col("VCalendar_Classification"), EventClassToStr(e.Classification));
      set(Col("VCalendar_Priority"), std::to_string(e.Priority));
      set(Col("VCalendar_Recurrency"), e.Recurrency);
      set(Col("VCalendar_Status"), EventStatusToString(e.Status));
      set(Col("VCalendar_Description"), e.Description()->Text());
      set(Col("VCalendar_Location"), e.Location);
      set(Col("VCalendar_Url"), e.URL);
      set(Col("VCalendar_TimeZone"), Filler.ZoneXml(*e.vTimeZone()));
      break;
    }
    case ctNone:
      break;
  }
  set(Col("HRef"), Item.Referer);
  setDate(Col("CreationDateTime"), Item.CreationDateTime);
  setDate(Col("ModifiedDateTime"), Item.ModifiedDateTIme);
  set(Col("ContentType"), Item.ContentType);
  set(Col("ItemState"), Item.ItemState);
}

// Parses the current record's Data into the vCalendar or vCard object, depending on the query
// kind. For plain WebDAV, nothing is parsed, but the fields are still notified.
void TCustomWebDavDataSet::LoadComponentData() {
  const TField* data = FindField("Data");
  TWDStringStream stream;
  stream.WriteString(data != nullptr ? data->AsString() : std::string());
  stream.SetPosition(0);
  if (FQueryComponent == wdctCalDav)
    vCalendar()->LoadFromStream(stream);
  else if (FQueryComponent == wdctCardDav)
    vCard()->LoadFromStream(stream);
  NotifyFields("");
}

int TCustomWebDavDataSet::MoveBy(int Distance) {
  // Connected field data sets receive "##MODIFIED" before the move and an empty name after it. The
  // component object is then reloaded from the new current record.
  NotifyFields("##MODIFIED");
  const int moved = TCustomClientDataSet::MoveBy(Distance);
  NotifyFields("");
  LoadComponentData();
  return moved;
}

void TCustomWebDavDataSet::NotifyFields(const std::string& FieldName) {
  // A notified data set may disconnect itself (or others): walk a copy, skip the gone.
  const std::vector<TComponent*> connected = FConnectedItems;
  for (TComponent* component : connected) {
    if (std::find(FConnectedItems.begin(), FConnectedItems.end(), component) ==
        FConnectedItems.end())
      continue;
    // Only collection field data sets are notified. Other connected components are skipped.
    if (auto* fieldDataSet = dynamic_cast<TCustomWebDavCollectionFieldDataSet*>(component))
      fieldDataSet->Notify(FieldName);
  }
}

void TCustomWebDavDataSet::SetLoading(bool Value) {
  // Clearing the flag also runs the base Loaded. The ETag and DisplayText fields are writable only
  // while loading, when the fill writes them.
  FLoading = Value;
  if (!Value) TCustomClientDataSet::Loaded();
  for (const char* name : {"ETag", "DisplayText"})
    if (TField* field = FindField(name)) field->ReadOnly = !Value;
}

void TCustomWebDavDataSet::DataEvent(TDataEvent Event, const TDataEventInfo& Info) {
  // Data events are swallowed while loading, so attached controls are not updated once for each
  // appended record.
  if (!FLoading) TCustomClientDataSet::DataEvent(Event, Info);
}

}  // namespace nephora::webdav
