#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/base/CloudBase.h"
#include "platform/objects/Classes.h"
#include "services/paypal/CloudCustomPayPal.h"
#include "support/FakePresets.h"
#include "support/FakeService.h"
#include "support/FormatScope.h"
#include "support/PythonScript.h"
#include "support/ServiceTest.h"
#include "support/TempFolder.h"

namespace nephora::paypal {
namespace {

using test::FakeReply;
using test::PayPalPreset;

// The client with its protected steps reachable and an approval that only counts.
class PayPalClientProbe : public TWexCustomPayPal {
 public:
  using TWexCustomPayPal::TWexCustomPayPal;
  using TWexCustomPayPal::ExecutePayment;
  void SetPayer(const std::string& ID) { FPayerID = ID; }
  const std::string& PaymentID() const { return FPaymentID; }
  const std::string& PaymentURL() const { return FPaymentURL; }
  int approvals = 0;

 protected:
  void ApprovePayment() override { ++approvals; }
};

constexpr const char* kPayPalApproval =
    "https://www.sandbox.paypal.com/cgi-bin/webscr?cmd=_express-checkout&token=EC-60U79048BN";

std::string PayPalCreated(const std::string& ID = "PAY-1") {
  return R"({"id":")" + ID + R"(","state":"created","links":[{"href":"https://api.sandbox.paypal.com/v1/payments/payment/)" +
         ID + R"(","rel":"self","method":"GET"},{"href":")" + kPayPalApproval +
         R"(","rel":"approval_url","method":"REDIRECT"}]})";
}

// The amounts and items of a creation body as python3's json module reads them.
std::string PayPalBodyAsPython(const std::string& Body) {
  int status = 0;
  const std::string out = test::RunBounded(
      {"/usr/bin/python3", "-c",
       "import json, sys\n"
       "b = json.loads(sys.argv[1])\n"
       "t = b['transactions'][0]; a = t['amount']; d = a['details']\n"
       "print(b['intent'], b['payer']['payment_method'], b['redirect_urls']['return_url'],"
       " b['redirect_urls']['cancel_url'])\n"
       "print(a['total'], a['currency'], d['subtotal'], d['tax'], d['shipping'], d['insurance'],"
       " t['description'])\n"
       "for i in t['item_list']['items']:\n"
       "    print(i['quantity'], i['price'], i['currency'], i['name'], i['description'],"
       " i.get('sku', '-'))",
       Body},
      status);
  EXPECT_EQ(status, 0) << out;
  return out;
}

class PayPalClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    paypal_->App()->SetKey("client id");
    paypal_->App()->SetSecret("s&cret");
    paypal_->OnPaymentAccepted = [this](TObject*) { events_.push_back("accepted"); };
    paypal_->OnPaymentFailed = [this](TObject*) { events_.push_back("failed"); };
    paypal_->OnPaymentCancelled = [this](TObject*) { events_.push_back("cancelled"); };
  }
  // Two items: 9.99 x 2 and 5 x 1, tax 1.5.
  void TwoItems(TPayPalCurrency Currency) {
    TWexPayPalTransaction& t = *paypal_->Transaction();
    t.Currency = Currency;
    t.Description = "Order 7";
    t.SetTax(1.5);
    TPayPalItem* mug = t.Items()->Add();
    mug->Name = "Mug \"big\"";
    mug->Description = "Blue";
    mug->Price = 9.99;
    mug->SetQuantity(2);
    TPayPalItem* pen = t.Items()->Add();
    pen->Name = "Pen";
    pen->Price = 5;
    pen->SKU = "P-1";
  }
  void ScriptToken() {
    fake_.On("POST", PayPalPreset::Token)
        .Reply(FakeReply::Json(200, R"({"scope":"openid","access_token":"A21-secret-token",)"
                                    R"("token_type":"Bearer","expires_in":32398})"));
  }

  test::FakeService fake_{PayPalPreset::Options()};
  std::unique_ptr<PayPalClientProbe> paypal_ = MakeComponent<PayPalClientProbe>();
  std::vector<std::string> events_;
};

