// The WebDAV data set: its columns, filling from a sync storage holding two accounts,
// browsing, the connected collection-field data sets and the data events it holds back.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "formats/CloudvCal.h"
#include "formats/CloudvCalRecords.h"
#include "formats/CloudvCard.h"
#include "formats/CloudvCardRecords.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/Streams.h"
#include "platform/objects/TypInfo.h"
#include "platform/system/Files.h"
#include "webdav/caldav/CloudCalDav.h"
#include "webdav/caldav/CloudCalDavCalendars.h"
#include "webdav/carddav/CloudCardDav.h"
#include "webdav/dataset/CloudWebDavDataSet.h"
#include "webdav/protocol/CloudWebDavConnected.h"
#include "webdav/storage/CloudWebDavStorage.h"
#include "webdav/tree/CloudWebDavDataSetTree.h"

namespace nephora::webdav {
namespace {

std::string DataSetFixture(const std::string& Name) {
  return ReadFileBytes(std::string(NEPHORA_TEST_DATA) + "/webdav-dataset/" + Name);
}

template <class TReader>
std::unique_ptr<TReader> ParseDataSetText(const std::string& Text) {
  auto reader = MakeComponent<TReader>();
  TWDStringStream stream;
  stream.WriteString(Text);
  stream.SetPosition(0);
  reader->LoadFromStream(stream);
  return reader;
}

// Records what the parent data set tells it.
class RecordingFieldDataSet : public TCustomWebDavCollectionFieldDataSet {
 public:
  using TCustomWebDavCollectionFieldDataSet::TCustomWebDavCollectionFieldDataSet;
  void Notify(const std::string& FieldName) override { Told.push_back(FieldName); }
  std::vector<std::string> Told;
};

// Records the state of the data set at each data event it hears of.
class DataSetStateLink : public TDataLink {
 public:
  std::vector<TDataSetState> States;

 protected:
  void DataEvent(TDataEvent Event, const TDataEventInfo& Info) override {
    if (DataSet() != nullptr) States.push_back(DataSet()->State());
    TDataLink::DataEvent(Event, Info);
  }
};

TEST(WebDavDataSetColumns, DefinitionsInOrder) {
  struct Column {
    const char* Name;
    TFieldType Type;
    int Size;
  } const columns[] = {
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
  };
  auto dataSet = MakeComponent<TWexWebDavDataSet>();
  TFieldDefs* defs = dataSet->FieldDefs();
  ASSERT_EQ(defs->Count(), static_cast<int>(std::size(columns)));
  for (int i = 0; i < defs->Count(); ++i) {
    SCOPED_TRACE(columns[i].Name);
    EXPECT_EQ(defs->Items(i)->Name, columns[i].Name);
    EXPECT_EQ(defs->Items(i)->DataType, columns[i].Type);
    EXPECT_EQ(defs->Items(i)->Size, columns[i].Size);
    EXPECT_FALSE(defs->Items(i)->Required());
  }
  for (const char* name : {"Href", "ETag", "DATA", "storagepath"})
    EXPECT_NE(defs->IndexOf(name), -1) << name;

  // A fresh data set: closed, no accounts, calendar mode, jpeg photos.
  EXPECT_FALSE(dataSet->Active());
  EXPECT_EQ(dataSet->Accounts()->Count(), 0);
  EXPECT_EQ(dataSet->QueryComponent(), wdctCalDav);
  EXPECT_EQ(dataSet->DefaultImageFormat(), wifJpeg);
  EXPECT_EQ(dataSet->InsertAction, iaChooseDefaultFolder);
  EXPECT_EQ(dataSet->Storage(), nullptr);
}

TEST(WebDavDataSetColumns, DefaultImageFormatTakesPngJpegGifOnly) {
  struct Case {
    TWICImageFormat Format;
    bool Accepted;
  } const cases[] = {{wifPng, true},   {wifGif, true},      {wifJpeg, true},  {wifBmp, false},
                     {wifTiff, false}, {wifWMPhoto, false}, {wifOther, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.Format));
    auto dataSet = MakeComponent<TWexWebDavDataSet>();
    dataSet->SetDefaultImageFormat(wifGif);
    if (c.Accepted) {
      dataSet->SetDefaultImageFormat(c.Format);
      EXPECT_EQ(dataSet->DefaultImageFormat(), c.Format);
      continue;
    }
    try {
      dataSet->SetDefaultImageFormat(c.Format);
      ADD_FAILURE() << "accepted";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), "WebDavDataSet currently only supports PNG JPG And GIF Formats");
    }
    EXPECT_EQ(dataSet->DefaultImageFormat(), wifGif);
  }
}

