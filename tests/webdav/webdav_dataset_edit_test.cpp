// Editing the WebDAV data set over an in-memory storage: column changes reaching the parsed
// event or contact, posts of edited and new records, deletes, contact photos, and the failures
// that must leave the record, its item and the storage as they were.

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "formats/CloudvCal.h"
#include "formats/CloudvCalRecords.h"
#include "formats/CloudvCard.h"
#include "formats/CloudvCardRecords.h"
#include "platform/drawing/Images.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/Streams.h"
#include "platform/system/Environment.h"
#include "platform/system/Files.h"
#include "platform/system/Threads.h"
#include "platform/ui/Forms.h"
#include "platform/ui/TreeView.h"
#include "support/DavPeerSuite.h"
#include "support/ModalWatchdog.h"
#include "support/TempFolder.h"
#include "webdav/caldav/CloudCalDav.h"
#include "webdav/caldav/CloudCalDavCalendars.h"
#include "webdav/carddav/CloudCardDav.h"
#include "webdav/carddav/CloudCardDavItems.h"
#include "webdav/dataset/CloudWebDavDataSet.h"
#include "webdav/dialogs/CloudWebDavFoldersList.h"
#include "webdav/protocol/CloudWebDavConnected.h"
#include "webdav/storage/CloudWebDavStorage.h"
#include "webdav/storage/CloudWebDavStorageTarget.h"
#include "webdav/tree/CloudWebDavDataSetTree.h"

namespace nephora::webdav {
namespace {

std::string EditFixture(const std::string& Name) {
  return ReadFileBytes(std::string(NEPHORA_TEST_DATA) + "/webdav-dataset-edit/" + Name);
}

// Hears what the parent data set tells it.
class EditFieldListener : public TCustomWebDavCollectionFieldDataSet {
 public:
  using TCustomWebDavCollectionFieldDataSet::TCustomWebDavCollectionFieldDataSet;
  // Every notified field name is appended in order. The tests clear Told before each change and
  // compare it to a one-element vector, so a change that notifies twice, or names another column,
  // fails.
  void Notify(const std::string& FieldName) override { Told.push_back(FieldName); }
  std::vector<std::string> Told;
};

// One call the data set made on the storage, as its target saw it.
struct StorageCall {
  // Operation is the word the recording handler was built with ("insert", "update" or "delete").
  // The other strings are copied from the item at the moment of the call, so later changes to the
  // item leave the recorded call as it was.
  std::string Operation, Service, Username, Referer, ItemState;
  TWDComponentType ComponentType;
};

// New identifiers come from a GUID {4000000000-65535-7-...} and random bytes that make every
// draw 49,999,999: calendar names and UIDs end in "-49999", card names in "-49999999".
struct FixedIdentifiers {
  // The fixture declares this as its first member, so it is built before the storage and data set,
  // and every identifier a test makes comes from these sources.
  FixedIdentifiers() {
    SetGUIDSource([] { return TGUID{4000000000u, 65535, 7, {}}; });
    SetRandomSource([](unsigned char* Data, std::size_t Size) {
      // The same four bytes repeat for any requested Size; the pattern restarts at every fourth
      // byte.
      static constexpr unsigned char kDraw[] = {0x02, 0xFA, 0xF0, 0x7F};
      for (std::size_t i = 0; i < Size; ++i) Data[i] = kDraw[i % 4];
    });
  }
  // Both sources go back to nullptr, so the fixed values do not reach later tests. Being the first
  // member, this is destroyed last, after the data set and storage.
  ~FixedIdentifiers() {
    SetGUIDSource(nullptr);
    SetRandomSource(nullptr);
  }
};

constexpr const char* kEditWork = "CALDAV;/cal/alice/work/";
constexpr const char* kEditHome = "CALDAV;/cal/alice/home/";
constexpr const char* kEditBook = "CARDDAV;/card/alice/book/";
constexpr const char* kEditCalAccount = "CALDAV;/principals/alice/";
constexpr const char* kEditCardAccount = "CARDDAV;/principals/alice/";

// alice: two calendars (work holds "standup.ics" and "anonymous.ics", home is empty) and an
// address book with "erin.vcf" (a PNG photo) and "frank.vcf"; every data-set call on the
// storage is recorded.
class WebDavDataSetEditTest : public ::testing::Test {
 protected:
  WebDavDataSetEditTest() {
    // One target serves both CalDAV and CardDAV, so every handled call lands in the same Calls
    // vector whatever the record's component type.
    FTarget = FStorage->StorageTargets()->Add();
    FTarget->SupportedComponents = TWDComponentTypes{wdctCalDav, wdctCardDav};
    // record builds one handler per operation word. Each handler appends a StorageCall taken from
    // the item and leaves the bool& out-parameter untouched.
    const auto record = [this](const char* Operation) {
      return [this, Operation](TObject*, const std::string& Service, const std::string& Username,
                               TWebDavDataSetItem* Item, bool&) {
        Calls.push_back(
            {Operation, Service, Username, Item->Referer, Item->ItemState, Item->ComponentType});
      };
    };
    // This component only carries alice's two calendar hrefs into the storage through SaveCalDav.
    // Its unique_ptr frees it when the constructor ends, as cardDav's does below.
    auto calDav = MakeComponent<TWexCalDav>();
    calDav->SetUsername("alice");
    calDav->SetPrincipalPath("/principals/alice/");
    // Each calendar gets its href as both Referer and DisplayText.
    for (const char* href : {"/cal/alice/work/", "/cal/alice/home/"}) {
      TCalDavCalendar* calendar = calDav->Calendars()->Add();
      calendar->Referer = href;
      calendar->DisplayText = href;
    }
    FStorage->SaveCalDav(calDav.get());
    auto cardDav = MakeComponent<TWexCardDav>();
    cardDav->SetUsername("alice");
    cardDav->SetPrincipalPath("/principals/alice/");
    TCardDavCard* book = cardDav->Cards()->Add();
    book->Referer = "/card/alice/book/";
    book->SetAddressBook(true);
    FStorage->SaveCardDav(cardDav.get());
    // The four fixtures are stored before any handler is attached, so Calls starts every test free
    // of setup work.
    Store(kEditWork, "/cal/alice/work/standup.ics", "standup.ics");
    Store(kEditWork, "/cal/alice/work/anonymous.ics", "anonymous.ics");
    Store(kEditBook, "/card/alice/book/erin.vcf", "erin.vcf");
    Store(kEditBook, "/card/alice/book/frank.vcf", "frank.vcf");
    FTarget->OnDataSetInsert = record("insert");
    FTarget->OnDataSetUpdate = record("update");
    FTarget->OnDataSetDelete = record("delete");
    // FListener is connected as a child data set; its Notify override collects the field names the
    // tests compare.
    FDataSet->SetStorage(FStorage.get());
    FDataSet->ConnectComponents(FListener.get());
  }