// The token request and the creation as the service reads them: Basic credentials and the
// form, then the bearer token and the JSON body (a quote in a name, "sku" only when set,
// Quantity 0 and Tax -1 ignored); the approval follows.
TEST_F(PayPalClientTest, TokenAndCreationRequests) {
  TwoItems(pcEUR);
  paypal_->Transaction()->Items()->Items(0)->SetQuantity(0);
  paypal_->Transaction()->SetTax(-1);
  ScriptToken();
  fake_.On("POST", PayPalPreset::Payments).Reply(FakeReply::Json(201, PayPalCreated()));
  paypal_->DoPayment();

  ASSERT_EQ(fake_.RequestCount(), 2u);
  const test::RecordedRequest token = fake_.Request(0);
  EXPECT_EQ(token.Method, "POST");
  EXPECT_EQ(token.Target, "/v1/oauth2/token");
  EXPECT_EQ(token.Body, "grant_type=client_credentials");
  EXPECT_EQ(token.Header("Authorization"), "Basic Y2xpZW50IGlkOnMmY3JldA==");
  EXPECT_EQ(token.Header("Accept-Language"), "en_US");
  EXPECT_EQ(token.Header("Accept"), "application/json");
  EXPECT_EQ(token.Header("Content-Type"), "application/x-www-form-urlencoded");

  const test::RecordedRequest create = fake_.Request(1);
  EXPECT_EQ(create.Method, "POST");
  EXPECT_EQ(create.Target, "/v1/payments/payment");
  EXPECT_EQ(create.Header("Authorization"), "Bearer A21-secret-token");
  EXPECT_EQ(create.Header("Content-Type"), "application/json");
  EXPECT_EQ(create.Body,
            R"({"intent": "sale", "redirect_urls": {"return_url": "http://127.0.0.1:8888/", )"
            R"("cancel_url": "http://127.0.0.1:8888/"}, "payer": {"payment_method": "paypal"}, )"
            R"("transactions": [{"amount": {"total": "26.48", "currency": "EUR", "details": )"
            R"({"subtotal": "24.98", "tax": "1.50", "shipping": "0.00", "insurance": "0.00"}}, )"
            R"("description": "Order 7", "item_list": {"items": [{"quantity": "2", "name": )"
            R"("Mug \"big\"", "description": "Blue", "price": "9.99", "currency": "EUR"}, )"
            R"({"quantity": "1", "name": "Pen", "description": "", "price": "5.00", )"
            R"("currency": "EUR", "sku": "P-1"}]}}]})");
  EXPECT_EQ(PayPalBodyAsPython(create.Body),
            "sale paypal http://127.0.0.1:8888/ http://127.0.0.1:8888/\n"
            "26.48 EUR 24.98 1.50 0.00 0.00 Order 7\n"
            "2 9.99 EUR Mug \"big\" Blue -\n"
            "1 5.00 EUR Pen  P-1\n");
  EXPECT_EQ(paypal_->PaymentID(), "PAY-1");
  EXPECT_EQ(paypal_->PaymentURL(), kPayPalApproval);
  EXPECT_EQ(paypal_->approvals, 1);
  EXPECT_TRUE(events_.empty());
}