TEST(WebDavDataSetColumns, WithoutStorageNothingOpens) {
  auto dataSet = MakeComponent<TWexWebDavDataSet>();
  dataSet->Open();
  EXPECT_FALSE(dataSet->Active());
  dataSet->Refresh();
  dataSet->Fillitems();
  EXPECT_FALSE(dataSet->Active());
  EXPECT_EQ(dataSet->RecordCount(), 0);
}

TEST(WebDavDataSetColumns, ConnectedItemsAreKeptOnceAndFreedWithTheDataSet) {
  auto form = MakeComponent<TComponent>();
  auto* dataSet = CreateComponent<TWexWebDavDataSet>(form.get());
  auto* owned = CreateComponent<RecordingFieldDataSet>(form.get());
  auto unowned = MakeComponent<RecordingFieldDataSet>();
  auto* other = CreateComponent<TComponent>(form.get());
  dataSet->ConnectComponents(owned);
  dataSet->ConnectComponents(owned);
  dataSet->ConnectComponents(unowned.get());
  dataSet->ConnectComponents(other);
  EXPECT_EQ(dataSet->ConnectedItems(), (std::vector<TComponent*>{owned, unowned.get(), other}));
  dataSet->DisconnectComponents(other);
  EXPECT_EQ(dataSet->ConnectedItems(), (std::vector<TComponent*>{owned, unowned.get()}));

  // A connected data set freed first leaves the list.
  auto* early = CreateComponent<RecordingFieldDataSet>(form.get());
  dataSet->ConnectComponents(early);
  delete early;
  EXPECT_EQ(dataSet->ConnectedItems().size(), 2u);

  const int before = form->ComponentCount();
  delete dataSet;
  // The owned collection-field data set went with it; the unowned one is its holder's.
  EXPECT_EQ(form->ComponentCount(), before - 2);
  EXPECT_EQ(unowned->Told, std::vector<std::string>{});
}

TEST(WebDavDataSetColumns, PublishedProperties) {
  const TClass* wex = GetClass("TWexWebDavDataSet");
  std::vector<std::string> names;
  for (const TPropInfo* prop : wex->Properties()) names.push_back(prop->Name());
  const auto own = std::find(names.begin(), names.end(), "DefaultImageFormat");
  ASSERT_NE(own, names.end());
  // Its own four, then the client data set's properties and events.
  EXPECT_EQ(std::vector<std::string>(own, names.end()),
            (std::vector<std::string>{"DefaultImageFormat",
                                      "InsertAction",
                                      "QueryComponent",
                                      "Storage",
                                      "Active",
                                      "Aggregates",
                                      "AggregatesActive",
                                      "AutoCalcFields",
                                      "CommandText",
                                      "Constraints",
                                      "DisableStringTrim",
                                      "FileName",
                                      "Filter",
                                      "Filtered",
                                      "FilterOptions",
                                      "IndexDefs",
                                      "IndexFieldNames",
                                      "IndexName",
                                      "FetchOnDemand",
                                      "ObjectView",
                                      "Params",
                                      "ReadOnly",
                                      "BeforeOpen",
                                      "AfterOpen",
                                      "BeforeClose",
                                      "AfterClose",
                                      "BeforeInsert",
                                      "AfterInsert",
                                      "BeforeEdit",
                                      "AfterEdit",
                                      "BeforePost",
                                      "AfterPost",
                                      "BeforeCancel",
                                      "AfterCancel",
                                      "BeforeDelete",
                                      "AfterDelete",
                                      "BeforeScroll",
                                      "AfterScroll",
                                      "BeforeRefresh",
                                      "AfterRefresh",
                                      "OnCalcFields",
                                      "OnDeleteError",
                                      "OnEditError",
                                      "OnFilterRecord",
                                      "OnNewRecord",
                                      "OnPostError",
                                      "OnReconcileError",
                                      "BeforeApplyUpdates",
                                      "AfterApplyUpdates",
                                      "BeforeGetRecords",
                                      "AfterGetRecords",
                                      "BeforeRowRequest",
                                      "AfterRowRequest",
                                      "BeforeExecute",
                                      "AfterExecute",
                                      "BeforeGetParams",
                                      "AfterGetParams"}));

  auto dataSet = MakeComponent<TWexWebDavDataSet>();
  EXPECT_EQ(GetPropText(dataSet.get(), GetPropInfo(dataSet.get(), "DefaultImageFormat")),
            "wifJpeg");
  EXPECT_EQ(GetPropText(dataSet.get(), GetPropInfo(dataSet.get(), "QueryComponent")), "wdctCalDav");
  SetPropText(dataSet.get(), GetPropInfo(dataSet.get(), "InsertAction"), "iaChooseFolder");
  EXPECT_EQ(dataSet->InsertAction, iaChooseFolder);
  EXPECT_THROW(
      SetPropText(dataSet.get(), GetPropInfo(dataSet.get(), "DefaultImageFormat"), "wifTiff"),
      Exception);
  EXPECT_EQ(dataSet->DefaultImageFormat(), wifJpeg);
}

