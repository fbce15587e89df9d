/*
 * Connects the TWebBrowser control to a page engine, and hands web, mail and file addresses to the
 * desktop. A control takes its engine from the global factory when it is built, or the headless
 * engine when the factory gives none. Navigation runs from the control into the engine, which
 * reports back through DoBeforeNavigate2 and DoNavigateComplete2. Each open function checks its
 * input, copies the replaceable opener under its mutex, and falls back to spawning xdg-open.
 */
#include "platform/ui/Browser.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "platform/objects/SysUtils.h"
#include "platform/system/Files.h"
#include "platform/system/Threads.h"

extern char** environ;

namespace nephora {

namespace {

// Read by each TWebBrowser constructor and written by SetWebBrowserEngineFactory, without a lock.
TWebBrowserEngineFactory GEngineFactory;

class THeadlessEngine : public IWebBrowserEngine {
 public:
  // A cancelled before-navigate ends the navigation here. Otherwise completion does not fire
  // inside this call; it is queued and runs later from the main-thread queue.
  void Navigate(TWebBrowser& Host, const std::string& URL) override {
    if (Host.DoBeforeNavigate2(URL)) return;
    TWebBrowser* host = &Host;
    // Tagged with the control, which drops the step when it is freed first.
    TThread::Queue(host, [host, URL] { host->DoNavigateComplete2(URL); });
  }
};

std::mutex GOpenerLock;
TSystemBrowserOpener GOpener;

// Starts "xdg-open URL" without a shell; the address is one argument, so nothing in it is
// ever read as a command or an option. The child is reaped by a detached thread, since the
// desktop's opener may run as long as the browser does.
bool SpawnXdgOpen(const std::string& URL) {
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return false;
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // Listening sockets and token files of this process stay out of the browser.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  std::string program = "xdg-open";
  std::string arg = URL;
  char* argv[] = {program.data(), arg.data(), nullptr};
  pid_t pid = 0;
  // posix_spawnp looks the program up on PATH. A nonzero result, such as xdg-open not being found,
  // answers false and leaves no child to reap.
  const int rc = posix_spawnp(&pid, "xdg-open", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  std::thread([pid] {
    int status = 0;
    // Waiting is retried when a signal interrupts it. The answer true means only that the program
    // started, not what it did.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Browser control

TWebBrowserEngineFactory SetWebBrowserEngineFactory(TWebBrowserEngineFactory AFactory) {
  TWebBrowserEngineFactory previous = std::move(GEngineFactory);
  GEngineFactory = std::move(AFactory);
  return previous;
}

std::unique_ptr<IWebBrowserEngine> CreateHeadlessBrowserEngine() {
  return std::make_unique<THeadlessEngine>();
}

TWebBrowser::TWebBrowser(TComponent* AOwner) : TWinControl(AOwner) {
  // A factory that answers nullptr also gets the headless engine, so FEngine is never empty after
  // construction.
  if (GEngineFactory) FEngine = GEngineFactory(*this);
  if (!FEngine) FEngine = CreateHeadlessBrowserEngine();
}

TWebBrowser::~TWebBrowser() {
  // Queued completions tagged with this control are dropped before the engine goes, so none of
  // them runs on a freed control.
  TThread::RemoveQueuedEvents(this);
  FEngine.reset();
}

void TWebBrowser::Navigate(const std::string& URL) {
  FEngine->Navigate(*this, URL);
}

bool TWebBrowser::DoBeforeNavigate2(const std::string& URL, int Flags,
                                    const std::string& TargetFrameName, const std::string& PostData,
                                    const std::string& Headers) {
  bool cancel = false;
  OnBeforeNavigate2(this, this, URL, Flags, TargetFrameName, PostData, Headers, cancel);
  return cancel;
}

void TWebBrowser::DoNavigateComplete2(const std::string& URL) {
  // The location is stored before the event, so a handler already reads the new LocationURL.
  FLocationURL = URL;
  OnNavigateComplete2(this, this, URL);
}

// ---------------------------------------------------------------------------------------------
// System browser

bool IsWebAddress(std::string_view URL) noexcept {
  std::size_t rest;
  if (StartsText("https://", URL))
    rest = 8;
  else if (StartsText("http://", URL))
    rest = 7;
  else
    return false;
  if (URL.size() <= rest) return false;
  for (unsigned char c : URL)
    if (c < 0x20 || c == 0x7F) return false;
  return true;
}

bool OpenInSystemBrowser(const std::string& URL) {
  if (!IsWebAddress(URL)) return false;
  // The opener is copied under the lock and called after the lock is released. An opener that runs
  // long, or that calls SetSystemBrowserOpener, therefore never holds or re-takes the
  // non-recursive mutex.
  TSystemBrowserOpener opener;
  {
    std::lock_guard<std::mutex> guard(GOpenerLock);
    opener = GOpener;
  }
  return opener ? opener(URL) : SpawnXdgOpen(URL);
}

bool OpenMailAddress(const std::string& URL) {
  // Seven is the length of "mailto:", so "mailto:" alone is refused.
  if (!StartsText("mailto:", URL) || URL.size() <= 7) return false;
  for (unsigned char c : URL)
    if (c < 0x20 || c == 0x7F) return false;
  TSystemBrowserOpener opener;
  {
    std::lock_guard<std::mutex> guard(GOpenerLock);
    opener = GOpener;
  }
  return opener ? opener(URL) : SpawnXdgOpen(URL);
}

bool OpenLocalFile(const std::string& FileName) {
  if (FileName.empty()) return false;
  for (unsigned char c : FileName)
    if (c < 0x20 || c == 0x7F) return false;
  std::string path = FileName;
  // A relative name is joined to the current folder without a doubled slash at the root: "a.txt"
  // in "/home/u" gives "/home/u/a.txt", and in "/" gives "/a.txt". An unknown current folder
  // answers false.
  if (path[0] != '/') {
    const std::string cwd = GetCurrentDir();
    if (cwd.empty()) return false;
    path = cwd + (cwd == "/" ? "" : "/") + path;
  }
  TSystemBrowserOpener opener;
  {
    std::lock_guard<std::mutex> guard(GOpenerLock);
    opener = GOpener;
  }
  return opener ? opener(path) : SpawnXdgOpen(path);
}

TSystemBrowserOpener SetSystemBrowserOpener(TSystemBrowserOpener AOpener) {
  std::lock_guard<std::mutex> guard(GOpenerLock);
  TSystemBrowserOpener previous = std::move(GOpener);
  GOpener = std::move(AOpener);
  return previous;
}

}  // namespace nephora