// Amounts under a decimal-comma format: each price rounded to the currency's unit before it
// is counted, so the subtotal is the sum of what is sent (JPY: 10 x 2 + 5, not 19.98 + 5).
TEST_F(PayPalClientTest, AmountsAddUpInTheCurrencysUnit) {
  const test::ScopedFormatSettings comma(test::DecimalCommaSettings());
  struct Case {
    TPayPalCurrency currency;
    double shipping, insurance;
    std::string amounts;  // total, currency, subtotal, tax, shipping, insurance
    std::string prices;   // of the two items
  } const cases[] = {
      {pcEUR, 0, 0, "26.48 EUR 24.98 1.50 0.00 0.00", "9.99 5.00"},
      {pcJPY, 0, 0, "27 JPY 25 2 0 0", "10 5"},
      {pcTWD, 0.4, 2.5, "30 TWD 25 2 0 3", "10 5"},
      {pcUSD, 1.005, 0.1, "27.59 USD 24.98 1.50 1.01 0.10", "9.99 5.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(PayPalCurrencyCode(c.currency));
    test::FakeService fake{PayPalPreset::Options()};
    paypal_ = MakeComponent<PayPalClientProbe>();
    TwoItems(c.currency);
    paypal_->Transaction()->SetShipping(c.shipping);
    paypal_->Transaction()->SetInsurance(c.insurance);
    fake.On("POST", PayPalPreset::Token).Reply(FakeReply::Json(200, R"({"access_token":"A"})"));
    fake.On("POST", PayPalPreset::Payments).Reply(FakeReply::Json(201, PayPalCreated()));
    paypal_->DoPayment();
    ASSERT_EQ(fake.RequestCount(), 2u);
    const std::string code = PayPalCurrencyCode(c.currency);
    const std::string lines = PayPalBodyAsPython(fake.Request(1).Body);
    const std::size_t first = lines.find('\n') + 1;
    const std::vector<std::string> prices = {c.prices.substr(0, c.prices.find(' ')),
                                             c.prices.substr(c.prices.find(' ') + 1)};
    EXPECT_EQ(lines.substr(first), c.amounts + " Order 7\n2 " + prices[0] + " " + code +
                                       " Mug \"big\" Blue -\n1 " + prices[1] + " " + code +
                                       " Pen  P-1\n");
  }
}

// What the service refuses fills PaymentError from either form and fires OnPaymentFailed;
// nothing is sent after a failed step, and a transaction without items sends nothing.
TEST_F(PayPalClientTest, RefusalsFillPaymentError) {
  struct Case {
    const char* name;
    bool items;
    std::vector<std::pair<std::string, FakeReply>> replies;
    std::vector<std::string> error;  // name, message, description, details
  } const cases[] = {
      {"no items", false, {}, {"", "", "", ""}},
      {"token refused",
       true,
       {{PayPalPreset::Token,
         FakeReply::Json(401, R"({"error":"invalid_client","error_description":"Client )"
                              R"(Authentication failed"})")}},
       {"invalid_client", "Client Authentication failed", "", ""}},
      {"token reply no JSON",
       true,
       {{PayPalPreset::Token, FakeReply::Text(200, "<html>down</html>", "text/html")}},
       {"", "", "", ""}},
      {"creation refused",
       true,
       {{PayPalPreset::Token, FakeReply::Json(200, R"({"access_token":"A"})")},
        {PayPalPreset::Payments,
         FakeReply::Json(400, R"({"name":"VALIDATION_ERROR","message":"Invalid request",)"
                              R"("details":[{"field":"transactions[0].amount","issue":"Amount )"
                              R"(mismatch"},{"field":"x","issue":"y"}]})")}},
       {"VALIDATION_ERROR", "Invalid request", "Amount mismatch", "transactions[0].amount"}},
      {"creation without approval address",
       true,
       {{PayPalPreset::Token, FakeReply::Json(200, R"({"access_token":"A"})")},
        {PayPalPreset::Payments,
         FakeReply::Json(201, R"({"id":"PAY-1","links":[{"rel":"self","href":"h"}],)"
                              R"("name":"NO_LINK","message":"No approval"})")}},
       {"NO_LINK", "No approval", "", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::FakeService fake{PayPalPreset::Options()};
    paypal_ = MakeComponent<PayPalClientProbe>();
    SetUp();
    events_.clear();
    if (c.items) TwoItems(pcUSD);
    for (const auto& [route, reply] : c.replies) fake.On("POST", route).Reply(reply);
    paypal_->DoPayment();
    EXPECT_EQ(fake.RequestCount(), c.replies.size());
    EXPECT_EQ(events_, std::vector<std::string>{"failed"});
    EXPECT_EQ(paypal_->approvals, 0);
    const TWexPayPalError& e = *paypal_->PaymentError();
    EXPECT_EQ((std::vector<std::string>{e.ErrorName(), e.ErrorMessage(), e.ErrorDescription(),
                                        e.ErrorDetails()}),
              c.error);
  }
}

// The execution: the payer's identifier to the payment's address, the payment read from the
// sale; a second execution that the service refuses empties Payment, so nothing of the first
// stands for it, and fires OnPaymentFailed.
TEST_F(PayPalClientTest, ExecutionFillsPaymentOrFails) {
  TwoItems(pcUSD);
  ScriptToken();
  fake_.On("POST", PayPalPreset::Payments).Reply(FakeReply::Json(201, PayPalCreated("PAY-7")));
  fake_.On("POST", PayPalPreset::Execute("PAY-7"))
      .Reply(FakeReply::Json(
          200, R"({"id":"PAY-7","state":"approved","payer":{"payment_method":"paypal",)"
               R"("payer_info":{"email":"b@example.com","first_name":"Betsy","last_name":"Buyer",)"
               R"("payer_id":"CR87QHB7JTRSC","shipping_address":{"line1":"1 Main St",)"
               R"("city":"San Jose","state":"CA","postal_code":"95131","country_code":"US",)"
               R"("recipient_name":"Betsy Buyer"}}},"transactions":[{"related_resources":)"
               R"([{"sale":{"id":"4RR959492F879224U","state":"completed","amount":)"
               R"({"total":"7.47","currency":"USD"}}}]}]})"))
      .Reply(FakeReply::Json(400, R"({"name":"PAYMENT_ALREADY_DONE","message":"Payment has )"
                                  R"(been done already for this cart."})"));
  paypal_->DoPayment();
  paypal_->SetPayer("CR87QHB7JTRSC");
  EXPECT_TRUE(paypal_->ExecutePayment());
  EXPECT_EQ(events_, std::vector<std::string>{"accepted"});
  const test::RecordedRequest r = fake_.Request(2);
  EXPECT_EQ(r.Target, "/v1/payments/payment/PAY-7/execute/");
  EXPECT_EQ(r.Body, R"({"payer_id": "CR87QHB7JTRSC"})");
  EXPECT_EQ(r.Header("Authorization"), "Bearer A21-secret-token");
  EXPECT_EQ(r.Header("Content-Type"), "application/json");
  const TWexPayPalPayment& p = *paypal_->Payment();
  const TWexPayPalPayer& payer = *p.Payer();
  EXPECT_EQ((std::vector<std::string>{p.ID(), p.TransactionID(), p.State(), p.Total(),
                                      p.Currency()}),
            (std::vector<std::string>{"PAY-7", "4RR959492F879224U", "completed", "7.47", "USD"}));
  EXPECT_EQ((std::vector<std::string>{payer.ID(), payer.Email(), payer.FirstName(),
                                      payer.LastName(), payer.Street(), payer.City(),
                                      payer.State(), payer.PostalCode(), payer.CountryCode(),
                                      payer.Recipient()}),
            (std::vector<std::string>{"CR87QHB7JTRSC", "b@example.com", "Betsy", "Buyer",
                                      "1 Main St", "San Jose", "CA", "95131", "US",
                                      "Betsy Buyer"}));

  EXPECT_FALSE(paypal_->ExecutePayment());
  EXPECT_EQ(events_, (std::vector<std::string>{"accepted", "failed"}));
  EXPECT_EQ(p.ID(), "");
  EXPECT_EQ(payer.Email(), "");
  EXPECT_EQ(paypal_->PaymentError()->ErrorName(), "PAYMENT_ALREADY_DONE");

  // Without a payer nothing is sent and nothing fires.
  paypal_->SetPayer("");
  EXPECT_FALSE(paypal_->ExecutePayment());
  EXPECT_EQ(fake_.RequestCount(), 4u);
  EXPECT_EQ(events_.size(), 2u);
}

