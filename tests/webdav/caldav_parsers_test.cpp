// The CalDAV client's reply parsers, OPTIONS permissions, calendar look-ups, addresses by
// server type and the flat item list, without a server.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/drawing/Colors.h"
#include "platform/objects/Classes.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/TypInfo.h"
#include "webdav/caldav/CloudCalDav.h"
#include "webdav/caldav/CloudCalDavCalendars.h"

namespace nephora::webdav {
namespace caldav_parsers_test {

// Substitutes From with To from left to right, and resumes the search just past the inserted text
// so the replacement is never scanned again. For example, Replace("<D:a><D:b>", "D:", "ns0:")
// gives "<ns0:a><ns0:b>".
std::string Replace(std::string Text, const std::string& From, const std::string& To) {
  for (std::size_t at = Text.find(From); at != std::string::npos; at = Text.find(From, at))
    Text.replace(at, From.size(), To), at += To.size();
  return Text;
}

// The same reply pretty-printed: a line break and indentation before every nested tag.
std::string Pretty(const std::string& Compact) {
  std::string out;
  for (char c : Compact) {
    // A break goes in only where one tag's '>' meets the next tag's '<', so text content stays
    // untouched. For example, "<a><b>t</b></a>" becomes "<a>\n  <b>t</b>\n  </a>". The indentation
    // is a flat two spaces, whatever the depth, and the parsers must skip these whitespace-only
    // text nodes.
    if (c == '<' && !out.empty() && out.back() == '>') out += "\n  ";
    out += c;
  }
  return out;
}

// A compact reply written with the prefixes D (DAV:) and C (CalDAV), and its variants: pretty,
// other prefixes, and default namespaces without prefixes for the DAV elements.
std::vector<std::pair<std::string, std::string>> Variants(const std::string& Compact) {
  // Renames the element prefixes D to ns0 and C to ns1, leaving A and the xmlns attribute names as
  // written. None of "xmlns:D=", "xmlns:C=" or "DAV:" contains "D:" or "C:".
  const std::string ns0 = Replace(Replace(Compact, "D:", "ns0:"), "C:", "ns1:");
  // Strips "D:" first and only then rewrites the declaration. The declaration holds no "D:" of its
  // own, so it survives the first pass. DAV elements end up unprefixed under a default namespace,
  // while C: and A: elements keep their prefixes. This variant is not pretty-printed.
  const std::string bare =
      Replace(Replace(Compact, "D:", ""), "xmlns:D=\"DAV:\"", "xmlns=\"DAV:\"");
  return {{"compact", Compact},
          {"pretty", Pretty(Compact)},
          {"ns0/ns1", Pretty(ns0)},
          {"default namespace", bare}};
}

std::string Multistatus(const std::string& Responses) {
  // Declares the three prefixes the tests use: D for DAV, C for CalDAV, and A for the
  // calendar-color element.
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?><D:multistatus xmlns:D=\"DAV:\" "
         "xmlns:C=\"urn:ietf:params:xml:ns:caldav\" xmlns:A=\"http://apple.com/ns/ical/\">" +
         Responses + "</D:multistatus>";
}

std::string Response(const std::string& Href, const std::string& Props,
                     const std::string& Status = "HTTP/1.1 200 OK") {
  // One response with a single propstat whose status defaults to 200.
  return "<D:response><D:href>" + Href + "</D:href><D:propstat><D:prop>" + Props +
         "</D:prop><D:status>" + Status + "</D:status></D:propstat></D:response>";
}

// Marks a collection as a calendar. The listing parser keeps only responses whose resource type
// carries this.
const std::string kCalendarType = "<D:resourcetype><D:collection/><C:calendar/></D:resourcetype>";
// The parser joins these components into the string "/VEVENT/VTODO", as the cases below expect.
const std::string kComps =
    "<C:supported-calendar-component-set><C:comp name=\"VEVENT\"/><C:comp name=\"VTODO\"/>"
    "</C:supported-calendar-component-set>";

class CalDavParsers : public ::testing::Test {
 protected:
  // Each test gets its own unconnected component, so calendars and scheduling paths never leak
  // between tests.
  std::unique_ptr<TWexCalDav> dav = MakeComponent<TWexCalDav>();

