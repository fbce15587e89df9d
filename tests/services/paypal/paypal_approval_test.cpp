#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/base/CloudHttp.h"
#include "core/signin/CloudListener.h"
#include "platform/net/HttpServer.h"
#include "platform/objects/Classes.h"
#include "platform/objects/TypInfo.h"
#include "platform/system/Threads.h"
#include "platform/ui/Browser.h"
#include "services/paypal/CloudPayPal.h"
#include "support/FakePresets.h"
#include "support/FakeService.h"
#include "support/ModalWatchdog.h"
#include "support/ReturnSignInConformance.h"
#include "support/ScriptedBrowser.h"
#include "support/ServiceTest.h"
#include "support/SignInTest.h"
#include "support/TempFolder.h"

namespace nephora::paypal {
namespace {

using test::FakeReply;
using test::PayPalPreset;

constexpr const char* kApprovalPage =
    "https://www.sandbox.paypal.com/cgi-bin/webscr?cmd=_express-checkout&token=EC-60U79048BN";
constexpr const char* kCallBack = "http://127.0.0.1:8888/";

// The reply that creates payment PAY-1 with its approval page.
FakeReply CreatedPayment() {
  return FakeReply::Json(201, std::string(R"({"id":"PAY-1","links":[{"href":")") +
                                  kApprovalPage + R"(","rel":"approval_url"}]})");
}

// The token and the creation of payment PAY-1.
void ScriptCreation(test::FakeService& fake) {
  fake.On("POST", PayPalPreset::Token).Reply(FakeReply::Json(200, R"({"access_token":"A"})"));
  fake.On("POST", PayPalPreset::Payments).Reply(CreatedPayment());
}

// The approval with ApprovePayment reachable on its own.
class PayPalApprovalProbe : public TWexPayPal {
 public:
  using TWexPayPal::TWexPayPal;
  using TWexPayPal::ApprovePayment;
};

class PayPalApprovalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& p = *paypal_;
    p.App()->SetKey("client id");
    p.App()->SetSecret("secret");
    p.App()->CallBackPort = port_;
    TPayPalItem* item = p.Transaction()->Items()->Add();
    item->Name = "Mug";
    item->Price = 9.99;
    const std::thread::id main = std::this_thread::get_id();
    auto record = [this, main](const char* Name) {
      return [this, main, Name](TObject*) {
        events_.push_back(Name);
        EXPECT_EQ(std::this_thread::get_id(), main) << Name;
      };
    };
    p.OnPaymentAccepted = record("accepted");
    p.OnPaymentFailed = record("failed");
    p.OnPaymentCancelled = record("cancelled");
    p.OnAuthFormClose = record("closed");
    previous_ = SetSystemBrowserOpener([this](const std::string& Url) {
      opened_.push_back(Url);
      return true;
    });
  }
  void TearDown() override {
    SetSystemBrowserOpener(previous_);
    paypal_.reset();
    test::DrainMainQueue();
  }
  // The token and the creation of payment PAY-1, and its execution when Executes.
  void ScriptPayment(bool Executes) {
    ScriptCreation(fake_);
    if (Executes)
      fake_.On("POST", PayPalPreset::Execute("PAY-1"))
          .Reply(FakeReply::Json(200, R"({"id":"PAY-1","state":"approved"})"));
  }
  // Runs main-thread steps until Count events arrived (at most 10 s), then a little more.
  void PumpEvents(std::size_t Count) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (events_.size() < Count && std::chrono::steady_clock::now() < deadline)
      CheckSynchronize(20);
    CheckSynchronize(50);
  }
  bool ListenerActive() const {
    return paypal_->Listener() != nullptr && paypal_->Listener()->Active();
  }
  // The payer identifiers the fake's executions carried.
  std::vector<std::string> Executions() const {
    std::vector<std::string> bodies;
    for (const test::RecordedRequest& r : fake_.Requests())
      if (r.Path() == PayPalPreset::Execute("PAY-1")) bodies.push_back(r.Body);
    return bodies;
  }

  test::TempConfigFolder config_{"nephora-paypal"};
  test::FakeService fake_{PayPalPreset::Options()};
  const int port_ = test::ClosedLoopbackPort();
  std::unique_ptr<PayPalApprovalProbe> paypal_ = MakeComponent<PayPalApprovalProbe>();
  std::vector<std::string> events_, opened_;
  TSystemBrowserOpener previous_;
};