// The token reply is a secret: at either log level the log shows the token request, but
// never the reply, the client secret or the token (which the later calls carry).
TEST_F(PayPalClientTest, TheTokenNeverReachesTheLog) {
  const test::TempFolder folder{"nephora-paypal-log"};
  for (const TLogLevel level : {llBasic, llDetail}) {
    SCOPED_TRACE(level);
    test::FakeService fake{PayPalPreset::Options()};
    paypal_ = MakeComponent<PayPalClientProbe>();
    SetUp();
    TwoItems(pcUSD);
    paypal_->Logging = true;
    paypal_->LogLevel = level;
    paypal_->LogFileName = folder.Path() + "/paypal" + std::to_string(level) + ".log";
    fake.On("POST", PayPalPreset::Token)
        .Reply(FakeReply::Json(200, R"({"access_token":"A21-secret-token"})"));
    fake.On("POST", PayPalPreset::Payments).Reply(FakeReply::Json(201, PayPalCreated()));
    paypal_->DoPayment();
    paypal_->SetPayer("P");
    fake.On("POST", PayPalPreset::Execute("PAY-1")).Reply(FakeReply::Json(200, R"({"id":"PAY-1"})"));
    paypal_->ExecutePayment();
    std::string log;
    for (const std::string& line : test::LogLinesWithoutStamps(paypal_->LogFileName)) log += line + "\n";
    EXPECT_NE(log.find("/v1/oauth2/token"), std::string::npos) << log;
    EXPECT_NE(log.find("/execute/"), std::string::npos) << log;
    for (const char* secret : {"A21", "s&cret", "Y2xpZW50"}) {
      SCOPED_TRACE(secret);
      EXPECT_EQ(log.find(secret), std::string::npos) << log;
    }
  }
}

}  // namespace
}  // namespace nephora::paypal
