/*
 * Implements the payment client. Currency helpers turn double amounts into whole minor units and
 * then into the service's amount text. The transaction and item classes hold what is paid for, and
 * the reply classes read the service's JSON into payer, payment and error. DoPayment calls
 * GetPaymentAccess, then CreatePayment, then ApprovePayment, which is empty here; ExecutePayment
 * needs the token, the payment id and FPayerID. FPaymentToken and FPaymentID carry state from one
 * step to the next, and each step clears what it is about to fill.
 */
#include "services/paypal/CloudCustomPayPal.h"

#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "core/base/CloudJSON.h"
#include "core/base/CloudLog.h"
#include "core/convert/CloudEncoders.h"
#include "core/rpc/CloudRpc.h"
#include "core/signin/CloudOAuth2.h"
#include "platform/markup/Json.h"
#include "platform/net/Http.h"
#include "platform/objects/SysUtils.h"

namespace nephora::paypal {

namespace {

// Indexed by TPayPalCurrency, so the order must stay that of the enumerators from pcAUD to pcUSD,
// 24 codes in all.
constexpr const char* kPayPalCurrencyCodes[] = {
    "AUD", "BRL", "CAD", "CZK", "DKK", "EUR", "HKD", "HUF", "ILS", "JPY", "MYR", "MXN",
    "TWD", "NZD", "NOK", "PHP", "PLN", "GBP", "SGD", "SEK", "CHF", "THB", "TRY", "USD"};

constexpr const char* kPayPalDevURL = "https://developer.paypal.com";

// JPY and TWD are counted and sent in whole units; every other currency in hundredths.
bool PayPalWholeUnits(TPayPalCurrency Currency) {
  return Currency == pcJPY || Currency == pcTWD;
}

// Replies that are no object decide nothing; what an object says is read by each step.
bool IsPayPalError(const TRpcReply& Reply) {
  // Used as the error test of each TRpcClient: a failed reply or a body that is no JSON object is
  // an error. An object carrying error fields still passes, and the caller reads it.
  return !Reply.Success() || Reply.Object() == nullptr;
}

// Target = the text of the pair Name of Object, when the pair is there.
void PayPalReadPair(const TJSONObject* Object, std::string_view Name, std::string& Target) {
  // An absent pair leaves Target unchanged, which is why the FromJSON methods keep old values for
  // missing fields.
  if (TCloudBase::GetJSONValue(Object, Name) != nullptr) Target = GetJSONText(Object, Name);
}

// The first element of the array Name of Object when it is an object; nullptr otherwise.
const TJSONObject* PayPalFirstObject(const TJSONObject* Object, std::string_view Name) {
  const TJSONArray* list = GetJSONArrayMember(Object, Name);
  if (GetArraySize(list) == 0) return nullptr;
  // An empty array gives nullptr; so does a first element that is not an object, through the
  // dynamic_cast.
  return dynamic_cast<const TJSONObject*>(GetArrayItem(list, 0));
}

}  // namespace

std::string PayPalCurrencyCode(TPayPalCurrency Currency) {
  const auto index = static_cast<std::size_t>(Currency);
  // A value outside the table, including a negative one wrapped by the size_t cast, gives "USD".
  return index < std::size(kPayPalCurrencyCodes) ? kPayPalCurrencyCodes[index] : "USD";
}

std::int64_t PayPalMinorUnits(double Value, TPayPalCurrency Currency) {
  const double scale = PayPalWholeUnits(Currency) ? 1.0 : 100.0;
  // NaN and the infinities give 0 before any scaling.
  if (!std::isfinite(Value)) return 0;
  // Rounded to six places first, so that an amount written 1.005 (held as 1.00499...)
  // rounds as written.
  const double scaled = std::round(Value * scale * 1e6) / 1e6;
  constexpr double kLimit = 9e15;  // far beyond any payment, well inside 64 bits
  // Clamped before llround, whose result is unspecified beyond the int64 range.
  if (scaled > kLimit) return static_cast<std::int64_t>(kLimit);
  if (scaled < -kLimit) return -static_cast<std::int64_t>(kLimit);
  // Half away from zero: 12.345 USD scales to 1234.5 and gives 1235; -2.5 JPY gives -3.
  return static_cast<std::int64_t>(std::llround(scaled));
}

std::string PayPalAmountText(std::int64_t MinorUnits, TPayPalCurrency Currency) {
  if (PayPalWholeUnits(Currency)) return std::to_string(MinorUnits);
  const std::int64_t magnitude = MinorUnits < 0 ? -MinorUnits : MinorUnits;
  // For -1205 USD the magnitude is 1205, so 12 whole units and 5 cents.
  const std::int64_t cents = magnitude % 100;
  // Cents below 10 get a leading zero, so 1205 reads "12.05", not "12.5"; 50 reads "0.50".
  return (MinorUnits < 0 ? "-" : "") + std::to_string(magnitude / 100) + (cents < 10 ? ".0" : ".") +
         std::to_string(cents);
}

// --- Items and transaction -------------------------------------------------------------------

void TPayPalItem::SetQuantity(int Value) {
  // FQuantity starts at 1 and only values of 1 or more replace it, so an item never has zero or
  // negative quantity.
  if (Value >= 1) FQuantity = Value;
}

std::string TPayPalItem::GetDisplayName() const {
  return !Name.empty() ? Name : "Item " + IntToStr(Index());
}

void TPayPalItem::Assign(const TPersistent* Source) {
  const auto* item = dynamic_cast<const TPayPalItem*>(Source);
  // Self-assignment and sources that are no TPayPalItem return with nothing changed. FQuantity is
  // copied directly because the source already keeps it at 1 or more.
  if (item == nullptr || item == this) return;
  Description = item->Description;
  Price = item->Price;
  FQuantity = item->FQuantity;
  Name = item->Name;
  SKU = item->SKU;
  Tag = item->Tag;
}

TWexPayPalTransaction::TWexPayPalTransaction() : FItems(std::make_unique<TPayPalItems>(this)) {}

TWexPayPalTransaction::~TWexPayPalTransaction() = default;

void TWexPayPalTransaction::SetShipping(double Value) {
  // Negative values and NaN fail this test and are dropped, so the extra charges are never
  // negative.
  if (Value >= 0) FShipping = Value;
}

void TWexPayPalTransaction::SetInsurance(double Value) {
  if (Value >= 0) FInsurance = Value;
}

void TWexPayPalTransaction::SetTax(double Value) {
  if (Value >= 0) FTax = Value;
}

void TWexPayPalTransaction::SetItems(const TPayPalItems* Value) {
  // Copies into the owned collection, so Items() keeps returning the same object.
  FItems->Assign(Value);
}

// --- Replies -------------------------------------------------------------------------------

void TWexPayPalPayer::FromJSON(const TJSONObject* Object) {
  const TJSONObject* info = GetJSONObjectMember(Object, "payer_info");
  // Without "payer_info" nothing is read; without "shipping_address" only the personal fields are
  // read.
  if (info == nullptr) return;
  PayPalReadPair(info, "payer_id", FID);
  PayPalReadPair(info, "email", FEmail);
  PayPalReadPair(info, "first_name", FFirstName);
  PayPalReadPair(info, "last_name", FLastName);
  const TJSONObject* address = GetJSONObjectMember(info, "shipping_address");
  if (address == nullptr) return;
  PayPalReadPair(address, "line1", FStreet);
  PayPalReadPair(address, "city", FCity);
  PayPalReadPair(address, "state", FState);
  PayPalReadPair(address, "postal_code", FPostalCode);
  PayPalReadPair(address, "country_code", FCountryCode);
  PayPalReadPair(address, "recipient_name", FRecipient);
}

TWexPayPalPayment::TWexPayPalPayment() : FPayer(std::make_unique<TWexPayPalPayer>()) {}

TWexPayPalPayment::~TWexPayPalPayment() = default;

void TWexPayPalPayment::FromJSON(const TJSONObject* Object) {
  if (Object == nullptr) return;
  PayPalReadPair(Object, "id", FID);
  if (const TJSONObject* payer = GetJSONObjectMember(Object, "payer")) FPayer->FromJSON(payer);
  // The sale is taken from transactions[0], then related_resources[0], then "sale".
  const TJSONObject* resource =
      PayPalFirstObject(PayPalFirstObject(Object, "transactions"), "related_resources");
  const TJSONObject* sale = GetJSONObjectMember(resource, "sale");
  if (sale == nullptr) return;
  PayPalReadPair(sale, "id", FTransactionID);
  PayPalReadPair(sale, "state", FState);
  // Total and currency are read only when "amount" is an object.
  if (const TJSONObject* amount = GetJSONObjectMember(sale, "amount")) {
    PayPalReadPair(amount, "total", FTotal);
    PayPalReadPair(amount, "currency", FCurrency);
  }
}

void TWexPayPalPayment::Clear() {
  FID.clear();
  FTransactionID.clear();
  FState.clear();
  FTotal.clear();
  FCurrency.clear();
  // The payer object itself is kept; only its texts are emptied.
  FPayer->Clear();
}

void TWexPayPalPayer::Clear() {
  for (std::string* text : {&FID, &FEmail, &FFirstName, &FLastName, &FStreet, &FCity, &FState,
                            &FPostalCode, &FCountryCode, &FRecipient})
    text->clear();
}

void TWexPayPalError::Clear() {
  FErrorMessage.clear();
  FErrorName.clear();
  FErrorDescription.clear();
  FErrorDetails.clear();
}

void TWexPayPalError::FromJSON(const TJSONObject* Object) {
  if (Object == nullptr) return;
  // The token endpoint's form is recognised by an "error" pair. Its name and description then fill
  // ErrorName and ErrorMessage, and the payment form is not read.
  if (TCloudBase::GetJSONValue(Object, "error") != nullptr) {
    PayPalReadPair(Object, "error", FErrorName);
    PayPalReadPair(Object, "error_description", FErrorMessage);
    return;
  }
  PayPalReadPair(Object, "name", FErrorName);
  PayPalReadPair(Object, "message", FErrorMessage);
  // Only the first entry of "details" is read.
  if (const TJSONObject* detail = PayPalFirstObject(Object, "details")) {
    PayPalReadPair(detail, "field", FErrorDetails);
    PayPalReadPair(detail, "issue", FErrorDescription);
  }
}

// --- The client ----------------------------------------------------------------------------

TWexCustomPayPal::TWexCustomPayPal(TComponent* AOwner)
    : TCloudBaseWin(AOwner),
      FTransaction(std::make_unique<TWexPayPalTransaction>()),
      FPayment(std::make_unique<TWexPayPalPayment>()),
      FPaymentError(std::make_unique<TWexPayPalError>()) {}

TWexCustomPayPal::~TWexCustomPayPal() = default;

void TWexCustomPayPal::AfterConstruction() {
  TCloudBaseWin::AfterConstruction();
  // FPaymentToken is handed to AddLogSecret right after base construction, before any request can
  // fill it.
  internal::AddLogSecret(*this, FPaymentToken);
  App()->Service = "PayPal";
  App()->DevURL = kPayPalDevURL;
  // CallBackPort matches the port in the callback URL. FCancelURL copies that URL, so return and
  // cancel lead to the same listener unless changed.
  App()->SetCallBackURL("http://127.0.0.1:8888/");
  App()->CallBackPort = 8888;
  FCancelURL = App()->CallBackURL();
}

std::uint32_t TWexCustomPayPal::GetVersionNr() const {
  return MakeLong(MakeWord(0, 3), MakeWord(0, 1));
}

void TWexCustomPayPal::SetTransaction(std::unique_ptr<TWexPayPalTransaction> Value) {
  // A null replacement is ignored, so Transaction, Payment and PaymentError are never null.
  if (Value) FTransaction = std::move(Value);
}

void TWexCustomPayPal::SetPayment(std::unique_ptr<TWexPayPalPayment> Value) {
  if (Value) FPayment = std::move(Value);
}

void TWexCustomPayPal::SetPaymentError(std::unique_ptr<TWexPayPalError> Value) {
  if (Value) FPaymentError = std::move(Value);
}

std::string TWexCustomPayPal::GetAPIBase() const {
  // Any environment other than peLive uses the sandbox root.
  return APIEnvironment == peLive ? LiveAPIBase : SandboxAPIBase;
}

void TWexCustomPayPal::ApprovePayment() {}

void TWexCustomPayPal::DoPayment() {
  // Refused before anything is requested or replaced: the approval on screen stays valid.
  if (SignInWindowShown()) throw EInvalidOperation("A sign-in window is already shown");
  // Cleared first, so an error left from an earlier attempt cannot stand for this one.
  FPaymentError->Clear();
  // && stops early: no payment is created without a token, and a failure of either step fires
  // OnPaymentFailed once.
  if (GetPaymentAccess() && CreatePayment()) {
    ApprovePayment();
    return;
  }
  OnPaymentFailed(this);
}

bool TWexCustomPayPal::GetPaymentAccess() {
  // Cleared first, so after any failure no old token remains and CreatePayment refuses.
  FPaymentToken.clear();
  if (FTransaction->Items()->Count() == 0) return false;
  const std::string base = GetAPIBase();
  // Client credentials with Basic authorization from the app's key and secret. The token path is
  // appended to the path part of the API root.
  const TOAuth2Tokens tokens = RequestOAuth2Tokens(
      *this, TOAuth2Endpoint{ExtractServer(base), RemoveServer(base) + "/v1/oauth2/token"},
      {{"grant_type", "client_credentials"}},
      {{"Accept-Language", "en_US"},
       {"Accept", "application/json"},
       {"Authorization", BasicAuthorization(App()->Key(), App()->Secret())}});
  // A reply cut short may hold half a token: it counts as no reply.
  if (tokens.Reply != TOAuth2Tokens::rsObject || !tokens.Whole) return false;
  FPaymentToken = tokens.Access;
  // A whole object without an access token is a refusal; its error texts, masked by ErrorTextOf,
  // go into PaymentError.
  if (!FPaymentToken.empty()) return true;
  if (!tokens.Error.empty()) {
    FPaymentError->FErrorName = ErrorTextOf(*this, tokens.Error);
    if (!tokens.ErrorDescription.empty())
      FPaymentError->FErrorMessage = ErrorTextOf(*this, tokens.ErrorDescription);
  }
  return false;
}

namespace {

// The payment calls: the API root, the application token and a JSON body.
TRpcClient PayPalRpc(TCloudBase& Component, const std::string& Base, const std::string& Token) {
  TRpcClient client(Component, IsPayPalError);
  client.Base(Base).Bearer(Token).Header("Content-Type", "application/json");
  return client;
}

}  // namespace

bool TWexCustomPayPal::CreatePayment() {
  FPaymentID.clear();
  FPaymentURL.clear();
  const TPayPalItems& items = *FTransaction->Items();
  // Without items or token nothing is sent and PaymentError is left as it was.
  if (items.Count() == 0 || FPaymentToken.empty()) return false;
  const TPayPalCurrency currency = FTransaction->Currency;
  const std::string code = PayPalCurrencyCode(currency);

  // Each price is rounded to the currency's unit before it is counted, so that the
  // subtotal is the sum of the amounts sent; sums are kept in whole minor units.
  std::int64_t subtotal = 0;
  std::vector<TJSONBody> list;
  for (const TPayPalItem* item : items) {
    const std::int64_t price = PayPalMinorUnits(item->Price, currency);
    std::int64_t line = 0;
    // For example, 19.99 USD is 1999, and 3 of it make a line of 5997 added to the subtotal. An
    // overflow of either step returns false before anything is sent.
    if (__builtin_mul_overflow(price, static_cast<std::int64_t>(item->Quantity()), &line) ||
        __builtin_add_overflow(subtotal, line, &subtotal))
      return false;  // no amount the service could take
    TJSONBody entry;
    entry.Add("quantity", IntToStr(item->Quantity()))
        .Add("name", item->Name)
        .Add("description", item->Description)
        .Add("price", PayPalAmountText(price, currency))
        .Add("currency", code);
    // The SKU is sent only when not empty.
    if (!item->SKU.empty()) entry.Add("sku", item->SKU);
    list.push_back(std::move(entry));
  }
  const std::int64_t tax = PayPalMinorUnits(FTransaction->Tax(), currency);
  const std::int64_t shipping = PayPalMinorUnits(FTransaction->Shipping(), currency);
  const std::int64_t insurance = PayPalMinorUnits(FTransaction->Insurance(), currency);
  std::int64_t total = subtotal;
  for (const std::int64_t extra : {shipping, tax, insurance})
    if (extra > 0 && __builtin_add_overflow(total, extra, &total)) return false;

  TJSONBody details;
  // Every extra is sent even when zero, as "0.00".
  details.Add("subtotal", PayPalAmountText(subtotal, currency))
      .Add("tax", PayPalAmountText(tax, currency))
      .Add("shipping", PayPalAmountText(shipping, currency))
      .Add("insurance", PayPalAmountText(insurance, currency));
  TJSONBody amount;
  amount.Add("total", PayPalAmountText(total, currency)).Add("currency", code).Add("details", details);
  TJSONBody itemList;
  itemList.Add("items", list);
  TJSONBody transaction;
  transaction.Add("amount", amount)
      .Add("description", FTransaction->Description)
      .Add("item_list", itemList);
  TJSONBody redirects;
  // return_url is the callback URL read now; cancel_url is the copy made in AfterConstruction.
  redirects.Add("return_url", App()->CallBackURL()).Add("cancel_url", FCancelURL);
  TJSONBody payer;
  payer.Add("payment_method", "paypal");
  TJSONBody body;
  body.Add("intent", "sale")
      .Add("redirect_urls", redirects)
      .Add("payer", payer)
      .Add("transactions", std::vector<TJSONBody>{transaction});

  const TRpcReply reply =
      PayPalRpc(*this, GetAPIBase(), FPaymentToken).Send("POST", "/v1/payments/payment", body.Text());
  const TJSONObject* o = reply.Object();
  // A reply without a JSON object returns false without filling PaymentError.
  if (o == nullptr) return false;
  PayPalReadPair(o, "id", FPaymentID);
  const TJSONArray* links = GetJSONArrayMember(o, "links");
  // Entries that are no object are skipped; when several have rel "approval_url", the last one
  // wins.
  for (int i = 0; i < GetArraySize(links); ++i) {
    const auto* link = dynamic_cast<const TJSONObject*>(GetArrayItem(links, i));
    if (link != nullptr && GetJSONText(link, "rel") == "approval_url")
      FPaymentURL = GetJSONText(link, "href");
  }
  // Without both an id and an approval link, the reply is read as the service's error object.
  if (!FPaymentID.empty() && !FPaymentURL.empty()) return true;
  ReadPaymentError(o);
  return false;
}

bool TWexCustomPayPal::ExecutePayment() {
  // Without token, payer or payment id nothing is sent and no event fires.
  if (FPaymentToken.empty() || FPayerID.empty() || FPaymentID.empty()) return false;
  // Nothing of an earlier payment may stand for this one.
  FPayment->Clear();
  TJSONBody body;
  body.Add("payer_id", FPayerID);
  // The payment id is URL-encoded into the path.
  const TRpcReply reply = PayPalRpc(*this, GetAPIBase(), FPaymentToken)
                              .Send("POST", "/v1/payments/payment/" + URLEncode(FPaymentID) +
                                                "/execute/",
                                    body.Text());
  const TJSONObject* o = reply.Object();
  // Any request error fails the call before the body is looked at; HttpErrorMessage's text, when
  // it gives one, follows a colon.
  if (LastRequestError() != 0) {
    const std::string why = HttpErrorMessage(LastRequestError());
    PaymentFailed("The payment's execution got no whole reply" + (why.empty() ? "" : ": " + why));
    return false;
  }
  if (o == nullptr) {
    // The HTTP status is put into the message, since there is no error object to read.
    PaymentFailed("The payment's execution got a reply that is no JSON (HTTP status " +
                  IntToStr(reply.Status) + ")");
    return false;
  }
  FPayment->FromJSON(o);
  // An object without an id is a refusal: it is read as an error and OnPaymentFailed fires.
  // Payment keeps whatever fields that object did carry.
  if (FPayment->ID().empty()) {
    ReadPaymentError(o);
    OnPaymentFailed(this);
    return false;
  }
  OnPaymentAccepted(this);
  return true;
}

void TWexCustomPayPal::PaymentFailed(const std::string& Why) {
  // Cleared first, so PaymentError holds only Why, masked by ErrorTextOf.
  FPaymentError->Clear();
  FPaymentError->FErrorMessage = ErrorTextOf(*this, Why);
  OnPaymentFailed(this);
}

void TWexCustomPayPal::ReadPaymentError(const TJSONObject* Object) {
  FPaymentError->FromJSON(Object);
  // FromJSON keeps fields the object lacks, so every field, old or new, is passed through
  // ErrorTextOf again.
  for (std::string* text : {&FPaymentError->FErrorMessage, &FPaymentError->FErrorName,
                            &FPaymentError->FErrorDescription, &FPaymentError->FErrorDetails})
    *text = ErrorTextOf(*this, *text);
}

}  // namespace nephora::paypal
