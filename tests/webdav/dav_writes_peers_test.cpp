// Writes of the CalDAV and CardDAV clients against real servers (Radicale over HTTPS,
// Xandikos over plain HTTP): a save the server refuses, another client's change between read
// and save, the entity tag after each PUT, a sync token the server no longer knows, a refresh
// that times out, and cards of other versions than 3.0 written back in their own version.
// The servers are shared by the program's tests; each test works in collections of its own.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "formats/CloudvCal.h"
#include "formats/CloudvCard.h"
#include "platform/objects/Classes.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/Streams.h"
#include "platform/system/Files.h"
#include "support/DavPeerSuite.h"
#include "support/PythonScript.h"
#include "support/TempFolder.h"
#include "webdav/caldav/CloudCalDav.h"
#include "webdav/caldav/CloudCalDavCalendars.h"
#include "webdav/caldav/CloudCalDavItems.h"
#include "webdav/carddav/CloudCardDav.h"
#include "webdav/protocol/CloudWebDavHttp.h"
#include "webdav/protocol/CloudWebDavSync.h"
#include "webdav/storage/CloudWebDavStorage.h"

namespace nephora::webdav {
namespace dav_writes_peers_test {

std::string Event(const std::string& Uid, const std::string& Summary,
                  const std::string& Extra = "") {
  return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\nBEGIN:VEVENT\r\nUID:" + Uid +
         "\r\nDTSTAMP:20260101T000000Z\r\nDTSTART:20260301T090000Z\r\nDTEND:20260301T100000Z\r\n"
         "SUMMARY:" +
         Summary + "\r\n" + Extra + "END:VEVENT\r\nEND:VCALENDAR\r\n";
}

std::string SummaryOf(TWebDavItem* Item) {
  const TvEventCollection* events = static_cast<TCalDavItem*>(Item)->vCalendar()->vEvents();
  return events->Count() ? events->Items(0)->Summary : std::string();
}

class DavWritesPeer : public test::DavPeerSuite {
 protected:
  using Suite = test::DavPeerSuite;

  void SetUp() override {
    Suite::SetUp();
    if (HasFatalFailure()) return;
    Calendar = OwnPath(Peer->CalendarHome());
    AddressBook = OwnPath(Peer->AddressBookHome(), "-cards");
  }

  void MakeCalendar() {
    ASSERT_EQ(201, Suite::MakeCalendar(Calendar, Tag)) << Peer->ServerLog();
  }
  void MakeAddressBook() {
    ASSERT_EQ(201, Suite::MakeAddressBook(AddressBook, Tag)) << Peer->ServerLog();
  }

  template <class T>
  std::unique_ptr<T> Client() {
    auto dav = MakeComponent<T>();
    dav->SetUrl(Peer->BaseURL() + "/");
    dav->SetUsername(Peer->User());
    dav->SetPassword(Peer->Password());
    return dav;
  }

  TCalDavCalendar* CalendarOf(TWexCalDav& Dav) {
    TCalDavCalendarCollection& calendars = *Dav.Calendars();
    for (int i = 0; i < calendars.Count(); ++i)
      if (BackSlashRequired(calendars.Items(i)->Referer) == Calendar) return calendars.Items(i);
    return nullptr;
  }
  TCardDavCard* AddressBookOf(TWexCardDav& Dav) {
    for (int i = 0; i < Dav.Cards()->Count(); ++i)
      if (BackSlashRequired(Dav.Cards()->Items(i)->Referer) == AddressBook)
        return Dav.Cards()->Items(i);
    return nullptr;
  }

