// The write side of the WebDAV data set: column changes go into the parsed event or contact
// at once; a post writes the record as iCalendar or vCard text into its item, marks the item
// and hands it to the storage; a delete marks the item "DELETED". Nothing reaches a server
// here: the storage's synchroniser carries the changes later.

#include <algorithm>
#include <cmath>
#include <memory>

#include "formats/CloudvCal.h"
#include "formats/CloudvCalRecords.h"
#include "formats/CloudvCard.h"
#include "formats/CloudvCardRecords.h"
#include "platform/objects/Streams.h"
#include "platform/objects/SysUtils.h"
#include "webdav/caldav/CloudCalDavItems.h"
#include "webdav/carddav/CloudCardDavItems.h"
#include "webdav/dataset/CloudWebDavDataSet.h"
#include "webdav/protocol/CloudWebDavBase.h"
#include "webdav/protocol/CloudWebDavConnected.h"
#include "webdav/storage/CloudWebDavStorage.h"
#include "webdav/tree/CloudWebDavDataSetTree.h"

namespace nephora::webdav {
namespace {

// The event and contact columns whose change is written into the parsed object at once.
// The remaining columns ("VCalendar_Category", "VCalendar_Classification", the XML
// columns, "Photo") are taken at post or not at all.
struct TEventWriteBack {
  const char* Name;
  void (*Set)(TvEvent& Event, const TField& Field);
};

const TEventWriteBack kEventWriteBacks[] = {
    {"VCalendar_Summary", [](TvEvent& E, const TField& F) { E.Summary = F.AsString(); }},
    {"VCalendar_AlarmMessage", [](TvEvent& E, const TField& F) { E.AlarmMessage = F.AsString(); }},
    {"VCalendar_EndDateTime", [](TvEvent& E, const TField& F) { E.DTEnd = F.AsDateTime(); }},
    {"VCalendar_StartDateTime", [](TvEvent& E, const TField& F) { E.DTStart = F.AsDateTime(); }},
    {"VCalendar_Priority", [](TvEvent& E, const TField& F) { E.Priority = F.AsInteger(); }},
    {"VCalendar_Recurrency", [](TvEvent& E, const TField& F) { E.Recurrency = F.AsString(); }},
    {"VCalendar_Status",
     [](TvEvent& E, const TField& F) { E.Status = StringToEventStatus(F.AsString()); }},
    {"VCalendar_Description",
     [](TvEvent& E, const TField& F) { E.Description()->SetText(F.AsString()); }},
    {"VCalendar_Location", [](TvEvent& E, const TField& F) { E.Location = F.AsString(); }},
    {"VCalendar_Url", [](TvEvent& E, const TField& F) { E.URL = F.AsString(); }},
};

struct TContactWriteBack {
  const char* Name;
  void (*Set)(TvContact& Contact, const TField& Field);
};

const TContactWriteBack kContactWriteBacks[] = {
    {"VCard_FirstName", [](TvContact& C, const TField& F) { C.FirstName = F.AsString(); }},
    {"VCard_LastName", [](TvContact& C, const TField& F) { C.LastName = F.AsString(); }},
    {"VCard_FullName", [](TvContact& C, const TField& F) { C.FullName = F.AsString(); }},
    {"VCard_Nickname", [](TvContact& C, const TField& F) { C.NickName = F.AsString(); }},
    {"VCard_Nameprefix", [](TvContact& C, const TField& F) { C.NamePrefix = F.AsString(); }},
    {"VCard_Namesuffix", [](TvContact& C, const TField& F) { C.NameSuffix = F.AsString(); }},
    {"VCard_Company", [](TvContact& C, const TField& F) { C.Company = F.AsString(); }},
    {"VCard_JobTitle", [](TvContact& C, const TField& F) { C.JobTitle = F.AsString(); }},
    {"VCard_Note", [](TvContact& C, const TField& F) { C.Note()->SetText(F.AsString()); }},
    {"VCard_Source", [](TvContact& C, const TField& F) { C.Source = F.AsString(); }},
    {"VCard_WebSiteUrl", [](TvContact& C, const TField& F) { C.WebsiteURL = F.AsString(); }},
    {"VCard_Categories",
     [](TvContact& C, const TField& F) { C.Categories()->SetText(F.AsString()); }},
    {"VCard_Profession", [](TvContact& C, const TField& F) { C.Profession = F.AsString(); }},
    {"VCard_Birthday", [](TvContact& C, const TField& F) { C.BirthDay = F.AsDateTime(); }},
    {"VCard_PhotoUrl", [](TvContact& C, const TField& F) { C.PhotoURL = F.AsString(); }},
};

constexpr const char* kCalendarContentType = "text/calendar; charset=utf-8";
constexpr const char* kCardContentType = "text/vcard; charset=utf-8";
// Photo blobs this short hold no picture worth decoding; they are left as they are.
constexpr std::int64_t kSmallestPhoto = 44;
constexpr int kLongestPhotoSide = 128;

TvEvent& FirstEventOf(TWexvCalendar& Calendar) {
  TvEventCollection* events = Calendar.vEvents();
  return events->Count() == 0 ? *events->Add() : *events->Items(0);
}

TvContact& FirstContactOf(TWexvCard& Card) {
  TvContactsCollection* contacts = Card.vContacts();
  return contacts->Count() == 0 ? *contacts->Add() : *contacts->Items(0);
}

// The folder that holds Item and that folder's account; both exist for an item of the tree.
TWebDavDataSetFolder& FolderOfItem(const TWebDavDataSetItem& Item) {
  auto* items = static_cast<TWebDavDataSetItemCollection*>(Item.Collection());
  return *items->Folder();
}

std::unique_ptr<TGraphic> GraphicOfFormat(TWICImageFormat Format) {
  switch (Format) {
    case wifPng:
      return std::make_unique<TPngImage>();
    case wifGif:
      return std::make_unique<TGIFImage>();
    default:
      return std::make_unique<TJPEGImage>();
  }
}

// The photo's size once its longer side is at most 128 pixels, the aspect ratio kept.
TPoint PhotoTargetSize(int Width, int Height) {
  // Round to the nearest integer, halves to even (the default rounding mode); a sliver of a
  // picture keeps one pixel rather than none.
  const auto round = [](double Value) {
    return std::max(1, static_cast<int>(std::nearbyint(Value)));
  };
  if (Width > Height) {
    const int w = Width <= kLongestPhotoSide ? Width : kLongestPhotoSide;
    return {w, round(static_cast<double>(w) * Height / Width)};
  }
  const int h = Height <= kLongestPhotoSide ? Height : kLongestPhotoSide;
  return {round(static_cast<double>(h) * Width / Height), h};
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Column changes

void TCustomWebDavDataSet::SetFieldData(TField* Field, const TFieldValue& Value) {
  TCustomClientDataSet::SetFieldData(Field, Value);
  if (!FLoading && Field->FieldName() == "Photo") FPhotoChanged = true;
  SetDavValues(Field);
}

void TCustomWebDavDataSet::SetDavValues(TField* Field) {
  if (FLoading || Field == nullptr) return;
  const std::string& name = Field->FieldName();
  if (FQueryComponent == wdctCalDav) {
    TvEvent& event = FirstEventOf(*vCalendar());
    for (const TEventWriteBack& column : kEventWriteBacks)
      if (name == column.Name) {
        column.Set(event, *Field);
        break;
      }
  } else if (FQueryComponent == wdctCardDav) {
    TvContact& contact = FirstContactOf(*vCard());
    for (const TContactWriteBack& column : kContactWriteBacks)
      if (name == column.Name) {
        column.Set(contact, *Field);
        break;
      }
  }
  NotifyFields(name);
}

// ---------------------------------------------------------------------------------------------
// The record into the parsed object and the item

void TCustomWebDavDataSet::LoadFieldData() {
  const auto text = [this](const char* Name) { return FieldByName(Name)->AsString(); };
  if (FQueryComponent == wdctCalDav) {
    TvEvent& event = FirstEventOf(*vCalendar());
    event.vTimeZone()->LoadFromXml(text("VCalendar_TimeZone"));
    event.Description()->SetText(text("VCalendar_Description"));
  } else if (FQueryComponent == wdctCardDav) {
    TvContact& contact = FirstContactOf(*vCard());
    // A photo left as it was filled is kept byte for byte: re-encoding it at every post would
    // cost quality each time.
    if (FPhotoChanged) LoadPhoto(contact);
    contact.Note()->SetText(text("VCard_Note"));
    contact.Addresses()->LoadFromXml(text("VCard_Address"));
    contact.Emails()->LoadFromXml(text("VCard_Email"));
    contact.PhoneNumbers()->LoadFromXml(text("VCard_Phone"));
  }
}

void TCustomWebDavDataSet::LoadPhoto(TvContact& Contact) {
  auto* blob = static_cast<TBlobField*>(FieldByName("Photo"));
  TMemoryStream bytes;
  blob->SaveToStream(bytes);
  if (bytes.Size() <= kSmallestPhoto) return;
  bytes.SetPosition(0);
  // The imaging class refuses damaged data, formats it cannot read and declared sizes beyond
  // its limits before it takes pixel memory.
  TWICImage image;
  image.LoadFromStream(bytes);
  const TPoint size = PhotoTargetSize(image.Width(), image.Height());
  TBitmap bitmap(size.X, size.Y);
  bitmap.Canvas().StretchDraw({0, 0, size.X, size.Y}, image);
  image.Assign(&bitmap);
  image.SetImageFormat(FDefaultImageFormat);
  TMemoryStream encoded;
  image.SaveToStream(encoded);
  // Handed over as a graphic of its own format, so that the contact's PhotoType follows it.
  std::unique_ptr<TGraphic> graphic = GraphicOfFormat(FDefaultImageFormat);
  graphic->SetBytes(std::string_view(encoded.Memory(), static_cast<std::size_t>(encoded.Size())));
  TPicture picture;
  picture.SetGraphic(graphic.get());
  Contact.SetPhoto(&picture);
  TMemoryStream written;
  Contact.Photo()->SaveToStream(written);
  written.SetPosition(0);
  blob->LoadFromStream(written);
}

void TCustomWebDavDataSet::InternalSaveToStream() {
  // With wdctWebDav there is nothing to write: the record and its item keep their text.
  if (FQueryComponent != wdctCalDav && FQueryComponent != wdctCardDav) return;
  TWDStringStream stream;
  if (FQueryComponent == wdctCalDav) {
    for (TvEvent* event : *vCalendar()->vEvents())
      if (event->UID.empty()) event->UID = NewCalDavIdentifier();
    vCalendar()->SaveToStream(stream);
  } else {
    for (TvContact* contact : *vCard()->vContacts())
      if (contact->ID.empty()) contact->ID = NewCalDavIdentifier();
    vCard()->SaveToStream(stream);
  }
  // Only a text written whole replaces the record's and the item's: a writer failure has
  // passed on above and leaves both as they were.
  const std::string text = stream.DataString();
  FieldByName("Data")->SetAsString(text);
  if (TWebDavDataSetItem* item = FUsers->FindItemByPath(FieldByName("StoragePath")->AsString())) {
    item->DropParsed();
    item->Data = text;
    FieldByName("DisplayText")->SetAsString(item->DisplayText());
  }
}

// ---------------------------------------------------------------------------------------------
// Insert, edit, post, delete

void TCustomWebDavDataSet::InternalInsert() {
  if (FQueryComponent == wdctCalDav)
    FinternalvCalendar.reset();
  else if (FQueryComponent == wdctCardDav)
    FInternalvCard.reset();
  FPhotoChanged = false;
  TCustomClientDataSet::InternalInsert();
}

void TCustomWebDavDataSet::InternalEdit() {
  TCustomClientDataSet::InternalEdit();
  FPhotoChanged = false;
}

void TCustomWebDavDataSet::InternalPost() {
  if (FLoading || (State() != dsEdit && State() != dsInsert))
    return TCustomClientDataSet::InternalPost();
  // The connected data sets write their rows back into the XML columns before these are read.
  NotifyFields("##MODIFIED");
  SetLoading(true);
  try {
    if (State() == dsEdit) {
      PostEditedRecord();
    } else if (!PostNewRecord()) {
      SetLoading(false);
      return;
    }
  } catch (...) {
    SetLoading(false);
    throw;
  }
  SetLoading(false);
  TCustomClientDataSet::InternalPost();
}

void TCustomWebDavDataSet::PostEditedRecord() {
  const std::string path = FieldByName("StoragePath")->AsString();
  TWebDavDataSetItem* item = FUsers->FindItemByPath(path);
  // A path that names no item (changed by the application, say) must not mark another one.
  if (item == nullptr) throw Exception("Invalid Path " + path);
  LoadFieldData();
  InternalSaveToStream();
  item->ItemState = "UPDATED";
  item->Data = FieldByName("Data")->AsString();
  FillFields(*item);
  TWebDavDataSetFolder& folder = FolderOfItem(*item);
  if (FStorage != nullptr) FStorage->UpdateItem(folder.Service, folder.User()->Username, item);
}

bool TCustomWebDavDataSet::PostNewRecord() {
  TField* storagePath = FieldByName("StoragePath");
  TField* href = FieldByName("HRef");
  std::string path;
  if (InsertAction == iaChooseFolder)
    path = SelectFolder("");  // the dialog preselects the first folder
  else
    path = FUsers->FindFolderByPath(storagePath->AsString())->Path();
  TWebDavDataSetFolder* folder = Trim(path).empty() ? nullptr : FUsers->FindFolderByPath(path);
  if (folder == nullptr) throw Exception("Invalid Folder " + path);
  // With wdctWebDav nothing would be written: the insert is cancelled.
  if (FQueryComponent != wdctCalDav && FQueryComponent != wdctCardDav) {
    Cancel();
    return false;
  }

  const bool calendar = FQueryComponent == wdctCalDav;
  const std::string fileName =
      calendar ? NewCalDavIdentifier() + ".ics" : LowerCase(internal::NewCardDavID() + ".vcf");
  TWebDavDataSetItemCollection* items = folder->Items();
  TWebDavDataSetItem* item = items->Add();
  item->ComponentType = FQueryComponent;
  item->ContentType = calendar ? kCalendarContentType : kCardContentType;
  item->Referer = TWebDavBase::MergeUrlPath(folder->Referer, fileName);
  // A failed or cancelled insert takes its item out of the folder again and gives the record
  // back its keys, so that the next post starts afresh.
  const TFieldValue oldPath = storagePath->Value(), oldHref = href->Value();
  const auto withdraw = [&] {
    items->Delete(item->Index());
    storagePath->SetValue(oldPath);
    href->SetValue(oldHref);
  };
  try {
    storagePath->SetAsString(folder->Path() + "\\" + item->Referer);
    href->SetAsString(item->Referer);
    LoadFieldData();
    InternalSaveToStream();
    item->Data = FieldByName("Data")->AsString();
  } catch (...) {
    withdraw();
    throw;
  }
  if (Trim(item->Data).empty()) {
    withdraw();
    Cancel();
    return false;
  }
  item->ItemState = "INSERTED";
  FillFields(*item);
  if (FStorage != nullptr) FStorage->InsertItem(folder->Service, folder->User()->Username, item);
  return true;
}

void TCustomWebDavDataSet::InternalDelete() {
  if (!FLoading) {
    const std::string path = FieldByName("StoragePath")->AsString();
    TWebDavDataSetItem* item = FUsers->FindItemByPath(path);
    if (item == nullptr) throw Exception("Invalid Path " + path);
    item->ItemState = "DELETED";
    TWebDavDataSetFolder& folder = FolderOfItem(*item);
    if (FStorage != nullptr) FStorage->DeleteItem(folder.Service, folder.User()->Username, item);
  }
  TCustomClientDataSet::InternalDelete();
}

}  // namespace nephora::webdav
