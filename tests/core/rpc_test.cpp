// The service request layer: reply values, a service's error rule, JSON bodies, the pager.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/base/CloudBase.h"
#include "core/base/CloudUpload.h"
#include "core/rpc/CloudRpc.h"
#include "platform/markup/Json.h"
#include "platform/markup/Xml.h"
#include "platform/net/Http.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/Streams.h"
#include "platform/system/Files.h"
#include "support/FakeService.h"
#include "support/FormatScope.h"
#include "support/Multipart.h"
#include "support/OAuth1Oracle.h"
#include "support/ServiceTest.h"
#include "support/TempFolder.h"

namespace nephora {
namespace {

using test::FakeReply;
using test::FakeService;

class TRpcProbe : public TCloudBase {
 public:
  using TCloudBase::TCloudBase;
  std::string ClassName() const override { return "TRpcProbe"; }
};

// A rule as a service writes one: 2xx and an object without "error".
bool IsProbeError(const TRpcReply& Reply) {
  return !Reply.Success() || !Reply.Object() || Reply.Object()->GetValue("error") != nullptr;
}

class RpcTest : public ::testing::Test {
 protected:
  TRpcRequest Request(const std::string& Path, const std::string& Body = "{}") {
    TRpcRequest r;
    r.Url = FFake.Url(Path);
    AddHeader(r.Headers, "Content-Type", "application/json");
    r.Body = Body;
    return r;
  }

