#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/values/DateUtils.h"
#include "platform/objects/Exceptions.h"
#include "services/pushover/CloudPushOver.h"
#include "support/FakePresets.h"
#include "support/FakeService.h"
#include "support/FixedClock.h"
#include "support/PythonScript.h"

namespace nephora::pushover {
namespace {

using test::FakeReply;
using test::PushOverPreset;

// The form's pairs as an independent reader decodes them: "name=value" lines in order.
std::string PushFormPairs(const std::string& Body) {
  int status = 0;
  const std::string out =
      test::RunBounded({"/usr/bin/python3", "-c",
                        "import sys, urllib.parse\n"
                        "for k, v in urllib.parse.parse_qsl(sys.argv[1], keep_blank_values=True, "
                        "strict_parsing=True):\n"
                        "    sys.stdout.write(k + '=' + v + '\\n')",
                        Body},
                       status);
  EXPECT_EQ(status, 0) << out;
  return out;
}

class PushOverTest : public ::testing::Test {
 protected:
  void SetUp() override { push_->App()->SetKey("app token"); }
  // Scripts one accepted message and answers the form it sent.
  std::string Accepted(const std::function<bool(TWexPushOver&)>& Send) {
    fake_.On("POST", PushOverPreset::Messages).Reply(FakeReply::Json(200, R"({"status":1})"));
    EXPECT_TRUE(Send(*push_));
    return fake_.Requests().back().Body;
  }