// A storage holding two accounts, alice and bob, each with calendars and an address book,
// filled through the storage's own operations.
class WebDavDataSetTest : public ::testing::Test {
 protected:
  WebDavDataSetTest() {
    TWebDavSyncStorageTarget* target = FStorage->StorageTargets()->Add();
    target->SupportedComponents = TWDComponentTypes{wdctCalDav, wdctCardDav};
    SaveCalendars("alice", {"/cal/alice/work/", "/cal/alice/personal/"});
    SaveCalendars("bob", {"/cal/bob/home/"});
    SaveAddressBook("alice", "/card/alice/contacts/");
    SaveAddressBook("bob", "/card/bob/book/");
    Store("alice", "CALDAV;/cal/alice/work/", "/cal/alice/work/meeting.ics", "meeting.ics");
    Store("alice", "CALDAV;/cal/alice/work/", "/cal/alice/work/empty.ics", "empty.ics");
    Store("alice", "CALDAV;/cal/alice/personal/", "/cal/alice/personal/lunch.ics", "lunch.ics");
    Store("bob", "CALDAV;/cal/bob/home/", "/cal/bob/home/lunch.ics", "lunch.ics");
    Store("alice", "CARDDAV;/card/alice/contacts/", "/card/alice/contacts/carol.vcf", "carol.vcf");
    Store("alice", "CARDDAV;/card/alice/contacts/", "/card/alice/contacts/dave.vcf", "dave.vcf");
    Store("bob", "CARDDAV;/card/bob/book/", "/card/bob/book/dave.vcf", "dave.vcf");
    FDataSet->SetStorage(FStorage.get());
  }

  void SaveCalendars(const std::string& User, const std::vector<std::string>& Hrefs) {
    auto dav = MakeComponent<TWexCalDav>();
    dav->SetUsername(User);
    dav->SetPrincipalPath("/principals/" + User + "/");
    for (const std::string& href : Hrefs) {
      TCalDavCalendar* calendar = dav->Calendars()->Add();
      calendar->Referer = href;
      calendar->DisplayText = href;
    }
    FStorage->SaveCalDav(dav.get());
  }
  void SaveAddressBook(const std::string& User, const std::string& Href) {
    auto dav = MakeComponent<TWexCardDav>();
    dav->SetUsername(User);
    dav->SetPrincipalPath("/principals/" + User + "/");
    TCardDavCard* book = dav->Cards()->Add();
    book->Referer = Href;
    book->SetAddressBook(true);
    FStorage->SaveCardDav(dav.get());
  }
  void Store(const std::string& User, const std::string& Folder, const std::string& Href,
             const std::string& FixtureName) {
    StoreText(User, Folder, Href, DataSetFixture(FixtureName));
  }
  void StoreText(const std::string& User, const std::string& Folder, const std::string& Href,
                 const std::string& Text) {
    TWebDavDataSetItem item;
    const bool card = Href.ends_with(".vcf");
    item.ComponentType = card ? wdctCardDav : wdctCalDav;
    item.Data = Text;
    item.Referer = Href;
    item.SetWDContentType(card ? ctvCard : ctvCalendar);
    item.CreationDateTime = 46000.5;
    item.ModifiedDateTIme = 46001.25;
    FStorage->InsertItem(Folder, User, &item);
  }

