#pragma once
// The payment client: an application token by client credentials, a sale payment created
// from a transaction with items, and its execution once the payer has approved it. The
// approval itself is ApprovePayment, empty here; TWexPayPal (CloudPayPal.h) shows the
// approval page and catches the payer's return.

#include <cstdint>
#include <memory>
#include <string>

#include "core/signin/CloudBaseWin.h"
#include "platform/objects/Classes.h"

namespace nephora {
class TJSONObject;
}  // namespace nephora

namespace nephora::paypal {

/// The currency of a transaction; its code is the name without "pc" ("USD").
enum TPayPalCurrency {
  pcAUD,
  pcBRL,
  pcCAD,
  pcCZK,
  pcDKK,
  pcEUR,
  pcHKD,
  pcHUF,
  pcILS,
  pcJPY,
  pcMYR,
  pcMXN,
  pcTWD,
  pcNZD,
  pcNOK,
  pcPHP,
  pcPLN,
  pcGBP,
  pcSGD,
  pcSEK,
  pcCHF,
  pcTHB,
  pcTRY,
  pcUSD
};

/// The live service or its sandbox.
enum TPayPalEnvironment { peLive, peSandbox };

/// The code the service takes for Currency ("USD").
std::string PayPalCurrencyCode(TPayPalCurrency Currency);
/// Value in whole minor units of Currency (hundredths; whole units for JPY and TWD), rounded
/// half away from zero.
std::int64_t PayPalMinorUnits(double Value, TPayPalCurrency Currency);
/// Minor units as the service's amount text: "12.50", or "13" for JPY and TWD, with a point
/// whatever the format settings say.
std::string PayPalAmountText(std::int64_t MinorUnits, TPayPalCurrency Currency);

/// One article of a transaction.
class TPayPalItem : public TCollectionItem {
 public:
  std::string ClassName() const override { return "TPayPalItem"; }

  std::string Description;
  /// The price of one unit.
  double Price = 0;
  int Quantity() const noexcept { return FQuantity; }
  /// A value below 1 is ignored.
  void SetQuantity(int Value);
  std::string Name;
  /// The stock-keeping unit; sent only when not empty.
  std::string SKU;
  /// For the application; never sent.
  int Tag = 0;

  /// Name, or "Item " and the index when Name is empty.
  std::string GetDisplayName() const;
  /// From another TPayPalItem copies all six; any other source is ignored.
  void Assign(const TPersistent* Source) override;

 private:
  int FQuantity = 1;
};

/// The items of a transaction, owned by it.
class TPayPalItems : public TCollectionOf<TPayPalItem> {
 public:
  using TCollectionOf::TCollectionOf;
  std::string ClassName() const override { return "TPayPalItems"; }
};

/// What is paid for: the currency, a description, the extra charges and the items.
class TWexPayPalTransaction : public TPersistent {
 public:
  TWexPayPalTransaction();
  ~TWexPayPalTransaction() override;
  std::string ClassName() const override { return "TWexPayPalTransaction"; }

  TPayPalCurrency Currency = pcUSD;
  std::string Description;
  // Negative values are ignored by the setters.
  double Shipping() const noexcept { return FShipping; }
  void SetShipping(double Value);
  double Insurance() const noexcept { return FInsurance; }
  void SetInsurance(double Value);
  double Tax() const noexcept { return FTax; }
  void SetTax(double Value);
  TPayPalItems* Items() const noexcept { return FItems.get(); }
  /// Copies Value's items into Items.
  void SetItems(const TPayPalItems* Value);

 private:
  double FShipping = 0;
  double FInsurance = 0;
  double FTax = 0;
  std::unique_ptr<TPayPalItems> FItems;
};

class TWexCustomPayPal;

/// The payer of an executed payment, as the service reported it.
class TWexPayPalPayer : public TPersistent {
 public:
  std::string ClassName() const override { return "TWexPayPalPayer"; }

  const std::string& ID() const noexcept { return FID; }
  const std::string& Email() const noexcept { return FEmail; }
  const std::string& FirstName() const noexcept { return FFirstName; }
  const std::string& LastName() const noexcept { return FLastName; }
  const std::string& Street() const noexcept { return FStreet; }
  const std::string& City() const noexcept { return FCity; }
  const std::string& State() const noexcept { return FState; }
  const std::string& PostalCode() const noexcept { return FPostalCode; }
  const std::string& CountryCode() const noexcept { return FCountryCode; }
  const std::string& Recipient() const noexcept { return FRecipient; }

  /// Reads "payer_info" of Object and its "shipping_address"; absent pairs leave their
  /// property as it was.
  void FromJSON(const TJSONObject* Object);

 private:
  friend class TWexPayPalPayment;
  void Clear();
  std::string FID, FEmail, FFirstName, FLastName, FStreet, FCity, FState, FPostalCode,
      FCountryCode, FRecipient;
};

/// An executed payment as the service reported it; owns its payer.
class TWexPayPalPayment : public TPersistent {
 public:
  TWexPayPalPayment();
  ~TWexPayPalPayment() override;
  std::string ClassName() const override { return "TWexPayPalPayment"; }

