// A listing whose page quotes a secret back never lets it out in an error: for each raising
// listing (Dropbox folders, also answering false, through the tree-view adapter and from a
// queued main-thread step whose exception Application->HandleException hands on and prints;
// the Dropbox datastores; Google Tasks; Trello lists and cards; Sheets cells; a Pryv stream's
// children; Analytics rows) a
// page whose element is no object (or a card's date is no date) echoes each secret the
// component holds; for the WebDAV clients a reply names the password as its root element, as a
// member's length, or as the host of a calendar or inbox. No run of 8 characters of a secret is
// left in the exception's message, in LastErrorText, in a calendar's refresh error or in what
// the application's handler hears; the rest still says what was wrong. The same for calls that
// read a reply outside a listing (a number in Sheets and an event's download, Pryv's stream
// writes) and for a write refused inside a multistatus.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/EchoForms.h"
#include "core/base/CloudBase.h"
#include "datastores/dropboxdatastore/CloudDropBoxDataStore.h"
#include "datastores/pryv/CloudCustomPryv.h"
#include "pim/ganalytics/CloudGAnalytics.h"
#include "pim/gsheets/CloudGSheets.h"
#include "pim/gtasks/CloudGTasks.h"
#include "pim/trello/CloudTrello.h"
#include "platform/objects/Exceptions.h"
#include "platform/system/Threads.h"
#include "platform/ui/TreeView.h"
#include "storage/dropbox/CloudCustomDropBox.h"
#include "storage/treeview/CloudTreeViewAdapter.h"
#include "support/FakeService.h"
#include "support/WithTokens.h"
#include "webdav/caldav/CloudCalDav.h"
#include "webdav/caldav/CloudCalDavCalendars.h"
#include "webdav/carddav/CloudCardDav.h"
#include "webdav/protocol/CloudWebDavClient.h"