  std::string Column(const char* Name) const { return FDataSet->FieldByName(Name)->AsString(); }
  // Each column of the current record against its expected text.
  void ExpectColumns(const std::vector<std::pair<const char*, std::string>>& Expected) const {
    for (const auto& [name, value] : Expected) EXPECT_EQ(Column(name), value) << name;
  }
  std::vector<std::string> Paths() {
    std::vector<std::string> paths;
    for (FDataSet->First(); !FDataSet->Eof(); FDataSet->Next())
      paths.push_back(Column("StoragePath"));
    FDataSet->First();
    return paths;
  }

  std::unique_ptr<TWexWebDavStorage> FStorage = MakeComponent<TWexWebDavStorage>();
  std::unique_ptr<TWexWebDavDataSet> FDataSet = MakeComponent<TWexWebDavDataSet>();
};

TEST_F(WebDavDataSetTest, CalendarRecordsInAccountFolderItemOrder) {
  FDataSet->Open();
  ASSERT_TRUE(FDataSet->Active());
  ASSERT_EQ(FDataSet->Accounts()->Count(), 2);
  // The first record is current and parsed (before Paths moves the cursor).
  EXPECT_EQ(FDataSet->RecNo(), 1);
  ASSERT_NE(FDataSet->vCalendar(), nullptr);
  ASSERT_EQ(FDataSet->vCalendar()->vEvents()->Count(), 1);
  EXPECT_EQ(FDataSet->vCalendar()->vEvents()->Items(0)->Summary, "Team meeting");
  EXPECT_EQ(FDataSet->vCard(), nullptr);
  EXPECT_EQ(Paths(), (std::vector<std::string>{
                         "CALDAV;/principals/alice/\\CALDAV;/cal/alice/work/\\"
                         "/cal/alice/work/meeting.ics",
                         "CALDAV;/principals/alice/\\CALDAV;/cal/alice/work/\\"
                         "/cal/alice/work/empty.ics",
                         "CALDAV;/principals/alice/\\CALDAV;/cal/alice/personal/\\"
                         "/cal/alice/personal/lunch.ics",
                         "CALDAV;/principals/bob/\\CALDAV;/cal/bob/home/\\/cal/bob/home/lunch.ics",
                     }));

  const std::string meeting = DataSetFixture("meeting.ics");
  const auto expected = ParseDataSetText<TWexvCalendar>(meeting);
  const TvEvent& event = *expected->vEvents()->Items(0);
  ExpectColumns({
      {"Data", meeting},
      {"HRef", "/cal/alice/work/meeting.ics"},
      {"Etag", ""},
      {"ContentType", "text/calendar; charset=utf-8"},
      {"ItemState", ""},
  });
  EXPECT_DOUBLE_EQ(FDataSet->FieldByName("CreationDateTime")->AsDateTime(), 46000.5);
  EXPECT_DOUBLE_EQ(FDataSet->FieldByName("ModifiedDateTime")->AsDateTime(), 46001.25);
  EXPECT_NE(Column("DisplayText").find("Team meeting"), std::string::npos);
  EXPECT_DOUBLE_EQ(FDataSet->FieldByName("VCalendar_StartDateTime")->AsDateTime(), event.DTStart);
  EXPECT_DOUBLE_EQ(FDataSet->FieldByName("VCalendar_EndDateTime")->AsDateTime(), event.DTEnd);
  ExpectColumns({
      {"VCalendar_Summary", "Team meeting"},
      {"VCalendar_Location", "Room 4"},
      {"VCalendar_Description", "Agenda\r\nMinutes\r\n"},
      {"VCalendar_Url", "https://example.org/meeting"},
      {"VCalendar_Priority", "3"},
      {"VCalendar_Status", "confirmed"},
      {"VCalendar_Classification", "private"},
      {"VCalendar_Category", std::to_string(EventCategoriesToBits(event.Categories))},
      {"VCalendar_Recurrency", event.Recurrency},
      {"VCalendar_TimeZone", event.vTimeZone()->ToXml()},
  });
  EXPECT_NE(Column("VCalendar_Category"), "0");
  EXPECT_TRUE(FDataSet->FieldByName("VCard_FirstName")->IsNull());

  // A calendar without an event: the item columns only, no caption.
  FDataSet->Next();
  EXPECT_EQ(Column("DisplayText"), "");
  EXPECT_EQ(Column("HRef"), "/cal/alice/work/empty.ics");
  EXPECT_TRUE(FDataSet->FieldByName("VCalendar_Summary")->IsNull());
  EXPECT_TRUE(FDataSet->FieldByName("VCalendar_TimeZone")->IsNull());

  // Calendar mode shows the event columns and hides the card columns.
  for (int i = 0; i < FDataSet->FieldCount(); ++i) {
    const TField* field = FDataSet->Fields()->Fields(i);
    const bool card = field->FieldName() == "Photo" || field->FieldName().starts_with("VCard_");
    EXPECT_EQ(field->Visible(), !card) << field->FieldName();
  }
}

