#include "webdav/dataset/CloudWebDavDataSet.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "core/rpc/CloudRpc.h"
#include "formats/CloudvCal.h"
#include "formats/CloudvCalRecords.h"
#include "formats/CloudvCard.h"
#include "formats/CloudvCardRecords.h"
#include "platform/objects/Streams.h"
#include "platform/objects/SysUtils.h"
#include "webdav/protocol/CloudWebDavConnected.h"
#include "webdav/storage/CloudWebDavStorage.h"
#include "webdav/tree/CloudWebDavDataSetOwner_p.h"
#include "webdav/tree/CloudWebDavDataSetTree.h"

namespace nephora::webdav {
namespace {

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

bool IsCardColumn(const std::string& Name) {
  return Name == "Photo" || Name.starts_with("VCard_");
}

bool IsCalendarColumn(const std::string& Name) {
  return Name.starts_with("VCalendar_");
}

// The index of a column in kColumns.
consteval std::size_t Col(std::string_view Name) {
  for (std::size_t i = 0; i < kColumns.size(); ++i)
    if (kColumns[i].Name == Name) return i;
  throw "no such column";
}

// A piece of a key: its length, then its bytes, so that no two sequences of pieces give the
// same key.
void AppendKeyPiece(std::string& Key, std::string_view Piece) {
  Key += std::to_string(Piece.size());
  Key += ':';
  Key += Piece;
}

template <class T>
void AppendKeyBytes(std::string& Key, const T& Value) {
  char bytes[sizeof(T)];
  std::memcpy(bytes, &Value, sizeof(T));
  Key.append(bytes, sizeof(T));
}

// Every value the XML text of a time zone is made from.
std::string ZoneKey(const TvTimeZone& Zone) {
  std::string key;
  AppendKeyPiece(key, Zone.ID);
  AppendKeyPiece(key, Zone.URL);
  for (const TvTimeZoneOffset* o : {Zone.Daylight(), Zone.Standard()}) {
    AppendKeyPiece(key, o->Name);
    AppendKeyBytes(key, o->OffsetFrom);
    AppendKeyBytes(key, o->OffsetTo);
    AppendKeyBytes(key, o->DTStart);
  }
  return key;
}

// The XML text of each distinct time zone met, built once per zone rather than once per
// record.
class TZoneTexts {
 public:
  const std::string& Xml(const TvTimeZone& Zone) {
    std::string key = ZoneKey(Zone);
    const auto found = FXml.find(key);
    if (found != FXml.end()) return found->second;
    return FXml.emplace(std::move(key), Zone.ToXml()).first->second;
  }

 private:
  std::map<std::string, std::string, std::less<>> FXml;
};

// Where the columns read from a record's card or calendar go: through the fields of the
// record being filled, or straight into a stored record's values.
class TColumnSink {
 public:
  virtual void Text(std::size_t Column, const std::string& Value) = 0;
  virtual void Date(std::size_t Column, TDateTime Value) = 0;
  virtual void Bytes(std::size_t Column, std::string Value) = 0;

