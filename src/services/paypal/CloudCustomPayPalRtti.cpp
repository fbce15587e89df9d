// Class registrations and published properties of the payment client and its records.

#include "platform/objects/Rtti.h"
#include "services/paypal/CloudCustomPayPal.h"

namespace nephora::paypal {
namespace {

// Registers TPayPalCurrency under that name with its 24 enumerator names; the call runs only for
// its effect during static initialization, and [[maybe_unused]] keeps the unread constant from
// raising a warning. The names are paired with the enumerators, so a currency added to or moved in
// the enum needs the same change in this list.
[[maybe_unused]] const TTypeInfo* const PayPalCurrencyType = RegisterEnum<TPayPalCurrency>(
    "TPayPalCurrency", {"pcAUD", "pcBRL", "pcCAD", "pcCZK", "pcDKK", "pcEUR", "pcHKD", "pcHUF",
                        "pcILS", "pcJPY", "pcMYR", "pcMXN", "pcTWD", "pcNZD", "pcNOK", "pcPHP",
                        "pcPLN", "pcGBP", "pcSGD", "pcSEK", "pcCHF", "pcTHB", "pcTRY", "pcUSD"});
// Registers the two environment names the same way; TWexCustomPayPal's APIEnvironment, registered
// below, is published with this type and defaults to peSandbox.
[[maybe_unused]] const TTypeInfo* const PayPalEnvironmentType =
    RegisterEnum<TPayPalEnvironment>("TPayPalEnvironment", {"peLive", "peSandbox"});

// Each element is a RegisterClass chain that registers a class under its name with the given
// parent, then its published properties; the array is kept only so that every chain runs during
// static initialization. A Default call follows the property it belongs to: Quantity 1, Tag 0,
// Currency pcUSD, APIEnvironment peSandbox. Properties given a second member (Quantity, Shipping,
// Insurance, Tax, Items) are written through that setter, the others straight into the field.
// TPayPalItems is registered with no properties of its own, and the three payment events are
// published like the data properties.
[[maybe_unused]] const TClass* const PayPalClasses[] = {
    RegisterClass<TPayPalItem, TCollectionItem>("TPayPalItem")
        .Property("Description", &TPayPalItem::Description)
        .Property("Price", &TPayPalItem::Price)
        .Property("Quantity", &TPayPalItem::Quantity, &TPayPalItem::SetQuantity)
        .Default(1)
        .Property("Name", &TPayPalItem::Name)
        .Property("SKU", &TPayPalItem::SKU)
        .Property("Tag", &TPayPalItem::Tag)
        .Default(0),
    RegisterClass<TPayPalItems, TCollection>("TPayPalItems"),
    RegisterClass<TWexPayPalTransaction, TPersistent>("TWexPayPalTransaction")
        .Property("Currency", &TWexPayPalTransaction::Currency)
        .Default(pcUSD)
        .Property("Description", &TWexPayPalTransaction::Description)
        .Property("Shipping", &TWexPayPalTransaction::Shipping, &TWexPayPalTransaction::SetShipping)
        .Property("Insurance", &TWexPayPalTransaction::Insurance,
                  &TWexPayPalTransaction::SetInsurance)
        .Property("Tax", &TWexPayPalTransaction::Tax, &TWexPayPalTransaction::SetTax)
        .Property("Items", &TWexPayPalTransaction::Items, &TWexPayPalTransaction::SetItems),
    RegisterClass<TWexPayPalPayer, TPersistent>("TWexPayPalPayer")
        .Property("ID", &TWexPayPalPayer::ID)
        .Property("Email", &TWexPayPalPayer::Email)
        .Property("FirstName", &TWexPayPalPayer::FirstName)
        .Property("LastName", &TWexPayPalPayer::LastName)
        .Property("Street", &TWexPayPalPayer::Street)
        .Property("City", &TWexPayPalPayer::City)
        .Property("State", &TWexPayPalPayer::State)
        .Property("PostalCode", &TWexPayPalPayer::PostalCode)
        .Property("CountryCode", &TWexPayPalPayer::CountryCode)
        .Property("Recipient", &TWexPayPalPayer::Recipient),
    RegisterClass<TWexPayPalPayment, TPersistent>("TWexPayPalPayment")
        .Property("ID", &TWexPayPalPayment::ID)
        .Property("TransactionID", &TWexPayPalPayment::TransactionID)
        .Property("Payer", &TWexPayPalPayment::Payer)
        .Property("State", &TWexPayPalPayment::State)
        .Property("Total", &TWexPayPalPayment::Total)
        .Property("Currency", &TWexPayPalPayment::Currency),
    RegisterClass<TWexPayPalError, TPersistent>("TWexPayPalError")
        .Property("ErrorMessage", &TWexPayPalError::ErrorMessage)
        .Property("ErrorName", &TWexPayPalError::ErrorName)
        .Property("ErrorDescription", &TWexPayPalError::ErrorDescription)
        .Property("ErrorDetails", &TWexPayPalError::ErrorDetails),
    RegisterClass<TWexCustomPayPal, TCloudBaseWin>("TWexCustomPayPal")
        .Property("APIEnvironment", &TWexCustomPayPal::APIEnvironment)
        .Default(peSandbox)
        .Property("OnPaymentAccepted", &TWexCustomPayPal::OnPaymentAccepted)
        .Property("OnPaymentFailed", &TWexCustomPayPal::OnPaymentFailed)
        .Property("OnPaymentCancelled", &TWexCustomPayPal::OnPaymentCancelled),
};

}  // namespace
}  // namespace nephora::paypal