// Records whose events have zones that differ in one value only, or no zone, each show
// their own event's zone.
TEST_F(WebDavDataSetTest, TimeZoneColumnIsEachRecordsOwnZone) {
  const auto calendar = [](const std::string& standardStart) {
    std::string zone;
    if (!standardStart.empty())
      zone =
          "BEGIN:VTIMEZONE\r\nTZID:Europe/Berlin\r\nBEGIN:DAYLIGHT\r\nTZOFFSETFROM:+0100\r\n"
          "TZOFFSETTO:+0200\r\nTZNAME:CEST\r\nDTSTART:19810329T020000\r\nEND:DAYLIGHT\r\n"
          "BEGIN:STANDARD\r\nTZOFFSETFROM:+0200\r\nTZOFFSETTO:+0100\r\nTZNAME:CET\r\nDTSTART:" +
          standardStart + "\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n";
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n" + zone +
           "BEGIN:VEVENT\r\nUID:z\r\nSUMMARY:Zoned\r\nDTSTART:20240301T090000Z\r\n"
           "END:VEVENT\r\nEND:VCALENDAR\r\n";
  };
  const std::vector<std::string> texts = {calendar("19961027T030000"), calendar(""),
                                          calendar("19801028T030000"), calendar("19961027T030000")};
  for (std::size_t i = 0; i < texts.size(); ++i)
    StoreText("bob", "CALDAV;/cal/bob/home/", "/cal/bob/home/z" + std::to_string(i) + ".ics",
              texts[i]);
  FDataSet->Open();
  std::vector<std::string> zones;
  for (FDataSet->First(); !FDataSet->Eof(); FDataSet->Next()) {
    if (Column("HRef").find("/z") == std::string::npos) continue;
    const auto parsed = ParseDataSetText<TWexvCalendar>(Column("Data"));
    EXPECT_EQ(Column("VCalendar_TimeZone"), parsed->vEvents()->Items(0)->vTimeZone()->ToXml());
    zones.push_back(Column("VCalendar_TimeZone"));
  }
  ASSERT_EQ(zones.size(), texts.size());
  EXPECT_NE(zones[0], zones[1]);
  EXPECT_NE(zones[0], zones[2]);
  EXPECT_EQ(zones[0], zones[3]);
  EXPECT_EQ(zones[1], TvTimeZone().ToXml());
}