 protected:
  ~TColumnSink() = default;
};

// The card columns of the first contact; nothing without one.
void WriteContactColumns(const TWexvCard& Card, TColumnSink& Out) {
  const TvContactsCollection* contacts = Card.vContacts();
  if (contacts->Count() == 0) return;
  const TvContact& c = *contacts->Items(0);
  Out.Text(Col("VCard_FirstName"), c.FirstName);
  Out.Text(Col("VCard_LastName"), c.LastName);
  Out.Text(Col("VCard_FullName"), c.FullName);
  Out.Text(Col("VCard_Address"), c.Addresses()->ToXml());
  Out.Text(Col("VCard_Phone"), c.PhoneNumbers()->ToXml());
  Out.Text(Col("VCard_Nickname"), c.NickName);
  Out.Text(Col("VCard_Nameprefix"), c.NamePrefix);
  Out.Text(Col("VCard_Namesuffix"), c.NameSuffix);
  Out.Text(Col("VCard_Company"), c.Company);
  Out.Text(Col("VCard_JobTitle"), c.JobTitle);
  Out.Text(Col("VCard_Note"), c.Note()->Text());
  Out.Text(Col("VCard_Source"), c.Source);
  Out.Text(Col("VCard_Email"), c.Emails()->ToXml());
  Out.Text(Col("VCard_WebSiteUrl"), c.WebsiteURL);
  Out.Text(Col("VCard_Categories"), c.Categories()->Text());
  Out.Text(Col("VCard_Profession"), c.Profession);
  Out.Date(Col("VCard_Birthday"), c.BirthDay);
  Out.Text(Col("VCard_PhotoUrl"), c.PhotoURL);
  const TGraphic* picture = c.Photo()->Graphic();
  if (picture != nullptr && !picture->Empty()) {
    TMemoryStream bytes;
    c.Photo()->SaveToStream(bytes);
    Out.Bytes(Col("Photo"), std::string(bytes.Memory(), static_cast<std::size_t>(bytes.Size())));
  }
}

// The event columns of the first event; nothing without one.
void WriteEventColumns(const TWexvCalendar& Calendar, TZoneTexts& Zones, TColumnSink& Out) {
  const TvEventCollection* events = Calendar.vEvents();
  if (events->Count() == 0) return;
  const TvEvent& e = *events->Items(0);
  Out.Text(Col("VCalendar_Summary"), e.Summary);
  Out.Text(Col("VCalendar_AlarmMessage"), e.AlarmMessage);
  Out.Date(Col("VCalendar_EndDateTime"), e.DTEnd);
  Out.Date(Col("VCalendar_StartDateTime"), e.DTStart);
  Out.Text(Col("VCalendar_Category"), std::to_string(EventCategoriesToBits(e.Categories)));
  Out.Text(Col("VCalendar_Classification"), EventClassToStr(e.Classification));
  Out.Text(Col("VCalendar_Priority"), std::to_string(e.Priority));
  Out.Text(Col("VCalendar_Recurrency"), e.Recurrency);
  Out.Text(Col("VCalendar_Status"), EventStatusToString(e.Status));
  Out.Text(Col("VCalendar_Description"), e.Description()->Text());
  Out.Text(Col("VCalendar_Location"), e.Location);
  Out.Text(Col("VCalendar_Url"), e.URL);
  Out.Text(Col("VCalendar_TimeZone"), Zones.Xml(*e.vTimeZone()));
}

// The caption and the card or calendar columns of an item.
void WriteParsedColumns(TWebDavDataSetItem& Item, TColumnSink& Out, TZoneTexts& Zones) {
  Out.Text(Col("DisplayText"), Item.DisplayText());
  switch (Item.WDContentType()) {
    case ctvCard:
      WriteContactColumns(*Item.vCard(), Out);
      break;
    case ctvCalendar:
      WriteEventColumns(*Item.vCalendar(), Zones, Out);
      break;
    case ctNone:
      break;
  }
}

// The columns of the item itself.
void WriteItemColumns(const TWebDavDataSetItem& Item, TColumnSink& Out) {
  Out.Text(Col("HRef"), Item.Referer);
  Out.Date(Col("CreationDateTime"), Item.CreationDateTime);
  Out.Date(Col("ModifiedDateTime"), Item.ModifiedDateTIme);
  Out.Text(Col("ContentType"), Item.ContentType);
  Out.Text(Col("ItemState"), Item.ItemState);
}

// The columns WriteItemColumns writes, with "Data" and "StoragePath".
constexpr std::size_t kItemColumns[] = {Col("Data"),
                                        Col("StoragePath"),
                                        Col("HRef"),
                                        Col("CreationDateTime"),
                                        Col("ModifiedDateTime"),
                                        Col("ContentType"),
                                        Col("ItemState")};

// The tags of records stored with their card or calendar columns left to be filled when
// first read.
constexpr std::uint8_t kDeferredCard = 1;
constexpr std::uint8_t kDeferredCalendar = 2;

}  // namespace

// What a fill keeps for the columns it left out of its records: each column's place in the
// record, whether texts of string columns lose their trailing blanks, the format record of
// the captions and the zone texts. It refers to nothing of the data set, so that a record
// can be completed whenever it is first read; the values are those the fields would have
// stored at the fill.
class TCustomWebDavDataSet::TRecordColumns final : public TColumnSink {
 public:
  TRecordColumns(const std::array<int, kColumns.size()>& Places, std::size_t Width,
                 bool TrimStrings, const TFormatSettings& Settings)
      : FPlaces(Places), FWidth(Width), FTrimStrings(TrimStrings), FSettings(Settings) {
    for (const std::size_t column : kItemColumns)
      FItemWidth = std::max(FItemWidth, Place(column) + 1);
  }