  std::string Calendar;
  std::string AddressBook;
};

// First, while the servers hold few calendars (each one waits for its time-out).
// A refresh that did not complete tells the caller: the CalDAV client (whose refresh raises
// nothing) through its error event and the calendar, the CardDAV client by raising. The
// server hangs: it accepts the connections and answers nothing.
TEST_P(DavWritesPeer, ARefreshThatTimesOutIsVisible) {
  MakeCalendar();
  MakeAddressBook();
  ASSERT_EQ(201, Peer->Put(Calendar + "o1.ics", Event("o1", "One"), "text/calendar"));
  auto dav = Client<TWexCalDav>();
  auto cards = Client<TWexCardDav>();
  dav->Open();
  cards->Open();
  ASSERT_TRUE(dav->Active() && cards->Active()) << Peer->ServerLog();
  TCalDavCalendar* calendar = CalendarOf(*dav);
  ASSERT_NE(calendar, nullptr);
  const std::string token = calendar->SyncToken;
  std::vector<std::string> errors;
  dav->OnRefreshError = [&](TObject*, TCalDavCalendar* Failed, const std::string& Text) {
    if (Failed == calendar) errors.push_back(Text);
  };
  for (TWebDavBase* client : {static_cast<TWebDavBase*>(dav.get()), static_cast<TWebDavBase*>(cards.get())}) {
    client->SetTimeout(30);       // no data for that long
    client->SetTotalTimeout(50);  // and the TLS handshake is bounded too
  }
  Peer->Hold(true);
  EXPECT_NO_THROW(dav->Sync());
  EXPECT_THROW(cards->Sync(), Exception);
  Peer->Hold(false);
  const std::string timedOut = "HttpSendRequest Error 12002 Description The operation timed out";
  EXPECT_EQ(errors, std::vector<std::string>{timedOut});
  EXPECT_FALSE(calendar->RefreshCompleted());
  EXPECT_EQ(calendar->RefreshError(), timedOut);
  EXPECT_EQ(calendar->SyncToken, token);
  ASSERT_NE(AddressBookOf(*cards), nullptr);
  EXPECT_FALSE(AddressBookOf(*cards)->RefreshCompleted());
}

// A save the server refuses (a UID the calendar holds already: Xandikos answers 207 wrapping
// 412 no-uid-conflict, Radicale 409) raises, and the event stays to be sent.
TEST_P(DavWritesPeer, ARefusedSaveRaisesAndKeepsTheChange) {
  MakeCalendar();
  ASSERT_EQ(201, Peer->Put(Calendar + "first.ics", Event("dup", "First"), "text/calendar"));
  auto dav = Client<TWexCalDav>();
  dav->Open();
  ASSERT_TRUE(dav->Active()) << Peer->ServerLog();
  TCalDavItem* item = dav->Items()->Insert(Tag);
  TvEvent* event = item->vCalendar()->vEvents()->Add();
  event->UID = "dup";
  event->Summary = "Second";
  event->DTStart = EncodeDateTime(2026, 3, 2, 9, 0, 0, 0);
  event->DTEnd = EncodeDateTime(2026, 3, 2, 10, 0, 0, 0);
  try {
    dav->Items()->Post();
    ADD_FAILURE() << "the refused save was taken for done";
  } catch (const EWebDavHttpError& e) {
    EXPECT_EQ(e.Message(), GetParam() == "Xandikos" ? "HTTP Error 412 (no-uid-conflict)"
                                                   : "HTTP Error 409");
  }
  EXPECT_EQ(item->ItemState(), wdisInsertedInClient);
  EXPECT_EQ(Peer->Get(item->Referer()).Status, 404);
}

// Another client's change between read and save is not overwritten: the write is refused
// with 412, the local change stays, and the next refresh brings the server's version beside
// it. After each PUT the item holds the server's entity tag.
TEST_P(DavWritesPeer, AnotherClientsChangeIsNeverOverwritten) {
  MakeCalendar();
  const std::string href = Calendar + "c1.ics";
  ASSERT_EQ(201, Peer->Put(href, Event("c1", "Server one"), "text/calendar"));
  auto dav = Client<TWexCalDav>();
  dav->Open();
  ASSERT_TRUE(dav->Active()) << Peer->ServerLog();
  TCalDavCalendar* calendar = CalendarOf(*dav);
  ASSERT_NE(calendar, nullptr);
  TCalDavItem* item = static_cast<TCalDavItem*>(calendar->Items()->FindByReferer(href));
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->ETag(), Peer->Get(href).ETag);

