#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/drawing/Colors.h"
#include "platform/objects/Classes.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/Streams.h"
#include "platform/values/DateUtils.h"
#include "support/FakeService.h"
#include "support/FixedClock.h"
#include "webdav/protocol/CloudWebDavBase.h"
#include "webdav/protocol/CloudWebDavHttp.h"

namespace nephora::webdav {
namespace {

using test::CertKind;
using test::FakeReply;
using test::FakeService;

// A descendant whose opening and closing can be made to fail, and which records its steps.
class TScriptedWebDav : public TWebDavBase {
 public:
  explicit TScriptedWebDav(TComponent* AOwner) : TWebDavBase(AOwner) {}

  std::string ClassName() const override { return "TScriptedWebDav"; }

  void Open() override {
    Steps->push_back("Open");
    if (FailOpen) throw Exception("no server");
    TWebDavBase::Open();
  }
  void Close() override {
    Steps->push_back("Close");
    TWebDavBase::Close();
    if (FailClose) throw Exception("no goodbye");
  }

  bool FailOpen = false;
  bool FailClose = false;
  std::shared_ptr<std::vector<std::string>> Steps = std::make_shared<std::vector<std::string>>();

  TProxyHttp& Http() { return *FHttp; }

 protected:
  // Both run while the whole object exists: the virtual ClassName gives this class.
  void Init() override { Steps->push_back("Init " + ClassName()); }
  void Done() override { Steps->push_back("Done " + ClassName()); }
};

TEST(WebDavBaseTest, InitRunsAfterConstructionAndDoneBeforeTheDestructors) {
  auto dav = MakeComponent<TScriptedWebDav>();
  const auto steps = dav->Steps;
  EXPECT_EQ(*steps, (std::vector<std::string>{"Init TScriptedWebDav"}));
  dav.reset();
  EXPECT_EQ(*steps, (std::vector<std::string>{"Init TScriptedWebDav", "Done TScriptedWebDav"}));

  auto owner = MakeComponent<TComponent>();
  const auto owned = CreateComponent<TScriptedWebDav>(owner.get())->Steps;
  owner.reset();
  EXPECT_EQ(owned->back(), "Done TScriptedWebDav");
}

TEST(WebDavBaseTest, StartsWithTheDocumentedDefaults) {
  auto dav = MakeComponent<TScriptedWebDav>();
  EXPECT_FALSE(dav->Active());
  EXPECT_FALSE(dav->Authorized());
  EXPECT_FALSE(dav->IgnoreCertificateError());
  EXPECT_EQ(dav->Timeout(), 10000u);
  dav->SetTimeout(250);
  EXPECT_EQ(dav->Http().Timeout, 250u);
  EXPECT_EQ(dav->Options(), nullptr);
  EXPECT_EQ(dav->Synchronizer(), nullptr);
}

TEST(WebDavBaseTest, GuardedSettingsAreRefusedWhileActive) {
  struct Case {
    const char* name;
    std::function<void(TWebDavBase&)> set;
    std::function<std::string(TWebDavBase&)> read;
  } const cases[] = {
      {"Username", [](TWebDavBase& d) { d.SetUsername("mallory"); },
       [](TWebDavBase& d) { return d.Username(); }},
      {"Password", [](TWebDavBase& d) { d.SetPassword("other"); },
       [](TWebDavBase& d) { return d.Password(); }},
      {"Url", [](TWebDavBase& d) { d.SetUrl("https://elsewhere.test"); },
       [](TWebDavBase& d) { return d.Url(); }},
      {"Domain", [](TWebDavBase& d) { d.SetDomain("other"); },
       [](TWebDavBase& d) { return d.Domain(); }},
      {"BasicAuthentication", [](TWebDavBase& d) { d.SetBasicAuthentication(false); },
       [](TWebDavBase& d) { return std::string(d.BasicAuthentication() ? "on" : "off"); }},
      {"IgnoreCertificateError", [](TWebDavBase& d) { d.SetIgnoreCertificateError(false); },
       [](TWebDavBase& d) { return std::string(d.IgnoreCertificateError() ? "on" : "off"); }},
  };
  auto dav = MakeComponent<TScriptedWebDav>();
  dav->SetUsername("alice");
  dav->SetPassword("secret");
  dav->SetUrl("https://dav.fake.test");
  dav->SetDomain("example");
  dav->SetBasicAuthentication(true);
  dav->SetIgnoreCertificateError(true);
  dav->SetActive(true);
  ASSERT_TRUE(dav->Active());
  EXPECT_EQ(dav->Http().Username, "alice");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string before = c.read(*dav);
    try {
      c.set(*dav);
      ADD_FAILURE() << "accepted while active";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), "Unable to exeucte this command when WebDav is in Active State");
    }
    EXPECT_EQ(c.read(*dav), before);
  }
  dav->SetRequestType(wdrtSyncReq);  // not guarded
  EXPECT_EQ(dav->RequestType(), wdrtSyncReq);

  dav->SetActive(false);
  dav->SetUrl("https://elsewhere.test");
  EXPECT_EQ(dav->Url(), "https://elsewhere.test");
}

