// The discovery pieces the CalDAV and CardDAV clients share.

#include <gtest/gtest.h>

#include <string>

#include "platform/Xml.h"
#include "webdav/CloudDavDiscovery_p.h"

namespace nephora::webdav::internal {
namespace caldav_discovery_test {

TEST(DavDiscovery, PrincipalBodyIsByteExact) {
  EXPECT_EQ(PrincipalPropfindBody(),
            "<?xml version=\"1.0\" encoding=\"utf-8\"?><D:propfind xmlns:D=\"DAV:\"><D:prop>"
            "<D:displayname />"
            "<schedule-inbox-URL xmlns=\"urn:ietf:params:xml:ns:caldav\" />"
            "<schedule-outbox-URL xmlns=\"urn:ietf:params:xml:ns:caldav\" />"
            "<calendar-user-address-set xmlns=\"urn:ietf:params:xml:ns:caldav\" />"
            "<default-calendar-URL xmlns=\"http://icewarp.com/ns/\" />"
            "<default-tasks-URL xmlns=\"http://icewarp.com/ns/\" />"
            "<default-contacts-URL xmlns=\"http://icewarp.com/ns/\" />"
            "<calendar-home-set xmlns=\"urn:ietf:params:xml:ns:caldav\" />"
            "<addressbook-home-set xmlns=\"urn:ietf:params:xml:ns:carddav\" />"
            "</D:prop></D:propfind>");
}

TEST(DavDiscovery, HomeSetBodyIsByteExact) {
  EXPECT_EQ(HomeSetPropfindBody(),
            "<?xml version=\"1.0\" encoding=\"utf-8\"?><D:propfind xmlns:D=\"DAV:\"><D:prop>"
            "<D:getetag /><D:displayname /><D:resourcetype />"
            "<supported-calendar-component-set xmlns=\"urn:ietf:params:xml:ns:caldav\" />"
            "<supported-address-data xmlns=\"urn:ietf:params:xml:ns:carddav\" />"
            "<xmpp-uri xmlns=\"http://calendarserver.org/ns/\" />"
            "<calendar-color xmlns=\"http://apple.com/ns/ical/\" />"
            "<D:supported-report-set /></D:prop></D:propfind>");
}

TEST(DavDiscovery, BodiesAreWellFormed) {
  for (const std::string* body : {&PrincipalPropfindBody(), &HomeSetPropfindBody()}) {
    TXmlDocument doc;
    EXPECT_NO_THROW(doc.LoadFromXML(*body));
    EXPECT_EQ(doc.DocumentElement().LocalName(), "propfind");
  }
}

TEST(DavDiscovery, FollowHrefMovesTheRootButNeverOutOfTls) {
  struct Case {
    const char* Name;
    const char* Root;
    const char* Href;
    const char* WantRoot;
    const char* WantPath;
  } const cases[] = {
      {"bare path keeps the root", "https://dav.test:8443", "/cal/alice/", "https://dav.test:8443",
       "/cal/alice/"},
      {"absolute https moves host and port", "https://dav.test", "https://p07.dav.test:8443/a/",
       "https://p07.dav.test:8443", "/a/"},
      {"absolute without path", "https://dav.test", "https://other.test", "https://other.test", ""},
      {"http from https keeps the root", "https://dav.test", "http://evil.test/home/",
       "https://dav.test", "/home/"},
      {"HTTP in capitals is still http", "https://dav.test", "HTTP://evil.test/home/",
       "https://dav.test", "/home/"},
      {"scheme case is not a downgrade", "HTTPS://dav.test", "https://b.test/h/", "https://b.test",
       "/h/"},
      {"http to http moves", "http://dav.test", "http://b.test/h/", "http://b.test", "/h/"},
      {"http to https moves", "http://dav.test", "https://b.test/h/", "https://b.test", "/h/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const THrefTarget t = FollowHref(c.Root, c.Href);
    EXPECT_EQ(t.Root, c.WantRoot);
    EXPECT_EQ(t.Path, c.WantPath);
  }
}

TEST(DavDiscovery, SameHrefPath) {
  struct Case {
    const char* A;
    const char* B;
    bool Same;
  } const cases[] = {
      {"/cal/alice/inbox/", "/cal/alice/inbox/", true},
      {"/cal/alice/Inbox/", "/CAL/alice/inbox", true},
      {"https://dav.test/cal/alice/inbox/", "/cal/alice/inbox", true},
      {"https://dav.test:8443/cal/inbox", "http://other.test/cal/inbox/", true},
      {"/cal/alice/inbox/", "/cal/alice/outbox/", false},
      {"/cal/alice/inbox/", "/cal/alice/inbox2/", false},
      {"", "/cal/", false},
      {"", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.A) + " vs " + c.B);
    EXPECT_EQ(SameHrefPath(c.A, c.B), c.Same);
    EXPECT_EQ(SameHrefPath(c.B, c.A), c.Same);
  }
}

TEST(DavDiscovery, SupportedReportsByLocalNameWhateverThePrefix) {
  const char* const replies[] = {
      "<D:supported-report-set xmlns:D=\"DAV:\" xmlns:C=\"urn:ietf:params:xml:ns:caldav\">"
      "<D:supported-report><D:report><C:calendar-multiget/></D:report></D:supported-report>"
      "<D:supported-report><D:report><D:sync-collection/></D:report></D:supported-report>"
      "<D:supported-report><D:report><D:no-such-report/></D:report></D:supported-report>"
      "<D:supported-report><D:report><D:Sync-Collection/></D:report></D:supported-report>"
      "</D:supported-report-set>",
      "<ns0:supported-report-set xmlns:ns0=\"DAV:\" xmlns:ns1=\"urn:ietf:params:xml:ns:caldav\">\n"
      "  <ns0:supported-report>\n    <ns0:report>\n      <ns1:calendar-multiget />\n"
      "    </ns0:report>\n  </ns0:supported-report>\n  <ns0:supported-report>\n"
      "    <ns0:report><sync-collection xmlns=\"DAV:\"/></ns0:report>\n"
      "  </ns0:supported-report>\n</ns0:supported-report-set>",
      // Without the report wrapper, as Xandikos writes it.
      "<ns0:supported-report-set xmlns:ns0=\"DAV:\" xmlns:ns1=\"urn:ietf:params:xml:ns:caldav\">"
      "<ns0:supported-report><ns1:calendar-multiget /></ns0:supported-report>"
      "<ns0:supported-report><ns0:sync-collection /></ns0:supported-report>"
      "<ns0:supported-report><ns0:unknown-report /></ns0:supported-report>"
      "</ns0:supported-report-set>",
  };
  for (const char* reply : replies) {
    SCOPED_TRACE(reply);
    TXmlDocument doc;
    doc.LoadFromXML(reply);
    EXPECT_EQ(ReadSupportedReports(doc.DocumentElement()),
              TCalDavReportTypes({crtCalendarMultiget, crtSyncCollection}));
  }
}

}  // namespace caldav_discovery_test
}  // namespace nephora::webdav::internal