  // The ".vcf" suffix alone picks the card or calendar component type and content type; the
  // fixture bytes become the item's Data under user alice.
  void Store(const std::string& Folder, const std::string& Href, const std::string& Name) {
    TWebDavDataSetItem item;
    const bool card = Name.ends_with(".vcf");
    item.ComponentType = card ? wdctCardDav : wdctCalDav;
    item.Data = EditFixture(Name);
    item.Referer = Href;
    item.SetWDContentType(card ? ctvCard : ctvCalendar);
    FStorage->InsertItem(Folder, "alice", &item);
  }

  // Opens in the mode and makes the record with that href current.
  void OpenAt(TWDComponentType Mode, const std::string& Href) {
    // Only non-CalDAV modes are switched, which relies on the data set opening in CalDAV mode.
    // ASSERT_TRUE in this void helper returns only from OpenAt, not from the test.
    FDataSet->Open();
    if (Mode != wdctCalDav) FDataSet->SetQueryComponent(Mode);
    ASSERT_TRUE(FDataSet->Locate("HRef", {TFieldValue(Href)}));
    FDataSet->MoveBy(0);  // parses the located record
  }

  TField* Field(const char* Name) const { return FDataSet->FieldByName(Name); }
  std::string Column(const char* Name) const { return Field(Name)->AsString(); }
  // The static_cast relies on the Photo column being a blob field.
  TBlobField* Photo() const { return static_cast<TBlobField*>(Field("Photo")); }

  // The storage's own copy of an item.
  const TWDSyncItem* Stored(const std::string& Folder, const std::string& Href) const {
    const int category = FTarget->Categories()->GetIndex(Folder, "alice");
    if (category < 0) return nullptr;
    TWdSyncItemCollection* items = FTarget->Categories()->Items(category)->Items();
    const int index = items->GetIndex(Href);
    return index < 0 ? nullptr : items->Items(index);
  }

  // Tree paths join the account and folder services with a backslash, the same separator
  // StoragePath uses between account, folder and href.
  TWebDavDataSetFolder* TreeFolder(const std::string& Account, const std::string& Folder) const {
    return FDataSet->Accounts()->FindFolderByPath(Account + "\\" + Folder);
  }

  // A failed post or delete: loading ended (the read-only columns are locked again).
  void ExpectLoadingEnded() const { EXPECT_TRUE(Field("DisplayText")->ReadOnly); }

  FixedIdentifiers FIdentifiers;
  // Members are destroyed in reverse order, so the listener and data set go before the storage
  // they use, and FIdentifiers goes last.
  std::unique_ptr<TWexWebDavStorage> FStorage = MakeComponent<TWexWebDavStorage>();
  // Set in the constructor from StorageTargets()->Add(); the fixture keeps only this pointer and
  // never deletes it.
  TWebDavSyncStorageTarget* FTarget = nullptr;
  std::unique_ptr<TWexWebDavDataSet> FDataSet = MakeComponent<TWexWebDavDataSet>();
  std::unique_ptr<EditFieldListener> FListener = MakeComponent<EditFieldListener>();
  // Filled only by the three handlers. Tests that post more than once either clear it first or
  // read it by position.
  std::vector<StorageCall> Calls;
};

// ---- Column changes -------------------------------------------------------------------------

TEST_F(WebDavDataSetEditTest, EventColumnChangesReachTheParsedEventAtOnce) {
  // standup.ics is opened in CalDAV mode and made current before editing.
  OpenAt(wdctCalDav, "/cal/alice/work/standup.ics");
  FDataSet->Edit();
  // event is the first parsed event of the current record. It is read after each column change,
  // which shows each change is written through at once, not only at Post.
  const TvEvent& event = *FDataSet->vCalendar()->vEvents()->Items(0);
  // Snapshots taken before any change, so that the two checks after the Category and
  // Classification changes can show both untouched.
  const TvEventClass classBefore = event.Classification;
  const auto categoriesBefore = EventCategoriesToBits(event.Categories);
  // Each case sets one column and checks the parsed event. The Description case expects a trailing
  // CRLF because the description comes back as line text, with a break after its last line.
  struct Case {
    const char* Column;
    const char* Value;
    bool (*Reached)(const TvEvent&);
  } const cases[] = {
      {"VCalendar_Summary", "Retro", [](const TvEvent& E) { return E.Summary == "Retro"; }},
      {"VCalendar_AlarmMessage", "Soon", [](const TvEvent& E) { return E.AlarmMessage == "Soon"; }},
      {"VCalendar_Location", "Roof", [](const TvEvent& E) { return E.Location == "Roof"; }},
      {"VCalendar_Url", "https://example.org/r",
       [](const TvEvent& E) { return E.URL == "https://example.org/r"; }},
      {"VCalendar_Priority", "7", [](const TvEvent& E) { return E.Priority == 7; }},
      {"VCalendar_Status", "confirmed", [](const TvEvent& E) { return E.Status == esConfirmed; }},
      {"VCalendar_Recurrency", "FREQ=DAILY",
       [](const TvEvent& E) { return E.Recurrency == "FREQ=DAILY"; }},
      {"VCalendar_Description", "One\r\nTwo",
       [](const TvEvent& E) { return E.Description()->Text() == "One\r\nTwo\r\n"; }},
  };
  // Told is cleared per case, so the comparison demands exactly one notification naming the
  // changed column.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Column);
    FListener->Told.clear();
    Field(c.Column)->SetAsString(c.Value);
    EXPECT_TRUE(c.Reached(event));
    EXPECT_EQ(FListener->Told, std::vector<std::string>{c.Column});
  }
  Field("VCalendar_StartDateTime")->SetAsDateTime(46100.25);
  // The date-time value reaches DTStart unchanged, as the same double.
  EXPECT_DOUBLE_EQ(event.DTStart, 46100.25);