TEST(WebDavBaseTest, AFailingOpenOrCloseLeavesActiveFalseAndRaisesNothing) {
  auto dav = MakeComponent<TScriptedWebDav>();
  dav->FailOpen = true;
  EXPECT_NO_THROW(dav->SetActive(true));
  EXPECT_FALSE(dav->Active());

  dav->FailOpen = false;
  dav->SetActive(true);
  dav->FailClose = true;
  EXPECT_NO_THROW(dav->SetActive(false));
  EXPECT_FALSE(dav->Active());
  EXPECT_EQ(*dav->Steps,
            (std::vector<std::string>{"Init TScriptedWebDav", "Open", "Open", "Close"}));
}

TEST(WebDavBaseTest, ActiveSetWhileLoadingWaitsForLoaded) {
  auto dav = MakeComponent<TScriptedWebDav>();
  dav->SetLoading(true);
  dav->SetActive(true);
  EXPECT_FALSE(dav->Active());
  EXPECT_EQ(dav->Steps->size(), 1u);  // no Open yet
  dav->Loaded();
  EXPECT_TRUE(dav->Active());
  EXPECT_EQ(dav->Steps->back(), "Open");

  auto stored = MakeComponent<TScriptedWebDav>();
  stored->SetReading(true);
  stored->SetActive(false);
  stored->SetReading(false);
  stored->Loaded();
  EXPECT_FALSE(stored->Active());
  EXPECT_EQ(stored->Steps->size(), 1u);
}

class WebDavRequestTest : public ::testing::Test {
 protected:
  WebDavRequestTest() : FFake(FakeService::Options{{"dav.fake.test", "other.fake.test"}}) {
    FDav->SetUrl("https://dav.fake.test");
    FDav->SetUsername("alice");
    FDav->SetPassword("secret");
  }

  FakeService FFake;
  std::unique_ptr<TScriptedWebDav> FDav = MakeComponent<TScriptedWebDav>();
  TStringStream FResponse;
};

TEST_F(WebDavRequestTest, RunsTheEventsAroundTheExchange) {
  FFake.On("PROPFIND", "/dav/").Reply(FakeReply::Text(207, "<multistatus/>"));
  std::vector<std::string> seen;
  FDav->BeforeExecuteCommand = [&](TWebDavMethod m, const std::string& url, TStream*, TStream*,
                                   bool& handled) {
    seen.push_back("before " + std::string(WebDavMethodText(m)) + " " + url +
                   (handled ? " handled" : ""));
  };
  FDav->AfterExecuteCommand = [&](TWebDavMethod m, const std::string&, TStream*, TStream* out,
                                  bool& handled) {
    seen.push_back("after " + std::string(WebDavMethodText(m)) + " " +
                   static_cast<TStringStream*>(out)->DataString() + (handled ? " handled" : ""));
  };
  const std::string url = TWebDavBase::MergeUrlPath(FDav->Url(), "/dav/");
  FDav->DoRequest("PROPFIND", url, nullptr, &FResponse);
  EXPECT_EQ(seen, (std::vector<std::string>{"before PROPFIND https://dav.fake.test/dav/",
                                            "after PROPFIND <multistatus/>"}));
  EXPECT_EQ(FFake.Request(0).Header("Authorization"), "Basic YWxpY2U6c2VjcmV0");

  // A before-handler that takes the request over: nothing reaches the server.
  seen.clear();
  FDav->BeforeExecuteCommand = [&](TWebDavMethod, const std::string&, TStream*, TStream* out,
                                   bool& handled) {
    static_cast<TStringStream*>(out)->SetSize(0);
    const std::string canned = "<canned/>";
    out->WriteBuffer(canned.data(), static_cast<std::int64_t>(canned.size()));
    handled = true;
  };
  FDav->DoRequest("REPORT", url, nullptr, &FResponse);
  EXPECT_EQ(seen, (std::vector<std::string>{"after REPORT <canned/> handled"}));
  EXPECT_EQ(FFake.RequestCount(), 1u);

  // A failed exchange raises and skips the after-handler.
  FDav->BeforeExecuteCommand = nullptr;
  seen.clear();
  FFake.On("GET", "/missing").Reply(FakeReply::Text(404, ""));
  EXPECT_THROW(FDav->DoRequest("GET", FDav->Url() + "/missing", nullptr, &FResponse), Exception);
  EXPECT_TRUE(seen.empty());
}