// The card and calendar columns are read from an item's text when a record is first read;
// they are the values the fields would have stored had every record been filled through them
// (which a new-record handler asks for), in both modes, and whatever reads them first.
TEST_F(WebDavDataSetTest, ColumnsReadLaterEqualThoseFilledThroughTheFields) {
  const std::string zone =
      "BEGIN:VTIMEZONE\r\nTZID:Europe/Berlin\r\nBEGIN:STANDARD\r\nTZOFFSETFROM:+0200\r\n"
      "TZOFFSETTO:+0100\r\nTZNAME:CET\r\nDTSTART:19961027T030000\r\nEND:STANDARD\r\n"
      "END:VTIMEZONE\r\n";
  const auto event = [&](const std::string& Summary, bool Zoned) {
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n" + (Zoned ? zone : std::string()) +
           "BEGIN:VEVENT\r\nUID:u\r\nSUMMARY:" + Summary +
           "\r\nDTSTART;TZID=Europe/Berlin:20240301T090000\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
  };
  StoreText("bob", "CALDAV;/cal/bob/home/", "/cal/bob/home/z1.ics", event("Zoned", true));
  StoreText("bob", "CALDAV;/cal/bob/home/", "/cal/bob/home/z2.ics", event("Zoned again", true));
  StoreText("bob", "CALDAV;/cal/bob/home/", "/cal/bob/home/pad.ics", event("Padded   ", false));
  StoreText("bob", "CALDAV;/cal/bob/home/", "/cal/bob/home/cafe.ics", event("Caf\u00e9", false));
  {
    // A string column keeps no trailing blanks.
    TWebDavDataSetItem padded;
    padded.ComponentType = wdctCalDav;
    padded.Data = event("Content type with blanks", false);
    padded.Referer = "/cal/bob/home/padded.ics";
    padded.ContentType = "text/calendar; charset=utf-8  ";
    FStorage->InsertItem("CALDAV;/cal/bob/home/", "bob", &padded);
  }
  StoreText("bob", "CARDDAV;/card/bob/book/", "/card/bob/book/rene.vcf",
            "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ren\u00e9 \r\nEND:VCARD\r\n");
  // Bytes that are not UTF-8 read as U+FFFD, also when the record is browsed onto.
  StoreText("bob", "CALDAV;/cal/bob/home/", "/cal/bob/home/latin1.ics", event("Caf\xE9", false));
  StoreText("bob", "CARDDAV;/card/bob/book/", "/card/bob/book/latin1.vcf",
            "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ren\xE9\r\nEND:VCARD\r\n");

  auto throughFields = MakeComponent<TWexWebDavDataSet>();
  throughFields->OnNewRecord = [](TDataSet*) {};
  throughFields->SetStorage(FStorage.get());
  const auto records = [](TWexWebDavDataSet& DataSet) {
    std::vector<std::vector<TFieldValue>> rows;
    for (DataSet.First(); !DataSet.Eof(); DataSet.Next()) {
      rows.emplace_back();
      for (int i = 0; i < DataSet.FieldCount(); ++i)
        rows.back().push_back(DataSet.Fields()->Fields(i)->Value());
    }
    return rows;
  };
  for (const TWDComponentType mode : {wdctCalDav, wdctCardDav}) {
    SCOPED_TRACE(mode == wdctCalDav ? "calendars" : "cards");
    FDataSet->Open();
    throughFields->Open();
    FDataSet->SetQueryComponent(mode);
    throughFields->SetQueryComponent(mode);
    // A search over a column that is read later finds its record before any was shown.
    ASSERT_TRUE(FDataSet->Locate(mode == wdctCalDav ? "VCalendar_Summary" : "VCard_FullName",
                                 {mode == wdctCalDav ? "Padded" : "Dave Dane"}));
    const auto expected = records(*throughFields);
    const auto got = records(*FDataSet);
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t row = 0; row < got.size(); ++row)
      for (std::size_t column = 0; column < got[row].size(); ++column)
        EXPECT_TRUE(got[row][column] == expected[row][column])
            << "record " << row << ", column "
            << FDataSet->Fields()->Fields(static_cast<int>(column))->FieldName();
    FDataSet->Close();
    throughFields->Close();
  }
}

