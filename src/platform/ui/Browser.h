#pragma once
// The browser control and the system-browser opener.
//
// TWebBrowser is the control that a form or an application holds; what it shows comes from
// an engine behind the IWebBrowserEngine interface. The default engine is headless: it
// fires the navigation events as a page load would, without loading anything. An
// application plugs in a real engine, and tests a scripted one, through
// SetWebBrowserEngineFactory.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/ui/Forms.h"

namespace nephora {

class TWebBrowser;

/// Before-navigate: sender, dispatch object (the browser), address, flags, target frame,
/// post data, headers, and the cancel flag that a handler sets to stop the navigation.
using TWebBrowserBeforeNavigate2 =
    TEvent<TObject*, TObject*, const std::string&, int, const std::string&, const std::string&,
           const std::string&, bool&>;
/// Navigate-complete: sender, dispatch object (the browser), address.
using TWebBrowserNavigateComplete2 = TEvent<TObject*, TObject*, const std::string&>;

/// What loads pages into a TWebBrowser. An engine belongs to one browser control, is made
/// when the control is made and freed with it, and reports back through the control's
/// DoBeforeNavigate2 and DoNavigateComplete2, on the main thread.
class IWebBrowserEngine {
 public:
  virtual ~IWebBrowserEngine() = default;
  /// Starts loading URL into Host.
  virtual void Navigate(TWebBrowser& Host, const std::string& URL) = 0;
};

/// Makes the engine of a new browser control.
using TWebBrowserEngineFactory = std::function<std::unique_ptr<IWebBrowserEngine>(TWebBrowser&)>;

/// Replaces the factory used for browser controls made from now on and returns the
/// previous one; an empty factory restores the headless engine. Main thread only.
TWebBrowserEngineFactory SetWebBrowserEngineFactory(TWebBrowserEngineFactory AFactory);

/// The headless engine: fires before-navigate at once; when no handler cancels, it posts
/// the navigate-complete to the main-thread queue, as a finished page load would.
std::unique_ptr<IWebBrowserEngine> CreateHeadlessBrowserEngine();

/// A browser control. Other components learn that it is being freed through the
/// component free notification (FreeNotification / Notification opRemove).
class TWebBrowser : public TWinControl {
 public:
  explicit TWebBrowser(TComponent* AOwner);
  ~TWebBrowser() override;
  std::string ClassName() const override { return "TWebBrowser"; }

  /// Asks the engine to load URL.
  void Navigate(const std::string& URL);
  /// The address of the last completed navigation.
  const std::string& LocationURL() const noexcept { return FLocationURL; }
  IWebBrowserEngine& Engine() const noexcept { return *FEngine; }

  /// No script-error dialogs.
  bool Silent = false;
  TWebBrowserBeforeNavigate2 OnBeforeNavigate2;
  TWebBrowserNavigateComplete2 OnNavigateComplete2;

  /// For engines: fires OnBeforeNavigate2 and answers true when a handler cancelled.
  bool DoBeforeNavigate2(const std::string& URL, int Flags = 0,
                         const std::string& TargetFrameName = std::string(),
                         const std::string& PostData = std::string(),
                         const std::string& Headers = std::string());
  /// For engines: takes URL as the location and fires OnNavigateComplete2.
  void DoNavigateComplete2(const std::string& URL);

 private:
  std::unique_ptr<IWebBrowserEngine> FEngine;
  std::string FLocationURL;
};

/// True for an absolute http or https address (scheme in any letter case) with something
/// after "//" and no control characters.
bool IsWebAddress(std::string_view URL) noexcept;

/// Opens a web address in the user's browser, or a local file (an absolute path) with the
/// desktop's application for it; answers whether it started.
using TSystemBrowserOpener = std::function<bool(const std::string& URL)>;

/// Opens URL in the system browser: the desktop's "xdg-open" is started directly (no
/// shell) with the address as its one argument, unless an opener was set. Answers false,
/// without starting anything, for an address that is not IsWebAddress; otherwise answers
/// what the opener answers.
bool OpenInSystemBrowser(const std::string& URL);

/// Opens a "mailto:" address (something after the scheme, no control character) with the
/// desktop's mail program, through the same opener; answers false, starting nothing, for
/// anything else.
bool OpenMailAddress(const std::string& URL);

/// Opens a local file with the desktop's application for it, as OpenInSystemBrowser opens an
/// address (the same opener), handing over the absolute path: a relative name is taken from
/// the current folder, so the one argument never starts with "-". Answers false, without
/// starting anything, for an empty name or one with a control character.
bool OpenLocalFile(const std::string& FileName);

/// Replaces the system-browser opener (tests record addresses with it) and returns the
/// previous one; an empty opener restores xdg-open. Any thread.
TSystemBrowserOpener SetSystemBrowserOpener(TSystemBrowserOpener AOpener);

}  // namespace nephora