  TZoneTexts& Zones() noexcept { return FZones; }
  /// The values of a whole record, and of one stored without its card or calendar columns:
  /// the columns up to the last item column (the table keeps so few for each such record).
  std::size_t Width() const noexcept { return FWidth; }
  std::size_t ItemWidth() const noexcept { return FItemWidth; }

  // Points the sink at a record's values.
  void SetRecord(std::vector<TFieldValue>& Values) noexcept { FValues = &Values; }

  void Text(std::size_t Column, const std::string& Value) override {
    TFieldValue& slot = Slot(Column);
    const bool stringColumn = kColumns[Column].Type == ftWideString;
    const std::size_t kept = Value.find_last_not_of(' ') + 1;  // 0 when all blanks
    if (FTrimStrings && stringColumn && kept != Value.size())
      slot = TFieldValue(Value.substr(0, kept));
    else
      slot = TFieldValue(Value);
  }
  void Date(std::size_t Column, TDateTime Value) override {
    if (!std::isfinite(Value))
      throw EConvertError("'" + FloatToStr(Value) + "' is not a valid date and time");
    Slot(Column) = TFieldValue::FromDateTime(Value);
  }
  void Bytes(std::size_t Column, std::string Value) override {
    Slot(Column) = TFieldValue(std::move(Value));
  }

  // Fills the caption and the card or calendar columns of a record stored without them,
  // from the record's own "Data".
  void Complete(std::uint8_t Tag, std::vector<TFieldValue>& Values) {
    static const std::string none;
    const TFieldValue& dataValue = Values[Place(Col("Data"))];
    const std::string& data = dataValue.Kind() == fvString ? dataValue.Text() : none;
    SetRecord(Values);
    if (Tag == kDeferredCard) {
      const std::unique_ptr<TWexvCard> card = internal::ReadItemCard(data);
      Text(Col("DisplayText"), internal::CardCaption(*card));
      WriteContactColumns(*card, *this);
    } else if (Tag == kDeferredCalendar) {
      const std::unique_ptr<TWexvCalendar> calendar = internal::ReadItemCalendar(data);
      Text(Col("DisplayText"), internal::CalendarCaption(*calendar, FSettings));
      WriteEventColumns(*calendar, FZones, *this);
    }
  }

 private:
  std::size_t Place(std::size_t Column) const { return static_cast<std::size_t>(FPlaces[Column]); }
  TFieldValue& Slot(std::size_t Column) { return (*FValues)[Place(Column)]; }

  const std::array<int, kColumns.size()> FPlaces;
  const std::size_t FWidth;
  std::size_t FItemWidth = 0;
  const bool FTrimStrings;
  const TFormatSettings FSettings;
  TZoneTexts FZones;
  std::vector<TFieldValue>* FValues = nullptr;
};

// The table's fields in column order, found once for a fill rather than by name for every
// value, and the zone texts the fill built.
class TCustomWebDavDataSet::TFiller : public TColumnSink {
 public:
  explicit TFiller(TCustomWebDavDataSet& DataSet) : FDataSet(DataSet) {
    for (std::size_t i = 0; i < kColumns.size(); ++i)
      FFields[i] = DataSet.FindField(kColumns[i].Name);
  }

  // A column the table lacks raises as FieldByName does.
  TField* Field(std::size_t Column) const {
    return FFields[Column] ? FFields[Column] : FDataSet.FieldByName(kColumns[Column].Name);
  }

  TZoneTexts& Zones() noexcept { return FZones; }

  void Text(std::size_t Column, const std::string& Value) override {
    Field(Column)->SetAsString(Value);
  }
  void Date(std::size_t Column, TDateTime Value) override { Field(Column)->SetAsDateTime(Value); }
  void Bytes(std::size_t Column, std::string Value) override {
    TStringStream bytes(std::move(Value));
    static_cast<TBlobField*>(Field(Column))->LoadFromStream(bytes);
  }

  // The state for records stored straight into the table, or nullptr when a record must go
  // through the fields: the data set checks or tells something on a post (a read-only data
  // set, required fields, constraints, new-record and calculated-field handlers), or a column
  // is missing, read-only or of another type, whose write would raise or convert.
  std::shared_ptr<TRecordColumns> DirectColumns() const {
    TCustomWebDavDataSet& d = FDataSet;
    if (!d.CanModify() || d.OnNewRecord.Assigned() || d.OnCalcFields.Assigned() ||
        d.Constraints()->Count() > 0)
      return nullptr;
    for (int i = 0; i < d.FieldCount(); ++i)
      if (d.Fields()->Fields(i)->Required) return nullptr;
    std::array<int, kColumns.size()> places{};
    for (std::size_t i = 0; i < kColumns.size(); ++i) {
      const TField* field = FFields[i];
      if (field == nullptr || field->ReadOnly || field->FieldKind() != fkData ||
          field->DataType() != kColumns[i].Type)
        return nullptr;
      places[i] = field->Index();
    }
    return std::make_shared<TRecordColumns>(places, static_cast<std::size_t>(d.FieldCount()),
                                            !d.DisableStringTrim, d.FormatSettings);
  }

