/*
 * Implements the loopback listener. Start stops any earlier sign-in, makes the HTTP server on
 * first use, and installs a GET handler that holds copies of the settings, the callback path and a
 * fresh shared Session. The handler filters requests by path, redirect parameters and returned
 * state. Through the Session's Ended flag it lets a single request at a time run the service
 * handler on the server's thread. The resulting Deliver step is queued to the main thread, where
 * it runs only while that Session is still FSession, and it stops the listener before delivering.
 * Stop sets Abandoned before it deactivates the server and drops the Session, so a handler still
 * running can give up early.
 */
#include "core/signin/CloudListener.h"

#include <atomic>

#include "core/convert/CloudEncoders.h"
#include "platform/net/HttpServer.h"
#include "platform/objects/SysUtils.h"
#include "platform/system/Environment.h"
#include "platform/system/Threads.h"

namespace nephora {

struct TCloudListener::Session {
  std::atomic<bool> Ended{false};      // a redirect with the right state is being decided
  std::atomic<bool> Abandoned{false};  // stopped: the outcome is dropped
};

std::string SignInAnswerPage(bool Success) {
  return std::string("<BODY><HTML>") +
         (Success ? sExternalBrowserAuthorizationOK : sExternalBrowserAuthorizationFailed) +
         "</HTML></BODY>";
}

std::string NewSignInState() {
  unsigned char bytes[16];
  RandomBytes(bytes, sizeof bytes);
  return HexEncode(std::string_view(reinterpret_cast<const char*>(bytes), sizeof bytes), true);
}

// ORs the XOR of every byte pair, so the loop always reads to the end whatever position differs
// first; only unequal lengths or an empty expected value return early.
bool SameSignInState(std::string_view Expected, std::string_view Received) {
  if (Expected.empty() || Expected.size() != Received.size()) return false;
  unsigned char diff = 0;
  for (std::size_t i = 0; i < Expected.size(); ++i)
    diff |= static_cast<unsigned char>(Expected[i] ^ Received[i]);
  return diff == 0;
}

TCloudListener::TCloudListener(const TComponent* Component) : FComponent(Component) {}

void StartListener(std::unique_ptr<TCloudListener>& Slot, const TComponent* Component,
                   TCloudListener::TSettings Settings) {
  if (!Slot) Slot = std::make_unique<TCloudListener>(Component);
  Slot->Start(std::move(Settings));
}

void StopListener(const std::unique_ptr<TCloudListener>& Slot) {
  if (Slot) Slot->Stop();
}

TCloudListener::~TCloudListener() {
  Stop();
}

bool TCloudListener::Active() const {
  return FServer != nullptr && FServer->Active();
}

void TCloudListener::Stop() {
  // First let a running exchange give up, so that the server's stop need not wait for it.
  if (FSession) FSession->Abandoned.store(true);
  if (FServer) FServer->SetActive(false);
  FSession.reset();
}

void TCloudListener::Start(TSettings Settings) {
  Stop();
  if (!FServer) FServer = MakeComponent<TIdHTTPServer>();
  auto session = std::make_shared<Session>();

  // The query and fragment are cut from what RemoveServer leaves, and an empty rest is matched as
  // "/".
  std::string path = RemoveServer(Settings.CallBackURL);
  path = path.substr(0, path.find_first_of("?#"));
  if (path.empty()) path = "/";
  const std::string host = LowerCase(RemovePortNumber(ExtractServer(Settings.CallBackURL)));

  TCloudListener* self = this;
  const void* tag = FComponent;
  FServer->DefaultPort = Settings.Port;
  // IPv6 is listened on as well only when the host, lowercased and without its port, is exactly
  // "localhost".
  FServer->ListenIPv6 = host == "localhost";
  FServer->OnCommandGet = [self, tag, session, path, settings = std::move(Settings)](
                              TIdContext*, TIdHTTPRequestInfo* Request,
                              TIdHTTPResponseInfo* Response) {
    // Requests to another path, or with none of the redirect parameters, return without setting
    // any content.
    if (Request->Document != path) return;
    bool redirect = false;
    for (const std::string& name : settings.RedirectParams)
      redirect = redirect || Request->Params()->IndexOfName(name) >= 0;
    if (!redirect) return;
    const bool answer = settings.AnswerPage;
    // Only the redirect that carries the state sent is acted on; a stray request (another
    // process, a web page) gets the failure page and the sign-in keeps waiting.
    bool stateBack = false;
    if (settings.StateParams.empty()) {
      stateBack = SameSignInState(settings.State, Request->Params()->Values("state"));
    } else {
      for (const std::string& name : settings.StateParams)
        stateBack = stateBack || (Request->Params()->IndexOfName(name) >= 0 &&
                                  SameSignInState(settings.State, Request->Params()->Values(name)));
    }
    for (const auto& [name, value] : settings.StatePairs)
      stateBack = stateBack || (Request->Params()->IndexOfName(name) >= 0 &&
                                SameSignInState(value, Request->Params()->Values(name)));
    if (!stateBack) {
      if (answer) Response->ContentText = SignInAnswerPage(false);
      return;
    }
    // One outcome per sign-in: a second redirect finds it ended.
    if (session->Ended.exchange(true)) {
      if (answer) Response->ContentText = SignInAnswerPage(false);
      return;
    }
    TDecision decision;
    try {
      decision = settings.Handler(*Request->Params(), session->Abandoned);
    } catch (...) {
      decision.Result = srFailure;
      decision.Deliver = settings.DenyStep;
    }
    // Ignore and refuse clear Ended again so that a later redirect can still decide; only refuse
    // answers with the failure page.
    if (decision.Result == srIgnore || decision.Result == srRefuse) {
      session->Ended.store(false);
      if (answer && decision.Result == srRefuse) Response->ContentText = SignInAnswerPage(false);
      return;
    }
    // A sign-in stopped while the handler ran gets the failure page, and nothing is queued.
    if (session->Abandoned.load()) {
      if (answer) Response->ContentText = SignInAnswerPage(false);
      return;
    }
    if (answer) Response->ContentText = SignInAnswerPage(decision.Result == srSuccess);
    // The step holds the shared Session itself, so the pointer comparison below still tells
    // sessions apart after a Stop or a new Start has replaced or reset FSession.
    TThread::Queue(tag, [self, session, deliver = std::move(decision.Deliver)] {
      if (self->FSession != session) return;  // a newer sign-in abandoned this one
      self->Stop();
      if (deliver) deliver();
    });
  };
  // The server is activated before FSession is set; the handler uses its own captured session, not
  // FSession.
  FServer->SetActive(true);
  FSession = std::move(session);
}

}  // namespace nephora
