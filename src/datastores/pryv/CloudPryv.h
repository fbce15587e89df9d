#pragma once
// The personal-data component: the client with the service's access-request sign-in and a
// filler that shows the stream tree in a tree view.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "datastores/pryv/CloudCustomPryv.h"

namespace nephora {
class TCloudListener;
class TTreeNode;
class TTreeView;
}  // namespace nephora

namespace nephora::pryv {

/// Where access requests go (setting's default).
inline constexpr const char* kPryvRegistrationHost = "reg.pryv.me";

/// TWexCustomPryv with the sign-in and FillTreeView. Main thread only.
///
/// DoAuth posts an access request to RegistrationHost and shows the page it answers with:
/// in AuthBrowser, else (ExternalBrowser) in the system browser with a loopback listener on
/// App.CallBackPort, else in the modal sign-in window. The service sends the browser back to
/// the return address (App.CallBackURL with this sign-in's fresh "state" added) with the
/// values "prYvkey", "prYvstatus", "prYvusername" and "prYvtoken"; only a return that carries
/// the state and exactly five values besides it decides the sign-in, once: a token and a user
/// name that is a host label sign in (OnReceivedAccessToken, tokens and user name saved,
/// OnConnected), anything else is denied (the access token emptied, OnAccessDenied). The
/// listener answers the browser on a thread of its own and stops after the outcome; in a
/// browser control the return is read from the navigate-complete events. The events fire on
/// the main thread, after the sign-in window has closed. The destructor stops the listener
/// and takes NavigateComplete2 off AuthBrowser.
class TWexPryv : public TWexCustomPryv {
 public:
  explicit TWexPryv(TComponent* AOwner);
  ~TWexPryv() override;
  std::string ClassName() const override { return "TWexPryv"; }

  /// The host of the access requests (setting).
  std::string RegistrationHost = kPryvRegistrationHost;
  /// Show the access page in the system browser when no AuthBrowser is set.
  bool ExternalBrowser = true;

  /// Starts a sign-in; returns at once with a browser, after the window closed without. Does
  /// nothing more when the access request answers no page. Raises EInvalidOperation while
  /// the sign-in window is shown, and the listener's exception when the callback port cannot
  /// be bound.
  void DoAuth() override;
  /// Shows Streams in ATreeView: its selection and nodes cleared, then one node per stream
  /// (text Summary, data the item), each stream's sub-streams under its node, depth first.
  /// Nothing happens without a tree view.
  void FillTreeView(TTreeView* ATreeView);

  /// The navigate-complete handler given to the browser control: reads the return.
  void NavigateComplete2(TObject* Sender, TObject* pDisp, const std::string& URL);

  /// The listener; nullptr before the first sign-in in the system browser.
  TCloudListener* Listener() const noexcept { return FListener.get(); }

  /// The access request's body (CR alone between lines).
  static std::string AccessRequestBody(const std::string& AppKey, const std::string& ReturnURL);

 private:
  /// A return's values, read the same way by the listener and the navigation handler.
  struct TReturn {
    bool Decides = false;
    bool Granted = false;
    std::string Token;
    std::string User;
  };
  using TValues = std::vector<std::pair<std::string, std::string>>;
  static TReturn ReadReturn(const TValues& Values);
  /// Ends sign-in SignIn (when it is still the one waiting) with Return.
  void Conclude(std::uint64_t SignIn, const TReturn& Return);
  void AddStreams(TTreeView& ATreeView, TTreeNode* Parent, const TPryvStreams* Items);

  std::unique_ptr<TCloudListener> FListener;
  std::string FState;      // of the latest sign-in
  std::string FReturnURL;  // its return address
  std::uint64_t FSignIn = 0;
  bool FAwaiting = false;  // that sign-in has not ended
};

}  // namespace nephora::pryv