TEST(WebDavRequestTlsTest, CopiesIgnoreCertificateErrorBeforeEachRequest) {
  FakeService::Options options{{"dav.fake.test"}};
  options.Certificate = CertKind::UnknownCA;
  FakeService fake(options);
  fake.On("GET", "/t").Reply(FakeReply::Text(200, "ok"));
  auto dav = MakeComponent<TScriptedWebDav>();
  dav->SetUrl("https://dav.fake.test");
  TStringStream response;
  dav->Http().IgnoreCertificateError = true;  // overwritten by the component's own setting
  EXPECT_THROW(dav->DoRequest("GET", "https://dav.fake.test/t", nullptr, &response), Exception);
  EXPECT_FALSE(dav->Http().IgnoreCertificateError);
  dav->SetIgnoreCertificateError(true);
  dav->DoRequest("GET", "https://dav.fake.test/t", nullptr, &response);
  EXPECT_EQ(response.DataString(), "ok");
}

TEST_F(WebDavRequestTest, RefusesAnotherServerBeforeSendingAnything) {
  struct Case {
    const char* url;
    const char* failure;  // part of the message; "" when the request goes out
  } const cases[] = {
      {"https://other.fake.test/calendars/", "other.fake.test"},
      {"http://dav.fake.test/calendars/", "dav.fake.test"},
      {"https://dav.fake.test:8443/calendars/", "dav.fake.test"},
      // A password in the address never reaches the message.
      {"https://alice:secret@other.fake.test/", "port"},
      {"HTTPS://DAV.fake.test:443/calendars/", ""},
      {"https://dav.fake.test/calendars/", ""},
  };
  FFake.On("GET", "/calendars/").Reply(FakeReply::Text(200, "mine")).Repeat();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    try {
      FDav->DoRequest("GET", c.url, nullptr, &FResponse);
      EXPECT_STREQ(c.failure, "");
    } catch (const Exception& e) {
      EXPECT_NE(e.Message().find(c.failure), std::string::npos) << e.Message();
      EXPECT_NE(*c.failure, '\0');
      EXPECT_EQ(e.Message().find("secret"), std::string::npos);
    }
  }
  EXPECT_EQ(FFake.RequestCount(), 2u);

  // Discovery may move the root on purpose: later requests follow it.
  FDav->SetUrl("https://other.fake.test");
  FFake.On("GET", "/moved").Reply(FakeReply::Text(200, "there"));
  FDav->DoRequest("GET", "https://other.fake.test/moved", nullptr, &FResponse);
  EXPECT_EQ(FFake.Request(2).Header("Host"), "other.fake.test");
}

