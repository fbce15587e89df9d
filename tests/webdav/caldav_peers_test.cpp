// The CalDAV client against real servers (Radicale over HTTPS with Basic authentication,
// Xandikos over plain HTTP), shared by the program's tests, each test in calendars of its
// own.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "core/convert/CloudEncoders.h"
#include "formats/CloudvCal.h"
#include "platform/objects/Classes.h"
#include "platform/objects/Exceptions.h"
#include "support/DavPeerSuite.h"
#include "support/TempFolder.h"
#include "webdav/caldav/CloudCalDav.h"
#include "webdav/caldav/CloudCalDavCalendars.h"
#include "webdav/caldav/CloudCalDavItems.h"

namespace nephora::webdav {
namespace caldav_peers_test {

std::string ReadLog(const std::string& Name) {
  std::ifstream in(Name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

const TCalDavCalendar* Named(const TCalDavCalendarCollection& Calendars, const std::string& Name) {
  const int i = Calendars.FindIndexByName(Name);
  return i == -1 ? nullptr : Calendars.Items(i);
}

// Each test has calendars of its own, "Work" and "Tasks", the only ones beside the server's.
class CalDavPeer : public test::DavPeerSuite {
 protected:
  using Suite = test::DavPeerSuite;

  void SetUp() override {
    Suite::SetUp();
    if (HasFatalFailure()) return;
    peer = Peer;
    workPath = OwnPath(peer->CalendarHome(), "-work");
    ASSERT_EQ(201, MakeCalendar(workPath, "Work", {"VEVENT", "VTODO"})) << peer->ServerLog();
    ASSERT_EQ(201, MakeCalendar(OwnPath(peer->CalendarHome(), "-tasks"), "Tasks", {"VTODO"}))
        << peer->ServerLog();
    dav = MakeComponent<TWexCalDav>();
    dav->SetUrl(peer->BaseURL() + "/");
    dav->SetUsername(peer->User());
    dav->SetPassword(peer->Password());
    dav->SetLogging(true);
    dav->SetLogFileName(folder.Path("caldav.log"));
  }

  test::TDavPeer* peer = nullptr;
  std::string workPath;
  std::unique_ptr<TWexCalDav> dav;
  test::TempFolder folder{"caldav-peer"};
};

TEST_P(CalDavPeer, OpenFindsThePrincipalTheHomeSetAndTheCalendars) {
  dav->Open();
  ASSERT_TRUE(dav->Active()) << peer->ServerLog();
  EXPECT_EQ(dav->Url(), peer->BaseURL());
  EXPECT_EQ(dav->PrincipalPath(), peer->PrincipalPath());
  EXPECT_EQ(BackSlashRequired(dav->CalDavInfo()->HomesetPath()), peer->CalendarHome());

  const TCalDavCalendarCollection& calendars = *dav->Calendars();
  const TCalDavCalendar* work = Named(calendars, "Work");
  const TCalDavCalendar* tasks = Named(calendars, "Tasks");
  ASSERT_NE(work, nullptr) << dav->CalendarsList();
  ASSERT_NE(tasks, nullptr) << dav->CalendarsList();
  EXPECT_EQ(work->Referer, workPath);
  if (GetParam() == "Xandikos") {
    // Xandikos keeps no component set of its own: every calendar takes all four.
    EXPECT_EQ(work->CompName, "/VEVENT/VTODO/VJOURNAL/VFREEBUSY");
    EXPECT_EQ(tasks->CompName, "/VEVENT/VTODO/VJOURNAL/VFREEBUSY");
  } else {
    EXPECT_EQ(work->CompName, "/VEVENT/VTODO");
    EXPECT_EQ(tasks->CompName, "/VTODO");
    EXPECT_FALSE(tasks->SupportComponent("VEVENT"));
  }
  EXPECT_TRUE(work->SupportComponent("VTODO"));
  EXPECT_FALSE(work->SupportComponent("vtodo"));
  for (const TCalDavCalendar* calendar : {work, tasks}) {
    SCOPED_TRACE(calendar->Name);
    const TCalDavReportTypes reports =
        const_cast<TCalDavCalendar*>(calendar)->Options()->SupportedReports();
    EXPECT_TRUE(reports.Contains(cdrtSyncCollection));
    EXPECT_TRUE(reports.Contains(cdrtMultiget));
    EXPECT_TRUE(reports.Contains(cdrtCalendarQuery));
    // Both servers end each response with a 404 propstat for the properties they lack,
    // and the last status seen is the one kept.
    EXPECT_EQ(calendar->Status, "HTTP/1.1 404 Not Found");
    EXPECT_FALSE(calendar->Loaded());
    EXPECT_FALSE(calendar->IsSystemFolder());
  }
  // The home set itself is no calendar.
  for (int i = 0; i < calendars.Count(); ++i)
    EXPECT_NE(BackSlashRequired(calendars.Items(i)->Referer), peer->CalendarHome());
}

TEST_P(CalDavPeer, CalendarNamesAndTheList) {
  EXPECT_THROW(dav->SetCalendarName("Work"), Exception);  // nothing known before opening
  dav->Open();
  ASSERT_TRUE(dav->Active()) << peer->ServerLog();
  const std::string list = dav->CalendarsList();
  EXPECT_NE(list.find("Work\r\n"), std::string::npos) << list;
  EXPECT_NE(list.find("Tasks\r\n"), std::string::npos) << list;

  dav->SetCalendarName("  work ");
  EXPECT_EQ(dav->CalendarName(), "Work");
  try {
    dav->SetCalendarName("Holidays");
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Invalid Calendar Name Holidays");
  }
  EXPECT_EQ(dav->CalendarName(), "Work");  // kept
  EXPECT_NO_THROW(dav->CheckForCalendarName("TASKS"));
  try {
    dav->CheckForCalendarName("Holidays");
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Calendar Holidays Not Found");
  }
}

TEST_P(CalDavPeer, TheLogHoldsRepliesButNeverThePassword) {
  dav->Open();
  ASSERT_TRUE(dav->Active()) << peer->ServerLog();
  const std::string log = ReadLog(folder.Path("caldav.log"));
  EXPECT_NE(log.find("Tasks"), std::string::npos) << "the home-set reply is logged";
  EXPECT_EQ(log.find(peer->Password()), std::string::npos);
  EXPECT_EQ(log.find(Base64Encode(peer->User() + ":" + peer->Password())), std::string::npos);
}

std::string EventIcs(const std::string& Uid, const std::string& Summary) {
  return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\nBEGIN:VEVENT\r\nUID:" + Uid +
         "\r\nDTSTAMP:20260101T000000Z\r\nDTSTART:20260301T090000Z\r\nDTEND:20260301T100000Z\r\n"
         "SUMMARY:" +
         Summary + "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
}

// The first summary of the item with that address in the calendar; "" when none.
std::string SummaryAt(const TCalDavCalendar* Calendar, const std::string& Href) {
  TWebDavItem* item = Calendar->Items()->FindByReferer(Href);
  if (!item) return {};
  const TvEventCollection* events = static_cast<TCalDavItem*>(item)->vCalendar()->vEvents();
  return events->Count() ? events->Items(0)->Summary : std::string();
}

int ListIndexOf(const TCalDavItemList& List, const TWebDavItem* Item) {
  for (int i = 0; i < List.Count(); ++i)
    if (List.Items(i) == Item) return i;
  return -1;
}

TEST_P(CalDavPeer, RefreshSyncInsertUpdateDelete) {
  const std::string home = workPath;
  ASSERT_EQ(201, peer->Put(home + "e1.ics", EventIcs("e1", "First"), "text/calendar"));
  ASSERT_EQ(201, peer->Put(home + "e2.ics", EventIcs("e2", "Second"), "text/calendar"));
  dav->SetForceSynchronize(false);
  dav->Open();
  ASSERT_TRUE(dav->Active()) << peer->ServerLog();
  TCalDavCalendar* work = dav->Calendars()->Items(dav->Calendars()->FindIndexByName("Work"));
  ASSERT_EQ(work->Items()->Count(), 2);
  EXPECT_EQ(SummaryAt(work, home + "e1.ics"), "First");
  EXPECT_EQ(SummaryAt(work, home + "e2.ics"), "Second");
  dav->Refresh();  // a full refresh rebuilds the same items
  ASSERT_EQ(work->Items()->Count(), 2);
  EXPECT_TRUE(work->RefreshCompleted());
  EXPECT_EQ(dav->Items()->Count(), 2);

  // Sync: the first one brings a token and everything; after a change on the server the next
  // lists and fetches only the changed event. (The storage exchange, which is not part of
  // this client yet, marks what it took over as done; the test does it here.)
  dav->Sync();
  EXPECT_FALSE(work->SyncToken.empty());
  for (int i = 0; i < work->Items()->Count(); ++i)
    work->Items()->Items(i)->SetItemState(wdisDoneInServer);
  ASSERT_LT(peer->Put(home + "e1.ics", EventIcs("e1", "First moved"), "text/calendar"), 300)
      << peer->ServerLog();
  dav->Sync();
  EXPECT_TRUE(work->RefreshCompleted());
  EXPECT_EQ(SummaryAt(work, home + "e1.ics"), "First moved");
  EXPECT_EQ(work->Items()->FindByReferer(home + "e1.ics")->ItemState(), wdisUpdatedInServer);
  EXPECT_EQ(work->Items()->FindByReferer(home + "e2.ics")->ItemState(), wdisDoneInServer);

  // Insert with a filled calendar, then Post: read back with a plain GET.
  TCalDavItem* item = dav->Items()->Insert("Work");
  TvEvent* event = item->vCalendar()->vEvents()->Add();
  event->Summary = "Inserted";
  event->DTStart = EncodeDate(2026, 4, 1) + EncodeTime(9, 0, 0, 0);
  event->DTEnd = EncodeDate(2026, 4, 1) + EncodeTime(10, 0, 0, 0);
  const std::string href = item->Referer();
  ASSERT_EQ(href.rfind(home, 0), 0u) << href;
  dav->Items()->Post();
  test::TDavPeerReply got = peer->Get(href);
  EXPECT_EQ(got.Status, 200) << peer->ServerLog();
  EXPECT_NE(got.Body.find("SUMMARY:Inserted"), std::string::npos) << got.Body;
  EXPECT_NE(got.Body.find("UID:" + event->UID), std::string::npos) << got.Body;

  // Update and Delete through the list.
  event->Summary = "Changed";
  dav->Items()->SetCurrentIndex(ListIndexOf(*dav->Items(), item));
  dav->Items()->Update();
  dav->Items()->Post();
  got = peer->Get(href);
  EXPECT_NE(got.Body.find("SUMMARY:Changed"), std::string::npos) << got.Body;
  dav->Items()->Delete(ListIndexOf(*dav->Items(), item));
  dav->Items()->Post();
  EXPECT_EQ(peer->Get(href).Status, 404);
}

INSTANTIATE_TEST_SUITE_P(Peers, CalDavPeer, ::testing::Values("Radicale", "Xandikos"),
                         test::DavPeerName);

}  // namespace caldav_peers_test
}  // namespace nephora::webdav