  // Category and classification are shown but never carried into the event.
  Field("VCalendar_Category")->SetAsString("0");
  Field("VCalendar_Classification")->SetAsString("confidential");
  EXPECT_EQ(event.Classification, classBefore);
  EXPECT_EQ(EventCategoriesToBits(event.Categories), categoriesBefore);

  // A priority that is no number fails at the column change.
  EXPECT_THROW(Field("VCalendar_Priority")->SetAsString("high"), EConvertError);
  // The edit is cancelled, so none of these changes is posted and no storage call follows.
  FDataSet->Cancel();
}

TEST_F(WebDavDataSetEditTest, ContactColumnChangesReachTheParsedContactAtOnce) {
  OpenAt(wdctCardDav, "/card/alice/book/frank.vcf");
  FDataSet->Edit();
  // Same pattern as the event test. Note and Categories are line text, so their expected values
  // end in CRLF.
  const TvContact& contact = *FDataSet->vCard()->vContacts()->Items(0);
  struct Case {
    const char* Column;
    const char* Value;
    bool (*Reached)(const TvContact&);
  } const cases[] = {
      {"VCard_FirstName", "Fred", [](const TvContact& C) { return C.FirstName == "Fred"; }},
      {"VCard_LastName", "Fox", [](const TvContact& C) { return C.LastName == "Fox"; }},
      {"VCard_FullName", "Fred Fox", [](const TvContact& C) { return C.FullName == "Fred Fox"; }},
      {"VCard_Nickname", "FF", [](const TvContact& C) { return C.NickName == "FF"; }},
      {"VCard_Nameprefix", "Mr", [](const TvContact& C) { return C.NamePrefix == "Mr"; }},
      {"VCard_Namesuffix", "Jr", [](const TvContact& C) { return C.NameSuffix == "Jr"; }},
      {"VCard_Company", "Initech", [](const TvContact& C) { return C.Company == "Initech"; }},
      {"VCard_JobTitle", "Boss", [](const TvContact& C) { return C.JobTitle == "Boss"; }},
      {"VCard_Source", "src", [](const TvContact& C) { return C.Source == "src"; }},
      {"VCard_WebSiteUrl", "https://f.example",
       [](const TvContact& C) { return C.WebsiteURL == "https://f.example"; }},
      {"VCard_Profession", "Pilot", [](const TvContact& C) { return C.Profession == "Pilot"; }},
      {"VCard_PhotoUrl", "https://f.example/p.jpg",
       [](const TvContact& C) { return C.PhotoURL == "https://f.example/p.jpg"; }},
      {"VCard_Note", "Hello", [](const TvContact& C) { return C.Note()->Text() == "Hello\r\n"; }},
      {"VCard_Categories", "A\r\nB",
       [](const TvContact& C) { return C.Categories()->Text() == "A\r\nB\r\n"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Column);
    FListener->Told.clear();
    Field(c.Column)->SetAsString(c.Value);
    EXPECT_TRUE(c.Reached(contact));
    EXPECT_EQ(FListener->Told, std::vector<std::string>{c.Column});
  }
  Field("VCard_Birthday")->SetAsDateTime(30000);
  // The birthday goes through as the same double.
  EXPECT_DOUBLE_EQ(contact.BirthDay, 30000);
  FDataSet->Cancel();
}

// ---- Posting an edited record ---------------------------------------------------------------

TEST_F(WebDavDataSetEditTest, EditedEventIsPostedUpdatedWithItsFolderAndAccount) {
  OpenAt(wdctCalDav, "/cal/alice/work/standup.ics");
  FDataSet->Edit();
  Field("VCalendar_Summary")->SetAsString("Retro");
  Field("VCalendar_Description")->SetAsString("Went well");
  Field("VCalendar_Classification")->SetAsString("confidential");
  // Told is cleared just before Post, so its first entry shows what Post itself notified:
  // "##MODIFIED".
  FListener->Told.clear();
  FDataSet->Post();

  EXPECT_EQ(FDataSet->State(), dsBrowse);
  ExpectLoadingEnded();
  ASSERT_EQ(Calls.size(), 1u);
  EXPECT_EQ(Calls[0].Operation, "update");
  EXPECT_EQ(Calls[0].Service, kEditWork);
  EXPECT_EQ(Calls[0].Username, "alice");
  // The record existed before the edit, so the target is handed the item as UPDATED.
  EXPECT_EQ(Calls[0].ItemState, "UPDATED");
  EXPECT_EQ(FListener->Told.front(), "##MODIFIED");

  const std::string data = Column("Data");
  EXPECT_NE(data.find("SUMMARY:Retro"), std::string::npos) << data;
  EXPECT_NE(data.find("DESCRIPTION:Went well"), std::string::npos) << data;
  // The existing UID survives the post, unlike records without one, which get one generated.
  EXPECT_NE(data.find("UID:standup-1"), std::string::npos) << data;  // kept
  // The classification change does not reach the posted text; it never reaches the event.
  EXPECT_EQ(data.find("CONFIDENTIAL"), std::string::npos) << data;
  EXPECT_EQ(Column("ItemState"), "UPDATED");
  EXPECT_NE(Column("DisplayText").find("Retro"), std::string::npos);
  EXPECT_EQ(Column("VCalendar_Summary"), "Retro");

  // StoragePath finds the tree item, and Stored finds the storage copy. A single Post leaves
  // record, tree item and storage holding the same data and state.
  TWebDavDataSetItem* item = FDataSet->Accounts()->FindItemByPath(Column("StoragePath"));
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->Data, data);
  EXPECT_EQ(item->ItemState, "UPDATED");
  const TWDSyncItem* stored = Stored(kEditWork, "/cal/alice/work/standup.ics");
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->Data, data);
  EXPECT_EQ(stored->ItemState, "UPDATED");
}

