#include "services/paypal/CloudPayPal.h"

#include <atomic>
#include <utility>

#include "core/CloudEvents.h"
#include "core/CloudListener.h"
#include "core/CloudOAuth2.h"
#include "core/CloudSignInPage.h"
#include "platform/Browser.h"
#include "platform/StringList.h"

namespace nephora::paypal {

namespace {

// The "token" query value of the approval address; the service's cancel return brings it
// back.
std::string ApprovalToken(const std::string& PaymentURL) {
  const auto address = MatchOAuth2Redirect(PaymentURL, PaymentURL);
  return address ? address->Value("token") : std::string();
}

}  // namespace

TWexPayPal::TWexPayPal(TComponent* AOwner) : TWexCustomPayPal(AOwner) {}

TWexPayPal::~TWexPayPal() {
  // First of all: no listener thread may run or queue anything for the component.
  FListener.reset();
  // The application's browser outlives the component: it must not call into a freed one.
  if (TWebBrowser* browser = AuthBrowser()) {
    if (browser->OnNavigateComplete2 ==
        TWebBrowserNavigateComplete2(this, &TWexPayPal::NavigateComplete2))
      browser->OnNavigateComplete2 = nullptr;
  }
}

void TWexPayPal::ApprovePayment() {
  if (FPaymentURL.empty()) return;
  SetIEEmulation();
  const std::uint64_t approval = ++FApproval;
  FAwaiting = false;
  if (ExternalBrowser) {
    TCloudListener::TSettings settings;
    settings.Port = App()->CallBackPort;
    settings.CallBackURL = App()->CallBackURL();
    // Only returns that name this payment are acted on: by its identifier, or (the
    // service's cancel return) by the approval token.
    settings.State = FPaymentID;
    settings.StateParams = {"paymentId"};
    const std::string token = ApprovalToken(FPaymentURL);
    if (!token.empty()) settings.StatePairs = {{"token", token}};
    settings.RedirectParams = {"paymentId", "token", "PayerID"};
    settings.AnswerPage = true;
    auto deliver = [this, approval](TApprovalOutcome Outcome, std::string PayerID) {
      return [this, approval, Outcome, PayerID] { Conclude(approval, Outcome, PayerID); };
    };
    settings.DenyStep = deliver(aoFailed, std::string());
    settings.Handler = [deliver, paymentID = FPaymentID](const TStrings& Params,
                                                          const std::atomic<bool>&) {
      if (Params.Count() == 1 && Params.Names(0) == "token")
        return TCloudListener::TDecision{srFailure, deliver(aoCancelled, std::string())};
      // The approval token alone does not execute: the payment must be named.
      if (!SameSignInState(paymentID, Params.Values("paymentId")))
        return TCloudListener::TDecision{srRefuse, nullptr};
      const std::string payer = Params.Values("PayerID");
      if (payer.empty()) return TCloudListener::TDecision{srFailure, deliver(aoFailed, payer)};
      return TCloudListener::TDecision{srSuccess, deliver(aoAccepted, payer)};
    };
    StartListener(FListener, this, std::move(settings));
  } else {
    StopListener(FListener);  // an earlier approval's
  }
  FAwaiting = true;

  const TWebBrowserNavigateComplete2 handler(this, &TWexPayPal::NavigateComplete2);
  if (TWebBrowser* browser = AuthBrowser()) {
    browser->OnNavigateComplete2 = handler;
    browser->Navigate(FPaymentURL);
  } else if (ExternalBrowser) {
    if (!OpenInSystemBrowser(FPaymentURL)) Conclude(approval, aoFailed, std::string());
  } else {
    TFreedWatch watch(*this);
    CreateOAuthForm(FPaymentURL, nullptr, handler);
    // The window has closed: an approval not decided by now was abandoned by the payer.
    if (!watch.Freed() && approval == FApproval) FAwaiting = false;
  }
}

void TWexPayPal::NavigateComplete2(TObject*, TObject*, const std::string& URL) {
  FPayerID.clear();
  if (!FAwaiting) return;
  const auto back = MatchOAuth2Redirect(URL, App()->CallBackURL());
  // A return that names another payment is not this one's.
  if (back && back->Has("paymentId") && back->Value("paymentId") != FPaymentID) return;
  const std::string payer = back ? back->Value("PayerID") : std::string();
  if (!payer.empty()) {
    Conclude(FApproval, aoAccepted, payer);
    return;
  }
  const auto cancel = MatchOAuth2Redirect(URL, FCancelURL);
  if (cancel && !(cancel->Has("paymentId") && cancel->Value("paymentId") != FPaymentID))
    Conclude(FApproval, aoCancelled, std::string());
}

void TWexPayPal::Conclude(std::uint64_t Approval, TApprovalOutcome Outcome,
                          const std::string& PayerID) {
  if (Approval != FApproval || !FAwaiting) return;
  FAwaiting = false;
  StopListener(FListener);
  CloseSignInWindowThen(*this, [this, Approval, Outcome, PayerID] {
    if (Approval != FApproval) return;  // a newer approval has started
    switch (Outcome) {
      case aoAccepted:
        FPayerID = PayerID;
        ExecutePayment();  // fires the outcome event
        break;
      case aoCancelled:
        OnPaymentCancelled(this);
        break;
      case aoFailed:
        OnPaymentFailed(this);
        break;
    }
  });
}

}  // namespace nephora::paypal
