/*
 * Tests for the SMS gateway components, run against a local fake service that records each
 * request. GSMText is checked on its own first: which characters pass unchanged, which become a
 * "»" marker plus a code, and which raise. Each gateway's request is then compared with an
 * expected text: the form body or XML document, the path, and the Basic credentials. Last come the
 * status codes each gateway accepts, what LastError holds afterwards, and the rule that the base
 * class cannot send.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/objects/Exceptions.h"
#include "platform/objects/SysUtils.h"
#include "platform/objects/TypInfo.h"
#include "platform/system/Files.h"
#include "services/sms/CloudSMS.h"
#include "support/FakePresets.h"
#include "support/FakeService.h"
#include "support/PythonScript.h"
#include "support/TempFolder.h"

namespace nephora::sms {
namespace {

using test::FakeReply;
using test::SMSPreset;

// Encodes one code point as UTF-8 with AppendUTF8, so the tables below can list code points while
// GSMText takes and returns UTF-8 text.
std::string U8(char32_t C) {
  std::string s;
  AppendUTF8(s, C);
  return s;
}

// Every character the BulkSMS alphabet takes: the extension characters and the Greek
// capitals as "»" and their code, the shared characters as they are; anything else raises.
TEST(GSMText, TheMapping) {
  // in is the code point given to GSMText; code is the character expected right after the "»"
  // marker in its output.
  struct Case {
    char32_t in;
    char32_t code;
  } const escaped[] = {
      {0x000C, 0x000A}, {U'^', 0x0014},   {U'{', U'('},     {U'}', U')'},     {U'\\', U'/'},
      {U'[', U'<'},     {U'~', U'='},     {U']', U'>'},     {U'|', U'@'},     {0x20AC, U'e'},
      {0x0394, 0x00D0}, {0x0393, 0x00AC}, {0x0398, 0x00D4}, {0x039B, 0x00C2}, {0x039E, 0x00C9},
      {0x03A0, 0x00BA}, {0x03A3, 0x00CA}, {0x03A6, 0x00DE}, {0x03A8, 0x00DD}, {0x03A9, 0x00DB},
  };
  // The "a" and "b" around the character check that the escape replaces only that one character
  // and leaves its neighbours alone.
  for (const Case& c : escaped) {
    SCOPED_TRACE(static_cast<unsigned>(c.in));
    EXPECT_EQ(internal::GSMText("a" + U8(c.in) + "b"), "a" + U8(0xBB) + U8(c.code) + "b");
  }
  // The characters that pass unchanged: newline, carriage return, underscore, 0x20 to 0x5A (space
  // through 'Z'), the lowercase letters and the listed Latin-1 characters; '[' '\\' ']' '^' from
  // the gap after 'Z' are escaped above.
  std::vector<char32_t> same = {U'\n', U'\r', U'_'};
  for (char32_t c = 0x20; c <= 0x5A; ++c) same.push_back(c);
  for (char32_t c = U'a'; c <= U'z'; ++c) same.push_back(c);
  for (const char32_t c :
       {0xA1, 0xA3, 0xA4, 0xA5, 0xA7, 0xBF, 0xC4, 0xC5, 0xC6, 0xC7, 0xC9, 0xD1, 0xD6, 0xD8, 0xDC,
        0xDF, 0xE0, 0xE4, 0xE5, 0xE6, 0xE8, 0xE9, 0xEC, 0xF1, 0xF2, 0xF6, 0xF8, 0xF9, 0xFC})
    same.push_back(c);
  for (const char32_t c : same) {
    SCOPED_TRACE(static_cast<unsigned>(c));
    EXPECT_EQ(internal::GSMText(U8(c)), U8(c));
  }
  // Rejected inputs include "»" itself, which is used as the marker, lowercase Greek, Cyrillic,
  // and a code point above U+FFFF.
  for (const char32_t c : {U'\t', U'`', char32_t(0xE1), char32_t(0xA2), char32_t(0xBB),
                           char32_t(0x0416), char32_t(0x03B1), char32_t(0x1F600)}) {
    SCOPED_TRACE(static_cast<unsigned>(c));
    // A try block with ADD_FAILURE is used instead of EXPECT_THROW because the exact exception
    // message is checked too.
    try {
      internal::GSMText("ok" + U8(c));
      ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), "Unsupported GSM charcter in text!");
    }
  }
}

// Each test gets its own FakeService with the SMS preset options, so recorded requests and
// scripted replies never carry over between tests.
class SMSTest : public ::testing::Test {
 protected:
  test::FakeService fake_{SMSPreset::Options()};
};

// BulkSMS: the pairs sorted, each value's ISO-8859-1 bytes form-encoded, the message after
// the mapping; an empty password is left out; a character the alphabet lacks raises before
// anything is sent.
TEST_F(SMSTest, BulkSMSForm) {
  auto bulk = MakeComponent<TWexBulkSMS>();
  bulk->App()->SetKey("üser");
  struct Case {
    const char* name;
    std::string secret;
    std::string body;
  } const cases[] = {
      {"with a password", "p&w",
       "message=5%BBe+%BB(x%BB)%0A&msisdn=%2B44+7700&password=p%26w&username=%FCser"},
      {"without", "", "message=5%BBe+%BB(x%BB)%0A&msisdn=%2B44+7700&username=%FCser"},
  };
  // In the expected body the keys are sorted and spaces become '+'. "ü" is the single byte %FC
  // rather than UTF-8, and "€" becomes "»e", sent as %BBe.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bulk->App()->SetSecret(c.secret);
    // The reply is scripted again in each round, and LastError must hold the status and body even
    // when the send succeeds.
    fake_.On("POST", SMSPreset::BulkSMS).Reply(FakeReply::Text(200, "0|IN_PROGRESS|1234"));
    EXPECT_TRUE(bulk->SendSMS("+44 7700", "5€ {x}\n"));
    const test::RecordedRequest r = fake_.Requests().back();
    EXPECT_EQ(r.Body, c.body);
    EXPECT_EQ(r.Header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(bulk->LastError(), "HTTP result 200:0|IN_PROGRESS|1234");
  }
  // The request count is the same after the throw, which shows the mapping runs before anything is
  // posted.
  const std::size_t sent = fake_.RequestCount();
  EXPECT_THROW(bulk->SendSMS("+44 7700", "a\tb"), Exception);
  EXPECT_EQ(fake_.RequestCount(), sent);
}

// Esendex: the document (a golden text) with Basic credentials; an independent parser reads
// back the reference and the number with "<" and "&", and the body split around "]]>".
TEST_F(SMSTest, EsendexDocument) {
  test::TempFolder folder("nephora-esendex");
  auto esendex = MakeComponent<TWexEsendex>();
  // Unicode is the default; the test switches to GSM, and the Python script reports the character
  // set it finds.
  EXPECT_EQ(esendex->CharacterSet, csUnicode);
  esendex->App()->SetKey("üser");
  esendex->App()->SetSecret("p&w");
  // The '<', '>' and '&' in the account name test that the reference is escaped in the XML.
  esendex->App()->Name = "Acc<1>&Co";
  esendex->CharacterSet = csGSM;
  fake_.On("POST", SMSPreset::Esendex).Reply(FakeReply::Text(200, "<ok/>", "application/xml"));
  EXPECT_TRUE(esendex->SendSMS("+44<7700>&9", "Hi a]]>b é"));
  const test::RecordedRequest r = fake_.Request(0);
  EXPECT_EQ(r.Body, ReadFileBytes(SMSPreset::Data("esendex-message.xml")));
  EXPECT_EQ(r.Header("Authorization"), "Basic w7xzZXI6cCZ3");
  EXPECT_EQ(r.Header("Content-Type"), "application/xml");
  const std::string file = folder.Path("message.xml");
  WriteFileAtomic(file, r.Body, 0600);
  int status = 0;
  // The script prints the reference, the number, the message and the character set, one per line,
  // and exits 0 on success; its output is shown if the status check fails.
  const std::string read = test::RunPythonScript("sms/read_message.py", file, status);
  EXPECT_EQ(status, 0) << read;
  EXPECT_EQ(read, "Acc<1>&Co\n+44<7700>&9\nHi a]]>b é\nGSM\n");
}

// TelAPI and Twilio: the account an encoded path segment, the pairs sorted and encoded once,
// Basic credentials. Twilio challenges a request without them.
TEST_F(SMSTest, TelApiAndTwilioForms) {
  auto telapi = MakeComponent<TWexTelApi>();
  auto twilio = MakeComponent<TWexTwilio>();
  for (TCloudBaseSMS* gateway :
       {static_cast<TCloudBaseSMS*>(telapi.get()), static_cast<TCloudBaseSMS*>(twilio.get())}) {
    // The key holds a space and a '/', so it must appear as one encoded path segment (AC%201%2Fx);
    // a raw '/' would add a path level.
    gateway->App()->SetKey("AC 1/x");
    gateway->App()->SetSecret("tok");
    gateway->App()->Name = "+1555";
  }
  fake_.On("POST", "/v2/Accounts/AC%201%2Fx/SMS/Messages").Reply(FakeReply::Json(200, "{}"));
  // Twilio's route refuses a request without the expected Authorization. Both sends succeed with
  // only two requests recorded, so the credentials go out on the first attempt.
  fake_.On("POST", "/2010-04-01/Accounts/AC%201%2Fx/Messages.json")
      .Serve([](const test::RecordedRequest& R) {
        if (R.Header("Authorization") != "Basic QUMgMS94OnRvaw==")
          return FakeReply::Challenge("Basic realm=\"Twilio API\"");
        return FakeReply::Json(201, R"({"sid":"SM1","status":"queued"})");
      });
  EXPECT_TRUE(telapi->SendSMS("+1666", "Hi & bye é"));
  EXPECT_TRUE(twilio->SendSMS("+1666", "Hi & bye é"));
  EXPECT_EQ(twilio->LastError(), R"(HTTP result 201:{"sid":"SM1","status":"queued"})");
  ASSERT_EQ(fake_.RequestCount(), 2u);
  for (const test::RecordedRequest& r : fake_.Requests()) {
    SCOPED_TRACE(r.Target);
    // Both gateways must send the same body: spaces as %20 (BulkSMS uses '+'), "é" as UTF-8 bytes,
    // and fields sorted Body, From, To.
    EXPECT_EQ(r.Body, "Body=Hi%20%26%20bye%20%C3%A9&From=%2B1555&To=%2B1666");
    EXPECT_EQ(r.Header("Authorization"), "Basic QUMgMS94OnRvaw==");
    EXPECT_EQ(r.Header("Content-Type"), "application/x-www-form-urlencoded");
  }
}

// Which statuses each gateway accepts, and LastError: "HTTP result", the status, ":" and the
// body the core's POST reads (none for 500).
TEST_F(SMSTest, StatusRulesAndLastError) {
  auto bulk = MakeComponent<TWexBulkSMS>();
  auto esendex = MakeComponent<TWexEsendex>();
  auto telapi = MakeComponent<TWexTelApi>();
  auto twilio = MakeComponent<TWexTwilio>();
  // accepts201 marks a gateway that also treats 201 as success; only Twilio does.
  struct Gateway {
    TCloudBaseSMS* component;
    std::string path;
    bool accepts201;
  } const gateways[] = {
      {bulk.get(), SMSPreset::BulkSMS, false},
      {esendex.get(), SMSPreset::Esendex, false},
      {telapi.get(), "/v2/Accounts/k/SMS/Messages", false},
      {twilio.get(), "/2010-04-01/Accounts/k/Messages.json", true},
  };
  struct Case {
    int status;
    std::string lastError;
  } const cases[] = {
      {200, "HTTP result 200:{\"r\":1}"},
      {201, "HTTP result 201:{\"r\":1}"},
      {400, "HTTP result 400:{\"r\":1}"},
      {500, "HTTP result 500:"},
  };
  for (const Gateway& g : gateways) {
    g.component->App()->SetKey("k");
    for (const Case& c : cases) {
      SCOPED_TRACE(g.component->ClassName() + " " + std::to_string(c.status));
      // The reply is scripted again for each status, so each send sees only its own case.
      fake_.On("POST", g.path).Reply(FakeReply::Json(c.status, R"({"r":1})"));
      EXPECT_EQ(g.component->SendSMS("1", "x"),
                c.status == 200 || (c.status == 201 && g.accepts201));
      // For 500 nothing follows the colon, because no body is read for that status.
      EXPECT_EQ(g.component->LastError(), c.lastError);
    }
  }
}

TEST(SMSComponents, TheBaseIsAbstractAndEachGatewayDerivesFromIt) {
  auto base = MakeComponent<TCloudBaseSMS>();
  EXPECT_THROW(base->SendSMS("1", "x"), EAbstractError);
  for (const char* name : {"TWexBulkSMS", "TWexTelApi", "TWexEsendex", "TWexTwilio"}) {
    SCOPED_TRACE(name);
    // Each gateway is created by class name through FindClass; the dynamic_cast checks that it
    // derives from TCloudBaseSMS.
    std::unique_ptr<TObject> made = FindClass(name)->Create();
    ASSERT_NE(dynamic_cast<TCloudBaseSMS*>(made.get()), nullptr);
  }
}

}  // namespace
}  // namespace nephora::sms