TEST_F(WebDavDataSetEditTest, EventsAndContactsWithoutIdentifierGetOneAtPost) {
  // anonymous.ics and frank.vcf get the fixed GUID with the "-49999" draw as UID at post, while
  // erin.vcf keeps its own "erin-1".
  struct Case {
    TWDComponentType Mode;
    const char* Href;
    const char* Column;
    const char* Expected;
  } const cases[] = {
      {wdctCalDav, "/cal/alice/work/anonymous.ics", "VCalendar_Location",
       "UID:4000000000-65535-7-49999"},
      {wdctCardDav, "/card/alice/book/frank.vcf", "VCard_Company", "UID:4000000000-65535-7-49999"},
      {wdctCardDav, "/card/alice/book/erin.vcf", "VCard_Company", "UID:erin-1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Href);
    OpenAt(c.Mode, c.Href);
    FDataSet->Edit();
    Field(c.Column)->SetAsString("changed");
    FDataSet->Post();
    const std::string data = Column("Data");
    const std::size_t at = data.find(c.Expected);
    ASSERT_NE(at, std::string::npos) << data;
    // The character right after the match must be whitespace, so a longer UID that merely begins
    // with the expected text fails the case.
    EXPECT_TRUE(std::isspace(static_cast<unsigned char>(data[at + std::strlen(c.Expected)])));
    // Closing lets the next case's OpenAt start from a fresh Open.
    FDataSet->Close();
  }
}

// ---- Inserting ------------------------------------------------------------------------------

TEST_F(WebDavDataSetEditTest, NewRecordsGoIntoTheDefaultFolderAsInserted) {
  struct Case {
    TWDComponentType Mode;
    const char* Column;
    const char* Account;
    const char* Folder;
    const char* Href;
    const char* ContentType;
  } const cases[] = {
      {wdctCalDav, "VCalendar_Summary", kEditCalAccount, kEditWork,
       "/cal/alice/work/4000000000-65535-7-49999.ics", "text/calendar; charset=utf-8"},
      {wdctCardDav, "VCard_FullName", kEditCardAccount, kEditBook,
       "/card/alice/book/4000000000-65535-7-49999999.vcf", "text/vcard; charset=utf-8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Href);
    Calls.clear();
    FDataSet->Open();
    // Switched only when needed, since the data set may already be in that mode.
    if (c.Mode != FDataSet->QueryComponent()) FDataSet->SetQueryComponent(c.Mode);
    const int records = FDataSet->RecordCount();
    // No StoragePath is set, so the record goes into the default folder: work for calendars, the
    // address book for cards. The href is the folder referer plus the generated name: calendar
    // names end in "-49999", card names in "-49999999".
    FDataSet->Append();
    Field(c.Column)->SetAsString("Newcomer");
    FDataSet->Post();

    EXPECT_EQ(FDataSet->RecordCount(), records + 1);
    EXPECT_EQ(Column("HRef"), c.Href);
    // StoragePath is account, folder and href joined by backslashes.
    EXPECT_EQ(Column("StoragePath"), std::string(c.Account) + "\\" + c.Folder + "\\" + c.Href);
    EXPECT_EQ(Column("ItemState"), "INSERTED");
    EXPECT_EQ(Column("ContentType"), c.ContentType);
    EXPECT_NE(Column("Data").find("Newcomer"), std::string::npos);
    EXPECT_NE(Column("DisplayText").find("Newcomer"), std::string::npos);
    ASSERT_EQ(Calls.size(), 1u);
    EXPECT_EQ(Calls[0].Operation, "insert");
    EXPECT_EQ(Calls[0].Service, c.Folder);
    EXPECT_EQ(Calls[0].Username, "alice");
    EXPECT_EQ(Calls[0].Referer, c.Href);
    EXPECT_EQ(Calls[0].ComponentType, c.Mode);  // so that a target serving it keeps it
    const TWDSyncItem* stored = Stored(c.Folder, c.Href);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->ItemState, "INSERTED");
    // The tree folder gets the new item in the same post, also marked INSERTED.
    EXPECT_EQ(TreeFolder(c.Account, c.Folder)->Items()->FindItemByHRef(c.Href)->ItemState,
              "INSERTED");

    // Edited again before any synchronisation: handed over as "UPDATED", stored "INSERTED".
    FDataSet->Edit();
    Field(c.Column)->SetAsString("Renamed");
    FDataSet->Post();
    ASSERT_EQ(Calls.size(), 2u);
    EXPECT_EQ(Calls[1].Operation, "update");
    EXPECT_EQ(Calls[1].ItemState, "UPDATED");
    // The target hears UPDATED, yet the stored state stays INSERTED while the stored data takes
    // the rename.
    EXPECT_EQ(Stored(c.Folder, c.Href)->ItemState, "INSERTED");
    EXPECT_NE(Stored(c.Folder, c.Href)->Data.find("Renamed"), std::string::npos);
    // Closing lets the next case reopen and switch mode from a fresh state.
    FDataSet->Close();
  }
}

TEST_F(WebDavDataSetEditTest, NewRecordTakesTheFolderItsStoragePathNames) {
  FDataSet->Open();
  FDataSet->Append();
  // A StoragePath naming only account and folder, without an href, picks that folder for the new
  // record.
  Field("StoragePath")->SetAsString(std::string(kEditCalAccount) + "\\" + kEditHome);
  Field("VCalendar_Summary")->SetAsString("At home");
  FDataSet->Post();
  EXPECT_EQ(Column("HRef"), "/cal/alice/home/4000000000-65535-7-49999.ics");
  // home starts empty, so its single item is the one just posted.
  EXPECT_EQ(TreeFolder(kEditCalAccount, kEditHome)->Items()->Count(), 1);
}

TEST_F(WebDavDataSetEditTest, NewRecordWithoutAFolderFailsAndStaysInInsertMode) {
  FDataSet->Open();
  const int workItems = TreeFolder(kEditCalAccount, kEditWork)->Items()->Count();
  FDataSet->Append();
  // "nowhere" names no folder, so Post throws "Invalid Path nowhere".
  Field("StoragePath")->SetAsString("nowhere");
  Field("VCalendar_Summary")->SetAsString("Lost");
  try {
    FDataSet->Post();
    ADD_FAILURE() << "posted";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Invalid Path nowhere");
  }
  // The failed post leaves the record in insert mode with its values kept, so it can be corrected
  // and posted again.
  EXPECT_EQ(FDataSet->State(), dsInsert);
  ExpectLoadingEnded();
  EXPECT_TRUE(Calls.empty());

  // Once the path is fixed the same record posts into the default folder.
  Field("StoragePath")->Clear();
  FDataSet->Post();
  EXPECT_EQ(FDataSet->State(), dsBrowse);
  EXPECT_EQ(TreeFolder(kEditCalAccount, kEditWork)->Items()->Count(), workItems + 1);
  EXPECT_EQ(Calls.size(), 1u);
}

TEST_F(WebDavDataSetEditTest, ChooseFolderAsksTheUserAndCancellingFailsThePost) {
  FDataSet->Open();
  // With iaChooseFolder, Post shows the folders dialog instead of taking the default folder.
  FDataSet->InsertAction = iaChooseFolder;
  struct Case {
    const char* Name;
    bool Ok;  // else "Cancel"
    std::string Error;
  } const cases[] = {
      {"the home calendar chosen", true, ""},
      {"dialog cancelled", false, "Invalid Folder "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Calls.clear();
    FDataSet->Append();
    Field("VCalendar_Summary")->SetAsString("Chosen");
    bool shown = false;
    // The script runs inside the modal dialog. It checks the tree, clicks the home node, then
    // presses Button1 (accept) or Button2 (cancel).
    SetModalScript([&](TForm& Form) {
      shown = true;
      auto& dialog = dynamic_cast<TWebDavFoldersListFrm&>(Form);
      TTreeView& tree = *dialog.ListTreeUnChecked;
      // Three nodes: the account and its two calendars; the address book is not offered for a
      // calendar record.
      ASSERT_EQ(tree.Items().Count(), 3);  // alice, work, home
      // The default folder, work, is preselected.
      EXPECT_EQ(tree.Selected(), tree.Items().Item(1));
      // The click lands just inside the home node's text rectangle, which selects it.
      const TRect home = tree.Items().Item(2)->DisplayRect(true);
      tree.LButtonDown(home.Left + 1, home.Top + 1);
      (c.Ok ? dialog.Button1 : dialog.Button2)->Click();
      TThread::Queue([] {});  // ends the modal loop's wait for a step at once
    });
    test::ModalWatchdog watchdog;
    try {
      FDataSet->Post();
      EXPECT_EQ(c.Error, "");
    } catch (const Exception& e) {
      // A cancelled dialog yields "Invalid Folder " with nothing after the space.
      EXPECT_EQ(e.Message(), c.Error);
    }
    // Cleared so that no later modal dialog runs this script.
    SetModalScript(nullptr);
    EXPECT_TRUE(shown);
    if (c.Error.empty()) {
      EXPECT_EQ(Column("HRef"), "/cal/alice/home/4000000000-65535-7-49999.ics");
      ASSERT_EQ(Calls.size(), 1u);
      EXPECT_EQ(Calls[0].Service, kEditHome);
    } else {
      EXPECT_EQ(FDataSet->State(), dsInsert);
      ExpectLoadingEnded();
      EXPECT_TRUE(Calls.empty());
      // Leaves insert mode so the next case's Append starts anew.
      FDataSet->Cancel();
    }
  }
  // Only the accepted case added an item to home.
  EXPECT_EQ(TreeFolder(kEditCalAccount, kEditHome)->Items()->Count(), 1);
}

TEST_F(WebDavDataSetEditTest, WebDavModeCancelsEveryInsert) {
  FDataSet->Open();
  FDataSet->SetQueryComponent(wdctWebDav);
  // A WebDAV account and folder are added by hand, so a folder exists. The insert is still
  // dropped: same record count, no item, no call, back in browse state.
  TWebDavDataSetUser* user = FDataSet->Accounts()->Add();
  user->Service = "WEBDAV;alice";
  user->Username = "alice";
  TWebDavDataSetFolder* folder = user->Folders()->Add();
  folder->Service = "files";
  folder->Referer = "/files/";
  const int records = FDataSet->RecordCount();
  FDataSet->Append();
  Field("Data")->SetAsString("some text");
  FDataSet->Post();
  EXPECT_EQ(FDataSet->State(), dsBrowse);
  EXPECT_EQ(FDataSet->RecordCount(), records);
  EXPECT_EQ(folder->Items()->Count(), 0);
  EXPECT_TRUE(Calls.empty());
  ExpectLoadingEnded();
}

// ---- Deleting and paths that name no item --------------------------------------------------

TEST_F(WebDavDataSetEditTest, DeletedRecordStaysInItsFolderMarkedDeleted) {
  OpenAt(wdctCalDav, "/cal/alice/work/standup.ics");
  const int records = FDataSet->RecordCount();
  // The record leaves the data set, and the target hears "delete" with the item marked DELETED.
  FDataSet->Delete();
  EXPECT_EQ(FDataSet->RecordCount(), records - 1);
  ASSERT_EQ(Calls.size(), 1u);
  EXPECT_EQ(Calls[0].Operation, "delete");
  EXPECT_EQ(Calls[0].Service, kEditWork);
  EXPECT_EQ(Calls[0].ItemState, "DELETED");
  // The tree item is kept in its folder, marked DELETED, as is the stored copy.
  const TWebDavDataSetItem* item = TreeFolder(kEditCalAccount, kEditWork)
                                       ->Items()
                                       ->FindItemByHRef("/cal/alice/work/standup.ics");
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->ItemState, "DELETED");
  EXPECT_EQ(Stored(kEditWork, "/cal/alice/work/standup.ics")->ItemState, "DELETED");

  // The tree still shows it; the storage leaves it out.
  FDataSet->Accounts()->ApplySelected();
  // Rebuilt from the tree, the record count is back to its value before the delete.
  EXPECT_EQ(FDataSet->RecordCount(), records);
  ASSERT_TRUE(FDataSet->Locate("HRef", {TFieldValue("/cal/alice/work/standup.ics")}));
  EXPECT_EQ(Column("ItemState"), "DELETED");
  FDataSet->Refresh();
  EXPECT_EQ(FDataSet->RecordCount(), records - 1);
}

TEST_F(WebDavDataSetEditTest, StoragePathNamingNoItemRefusesPostAndDelete) {
  // The account and folder exist, but gone.ics does not, so the path resolves to no item.
  const std::string missing =
      std::string(kEditCalAccount) + "\\" + kEditWork + "\\/cal/alice/work/gone.ics";
  OpenAt(wdctCalDav, "/cal/alice/work/standup.ics");
  const std::string before = Column("Data");
  FDataSet->Edit();
  Field("VCalendar_Summary")->SetAsString("Moved");
  Field("StoragePath")->SetAsString(missing);
  try {
    FDataSet->Post();
    ADD_FAILURE() << "posted";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Invalid Path " + missing);
  }
  // The record stays in edit mode after the refused post; Cancel then restores it.
  EXPECT_EQ(FDataSet->State(), dsEdit);
  ExpectLoadingEnded();
  FDataSet->Cancel();

  // The item leaves the tree behind the record's back: the delete is refused as well.
  TWebDavDataSetItemCollection* items = TreeFolder(kEditCalAccount, kEditWork)->Items();
  // The tree item is removed directly, so the current record's path no longer resolves and the
  // delete throws.
  items->Delete(items->FindItemByHRef("/cal/alice/work/standup.ics")->Index());
  const int records = FDataSet->RecordCount();
  try {
    FDataSet->Delete();
    ADD_FAILURE() << "deleted";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Invalid Path " + std::string(kEditCalAccount) + "\\" + kEditWork +
                               "\\/cal/alice/work/standup.ics");
  }
  // The refused delete leaves the record in place.
  EXPECT_EQ(FDataSet->RecordCount(), records);
  ExpectLoadingEnded();

  // Nothing was marked, nothing reached the storage.
  EXPECT_TRUE(Calls.empty());
  // No tree item was marked, and the stored copy keeps its data and empty state.
  for (const TWebDavDataSetItem* item : *items) EXPECT_EQ(item->ItemState, "");
  EXPECT_EQ(Stored(kEditWork, "/cal/alice/work/standup.ics")->Data, before);
  EXPECT_EQ(Stored(kEditWork, "/cal/alice/work/standup.ics")->ItemState, "");
}