// In the system browser the listener decides: strays, look-alikes and other payments change
// nothing; the return with this payment's identifier and a payer executes once, on the main
// thread, and the listener stops, so a reload executes nothing.
TEST_F(PayPalApprovalTest, TheListenerExecutesOnlyThisPaymentOnce) {
  ScriptPayment(true);
  paypal_->ExternalBrowser = true;
  paypal_->DoPayment();
  EXPECT_EQ(opened_, std::vector<std::string>{kApprovalPage});
  ASSERT_TRUE(ListenerActive());
  struct Stray {
    const char* target;
    std::string page;
  } const strays[] = {
      {"/favicon.ico", ""},
      {"/other?paymentId=PAY-1&PayerID=X", ""},
      {"/?paymentId=PAY-2&PayerID=X", test::kSignInAnswerFailed},
      {"/?paymentId=PAY-2&token=EC-60U79048BN&PayerID=X", test::kSignInAnswerFailed},
      {"/?token=EC-other", test::kSignInAnswerFailed},
      {"/?PayerID=X", test::kSignInAnswerFailed},
  };
  for (const Stray& s : strays) {
    SCOPED_TRACE(s.target);
    EXPECT_EQ(test::LoopbackGet(port_, s.target), s.page);
    CheckSynchronize(20);
    EXPECT_TRUE(events_.empty());
    EXPECT_TRUE(ListenerActive());
  }
  const std::string back = "/?paymentId=PAY-1&token=EC-60U79048BN&PayerID=CR87QHB7JTRSC";
  EXPECT_EQ(test::LoopbackGet(port_, back), test::kSignInAnswerOK);
  PumpEvents(1);
  EXPECT_EQ(events_, std::vector<std::string>{"accepted"});
  EXPECT_EQ(Executions(), std::vector<std::string>{R"({"payer_id": "CR87QHB7JTRSC"})"});
  EXPECT_FALSE(ListenerActive());
  EXPECT_NE(test::LoopbackGet(port_, back), test::kSignInAnswerOK);
  CheckSynchronize(50);
  EXPECT_EQ(Executions().size(), 1u);
  EXPECT_EQ(events_.size(), 1u);
}