  // Our own writes: the new tag each time.
  for (const char* summary : {"Mine 1", "Mine 2"}) {
    item->vCalendar()->vEvents()->Items(0)->Summary = summary;
    item->SetItemState(wdisUpdatedInClient);
    dav->Items()->Post();
    const test::TDavPeerReply now = Peer->Get(href);
    EXPECT_NE(now.Body.find(std::string("SUMMARY:") + summary), std::string::npos);
    EXPECT_EQ(item->ETag(), now.ETag);
  }
  // A new event: created, and its tag kept.
  TCalDavItem* created = dav->Items()->Insert(Tag);
  TvEvent* event = created->vCalendar()->vEvents()->Add();
  event->Summary = "Created";
  event->DTStart = EncodeDateTime(2026, 3, 3, 9, 0, 0, 0);
  event->DTEnd = EncodeDateTime(2026, 3, 3, 10, 0, 0, 0);
  dav->Items()->Post();
  EXPECT_EQ(created->ETag(), Peer->Get(created->Referer()).ETag);

  // Another client changes the event; our change is refused and kept.
  ASSERT_LT(Peer->Put(href, Event("c1", "Theirs"), "text/calendar"), 300);
  item->vCalendar()->vEvents()->Items(0)->Summary = "Mine 3";
  item->SetItemState(wdisUpdatedInClient);
  try {
    dav->Items()->Post();
    ADD_FAILURE() << "another client's change was overwritten";
  } catch (const EWebDavConflict& e) {
    EXPECT_NE(e.Message().find("was changed on the server"), std::string::npos) << e.Message();
  }
  EXPECT_NE(Peer->Get(href).Body.find("SUMMARY:Theirs"), std::string::npos);
  EXPECT_EQ(item->ItemState(), wdisUpdatedInClient);
  EXPECT_EQ(SummaryOf(item), "Mine 3");