  test::FakeService fake_{PushOverPreset::Options()};
  std::unique_ptr<TWexPushOver> push_ = MakeComponent<TWexPushOver>();
};

// The text forms: token and user encoded like every value (a user key cannot add pairs),
// title and device only when given, never "html"; the body's length in "Content-Length".
TEST_F(PushOverTest, TheTextForms) {
  struct Case {
    const char* name;
    std::function<bool(TWexPushOver&)> send;
    std::string pairs;
  } const cases[] = {
      {"user and message",
       [](TWexPushOver& P) { return P.PushMessage("x&priority=2", "<b>hi</b> & bye"); },
       "token=app token\nuser=x&priority=2\nmessage=<b>hi</b> & bye\n"},
      {"with a title", [](TWexPushOver& P) { return P.PushMessage("u", "Tïtle", "m"); },
       "token=app token\nuser=u\nmessage=m\ntitle=Tïtle\n"},
      {"with a device", [](TWexPushOver& P) { return P.PushMessage("u", "phone 1", "", "m"); },
       "token=app token\nuser=u\nmessage=m\ndevice=phone 1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string body = Accepted(c.send);
    EXPECT_EQ(PushFormPairs(body), c.pairs);
    const test::RecordedRequest r = fake_.Requests().back();
    EXPECT_EQ(r.Header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(r.Header("Content-Length"), std::to_string(body.size()));
    int lengths = 0;
    for (const std::string& name : r.HeaderNames()) lengths += name == "Content-Length";
    EXPECT_EQ(lengths, 1);
  }
}

// The message goes with its first 500 characters and the title with 50, counted in UTF-16
// units; a character beyond the basic plane at the limit is left out whole. "html" comes
// only in the message form and only for "</" within the part sent.
TEST_F(PushOverTest, LimitsAndHtml) {
  const std::string grin = "\xF0\x9F\x98\x80";
  struct Case {
    const char* name;
    std::string message, title;
    bool messageForm;
    std::string sentMessage, sentTitle;
    bool html;
  } const cases[] = {
      {"600 and 60 characters", std::string(600, 'm'), std::string(60, 't'), false,
       std::string(500, 'm'), std::string(50, 't'), false},
      {"a pair at the limits", std::string(499, 'm') + grin, std::string(49, 't') + grin, true,
       std::string(499, 'm'), std::string(49, 't'), false},
      {"a short title beyond ASCII", std::string(600, 'a'), "é", true, std::string(500, 'a'), "é",
       false},
      {"a closing tag in the text form", "<i>x</i>", "", false, "<i>x</i>", "", false},
      {"a closing tag in the message form", "<i>x</i>", "", true, "<i>x</i>", "", true},
      {"a closing tag beyond 500", std::string(499, 'm') + "</i>", "", true,
       std::string(499, 'm') + "<", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string body;
    if (c.messageForm) {
      TPushOverMessage m;
      m.User = "u";
      m.Message = c.message;
      m.Title = c.title;
      body = Accepted([&](TWexPushOver& P) { return P.PushMessage(&m); });
    } else {
      body = Accepted([&](TWexPushOver& P) { return P.PushMessage("u", c.title, c.message); });
    }
    std::string expected = "token=app token\nuser=u\n";
    if (c.html) expected += "html=1\n";
    expected += "message=" + c.sentMessage + "\n";
    if (!c.sentTitle.empty()) expected += "title=" + c.sentTitle + "\n";
    EXPECT_EQ(PushFormPairs(body), expected);
  }
}

// The message form's further pairs: each priority's text in one piece, each sound, the
// address with its caption (a caption alone sends neither), all in the service's order.
TEST_F(PushOverTest, TheMessageFormsPairs) {
  struct Case {
    const char* name;
    TMessagePriority priority;
    TMessageSound sound;
    std::string url, urlTitle;
    std::string tail;  // the body after the message
  } const cases[] = {
      {"defaults", mpNone, msDefault, "", "", ""},
      {"quiet", mpQuiet, msBike, "", "", "&priority=-1&sound=bike"},
      {"high", mpHighPriority, msPianoBar, "", "", "&priority=1&sound=pianobar"},
      {"confirmation", mpConfirmation, msUpDown, "", "",
       "&priority=2&retry=30&expire=3600&sound=updown"},
      {"lowest", mpLowestPriority, msNone, "", "", "&priority=-2&sound=none"},
      {"an address and its caption", mpNone, msCashRegister, "https://x.example/?a=1&b", "Sée it",
       "&url=https%3A%2F%2Fx.example%2F%3Fa%3D1%26b&url_title=S%C3%A9e%20it"
       "&sound=cashregister"},
      {"a caption without address", mpNone, msDefault, "", "caption", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TPushOverMessage& m = *push_->PushOverMessage();
    m.User = "u";
    m.Message = "m";
    m.Title = "T";
    m.Device = "d";
    m.Priority = c.priority;
    m.Sound = c.sound;
    m.URL = c.url;
    m.URLTitle = c.urlTitle;
    const std::string body = Accepted([&](TWexPushOver& P) { return P.PushMessage(&m); });
    EXPECT_EQ(body, "token=app%20token&user=u&message=m&title=T&device=d" + c.tail);
  }
}

// The time stamp goes as whole seconds since 1970 in UTC of the local time it holds.
TEST_F(PushOverTest, TheTimeStampInUTC) {
  struct Case {
    const char* zone;
    std::string seconds;
  } const cases[] = {
      {"UTC", "1768478400"},
      {"Europe/Berlin", "1768474800"},
      {"America/New_York", "1768496400"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zone);
    test::ScopedTimeZone zone(c.zone);
    TPushOverMessage m;
    m.User = "u";
    m.Message = "m";
    m.TimeStamp = EncodeDateTime(2026, 1, 15, 12, 0, 0, 0);
    const std::string body = Accepted([&](TWexPushOver& P) { return P.PushMessage(&m); });
    EXPECT_EQ(body, "token=app%20token&user=u&message=m&timestamp=" + c.seconds);
  }
}

// An empty user, then an empty key, raise before anything is sent.
TEST_F(PushOverTest, PreconditionsRaiseWithoutARequest) {
  TPushOverMessage m;
  m.Message = "m";
  try {
    push_->PushMessage("", "m");
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "No valid user specified");
  }
  push_->App()->SetKey("");
  try {
    push_->PushMessage(&m);
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "No valid user specified");
  }
  m.User = "u";
  try {
    push_->PushMessage(&m);
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "No valid application key specified");
  }
  EXPECT_EQ(fake_.RequestCount(), 0u);
}

// Refusals: status 0 sets LastError to the error texts joined by "," in reply order; another
// status, a reply that is no object and a status whose body is not read give false and leave
// it; a later success leaves it too.
TEST_F(PushOverTest, RefusalsAndLastError) {
  struct Case {
    const char* name;
    FakeReply reply;
    bool accepted;
    std::string lastError;
  } const cases[] = {
      {"one error", FakeReply::Json(400, R"({"status":0,"errors":["user key is invalid"]})"), false,
       "user key is invalid"},
      {"two errors",
       FakeReply::Json(400, R"({"user":"invalid","errors":["user key is invalid",)"
                            R"("message cannot be blank"],"status":0})"),
       false, "user key is invalid,message cannot be blank"},
      {"another status", FakeReply::Json(200, R"({"status":2,"errors":["later"]})"), false,
       "user key is invalid,message cannot be blank"},
      {"text around the object", FakeReply::Text(200, "ok: {\"status\":1} end"), true,
       "user key is invalid,message cannot be blank"},
      {"no object", FakeReply::Text(200, "<html>"), false,
       "user key is invalid,message cannot be blank"},
      {"a body not read", FakeReply::Json(500, R"({"status":1})"), false,
       "user key is invalid,message cannot be blank"},
      {"a success", FakeReply::Json(200, R"({"status":1,"request":"r"})"), true,
       "user key is invalid,message cannot be blank"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fake_.On("POST", PushOverPreset::Messages).Reply(c.reply);
    EXPECT_EQ(push_->PushMessage("u", "m"), c.accepted);
    EXPECT_EQ(push_->LastError(), c.lastError);
  }
}

TEST(PushOverComponent, VersionAndMessage) {
  auto push = MakeComponent<TWexPushOver>();
  EXPECT_EQ(push->Version(), "1.0.2.0");
  EXPECT_EQ(push->LastError(), "");
  TPushOverMessage m;
  m.User = "u";
  m.Priority = mpConfirmation;
  m.Sound = msEcho;
  m.TimeStamp = 2;
  push->PushOverMessage()->Assign(&m);
  EXPECT_EQ(push->PushOverMessage()->Sound, msEcho);
  EXPECT_EQ(push->PushOverMessage()->TimeStamp, 2);
}

}  // namespace
}  // namespace nephora::pushover