namespace nephora {
namespace listing_error_text_test {

using test::FakeReply;

// What a listing left of its error: where ("the exception", "LastErrorText", ...) and the text.
using Texts = std::vector<std::pair<std::string, std::string>>;

// The message of the exception Call raises; empty when it raises none.
std::string MessageOf(const std::function<void()>& Call) {
  try {
    Call();
  } catch (const std::exception& e) {
    return e.what();
  }
  return std::string();
}

// The texts an error must not hold a run of 8 of: each secret as written, percent-encoded and
// JSON-escaped (as the library's writer and as one that escapes more).
std::vector<std::string> Protected(const std::vector<std::string>& Secrets) {
  std::vector<std::string> texts;
  for (const std::string& s : Secrets)
    for (const std::string& form :
         {s, URLEncode(s), TCloudBase::JSONEscape(s), test::JsonEscapedAll(s)})
      texts.push_back(form);
  return texts;
}

// The forms a page echoes a secret in.
struct Echo {
  const char* name;
  std::function<std::string(const std::string&)> value;
};
const Echo kEchoes[] = {
    {"as written", [](const std::string& s) { return s; }},
    {"percent-encoded", [](const std::string& s) { return URLEncode(s); }},
    {"JSON-escaped", [](const std::string& s) { return test::JsonEscapedAll(s); }},
    {"after \"Bearer \"", [](const std::string& s) { return "Bearer " + s; }},
    // Standing across the 80 characters an error shows of an element.
    {"across the cut",
     [](const std::string& s) { return std::string(70, '.') + " " + s + " and on"; }},
};

// A listing under test: Run scripts a page holding Element (a JSON string, quoted and escaped
// as the page writes it) where the listing wants an object, an array or a date, runs the
// listing and answers the texts its failure left. Said: what each text still says.
struct Listing {
  std::string name;
  std::string said;
  std::function<Texts(const std::string& Element)> run;
};

// The Pryv client with its account name settable.
class TPryvProbe : public test::WithTokens<pryv::TWexCustomPryv> {
 public:
  using test::WithTokens<pryv::TWexCustomPryv>::WithTokens;
  void SetUserName(const std::string& Name) { FUserName = Name; }
};

class ListingErrorTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const test::HeldSecret& s : test::EverySecret())
      if (FSecrets.size() < 4) FSecrets.push_back(s.value);
    for (TCloudBase* c : std::initializer_list<TCloudBase*>{
             FDropBox.get(), FDataStore.get(), FTasks.get(), FTrello.get(), FSheets.get(),
             FAnalytics.get(), FPryv.get()}) {
      c->App()->SetKey(FSecrets[0]);
      c->App()->SetSecret(FSecrets[1]);
    }
    for (test::TokenHolder* h : std::initializer_list<test::TokenHolder*>{
             FDropBox.get(), FDataStore.get(), FTasks.get(), FTrello.get(), FSheets.get(),
             FAnalytics.get(), FPryv.get()})
      h->SetTokens(FSecrets[2], FSecrets[3]);
    FPryv->SetUserName("alice");
    FAdapter->SetTreeView(FView.get());
    FAdapter->SetCloudStorage(FDropBox.get());
    FSheets->WorkSheetID = "s 1";
    FAnalytics->App()->ViewID = "42";
    FAnalytics->RequestData()->UserMetrics = {ganalytics::umUsers};
  }

  void TearDown() override { Application->OnException = nullptr; }

  // Runs each of Listings once for each held secret in each echo form, the element written as
  // JSON does, minimally or escaping all it may: no text it leaves holds a run of a secret, and
  // each still says what was wrong.
  template <std::size_t N>
  void ExpectNoSecretLeft(const Listing (&Listings)[N]) {
    const std::vector<std::string> secrets = Protected(FSecrets);
    for (const Listing& listing : Listings) {
      for (std::size_t s = 0; s < FSecrets.size(); ++s) {
        for (const Echo& echo : kEchoes) {
          const std::string value = echo.value(FSecrets[s]);
          for (const std::string& element : {"\"" + TCloudBase::JSONEscape(value) + "\"",
                                             "\"" + test::JsonEscapedAll(value) + "\""}) {
            SCOPED_TRACE(listing.name + ", secret " + std::to_string(s) + " " + echo.name + ": " +
                         element);
            for (const auto& [where, text] : listing.run(element)) {
              SCOPED_TRACE(where);
              EXPECT_EQ(test::RunLeftInClear(text, secrets), "") << text;
              EXPECT_NE(text.find(listing.said), std::string::npos) << text;
            }
          }
        }
      }
    }
  }

  test::FakeService FFake{
      test::FakeService::Options{{"api.dropboxapi.com", "api.dropbox.com", "www.googleapis.com",
                                  "sheets.googleapis.com", "api.trello.com", "alice.pryv.me"},
                                 true}};
  std::vector<std::string> FSecrets;
  std::unique_ptr<test::WithTokens<dropbox::TWexCustomDropBox>> FDropBox =
      MakeComponent<test::WithTokens<dropbox::TWexCustomDropBox>>();
  std::unique_ptr<TTreeView> FView = MakeComponent<TTreeView>();
  std::unique_ptr<treeview::TCloudTreeViewAdapter> FAdapter =
      MakeComponent<treeview::TCloudTreeViewAdapter>();
  std::unique_ptr<test::WithTokens<dropboxdatastore::TWexDropBoxDataStore>> FDataStore =
      MakeComponent<test::WithTokens<dropboxdatastore::TWexDropBoxDataStore>>();
  std::unique_ptr<test::WithTokens<gtasks::TWexGTasks>> FTasks =
      MakeComponent<test::WithTokens<gtasks::TWexGTasks>>();
  std::unique_ptr<test::WithTokens<trello::TWexTrello>> FTrello =
      MakeComponent<test::WithTokens<trello::TWexTrello>>();
  std::unique_ptr<test::WithTokens<gsheets::TWexGSheets>> FSheets =
      MakeComponent<test::WithTokens<gsheets::TWexGSheets>>();
  std::unique_ptr<test::WithTokens<ganalytics::TWexGAnalytics>> FAnalytics =
      MakeComponent<test::WithTokens<ganalytics::TWexGAnalytics>>();
  std::unique_ptr<TPryvProbe> FPryv = MakeComponent<TPryvProbe>();
};