// ---- Photos ---------------------------------------------------------------------------------

// A picture of the size in BMP form, a red left half and a blue right half.
std::string BitmapPhoto(int Width, int Height) {
  // With an odd Width, the left half gets Width / 2 rounded down.
  TBitmap bitmap(Width, Height);
  bitmap.Canvas().Brush.Color = clRed;
  bitmap.Canvas().FillRect({0, 0, Width / 2, Height});
  bitmap.Canvas().Brush.Color = clBlue;
  bitmap.Canvas().FillRect({Width / 2, 0, Width, Height});
  TMemoryStream bytes;
  bitmap.SaveToStream(bytes);
  // The stream's whole content becomes the string, byte for byte.
  return std::string(bytes.Memory(), static_cast<std::size_t>(bytes.Size()));
}

void PutPhoto(TBlobField* Field, const std::string& Bytes) {
  // The blob is filled from an in-memory stream over the given bytes.
  TStringStream in(Bytes);
  Field->LoadFromStream(in);
}

std::string PhotoBytes(TBlobField* Field) {
  TMemoryStream out;
  Field->SaveToStream(out);
  return std::string(out.Memory(), static_cast<std::size_t>(out.Size()));
}

TEST_F(WebDavDataSetEditTest, PutPhotoIsStoredAtMost128PixelsInTheDefaultFormat) {
  struct Format {
    TWICImageFormat Value;
    const char* Word;
  } const formats[] = {{wifPng, "PNG"}, {wifJpeg, "JPEG"}, {wifGif, "GIF"}};
  // Stored sizes fit within 128 keeping the aspect ratio, without enlarging. For 300x200, 128/300
  // × 200 = 85.33, giving 85. For 100x400, 128/400 × 100 = 32. 64x64 stays as it is.
  struct Size {
    int Width, Height, StoredWidth, StoredHeight;
  } const sizes[] = {
      {300, 200, 128, 85}, {100, 400, 32, 128},
      {64, 64, 64, 64},    {256, 125, 128, 62},  // 62.5: a half goes to the even neighbour
      {256, 127, 128, 64},                       // 63.5
  };
  OpenAt(wdctCardDav, "/card/alice/book/frank.vcf");
  for (const Format& f : formats) {
    // Each bitmap is re-encoded in the format set here, which the loaded image must then report.
    FDataSet->SetDefaultImageFormat(f.Value);
    for (const Size& s : sizes) {
      SCOPED_TRACE(std::string(f.Word) + " " + std::to_string(s.Width) + "x" +
                   std::to_string(s.Height));
      FDataSet->Edit();
      PutPhoto(Photo(), BitmapPhoto(s.Width, s.Height));
      FDataSet->Post();
      TWICImage stored;
      TStringStream in(PhotoBytes(Photo()));
      stored.LoadFromStream(in);
      EXPECT_EQ(stored.ImageFormat(), f.Value);
      EXPECT_EQ(stored.Width(), s.StoredWidth);
      EXPECT_EQ(stored.Height(), s.StoredHeight);
      // The card says what the photo is, and holds the very bytes of the column.
      const TvContact& contact = *FDataSet->vCard()->vContacts()->Items(0);
      // The parsed contact's photo holds exactly the column's bytes, and the posted text names the
      // format word.
      EXPECT_EQ(contact.Photo()->Graphic()->Bytes(), PhotoBytes(Photo()));
      EXPECT_NE(Column("Data").find(std::string("PHOTO;ENCODING=b;TYPE=") + f.Word),
                std::string::npos);
    }
  }
}