 private:
  TCustomWebDavDataSet& FDataSet;
  std::array<TField*, kColumns.size()> FFields{};
  TZoneTexts FZones;
};

class TCustomWebDavDataSet::TOwnerLink final : public internal::IWebDavDataSetOwner {
 public:
  explicit TOwnerLink(TCustomWebDavDataSet& DataSet) : FDataSet(DataSet) {}

  void QueryItems(const std::string& Service, const std::string& Username,
                  TWebDavDataSetItemCollection* Items, TWDComponentType ComponentType) override {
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
  const std::vector<TComponent*> connected = FConnectedItems;
  FConnectedItems.clear();
  for (TComponent* component : connected) {
    RemoveFreeNotification(component);
    // An owner-less data set belongs to its caller's std::unique_ptr, and one that is being
    // destroyed is on its way out already: freeing either here would free it twice.
    if (component->Owner() == nullptr || component->ComponentState().Contains(csDestroying))
      continue;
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
  if (AComponent != FStorage) RemoveFreeNotification(AComponent);
}

void TCustomWebDavDataSet::Notification(TComponent* AComponent, TOperation Operation) {
  if (Operation == opRemove) {
    if (AComponent == FStorage) FStorage = nullptr;
    const auto it = std::find(FConnectedItems.begin(), FConnectedItems.end(), AComponent);
    if (it != FConnectedItems.end()) FConnectedItems.erase(it);
  }
  TCustomClientDataSet::Notification(AComponent, Operation);
}

void TCustomWebDavDataSet::SetStorage(TCustomWebDavStorage* Value) {
  if (Value == FStorage) return;
  const bool connected =
      std::find(FConnectedItems.begin(), FConnectedItems.end(), FStorage) != FConnectedItems.end();
  if (FStorage != nullptr && !connected) RemoveFreeNotification(FStorage);
  FStorage = Value;
  if (FStorage != nullptr) FreeNotification(FStorage);
}

void TCustomWebDavDataSet::SetDefaultImageFormat(TWICImageFormat Value) {
  if (Value != wifPng && Value != wifJpeg && Value != wifGif)
    throw Exception("WebDavDataSet currently only supports PNG JPG And GIF Formats");
  FDefaultImageFormat = Value;
}

void TCustomWebDavDataSet::SetQueryComponent(TWDComponentType Value) {
  FQueryComponent = Value;
  FInternalvCard.reset();
  FinternalvCalendar.reset();
  Refresh();
}

TWexvCard* TCustomWebDavDataSet::vCard() {
  if (FQueryComponent != wdctCardDav) return nullptr;
  if (!FInternalvCard) FInternalvCard = MakeComponent<TWexvCard>();
  return FInternalvCard.get();
}

TWexvCalendar* TCustomWebDavDataSet::vCalendar() {
  if (FQueryComponent != wdctCalDav) return nullptr;
  if (!FinternalvCalendar) {
    FinternalvCalendar = MakeComponent<TWexvCalendar>();
    const TField* data = FindField("Data");
    const std::string text = data != nullptr ? data->AsString() : std::string();
    if (!text.empty()) {
      // The record's text is read as its item reads it: bytes that are not UTF-8 as U+FFFD.
      TWDStringStream stream;
      stream.WriteString(SanitizeUTF8(text));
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
  if (FStorage == nullptr) return;
  const bool wasActive = Active();
  TCustomClientDataSet::SetActive(Value);
  if (!DonotReEnter && Value && !wasActive) Refresh();
}

void TCustomWebDavDataSet::RecreateTable() {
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
  if (!Active()) return;
  RecreateTable();
  // The accounts are replaced only by a query read whole.
  if (FStorage != nullptr)
    FillWhole(NoSecretsHeld(), *FUsers, [this] { FStorage->QueryUsersAndFolder(FUsers.get()); });
  Fillitems();
}

void TCustomWebDavDataSet::Fillitems() {
  if (Active()) CheckBrowseMode();
  RecreateTable();
  SetLoading(true);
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
  if (!Active()) {
    SetLoading(false);
    return;
  }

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
    // Records go straight into the table where the data set allows it, their card or
    // calendar columns left to be read when first asked for: parsing every item's text at
    // once would cost most of the fill.
    const std::shared_ptr<TRecordColumns> direct = filler.DirectColumns();
    if (direct)
      SetDeferredFetch([direct](std::uint8_t Tag, std::vector<TFieldValue>& Values) {
        direct->Complete(Tag, Values);
      });
    bool first = true;
    for (TWebDavDataSetUser* user : *FUsers) {
      if (!user->Selected()) continue;
      for (TWebDavDataSetFolder* folder : *user->Folders()) {
        if (!folder->Selected()) continue;
        TWebDavDataSetItemCollection* items = folder->Items();
        for (TWebDavDataSetItem* item : *items) {
          const std::string path = user->Service + "\\" + folder->Service + "\\" + item->Referer;
          if (direct) {
            if (first) InternalInsert();  // what a new record starts from, as Append does
            first = false;
            AppendItemRecord(*item, path, *direct);
            continue;
          }
          Append();
          try {
            filler.Field(Col("Data"))->SetAsString(item->Data);
            filler.Field(Col("StoragePath"))->SetAsString(path);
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
  restore();
  SetLoading(false);
  LoadComponentData();
}

void TCustomWebDavDataSet::FillFields(TWebDavDataSetItem& Item) {
  TFiller filler(*this);
  FillFields(Item, filler);
}

void TCustomWebDavDataSet::FillFields(TWebDavDataSetItem& Item, TFiller& Filler) {
  // A card or calendar parsed only to fill the record is not kept with the item: a hundred
  // thousand of them would hold far more memory than the records, and the item parses its
  // text again should it be needed. One the item held before is left as it is.
  struct TDropParsed {
    TWebDavDataSetItem& Item;
    const bool Keep;
    ~TDropParsed() {
      if (!Keep) Item.DropParsed();
    }
  } const dropParsed{Item, Item.HasParsed()};
  WriteParsedColumns(Item, Filler, Filler.Zones());
  WriteItemColumns(Item, Filler);
}

void TCustomWebDavDataSet::AppendItemRecord(TWebDavDataSetItem& Item, const std::string& Path,
                                            TRecordColumns& Columns) {
  const TWDContentType kind = Item.WDContentType();
  // A card or calendar the item holds already may differ from its text: its columns are
  // read from it now.
  const bool now = kind == ctNone || Item.HasParsed();
  std::vector<TFieldValue> values(now ? Columns.Width() : Columns.ItemWidth());
  Columns.SetRecord(values);
  Columns.Text(Col("Data"), Item.Data);
  Columns.Text(Col("StoragePath"), Path);
  std::uint8_t deferred = 0;
  if (now)
    WriteParsedColumns(Item, Columns, Columns.Zones());
  else
    deferred = kind == ctvCard ? kDeferredCard : kDeferredCalendar;
  WriteItemColumns(Item, Columns);
  AppendRecord(std::move(values), deferred);
}

void TCustomWebDavDataSet::LoadComponentData() {
  const TField* data = FindField("Data");
  TWDStringStream stream;
  stream.WriteString(data != nullptr ? SanitizeUTF8(data->AsString()) : std::string());
  stream.SetPosition(0);
  if (FQueryComponent == wdctCalDav)
    vCalendar()->LoadFromStream(stream);
  else if (FQueryComponent == wdctCardDav)
    vCard()->LoadFromStream(stream);
  NotifyFields("");
}

int TCustomWebDavDataSet::MoveBy(int Distance) {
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
    if (auto* fieldDataSet = dynamic_cast<TCustomWebDavCollectionFieldDataSet*>(component))
      fieldDataSet->Notify(FieldName);
  }
}

void TCustomWebDavDataSet::SetLoading(bool Value) {
  FLoading = Value;
  if (!Value) TCustomClientDataSet::Loaded();
  for (const char* name : {"ETag", "DisplayText"})
    if (TField* field = FindField(name)) field->ReadOnly = !Value;
}

void TCustomWebDavDataSet::DataEvent(TDataEvent Event, const TDataEventInfo& Info) {
  if (!FLoading) TCustomClientDataSet::DataEvent(Event, Info);
}

}  // namespace nephora::webdav