TEST_F(ListingErrorTextTest, APageEchoingAHeldSecretLeavesItInNoErrorText) {
  const std::string folder = "{\"cursor\": \"z\", \"has_more\": false, \"entries\": [";
  const Listing listings[] = {
      {"Dropbox GetFolderList", "Dropbox listing \"entries\" holds an element that is no object",
       [&](const std::string& Element) -> Texts {
         FFake.On("POST", "/2/files/list_folder")
             .Reply(FakeReply::Json(200, folder + Element + "]}"));
         return {{"the exception", MessageOf([&] { FDropBox->GetFolderList(nullptr); })}};
       }},
      {"Dropbox GetFolderInfo, answering false",
       "Dropbox listing \"entries\" holds an element that is no object",
       [&](const std::string& Element) -> Texts {
         FFake.On("POST", "/2/files/list_folder")
             .Reply(FakeReply::Json(200, folder + Element + "]}"));
         dropbox::TDropBoxItems items(FDropBox.get(), nullptr);
         EXPECT_FALSE(FDropBox->GetFolderInfo("", &items));
         return {{"LastErrorText", FDropBox->LastErrorText()}};
       }},
      {"Dropbox through the tree-view adapter",
       "Dropbox listing \"entries\" holds an element that is no object",
       [&](const std::string& Element) -> Texts {
         FFake.On("POST", "/2/files/list_folder")
             .Reply(FakeReply::Json(200, folder + Element + "]}"))
             .Reply(FakeReply::Json(200, folder + Element + "]}"));
         const std::string raised = MessageOf([&] { FAdapter->ConnectAdapter(); });
         // As a sign-in that finishes connects the adapter: from a queued main-thread step,
         // whose exception goes to the application's handler and is printed.
         std::string heard;
         Application->OnException = [&](TObject*, const std::exception& E) { heard = E.what(); };
         TThread::Queue([this] { FAdapter->ConnectAdapter(); });
         ::testing::internal::CaptureStderr();
         CheckSynchronize();
         const std::string printed = ::testing::internal::GetCapturedStderr();
         Application->OnException = nullptr;
         EXPECT_NE(printed.find("Unhandled exception: "), std::string::npos) << printed;
         return {{"the exception", raised}, {"OnException", heard}, {"printed", printed}};
       }},
      {"Dropbox datastore GetDataStores", "The datastore list holds an element that is no object",
       [&](const std::string& Element) -> Texts {
         FFake.On("GET", "/1/datastores/list_datastores")
             .Reply(FakeReply::Json(200, "{\"datastores\": [" + Element + "]}"));
         return {{"the exception", MessageOf([&] { FDataStore->GetDataStores(); })}};
       }},
      {"Google Tasks GetTaskListItems", "Task lists holds an element that is no object",
       [&](const std::string& Element) -> Texts {
         FFake.On("GET", "/tasks/v1/users/@me/lists")
             .Reply(FakeReply::Json(
                 200, "{\"kind\": \"tasks#taskLists\", \"items\": [" + Element + "]}"));
         return {{"the exception", MessageOf([&] { FTasks->GetTaskListItems(10); })}};
       }},
      {"Google Tasks GetTaskItems", "Tasks holds an element that is no object",
       [&](const std::string& Element) -> Texts {
         FTasks->TaskLists()->Clear();
         gtasks::TGTaskListItem* list = FTasks->TaskLists()->Add();
         list->Id = "L1";
         FFake.On("GET", "/tasks/v1/lists/L1/tasks")
             .Reply(
                 FakeReply::Json(200, "{\"kind\": \"tasks#tasks\", \"items\": [" + Element + "]}"));
         return {{"the exception", MessageOf([&] { list->GetTaskItems(10); })}};
       }},
      {"Trello GetLists", "Trello lists holds an element that is no object",
       [&](const std::string& Element) -> Texts {
         trello::TTrelloBoard board;
         board.ID = "b1";
         FFake.On("GET", "/1/boards/b1")
             .Reply(FakeReply::Json(200, "{\"id\": \"b1\", \"lists\": [" + Element + "]}"));
         return {{"the exception", MessageOf([&] { FTrello->GetLists(&board); })}};
       }},
      {"Trello GetCards", "Trello cards holds an element that is no object",
       [&](const std::string& Element) -> Texts {
         trello::TTrelloList list;
         list.ID = "l1";
         FFake.On("GET", "/1/lists/l1/cards")
             .Reply(FakeReply::Json(200, "[{\"id\": \"c0\"}, " + Element + "]"));
         return {{"the exception", MessageOf([&] { FTrello->GetCards(&list); })}};
       }},
      {"Trello GetCards, a due date that is no date", "Trello member \"due\" holds no date",
       [&](const std::string& Element) -> Texts {
         trello::TTrelloList list;
         list.ID = "l1";
         // A month the calendar lacks, then the echo: the date reader gives up on it.
         const std::string due = "\"2015-13-01T12:00:00.000Z " + Element.substr(1);
         FFake.On("GET", "/1/lists/l1/cards")
             .Reply(FakeReply::Json(200, "[{\"id\": \"c1\", \"due\": " + due + "}]"));
         return {{"the exception", MessageOf([&] { FTrello->GetCards(&list); })}};
       }},
      {"Sheets GetCells", "Sheet values hold a row that is no array",
       [&](const std::string& Element) -> Texts {
         FSheets->Sheets()->Clear();
         gsheets::TGSheetsSheet* sheet = FSheets->Sheets()->Add();
         sheet->Title = "A";
         sheet->RowCount = 1;
         sheet->ColCount = 1;
         FFake.On("GET", "/v4/spreadsheets/s%201/values/A!A1:A1")
             .Reply(
                 FakeReply::Json(200, "{\"range\": \"A!A1:A1\", \"values\": [" + Element + "]}"));
         return {{"the exception", MessageOf([&] { sheet->GetCells(0, 0, 0, 0); })}};
       }},
      {"Pryv GetStreams, a stream's child",
       "The stream's children holds an element that is no object",
       [&](const std::string& Element) -> Texts {
         FFake.On("GET", "/streams")
             .Reply(FakeReply::Json(
                 200, "{\"streams\": [{\"id\": \"a\", \"children\": [" + Element + "]}]}"));
         return {{"the exception", MessageOf([&] { FPryv->GetStreams(); })}};
       }},
      {"Analytics GetData", "Analytics rows hold a row that is no array",
       [&](const std::string& Element) -> Texts {
         FFake.On("GET", "/analytics/v3/data/ga")
             .Reply(FakeReply::Json(
                 200, "{\"kind\": \"analytics#gaData\", \"rows\": [[\"1\"], " + Element + "]}"));
         return {{"the answer", FAnalytics->GetData("a", "b", 3)}};
       }},
  };
  ExpectNoSecretLeft(listings);
}