TEST_F(WebDavDataSetEditTest, PhotoLeftAsFilledIsKeptByteForByte) {
  OpenAt(wdctCardDav, "/card/alice/book/erin.vcf");
  const std::string filled = PhotoBytes(Photo());
  // The filled photo must be over the 44-byte limit tested below.
  ASSERT_GT(filled.size(), 44u);
  // JPEG as default does not re-encode the untouched PNG photo, which keeps TYPE=PNG.
  FDataSet->SetDefaultImageFormat(wifJpeg);
  FDataSet->Edit();
  Field("VCard_Note")->SetAsString("Met again");
  FDataSet->Post();
  EXPECT_EQ(PhotoBytes(Photo()), filled);
  EXPECT_NE(Column("Data").find("TYPE=PNG"), std::string::npos) << Column("Data");

  // A blob of 44 bytes or less is not taken: the contact keeps its photo, which the record
  // shows again once posted.
  FDataSet->Edit();
  // 44 bytes is at the limit, so the blob is ignored. The contact keeps its PNG, and the column
  // shows it again after Post.
  PutPhoto(Photo(), std::string(44, 'x'));
  FDataSet->Post();
  EXPECT_EQ(FDataSet->vCard()->vContacts()->Items(0)->Photo()->Graphic()->Bytes(), filled);
  EXPECT_EQ(PhotoBytes(Photo()), filled);
}

