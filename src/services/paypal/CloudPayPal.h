#pragma once
// The payment component: the payment client with its approval step. After DoPayment has
// created a payment, the payer approves it on the service's page, shown in the application's
// AuthBrowser, in the modal sign-in window, or (ExternalBrowser) in the system browser; the
// service then sends the browser back to the callback address with the payer's identifier,
// or to the cancel address. The return is caught in the browser control's navigations, or
// by the loopback listener while the system browser shows the pages.

#include <cstdint>
#include <memory>
#include <string>

#include "services/paypal/CloudCustomPayPal.h"

namespace nephora {
class TCloudListener;
}  // namespace nephora

namespace nephora::paypal {

/// The payment component. Main thread only; its listener answers the browser on a thread of
/// its own and hands the outcome to the main thread. An approval decides once: the payment
/// is executed (OnPaymentAccepted or OnPaymentFailed), or OnPaymentCancelled or
/// OnPaymentFailed fires; the listener then stops. The events fire after the sign-in window
/// has closed, in a main-thread step of their own when it was shown. The destructor stops
/// the listener and takes its handler off AuthBrowser.
class TWexPayPal : public TWexCustomPayPal {
 public:
  explicit TWexPayPal(TComponent* AOwner);
  ~TWexPayPal() override;
  std::string ClassName() const override { return "TWexPayPal"; }

  /// Show the approval page in the system browser and catch the return with the loopback
  /// listener on App.CallBackPort.
  bool ExternalBrowser = false;

  /// The navigate-complete handler given to the browser control. It decides as the
  /// listener does: only a return to App.CallBackURL (scheme, host, port and path) whose
  /// "paymentId" is the created payment's executes it for its "PayerID" (without a payer the
  /// approval fails); only a return to the cancel address that carries nothing but this
  /// approval's "token" cancels. Every other address is ignored.
  void NavigateComplete2(TObject* Sender, TObject* pDisp, const std::string& URL);

  /// The loopback listener; nullptr before the first approval in the system browser.
  TCloudListener* Listener() const noexcept { return FListener.get(); }

 protected:
  /// Starts the approval of the created payment; nothing without an approval address.
  /// Raises EInvalidOperation while an approval is shown in the sign-in window, and
  /// EIdCouldNotBindSocket when ExternalBrowser is on and the callback port cannot be
  /// bound.
  void ApprovePayment() override;

 private:
  enum TApprovalOutcome { aoAccepted, aoCancelled, aoFailed };
  /// Ends approval Approval (when it is still the one under way) with Outcome.
  void Conclude(std::uint64_t Approval, TApprovalOutcome Outcome, const std::string& PayerID);

  std::unique_ptr<TCloudListener> FListener;
  std::uint64_t FApproval = 0;  // number of the latest approval
  std::string FApprovalToken;   // its approval address's "token"
  bool FAwaiting = false;       // that approval has not been decided yet
};

}  // namespace nephora::paypal