// The same for single calls whose reply is read outside a listing: Sheets UpdateCell reads a
// number where the echo stands; Pryv's stream writes read the answered stream, whose children
// hold the echo where a stream belongs.
TEST_F(ListingErrorTextTest, ACallsReplyEchoingAHeldSecretLeavesItInNoErrorText) {
  gsheets::TGSheetsSheet* sheet = FSheets->Sheets()->Add();
  sheet->Title = "A";
  pryv::TPryvStreamItem stream;
  stream.ID = "s1";
  stream.Summary = "Diary";
  const auto pryvStream = [](const std::string& Element) {
    return FakeReply::Json(
        200,
        "{\"stream\": {\"id\": \"s1\", \"name\": \"Diary\", \"children\": [" + Element + "]}}");
  };
  const Listing calls[] = {
      {"Sheets UpdateCell", "is not a valid integer value",
       [&](const std::string& Element) -> Texts {
         FFake.On("PUT", "/v4/spreadsheets/s%201/values/A!A1")
             .Reply(FakeReply::Json(200, "{\"updatedCells\": " + Element + "}"));
         return {{"the exception", MessageOf([&] { sheet->UpdateCell(1, 1, "x"); })}};
       }},
      {"Pryv AddStream", "The stream's children holds an element that is no object",
       [&](const std::string& Element) -> Texts {
         FFake.On("POST", "/streams").Reply(pryvStream(Element));
         return {{"the exception", MessageOf([&] { FPryv->AddStream(&stream); })}};
       }},
      {"Pryv UpdateStream", "The stream's children holds an element that is no object",
       [&](const std::string& Element) -> Texts {
         FFake.On("PUT", "/streams/s1").Reply(pryvStream(Element));
         return {{"the exception", MessageOf([&] { FPryv->UpdateStream(&stream); })}};
       }},
  };
  ExpectNoSecretLeft(calls);
}