TEST_F(WebDavDataSetEditTest, UnreadablePhotoFailsThePostAndChangesNothing) {
  std::string huge = BitmapPhoto(4, 4);
  // The value is written lowest byte first, four bytes at each offset.
  for (int at : {18, 22})  // width and height: 100,000 each
    for (int i = 0; i < 4; ++i) huge[at + i] = static_cast<char>((100000 >> (8 * i)) & 0xFF);
  // The cut-off PNG case drops the file's last 20 bytes.
  const std::string png = ReadFileBytes(std::string(NEPHORA_TEST_DATA) + "/pictures/sample.png");
  struct Case {
    const char* Name;
    std::string Bytes;
    const char* Message;
  } const cases[] = {
      {"100000 x 100000 bitmap", huge, "too large"},
      {"cut-off PNG", png.substr(0, png.size() - 20), "PNG"},
      {"icon", ReadFileBytes(std::string(NEPHORA_TEST_DATA) + "/pictures/icon.ico"), "Unsupported"},
  };
  OpenAt(wdctCardDav, "/card/alice/book/erin.vcf");
  const std::string data = Column("Data");
  // Each failure must leave edit mode and loading ended; Cancel restores the record before the
  // next case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    FDataSet->Edit();
    PutPhoto(Photo(), c.Bytes);
    try {
      FDataSet->Post();
      ADD_FAILURE() << "posted";
    } catch (const EInvalidGraphic& e) {
      EXPECT_NE(std::string(e.Message()).find(c.Message), std::string::npos) << e.Message();
    }
    EXPECT_EQ(FDataSet->State(), dsEdit);
    ExpectLoadingEnded();
    FDataSet->Cancel();
  }
  // After all three failures, no storage call was made and the tree item keeps its state and data.
  EXPECT_TRUE(Calls.empty());
  const TWebDavDataSetItem* item = FDataSet->Accounts()->FindItemByPath(Column("StoragePath"));
  EXPECT_EQ(item->ItemState, "");
  EXPECT_EQ(item->Data, data);
}

