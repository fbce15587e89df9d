/*
 * Tests the WebDAV client component: its multistatus parser, the slicing of large listings, the
 * parsing of OPTIONS header lines and report-type names, each HTTP verb sent to a loopback fake
 * service, and the log file. The parser cases feed one two-item listing in several namespace
 * spellings. Each failure case checks that the call raises and that the item objects parsed
 * earlier stay in place. The verb tests share a fixture that points the component at the fake host
 * with credentials. Each test registers replies with On(...) before it calls the component, then
 * reads the recorded requests in the order they were sent.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/rpc/CloudRpc.h"
#include "platform/markup/Xml.h"
#include "platform/objects/Classes.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/Streams.h"
#include "platform/system/Files.h"
#include "platform/values/DateUtils.h"
#include "support/FakeService.h"
#include "webdav/protocol/CloudWebDavClient.h"
#include "webdav/protocol/CloudWebDavConnected.h"
#include "webdav/protocol/CloudWebDavItems.h"
#include "webdav/protocol/CloudWebDav_p.h"

namespace nephora::webdav {
namespace {

using test::FakeReply;
using test::FakeService;
using test::RecordedRequest;

// Binary mode keeps the gzip fixture's bytes as they are; a file that cannot be opened inserts
// nothing, so the result is then the empty string.
std::string ReadFile(const std::string& Name) {
  std::ifstream in(Name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The named headers in the order they were sent, leaving out those the transport adds.
std::vector<std::string> DavHeaders(const RecordedRequest& Request) {
  // Only filters; the result keeps the order of Request.HeaderNames(), so tests that compare it
  // check the sending order, and Authorization and the transport's own headers drop out.
  static const std::vector<std::string> kKnown = {
      "Depth", "Accept", "Accept-Encoding", "Content-Length", "Content-Type", "Accept-Charset"};
  std::vector<std::string> names;
  for (const std::string& name : Request.HeaderNames())
    if (std::find(kKnown.begin(), kKnown.end(), name) != kKnown.end()) names.push_back(name);
  return names;
}

// ---------------------------------------------------------------------------------------------
// The generic multistatus parser

struct ListingCase {
  // Becomes the test-name suffix through the generator in INSTANTIATE_TEST_SUITE_P, so it must
  // hold only letters, digits or underscores.
  const char* Name;
  std::string Reply;
};

// Puts a newline and two spaces before each '<' that directly follows '>', so whitespace text
// nodes appear between elements; "<a><b/></a>" becomes "<a>\n  <b/>\n  </a>".
std::string Pretty(const std::string& Compact) {
  std::string out;
  for (char c : Compact) {
    if (c == '<' && !out.empty() && out.back() == '>') out += "\n  ";
    out += c;
  }
  return out;
}

// A folder response with neither size nor ETag, then a file whose href percent-encodes a space and
// whose creation date (ISO form) and modification date (HTTP form) differ.
const std::string kCompactD =
    "<?xml version=\"1.0\"?><D:multistatus xmlns:D=\"DAV:\">"
    "<D:response><D:href>/dav/docs/</D:href><D:propstat><D:prop>"
    "<D:creationdate>2024-03-01T10:00:00Z</D:creationdate>"
    "<D:getlastmodified>Fri, 01 Mar 2024 10:00:00 GMT</D:getlastmodified>"
    "</D:prop></D:propstat></D:response>"
    "<D:response><D:href>/dav/docs/a%20b.txt</D:href><D:propstat><D:prop>"
    "<D:getcontentlength>1234</D:getcontentlength><D:getetag>\"e1\"</D:getetag>"
    "<D:creationdate>2024-03-02T11:30:15Z</D:creationdate>"
    "<D:getlastmodified>Sat, 02 Mar 2024 12:00:00 GMT</D:getlastmodified>"
    "</D:prop></D:propstat></D:response></D:multistatus>";

// Replaces every occurrence from left to right and resumes after the inserted text, so a
// replacement that contains From is not replaced again; Rewritten("<D:a/>", "D:", "") gives
// "<a/>".
std::string Rewritten(std::string Text, const std::string& From, const std::string& To) {
  for (std::size_t at = Text.find(From); at != std::string::npos; at = Text.find(From, at))
    Text.replace(at, From.size(), To), at += To.size();
  return Text;
}

std::vector<ListingCase> ListingCases() {
  // The prefix renames never touch the namespace URI: "DAV:" holds no "D:", and the declaration is
  // matched separately as "xmlns:D=".
  const std::string lower = Rewritten(Rewritten(kCompactD, "D:", "d:"), "xmlns:D=", "xmlns:d=");
  std::string defaultNs = Rewritten(Rewritten(kCompactD, "D:", ""), "xmlns:D=", "xmlns=");
  // Live properties in a namespace prefix of their own, as Apache writes them.
  std::string livePrefix = kCompactD;
  // Matching "D:creationdate" also rewrites the closing "</D:creationdate>", so each element is
  // renamed on both sides.
  for (const char* prop : {"creationdate", "getlastmodified", "getcontentlength", "getetag"})
    livePrefix = Rewritten(livePrefix, std::string("D:") + prop, std::string("lp1:") + prop);
  livePrefix = Rewritten(livePrefix, "<D:prop>", "<D:prop xmlns:lp1=\"DAV:\">");
  return {{"D", kCompactD},
          {"d", lower},
          {"DefaultNamespace", defaultNs},
          {"LivePrefix", livePrefix},
          {"PrettyD", Pretty(kCompactD)},
          {"PrettyLivePrefix", Pretty(livePrefix)}};
}

// A fresh component for each parameter, so no listing carries over between prefix spellings.
class WebDavParserTest : public ::testing::TestWithParam<ListingCase> {
 protected:
  std::unique_ptr<TWexWebDav> FDav = MakeComponent<TWexWebDav>();
};

TEST_P(WebDavParserTest, ReadsTheSameItemsWhateverThePrefix) {
  // A stale item added first; the count of two checked below shows that a parse replaces the
  // earlier contents rather than appending to them.
  FDav->Items()->Add()->SetReferer("/old");
  FDav->DispatchPropfind(GetParam().Reply, FDav->Items());
  // Result keeps the raw reply text exactly, whatever its spelling.
  EXPECT_EQ(FDav->Result(), GetParam().Reply);
  TWebDavItemCollection& items = *FDav->Items();
  ASSERT_EQ(items.Count(), 2);
  EXPECT_EQ(items.Items(0)->Referer(), "/dav/docs/");
  EXPECT_EQ(items.Items(0)->ItemType(), wiFolder);
  EXPECT_EQ(items.Items(0)->Size(), 0);
  EXPECT_EQ(items.Items(0)->ETag(), "");
  // Referer keeps the percent-encoding of the href, while FileName below holds the decoded last
  // segment.
  EXPECT_EQ(items.Items(1)->Referer(), "/dav/docs/a%20b.txt");
  EXPECT_EQ(items.Items(1)->FileName(), "a b.txt");
  EXPECT_EQ(items.Items(1)->ItemType(), wiFile);
  EXPECT_EQ(items.Items(1)->Size(), 1234);
  EXPECT_EQ(items.Items(1)->ETag(), "\"e1\"");
  // Both date forms are read: the ISO creation date and the HTTP-style modification date give
  // separate values.
  EXPECT_DOUBLE_EQ(items.Items(1)->CreationDate(), EncodeDateTime(2024, 3, 2, 11, 30, 15, 0));
  EXPECT_DOUBLE_EQ(items.Items(1)->ModifiedDate(), EncodeDateTime(2024, 3, 2, 12, 0, 0, 0));
}

INSTANTIATE_TEST_SUITE_P(Prefixes, WebDavParserTest, ::testing::ValuesIn(ListingCases()),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// A listing that fails part-way (a size that is no number in its last response), that is
// no XML or whose document is no multistatus raises and leaves the items as they were (the
// same objects); Result keeps the reply.
TEST(WebDavParserErrorTest, KeepsResultAndTheItemsHeldBeforeAFailure) {
  auto dav = MakeComponent<TWexWebDav>();
  dav->DispatchPropfind(kCompactD, dav->Items());
  ASSERT_EQ(dav->Items()->Count(), 2);
  const TWebDavItem* held = dav->Items()->Items(1);
  // Only the file's size is spoiled, so the error comes from the last response, after the first
  // response has already been read.
  const std::string bad = Rewritten(kCompactD, "1234", "12x4");
  EXPECT_THROW(dav->DispatchPropfind(bad, dav->Items()), EConvertError);
  EXPECT_EQ(dav->Result(), bad);
  EXPECT_THROW(dav->DispatchPropfind("<D:multistatus", dav->Items()), EXmlParseError);
  EXPECT_EQ(dav->Result(), "<D:multistatus");
  EXPECT_THROW(
      dav->DispatchPropfind("<D:error xmlns:D=\"DAV:\"><D:response/></D:error>", dav->Items()),
      EListingError);
  ASSERT_EQ(dav->Items()->Count(), 2);
  // Compared by address: the failed parses must leave the very objects of the first listing, not
  // equal copies.
  EXPECT_EQ(dav->Items()->Items(1), held);
  EXPECT_EQ(held->Size(), 1234);
}

// Unlike a bad size, which raises, an unreadable creation date is passed over, leaving 0 while the
// other fields are still read.
TEST(WebDavParserErrorTest, AnUnreadableCreationDateLeavesTheDateUnset) {
  auto dav = MakeComponent<TWexWebDav>();
  dav->DispatchPropfind(Rewritten(kCompactD, "2024-03-02T11:30:15Z", "yesterday"), dav->Items());
  EXPECT_EQ(dav->Items()->Items(1)->CreationDate(), 0);
  EXPECT_EQ(dav->Items()->Items(1)->Size(), 1234);
}

// A large listing is read a piece at a time: the pieces hold every byte of the root element,
// cut only between its children, and read as the whole reply does.
TEST(WebDavListingSlicesTest, CutOnlyBetweenTheRootsChildren) {
  // Markup-like text hidden in a comment, in attribute values, in CDATA and in a processing
  // instruction, so a slicer that scans for "</D:response>" without tracking context would cut in
  // the wrong place; the last element uses another prefix for DAV:.
  const std::string inner =
      "<!-- a </D:response> in a comment -->"
      "<D:response a=\"x>y\" b=\'/>\'><D:href>/a</D:href></D:response>\n"
      "<D:response><D:href><![CDATA[/b</D:multistatus><D:response>]]></D:href></D:response>"
      "text <?pi </D:response> ?><D:response/>"
      "<x:response xmlns:x=\"DAV:\"><x:href>/c</x:href></x:response>";
  // A '>' in a root attribute and a space in the end tag; the Tail checked below is the end tag
  // without that space.
  const std::string root = "<D:multistatus xmlns:D=\"DAV:\" z=\"1>2\">" + inner + "</D:multistatus >";
  const struct {
    const char* Name;
    std::string Xml;
  } accepted[] = {
      {"bare", root},
      {"declaration, comments and a byte-order mark",
       "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<!-- before -->\n" + root + "\n<!-- after -->\n"},
  };
  // The reference: the root's children as the whole document parses them, against which the pieces
  // are compared.
  TXmlDocument whole;
  whole.LoadFromXML(root);
  std::vector<std::string> children;
  for (const TXmlNode& child : whole.DocumentElement().ChildNodes()) children.push_back(child.XML());
  for (const auto& c : accepted) {
    SCOPED_TRACE(c.Name);
    // Piece sizes of one byte, of 60 bytes and of the whole text, so the slicer must give the same
    // children however small or large the target size is.
    for (const std::size_t piece : {std::size_t{1}, std::size_t{60}, c.Xml.size()}) {
      SCOPED_TRACE(piece);
      internal::TMultistatusSlices slices;
      ASSERT_TRUE(internal::SliceMultistatus(c.Xml, piece, slices));
      // The head holds only the root's start tag: joined plus the original end tag must equal
      // root, so the prolog, byte-order mark and trailing comment of the second case belong to no
      // piece.
      std::string joined(slices.Head);
      std::vector<std::string> read;
      for (std::size_t i = 0; i < slices.Children.size(); ++i) {
        joined += slices.Children[i];
        TXmlDocument doc;
        // Each piece is parsed as a document of its own, and its children must match the reference
        // in order.
        doc.LoadFromXML(slices.Document(i));
        for (const TXmlNode& child : doc.DocumentElement().ChildNodes()) read.push_back(child.XML());
      }
      EXPECT_EQ(joined + "</D:multistatus >", root);
      EXPECT_EQ(slices.Tail, "</D:multistatus>");
      EXPECT_EQ(read, children);
      // One element each, with the comment, text or instruction before it.
      if (piece == 1) {
        // The inner text holds four elements, each preceded by a comment, text or instruction, so
        // the smallest piece size gives one piece per element.
        EXPECT_EQ(slices.Children.size(), 4u);
      }
    }
  }
  // Anything else is read whole.
  for (const char* other :
       {"<!DOCTYPE m><m><a/></m>", "<m><a/>", "<m><a/></m><n/>", "<m/>", "text",
        "<m><!ENTITY x 'y'></m>", "<m><a b=\"unclosed></m>", "<m></n>"}) {
    SCOPED_TRACE(other);
    internal::TMultistatusSlices slices;
    EXPECT_FALSE(internal::SliceMultistatus(other, 1, slices));
    EXPECT_TRUE(slices.Children.empty());
  }
}

TEST(WebDavListingSlicesTest, ALargeListingGivesTheItemsOfTheWholeReply) {
  std::string xml = "<?xml version=\"1.0\"?><d:multistatus xmlns:d=\"DAV:\">";
  const int count = 1100;  // long display names (not read): over 1 MiB, read in pieces
  // 1100 names of 1000 bytes alone come to 1,100,000 bytes, more than the 1,048,576 the assertion
  // below requires.
  const std::string name(1000, 'n');
  for (int i = 0; i < count; ++i)
    xml += "<d:response><d:href>/dav/f" + std::to_string(i) +
           "</d:href><d:propstat><d:prop><d:displayname>" + name +
           "</d:displayname><d:getcontentlength>" + std::to_string(i) +
           "</d:getcontentlength><d:getetag>\"e" + std::to_string(i) +
           "\"</d:getetag></d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat>"
           "</d:response>";
  xml += "</d:multistatus>";
  ASSERT_GT(xml.size(), std::size_t{1} << 20);
  auto dav = MakeComponent<TWexWebDav>();
  dav->DispatchPropfind(xml, dav->Items());
  ASSERT_EQ(dav->Items()->Count(), count);
  // The first, a middle and the last item check that the pieces come back in order, without gaps
  // or repeats.
  for (const int i : {0, 500, count - 1}) {
    SCOPED_TRACE(i);
    EXPECT_EQ(dav->Items()->Items(i)->Referer(), "/dav/f" + std::to_string(i));
    EXPECT_EQ(dav->Items()->Items(i)->Size(), i);
    EXPECT_EQ(dav->Items()->Items(i)->ETag(), "\"e" + std::to_string(i) + "\"");
  }
  // An error late in the reply raises, as reading it whole does.
  const std::string bad = xml.substr(0, xml.size() - 40) + "<d:x></d:y></d:response></d:multistatus>";
  EXPECT_THROW(dav->DispatchPropfind(bad, dav->Items()), EXmlParseError);
  EXPECT_EQ(dav->Result(), bad);
}

// ---------------------------------------------------------------------------------------------
// Options

TEST(WebDavOptionsTest, ReadsDavAndAllowLines) {
  struct Case {
    const char* Header;
    TWebDavSupports Supports;
    TWebDavMethods Methods;
  };
  // In the second case the lowercase "dav:" line and the lowercase "get" are ignored while both
  // DAV lines and both Allow lines add up.
  const Case cases[] = {
      {"HTTP/1.1 200 OK\r\nDAV: 1, 2, 3, access-control, addressbook\r\n"
       "Allow: OPTIONS, GET, PUT, PROPFIND, REPORT\r\n",
       {wdsFirst, wdsSecond, wdsThird, wdsAccessControl, wdsAddressbook},
       {wdoOptions, wdoGet, wdoPut, wdoPropFind, wdoReport}},
      // Lines add up; the names are case-sensitive, and so are the values.
      {"DAV: 1\r\nDAV: extended-mkcol,sync-collection\r\ndav: 2\r\nAllow: get, DELETE\r\n"
       "Allow: MKCOL, PROPPATCH\r\n",
       {wdsFirst, wdsExtendedMkcol, wdsSyncCollection},
       {wdoDelete, wdoPropPatch}},
      {"", {}, {}},
  };
  // One object serves all cases; the empty header must give empty sets, so each DispatchOptions
  // call replaces the previous sets instead of adding to them.
  TWebDavOptions options;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Header);
    options.DispatchOptions(c.Header);
    EXPECT_TRUE(options.WebDavSupports() == c.Supports);
    EXPECT_TRUE(options.SupportedMethods() == c.Methods);
  }
}

TEST(WebDavReportTypesTest, NamesEveryKindExactly) {
  const char* const names[] = {"acl-principal-prop-set",
                               "principal-match",
                               "principal-property-search",
                               "principal-search-property-set",
                               "expand-property",
                               "calendar-query",
                               "calendar-multiget",
                               "free-busy-query",
                               "addressbook-query",
                               "addressbook-multiget",
                               "sync-collection"};
  // Relies on the enum values 0 to 10 following the order of names.
  for (int i = 0; i < 11; ++i) {
    const auto kind = static_cast<TCalDavReportType>(i);
    EXPECT_STREQ(CalDavReportTypeText(kind), names[i]);
    // Preset to a valid kind so that only the equality check below, not a leftover value, decides
    // the result.
    TCalDavReportType back = crtSyncCollection;
    ASSERT_TRUE(TryCalDavReportTypeOf(names[i], back));
    EXPECT_EQ(back, kind);
  }
  TCalDavReportType none;
  // The lookup is case-sensitive: a capitalised name is refused.
  EXPECT_FALSE(TryCalDavReportTypeOf("Calendar-Query", none));
}

// ---------------------------------------------------------------------------------------------
// Verbs against the loopback fake

class WebDavVerbTest : public ::testing::Test {
 protected:
  // The fake answers for this host; each path a verb gets is resolved under the URL's "/root/", as
  // the recorded targets show.
  WebDavVerbTest() : FFake(FakeService::Options{{"dav.fake.test"}}) {
    FDav->SetUrl("https://dav.fake.test/root/");
    FDav->SetUsername("alice");
    FDav->SetPassword("secret");
  }
  void Activate() {
    FDav->SetActive(true);
    ASSERT_TRUE(FDav->Active());
  }
  static std::string TempPath(const std::string& Name) {
    // The process id keeps the temporary files of parallel test runs apart.
    return testing::TempDir() + "davverb-" + std::to_string(::getpid()) + "-" + Name;
  }

  FakeService FFake;
  std::unique_ptr<TWexWebDav> FDav = MakeComponent<TWexWebDav>();
};

TEST_F(WebDavVerbTest, OpeningSendsNothingAndTheVerbsNeedTheActiveState) {
  EXPECT_EQ(FDav->Version(), "1.0.4.0");
  TStringStream body("x"), reply;
  // Each of these verbs raises while inactive before sending anything, as the zero request count
  // below confirms.
  EXPECT_THROW(FDav->PropFind("/p", &body, &reply, 1), Exception);
  EXPECT_THROW(FDav->Delete("/p"), Exception);
  EXPECT_THROW(FDav->Update("/p", &body, "text/plain"), Exception);
  EXPECT_THROW(FDav->Upload("/p", &body, "text/plain"), Exception);
  EXPECT_THROW(FDav->Download("/p", &reply), Exception);
  EXPECT_THROW(FDav->CreateDir("/p"), Exception);
  EXPECT_THROW(FDav->RemoveDir("/p"), Exception);
  EXPECT_EQ(FFake.RequestCount(), 0u);

  // REPORT works while inactive.
  FFake.On("REPORT", "/root/cal/").Reply(FakeReply::Text(207, "<r/>", "text/xml"));
  EXPECT_EQ(FDav->Report("/cal/", "<q/>", 1), "<r/>");

  // Activation sends no request: the count stays at the single REPORT.
  Activate();
  EXPECT_EQ(FFake.RequestCount(), 1u);
}

TEST_F(WebDavVerbTest, SendsEachVerbWithItsHeaders) {
  Activate();
  FFake.On("PROPFIND", "/root/docs/").Reply(FakeReply::Text(207, "<m/>", "text/xml"));
  FFake.On("DELETE", "/root/docs/a").Reply(FakeReply::Text(204, ""));
  // Repeat, because both Update and Upload send a PUT to the same path.
  FFake.On("PUT", "/root/docs/a").Reply(FakeReply::Text(201, "")).Repeat();
  FFake.On("GET", "/root/docs/a").Reply(FakeReply::Text(200, "body"));
  FFake.On("MKCOL", "/root/docs/new").Reply(FakeReply::Text(201, ""));
  FFake.On("REPORT", "/root/docs/").Reply(FakeReply::Text(207, "<r/>", "text/xml"));

  EXPECT_EQ(FDav->PropFind("/docs/", "<p/>", 1), "<m/>");
  FDav->Delete("/docs/a");
  TStringStream put("12345");
  // A position past the start tells Update, which sends all five bytes, apart from Upload.
  put.SetPosition(3);
  FDav->Update("/docs/a", &put, "text/calendar");
  FDav->Upload("/docs/a", &put, "");
  EXPECT_EQ(FDav->Download("/docs/a"), "body");
  FDav->CreateDir("/docs/new");
  // A negative depth leaves out the Depth line; the empty body gives Content-Length 0.
  EXPECT_EQ(FDav->Report("/docs/", "", -1), "<r/>");

  const std::vector<RecordedRequest> r = FFake.Requests();
  ASSERT_EQ(r.size(), 7u);
  const std::vector<std::string> xmlHeaders = {"Depth",          "Accept",       "Accept-Encoding",
                                               "Content-Length", "Content-Type", "Accept-Charset"};
  EXPECT_EQ(r[0].Method, "PROPFIND");
  EXPECT_EQ(DavHeaders(r[0]), xmlHeaders);
  EXPECT_EQ(r[0].Header("Depth"), "1");
  EXPECT_EQ(r[0].Header("Accept-Encoding"), "gzip");
  EXPECT_EQ(r[0].Header("Content-Type"), "text/xml; charset=utf-8");
  EXPECT_EQ(r[0].Header("Content-Length"), "4");
  EXPECT_EQ(r[0].Body, "<p/>");
  // HTTP Basic credentials built from the fixture's username and password.
  EXPECT_EQ(r[0].Header("Authorization"), "Basic YWxpY2U6c2VjcmV0");

  // DELETE carries over the content type of the request before it.
  EXPECT_EQ(r[1].Method, "DELETE");
  EXPECT_EQ(DavHeaders(r[1]), (std::vector<std::string>{"Content-Type", "Accept-Charset"}));
  EXPECT_EQ(r[1].Header("Content-Type"), "text/xml; charset=utf-8");

  // Update rewinds the stream; Upload sends it from where it stands.
  EXPECT_EQ(r[2].Body, "12345");
  EXPECT_EQ(DavHeaders(r[2]), (std::vector<std::string>{"Content-Length", "Accept-Encoding",
                                                        "Content-Type", "Accept-Charset"}));
  EXPECT_EQ(r[2].Header("Content-Type"), "text/calendar");
  EXPECT_EQ(r[2].Header("Content-Length"), "5");
  // Upload with an empty content type sends no Content-Type line at all.
  EXPECT_FALSE(r[3].HasHeader("Content-Type"));
  EXPECT_EQ(r[4].Method, "GET");
  EXPECT_EQ(r[5].Method, "MKCOL");
  EXPECT_EQ(r[5].Target, "/root/docs/new");

  // A negative depth sends no "Depth" line.
  EXPECT_EQ(r[6].Method, "REPORT");
  EXPECT_FALSE(r[6].HasHeader("Depth"));
  EXPECT_EQ(r[6].Header("Content-Length"), "0");
}

TEST_F(WebDavVerbTest, OptionsReadsTheReplyHeaders) {
  FakeReply reply = FakeReply::Text(200, "");
  reply.Headers = {{"DAV", "1, 2"}, {"Allow", "OPTIONS, PROPFIND"}};
  FFake.On("OPTIONS", "/root/x").Reply(reply);
  TWebDavOptions options;
  FDav->Options("/x", &options);  // allowed while inactive
  EXPECT_TRUE(options.WebDavSupports() == (TWebDavSupports{wdsFirst, wdsSecond}));
  EXPECT_TRUE(options.SupportedMethods() == (TWebDavMethods{wdoOptions, wdoPropFind}));
  // OPTIONS asks with depth 0 and sends no content type.
  EXPECT_EQ(FFake.Request(0).Header("Depth"), "0");
  EXPECT_FALSE(FFake.Request(0).HasHeader("Content-Type"));
}

// Only a body the reply labels gzip is inflated; one that merely looks packed is kept as it
// came, whatever its first bytes.
TEST_F(WebDavVerbTest, PropFindInflatesOnlyABodyLabelledGzip) {
  Activate();
  // A gzip fixture served without a Content-Encoding header must come back byte for byte.
  const std::string packed = ReadFile(std::string(NEPHORA_TEST_DATA) + "/webdav/hello.gz");
  FFake.On("PROPFIND", "/root/z").Reply(FakeReply::Text(207, packed, "text/xml"));
  FakeReply labelled = FakeReply::Text(207, packed, "text/xml");
  labelled.Headers.emplace_back("Content-Encoding", "gzip");
  FFake.On("PROPFIND", "/root/labelled").Reply(labelled);

  EXPECT_EQ(FDav->PropFind("/z", "", 0), packed);
  EXPECT_EQ(FDav->PropFind("/labelled", "", 0),
            "<?xml version=\"1.0\"?><d:multistatus xmlns:d=\"DAV:\">Grüße</d:multistatus>");
}

TEST_F(WebDavVerbTest, ListsTheBasePathWhenActiveAndReportsWhenFiltered) {
  // Setting the base path clears the items and sets the listing path, but while inactive it sends
  // no request.
  FDav->Items()->Add();
  FDav->SetBasePath("/docs/");
  EXPECT_EQ(FDav->Items()->Count(), 0);
  EXPECT_EQ(FDav->PropFindPath(), "/docs/");
  EXPECT_EQ(FFake.RequestCount(), 0u);

  FFake.On("PROPFIND", "/root/docs/").Reply(FakeReply::Text(207, kCompactD, "text/xml"));
  Activate();
  FDav->Refresh();
  EXPECT_EQ(FDav->Items()->Count(), 2);
  // A refresh lists the base path with depth 1 and an empty body.
  EXPECT_EQ(FFake.Request(0).Header("Depth"), "1");
  EXPECT_EQ(FFake.Request(0).Body, "");

  auto filter = MakeComponent<TWexWebDavFilter>();
  // A filter that is switched on turns the refresh into a REPORT to the same path.
  filter->SetFiltered(true);
  FDav->SetFilter(filter.get());
  FFake.On("REPORT", "/root/docs/").Reply(FakeReply::Text(207, "<r/>", "text/xml"));
  FDav->Refresh();
  EXPECT_EQ(FFake.Request(1).Method, "REPORT");
  EXPECT_EQ(FDav->Items()->Count(), 2);  // the generic report parser keeps the items
  FDav->SetFilter(nullptr);

  FDav->SetActive(false);
  // Set explicitly while inactive, the propfind path survives a later change of the base path.
  FDav->SetPropfindPath("/other/");
  FDav->SetBasePath("/docs2/");
  EXPECT_EQ(FDav->PropFindPath(), "/other/");
}

// The listing of the base path, its reply refused, cut short, no multistatus or no XML:
// the refresh raises and the items stay as they were.
TEST_F(WebDavVerbTest, AListingThatFailsKeepsTheItems) {
  FDav->SetBasePath("/docs/");
  FFake.On("PROPFIND", "/root/docs/").Reply(FakeReply::Text(207, kCompactD, "text/xml"));
  Activate();
  FDav->Refresh();
  ASSERT_EQ(FDav->Items()->Count(), 2);
  const TWebDavItem* held = FDav->Items()->Items(1);
  FakeReply cut = FakeReply::Text(207, kCompactD, "text/xml");
  // The fake ends this reply part-way through the listing, so the body arrives incomplete.
  cut.CloseAfter = 60;
  const struct {
    const char* Name;
    FakeReply Reply;
  } cases[] = {
      {"Refused", FakeReply::Text(500, "down")},
      {"Cut", cut},
      {"NotAMultistatus", FakeReply::Text(207, "<D:error xmlns:D=\"DAV:\"/>", "text/xml")},
      {"EmptyObject", FakeReply::Text(207, "{}", "text/xml")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Each case replaces the reply registered for the same path before the refresh.
    FFake.On("PROPFIND", "/root/docs/").Reply(c.Reply);
    EXPECT_THROW(FDav->Refresh(), Exception);
    ASSERT_EQ(FDav->Items()->Count(), 2);
    EXPECT_EQ(FDav->Items()->Items(1), held);
    EXPECT_EQ(held->Referer(), "/dav/docs/a%20b.txt");
  }
}

TEST_F(WebDavVerbTest, DiscoversThePrincipalOnce) {
  Activate();
  const std::string reply =
      "<d:multistatus xmlns:d=\"DAV:\"><d:response><d:href>/root/</d:href><d:propstat><d:prop>"
      "<d:current-user-principal><d:href>/principals/alice</d:href></d:current-user-principal>"
      "</d:prop></d:propstat></d:response></d:multistatus>";
  FFake.On("PROPFIND", "/root/").Reply(FakeReply::Text(207, reply, "text/xml"));
  // The principal gets a trailing slash, and the second call reads the stored value without a
  // request.
  EXPECT_EQ(FDav->PrincipalPath(), "/principals/alice/");
  EXPECT_EQ(FDav->PrincipalPath(), "/principals/alice/");
  EXPECT_EQ(FFake.RequestCount(), 1u);
  EXPECT_EQ(FFake.Request(0).Header("Depth"), "0");
  // The discovery is a depth-0 PROPFIND whose body asks for current-user-principal.
  EXPECT_NE(FFake.Request(0).Body.find("<D:current-user-principal />"), std::string::npos);

  // A reply that names no principal reads as "/".
  auto other = MakeComponent<TWexWebDav>();
  other->SetUrl("https://dav.fake.test/other/");
  other->SetActive(true);
  FFake.On("PROPFIND", "/other/")
      .Reply(FakeReply::Text(207,
                             "<multistatus xmlns=\"DAV:\"><response><href>/x</href>"
                             "</response></multistatus>",
                             "text/xml"));
  EXPECT_EQ(other->PrincipalPath(), "/");
  // An empty reply raises instead of yielding "/".
  EXPECT_THROW(other->DispatchPrincipal(""), Exception);
}

TEST_F(WebDavVerbTest, DownloadToAFileReplacesItWhole) {
  Activate();
  const std::string target = TempPath("dl.txt");
  { std::ofstream(target) << "old content that is longer"; }
  FFake.On("GET", "/root/f").Reply(FakeReply::Text(200, "new"));
  FDav->Download("/f", target);
  EXPECT_EQ(ReadFile(target), "new");

  FFake.On("GET", "/root/gone").Reply(FakeReply::Text(404, ""));
  // A refused GET raises and leaves the earlier content untouched.
  EXPECT_THROW(FDav->Download("/gone", target), Exception);
  EXPECT_EQ(ReadFile(target), "new");

  // A target that does not exist yet raises EFOpenError, and no file is left behind.
  EXPECT_THROW(FDav->Download("/f", TempPath("missing.txt")), EFOpenError);
  EXPECT_FALSE(FileExists(TempPath("missing.txt")));
}

// ---------------------------------------------------------------------------------------------
// Log

TEST(WebDavLogTest, AppendsToThePrivateLogFileAndRaisesWhenWritingFails) {
  auto dav = MakeComponent<TWexWebDav>();
  const std::string name = testing::TempDir() + "davlog-" + std::to_string(::getpid()) + ".log";
  DeleteFile(name);
  dav->SetLogFileName(name);
  // With logging off, Log writes nothing and creates no file.
  dav->Log("not yet");
  EXPECT_FALSE(FileExists(name));
  dav->SetLogging(true);
  dav->Log("one");
  // Dispatching a report also appends the reply text to the log.
  dav->DispatchReport("<two/>", dav->Items());
  EXPECT_EQ(ReadFile(name), "one\n<two/>\n");
  struct stat st {};
  ASSERT_EQ(::stat(name.c_str(), &st), 0);
  // The log file is readable and writable by its owner only.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  DeleteFile(name);

  // A write that fails on a full device raises EInOutError, while a folder that does not exist is
  // passed over.
  dav->SetLogFileName("/dev/full");
  EXPECT_THROW(dav->Log("x"), EInOutError);
  dav->SetLogFileName("/no/such/folder/x.log");
  EXPECT_NO_THROW(dav->Log("x"));
}

TEST(WebDavLogTest, ABareNameGoesIntoTheDocumentsFolder) {
  const std::string folder = testing::TempDir() + "davdocs-" + std::to_string(::getpid());
  ForceDirectories(folder);
  ::setenv("XDG_DOCUMENTS_DIR", folder.c_str(), 1);
  auto dav = MakeComponent<TWexWebDav>();
  dav->SetLogging(true);
  dav->Log("default");
  dav->SetLogFileName("mine.log");
  dav->Log("named");
  ::unsetenv("XDG_DOCUMENTS_DIR");
  // Without a set name, Log writes to a default file name in the documents folder; a bare name is
  // placed in the same folder.
  EXPECT_EQ(ReadFile(folder + "/zevezizizedad.log"), "default\n");
  EXPECT_EQ(ReadFile(folder + "/mine.log"), "named\n");
  DeleteFile(folder + "/zevezizizedad.log");
  DeleteFile(folder + "/mine.log");
}

}  // namespace
}  // namespace nephora::webdav