// The WebDAV clients hold a password: a listing's reply whose root element is named after it,
// or that names a calendar or an inbox on a host named after it, leaves it in no error text:
// neither in the exception nor in a calendar's refresh error and what OnRefreshError hears. The
// password is a valid XML name and host label, in mixed case (a host is compared in lower case).
class DavListingErrorTextTest : public ::testing::Test {
 protected:
  static constexpr const char* kPassword = "Dav-Pa55w0rd.Root-Name";

  // A client of Url holding the password.
  template <class T>
  static std::unique_ptr<T> Client(const std::string& Url) {
    std::unique_ptr<T> client = MakeComponent<T>();
    client->SetUrl(Url);
    client->SetUsername("alice");
    client->SetPassword(kPassword);
    return client;
  }

  static FakeReply Xml(const std::string& Body) {
    return FakeReply::Text(207, "<?xml version=\"1.0\" encoding=\"utf-8\"?>" + Body,
                           "application/xml; charset=utf-8");
  }

  // The CardDAV start-up up to the listing of the address books, which Home answers.
  void ScriptCardDavStart(const std::string& Home) {
    FFake.On("OPTIONS", "/dav/addressbooks/alice/").Reply(FakeReply::Text(200, ""));
    FFake.On("PROPFIND", "/dav/addressbooks/alice/")
        .Reply(Xml("<d:multistatus xmlns:d=\"DAV:\"/>"))  // no principal: "/"
        .Reply(Xml(Home));
    FFake.On("PROPFIND", "/")
        .Reply(Xml("<d:multistatus xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:carddav\">"
                   "<d:response><d:href>/</d:href><d:propstat><d:prop><c:addressbook-home-set>"
                   "<d:href>/dav/addressbooks/alice/</d:href>"
                   "</c:addressbook-home-set></d:prop></d:propstat></d:response>"
                   "</d:multistatus>"));
  }

  // The CalDAV start-up up to the listing of the calendars, which Home answers (none when
  // empty); Principal goes into the principal's properties.
  void ScriptCalDavStart(const std::string& Principal, const std::string& Home) {
    FFake.On("OPTIONS", "/dav/").Reply(FakeReply::Text(200, ""));
    FFake.On("PROPFIND", "/dav/")
        .Reply(Xml("<d:multistatus xmlns:d=\"DAV:\"><d:response><d:href>/dav/</d:href>"
                   "<d:propstat><d:prop><d:current-user-principal><d:href>/principals/alice/"
                   "</d:href></d:current-user-principal></d:prop></d:propstat></d:response>"
                   "</d:multistatus>"));
    FFake.On("PROPFIND", "/principals/alice/")
        .Reply(Xml("<d:multistatus xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:caldav\">"
                   "<d:response><d:href>/principals/alice/</d:href><d:propstat><d:prop>"
                   "<c:calendar-home-set><d:href>/calendars/alice/</d:href></c:calendar-home-set>" +
                   Principal + "</d:prop></d:propstat></d:response></d:multistatus>"));
    FFake.On("OPTIONS", "/calendars/alice/").Reply(FakeReply::Text(200, ""));
    if (!Home.empty()) FFake.On("PROPFIND", "/calendars/alice/").Reply(Xml(Home));
  }

  test::FakeService FFake{test::FakeService::Options{{"dav.fake.test"}, true}};
};