// ---- End to end -----------------------------------------------------------------------------

// A contact edited and one inserted through the data set, over an XML-file storage, reach
// Radicale at the next Sync of a CardDAV client linked to the same storage.
TEST(WebDavDataSetEditPeer, EditedAndInsertedContactsReachTheServerAtTheNextSync) {
  // A test-specific tag in the book path keeps the collection apart from other tests sharing the
  // peer; 201 means created.
  test::TDavPeer* peer = &test::SharedDavPeer("Radicale");
  test::TOwnCollections own(*peer);
  const std::string book = peer->AddressBookHome() + test::CurrentTestTag() + "/";
  ASSERT_EQ(201, own.MakeAddressBook(book, "Friends"));
  ASSERT_EQ(201, peer->Put(book + "mueller.vcf",
                           "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:mueller\r\nFN:Anna Müller\r\n"
                           "N:Müller;Anna;;;\r\nEND:VCARD\r\n",
                           "text/vcard; charset=utf-8"));

  test::TempFolder folder;
  auto storage = MakeComponent<TWexWebDavStorage>();
  TWebDavSyncStorageTarget* target = storage->StorageTargets()->Add();
  target->SupportedComponents = TWDComponentTypes{wdctCardDav};
  // The storage lives in an XML file inside a temporary folder, and the CardDAV client syncs
  // through it.
  target->StorageObject = wdssXmlFile;
  target->SetLocation(folder.Path("contacts.xml"));
  auto sync = MakeComponent<TWexWebDavSync>();
  sync->SetStorage(storage.get());
  auto dav = MakeComponent<TWexCardDav>();
  dav->SetSynchronizer(sync.get());
  dav->SetUrl(peer->Url(peer->PrincipalPath()));
  dav->SetUsername(peer->User());
  dav->SetPassword(peer->Password());
  dav->Open();  // the first synchronisation fills the storage
  ASSERT_TRUE(dav->Active()) << peer->ServerLog();

  auto dataSet = MakeComponent<TWexWebDavDataSet>();
  dataSet->SetStorage(storage.get());
  dataSet->Open();
  dataSet->SetQueryComponent(wdctCardDav);
  // The card put above is found by its full name; MoveBy(0) parses it before the edit.
  ASSERT_TRUE(dataSet->Locate("VCard_FullName", {TFieldValue("Anna Müller")}));
  dataSet->MoveBy(0);
  const std::string path = dataSet->FieldByName("StoragePath")->AsString();
  // Cutting StoragePath at its last backslash drops the href and leaves account and folder, which
  // the insert below reuses as its folder.
  const std::string folderPath = path.substr(0, path.rfind('\\'));
  dataSet->Edit();
  dataSet->FieldByName("VCard_FirstName")->SetAsString("Annette");
  dataSet->Post();

  dataSet->Append();
  dataSet->FieldByName("StoragePath")->SetAsString(folderPath);
  dataSet->FieldByName("VCard_FullName")->SetAsString("Bo Berg");
  dataSet->FieldByName("VCard_LastName")->SetAsString("Berg");
  dataSet->Post();
  const std::string inserted = dataSet->FieldByName("HRef")->AsString();
  // The new contact's href must lie inside the test's address book on the server.
  ASSERT_TRUE(inserted.starts_with(book)) << inserted;

  // Sync sends the edited and the inserted contact, which the GETs below then read back from the
  // server.
  dav->Sync();
  const test::TDavPeerReply edited = peer->Get(book + "mueller.vcf");
  EXPECT_EQ(edited.Status, 200);
  EXPECT_NE(edited.Body.find("Annette"), std::string::npos) << edited.Body;
  const test::TDavPeerReply added = peer->Get(inserted);
  EXPECT_EQ(added.Status, 200) << peer->ServerLog();
  EXPECT_NE(added.Body.find("FN:Bo Berg"), std::string::npos) << added.Body;
}

}  // namespace
}  // namespace nephora::webdav