  const std::string& ID() const noexcept { return FID; }
  const std::string& TransactionID() const noexcept { return FTransactionID; }
  TWexPayPalPayer* Payer() const noexcept { return FPayer.get(); }
  const std::string& State() const noexcept { return FState; }
  const std::string& Total() const noexcept { return FTotal; }
  const std::string& Currency() const noexcept { return FCurrency; }

  /// Reads "id", "payer" and the sale of the first related resource of the first
  /// transaction; absent pairs leave their property as it was.
  void FromJSON(const TJSONObject* Object);

 private:
  friend class TWexCustomPayPal;
  /// Empties every text, the payer's too.
  void Clear();
  std::string FID, FTransactionID, FState, FTotal, FCurrency;
  std::unique_ptr<TWexPayPalPayer> FPayer;
};

/// The service's last error.
class TWexPayPalError : public TPersistent {
 public:
  std::string ClassName() const override { return "TWexPayPalError"; }

  const std::string& ErrorMessage() const noexcept { return FErrorMessage; }
  const std::string& ErrorName() const noexcept { return FErrorName; }
  const std::string& ErrorDescription() const noexcept { return FErrorDescription; }
  const std::string& ErrorDetails() const noexcept { return FErrorDetails; }

  /// Reads the token endpoint's form ("error", "error_description") or the payment calls'
  /// ("name", "message", and "field" and "issue" of the first of "details"); absent pairs
  /// leave their property as it was.
  void FromJSON(const TJSONObject* Object);

 private:
  friend class TWexCustomPayPal;
  void Clear();
  std::string FErrorMessage, FErrorName, FErrorDescription, FErrorDetails;
};

/// The payment client. Owns Transaction, Payment and PaymentError (a setter hands it a
/// replacement, which it then owns). Runs on the caller's thread; transport failures raise,
/// refusals of the service fill PaymentError and fire OnPaymentFailed.
class TWexCustomPayPal : public TCloudBaseWin {
 public:
  explicit TWexCustomPayPal(TComponent* AOwner);
  ~TWexCustomPayPal() override;
  std::string ClassName() const override { return "TWexCustomPayPal"; }

  TPayPalEnvironment APIEnvironment = peSandbox;
  /// The service's API roots (scheme and host, no trailing "/").
  std::string LiveAPIBase = "https://api.paypal.com";
  std::string SandboxAPIBase = "https://api.sandbox.paypal.com";

  /// The payment was executed.
  TNotifyEvent OnPaymentAccepted;
  /// A step failed, or the payer's approval did not come back usable.
  TNotifyEvent OnPaymentFailed;
  /// The payer cancelled (fired by the approval component).
  TNotifyEvent OnPaymentCancelled;

  TWexPayPalTransaction* Transaction() const noexcept { return FTransaction.get(); }
  void SetTransaction(std::unique_ptr<TWexPayPalTransaction> Value);
  TWexPayPalPayment* Payment() const noexcept { return FPayment.get(); }
  void SetPayment(std::unique_ptr<TWexPayPalPayment> Value);
  TWexPayPalError* PaymentError() const noexcept { return FPaymentError.get(); }
  void SetPaymentError(std::unique_ptr<TWexPayPalError> Value);

  /// Empties PaymentError, gets the application token, creates the payment and, when both
  /// succeed, calls ApprovePayment; otherwise fires OnPaymentFailed. Raises
  /// EInvalidOperation "A sign-in window is already shown" while an approval is shown in the
  /// sign-in window, before anything is sent or changed.
  void DoPayment();
  /// LiveAPIBase or SandboxAPIBase, as APIEnvironment says.
  std::string GetAPIBase() const;

 protected:
  void AfterConstruction() override;
  /// 1.0.3.0.
  std::uint32_t GetVersionNr() const override;

  /// The application token into FPaymentToken; false without items (nothing sent), for a
  /// reply that is no JSON, or for a refusal (PaymentError filled).
  bool GetPaymentAccess();
  /// Creates the sale payment: FPaymentID and its approval address FPaymentURL. False
  /// without items or token (nothing sent), for a reply that is no JSON, or when the reply
  /// lacks either (PaymentError filled).
  bool CreatePayment();
  /// Executes the created payment for FPayerID. Payment (and its payer) is emptied before
  /// the request and then filled from the reply; OnPaymentAccepted fires when it has an
  /// identifier, else PaymentError is filled and OnPaymentFailed fires. A reply that is cut
  /// short, late (the API call deadline) or no JSON fails the same way, PaymentError saying
  /// why. False without token, payer or payment (nothing sent, no event).
  bool ExecutePayment();
  /// Fills PaymentError with Why alone and fires OnPaymentFailed (which may free the
  /// component).
  void PaymentFailed(const std::string& Why);
  /// Fills PaymentError from the service's error object, its texts masked (ErrorTextOf).
  void ReadPaymentError(const TJSONObject* Object);
  /// Shows the approval page; nothing here.
  virtual void ApprovePayment();

  std::string FPaymentToken;
  std::string FPaymentID;
  std::string FPaymentURL;
  std::string FPayerID;
  std::string FCancelURL;

 private:
  std::unique_ptr<TWexPayPalTransaction> FTransaction;
  std::unique_ptr<TWexPayPalPayment> FPayment;
  std::unique_ptr<TWexPayPalError> FPaymentError;
};

}  // namespace nephora::paypal
