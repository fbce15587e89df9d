/*
 * Installs a scripted engine factory for the script's lifetime, so each browser control made gets
 * an Engine that records Navigate addresses, runs OnNavigate and keeps the script's list of live
 * controls; the Fire methods then play before-navigate and navigate-complete on a chosen or newest
 * live control. RecordingSystemBrowser likewise swaps in a system-browser opener that records each
 * address under a lock and reports success. Both put back the previous hook when destroyed.
 */
#include "ScriptedBrowser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>

namespace nephora::test {

class ScriptedBrowser::Engine : public IWebBrowserEngine {
 public:
  Engine(ScriptedBrowser& Script, TWebBrowser& Host) : FScript(Script), FHost(Host) {
    // Counts the control and registers it as live; the destructor removes it, so LiveBrowsers
    // holds only controls whose engine still exists.
    ++FScript.FCreated;
    FScript.FLive.push_back(&Host);
  }
  ~Engine() override {
    auto& live = FScript.FLive;
    live.erase(std::remove(live.begin(), live.end(), &FHost), live.end());
  }
  void Navigate(TWebBrowser& Host, const std::string& URL) override {
    // Recorded before OnNavigate runs, so the hook already finds its address in Navigations.
    FScript.FNavigations.push_back(URL);
    if (FScript.OnNavigate) FScript.OnNavigate(Host, URL);
  }

 private:
  ScriptedBrowser& FScript;
  TWebBrowser& FHost;
};

ScriptedBrowser::ScriptedBrowser() {
  FPrevious = SetWebBrowserEngineFactory(
      [this](TWebBrowser& Host) { return std::make_unique<Engine>(*this, Host); });
}

ScriptedBrowser::~ScriptedBrowser() {
  // Browsers that outlive the script keep an engine that points here: fail loudly.
  EXPECT_TRUE(FLive.empty()) << FLive.size() << " browser control(s) outlive the script";
  SetWebBrowserEngineFactory(std::move(FPrevious));
}

TWebBrowser* ScriptedBrowser::Target(TWebBrowser* Browser) const {
  TWebBrowser* target = Browser != nullptr ? Browser : LastBrowser();
  EXPECT_NE(target, nullptr) << "no browser control to fire the event in";
  return target;
}

bool ScriptedBrowser::FireBeforeNavigate(const std::string& URL, TWebBrowser* Browser) {
  TWebBrowser* target = Target(Browser);
  return target != nullptr && target->DoBeforeNavigate2(URL);
}

void ScriptedBrowser::FireNavigateComplete(const std::string& URL, TWebBrowser* Browser) {
  if (TWebBrowser* target = Target(Browser)) target->DoNavigateComplete2(URL);
}

// A cancelled before-navigate skips navigate-complete and answers true; with no target nothing
// fires and it answers false.
bool ScriptedBrowser::FireNavigation(const std::string& URL, TWebBrowser* Browser) {
  TWebBrowser* target = Target(Browser);
  if (target == nullptr) return false;
  if (target->DoBeforeNavigate2(URL)) return true;
  target->DoNavigateComplete2(URL);
  return false;
}

struct RecordingSystemBrowser::State {
  std::mutex Lock;
  std::vector<std::string> Opened;
};

RecordingSystemBrowser::RecordingSystemBrowser() : FState(std::make_shared<State>()) {
  // The opener captures the shared state by value, so the recorded list stays alive as long as any
  // copy of the opener does.
  std::shared_ptr<State> state = FState;
  FPrevious = SetSystemBrowserOpener([state](const std::string& URL) {
    std::lock_guard<std::mutex> guard(state->Lock);
    state->Opened.push_back(URL);
    // Always answers true, so a component goes on as if the browser had opened.
    return true;
  });
}

RecordingSystemBrowser::~RecordingSystemBrowser() {
  SetSystemBrowserOpener(std::move(FPrevious));
}

std::vector<std::string> RecordingSystemBrowser::Opened() const {
  // Copies the list under the lock, giving a snapshot that later opens do not change.
  std::lock_guard<std::mutex> guard(FState->Lock);
  return FState->Opened;
}

}  // namespace nephora::test