TEST_F(WebDavDataSetTest, DisplayTextAndEtagAreReadOnly) {
  FDataSet->Open();
  FDataSet->Edit();
  for (const char* name : {"DisplayText", "ETag"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(FDataSet->FieldByName(name)->ReadOnly);
    EXPECT_THROW(FDataSet->FieldByName(name)->SetAsString("changed"), EDatabaseError);
  }
  EXPECT_FALSE(FDataSet->FieldByName("VCalendar_Location")->ReadOnly);
  FDataSet->Cancel();
}

TEST_F(WebDavDataSetTest, CardModeReloadsFromTheStorage) {
  FDataSet->Open();
  FDataSet->SetQueryComponent(wdctCardDav);
  ASSERT_EQ(FDataSet->Accounts()->Count(), 2);
  EXPECT_EQ(FDataSet->vCalendar(), nullptr);
  ASSERT_NE(FDataSet->vCard(), nullptr);
  ASSERT_EQ(FDataSet->vCard()->vContacts()->Count(), 1);
  EXPECT_EQ(FDataSet->vCard()->vContacts()->Items(0)->FirstName, "Carol");
  EXPECT_EQ(Paths(), (std::vector<std::string>{
                         "CARDDAV;/principals/alice/\\CARDDAV;/card/alice/contacts/\\"
                         "/card/alice/contacts/carol.vcf",
                         "CARDDAV;/principals/alice/\\CARDDAV;/card/alice/contacts/\\"
                         "/card/alice/contacts/dave.vcf",
                         "CARDDAV;/principals/bob/\\CARDDAV;/card/bob/book/\\"
                         "/card/bob/book/dave.vcf",
                     }));

  const auto expected = ParseDataSetText<TWexvCard>(DataSetFixture("carol.vcf"));
  const TvContact& carol = *expected->vContacts()->Items(0);
  ExpectColumns({
      {"VCard_FirstName", "Carol"},
      {"VCard_LastName", "Carter"},
      {"VCard_FullName", "Carol Carter"},
      {"VCard_Nickname", "Caz"},
      {"VCard_Nameprefix", "Dr."},
      {"VCard_Namesuffix", "PhD"},
      {"VCard_Company", "Acme"},
      {"VCard_JobTitle", "Engineer"},
      {"VCard_Profession", carol.Profession},
      {"VCard_Note", "First line\r\nSecond line\r\n"},
      {"VCard_Source", "https://dav.example.org/carol.vcf"},
      {"VCard_WebSiteUrl", "https://carol.example.org/"},
      {"VCard_Categories", "Friends\r\nWork\r\n"},
  });
  EXPECT_DOUBLE_EQ(FDataSet->FieldByName("VCard_Birthday")->AsDateTime(), carol.BirthDay);
  EXPECT_EQ(Column("VCard_Address"), carol.Addresses()->ToXml());
  EXPECT_EQ(Column("VCard_Phone"), carol.PhoneNumbers()->ToXml());
  EXPECT_EQ(Column("VCard_Email"), carol.Emails()->ToXml());
  EXPECT_NE(Column("VCard_Email").find("carol@example.org"), std::string::npos);
  EXPECT_EQ(Column("Photo"), DataSetFixture("photo.png"));
  EXPECT_TRUE(FDataSet->FieldByName("VCalendar_Summary")->IsNull());

  // No picture, no photo bytes.
  FDataSet->Next();
  EXPECT_EQ(Column("VCard_FullName"), "Dave Dane");
  EXPECT_TRUE(FDataSet->FieldByName("Photo")->IsNull());

  for (const char* name : {"Photo", "VCard_Email", "VCalendar_Summary", "DisplayText"}) {
    const bool card = std::string(name) == "Photo" || std::string(name).starts_with("VCard_");
    EXPECT_EQ(FDataSet->FieldByName(name)->Visible(), card || std::string(name) == "DisplayText")
        << name;
  }
}

TEST_F(WebDavDataSetTest, ApplySelectedRefillsWithoutAskingTheStorage) {
  FDataSet->Open();
  FDataSet->Accounts()->Items(0)->Folders()->Items(1)->TempSel = false;  // alice's personal
  FDataSet->Accounts()->Items(1)->TempSel = false;                       // bob
  SaveCalendars("carol", {"/cal/carol/main/"});  // the storage changes meanwhile
  Store("carol", "CALDAV;/cal/carol/main/", "/cal/carol/main/lunch.ics", "lunch.ics");

  FDataSet->Accounts()->ApplySelected();
  EXPECT_EQ(FDataSet->Accounts()->Count(), 2);
  const std::vector<std::string> paths = Paths();
  ASSERT_EQ(paths.size(), 2u);
  EXPECT_TRUE(paths[0].ends_with("meeting.ics"));
  EXPECT_TRUE(paths[1].ends_with("empty.ics"));

  // Refresh asks the storage again: the new account comes, selections start over.
  FDataSet->Refresh();
  EXPECT_EQ(FDataSet->Accounts()->Count(), 3);
  EXPECT_EQ(FDataSet->RecordCount(), 5);
}

TEST_F(WebDavDataSetTest, MoveByParsesAndTellsConnectedDataSets) {
  auto recorder = MakeComponent<RecordingFieldDataSet>();
  FDataSet->ConnectComponents(recorder.get());
  FDataSet->Open();
  EXPECT_EQ(recorder->Told.back(), "");
  recorder->Told.clear();

  EXPECT_EQ(FDataSet->MoveBy(2), 2);
  EXPECT_EQ(recorder->Told, (std::vector<std::string>{"##MODIFIED", "", ""}));
  EXPECT_EQ(FDataSet->vCalendar()->vEvents()->Items(0)->Summary, "Lunch");
  EXPECT_EQ(FDataSet->MoveBy(-1), -1);
  EXPECT_EQ(FDataSet->vCalendar()->vEvents()->Count(), 0);  // the calendar without events

  recorder->Told.clear();
  FDataSet->Refresh();
  ASSERT_FALSE(recorder->Told.empty());
  EXPECT_EQ(recorder->Told.back(), "");
  EXPECT_EQ(FDataSet->vCalendar()->vEvents()->Items(0)->Summary, "Team meeting");
  FDataSet->DisconnectComponents(recorder.get());
}

TEST_F(WebDavDataSetTest, ControlsHearNothingWhileTheDataSetFills) {
  auto source = MakeComponent<TDataSource>();
  source->SetDataSet(FDataSet.get());
  DataSetStateLink link;
  link.SetDataSource(source.get());
  FDataSet->Open();
  FDataSet->Refresh();
  EXPECT_FALSE(link.States.empty());  // the close, the open and the move to the first record
  for (TDataSetState state : link.States) EXPECT_NE(state, dsInsert);
  link.States.clear();
  FDataSet->Next();
  EXPECT_FALSE(link.States.empty());
}

TEST_F(WebDavDataSetTest, AFailedFillRestoresHandlersAndEndsLoading) {
  int scrolls = 0;
  const TDataSetNotifyEvent scrolled = [&](TDataSet*) { ++scrolls; };
  FDataSet->AfterScroll = scrolled;
  FDataSet->BeforePost = [](TDataSet*) { throw std::logic_error("no posts while filling"); };
  const TDataSetNotifyEvent beforePost = FDataSet->BeforePost;
  FDataSet->Open();
  ASSERT_EQ(FDataSet->RecordCount(), 4);

  // Bob's calendar cannot be read: the records before it stay, the error passes on.
  FStorage->StorageTargets()->Items(0)->OnDataSetQueryItems =
      [](TObject*, const std::string& Service, const std::string&, TWebDavDataSetItemCollection*,
         bool&) {
        if (Service == "CALDAV;/cal/bob/home/") throw Exception("store unreadable");
      };
  EXPECT_THROW(FDataSet->Refresh(), Exception);
  EXPECT_EQ(FDataSet->RecordCount(), 3);
  EXPECT_TRUE(FDataSet->AfterScroll == scrolled);
  EXPECT_TRUE(FDataSet->BeforePost == beforePost);
  EXPECT_TRUE(FDataSet->FieldByName("DisplayText")->ReadOnly);  // loading ended
  EXPECT_EQ(FDataSet->RecNo(), 1);
  scrolls = 0;
  FDataSet->Next();
  EXPECT_EQ(scrolls, 1);
}

TEST_F(WebDavDataSetTest, StorageClearedWhenFreed) {
  FDataSet->Open();
  FStorage.reset();
  EXPECT_EQ(FDataSet->Storage(), nullptr);
  // Nothing to ask: the records are rebuilt from the accounts and items already read.
  FDataSet->Refresh();
  EXPECT_TRUE(FDataSet->Active());
  EXPECT_EQ(FDataSet->RecordCount(), 4);
}

}  // namespace
}  // namespace nephora::webdav
