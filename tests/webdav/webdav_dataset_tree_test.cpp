/*
 * Checks the account, folder and item tree behind the WebDAV data set, driving it through a
 * recording owner that implements IWebDavDataSetOwner. Paths join an account's service, a folder's
 * service and, for items, an href with backslashes, and every piece is matched case-sensitively. A
 * folder asks its owner for items on first use, keeps them, and asks again only if that query
 * failed. Selection changes wait in TempSel until ApplySelected, which then asks the owner to
 * refill. Item tests cover content-type recognition, the text shown for cards and events, how long
 * a parsed object is kept, and folder lists read from XML.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "formats/CloudvCal.h"
#include "formats/CloudvCard.h"
#include "platform/markup/Xml.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/SysUtils.h"
#include "platform/system/Files.h"
#include "webdav/tree/CloudWebDavDataSetOwner_p.h"
#include "webdav/tree/CloudWebDavDataSetTree.h"

namespace nephora::webdav {
namespace {

// Builds the path from the NEPHORA_TEST_DATA root and the webdav-tree directory, so the XML folder
// lists come from files rather than literals in the tests.
std::string TreeFixture(const std::string& Name) {
  return ReadFileBytes(std::string(NEPHORA_TEST_DATA) + "/webdav-tree/" + Name);
}

// Gives the lowercase word written into the call log; "?" covers any value outside the three
// enumerators.
const char* ComponentName(TWDComponentType Type) {
  switch (Type) {
    case wdctWebDav:
      return "webdav";
    case wdctCalDav:
      return "caldav";
    case wdctCardDav:
      return "carddav";
  }
  return "?";
}

/// Stands in for the WebDAV data set: records what the tree asks of it, and lets a test fill
/// or fail a folder's items as the storage would.
class RecordingDataSet : public TPersistent, public internal::IWebDavDataSetOwner {
 public:
  // The call is logged before Fill runs, so a query that Fill makes throw still appears in Calls
  // and can be counted.
  void QueryItems(const std::string& Service, const std::string& Username,
                  TWebDavDataSetItemCollection* Items, TWDComponentType ComponentType) override {
    Calls.push_back("QueryItems " + Service + " " + Username + " " + ComponentName(ComponentType));
    if (Fill) Fill(Service, Items);
  }
  TWDComponentType QueryComponent() const override { return Component; }
  // Fillitems and Refresh only log their names, so a test can check which of them the tree asked
  // for and in what order.
  void Fillitems() override { Calls.push_back("Fillitems"); }
  void Refresh() override { Calls.push_back("Refresh"); }
  const TFormatSettings& DisplayFormatSettings() const override { return Settings; }

  std::vector<std::string> Calls;
  TWDComponentType Component = wdctCalDav;
  TFormatSettings Settings;
  // Left empty, folders get no items; set, it adds items or throws for a given folder service just
  // as the storage would.
  std::function<void(const std::string&, TWebDavDataSetItemCollection*)> Fill;
};

// The username is the service plus "-user", e.g. "A-user", so the log can show that QueryItems
// receives the account's username and not its service; each name in Folders becomes a folder's
// Service.
TWebDavDataSetUser* AddAccount(TWebDavDataSetUserCollection& Accounts, const std::string& Service,
                               const std::vector<std::string>& Folders) {
  TWebDavDataSetUser* user = Accounts.Add();
  user->Service = Service;
  user->Username = Service + "-user";
  for (const std::string& service : Folders) user->Folders()->Add()->Service = service;
  return user;
}

// Adds an item with nothing set but its href, which is all the path look-ups compare.
TWebDavDataSetItem* AddItem(TWebDavDataSetItemCollection* Items, const std::string& HRef) {
  TWebDavDataSetItem* item = Items->Add();
  item->Referer = HRef;
  return item;
}

/// Two accounts, "A" with folders "F1" and "F2" and "B" with "G1"; F1 holds items "e1.ics"
/// and one with an empty href, handed out by the data set's storage.
class DataSetTreeTest : public ::testing::Test {
 protected:
  // Only folder F1 receives items, two of them; F2 and G1 stay empty when queried.
  void SetUp() override {
    AddAccount(Accounts, "A", {"F1", "F2"});
    AddAccount(Accounts, "B", {"G1"});
    DataSet.Fill = [](const std::string& Service, TWebDavDataSetItemCollection* Items) {
      if (Service != "F1") return;
      AddItem(Items, "e1.ics");
      AddItem(Items, "");
    };
  }

  TWebDavDataSetFolder* Folder(int Account, int Index) const {
    return Accounts.Items(Account)->Folders()->Items(Index);
  }

  RecordingDataSet DataSet;
  // The tree is owned by DataSet, so folders send their item queries to it; it is declared after
  // DataSet, so it is destroyed first and never holds a freed owner.
  TWebDavDataSetUserCollection Accounts{&DataSet};
};

// FindFolderByPath accepts exactly two pieces and throws "Invalid Path <path>" for anything else,
// including a matching item path; FindItemByPath needs three pieces and returns null instead of
// throwing. Case matters in every piece, and a folder is looked up only within its own account.
TEST_F(DataSetTreeTest, PathsFindFoldersAndItemsByExactKeys) {
  struct Case {
    const char* Path;
    int Folder;        // index in account A; -1: "Invalid Path"
    const char* Item;  // href of the item found; nullptr: none
  };
  const Case cases[] = {
      {"A\\F1", 0, nullptr},
      {"A\\F2", 1, nullptr},
      // a trailing "\" makes a third, empty piece: an item with an empty href
      {"A\\F1\\", -1, ""},
      {"A\\F1\\e1.ics", -1, "e1.ics"},
      {"A\\F1\\E1.ics", -1, nullptr},
      {"A\\F1\\missing", -1, nullptr},
      {"A\\F1\\e1.ics\\x", -1, nullptr},
      {"A\\f1", -1, nullptr},
      {"a\\F1", -1, nullptr},
      {"X\\F1", -1, nullptr},
      {"A\\G1", -1, nullptr},
      {"A\\X\\e1.ics", -1, nullptr},
      {"A", -1, nullptr},
      {"\\", -1, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Path);
    if (c.Folder >= 0) {
      EXPECT_EQ(Accounts.FindFolderByPath(c.Path), Folder(0, c.Folder));
    } else {
      try {
        Accounts.FindFolderByPath(c.Path);
        ADD_FAILURE() << "no exception";
      } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), std::string("Invalid Path ") + c.Path);
      }
    }
    const TWebDavDataSetItem* item = Accounts.FindItemByPath(c.Path);
    if (c.Item) {
      ASSERT_NE(item, nullptr);
      EXPECT_EQ(item->Referer, c.Item);
      // A found item belongs to F1's own item collection, not a copy of it.
      EXPECT_EQ(item->Collection(), Folder(0, 0)->Items());
    } else {
      EXPECT_EQ(item, nullptr);
    }
  }
  // Account look-up by service is case-sensitive as well: "b" finds nothing.
  EXPECT_EQ(Accounts.FindUserByService("B"), Accounts.Items(1));
  EXPECT_EQ(Accounts.FindUserByService("b"), nullptr);
  // A folder's Path is its account's service, a backslash, then its own service, the same form
  // FindFolderByPath accepts.
  EXPECT_EQ(Folder(0, 0)->Path(), "A\\F1");
}

// An empty or blank path does not throw but picks a default folder; in the shown cases that is the
// first folder of the first account.
TEST_F(DataSetTreeTest, AnEmptyPathGivesTheFirstFolderOfTheFirstAccountThatHasOne) {
  for (const char* blank : {"", "  "}) {
    SCOPED_TRACE(std::string("'") + blank + "'");
    EXPECT_EQ(Accounts.FindFolderByPath(blank), Folder(0, 0));
  }
  // An account without folders in front: the next account's first folder.
  Accounts.Insert(0)->Service = "Empty";
  // Inserting the folderless account at index 0 shifts A to index 1, so Folder(1, 0) is A's F1:
  // accounts without folders are skipped.
  EXPECT_EQ(Accounts.FindFolderByPath(""), Folder(1, 0));

  const auto expectNoDefault = [](const TWebDavDataSetUserCollection& accounts) {
    try {
      accounts.FindFolderByPath(" ");
      ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), "No Default Folder Found");
    }
  };
  // A tree whose only account has no folders, and an emptied tree, both give "No Default Folder
  // Found" instead of a folder.
  TWebDavDataSetUserCollection withoutFolders(nullptr);
  AddAccount(withoutFolders, "Empty", {});
  expectNoDefault(withoutFolders);
  Accounts.Clear();
  expectNoDefault(Accounts);
}

// The current path starts empty and is validated only when it is written.
TEST_F(DataSetTreeTest, CurrentPathIsCheckedOnWriting) {
  EXPECT_EQ(Accounts.CurrentPath(), "");
  Accounts.SetCurrentPath("B\\G1");
  EXPECT_EQ(Accounts.CurrentPath(), "B\\G1");
  // Unlike a look-up, writing has no default folder: an empty path is refused too.
  for (const char* path : {"B\\g1", "B\\G1\\", "Z\\G1", ""}) {
    SCOPED_TRACE(path);
    try {
      Accounts.SetCurrentPath(path);
      ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), std::string("Invalid Path ") + path);
    }
    // A refused path leaves the previous current path in place.
    EXPECT_EQ(Accounts.CurrentPath(), "B\\G1");
  }
  // Setting the current path does not make folders query the owner.
  EXPECT_TRUE(DataSet.Calls.empty());
}

// Items are fetched lazily with the folder's service, the account's username and the owner's
// QueryComponent at the time of the query. The two logged calls come from F1 on first use and from
// G1 when its item path is looked up; later uses of F1 and F2, which is never touched, cause no
// further query.
TEST_F(DataSetTreeTest, AFolderAsksTheStorageForItsItemsOnce) {
  DataSet.Component = wdctCardDav;
  TWebDavDataSetItemCollection* items = Folder(0, 0)->Items();
  EXPECT_EQ(items->Count(), 2);
  EXPECT_EQ(items->Folder(), Folder(0, 0));
  EXPECT_EQ(Folder(0, 0)->Items(), items);
  EXPECT_NE(Accounts.FindItemByPath("A\\F1\\e1.ics"), nullptr);
  EXPECT_EQ(Accounts.FindItemByPath("B\\G1\\e1.ics"), nullptr);
  EXPECT_EQ(DataSet.Calls, (std::vector<std::string>{"QueryItems F1 A-user carddav",
                                                     "QueryItems G1 B-user carddav"}));
  EXPECT_EQ(items->FindItemByHRef("e1.ics"), items->Items(0));
  // Href look-up inside a collection is case-sensitive too.
  EXPECT_EQ(items->FindItemByHRef("E1.ICS"), nullptr);
  EXPECT_EQ(Accounts.Owner(), &DataSet);
}

// Fill adds an item and then throws on the first call only.
TEST_F(DataSetTreeTest, AFailedItemQueryIsAskedAgainOnTheNextUse) {
  int failures = 1;
  DataSet.Fill = [&failures](const std::string&, TWebDavDataSetItemCollection* Items) {
    AddItem(Items, "partial.ics");
    if (failures-- > 0) throw Exception("storage down");
  };
  // The failure passes to the caller instead of leaving a half-filled folder as loaded.
  EXPECT_THROW(Folder(0, 0)->Items(), Exception);
  TWebDavDataSetItemCollection* items = Folder(0, 0)->Items();
  // The retry asks again and holds one item, not two, so the item added before the failure was not
  // kept.
  EXPECT_EQ(items->Count(), 1);
  EXPECT_EQ(DataSet.Calls.size(), 2u);
}

// Without an owner, folders are empty and ApplySelected and Refresh do not fail; ApplySelected
// still copies TempSel into Selected.
TEST(DataSetTreeNoOwnerTest, ATreeWithoutDataSetHasEmptyFoldersAndAsksNothing) {
  TWebDavDataSetUserCollection accounts(nullptr);
  AddAccount(accounts, "A", {"F1"});
  EXPECT_EQ(accounts.Owner(), nullptr);
  EXPECT_EQ(accounts.FindFolderByPath("A\\F1")->Items()->Count(), 0);
  accounts.Items(0)->TempSel = false;
  accounts.ApplySelected();
  accounts.Refresh();
  EXPECT_FALSE(accounts.Items(0)->Selected());
}

// Accounts and folders start with both Selected and TempSel true, and SetSelected changes TempSel
// with it.
TEST_F(DataSetTreeTest, ApplySelectedMakesThePendingSelectionRealAndRefills) {
  TWebDavDataSetUser* a = Accounts.Items(0);
  EXPECT_TRUE(a->Selected() && a->TempSel && Folder(0, 1)->Selected() && Folder(0, 1)->TempSel);
  a->TempSel = false;
  Folder(0, 1)->TempSel = false;
  Folder(1, 0)->SetSelected(false);
  EXPECT_FALSE(Folder(1, 0)->TempSel);
  // TempSel alone leaves Selected unchanged and makes no owner call until ApplySelected.
  Folder(1, 0)->TempSel = true;
  EXPECT_TRUE(a->Selected());
  EXPECT_TRUE(DataSet.Calls.empty());

  Accounts.ApplySelected();
  EXPECT_FALSE(a->Selected());
  // Clearing an account does not clear its folders: F1 stays selected while only F2's own flag was
  // cleared.
  EXPECT_TRUE(Folder(0, 0)->Selected());
  EXPECT_FALSE(Folder(0, 1)->Selected());
  EXPECT_TRUE(Folder(1, 0)->Selected());
  EXPECT_TRUE(Accounts.Items(1)->Selected());
  Accounts.Refresh();
  // ApplySelected asks the owner for Fillitems and Refresh asks for Refresh, each once.
  EXPECT_EQ(DataSet.Calls, (std::vector<std::string>{"Fillitems", "Refresh"}));
}

// Only the media type before a ";" counts, read without surrounding blanks and ignoring case; with
// no ";" at all, or with empty Data, the item is ctNone, and neither "text/x-vcard" nor a vcard
// after the ";" is recognised.
TEST(DataSetItemTest, WDContentTypeReadsTheMediaTypeBeforeTheSemicolon) {
  struct Case {
    const char* ContentType;
    const char* Data;
    TWDContentType Expected;
  };
  const Case cases[] = {
      {"text/calendar; charset=utf-8", "x", ctvCalendar},
      {"  Text/Calendar ;charset=utf-8", "x", ctvCalendar},
      {"TEXT/VCARD;", "x", ctvCard},
      {"text/calendar", "x", ctNone},
      {"text/vcard", "x", ctNone},
      {"text/calendar; charset=utf-8", "", ctNone},
      {"text/x-vcard; charset=utf-8", "x", ctNone},
      {"text/plain; x=text/vcard", "x", ctNone},
      {"", "x", ctNone},
  };
  TWebDavDataSetUserCollection accounts(nullptr);
  TWebDavDataSetItemCollection* items =
      AddAccount(accounts, "A", {"F"})->Folders()->Items(0)->Items();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ContentType);
    TWebDavDataSetItem* item = items->Add();
    item->ContentType = c.ContentType;
    item->Data = c.Data;
    EXPECT_EQ(item->WDContentType(), c.Expected);
  }

  // Writing a type sets the whole content type including the utf-8 charset, and ctNone writes an
  // empty string; Data is "x" so that reading back does not give ctNone merely because Data is
  // empty.
  const std::pair<TWDContentType, const char*> set[] = {
      {ctvCard, "text/vcard; charset=utf-8"},
      {ctvCalendar, "text/calendar; charset=utf-8"},
      {ctNone, ""},
  };
  TWebDavDataSetItem* item = items->Add();
  item->Data = "x";
  for (const auto& [type, text] : set) {
    SCOPED_TRACE(text);
    item->ContentType = "text/plain; charset=utf-8";
    item->SetWDContentType(type);
    EXPECT_EQ(item->ContentType, text);
    EXPECT_EQ(item->WDContentType(), type);
  }
}

// Wraps property lines in one vCard 3.0 block; callers join two blocks to make a file with two
// contacts.
std::string Card(const std::string& Lines) {
  return "BEGIN:VCARD\r\nVERSION:3.0\r\n" + Lines + "END:VCARD\r\n";
}

// A card shows the first contact's FN; without it first and last name joined by one blank, which
// stays when either is missing, e.g. " Lee"; then the nickname; then "Unknown Contact". Data that
// yields no contact gives "Unknown Card", and a second contact is never shown.
TEST_F(DataSetTreeTest, ACardShowsTheFirstContactsName) {
  struct Case {
    const char* Name;
    std::string Data;
    const char* Expected;
  };
  const Case cases[] = {
      {"full name", Card("FN:Ann Lee\r\nN:Lee;Annie;;;\r\n") + Card("FN:Second\r\n"), "Ann Lee"},
      {"first and last", Card("N:Lee;Ann;;;\r\n"), "Ann Lee"},
      {"last name only", Card("N:Lee;;;;\r\n"), " Lee"},
      {"first name only", Card("N:;Ann;;;\r\n"), "Ann "},
      {"nickname", Card("NICKNAME:Nan\r\n"), "Nan"},
      {"no name", Card("EMAIL:ann@example.com\r\n"), "Unknown Contact"},
      {"no contact", "not a card", "Unknown Card"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TWebDavDataSetItem* item = Folder(0, 1)->Items()->Add();
    item->SetWDContentType(ctvCard);
    item->Data = c.Data;
    EXPECT_EQ(item->DisplayText(), c.Expected);
  }
}

// Wraps zero or more VEVENT blocks in a calendar; an empty argument gives a calendar with no
// event.
std::string Calendar(const std::string& EventLines) {
  return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n" + EventLines +
         "END:VCALENDAR\r\n";
}

std::string Event(const std::string& Lines) {
  return "BEGIN:VEVENT\r\nUID:1\r\n" + Lines + "END:VEVENT\r\n";
}

// Dates use the owner's DisplayFormatSettings: ShortDateFormat "dd/MM/yyyy" is written with the
// DateSeparator '.' in place of "/", and times with LongTimeFormat. A timed event reads "Summary
// :start-end" with date and time on both ends, a missing summary gives "Unnamed : " with an extra
// blank, whole-day events show dates only, and only the first event is used.
TEST_F(DataSetTreeTest, AnEventShowsItsSummaryAndDatesInTheDataSetsFormat) {
  DataSet.Settings.ShortDateFormat = "dd/MM/yyyy";
  DataSet.Settings.DateSeparator = '.';
  DataSet.Settings.LongTimeFormat = "hh:nn:ss";
  const std::string times = "DTSTART:20261215T093000\r\nDTEND:20261215T110005\r\n";
  struct Case {
    const char* Name;
    std::string Data;
    const char* Expected;
  };
  const Case cases[] = {
      {"summary", Calendar(Event("SUMMARY:Standup\r\n" + times)),
       "Standup :15.12.2026 09:30:00-15.12.2026 11:00:05"},
      {"no summary", Calendar(Event(times)), "Unnamed : 15.12.2026 09:30:00-15.12.2026 11:00:05"},
      {"whole days",
       Calendar(Event("SUMMARY:Trip\r\nDTSTART;VALUE=DATE:20261224\r\n"
                      "DTEND;VALUE=DATE:20261227\r\n") +
                Event("SUMMARY:Later\r\n" + times)),
       "Trip :24.12.2026-27.12.2026"},
      // Data is text: a stray byte is read as U+FFFD instead of failing the calendar reader
      {"not UTF-8", Calendar(Event("SUMMARY:Caf\xE9\r\n" + times)),
       "Caf\xEF\xBF\xBD :15.12.2026 09:30:00-15.12.2026 11:00:05"},
      {"no event", Calendar(""), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TWebDavDataSetItem* item = Folder(0, 1)->Items()->Add();
    item->ContentType = "text/calendar; charset=utf-8";
    item->Data = c.Data;
    EXPECT_EQ(item->DisplayText(), c.Expected);
  }
  // The display text depends on the content type, not on Data: a text/plain item shows nothing
  // even though it holds a calendar.
  TWebDavDataSetItem* plain = Folder(0, 1)->Items()->Add();
  plain->ContentType = "text/plain; charset=utf-8";
  plain->Data = Calendar(Event("SUMMARY:Hidden\r\n" + times));
  EXPECT_EQ(plain->DisplayText(), "");
}

// vCard parses once and hands back the same object, so a later change to Data is not seen until
// DropParsed discards it.
TEST(DataSetItemTest, TheParsedObjectIsKeptUntilDropped) {
  TWebDavDataSetUserCollection accounts(nullptr);
  TWebDavDataSetItem* item = AddAccount(accounts, "A", {"F"})->Folders()->Items(0)->Items()->Add();
  item->SetWDContentType(ctvCard);
  item->Data = Card("FN:First\r\n");
  TWexvCard* card = item->vCard();
  ASSERT_EQ(card->vContacts()->Count(), 1);
  item->Data = Card("FN:Changed\r\n");
  EXPECT_EQ(item->vCard(), card);
  EXPECT_EQ(item->DisplayText(), "First");

  // Asking a card item for vCalendar gives an empty calendar rather than null.
  EXPECT_EQ(item->vCalendar()->vEvents()->Count(), 0);
  item->DropParsed();
  EXPECT_EQ(item->DisplayText(), "Changed");
}

// LoadFromXml sets the account's display text and content type and adds each listed folder with
// its service, referer, color, display text and content type. Every loaded folder starts with both
// Selected and TempSel set, and its path is the account's service joined to the folder's service.
TEST(DataSetUserTest, LoadFromXmlReadsCalDavAndCardDavFolderLists) {
  struct FolderRow {
    const char* Service;
    const char* Referer;
    TColor Color;
    const char* DisplayText;
    const char* ContentType;
  };
  struct Case {
    const char* File;
    const char* DisplayText;
    const char* ContentType;
    std::vector<FolderRow> Folders;
  };
  const Case cases[] = {
      {"caldav-folders.xml",
       "Alice (work server)",
       "CALDAV",
       {{"CALDAV;/dav/calendars/alice/work/", "/dav/calendars/alice/work/", RGB(0xFF, 0x80, 0),
         "Work", "CALDAV"},
        {"CALDAV;/dav/calendars/alice/family/", "/dav/calendars/alice/family/", clBlue,
         "Family & friends", "CALDAV"}}},
      {"carddav-folders.xml",
       "Alice contacts",
       "CARDDAV",
       {{"CARDDAV;/dav/addressbooks/alice/default/", "/dav/addressbooks/alice/default/", 0,
         "Alice contacts", "CARDDAV"},
        {"CARDDAV;/dav/addressbooks/alice/shared/", "/dav/addressbooks/alice/shared/", 0,
         "Alice contacts", "CARDDAV"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.File);
    TWebDavDataSetUserCollection accounts(nullptr);
    TWebDavDataSetUser* user = AddAccount(accounts, "ACCOUNT", {});
    user->LoadFromXml(TreeFixture(c.File));
    EXPECT_EQ(user->DisplayText(), c.DisplayText);
    EXPECT_EQ(user->ContentType, c.ContentType);
    ASSERT_EQ(user->Folders()->Count(), static_cast<int>(c.Folders.size()));
    for (int i = 0; i < user->Folders()->Count(); ++i) {
      const TWebDavDataSetFolder* folder = user->Folders()->Items(i);
      const FolderRow& row = c.Folders[static_cast<std::size_t>(i)];
      EXPECT_EQ(folder->Service, row.Service);
      EXPECT_EQ(folder->Referer, row.Referer);
      EXPECT_EQ(folder->Color, row.Color);
      EXPECT_EQ(folder->DisplayText, row.DisplayText);
      EXPECT_EQ(folder->ContentType, row.ContentType);
      EXPECT_TRUE(folder->Selected() && folder->TempSel);
      EXPECT_EQ(folder->Path(), std::string("ACCOUNT\\") + row.Service);
    }
  }
}

// Only lowercase "folder" elements are read, so the "Folder" element is skipped and two folders
// remain. In the first, the nested service inside "extra" does not replace K1 and the folder ends
// up clWhite; a readable "#123456" gives RGB(0x12, 0x34, 0x56).
TEST(DataSetUserTest, LoadFromXmlSkipsUnknownElementsAndFallsBackToWhite) {
  TWebDavDataSetUserCollection accounts(nullptr);
  TWebDavDataSetUser* user = AddAccount(accounts, "S", {});
  user->LoadFromXml(
      "<anything><!-- list --><note>x</note><folder><service>K1</service><Color>#000000</Color>"
      "<color>#zz0000</color><extra><service>inner</service></extra></folder>"
      "<folder><service>K2</service><color>#123456</color></folder>"
      "<Folder><service>K3</service></Folder></anything>");
  ASSERT_EQ(user->Folders()->Count(), 2);
  EXPECT_EQ(user->Folders()->Items(0)->Service, "K1");
  EXPECT_EQ(user->Folders()->Items(0)->Color, clWhite);
  EXPECT_EQ(user->Folders()->Items(1)->Color, RGB(0x12, 0x34, 0x56));
  // No "displaytext" element: the account shows its user name.
  EXPECT_EQ(user->DisplayText(), "S-user");
  // An explicit display text wins, and setting it to empty shows the username again.
  user->SetDisplayText("Shown");
  EXPECT_EQ(user->DisplayText(), "Shown");
  user->SetDisplayText("");
  EXPECT_EQ(user->DisplayText(), "S-user");
}

// Malformed XML raises EXmlParseError and adds no folder; the account keeps its service and
// username, and its display text falls back to the username because none was set.
TEST(DataSetUserTest, MalformedFolderListLeavesTheAccountWithoutFolders) {
  TWebDavDataSetUserCollection accounts(nullptr);
  TWebDavDataSetUser* user = AddAccount(accounts, "CALDAV;/p/", {});
  EXPECT_THROW(user->LoadFromXml("<caldavfolders><displaytext>X</displaytext><folder>"),
               EXmlParseError);
  EXPECT_EQ(user->Service, "CALDAV;/p/");
  EXPECT_EQ(user->Username, "CALDAV;/p/-user");
  EXPECT_EQ(user->DisplayText(), "CALDAV;/p/-user");
  EXPECT_EQ(user->Folders()->Count(), 0);
}

}  // namespace
}  // namespace nephora::webdav