TEST(WebDavClassOperationsTest, MergeUrlPath) {
  struct Case {
    const char* url;
    const char* path;
    const char* merged;
  } const cases[] = {
      {"https://dav.example.com/", "/dav/", "https://dav.example.com/dav/"},
      {"https://dav.example.com", "dav/cal", "https://dav.example.com/dav/cal"},
      {"https://dav.example.com///", "x", "https://dav.example.com/x"},
      {"https://dav.example.com", "https://other.example.com/x", "https://other.example.com/x"},
      {"/", "/x", "//x"},
      {"", "x", "/x"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TWebDavBase::MergeUrlPath(c.url, c.path), c.merged) << c.url;
}

TEST(WebDavClassOperationsTest, GetFileNameFromReferer) {
  struct Case {
    const char* url;
    const char* name;
  } const cases[] = {
      {"/dav/cal/", "cal"},
      {"/a/b%20c.ics", "b c.ics"},
      {"a+b/c+d.vcf", "c+d.vcf"},  // "+" stays "+"
      {"/x/%C3%A9t%C3%A9.ics", "\xC3\xA9t\xC3\xA9.ics"},
      {"/x/%FF.ics", "\xEF\xBF\xBD.ics"},
      {"no-slash", ""},
      {"", ""},
      {"///", "/"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TWebDavBase::GetFileNameFromReferer(c.url), c.name) << c.url;
}

TEST(WebDavClassOperationsTest, WDTimeToDateTimeAppliesNoZone) {
  struct Case {
    const char* text;
    int y, mo, d, h, mi, s;
  } const cases[] = {
      {"Sun, 06 Nov 1994 08:49:37 GMT", 1994, 11, 6, 8, 49, 37},
      {"Sun, 06 NOV 1994 08:49:37 GMT", 1994, 11, 6, 8, 49, 37},
      {"Sun,  06   Nov 1994 08:49:37", 1994, 11, 6, 8, 49, 37},
      {"Sun, 06 Foo 1994 08:49:37 GMT", 1994, 1, 6, 8, 49, 37},  // unknown month: January
      {"Mon, 31 Mar 2025 23:59:59 +0200", 2025, 3, 31, 23, 59, 59},
      {"Sun,", 2000, 1, 1, 0, 0, 0},
  };
  for (const char* zone : {"UTC", "America/New_York", "Asia/Kolkata"}) {
    test::ScopedTimeZone tz(zone);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(zone) + " " + c.text);
      EXPECT_EQ(TWebDavBase::WDTimeToDateTime(c.text),
                EncodeDateTime(c.y, c.mo, c.d, c.h, c.mi, c.s, 0));
    }
  }
  EXPECT_THROW(TWebDavBase::WDTimeToDateTime("06 Nov 1994 08:49:37 GMT"), EListError);
  EXPECT_THROW(TWebDavBase::WDTimeToDateTime("Sun, xx Nov 1994 08:49:37 GMT"), EConvertError);
  EXPECT_THROW(TWebDavBase::WDTimeToDateTime("Sun, 31 Feb 1994 08:49:37 GMT"), EConvertError);
  EXPECT_THROW(TWebDavBase::WDTimeToDateTime("Sun, 06 Nov 1994 8h"), EConvertError);
}

TEST(WebDavClassOperationsTest, DateTimeToWDTimeAndMethodNames) {
  EXPECT_EQ(TWebDavBase::DateTimeToWDTime(EncodeDateTime(2024, 3, 5, 7, 8, 9, 0)),
            "20240305T070809Z");
  EXPECT_EQ(TWebDavBase::DateTimeToWDTime(0), "18991230T000000Z");

  struct Case {
    const char* text;
    TWebDavMethod method;
  } const cases[] = {
      {" PUT ", wdoPut},         {"put", wdoOptions},
      {"MKCOL", wdoOptions},     {"UNLOCK", WdoUnlock},
      {"PROPFIND", wdoPropFind}, {"draft-reschke-webdav-search", wdoDraftReschkeWebdavSearch},
      {"", wdoOptions},
  };
  for (const Case& c : cases) EXPECT_EQ(TWebDavBase::StringToMethodSet(c.text), c.method) << c.text;
  for (int m = wdoOptions; m <= wdoDraftReschkeWebdavSearch; ++m) {
    const auto method = static_cast<TWebDavMethod>(m);
    EXPECT_EQ(TWebDavBase::StringToMethodSet(WebDavMethodText(method)), method);
  }
  EXPECT_STREQ(TWDMonths[11], "Dec");
  EXPECT_STREQ(TWDDays[6], "Sun");
}

TEST(WebDavHelpersTest, ColoursAndPaths) {
  struct HtmlCase {
    const char* text;
    TColor color;
  } const html[] = {
      {"#FF0000", 255},       {"#0000ff", clBlue}, {"#123456", RGB(0x12, 0x34, 0x56)},
      {"#FF", 255},           {"red", clNone},     {"", clNone},
      {"#GGHHII", clFuchsia}, {"#", clFuchsia},
  };
  for (const HtmlCase& c : html) EXPECT_EQ(HtmlToColor(c.text, clFuchsia), c.color) << c.text;

  struct ColorCase {
    TColor color;
    const char* text;
  } const colors[] = {
      {clBlue, "#0000FF"},    {clRed, "#FF0000"},       {RGB(0x12, 0x34, 0x56), "#123456"},
      {clBtnFace, "#F0F0F0"}, {clHighlight, "#0078D7"}, {clWhite, "#FFFFFF"},
  };
  for (const ColorCase& c : colors) EXPECT_EQ(ColorToHtml(c.color), c.text) << c.text;

  EXPECT_EQ(BackSlashRequired(""), "/");
  EXPECT_EQ(BackSlashRequired("/dav"), "/dav/");
  EXPECT_EQ(BackSlashRequired("/dav/"), "/dav/");
}

}  // namespace
}  // namespace nephora::webdav