  // Makes the principal name an inbox and an outbox, as the start-up does.
  void GiveScheduling(const std::string& Inbox, const std::string& Outbox) {
    // The response carries no href. The inbox and outbox paths are what IsSystemFolder later
    // compares calendar addresses against.
    dav->DispatchCalendarDefaults(
        Multistatus("<D:response><D:propstat><D:prop><C:schedule-inbox-URL><D:href>" + Inbox +
                    "</D:href></C:schedule-inbox-URL><C:schedule-outbox-URL><D:href>" + Outbox +
                    "</D:href></C:schedule-outbox-URL></D:prop></D:propstat></D:response>"));
  }
  void GiveDefault(const std::string& Href) {
    // Sets the default calendar address that FindIndexByName("") and IsDefaultFolder compare
    // against. It persists until the next call.
    dav->DispatchDefaults(Multistatus(
        "<D:response><D:propstat><D:prop><C:schedule-default-calendar-URL><D:href>" + Href +
        "</D:href></C:schedule-default-calendar-URL></D:prop></D:propstat></D:response>"));
  }
  // Dereferences without a check, so callers rely on Calendars() returning a collection.
  TCalDavCalendarCollection& Calendars() { return *dav->Calendars(); }
};

// The home collection is a plain collection and the inbox is a schedule-inbox, so neither is a
// calendar. Only "Work" remains.
TEST_F(CalDavParsers, HomeSetListingKeepsOnlyCalendars) {
  GiveScheduling("/cal/alice/inbox/", "/cal/alice/outbox/");
  const std::string reply = Multistatus(
      Response("/cal/alice/",
               "<D:displayname>Home</D:displayname>"
               "<D:resourcetype><D:collection/></D:resourcetype>") +
      Response("/cal/alice/work/", "<D:displayname>Work</D:displayname>" + kCalendarType) +
      Response("/cal/alice/inbox/",
               "<D:resourcetype><D:collection/><C:schedule-inbox/></D:resourcetype>"));
  // All four variants are dispatched into the same collection. A count of one each time also shows
  // that a listing replaces the calendars instead of appending to them.
  for (const auto& [name, text] : Variants(reply)) {
    SCOPED_TRACE(name);
    Calendars().DispatchCalendarList(text);
    ASSERT_EQ(Calendars().Count(), 1);
    EXPECT_EQ(Calendars().Items(0)->Name, "Work");
    EXPECT_EQ(Calendars().Items(0)->Referer, "/cal/alice/work/");
    EXPECT_EQ(Calendars().Items(0)->Status, "HTTP/1.1 200 OK");
    EXPECT_TRUE(Calendars().Items(0)->Loaded());
  }
}

TEST_F(CalDavParsers, CalendarProperties) {
  // An expected colour of 0 means no calendar-color element; an empty DisplayName means none was
  // given.
  struct Case {
    const char* Name;
    std::string Props;
    std::string CompName;
    TColor Color;
    std::string DisplayName;
    TCalDavReportTypes Reports;
  } const cases[] = {
      {"components after the resource type", kCalendarType + kComps, "/VEVENT/VTODO", 0, "", {}},
      {"components before the resource type", kComps + kCalendarType, "/VEVENT/VTODO", 0, "", {}},
      {"colour with alpha",
       kCalendarType + "<A:calendar-color>#FF000080</A:calendar-color>",
       "",
       clRed,
       "",
       {}},
      {"colour without alpha",
       kCalendarType + "<A:calendar-color>#0000FF</A:calendar-color>",
       "",
       clBlue,
       "",
       {}},
      {"colour name without #",
       kCalendarType + "<A:calendar-color>red</A:calendar-color>",
       "",
       clNone,
       "",
       {}},
      {"unreadable colour",
       kCalendarType + "<A:calendar-color>#GGHHII</A:calendar-color>",
       "",
       clWhite,
       "",
       {}},
      {"two display names",
       "<D:displayname>First</D:displayname>" + kCalendarType +
           "<D:displayname>Second</D:displayname>",
       "",
       0,
       "First",
       {}},
      {"supported reports",
       kCalendarType + "<D:supported-report-set><D:supported-report><D:report>"
                       "<C:calendar-multiget/></D:report></D:supported-report>"
                       "<D:supported-report><D:report><D:sync-collection/></D:report>"
                       "</D:supported-report></D:supported-report-set>",
       "",
       0,
       "",
       {cdrtMultiget, cdrtSyncCollection}},
  };
  // Each case runs in four variants. Because the collection is reused, each listing must replace
  // the previous one for Count() to stay 1.
  for (const Case& c : cases)
    for (const auto& [variant, text] : Variants(Multistatus(Response("/cal/x/", c.Props)))) {
      SCOPED_TRACE(std::string(c.Name) + ", " + variant);
      Calendars().DispatchCalendarList(text);
      ASSERT_EQ(Calendars().Count(), 1);
      TCalDavCalendar* calendar = Calendars().Items(0);
      EXPECT_EQ(calendar->CompName, c.CompName);
      EXPECT_EQ(calendar->Color, c.Color);
      EXPECT_EQ(calendar->Name, c.DisplayName);
      EXPECT_EQ(calendar->DisplayText, c.DisplayName);
      EXPECT_EQ(calendar->Options()->SupportedReports(), c.Reports);
    }
}

// SupportComponent matches names exactly against CompName, so "vtodo" fails in lower case and
// VJOURNAL fails as absent from the set.
TEST_F(CalDavParsers, ComponentsAreCaseSensitive) {
  Calendars().DispatchCalendarList(Multistatus(Response("/cal/x/", kComps + kCalendarType)));
  const TCalDavCalendar* calendar = Calendars().Items(0);
  EXPECT_TRUE(calendar->SupportComponent("VTODO"));
  EXPECT_TRUE(calendar->SupportComponent("VEVENT"));
  EXPECT_FALSE(calendar->SupportComponent("vtodo"));
  EXPECT_FALSE(calendar->SupportComponent("VJOURNAL"));
}

// A response whose only propstat is 404 still yields a calendar; Loaded() is true only for the 200
// status seen in the first test.
TEST_F(CalDavParsers, ACalendarWithA404PropstatStays) {
  Calendars().DispatchCalendarList(Multistatus(Response(
      "/cal/x/", "<D:displayname>Gone</D:displayname>" + kCalendarType, "HTTP/1.1 404 Not Found")));
  ASSERT_EQ(Calendars().Count(), 1);
  EXPECT_FALSE(Calendars().Items(0)->Loaded());
}

// A listing that is no XML or no multistatus raises and keeps the calendars, the same
// objects.
TEST_F(CalDavParsers, MalformedListingRaisesAndKeepsTheCalendars) {
  // The first listing sets up the calendar whose object identity and display text must survive the
  // three failures below.
  Calendars().DispatchCalendarList(
      Multistatus(Response("/cal/x/", "<D:displayname>Work</D:displayname>" + kCalendarType)));
  const TCalDavCalendar* held = Calendars().Items(0);
  // Three failure shapes: truncated XML, a well-formed document whose root is D:error (with a
  // valid calendar response inside that must not be taken), and text that is not XML at all.
  for (const std::string& reply :
       {std::string("<D:multistatus xmlns:D=\"DAV:\"><D:resp"),
        std::string("<D:error xmlns:D=\"DAV:\">") +
            Response("/cal/y/", "<D:displayname>Y</D:displayname>" + kCalendarType) + "</D:error>",
        std::string("{}")}) {
    SCOPED_TRACE(reply);
    EXPECT_ANY_THROW(Calendars().DispatchCalendarList(reply));
    ASSERT_EQ(Calendars().Count(), 1);
    // A pointer comparison, so a rebuild that recreated an equal calendar would still fail.
    EXPECT_EQ(Calendars().Items(0), held);
    EXPECT_EQ(held->DisplayText, "Work");
  }
}

TEST_F(CalDavParsers, PrincipalReply) {
  const std::string reply = Multistatus(
      "<D:response><D:href>/principals/alice/</D:href><D:propstat><D:prop>"
      "<D:displayname>Alice</D:displayname>"
      "<C:schedule-inbox-URL><D:href>/cal/alice/inbox/</D:href></C:schedule-inbox-URL>"
      "<C:schedule-outbox-URL><D:href>/cal/alice/outbox/</D:href></C:schedule-outbox-URL>"
      "<C:calendar-user-address-set><D:href>mailto:a@x.test</D:href></C:calendar-user-address-set>"
      "<C:calendar-home-set><D:href>/cal/alice/</D:href></C:calendar-home-set>"
      "</D:prop></D:propstat></D:response>");
  for (const auto& [name, text] : Variants(reply)) {
    SCOPED_TRACE(name);
    // A new component per variant, so a value kept from an earlier variant cannot make a later one
    // pass.
    auto fresh = MakeComponent<TWexCalDav>();
    fresh->DispatchCalendarDefaults(text);
    const TCalDavInfo* info = fresh->CalDavInfo();
    EXPECT_TRUE(info->HaveInbox);
    EXPECT_TRUE(info->HaveOutbox);
    EXPECT_EQ(info->InboxPath(), "/cal/alice/inbox/");
    EXPECT_EQ(info->OutboxPath(), "/cal/alice/outbox/");
    EXPECT_EQ(info->HomesetPath(), "/cal/alice/");
    EXPECT_EQ(fresh->DisplayText(), "Alice");
    // The home set here is a bare path, so Url keeps its empty default.
    EXPECT_EQ(fresh->Url(), "");     // a bare home-set path moves nothing
    EXPECT_EQ(fresh->Result(), "");  // only the inbox parser keeps the reply
  }
}

TEST(CalDavOptions, PermissionsFromHeaderBlocks) {
  struct Case {
    const char* Name;
    const char* Header;
    TCalDavPermissions Want;
  } const cases[] = {
      {"one line",
       "HTTP/1.1 200 OK\r\nDAV: calendar-access, 1, calendar-schedule\r\n\r\n",
       {wdpCalendarAccess, wdpCalendarSchedule}},
      {"lines add up",
       "HTTP/1.1 200 OK\r\nDAV: 1, 2, access-control\r\nServer: x\r\n"
       "DAV: calendarserver-principal-property-search,addressbook\r\n",
       {wdpAccessControl, wdpCalendarServerPrincipalPropertySearch, wdpAddressBook}},
      {"every keyword",
       "DAV: access-control, calendar-access, calendar-schedule, calendar-auto-schedule, "
       "calendar-availability, inbox-availability, calendar-proxy, "
       "calendarserver-private-events, calendarserver-private-comments, "
       "calendarserver-sharing, addressbook, calendarserver-principal-property-search\r\n",
       {wdpAccessControl, wdpCalendarAccess, wdpCalendarSchedule, wdpCalendarAutoSchedule,
        wdpCalendarAvailability, wdpInboxAvailability, wdpCalendarProxy,
        wdpCalendarServerPrivateEvents, wdpCalendarServerPrivateComments, wdpCalendarServerSharing,
        wdpAddressBook, wdpCalendarServerPrincipalPropertySearch}},
      {"lower-case header name",
       "HTTP/1.1 200 OK\r\ndav: calendar-access, 1, calendar-schedule\r\n",
       {}},
      {"tokens match exactly", "DAV: Calendar-Access, calendar-accessx, calendar\r\n", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TCalDavOptions options;
    options.DispatchOptions("DAV: calendar-proxy\r\n");  // replaced by the next reading
    options.DispatchOptions(c.Header);
    EXPECT_EQ(options.CalDavPermissions(), c.Want);
  }
}

TEST_F(CalDavParsers, FindIndexByName) {
  // The blank display name " " is expected to trim to empty, which is why a blank search can match
  // it.
  Calendars().DispatchCalendarList(
      Multistatus(Response("/cal/work/", "<D:displayname>Work</D:displayname>" + kCalendarType) +
                  Response("/cal/blank/", "<D:displayname> </D:displayname>" + kCalendarType) +
                  Response("/cal/home/", "<D:displayname>Home</D:displayname>" + kCalendarType)));
  struct Case {
    const char* Name;
    const char* Default;  // the inbox's default calendar; nullptr: none named
    const char* Wanted;
    int Index;
  } const cases[] = {
      {"exact", nullptr, "Work", 0},
      {"blanks around", nullptr, "  Work ", 0},
      {"lower case", nullptr, "work", 0},
      {"unknown", nullptr, "Holidays", -1},
      {"blank without a default finds a blank name", nullptr, "  ", 1},
      {"blank finds the default", "/CAL/HOME", "", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Only the last case names a default. Earlier cases run with none set, and a given default
    // stays for any case after it.
    if (c.Default) GiveDefault(c.Default);
    EXPECT_EQ(Calendars().FindIndexByName(c.Wanted), c.Index);
    EXPECT_EQ(Calendars().Exists(c.Wanted), c.Index != -1);
  }
  // The calendar list is rebuilt to hold only Work, and the default points nowhere in it, so an
  // empty name must find nothing rather than fall back.
  Calendars().DispatchCalendarList(
      Multistatus(Response("/cal/work/", "<D:displayname>Work</D:displayname>" + kCalendarType)));
  GiveDefault("/elsewhere/");
  EXPECT_EQ(Calendars().FindIndexByName(""), -1);
}

TEST_F(CalDavParsers, SystemFoldersStayOutOfTheListAndItems) {
  // The inbox is given as an absolute URL and the outbox as a path. The listing below uses the
  // opposite forms, plus a different case and a missing final slash.
  GiveScheduling("https://dav.test/cal/alice/inbox/", "/cal/alice/outbox/");
  Calendars().DispatchCalendarList(Multistatus(
      Response("/cal/alice/work/", "<D:displayname>Work</D:displayname>" + kCalendarType) +
      Response("/Cal/Alice/INBOX", "<D:displayname>Inbox</D:displayname>" + kCalendarType) +
      Response("https://dav.test/cal/alice/outbox/",
               "<D:displayname>Outbox</D:displayname>" + kCalendarType) +
      Response("/cal/alice/inbox2/", "<D:displayname>Other</D:displayname>" + kCalendarType)));
  ASSERT_EQ(Calendars().Count(), 4);
  EXPECT_FALSE(Calendars().Items(0)->IsSystemFolder());
  EXPECT_TRUE(Calendars().Items(1)->IsSystemFolder());
  EXPECT_TRUE(Calendars().Items(2)->IsSystemFolder());
  EXPECT_FALSE(Calendars().Items(3)->IsSystemFolder());
  // Names of the non-system calendars, in listing order, each followed by CRLF.
  EXPECT_EQ(dav->CalendarsList(), "Work\r\nOther\r\n");

  // One item per calendar, so the flat list shows which calendars Fillitems took.
  for (int i = 0; i < Calendars().Count(); ++i) Calendars().Items(i)->Items()->Add();
  dav->Fillitems();
  ASSERT_EQ(dav->Items()->Count(), 2);
  // The flat list holds the calendars' own item objects, compared by pointer, taken in calendar
  // order.
  EXPECT_EQ(dav->Items()->Items(0), Calendars().Items(0)->Items()->Items(0));
  EXPECT_EQ(dav->Items()->Items(1), Calendars().Items(3)->Items()->Items(0));
  EXPECT_EQ(dav->Items()->Items(0)->ComponentType(), wdctCalDav);
  Calendars().Items(0)->SetSelected(false);  // rebuilds the list
  ASSERT_EQ(dav->Items()->Count(), 1);
  EXPECT_EQ(dav->Items()->Items(0), Calendars().Items(3)->Items()->Items(0));
  // Close is expected to empty the flat item list and drop the calendars.
  dav->Close();
  EXPECT_EQ(dav->Items()->Count(), 0);
  EXPECT_EQ(Calendars().Count(), 0);
}

TEST_F(CalDavParsers, DefaultFolderIgnoresCaseAndTheLastSlash) {
  Calendars().DispatchCalendarList(
      Multistatus(Response("/cal/Work", "<D:displayname>Work</D:displayname>" + kCalendarType)));
  GiveDefault("/CAL/work/");
  EXPECT_TRUE(Calendars().Items(0)->IsDefaultFolder());
  // A longer path that merely starts with the default is not the default.
  GiveDefault("/cal/workshop/");
  EXPECT_FALSE(Calendars().Items(0)->IsDefaultFolder());
}

TEST(CalDavAddresses, ByServerTypeBeforeOpening) {
  struct Case {
    const char* Name;
    TCalDavServerType Type;
    const char* User;
    const char* Url;
    const char* PropFindPath;
    bool Basic;
  } const cases[] = {
      {"standard", cdstStandard, "alice", "", "", false},
      {"yahoo", cdstYahooCalendar, "alice", "https://caldav.calendar.yahoo.com",
       "principals/users/alice@yahoo.com/", true},
      {"yahoo, full address", cdstYahooCalendar, "alice@ymail.test",
       "https://caldav.calendar.yahoo.com", "principals/users/alice@ymail.test/", true},
      {"icloud", cdstICloudCalendar, "alice", "https://caldav.icloud.com", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto dav = MakeComponent<TWexCalDav>();
    // Set first, so the expected Url shows what the server type puts in its place; for the
    // standard type that is empty.
    dav->SetUrl("https://dav.test:8443/dav/");
    dav->SetServerType(c.Type);
    dav->SetUsername(c.User);
    EXPECT_EQ(dav->Url(), c.Url);
    EXPECT_EQ(dav->PropFindPath(), c.PropFindPath);
    EXPECT_EQ(dav->BasicAuthentication(), c.Basic);
    EXPECT_EQ(dav->Username(), c.User);
    EXPECT_EQ(dav->CalDavInfo()->UsersetOptions(), nullptr);
    EXPECT_EQ(dav->CalendarName(), "");
    // Before opening, no calendar is known, so any name, even an empty one, raises with the name
    // appended to the message.
    for (const char* name : {"", "Work"}) {
      try {
        dav->SetCalendarName(name);
        ADD_FAILURE() << "no exception for \"" << name << "\"";
      } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), std::string("Invalid Calendar Name ") + name);
      }
    }
  }
}

TEST(CalDavComponent, Defaults) {
  auto dav = MakeComponent<TWexCalDav>();
  EXPECT_EQ(dav->ServerType(), cdstStandard);
  EXPECT_TRUE(dav->ForceSynchronize());
  EXPECT_FALSE(dav->IgnoreCertificateError());
  EXPECT_EQ(dav->Timeout(), 10000u);
  EXPECT_DOUBLE_EQ(dav->ServerStartDate, EncodeDate(1900, 1, 1));
  EXPECT_DOUBLE_EQ(dav->ServerEndDate, EncodeDate(2100, 1, 1));
  // Options() is expected to return the same object on each call.
  EXPECT_EQ(dav->Options(), dav->Options());
  EXPECT_NE(dynamic_cast<TCalDavOptions*>(dav->Options()), nullptr);
  EXPECT_NE(dynamic_cast<TCalDavOptions*>(dav->GetOptions()), nullptr);
  // Casting to the base type makes the two pointers comparable. Options() and GetOptions() are
  // both CalDAV options but distinct objects.
  EXPECT_NE(static_cast<TWebDavOptions*>(dav->Options()), dav->GetOptions());
  EXPECT_EQ(dav->ProvidePropfindRequest(),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<D:propfind xmlns:D=\"DAV:\">\r\n"
            "<D:allprop/>\r\n</D:propfind>\r\n");
  // Raises because the component is not active. GetNew is expected to raise in the same unopened
  // state.
  EXPECT_THROW(dav->CheckForCalendarName("Work"), Exception);  // not active
  EXPECT_THROW(dav->Items()->GetNew("Work"), Exception);
}

TEST(CalDavComponent, PublishedProperties) {
  auto dav = MakeComponent<TWexCalDav>();
  const TClass* cls = ClassOf(dav.get());
  ASSERT_NE(cls, nullptr);
  std::vector<std::string> names;
  for (const TPropInfo* prop : cls->Properties()) names.push_back(prop->Name());
  // The published properties must appear in exactly this order.
  EXPECT_EQ(names,
            (std::vector<std::string>{"Name", "Timeout", "TotalTimeout", "ForceSynchronize",
                                      "Synchronizer", "BeforeExecuteCommand", "AfterExecuteCommand",
                                      "Username", "Password", "Url", "IgnoreCertificateError",
                                      "Active", "vCalendar", "Filter", "CalendarName", "Version"}));
  for (const TPropInfo* prop : cls->Properties()) {
    SCOPED_TRACE(prop->Name());
    EXPECT_NO_THROW(prop->PropType());
    // Only Password is marked secret.
    EXPECT_EQ(prop->IsSecret(), prop->Name() == "Password");
  }
  // The iCloud subclass differs only in its default server type and its class name.
  auto icloud = MakeComponent<TiCloudCalendar>();
  EXPECT_EQ(icloud->ServerType(), cdstICloudCalendar);
  EXPECT_EQ(ClassOf(icloud.get())->ClassName(), "TiCloudCalendar");
}

}  // namespace caldav_parsers_test
}  // namespace nephora::webdav