  // The next refresh: the server's version beside the kept change.
  dav->Sync();
  EXPECT_TRUE(calendar->RefreshCompleted()) << calendar->RefreshError();
  std::vector<std::string> seen;
  for (int i = 0; i < calendar->Items()->Count(); ++i)
    if (calendar->Items()->Items(i)->Referer() == href)
      seen.push_back(SummaryOf(calendar->Items()->Items(i)));
  EXPECT_EQ(seen, (std::vector<std::string>{"Mine 3", "Theirs"}));
  EXPECT_EQ(item->ItemState(), wdisUpdatedInClient);
}

// A sync token the server no longer knows (after a restore: Xandikos answers 500, Radicale
// 403) is dropped, and the same Sync lists the calendar in full and brings the change.
TEST_P(DavWritesPeer, AnUnknownSyncTokenFallsBackToAFullListing) {
  MakeCalendar();
  const std::string href = Calendar + "t1.ics";
  ASSERT_EQ(201, Peer->Put(href, Event("t1", "Before"), "text/calendar"));
  auto dav = Client<TWexCalDav>();
  dav->Open();  // synchronises: a token
  ASSERT_TRUE(dav->Active()) << Peer->ServerLog();
  TCalDavCalendar* calendar = CalendarOf(*dav);
  ASSERT_NE(calendar, nullptr);
  ASSERT_FALSE(calendar->SyncToken.empty());
  ASSERT_LT(Peer->Put(href, Event("t1", "After"), "text/calendar"), 300);
  const std::string unknown = calendar->SyncToken + "0";
  calendar->SyncToken = unknown;
  std::vector<std::string> errors;
  dav->OnRefreshError = [&](TObject*, TCalDavCalendar*, const std::string& Text) {
    errors.push_back(Text);
  };
  dav->Sync();
  EXPECT_TRUE(errors.empty()) << errors.front();
  EXPECT_TRUE(calendar->RefreshCompleted());
  EXPECT_FALSE(calendar->SyncToken.empty());
  EXPECT_NE(calendar->SyncToken, unknown);
  ASSERT_NE(calendar->Items()->FindByReferer(href), nullptr);
  EXPECT_EQ(SummaryOf(calendar->Items()->FindByReferer(href)), "After");
}

// An event whose rule Xandikos could not read comes back as "RRULE:None"; a change of the
// summary through the client writes that line back as it was read.
TEST_P(DavWritesPeer, AnUnreadableRuleIsWrittenBackAsRead) {
  if (GetParam() != "Xandikos") GTEST_SKIP() << "only Xandikos keeps rules it cannot read";
  MakeCalendar();
  const std::string href = Calendar + "r1.ics";
  ASSERT_EQ(201, Peer->Put(href, Event("r1", "Rule", "RRULE:FREQ=SOMETIMES\r\n"), "text/calendar"));
  ASSERT_NE(Peer->Get(href).Body.find("RRULE:None\r\n"), std::string::npos);
  auto dav = Client<TWexCalDav>();
  dav->Open();
  ASSERT_TRUE(dav->Active()) << Peer->ServerLog();
  TCalDavItem* item = static_cast<TCalDavItem*>(CalendarOf(*dav)->Items()->FindByReferer(href));
  ASSERT_NE(item, nullptr);
  std::string sent;
  dav->BeforeExecuteCommand = [&](TWebDavMethod Method, const std::string&, TStream* Body,
                                  TStream*, bool&) {
    if (Method != wdoPut || !Body) return;
    Body->SetPosition(0);
    sent = ReadAll(*Body);
  };
  item->vCalendar()->vEvents()->Items(0)->Summary = "Rule changed";
  item->SetItemState(wdisUpdatedInClient);
  dav->Items()->Post();
  EXPECT_NE(sent.find("\r\nRRULE:None\r\n"), std::string::npos) << sent;
  EXPECT_NE(sent.find("SUMMARY:Rule changed"), std::string::npos) << sent;
}

// Cards of 2.1 and 4.0 changed through the client's list and through the synchronisation come
// back in their own version with nothing else changed, as python3-vobject reads them.
TEST_P(DavWritesPeer, CardsComeBackInTheirOwnVersion) {
  MakeAddressBook();
  const std::string card21 =
      "BEGIN:VCARD\r\nVERSION:2.1\r\nUID:card21\r\nN:Muster;Hans;;;\r\nFN:Hans Muster\r\n"
      "TEL;HOME;VOICE:+41 44 000 00 00\r\nEMAIL;INTERNET:hans@example.org\r\n"
      "NOTE;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:Gr=C3=BC=C3=9Fe aus Z=C3=BCrich\r\n"
      "X-MEMO;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:K=C3=A4se\r\nEND:VCARD\r\n";
  const std::string card40 =
      "BEGIN:VCARD\r\nVERSION:4.0\r\nUID:card40\r\nFN:Anna Beispiel\r\nN:Beispiel;Anna;;;\r\n"
      "ADR;TYPE=home;LABEL=\"Hauptstr. 1\\n8000 Z\xC3\xBCrich\":;;Hauptstr. 1;Z\xC3\xBCrich;;8000;CH\r\n"
      "GEO;TYPE=work:geo:46.772673\r\nTEL;VALUE=uri;TYPE=cell:tel:+41-79-000-00-00\r\n"
      "IMPP:xmpp:anna@example.org\r\nEND:VCARD\r\n";
  const struct {
    const char* File;
    const std::string& Text;
    const char* Version;
    const char* OldName;
  } cards[] = {{"c21.vcf", card21, "VERSION:2.1", "Hans Muster"},
               {"c40.vcf", card40, "VERSION:4.0", "Anna Beispiel"}};
  for (const auto& c : cards)
    ASSERT_EQ(201, Peer->Put(AddressBook + c.File, c.Text, "text/vcard")) << Peer->ServerLog();

  auto storage = MakeComponent<TWexWebDavStorage>();
  TWebDavSyncStorageTarget* target = storage->StorageTargets()->Add();
  target->SupportedComponents = TWDComponentTypes{wdctCardDav};
  auto sync = MakeComponent<TWexWebDavSync>();
  sync->SetStorage(storage.get());
  auto dav = Client<TWexCardDav>();
  dav->SetSynchronizer(sync.get());
  dav->Open();
  ASSERT_TRUE(dav->Active()) << Peer->ServerLog();
  TCardDavCard* book = AddressBookOf(*dav);
  ASSERT_NE(book, nullptr);

  // What each write should give and what the server gave, side by side for one run of the
  // independent parser: "<round><file>" and "<round><file>.want.vcf".
  test::TempFolder outputs("dav-writes-cards");
  auto check = [&](const std::string& Round, const std::string& NewName) {
    for (const auto& c : cards) {
      SCOPED_TRACE(Round + " " + c.File);
      const std::string body = Peer->Get(AddressBook + c.File).Body;
      EXPECT_NE(body.find(c.Version), std::string::npos) << body;
      std::string want = c.Text;
      want.replace(want.find(c.OldName), std::string(c.OldName).size(), NewName);
      WriteFileAtomic(outputs.Path(Round + c.File + ".want.vcf"), want);
      WriteFileAtomic(outputs.Path(Round + c.File), body);
    }
  };

  // Through the list.
  for (int i = 0; i < book->Items()->Count(); ++i) {
    TCardDavItem* item = book->Items()->Items(i);
    item->vCard()->vContacts()->Items(0)->FullName = "Changed in the list";
    item->SetItemState(wdisUpdatedInClient);
  }
  dav->Items()->Post();
  check("list-", "Changed in the list");

  // Through the synchronisation: the stored text changed offline, as the data set does.
  dav->Sync();
  const std::string service = "CARDDAV;" + book->Referer;
  TWDSyncCategory* category =
      target->Categories()->Items(target->Categories()->GetIndex(service, Peer->User()));
  ASSERT_EQ(category->Items()->Count(), 2);
  for (TWDSyncItem* stored : *category->Items()) {
    const std::size_t at = stored->Data.find("Changed in the list");
    ASSERT_NE(at, std::string::npos) << stored->Data;
    stored->Data.replace(at, 19, "Changed offline");
    stored->ItemState = "UPDATED";
  }
  dav->Sync();
  check("sync-", "Changed offline");

  int status = 0;
  const std::string text = test::RunPythonScript("vcard/vcard_values.py", outputs.Path(), status);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text;
  EXPECT_EQ(text.find("error:"), std::string::npos) << text;
  std::map<std::string, std::string> values;  // by file
  std::string file;
  for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos;
       start = end + 1) {
    const std::string line = text.substr(start, end - start);
    if (line.rfind("== ", 0) == 0)
      file = line.substr(3);
    else
      values[file] += line + "\n";
  }
  ASSERT_EQ(values.size(), 8u);
  for (const auto& [name, read] : values) {
    if (name.size() > 9 && name.compare(name.size() - 9, 9, ".want.vcf") == 0) continue;
    SCOPED_TRACE(name);
    EXPECT_EQ(read, values[name + ".want.vcf"]);
  }
}

INSTANTIATE_TEST_SUITE_P(Peers, DavWritesPeer, ::testing::Values("Radicale", "Xandikos"),
                         test::DavPeerName);

}  // namespace dav_writes_peers_test
}  // namespace nephora::webdav