TEST_F(DavListingErrorTextTest, AReplyNamingThePasswordLeavesItInNoErrorText) {
  const std::string password = kPassword;
  const std::string host = "https://" + password + ".fake.test";
  const std::string asRoot = "<" + password + " xmlns=\"DAV:\"/>";
  const std::string asPrefixedRoot = "<x:" + password + " xmlns:x=\"DAV:\"/>";
  // A calendar on another host, which the refresh after the start-up lists.
  const std::string calendarOnHost =
      "<d:multistatus xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:caldav\">"
      "<d:response><d:href>" +
      host +
      "/cal/</d:href><d:propstat><d:prop><d:displayname>Other</d:displayname>"
      "<d:resourcetype><d:collection/><c:calendar/></d:resourcetype>"
      "<c:supported-calendar-component-set><c:comp name=\"VEVENT\"/>"
      "</c:supported-calendar-component-set>"
      "</d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>"
      "</d:multistatus>";
  // One address book or calendar, listed by PROPFIND, whose member's length is the password.
  const std::string folder =
      "<d:multistatus xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:caldav\" "
      "xmlns:cr=\"urn:ietf:params:xml:ns:carddav\"><d:response><d:href>/dav/book/</d:href>"
      "<d:propstat><d:prop><d:displayname>Book</d:displayname><d:resourcetype><d:collection/>"
      "<cr:addressbook/><c:calendar/></d:resourcetype><c:supported-calendar-component-set>"
      "<c:comp name=\"VEVENT\"/></c:supported-calendar-component-set></d:prop>"
      "<d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response></d:multistatus>";
  const std::string lengthEchoed =
      "<d:multistatus xmlns:d=\"DAV:\"><d:response><d:href>/dav/book/a.vcf</d:href>"
      "<d:propstat><d:prop><d:getetag>\"1\"</d:getetag><d:getcontentlength>" +
      password +
      "</d:getcontentlength></d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat>"
      "</d:response></d:multistatus>";
  const std::string inboxOnHost =
      "<c:schedule-inbox-URL><d:href>" + host + "/inbox/</d:href></c:schedule-inbox-URL>";
  enum TClient { cWebDav, cCardDav, cCalDav };
  const struct Case {
    const char* name;
    TClient client;
    std::string principal;  // CalDAV: more of the principal's properties
    std::string reply;      // the listing's reply
    const char* said;
    std::string members;  // CardDAV, CalDAV: the listing of the folder at /dav/book/
  } cases[] = {
      {"WebDAV listing, the root", cWebDav, "", asRoot,
       "Listing reply is not a listing: its root is <", ""},
      {"WebDAV listing, the prefixed root", cWebDav, "", asPrefixedRoot,
       "Listing reply is not a listing: its root is <x:", ""},
      {"WebDAV listing, a length that is no number", cWebDav, "", lengthEchoed,
       "is not a valid integer value", ""},
      {"CardDAV address books, the root", cCardDav, "", asRoot,
       "Listing reply is not a listing: its root is <", ""},
      {"CalDAV calendars, the root", cCalDav, "", asRoot,
       "Listing reply is not a listing: its root is <", ""},
      {"CalDAV calendar on another host", cCalDav, "", calendarOnHost, "is not the server of Url",
       ""},
      {"CalDAV inbox on another host", cCalDav, inboxOnHost, "", "is not the server of Url", ""},
      {"CardDAV contacts, a length that is no number", cCardDav, "", folder,
       "is not a valid integer value", lengthEchoed},
      {"CalDAV events, a length that is no number", cCalDav, "", folder,
       "is not a valid integer value", lengthEchoed},
  };
  const std::vector<std::string> secrets = {password, URLEncode(password)};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Texts texts;
    if (!c.members.empty()) FFake.On("PROPFIND", "/dav/book/").Reply(Xml(c.members));
    switch (c.client) {
      case cWebDav: {
        auto dav = Client<webdav::TWexWebDav>("https://dav.fake.test/root/");
        dav->SetBasePath("/docs/");
        dav->SetActive(true);
        FFake.On("PROPFIND", "/root/docs/").Reply(Xml(c.reply));
        texts.emplace_back("the exception", MessageOf([&] { dav->Refresh(); }));
        break;
      }
      case cCardDav: {
        auto dav = Client<webdav::TWexCardDav>("https://dav.fake.test/dav/addressbooks/alice/");
        ScriptCardDavStart(c.reply);
        texts.emplace_back("the exception", MessageOf([&] { dav->Open(); }));
        break;
      }
      case cCalDav: {
        auto dav = Client<webdav::TWexCalDav>("https://dav.fake.test/dav/");
        std::string heard;
        dav->OnRefreshError = [&](TObject*, webdav::TCalDavCalendar*, const std::string& Text) {
          heard += Text;
        };
        ScriptCalDavStart(c.principal, c.reply);
        std::string raised = MessageOf([&] { dav->Open(); });
        // A calendar that fails does not stop the refresh: its error is kept and told.
        for (int i = 0; i < dav->Calendars()->Count(); ++i)
          raised += dav->Calendars()->Items(i)->RefreshError();
        texts.emplace_back("the exception or a calendar's RefreshError", raised);
        texts.emplace_back("OnRefreshError", heard);
        break;
      }
    }
    bool said = false;
    for (const auto& [where, text] : texts) {
      SCOPED_TRACE(where);
      EXPECT_EQ(test::RunLeftInClear(text, secrets), "") << text;
      said = said || text.find(c.said) != std::string::npos;
    }
    EXPECT_TRUE(said) << c.said;
  }
}

