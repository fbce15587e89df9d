/*
 * Drives the error-reporting component against a fake of its service through login, the project,
 * stack and event listings, the token test and log posts. ExceptionlessProbe opens up the
 * protected listings and the access token, so tests can set or clear the token directly instead of
 * logging in. The fixture routes the three notification callbacks into events_, so a test can read
 * which of them fired and in what order. Request bodies are checked by letting python3's json
 * module read them back, which shows whether the escaping really means the intended text. Logs and
 * a streamed form are searched to make sure no password or token ends up in them.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/base/CloudBase.h"
#include "core/rpc/CloudRpc.h"
#include "platform/markup/FormFiles.h"
#include "platform/objects/Classes.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/Streams.h"
#include "services/exceptionless/CloudExceptionless.h"
#include "support/FakePresets.h"
#include "support/FakeService.h"
#include "support/PythonScript.h"
#include "support/ServiceTest.h"
#include "support/TempFolder.h"

namespace nephora::exceptionless {
namespace {

using test::ExceptionlessPreset;
using test::FakeReply;

// The component with its protected listings and token reachable.
class ExceptionlessProbe : public TWexExceptionLess {
 public:
  using TWexExceptionLess::TWexExceptionLess;
  using TWexExceptionLess::Events;
  using TWexExceptionLess::GetEvents;
  using TWexExceptionLess::GetStacks;
  using TWexExceptionLess::Stacks;
  // Reads and writes the protected access-token field directly, skipping the login.
  const std::string& Token() const { return FToken_Access; }
  void SetToken(const std::string& Value) { FToken_Access = Value; }
};

// A JSON text as python3's json module reads it, written back with every character as is.
std::string ExceptionlessAsPython(const std::string& Body) {
  // RunBounded writes the exit status into status. sort_keys puts the keys in a fixed order and
  // ensure_ascii=False writes characters unescaped, so expectations use json.dumps' ", " and ": "
  // separators with keys sorted.
  int status = 0;
  const std::string out = test::RunBounded(
      {"/usr/bin/python3", "-c",
       "import json, sys\n"
       "sys.stdout.write(json.dumps(json.loads(sys.argv[1]), ensure_ascii=False, "
       "sort_keys=True))",
       Body},
      status);
  // A nonzero status means python could not parse the body; its output is shown with the failure.
  EXPECT_EQ(status, 0) << out;
  return out;
}

class ExceptionlessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The app key is the credential in API-key mode, and Connect requires it in either mode.
    el_->App()->SetKey("project-key");
    // Each callback appends its own name, so tests compare the order in which they fired.
    el_->OnReceivedAccessToken = [this](TObject*) { events_.push_back("token"); };
    el_->OnConnected = [this](TObject*) { events_.push_back("connected"); };
    el_->OnAccessDenied = [this](TObject*) { events_.push_back("denied"); };
  }

  test::FakeService fake_{ExceptionlessPreset::Options()};
  std::unique_ptr<ExceptionlessProbe> el_ = MakeComponent<ExceptionlessProbe>();
  std::vector<std::string> events_;
};

// The login sends the credentials as JSON (a quote and a backslash in the password) and
// keeps the token; a refused login fires nothing. Neither the password nor the token
// reaches the log, at either level, nor a form file.
TEST_F(ExceptionlessTest, LoginKeepsItsSecrets) {
  const test::TempFolder folder{"nephora-exceptionless"};
  el_->Username = "dev@example.com";
  // The password holds a quote, a backslash and a non-ASCII letter: the first two must be escaped
  // in the JSON body, and the last must be carried intact.
  el_->Password = R"(pa"ss\wörd)";
  el_->Logging = true;
  el_->LogLevel = llDetail;
  el_->LogFileName = folder.Path() + "/el.log";
  // Replies are used in the order given: the first login is refused, the second gets the token.
  fake_.On("POST", ExceptionlessPreset::Login)
      .Reply(FakeReply::Json(401, R"({"message":"Login failed"})"))
      .Reply(FakeReply::Json(200, R"({"token":"T0k3n-Secret"})"));
  // The refused login fires no callback and leaves the token empty.
  el_->DoAuth();
  EXPECT_TRUE(events_.empty());
  EXPECT_EQ(el_->Token(), "");
  el_->DoAuth();
  // A successful login fires "token" and then "connected", in that order.
  EXPECT_EQ(events_, (std::vector<std::string>{"token", "connected"}));
  EXPECT_EQ(el_->Token(), "T0k3n-Secret");

  // Index 1 is the second, successful login.
  const test::RecordedRequest r = fake_.Request(1);
  EXPECT_EQ(r.Target, "/api/v2/auth/login");
  EXPECT_EQ(r.Header("Content-Type"), "application/json");
  EXPECT_FALSE(r.HasHeader("Authorization"));
  // python reads back the escaped quote and backslash as the original password. Keys come out
  // sorted, so email comes before password.
  EXPECT_EQ(ExceptionlessAsPython(r.Body),
            R"({"email": "dev@example.com", "password": "pa\"ss\\wörd"})");

  // Two replies are queued so both calls are answered, one logged at llDetail and one at llBasic.
  fake_.On("GET", ExceptionlessPreset::Projects)
      .Reply(FakeReply::Json(200, "[]"))
      .Reply(FakeReply::Json(200, "[]"));
  el_->GetProjects();
  el_->LogLevel = llBasic;
  el_->GetProjects();
  std::string log;
  // Stamps are removed and the lines joined, so a secret cannot hide across a line break.
  for (const std::string& line : test::LogLinesWithoutStamps(el_->LogFileName)) log += line + "\n";
  EXPECT_NE(log.find("/api/v2/auth/login"), std::string::npos) << log;
  // The token, and password fragments in raw, escaped and non-ASCII forms, must not appear
  // anywhere in the log.
  for (const char* secret : {"T0k3n", "pa\\\"ss", "pa\"ss", "w\xC3\xB6rd"}) {
    SCOPED_TRACE(secret);
    EXPECT_EQ(log.find(secret), std::string::npos) << log;
  }

  // Streaming the component shows Username being stored, while the Password property is not
  // written at all.
  TStringStream form;
  TWriter(form).WriteRootComponent(*el_);
  EXPECT_NE(form.DataString().find("dev@example.com"), std::string::npos) << form.DataString();
  EXPECT_EQ(form.DataString().find("Password"), std::string::npos) << form.DataString();
}

// Every request but the login carries the credential of the mode; the listings refill their
// collections (a reply that is no JSON leaves them), and events read their level.
TEST_F(ExceptionlessTest, ListingsCarryTheModesCredential) {
  // Token mode sends the access token as the bearer credential. API-key mode sends the app key but
  // still needs a token before it sends.
  struct Case {
    TWexCustomExceptionLessAuthenticationMode mode;
    const char* authorization;
  } const cases[] = {{amToken, "Bearer T0k3n"}, {amAPIKey, "Bearer project-key"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.authorization);
    // A service per mode keeps each mode's request list to its own calls.
    test::FakeService fake{ExceptionlessPreset::Options()};
    el_->AuthenticationMode = c.mode;
    el_->SetToken("");
    el_->GetProjects();  // nothing without a token, in either mode
    EXPECT_EQ(fake.RequestCount(), 0u);
    el_->SetToken("T0k3n");
    // Three replies are queued for three calls: two good listings, then a 502. The third call
    // leaves the two projects in place.
    fake.On("GET", ExceptionlessPreset::Projects)
        .Reply(FakeReply::Json(200, R"([{"id":"p1","name":"Web"},{"id":"p2","name":"web"}])"))
        .Reply(FakeReply::Json(200, R"([{"id":"p1","name":"Web"},{"id":"p2","name":"web"}])"))
        .Reply(FakeReply::Text(502, "<html>bad gateway</html>", "text/html"));
    fake.On("GET", ExceptionlessPreset::Stacks)
        .Reply(FakeReply::Json(200, R"([{"id":"s1","title":"NullReferenceException"}])"));
    fake.On("GET", ExceptionlessPreset::Events)
        .Reply(FakeReply::Json(
            200, R"([{"id":"e1","source":"app","message":"m1","data":{"@level":"warn"}},)"
                 R"({"id":"e2","data":{"@level":"fatal"}},{"id":"e3","message":"m3"},)"
                 R"({"id":"e4","data":{"@level":""}}])"));
    // The third call gets the 502, and the count check below proves the collection was kept.
    el_->GetProjects();
    el_->GetProjects();
    el_->GetProjects();
    el_->GetStacks();
    el_->GetEvents();
    for (const test::RecordedRequest& r : fake.Requests()) {
      SCOPED_TRACE(r.Target);
      EXPECT_EQ(r.Method, "GET");
      EXPECT_EQ(r.Header("Authorization"), c.authorization);
    }
    ASSERT_EQ(el_->Projects()->Count(), 2);
    // Name and ID lookups are case-sensitive: "web" finds the second project, while "WEB" and "P1"
    // find nothing.
    EXPECT_EQ(el_->GetProjectByName("web"), el_->Projects()->Items(1));
    EXPECT_EQ(el_->GetProjectByName("WEB"), nullptr);
    EXPECT_EQ(el_->GetProjectByID("p1")->Name(), "Web");
    EXPECT_EQ(el_->GetProjectByID("P1"), nullptr);
    ASSERT_EQ(el_->Stacks()->Count(), 1);
    EXPECT_EQ(el_->Stacks()->Items(0)->Title(), "NullReferenceException");
    std::vector<TExceptionlessLogLevel> levels;
    std::vector<std::string> texts;
    // The level comes from data's "@level": "warn" gives ellWarning, "fatal" gives ellUnknown, and
    // a missing or empty level gives ellTrace. A missing source or message reads as empty.
    for (const TExceptionlessEvent* e : *el_->Events()) {
      levels.push_back(e->Level());
      texts.push_back(e->ID() + "|" + e->Source() + "|" + e->Message());
    }
    EXPECT_EQ(levels, (std::vector<TExceptionlessLogLevel>{ellWarning, ellUnknown, ellTrace,
                                                            ellTrace}));
    EXPECT_EQ(texts, (std::vector<std::string>{"e1|app|m1", "e2||", "e3||m3", "e4||"}));
  }
}

// Each listing, its reply refused, cut short, not a listing, an empty object or holding an
// element that is no object: the collection keeps what it held and the failure is in
// LastError (a reply cut short raises the transport's error, as every transport failure).
TEST_F(ExceptionlessTest, AListingThatFailsKeepsItsCollection) {
  // A token is set so every listing actually sends.
  el_->SetToken("T0k3n");
  // Each listing has its path, the call, a reader for the first held item, and a good reply whose
  // first item reads "Web".
  const struct {
    const char* Path;
    std::function<void()> Get;
    std::function<std::string()> Held;
    const char* Good;
  } listings[] = {
      {ExceptionlessPreset::Projects, [this] { el_->GetProjects(); },
       [this] { return el_->Projects()->Items(0)->Name(); }, R"([{"id":"p1","name":"Web"}])"},
      {ExceptionlessPreset::Stacks, [this] { el_->GetStacks(); },
       [this] { return el_->Stacks()->Items(0)->Title(); }, R"([{"id":"s1","title":"Web"}])"},
      {ExceptionlessPreset::Events, [this] { el_->GetEvents(); },
       [this] { return el_->Events()->Items(0)->Message(); }, R"([{"id":"e1","message":"Web"}])"},
  };
  // CloseAfter ends the connection partway through the reply, so the listing arrives incomplete.
  FakeReply cut = FakeReply::Json(200, R"([{"id":"x1","name":"Cut"},{"id":"x2","name":"Cut"}])");
  cut.CloseAfter = 12;
  const struct {
    const char* Name;
    FakeReply Reply;
    int Error;  // 0: raises
  } failures[] = {
      {"Refused", FakeReply::Json(500, R"({"message":"down"})"), 500},
      {"Cut", cut, 0},
      {"NotAListing", FakeReply::Json(200, R"({"message":"Unauthorized"})"),
       kInvalidServerResponse},
      {"EmptyObject", FakeReply::Json(200, "{}"), kInvalidServerResponse},
      {"AnElementIsNoObject", FakeReply::Json(200, R"([{"id":"x1","name":"Half"},5])"),
       kInvalidServerResponse},
  };
  // Each listing is first filled from its good reply. Every failure that follows must leave "Web"
  // as the first item.
  for (const auto& l : listings) {
    SCOPED_TRACE(l.Path);
    fake_.On("GET", l.Path).Reply(FakeReply::Json(200, l.Good));
    l.Get();
    for (const auto& f : failures) {
      SCOPED_TRACE(f.Name);
      fake_.On("GET", l.Path).Reply(f.Reply);
      // A cut reply is a transport failure and throws. The others return normally and leave their
      // code in LastError.
      if (f.Error == 0) {
        EXPECT_THROW(l.Get(), Exception);
      } else {
        EXPECT_NO_THROW(l.Get());
        EXPECT_EQ(el_->LastError(), f.Error);
      }
      EXPECT_EQ(l.Held(), "Web");
    }
  }
  // Every failure left each collection at its single good item, even the reply whose first element
  // was valid.
  EXPECT_EQ(el_->Projects()->Count(), 1);
  EXPECT_EQ(el_->Stacks()->Count(), 1);
  EXPECT_EQ(el_->Events()->Count(), 1);
  // The last failure was events with the element 5, and the error text names that element.
  EXPECT_NE(el_->LastErrorText().find("holds an element that is no object: 5"), std::string::npos)
      << el_->LastErrorText();
}

// The token test asks for the signed-in user: only an object with an "id" passes.
TEST_F(ExceptionlessTest, TokenTestAsksForTheUser) {
  EXPECT_FALSE(el_->TestTokens());  // no token: nothing sent
  el_->SetToken("T0k3n");
  // The first reply is a user object with an id, which passes. The second is a 401, which fails.
  fake_.On("GET", ExceptionlessPreset::Me)
      .Reply(FakeReply::Json(200, R"({"id":"u1","email_address":"dev@example.com"})"))
      .Reply(FakeReply::Json(401, R"({"message":"Unauthorized"})"));
  EXPECT_TRUE(el_->TestTokens());
  EXPECT_FALSE(el_->TestTokens());
  EXPECT_EQ(fake_.Request(0).Header("Authorization"), "Bearer T0k3n");
}

// Log posts: plain ASCII bodies with upper-case "\u" escapes that python3 reads back as
// written, the level's text, the project identifier percent-encoded in the path; the reply
// is not read, and token mode without a token sends "Bearer " alone.
TEST_F(ExceptionlessTest, LogPostsAreAsciiJson) {
  // Each case has the call, the expected path, the exact body, and how python reads that body
  // back.
  struct Case {
    const char* name;
    std::function<void(ExceptionlessProbe&)> post;
    const char* target;
    std::string body;
    std::string readBack;
  } const cases[] = {
      {"warning", [](ExceptionlessProbe& E) {
         E.LogMessage("Café \"x\"", "src/ui", "p1", ellWarning);
       },
       "/api/v2/projects/p1/events",
       R"({"type": "log", "source": "src/ui", "message": "Caf\u00E9 \u0022x\u0022", )"
       R"("data": {"@level": "Warn"}})",
       R"({"data": {"@level": "Warn"}, "message": "Café \"x\"", "source": "src/ui", "type": "log"})"},
      {"unknown level, odd project", [](ExceptionlessProbe& E) {
         // The project identifier is percent-encoded in the path ("/" to %2F, space to %20, "?" to
         // %3F), and ellUnknown gives an empty level.
         E.LogMessage("m", "s", "a/b c?", ellUnknown);
       },
       "/api/v2/projects/a%2Fb%20c%3F/events",
       R"({"type": "log", "source": "s", "message": "m", "data": {"@level": ""}})",
       R"({"data": {"@level": ""}, "message": "m", "source": "s", "type": "log"})"},
      {"exception", [](ExceptionlessProbe& E) {
         E.LogException("Zugriff verweigert: ü", "EAccessViolation", "at 1\nat 2", "p1");
       },
       "/api/v2/projects/p1/events",
       R"({"type": "error", "@simple_error": {"message": "Zugriff verweigert: \u00FC", )"
       R"("type": "EAccessViolation", "stack_trace": "at 1\u000Aat 2"}})",
       R"({"@simple_error": {"message": "Zugriff verweigert: ü", "stack_trace": "at 1\nat 2", )"
       R"("type": "EAccessViolation"}, "type": "error"})"},
  };
  el_->SetToken("T0k3n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::FakeService fake{ExceptionlessPreset::Options()};
    // Every post is answered with a 500, and the calls still finish, so only what was sent is
    // checked.
    fake.OnPrefix("POST", "/api/v2/projects/").Serve([](const test::RecordedRequest&) {
      return FakeReply::Text(500, "oops");
    });
    c.post(*el_);
    ASSERT_EQ(fake.RequestCount(), 1u);
    const test::RecordedRequest r = fake.Request(0);
    EXPECT_EQ(r.Target, c.target);
    EXPECT_EQ(r.Header("Content-Type"), "application/json");
    EXPECT_EQ(r.Header("Authorization"), "Bearer T0k3n");
    EXPECT_EQ(r.Body, c.body);
    // Every byte of the body is below 0x80, so it is pure ASCII.
    for (const unsigned char ch : r.Body) EXPECT_LT(ch, 0x80);
    EXPECT_EQ(ExceptionlessAsPython(r.Body), c.readBack);
  }

  // Through a listed project, and in token mode without a token.
  test::FakeService fake{ExceptionlessPreset::Options()};
  fake.On("GET", ExceptionlessPreset::Projects)
      .Reply(FakeReply::Json(200, R"([{"id":"p9","name":"Web"}])"));
  // Repeat keeps the 202 reply for every post to this path, not just the first.
  fake.On("POST", "/api/v2/projects/p9/events").Reply(FakeReply::Json(202, "")).Repeat();
  el_->GetProjects();
  // The project's own LogMessage posts to its identifier p9, and ellInfo is written as "Info".
  el_->GetProjectByName("Web")->LogMessage("m", "s", ellInfo);
  el_->SetToken("");
  // With the token cleared, the post still goes out, found through the ID lookup.
  el_->LogException("m", "t", "s", el_->GetProjectByID("p9"));
  // The cast picks the overload that takes a project. Only three requests in total (the listing
  // and two posts) means a null project sends nothing.
  el_->LogMessage("m", "s", static_cast<const TExceptionlessProject*>(nullptr), ellInfo);
  ASSERT_EQ(fake.RequestCount(), 3u);
  EXPECT_NE(fake.Request(1).Body.find(R"("@level": "Info")"), std::string::npos);
  // The raw head shows the exact header line: "Bearer " with nothing after it.
  EXPECT_NE(fake.Request(2).RawHead.find("\r\nAuthorization: Bearer \r\n"), std::string::npos)
      << fake.Request(2).RawHead;
}

TEST(ExceptionlessComponent, Defaults) {
  std::unique_ptr<TWexExceptionLess> e = MakeComponent<TWexExceptionLess>();
  // The service name and callback settings a fresh component starts with. Connect then throws
  // because no app key has been set.
  EXPECT_EQ(e->App()->Service, "Exceptionless");
  EXPECT_EQ(e->App()->CallBackURL(), "");
  EXPECT_EQ(e->App()->CallBackPort, 80);
  EXPECT_EQ(e->AuthenticationMode, amToken);
  EXPECT_THROW(e->Connect(), Exception);  // App.Key is needed in either mode
}

}  // namespace
}  // namespace nephora::exceptionless
