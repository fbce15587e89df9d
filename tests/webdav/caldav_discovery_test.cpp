// The discovery pieces the CalDAV and CardDAV clients share, and their match of an href to a
// member of a collection.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/markup/Xml.h"
#include "platform/objects/SysUtils.h"
#include "webdav/caldav/CloudCalDav.h"
#include "webdav/carddav/CloudCardDav.h"
#include "webdav/protocol/CloudDavDiscovery_p.h"
#include "webdav/protocol/CloudDavReports_p.h"

namespace nephora::webdav::internal {
namespace caldav_discovery_test {

// The exact bytes of both bodies are checked on the wire (caldav_client_test.cpp).
TEST(DavDiscovery, BodiesAreWellFormed) {
  for (const std::string* body : {&PrincipalPropfindBody(), &HomeSetPropfindBody()}) {
    TXmlDocument doc;
    EXPECT_NO_THROW(doc.LoadFromXML(*body));
    EXPECT_EQ(doc.DocumentElement().LocalName(), "propfind");
  }
}

TEST(DavDiscovery, FollowHrefMovesTheRootButNeverOutOfTlsNorToAUserPart) {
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
      {"a user part keeps the root", "https://dav.test", "https://dav.test@collector.test/home/",
       "https://dav.test", "/home/"},
      {"a user and password keep the root", "https://dav.test", "https://u:pw@b.test:8443/h/",
       "https://dav.test", "/h/"},
      {"a user part without a path", "https://dav.test", "https://dav.test@collector.test",
       "https://dav.test", ""},
      {"an @ in the path is no user part", "https://dav.test", "https://b.test/h/@me/",
       "https://b.test", "/h/@me/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const THrefTarget t = FollowHref(c.Root, c.Href);
    EXPECT_EQ(t.Root, c.WantRoot);
    EXPECT_EQ(t.Path, c.WantPath);
  }
}

// The clients' home-set parsers: an absolute href on another host of the service moves the
// root there; one with a user part moves nothing, and its path is the home set on the root
// the client has.
TEST(DavDiscovery, AHomeSetHrefMovesTheRootOnlyToItsOwnHost) {
  struct Case {
    const char* Name;
    const char* Href;
    const char* WantUrl;
    const char* WantPath;
  } const cases[] = {
      {"another host of the service", "https://p07-dav.fake.test/123/home/",
       "https://p07-dav.fake.test", "/123/home/"},
      {"a user part", "https://dav.fake.test@collector.test/123/home/", "", "/123/home/"},
  };
  const auto principal = [](const std::string& Property, const std::string& Href) {
    return "<d:multistatus xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:caldav\" "
           "xmlns:cr=\"urn:ietf:params:xml:ns:carddav\"><d:response><d:href>/p/</d:href>"
           "<d:propstat><d:prop><" +
           Property + "><d:href>" + Href + "</d:href></" + Property +
           "></d:prop></d:propstat></d:response></d:multistatus>";
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto cal = MakeComponent<TWexCalDav>();
    cal->DispatchCalendarDefaults(principal("c:calendar-home-set", c.Href));
    EXPECT_EQ(cal->Url(), c.WantUrl);
    EXPECT_EQ(cal->CalDavInfo()->HomesetPath(), c.WantPath);

    auto card = MakeComponent<TWexCardDav>();
    card->DispatchAddressBookHomeSet(principal("cr:addressbook-home-set", c.Href));
    EXPECT_EQ(card->Url(), c.WantUrl);
    EXPECT_EQ(card->BasePath(), c.WantPath);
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

// An href names the member with its path on the origin of the request, percent-decoded and
// letters folded; an href of another origin names none.
TEST(DavHrefs, MembersByPathOnTheRequestsOrigin) {
  const THrefOrigin origin("https://Dav.test:8443/cal/alice/work/");
  struct Case {
    const char* Href;
    const char* Member;  // the member path it names; nullptr for none
  } const cases[] = {
      {"/cal/alice/work/a.ics", "/cal/alice/work/a.ics"},
      {" https://dav.test:8443/cal/alice/work/a.ics ", "/cal/alice/work/a.ics"},
      {"HTTPS://DAV.TEST:8443/cal/alice/work/A.ics", "/cal/alice/work/a.ics"},
      {"https://alice@dav.test:8443/cal/alice/work/a.ics", "/cal/alice/work/a.ics"},
      {"/cal/alice/work/%61.ics", "/cal/alice/work/a.ics"},
      {"/cal/alice/work/b%40x.ics", "/cal/alice/work/b@x.ics"},
      {"/cal/alice/work/b%C3%A9.ics", "/cal/alice/work/b\xC3\xA9.ics"},
      {"/cal/alice/work/100%.ics", "/cal/alice/work/100%.ics"},  // no escape: itself
      {"/cal/alice/work/%zz.ics", "/cal/alice/work/%ZZ.ics"},
      {"https://dav.test/cal/alice/work/a.ics", nullptr},  // port 443
      {"http://dav.test:8443/cal/alice/work/a.ics", nullptr},
      {"https://other.test:8443/cal/alice/work/a.ics", nullptr},
      {"https://dav.test:8443.evil.test/cal/alice/work/a.ics", nullptr},
      {"https://dav.test:x/cal/alice/work/a.ics", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Href);
    std::string_view path;
    ASSERT_EQ(origin.MemberPath(c.Href, path), c.Member != nullptr);
    if (!c.Member) continue;
    EXPECT_TRUE(SameMemberPath(path, c.Member)) << path;
    EXPECT_EQ(MemberPathHash(path), MemberPathHash(c.Member));
    EXPECT_EQ(HrefPathKey(c.Href), LowerCase(HrefPathKey(c.Member)));
  }
  EXPECT_FALSE(SameMemberPath("/cal/a.ics", "/cal/b.ics"));
  EXPECT_FALSE(SameMemberPath("/cal/a.ics", "/cal/a.ics2"));
  // Without a known origin (no URL), an absolute href is compared whole.
  std::string_view whole;
  EXPECT_TRUE(THrefOrigin("/cal/alice/work/").MemberPath("https://x.test/a.ics", whole));
  EXPECT_EQ(whole, "https://x.test/a.ics");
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