// A write refused inside a multistatus names the precondition it failed, and an event's
// download reads its length: neither error leaves a password the reply names in clear.
TEST_F(DavListingErrorTextTest, AWriteOrDownloadNamingThePasswordLeavesItInNoErrorText) {
  const std::string password = kPassword;
  const std::vector<std::string> secrets = {password, URLEncode(password)};

  auto dav = Client<webdav::TWexWebDav>("https://dav.fake.test/root/");
  dav->SetActive(true);
  FFake.On("DELETE", "/root/docs/a")
      .Reply(Xml("<d:multistatus xmlns:d=\"DAV:\"><d:response><d:href>/root/docs/a</d:href>"
                 "<d:status>HTTP/1.1 412 Precondition Failed</d:status><d:error><d:" +
                 password + "/></d:error></d:response></d:multistatus>"));
  std::string raised = MessageOf([&] { dav->Delete("/docs/a"); });
  EXPECT_EQ(test::RunLeftInClear(raised, secrets), "") << raised;
  EXPECT_EQ(raised.rfind("HTTP Error 412 (", 0), 0u) << raised;

  // A calendar with one event, whose data the refresh asks for in vain.
  auto cal = Client<webdav::TWexCalDav>("https://dav.fake.test/dav/");
  ScriptCalDavStart("",
                    "<d:multistatus xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:caldav\">"
                    "<d:response><d:href>/dav/book/</d:href><d:propstat><d:prop>"
                    "<d:resourcetype><d:collection/><c:calendar/></d:resourcetype>"
                    "<c:supported-calendar-component-set><c:comp name=\"VEVENT\"/>"
                    "</c:supported-calendar-component-set></d:prop>"
                    "<d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>"
                    "</d:multistatus>");
  FFake.On("PROPFIND", "/dav/book/")
      .Reply(Xml("<d:multistatus xmlns:d=\"DAV:\"><d:response><d:href>/dav/book/a.ics</d:href>"
                 "<d:propstat><d:prop><d:getetag>\"1\"</d:getetag></d:prop>"
                 "<d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>"
                 "</d:multistatus>"));
  FFake.On("REPORT", "/dav/book/").Reply(Xml("<d:multistatus xmlns:d=\"DAV:\"/>"));
  cal->Open();
  ASSERT_EQ(cal->Calendars()->Count(), 1);
  ASSERT_EQ(cal->Calendars()->Items(0)->Items()->Count(), 1);
  FFake.On("REPORT", "/dav/book/a.ics")
      .Reply(Xml("<d:multistatus xmlns:d=\"DAV:\"><d:response><d:href>/dav/book/a.ics</d:href>"
                 "<d:propstat><d:prop><d:getcontentlength>" +
                 password +
                 "</d:getcontentlength></d:prop><d:status>HTTP/1.1 200 OK</d:status>"
                 "</d:propstat></d:response></d:multistatus>"));
  raised = MessageOf([&] { cal->Calendars()->Items(0)->Items()->Items(0)->Download(); });
  EXPECT_EQ(test::RunLeftInClear(raised, secrets), "") << raised;
  EXPECT_NE(raised.find("is not a valid integer value"), std::string::npos) << raised;
}

}  // namespace listing_error_text_test
}  // namespace nephora