  FakeService FFake;
  std::unique_ptr<TRpcProbe> FProbe = MakeComponent<TRpcProbe>();
};

TEST_F(RpcTest, TheReplyKeepsStatusAskedHeadersAndTheBodyDecodedOnce) {
  struct Case {
    const char* name;
    FakeReply reply;
    int status;
    std::string text;
    bool object;
  } const cases[] = {
      {"object", FakeReply::Json(200, "{\"a\": 1}"), 200, "{\"a\": 1}", true},
      {"byte-order mark dropped", FakeReply::Json(201, "\xEF\xBB\xBF{\"a\": 1}"), 201, "{\"a\": 1}",
       true},
      {"invalid UTF-8 replaced", FakeReply::Json(200, "{\"a\": \"x\xFF\"}"), 200,
       "{\"a\": \"x\xEF\xBF\xBD\"}", true},
      {"error status read too", FakeReply::Json(409, "{\"error\": {}}"), 409, "{\"error\": {}}",
       true},
      {"server error page", FakeReply::Text(500, "oops"), 500, "oops", false},
      {"an array is no object", FakeReply::Json(200, "[1]"), 200, "[1]", false},
  };
  auto& route = FFake.On("POST", "/rpc");
  for (const Case& c : cases) {
    FakeReply reply = c.reply;
    reply.Headers.emplace_back("X-Request-Id", " r1 ");
    route.Reply(reply);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRpcRequest request = Request("/rpc");
    request.ReplyHeaders = {"x-request-id", "X-Absent"};
    const TRpcReply reply = SendRpc(*FProbe, request);
    EXPECT_EQ(reply.Status, c.status);
    EXPECT_EQ(reply.Text, c.text);
    EXPECT_EQ(reply.Object() != nullptr, c.object);
    ASSERT_EQ(reply.Headers.size(), 1u) << "only the headers asked for that came";
    EXPECT_EQ(reply.Header("X-Request-ID"), "r1");
  }
  EXPECT_EQ(FFake.Request(0).Version, "HTTP/1.0");
  EXPECT_EQ(FFake.Request(0).Body, "{}");
}

TEST_F(RpcTest, TheServicesRuleDecidesForEveryCall) {
  FFake.On("POST", "/rpc")
      .Reply(FakeReply::Json(200, "{\"ok\": true}"))
      .Reply(FakeReply::Json(200, "{\"error\": \"quota\"}"))
      .Reply(FakeReply::Json(401, "{\"ok\": true}"))
      .Reply(FakeReply::Text(200, "not json"));
  const TRpcClient client(*FProbe, IsProbeError);
  auto first = client.Call(Request("/rpc"));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(TCloudBase::GetJSONProp(first.get(), "ok"), "true");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(client.Call(Request("/rpc")), nullptr);
}

TEST_F(RpcTest, AReplyCutShortRaisesTheTransportError) {
  FakeReply cut = FakeReply::Json(200, "{\"entries\": [1, 2, 3]}");
  cut.CloseAfter = 5;
  FFake.On("POST", "/rpc").Reply(cut);
  EXPECT_THROW(SendRpc(*FProbe, Request("/rpc")), Exception);
  EXPECT_EQ(FProbe->LastRequestError(), std::uint32_t{hecConnectionAborted});
  EXPECT_EQ(FProbe->LastError(), static_cast<std::int32_t>(FProbe->LastRequestError()));
}

// Arrays and other JSON come parsed as well; XML is parsed on request, and a reply header
// keeps the name the server wrote.
TEST_F(RpcTest, TheReplyIsParsedWhateverItsKind) {
  FakeReply xml = FakeReply::Text(200, "<feed><entry id=\"1\">caf\xC3\xA9</entry></feed>");
  xml.Headers.emplace_back("ETag", "\"v1\"");
  FFake.On("POST", "/rpc")
      .Reply(FakeReply::Json(200, "[{\"a\": 1}, 2]"))
      .Reply(xml)
      .Reply(FakeReply::Text(200, "<feed><entry></feed>"));
  TRpcReply array = SendRpc(*FProbe, Request("/rpc"));
  ASSERT_NE(array.Array(), nullptr);
  EXPECT_EQ(array.Array()->Count(), 2);
  EXPECT_EQ(array.Object(), nullptr);
  EXPECT_EQ(array.TakeObject(), nullptr);
  EXPECT_NE(array.Value, nullptr) << "kept when it is no object";

  TRpcRequest request = Request("/rpc");
  request.ParseXml = true;
  request.ReplyHeaders = {"etag"};
  const TRpcReply feed = SendRpc(*FProbe, request);
  ASSERT_NE(feed.Xml, nullptr);
  EXPECT_EQ(feed.Xml->DocumentElement().ChildNodes()[0].Text(), "caf\xC3\xA9");
  EXPECT_EQ(feed.Value, nullptr);
  ASSERT_EQ(feed.Headers.size(), 1u);
  EXPECT_EQ(feed.Headers[0].header, "ETag");
  EXPECT_EQ(feed.Header("etag"), "\"v1\"");
  EXPECT_EQ(SendRpc(*FProbe, request).Xml, nullptr) << "not well-formed";
}

// The client's defaults: relative addresses on the base, the authorization first, then the
// default headers, then the request's own.
TEST_F(RpcTest, TheClientAppliesTheServicesDefaults) {
  FFake.On("GET", "/api/items").Reply(FakeReply::Json(200, "{}")).Repeat();
  const TRpcClient client = TRpcClient(*FProbe, IsProbeError)
                                .Base(FFake.Url("/api/"))
                                .Bearer("T0K")
                                .Header("Accept", "x/y");
  TRpcRequest request;
  request.Verb = "GET";
  request.Url = "items";
  AddHeader(request.Headers, "X-Own", "1");
  EXPECT_NE(client.Call(request), nullptr);
  EXPECT_NE(client.Call("GET", FFake.Url("/api/items?q=1")), nullptr) << "a full address as it is";
  const auto first = FFake.Request(0);
  EXPECT_EQ(first.Target, "/api/items");
  std::vector<std::string> names = first.HeaderNames();
  names.erase(std::remove_if(names.begin(), names.end(),
                             [](const std::string& n) {
                               return n == "Host" || n == "User-Agent" || n == "Content-Length";
                             }),
              names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Authorization", "Accept", "X-Own"}));
  EXPECT_EQ(first.Header("Authorization"), "Bearer T0K");
  EXPECT_EQ(FFake.Request(1).Target, "/api/items?q=1");
}

// A base address the application set to plain http keeps its requests in the clear, on port
// 80; an absolute "http://" address (a link a service sent) still goes over TLS, and an https
// base keeps TLS.
TEST_F(RpcTest, APlainHttpBaseGoesWithoutTLS) {
  FakeService plain(FakeService::Options{{"plain.fake.test"}, false});
  plain.On("GET", "/w").Reply(FakeReply::Json(200, R"({"a":1})"));
  FFake.On("GET", "/w").Reply(FakeReply::Json(200, R"({"a":2})"));
  const TRpcClient client(*FProbe, IsProbeError);
  TRpcClient base = client;
  base.Base("http://plain.fake.test");
  EXPECT_EQ(TCloudBase::GetJSONInt(base.Call("GET", "/w").get(), "a"), 1);
  EXPECT_EQ(TCloudBase::GetJSONInt(client.Call("GET", FFake.Url("/w")).get(), "a"), 2);
  ASSERT_EQ(plain.RequestCount(), 1u);
  EXPECT_FALSE(plain.Request(0).Tls);
  EXPECT_TRUE(FFake.Request(0).Tls);
  // An absolute address that names http goes over TLS all the same.
  const std::string secureUrl = FFake.Url("/w3");
  ASSERT_EQ(secureUrl.rfind("https://", 0), 0u);
  FFake.On("GET", "/w3").Reply(FakeReply::Json(200, R"({"a":3})"));
  EXPECT_EQ(TCloudBase::GetJSONInt(client.Call("GET", "http://" + secureUrl.substr(8)).get(), "a"),
            3);
  ASSERT_EQ(FFake.RequestCount(), 2u);
  EXPECT_TRUE(FFake.Request(1).Tls);
  EXPECT_EQ(plain.RequestCount(), 1u);
}

// An upload through the transfer engine answers the kit's reply: status, the headers asked
// for, the body decoded once and parsed; a file that is not there sends nothing.
TEST_F(RpcTest, AnUploadAnswersTheReply) {
  test::TempFolder dir("nephora-rpc-upload");
  const std::string file = dir.Path("a.bin");
  WriteFileAtomic(file, "DATA", 0600);
  FakeReply created = FakeReply::Json(201, "\xEF\xBB\xBF{\"id\": \"n1\"}");
  created.Headers.emplace_back("Location", " /n1 ");
  FFake.On("PUT", "/up").Reply(created);
  TRpcUpload upload;
  upload.Url = FFake.Url("/up");
  upload.FileName = file;
  upload.ReplyHeaders = {"location"};
  const TRpcReply reply = TRpcClient(*FProbe, IsProbeError).Bearer("T").Upload(upload);
  EXPECT_EQ(reply.Status, 201);
  EXPECT_EQ(reply.Text, "{\"id\": \"n1\"}");
  ASSERT_NE(reply.Object(), nullptr);
  EXPECT_EQ(reply.Header("Location"), "/n1");
  EXPECT_EQ(FFake.Request(0).Body, "DATA");
  EXPECT_EQ(FFake.Request(0).Header("Authorization"), "Bearer T");

  upload.FileName = dir.Path("missing.bin");
  const TRpcReply none = UploadRpc(*FProbe, upload);
  EXPECT_EQ(none.Status, 0);
  EXPECT_EQ(FFake.RequestCount(), 1u);
}

// A form's parts and file are framed with a boundary of the request's own: a field or file
// holding lines of the fixed boundary stays one part, as an independent parser reads it.
TEST_F(RpcTest, AFormIsFramedWithABoundaryOfItsOwn) {
  test::TempFolder dir("nephora-rpc-form");
  const std::string injected =
      "\r\n--AaB03x\r\nContent-Disposition: form-data; name=\"evil\"\r\n\r\nx\r\n--AaB03x--\r\n";
  WriteFileAtomic(dir.Path("f.bin"), "file" + injected, 0600);
  FFake.On("POST", "/form").Reply(FakeReply::Json(200, "{}")).Repeat();
  TRpcUpload upload;
  upload.Url = FFake.Url("/form");
  upload.Command = hcPostMultiPart;
  upload.FileName = dir.Path("f.bin");
  upload.Form.Field("caption", "text" + injected)
      .FileHeader(FormDataPartHeader("file", "f.bin", "application/octet-stream"));
  UploadRpc(*FProbe, upload);
  const test::RecordedRequest r = FFake.Request(0);
  EXPECT_TRUE(test::IsRequestBoundary(test::MultipartBoundary(r))) << r.Header("Content-Type");
  const std::vector<test::ParsedPart> parts = test::ParseMultipart(r);
  EXPECT_EQ(parts, (std::vector<test::ParsedPart>{{"caption", "-", "text" + injected},
                                                  {"file", "f.bin", "file" + injected}}));

  // A boundary base of the service's own, quoted, without a line break at the end.
  TStringStream stream("s");
  upload.Stream = &stream;
  upload.Form = TMultipartForm().BoundaryBase("b-1").QuotedBoundary().NoFinalLineBreak().FileHeader(
      "Content-Type: image/jpeg\r\n\r\n");
  UploadRpc(*FProbe, upload);
  const test::RecordedRequest own = FFake.Request(1);
  const std::string b = test::MultipartBoundary(own);
  EXPECT_TRUE(test::IsRequestBoundary(b, "b-1")) << b;
  EXPECT_EQ(own.Header("Content-Type"), "multipart/form-data; boundary=\"" + b + "\"");
  EXPECT_EQ(own.Body, "--" + b + "\r\nContent-Type: image/jpeg\r\n\r\ns\r\n--" + b + "--");

  // A preamble goes before the first boundary line; a related body puts CR LF before it.
  struct Case {
    const char* name;
    THTTPCommand command;
    const char* type;
    const char* opening;
  } const cases[] = {{"related", hcPostMultiPartRelated, "multipart/related", "\r\n"},
                     {"form", hcPostMultiPart, "multipart/form-data", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TStringStream video("v");
    upload.Stream = &video;
    upload.Command = c.command;
    upload.Form = TMultipartForm()
                      .Preamble("\r\nposting\r\n")
                      .Part("Content-Type: application/json\r\n", "{}")
                      .FileHeader("Content-Type: video/*\r\n\r\n");
    const std::size_t before = FFake.RequestCount();
    UploadRpc(*FProbe, upload);
    const test::RecordedRequest r = FFake.Request(before);
    const std::string rb = test::MultipartBoundary(r);
    EXPECT_TRUE(test::IsRequestBoundary(rb)) << rb;
    EXPECT_EQ(r.Header("Content-Type"), std::string(c.type) + "; boundary=" + rb);
    EXPECT_EQ(r.Body, std::string(c.opening) + "\r\nposting\r\n--" + rb +
                          "\r\nContent-Type: application/json\r\n\r\n{}\r\n--" + rb +
                          "\r\nContent-Type: video/*\r\n\r\nv\r\n--" + rb + "--\r\n");
  }
}

// The OAuth 1.0a signer places the signature in the header, the query or the body; it
// covers the query and a form body (not another body), as python3-oauthlib checks.
TEST_F(RpcTest, TheOAuth1SignerSignsWhereItIsAsked) {
  FFake.On("POST", "/signed").Reply(FakeReply::Json(200, "{}")).Repeat();
  const TOAuth1Keys keys{"ck~1", "c&s", "tok en", "t s"};
  struct Case {
    const char* name;
    unsigned where;
    const char* type;
    std::string body;
  } const cases[] = {
      {"header, form body", o1Header, "application/x-www-form-urlencoded", "a=1%202&b=%26"},
      {"query, JSON body", o1Query, "application/json", "{\"a\": 1}"},
      {"body", o1Body, "application/x-www-form-urlencoded", "a=1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRpcRequest request;
    request.Url = FFake.Url("/signed?q=%C3%A9+x");
    AddHeader(request.Headers, "Content-Type", c.type);
    request.Body = c.body;
    TRpcClient(*FProbe, IsProbeError).OAuth1(keys, c.where).Send(request);
  }
  const auto requests = FFake.Requests();
  const auto verdicts = test::OAuthLibVerify(
      requests, std::vector<test::OAuth1Secrets>(requests.size(), {"c&s", "t s"}));
  ASSERT_EQ(verdicts.size(), std::size(cases));
  for (std::size_t i = 0; i < verdicts.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_TRUE(verdicts[i].Ok) << verdicts[i].Base;
    EXPECT_EQ(verdicts[i].Param("oauth_token"), "tok en");
  }
  EXPECT_TRUE(
      requests[0].Header("Authorization").starts_with("OAuth oauth_consumer_key=\"ck~1\","));
  EXPECT_NE(requests[1].Target.find("oauth_signature="), std::string::npos);
  EXPECT_EQ(requests[1].Body, "{\"a\": 1}");
  EXPECT_NE(requests[2].Body.find("&oauth_signature="), std::string::npos);
}

TEST(JSONBody, WritesMembersInOrderWithTheLibrarysEscapes) {
  const TJSONBody body =
      TJSONBody()
          .Add("query", "a\"b\\c\n\xC3\xA9")
          .Add("options", TJSONBody().Add("max_results", 1000).Add("filename_only", true))
          .Add("mute", false)
          .Add("bad", "x\xFF");
  EXPECT_EQ(body.Text(),
            "{\"query\": \"a\\\"b\\\\c\\n\xC3\xA9\", \"options\": {\"max_results\": 1000, "
            "\"filename_only\": true}, \"mute\": false, \"bad\": \"x\xEF\xBF\xBD\"}");
  EXPECT_NE(ParseJSONValue(body.Text()), nullptr) << "valid JSON";
  EXPECT_EQ(body.HeaderText(),
            "{\"query\": \"a\\u0022b\\u005Cc\\u000A\\u00E9\", \"options\": {\"max_results\": 1000, "
            "\"filename_only\": true}, \"mute\": false, \"bad\": \"x\\uFFFD\"}");
  EXPECT_EQ(TJSONBody().Text(), "{}");
}

// The layouts a service's documentation shows; arrays of strings; an empty object.
TEST(JSONBody, LaysItsTextOutAsAsked) {
  const TJSONBody body = TJSONBody()
                             .Add("name", "a\"b")
                             .Add("labels", std::vector<std::string>{"x", "y\n"})
                             .Add("folder", TJSONBody())
                             .Add("inner", TJSONBody().Add("n", 1));
  EXPECT_EQ(
      body.Text(kJSONLines),
      "{\r\n  \"name\": \"a\\\"b\",\r\n  \"labels\": [\"x\", \"y\\n\"],\r\n  \"folder\": {},\r\n"
      "  \"inner\": {\r\n  \"n\": 1\r\n}\r\n}");
  EXPECT_EQ(body.Text(kJSONCompact),
            "{\"name\":\"a\\\"b\",\"labels\":[\"x\",\"y\\n\"],\"folder\":{},\"inner\":{\"n\":1}}");
  constexpr TJSONLayout spaced{"{ ", " }", "", ", ", " : ", "{ }", ", "};
  EXPECT_EQ(body.Text(spaced),
            "{ \"name\" : \"a\\\"b\", \"labels\" : [\"x\", \"y\\n\"], \"folder\" : { }, "
            "\"inner\" : { \"n\" : 1 } }");
  // One member per line at the top, the objects inside on one line at every depth.
  constexpr TJSONLayout lines{"{\r\n", "\r\n}", "    ", ",\r\n", ": ", "{}", ", ", &kJSONOneLine};
  const TJSONBody deep =
      TJSONBody()
          .Add("a", TJSONBody().Add("b", TJSONBody().Add("c", 1)))
          .Add("list", std::vector<TJSONBody>{TJSONBody().Add("d", true), TJSONBody()});
  EXPECT_EQ(deep.Text(lines),
            "{\r\n    \"a\": {\"b\": {\"c\": 1}},\r\n    \"list\": [{\"d\": true}, {}]\r\n}");
  for (const TJSONLayout* layout : {&kJSONOneLine, &kJSONLines, &kJSONCompact, &spaced, &lines})
    EXPECT_NE(ParseJSONValue(body.Text(*layout)), nullptr) << body.Text(*layout);
}

TEST(JSONBody, WritesRowsOfStrings) {
  const TJSONBody body =
      TJSONBody()
          .Add("values", std::vector<std::vector<std::string>>{{"a\"", ""}, {}, {"\x01"}})
          .Add("none", std::vector<std::vector<std::string>>{});
  EXPECT_EQ(body.Text(), "{\"values\": [[\"a\\\"\", \"\"], [], [\"\\u0001\"]], \"none\": []}");
  EXPECT_EQ(body.Text(kJSONCompact),
            "{\"values\":[[\"a\\\"\",\"\"],[],[\"\\u0001\"]],\"none\":[]}");
  EXPECT_NE(ParseJSONValue(body.Text()), nullptr);
}

// Null, numbers in the invariant form whatever the process's format, arrays of numbers.
TEST(JSONBody, WritesNullNumbersAndNumberArrays) {
  test::ScopedFormatSettings comma(test::DecimalCommaSettings());
  const TJSONBody body = TJSONBody()
                             .AddNull("kind")
                             .AddNumber("half", -0.5)
                             .AddNumber("big", 1e20)
                             .AddNumber("whole", 3)
                             .AddNumber("nan", std::nan(""))
                             .Add("ids", std::vector<std::int64_t>{4, -9, 3000000000})
                             .Add("none", std::vector<std::int64_t>{});
  EXPECT_EQ(body.Text(kJSONCompact),
            "{\"kind\":null,\"half\":-0.5,\"big\":1E20,\"whole\":3,\"nan\":null,"
            "\"ids\":[4,-9,3000000000],\"none\":[]}");
  EXPECT_NE(ParseJSONValue(body.Text()), nullptr);
}

// A JSON text the caller made goes out unchanged, its name escaped as any other.
TEST(JSONBody, WritesACallersJSONTextUnchanged) {
  const TJSONBody body = TJSONBody().AddJSON("a\"b", R"({"x":"say \"hi\"", "n": [1, 2]})");
  EXPECT_EQ(body.Text(), R"({"a\"b": {"x":"say \"hi\"", "n": [1, 2]}})");
  EXPECT_EQ(body.Text(kJSONCompact), R"({"a\"b":{"x":"say \"hi\"", "n": [1, 2]}})");
}

// A next link is followed only on the first page's scheme, host and port (or an origin the
// service names); one that leaves them, or that repeats, is refused.
TEST(PageTrail, NextLinksStayOnTheServiceAndNeverRepeat) {
  const std::string first = "https://api.test/v1/list?x=1";
  struct Case {
    const char* name;
    std::string next;
    std::string sent;  // what is fetched next; empty when refused
    const char* error;
  } const cases[] = {
      {"same origin", "https://api.test/v1/list?page=2", "https://api.test/v1/list?page=2", ""},
      {"host in capitals, port written", "https://API.test:443/v1/list?page=2",
       "https://API.test:443/v1/list?page=2", ""},
      {"relative link", "/v1/list?page=2", "https://api.test/v1/list?page=2", ""},
      {"relative link with an address in its query", "/v1/list?page=2&ref=https://x.test/a",
       "https://api.test/v1/list?page=2&ref=https://x.test/a", ""},
      {"relative path with an address in its query", "list?page=2&ref=http://x.test",
       "https://api.test/v1/list?page=2&ref=http://x.test", ""},
      {"own origin", "https://files.api.test/p/2", "https://files.api.test/p/2", ""},
      {"another host", "https://evil.test/p", "", "Next page on another host: evil.test"},
      {"another port", "https://api.test:8443/p", "", "Next page on another host: api.test:8443"},
      {"plain http", "http://api.test/p", "", "Next page downgrades https to http: api.test"},
      {"plain http, scheme in capitals", "HTTP://api.test/p", "",
       "Next page downgrades https to http: api.test"},
      {"user information", "https://api.test@evil.test/p", "",
       "Next page on another host: evil.test"},
      {"scheme-relative", "//evil.test/p", "", "Next page on another host: evil.test"},
      {"a backslash", "https://evil.test\\@api.test/p", "",
       "Next page on another host: evil.test\\@api.test"},
      {"the first page again", first, "", "Next page repeats an earlier one"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TPageTrail trail(first, {"https://files.api.test"});
    std::string next = c.next;
    std::string why;
    EXPECT_EQ(trail.Accept(next, why), c.sent != "");
    EXPECT_EQ(why, c.error);
    if (!c.sent.empty()) {
      EXPECT_EQ(next, c.sent);
    }
  }
  // A cursor that comes back is refused; Restart forgets what was followed.
  TPageTrail cursors;
  std::string why;
  for (std::string c : {"c1", "c2"}) EXPECT_TRUE(cursors.Accept(c, why));
  std::string again = "c1";
  EXPECT_FALSE(cursors.Accept(again, why));
  EXPECT_EQ(why, "Next page repeats an earlier one");
  cursors.Restart();
  EXPECT_TRUE(cursors.Accept(again, why));
}

class TListingProbe : public TRpcProbe {
 public:
  using TCloudBase::FilledWhole;
  using TCloudBase::ListedWhole;
  using TRpcProbe::TRpcProbe;
};

class PagerTest : public RpcTest {
 protected:
  // A page of the listing: one entry named Name, and a cursor when Next is not empty.
  static FakeReply Page(const std::string& Name, const std::string& Next) {
    return FakeReply::Json(200, "{\"entries\": [\"" + Name + "\"]" +
                                    (Next.empty() ? "" : ", \"cursor\": \"" + Next + "\"") + "}");
  }
  // Lists /list into FItems, the cursor sent as "?cursor=".
  void List() {
    FillWhole(*FProbe, FItems, [&] {
      FPages = PageThrough(
          Rpc(), [&](const std::string& Next) { return PageRequest(Next); },
          [&](const TRpcReply& P) { return ReadPage(P); });
    });
  }
  const TRpcClient Rpc() const { return TRpcClient(*FProbe, IsProbeError); }
  TRpcRequest PageRequest(const std::string& Next) const {
    return TRpcRequest("GET", FFake.Url(Next.empty() ? "/list" : "/list?cursor=" + Next));
  }
  // The entries of page P into FItems; answers its cursor.
  std::string ReadPage(const TRpcReply& P) {
    const TJSONArray* entries = GetJSONArrayMember(P.Object(), "entries");
    if (entries == nullptr) RaiseNotAListing(P);
    for (int i = 0; i < entries->Count(); ++i)
      FItems.Add()->DisplayName = entries->Items(i)->Value();
    return GetJSONText(P.Object(), "cursor");
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const TNamed* item : FItems) names.push_back(item->DisplayName);
    return names;
  }

  std::unique_ptr<TListingProbe> FProbe = MakeComponent<TListingProbe>();
  struct TNamed : TCollectionItem {
    std::string DisplayName;
  };
  // Items whose change hook refuses while Refuse is set, or at the notifications RefuseAt
  // counts (1: the first after RefuseAt was set).
  struct TNamedItems : TCollectionOf<TNamed> {
    bool Refuse = false;
    int Updates = 0;
    std::vector<int> RefuseAt;
    int Heard = 0;
    void Update(TCollectionItem*) override {
      ++Updates;
      ++Heard;
      if (Refuse || std::find(RefuseAt.begin(), RefuseAt.end(), Heard) != RefuseAt.end())
        throw Exception("hook refused");
    }
  };
  TNamedItems FItems;
  int FPages = 0;
};

// Every page is read, in order, until one names no next page; a listing that would read more
// than the caller's bound of pages fails.
TEST_F(PagerTest, FollowsTheCursorsAndStopsAtTheBound) {
  FFake.On("GET", "/list").Reply(Page("a", "c1"));
  FFake.On("GET", "/list?cursor=c1").Reply(Page("b", "c2"));
  FFake.On("GET", "/list?cursor=c2").Reply(Page("c", ""));
  List();
  EXPECT_EQ(FPages, 3);
  EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b", "c"}));

  // A listing whose last page is the bound's ends whole; one that would go on fails.
  FProbe->MaxListingPages = 2;
  FFake.On("GET", "/list").Reply(Page("a", "c1"));
  FFake.On("GET", "/list?cursor=c1").Reply(Page("b", ""));
  List();
  EXPECT_EQ(FPages, 2);
  FFake.On("GET", "/list").Reply(Page("x", "c1"));
  FFake.On("GET", "/list?cursor=c1").Reply(Page("y", "c2"));
  try {
    List();
    ADD_FAILURE() << "no error";
  } catch (const EListingError& e) {
    EXPECT_EQ(e.Message(), "Listing stopped: it would read more than 2 pages");
  }
  EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b"}));
}

// A later page refused, cut short, not the listing, or naming a cursor followed before fails
// the whole listing: it raises, the collection holds what it held before, and an operation
// that answers a Boolean answers false with the failure in LastError and LastErrorText.
TEST_F(PagerTest, AFailingLaterPageFailsTheWholeListing) {
  FakeReply cut = Page("b", "c2");
  cut.CloseAfter = 5;
  struct Case {
    const char* name;
    FakeReply later;
    int error;         // LastError after the Boolean form
    const char* text;  // what LastErrorText starts with
  } const cases[] = {
      {"refused with 500", FakeReply::Json(500, "{\"error\": \"backend\"}"), 500,
       "Listing refused (HTTP 500): {\"error\": \"backend\"}"},
      {"refused with 401", FakeReply::Json(401, "{\"error\": \"token\"}"), 401,
       "Listing refused (HTTP 401)"},
      {"the service's error object", FakeReply::Json(200, "{\"error\": \"quota\"}"),
       kInvalidServerResponse, "Listing refused (HTTP 200)"},
      {"cut short", cut, hecConnectionAborted, "InternetReadFile Error"},
      {"not a listing", FakeReply::Json(200, "{\"other\": 1}"), kInvalidServerResponse,
       "Listing reply is not a listing (HTTP 200): {\"other\": 1}"},
      {"a cursor again", Page("b", "c1"), kInvalidServerResponse,
       "Next page repeats an earlier one"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FItems.Add()->DisplayName = "held";
    for (const bool boolean : {false, true}) {
      FFake.On("GET", "/list").Reply(Page("a", "c1"));
      FFake.On("GET", "/list?cursor=c1").Reply(c.later);
      if (boolean) {
        EXPECT_FALSE(FProbe->ListedWhole([&] { List(); }));
        EXPECT_EQ(FProbe->LastError(), c.error);
        EXPECT_EQ(FProbe->LastErrorText().rfind(c.text, 0), 0u) << FProbe->LastErrorText();
      } else {
        EXPECT_THROW(List(), Exception);
      }
      EXPECT_EQ(Names(), std::vector<std::string>{"held"});
    }
    FItems.Clear();
  }
  EXPECT_TRUE(FProbe->ListedWhole([] {}));
}

// One item of a listing fetched by a request of its own: accepted, or raised as a refused page.
TEST_F(PagerTest, AnItemRefusedFailsTheListing) {
  FFake.On("GET", "/item")
      .Reply(FakeReply::Json(200, "{\"id\": \"m1\"}"))
      .Reply(FakeReply::Json(404, "{\"error\": \"gone\"}"));
  const TRpcClient rpc(*FProbe, IsProbeError);
  EXPECT_EQ(
      GetJSONText(SendListingItem(rpc, TRpcRequest("GET", FFake.Url("/item"))).Object(), "id"),
      "m1");
  try {
    SendListingItem(rpc, TRpcRequest("GET", FFake.Url("/item")));
    ADD_FAILURE() << "no error";
  } catch (const EListingError& e) {
    EXPECT_EQ(e.Code(), 404);
    EXPECT_EQ(e.Message(), "Listing refused (HTTP 404): {\"error\": \"gone\"}");
  }
}

// A listing that fails gives back the very objects the collection held, in their order, and
// the collection hears of the listing once; the Boolean form reports the failure.
TEST_F(PagerTest, AFailedFillKeepsTheSameObjects) {
  for (const char* name : {"one", "two"}) FItems.Add()->DisplayName = name;
  const std::vector<TNamed*> held(FItems.begin(), FItems.end());
  for (const TListingFill fill : {lfRefill, lfAppend}) {
    SCOPED_TRACE(fill == lfRefill ? "refill" : "append");
    FItems.Updates = 0;
    EXPECT_FALSE(FProbe->FilledWhole(
        FItems,
        [&] {
          FItems.Add()->DisplayName = "listed";
          throw EListingError("Listing refused (HTTP 503): busy", 503);
        },
        fill));
    EXPECT_EQ(FProbe->LastError(), 503);
    EXPECT_EQ(FProbe->LastErrorText(), "Listing refused (HTTP 503): busy");
    EXPECT_EQ(std::vector<TNamed*>(FItems.begin(), FItems.end()), held);
    EXPECT_EQ(FItems.Updates, 1);
  }
  // A whole listing stands: refilled, or appended after what was held.
  EXPECT_TRUE(FProbe->FilledWhole(
      FItems, [&] { FItems.Add()->DisplayName = "three"; }, lfAppend));
  EXPECT_EQ(Names(), (std::vector<std::string>{"one", "two", "three"}));
  FillWhole(*FProbe, FItems, [&] { FItems.Add()->DisplayName = "new"; });
  EXPECT_EQ(Names(), std::vector<std::string>{"new"});
}

// Putting the items back never raises, even when the collection's change hook does: the
// listing's own error is the one that goes on, and nothing held is lost.
TEST_F(PagerTest, AChangeHookThatRaisesWhileAFillFailsIsNotHeard) {
  for (const TListingFill fill : {lfRefill, lfAppend}) {
    SCOPED_TRACE(fill == lfRefill ? "refill" : "append");
    FItems.Clear();
    FItems.Add()->DisplayName = "held";
    try {
      FillWhole(
          *FProbe, FItems,
          [&] {
            FItems.Add()->DisplayName = "listed";
            FItems.Refuse = true;
            throw EListingError("Listing refused (HTTP 500): x", 500);
          },
          fill);
      ADD_FAILURE() << "no error";
    } catch (const EListingError& e) {
      EXPECT_EQ(e.Code(), 500);
    }
    FItems.Refuse = false;
    EXPECT_EQ(Names(), std::vector<std::string>{"held"});
  }
}

// The application's change hook may refuse any notification a fill sends: the listing's end
// (success), or the items put back (failure). Whatever it does, the collection, the listing's
// position and the answer agree: a raise or false means the very objects held before (and the
// position where it was), true or a return means the listing stands.
TEST_F(PagerTest, AChangeHookThatRefusesLeavesCollectionPositionAndAnswerAgreeing) {
  enum TCall { cFill, cFilled, cPage };
  struct Case {
    const char* name;
    TCall call;
    TListingFill fill;
    bool listingFails;
    std::vector<int> refuseAt;
    bool stands;        // the listing's items and position stand
    const char* error;  // the exception that reaches the caller, or LastErrorText; "" for none
  };
  const Case cases[] = {
      {"fill, listing whole, hook quiet", cFill, lfRefill, false, {}, true, ""},
      {"fill, listing whole, hook refuses the end",
       cFill,
       lfRefill,
       false,
       {1},
       false,
       "hook refused"},
      {"fill, listing whole, hook refuses the end and the way back",
       cFill,
       lfRefill,
       false,
       {1, 2},
       false,
       "hook refused"},
      {"append, listing whole, hook refuses the end",
       cFill,
       lfAppend,
       false,
       {1},
       false,
       "hook refused"},
      {"fill, listing fails, hook refuses the way back",
       cFill,
       lfRefill,
       true,
       {1},
       false,
       "Listing refused (HTTP 503): busy"},
      {"append, listing fails, hook refuses the way back",
       cFill,
       lfAppend,
       true,
       {1},
       false,
       "Listing refused (HTTP 503): busy"},
      {"filled, listing whole, hook refuses the end",
       cFilled,
       lfRefill,
       false,
       {1},
       false,
       "hook refused"},
      {"filled, listing whole, hook refuses the end and the way back",
       cFilled,
       lfAppend,
       false,
       {1, 2},
       false,
       "hook refused"},
      {"filled, listing fails, hook refuses the way back",
       cFilled,
       lfRefill,
       true,
       {1},
       false,
       "Listing refused (HTTP 503): busy"},
      {"page, page whole, hook quiet", cPage, lfAppend, false, {}, true, ""},
      {"page, page whole, hook refuses the end",
       cPage,
       lfAppend,
       false,
       {1},
       false,
       "hook refused"},
      {"page, page whole, hook refuses the end and the way back",
       cPage,
       lfRefill,
       false,
       {1, 2},
       false,
       "hook refused"},
      {"page, page fails, hook refuses the way back",
       cPage,
       lfAppend,
       true,
       {1},
       false,
       "Listing refused (HTTP 503): busy"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FItems.RefuseAt.clear();
    FItems.Clear();
    for (const char* name : {"one", "two"}) FItems.Add()->DisplayName = name;
    const std::vector<TNamed*> held(FItems.begin(), FItems.end());
    TPagePosition position{"c1", TPageTrail()};
    const auto list = [&] {
      FItems.Add()->DisplayName = "listed";
      if (c.listingFails) throw EListingError("Listing refused (HTTP 503): busy", 503);
    };
    FItems.Heard = 0;
    FItems.RefuseAt = c.refuseAt;
    std::string error;
    bool answer = true;
    try {
      switch (c.call) {
        case cFill:
          FillWhole(*FProbe, FItems, list, c.fill);
          break;
        case cFilled:
          answer = FProbe->FilledWhole(FItems, list, c.fill);
          if (!answer) error = FProbe->LastErrorText();
          break;
        case cPage:
          ReadPageWhole(*FProbe, FItems, c.fill, position, position, [&](const std::string& Next) {
            EXPECT_EQ(Next, "c1");
            list();
            return std::string("c2");
          });
          break;
      }
    } catch (const Exception& e) {
      answer = false;
      error = e.Message();
    }
    FItems.RefuseAt.clear();
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(answer, c.stands);
    if (c.stands) {
      EXPECT_EQ(Names().back(), "listed");
      EXPECT_EQ(static_cast<int>(Names().size()), c.fill == lfRefill ? 1 : 3);
      if (c.call == cPage) {
        EXPECT_EQ(position.Next, "c2");
      }
    } else {
      EXPECT_EQ(std::vector<TNamed*>(FItems.begin(), FItems.end()), held);
      EXPECT_EQ(Names(), (std::vector<std::string>{"one", "two"}));
      EXPECT_EQ(position.Next, "c1");
    }
  }
}

// A listing the caller pages one call at a time: each page read whole moves the position on;
// a page that fails leaves the items, the cursor and the trail as they were, so that the
// same call can be made again.
TEST_F(PagerTest, APageReadOneCallAtATimeMovesOnOnlyWhenWhole) {
  TPagePosition position;
  const auto read = [&](TListingFill Fill, TPagePosition From) {
    ReadPageWhole(*FProbe, FItems, Fill, position, std::move(From), [&](const std::string& Next) {
      return ReadPage(SendListingItem(Rpc(), PageRequest(Next)));
    });
  };
  FFake.On("GET", "/list").Reply(Page("a", "c1"));
  read(lfRefill, TPagePosition());
  EXPECT_EQ(position.Next, "c1");
  FFake.On("GET", "/list?cursor=c1").Reply(FakeReply::Json(500, "{\"error\": \"busy\"}"));
  EXPECT_THROW(read(lfAppend, position), EListingError);
  EXPECT_EQ(position.Next, "c1");
  EXPECT_EQ(Names(), std::vector<std::string>{"a"});
  // A page naming a cursor this listing followed before would read the same pages for ever.
  FFake.On("GET", "/list?cursor=c1").Reply(Page("b", "c1"));
  EXPECT_THROW(read(lfAppend, position), EListingError);
  EXPECT_EQ(position.Next, "c1");
  EXPECT_EQ(Names(), std::vector<std::string>{"a"});
  FFake.On("GET", "/list?cursor=c1").Reply(Page("b", ""));
  read(lfAppend, position);
  EXPECT_EQ(position.Next, "");
  EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b"}));
  // The first page again, with a trail of its own; a failing first page keeps the position.
  FFake.On("GET", "/list").Reply(FakeReply::Json(401, "{\"error\": \"token\"}"));
  EXPECT_THROW(read(lfRefill, TPagePosition()), EListingError);
  EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b"}));
  FFake.On("GET", "/list").Reply(Page("c", "c1"));
  read(lfRefill, TPagePosition());
  EXPECT_EQ(position.Next, "c1");
  EXPECT_EQ(Names(), std::vector<std::string>{"c"});
}

// A listing whose request gets no reply at all reports the transport's number, not a made-up
// one.
TEST_F(PagerTest, ARequestWithoutAReplyReportsTheTransportError) {
  const int port = test::ClosedLoopbackPort();
  FItems.Add()->DisplayName = "held";
  EXPECT_FALSE(FProbe->FilledWhole(FItems, [&] {
    SendListingItem(Rpc(), TRpcRequest("GET", "https://127.0.0.1:" + IntToStr(port) + "/list"));
  }));
  EXPECT_EQ(FProbe->LastError(), 12029);
  EXPECT_EQ(FProbe->LastRequestError(), 12029u);
  EXPECT_NE(FProbe->LastErrorText().find("12029"), std::string::npos) << FProbe->LastErrorText();
  EXPECT_EQ(Names(), std::vector<std::string>{"held"});
}

// A page's items member: an array, or (where the service leaves an empty array out) nothing;
// anything else is not a listing. An element that is no object fails the listing by name.
TEST(ListingItemsTest, APageIsTheListingsOnlyWithAnArrayOfObjects) {
  struct Case {
    const char* name;
    const char* page;
    TListingAbsent absent;
    const char* error;  // what the error names; nullptr: read, giving Ids
    const char* ids;
  } const cases[] = {
      {"two items", R"({"items": [{"id": "a"}, {"id": "b"}]})", laNotAListing, nullptr, "a,b"},
      {"an empty array", R"({"items": []})", laNotAListing, nullptr, ""},
      {"no member", "{}", laNotAListing, "not a listing", nullptr},
      {"no member, left out when empty", R"({"next": "x"})", laNoItems, nullptr, ""},
      {"null", R"({"items": null})", laNotAListing, "not a listing", nullptr},
      {"an object", R"({"items": {"id": "a"}})", laNoItems, "not a listing", nullptr},
      {"a text", R"({"items": "a"})", laNoItems, "not a listing", nullptr},
      {"no object", R"([{"id": "a"}])", laNoItems, "not a listing", nullptr},
      {"a number among them", R"({"items": [{"id": "a"}, 5]})", laNotAListing,
       "Probe items holds an element that is no object: 5", nullptr},
      {"null among them", R"({"items": [null]})", laNotAListing,
       "Probe items holds an element that is no object: null", nullptr},
      {"an array among them", R"({"items": [[1]]})", laNotAListing,
       "Probe items holds an element that is no object: [1]", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TRpcReply page = RpcReplyOf(200, c.page);
    std::string ids;
    try {
      for (const TJSONObject* o :
           ListingObjects(page.Masker(), ListingItems(page, "items", c.absent), "Probe items"))
        ids += (ids.empty() ? "" : ",") + GetJSONText(o, "id");
      EXPECT_EQ(c.error, nullptr) << "read as " << ids;
      if (c.ids != nullptr) {
        EXPECT_EQ(ids, c.ids);
      }
    } catch (const Exception& e) {
      ASSERT_NE(c.error, nullptr) << e.Message();
      EXPECT_NE(e.Message().find(c.error), std::string::npos) << e.Message();
    }
  }
}

}  // namespace
}  // namespace nephora
