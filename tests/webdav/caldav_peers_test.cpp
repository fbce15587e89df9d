// The CalDAV client against real servers (Radicale over HTTPS with Basic authentication,
// Xandikos over plain HTTP), each holding calendars the test made.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "core/CloudEncoders.h"
#include "platform/Classes.h"
#include "platform/Exceptions.h"
#include "support/DavPeers.h"
#include "support/TempFolder.h"
#include "webdav/CloudCalDav.h"
#include "webdav/CloudCalDavCalendars.h"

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

class CalDavPeer : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    for (const auto& [name, start] : test::DavPeerStarters())
      if (name == GetParam()) peer = start();
    ASSERT_TRUE(peer) << "no DAV peer " << GetParam();
    ASSERT_EQ(201, peer->MakeCalendar(peer->CalendarHome() + "work/", "Work", {"VEVENT", "VTODO"}))
        << peer->ServerLog();
    ASSERT_EQ(201, peer->MakeCalendar(peer->CalendarHome() + "tasks/", "Tasks", {"VTODO"}))
        << peer->ServerLog();
    dav = MakeComponent<TWexCalDav>();
    dav->SetUrl(peer->BaseURL() + "/");
    dav->SetUsername(peer->User());
    dav->SetPassword(peer->Password());
    dav->SetLogging(true);
    dav->SetLogFileName(folder.Path("caldav.log"));
  }

  std::unique_ptr<test::TDavPeer> peer;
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
  EXPECT_EQ(work->Referer, peer->CalendarHome() + "work/");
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

INSTANTIATE_TEST_SUITE_P(Peers, CalDavPeer, ::testing::Values("Radicale", "Xandikos"),
                         [](const auto& Info) { return Info.param; });

}  // namespace caldav_peers_test
}  // namespace nephora::webdav
