#pragma once
// A scripted browser engine for tests. While a ScriptedBrowser lives, every TWebBrowser that
// is made gets a scripted engine: Navigate only records the address (and runs the test's
// OnNavigate hook), and the test fires before-navigate and navigate-complete for the
// addresses it chooses. Main thread only.

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/Browser.h"

namespace nephora::test {

class ScriptedBrowser {
 public:
  ScriptedBrowser();
  ~ScriptedBrowser();
  ScriptedBrowser(const ScriptedBrowser&) = delete;
  ScriptedBrowser& operator=(const ScriptedBrowser&) = delete;

  /// Every address asked for with Navigate, from any browser, in order.
  const std::vector<std::string>& Navigations() const noexcept { return FNavigations; }
  /// Browser controls made since this object was made.
  int BrowsersCreated() const noexcept { return FCreated; }
  /// The browser controls still alive, oldest first.
  const std::vector<TWebBrowser*>& LiveBrowsers() const noexcept { return FLive; }
  /// The newest browser control still alive; nullptr when none.
  TWebBrowser* LastBrowser() const noexcept { return FLive.empty() ? nullptr : FLive.back(); }

  /// Fires before-navigate for URL in Browser (the newest live one when null) and answers
  /// whether a handler cancelled. Fails the test when there is no browser.
  bool FireBeforeNavigate(const std::string& URL, TWebBrowser* Browser = nullptr);
  /// Fires navigate-complete for URL.
  void FireNavigateComplete(const std::string& URL, TWebBrowser* Browser = nullptr);
  /// Before-navigate, then navigate-complete when not cancelled; answers the cancel flag.
  bool FireNavigation(const std::string& URL, TWebBrowser* Browser = nullptr);

  /// Runs after each Navigate has been recorded, on the caller's stack.
  std::function<void(TWebBrowser&, const std::string&)> OnNavigate;

 private:
  class Engine;
  friend class Engine;
  TWebBrowser* Target(TWebBrowser* Browser) const;

  TWebBrowserEngineFactory FPrevious;
  std::vector<std::string> FNavigations;
  std::vector<TWebBrowser*> FLive;
  int FCreated = 0;
};

/// Records the addresses handed to the system browser while it lives.
class RecordingSystemBrowser {
 public:
  RecordingSystemBrowser();
  ~RecordingSystemBrowser();
  RecordingSystemBrowser(const RecordingSystemBrowser&) = delete;
  RecordingSystemBrowser& operator=(const RecordingSystemBrowser&) = delete;

  std::vector<std::string> Opened() const;

 private:
  struct State;
  std::shared_ptr<State> FState;
  TSystemBrowserOpener FPrevious;
};

}  // namespace nephora::test