// The other outcomes through the listener: the service's cancel return (the approval token
// alone) cancels; a return to the callback without a payer fails. Each answers the failure
// page, fires on the main thread and stops the listener.
TEST_F(PayPalApprovalTest, TheListenerReportsCancelAndFailure) {
  struct Case {
    const char* target;
    const char* event;
  } const cases[] = {
      {"/?token=EC-60U79048BN", "cancelled"},
      {"/?paymentId=PAY-1&token=EC-60U79048BN", "failed"},
      {"/?paymentId=PAY-1&PayerID=", "failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    test::FakeService fake{PayPalPreset::Options()};
    ScriptCreation(fake);
    events_.clear();
    paypal_->ExternalBrowser = true;
    paypal_->DoPayment();
    EXPECT_EQ(test::LoopbackGet(port_, c.target), test::kSignInAnswerFailed);
    PumpEvents(1);
    EXPECT_EQ(events_, std::vector<std::string>{c.event});
    EXPECT_FALSE(ListenerActive());
    EXPECT_EQ(fake.RequestCount(), 2u);  // no execution
  }
}

// In the application's browser control only the callback address itself (scheme, host,
// port and path) with this payment counts; the payer is a query value, not the rest of the
// address. The return executes once; the handler leaves the browser with the component.
TEST_F(PayPalApprovalTest, AuthBrowserReturnsAreMatchedExactly) {
  test::ScriptedBrowser script;
  std::unique_ptr<TWebBrowser> browser = MakeComponent<TWebBrowser>();
  ScriptPayment(true);
  paypal_->SetAuthBrowser(browser.get());
  paypal_->DoPayment();
  EXPECT_EQ(script.Navigations(), std::vector<std::string>{kApprovalPage});
  EXPECT_EQ(paypal_->Listener(), nullptr);
  for (const char* page : {
           kApprovalPage,
           "https://www.sandbox.paypal.com/webapps/hermes?token=EC-60U79048BN&PayerID=X",
           "http://127.0.0.1:8888/other?paymentId=PAY-1&PayerID=X",
           "http://127.0.0.1:8889/?paymentId=PAY-1&PayerID=X",
           "https://127.0.0.1:8888/?paymentId=PAY-1&PayerID=X",
           "http://127.0.0.1.example.com:8888/?paymentId=PAY-1&PayerID=X",
           "http://example.com/?next=http://127.0.0.1:8888/&PayerID=X",
           "http://127.0.0.1:8888/?paymentId=PAY-2&PayerID=X",
       }) {
    SCOPED_TRACE(page);
    script.FireNavigateComplete(page, browser.get());
    CheckSynchronize(0);
    EXPECT_TRUE(events_.empty());
  }
  const std::string back = std::string(kCallBack) +
                           "?paymentId=PAY-1&token=EC-60U79048BN&PayerID=CR87QHB7JTRSC&x=1";
  script.FireNavigateComplete(back, browser.get());
  script.FireNavigateComplete(back, browser.get());
  PumpEvents(1);
  EXPECT_EQ(events_, std::vector<std::string>{"accepted"});
  EXPECT_EQ(Executions(), std::vector<std::string>{R"({"payer_id": "CR87QHB7JTRSC"})"});
  paypal_.reset();
  EXPECT_FALSE(browser->OnNavigateComplete2.Assigned());
}

// In the sign-in window: the return executes after the window has closed; the cancel
// address (the callback without a payer) cancels.
TEST_F(PayPalApprovalTest, TheWindowClosesBeforeTheOutcome) {
  struct Case {
    std::string address;
    std::vector<std::string> events;
    std::size_t executions;
  } const cases[] = {
      {std::string(kCallBack) + "?paymentId=PAY-1&token=EC-60U79048BN&PayerID=CR87QHB7JTRSC",
       {"closed", "accepted"},
       1},
      {std::string(kCallBack) + "?token=EC-60U79048BN", {"closed", "cancelled"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    test::ScriptedBrowser script;
    test::FakeService fake{PayPalPreset::Options()};
    ScriptCreation(fake);
    if (c.executions > 0)
      fake.On("POST", PayPalPreset::Execute("PAY-1"))
          .Reply(FakeReply::Json(200, R"({"id":"PAY-1"})"));
    events_.clear();
    TThread::Queue([&script, &c] {
      script.FireNavigateComplete(kApprovalPage);
      script.FireNavigateComplete(c.address);
    });
    {
      test::ModalWatchdog watchdog;
      paypal_->DoPayment();
    }
    EXPECT_EQ(events_, std::vector<std::string>{"closed"});  // the outcome comes after
    PumpEvents(c.events.size());
    EXPECT_EQ(events_, c.events);
    EXPECT_EQ(fake.RequestCount(), 2 + c.executions);
  }
}

// An execution that stalls after its headers ends at the API call deadline, and one answered
// with something that is no JSON ends at once: either fails the payment with PaymentError
// saying why, after the window has closed.
TEST_F(PayPalApprovalTest, AStalledOrUnreadableExecutionFails) {
  const auto deadline = ApiCallDeadline();
  SetApiCallDeadline(std::chrono::seconds(1));
  FakeReply stalled = FakeReply::Json(200, R"({"id":"PAY-1","state":"approved"})");
  stalled.StallAfter = 0;
  struct Case {
    const char* name;
    FakeReply execution;
  } const cases[] = {
      {"stalled", stalled},
      {"not JSON", FakeReply::Text(200, "<html>busy</html>", "text/html")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::ScriptedBrowser script;
    test::FakeService fake{PayPalPreset::Options()};
    ScriptCreation(fake);
    fake.On("POST", PayPalPreset::Execute("PAY-1")).Reply(c.execution);
    events_.clear();
    TThread::Queue([&script] {
      script.FireNavigateComplete(std::string(kCallBack) +
                                  "?paymentId=PAY-1&token=EC-60U79048BN&PayerID=CR87QHB7JTRSC");
    });
    {
      test::ModalWatchdog watchdog;
      paypal_->DoPayment();
    }
    PumpEvents(2);
    EXPECT_EQ(events_, (std::vector<std::string>{"closed", "failed"}));
    EXPECT_NE(paypal_->PaymentError()->ErrorMessage(), "");
    EXPECT_EQ(paypal_->Payment()->ID(), "");
    fake.Stop();
  }
  SetApiCallDeadline(deadline);
}

// ApprovePayment without an approval address opens nothing and starts no listener; a
// callback port in use raises out of DoPayment before anything is opened.
TEST_F(PayPalApprovalTest, NoApprovalAddressAndPortInUse) {
  paypal_->ExternalBrowser = true;
  paypal_->ApprovePayment();
  EXPECT_TRUE(opened_.empty());
  EXPECT_EQ(paypal_->Listener(), nullptr);

  const test::HeldPort held(port_);
  ASSERT_TRUE(held.Held());
  ScriptPayment(false);
  EXPECT_THROW(paypal_->DoPayment(), EIdCouldNotBindSocket);
  EXPECT_TRUE(opened_.empty());
  EXPECT_TRUE(events_.empty());
}

TEST(PayPalComponent, Defaults) {
  std::unique_ptr<TWexPayPal> p = MakeComponent<TWexPayPal>();
  EXPECT_EQ(p->App()->CallBackURL(), kCallBack);
  EXPECT_EQ(p->App()->CallBackPort, 8888);
  EXPECT_EQ(p->App()->Service, "PayPal");
  EXPECT_EQ(p->APIEnvironment, peSandbox);
  EXPECT_EQ(p->GetAPIBase(), "https://api.sandbox.paypal.com");
  p->APIEnvironment = peLive;
  EXPECT_EQ(p->GetAPIBase(), "https://api.paypal.com");
  EXPECT_EQ(p->Version(), "1.0.3.0");
}

}  // namespace
}  // namespace nephora::paypal

namespace nephora::test {

// The approval as a return sign-in: payment PAY-1 with the approval token EC-60U79048BN.
struct PayPalApproval {
  using Component = paypal::TWexPayPal;
  static FakeService::Options Hosts() { return PayPalPreset::Options(); }
  static void Configure(Component& C, int) {
    C.App()->SetKey("client id");
    C.App()->SetSecret("secret");
    C.Transaction()->Items()->Add()->Price = 9.99;
  }
  static void Serve(FakeService& Fake) {
    Fake.On("POST", PayPalPreset::Token).Serve([](const RecordedRequest&) {
      return FakeReply::Json(200, R"({"access_token":"A"})");
    });
    Fake.On("POST", PayPalPreset::Payments).Serve([](const RecordedRequest&) {
      return paypal::CreatedPayment();
    });
    Fake.On("POST", PayPalPreset::Execute("PAY-1")).Serve([](const RecordedRequest&) {
      return FakeReply::Json(200, R"({"id":"PAY-1"})");
    });
  }
  static void ServeStalled(FakeService& Fake) {
    FakeReply stalled = FakeReply::Json(200, R"({"access_token":"A"})");
    stalled.StallAfter = 0;
    Fake.On("POST", PayPalPreset::Token).Reply(stalled);
  }
  static void Start(Component& C) { C.DoPayment(); }
  static void Record(Component& C, std::function<void(const char*)> Event) {
    C.OnAuthFormClose = [Event](TObject*) { Event("closed"); };
    C.OnPaymentAccepted = [Event](TObject*) { Event("accepted"); };
    C.OnPaymentFailed = [Event](TObject*) { Event("failed"); };
    C.OnPaymentCancelled = [Event](TObject*) { Event("cancelled"); };
  }
  static std::vector<std::string> GrantedEvents() { return {"accepted"}; }
  static std::vector<std::string> StalledEvents() { return {"failed"}; }
  static std::string Grant(const Component&, const FakeService&) {
    return std::string(paypal::kCallBack) + "?paymentId=PAY-1&token=EC-60U79048BN&PayerID=P1";
  }
  // A payer without the payment, another payment, the bare callback, an error, another
  // approval's token, this approval's token with a payer of a page's choosing.
  static std::vector<std::string> Foreign(const Component&, const FakeService&) {
    const std::string cb = paypal::kCallBack;
    return {cb + "?PayerID=EVIL",
            cb + "?paymentId=PAY-2&PayerID=EVIL",
            cb,
            cb + "?error=x",
            cb + "?token=EC-other",
            cb + "?token=EC-60U79048BN&PayerID=EVIL",
            "https://evil.example/?paymentId=PAY-1&PayerID=EVIL"};
  }
  static void SetExternalBrowser(Component& C, bool Value) { C.ExternalBrowser = Value; }
  static std::vector<std::pair<std::string, std::vector<std::string>>> ListenerOutcomes(
      const Component&, const FakeService&) {
    return {{"/?paymentId=PAY-1&token=EC-60U79048BN&PayerID=P1", {"accepted"}},
            {"/?token=EC-60U79048BN", {"cancelled"}},
            {"/?paymentId=PAY-1&token=EC-60U79048BN", {"failed"}}};
  }
};

NEPHORA_CONFORMANCE(PayPal, ReturnSignInConformance, PayPalApproval);

}  // namespace nephora::test
