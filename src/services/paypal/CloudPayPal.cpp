#include "services/paypal/CloudPayPal.h"

#include <atomic>
#include <string_view>
#include <utility>
#include <vector>

#include "core/base/CloudEvents.h"
#include "core/signin/CloudListener.h"
#include "core/signin/CloudOAuth2.h"
#include "core/signin/CloudSignInPage.h"
#include "platform/objects/StringList.h"
#include "platform/ui/Browser.h"

namespace nephora::paypal {

namespace {

// The "token" query value of the approval address; the service's cancel return brings it
// back.
std::string ApprovalToken(const std::string& PaymentURL) {
  const auto address = MatchOAuth2Redirect(PaymentURL, PaymentURL);
  return address ? address->Value("token") : std::string();
}

enum TApprovalReturn { arNone, arAccepted, arCancelled, arFailed };

// What a return to the callback or cancel address decides, the same for the listener and
// for the browser control: only the return that names the created payment executes (or,
// without a payer, fails); only the service's cancel return, which carries nothing but this
// approval's token, cancels. Anything else (another payment, another approval's token, an
// "error", a bare address, a payer alone) decides nothing, so no page can choose the payer.
TApprovalReturn DecideApprovalReturn(const std::vector<std::pair<std::string, std::string>>& Query,
                                     const std::string& PaymentID, const std::string& Token) {
  auto value = [&Query](std::string_view Name) {
    for (const auto& [name, text] : Query)
      if (name == Name) return text;
    return std::string();
  };
  if (Query.size() == 1 && Query[0].first == "token")
    return SameSignInState(Token, Query[0].second) ? arCancelled : arNone;
  if (!SameSignInState(PaymentID, value("paymentId"))) return arNone;
  return value("PayerID").empty() ? arFailed : arAccepted;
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
  if (SignInWindowShown()) throw EInvalidOperation("A sign-in window is already shown");
  SetIEEmulation();
  const std::uint64_t approval = ++FApproval;
  FAwaiting = false;
  FApprovalToken = ApprovalToken(FPaymentURL);
  const std::string token = FApprovalToken;
  if (ExternalBrowser) {
    TCloudListener::TSettings settings;
    settings.Port = App()->CallBackPort;
    settings.CallBackURL = App()->CallBackURL();
    // Only returns that name this payment are acted on: by its identifier, or (the
    // service's cancel return) by the approval token.
    settings.State = FPaymentID;
    settings.StateParams = {"paymentId"};
    if (!token.empty()) settings.StatePairs = {{"token", token}};
    settings.RedirectParams = {"paymentId", "token", "PayerID"};
    settings.AnswerPage = true;
    auto deliver = [this, approval](TApprovalOutcome Outcome, std::string PayerID) {
      return [this, approval, Outcome, PayerID] { Conclude(approval, Outcome, PayerID); };
    };
    settings.DenyStep = deliver(aoFailed, std::string());
    settings.Handler = [deliver, paymentID = FPaymentID, token](const TStrings& Params,
                                                                 const std::atomic<bool>&) {
      std::vector<std::pair<std::string, std::string>> query;
      for (int i = 0; i < Params.Count(); ++i)
        query.emplace_back(Params.Names(i), Params.ValueFromIndex(i));
      switch (DecideApprovalReturn(query, paymentID, token)) {
        case arAccepted:
          return TCloudListener::TDecision{srSuccess,
                                           deliver(aoAccepted, Params.Values("PayerID"))};
        case arCancelled:
          return TCloudListener::TDecision{srFailure, deliver(aoCancelled, std::string())};
        case arFailed:
          return TCloudListener::TDecision{srFailure, deliver(aoFailed, std::string())};
        case arNone:
          break;
      }
      return TCloudListener::TDecision{srRefuse, nullptr};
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
  if (const auto back = MatchOAuth2Redirect(URL, App()->CallBackURL())) {
    const TApprovalReturn decided = DecideApprovalReturn(back->Query(), FPaymentID, FApprovalToken);
    if (decided == arAccepted) {
      Conclude(FApproval, aoAccepted, back->Value("PayerID"));
      return;
    }
    if (decided == arFailed) {
      Conclude(FApproval, aoFailed, std::string());
      return;
    }
  }
  if (const auto cancel = MatchOAuth2Redirect(URL, FCancelURL))
    if (DecideApprovalReturn(cancel->Query(), FPaymentID, FApprovalToken) == arCancelled)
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
        // Fires the outcome event; a transport failure must not escape this main-thread
        // step, and is the payment's failure.
        try {
          ExecutePayment();
        } catch (const std::exception& e) {
          PaymentFailed(std::string("The payment's execution failed: ") + e.what());
        }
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
