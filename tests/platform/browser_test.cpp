/*
 * Tests the web-browser component and the system-browser opener. The headless engine fires the
 * before-navigate event at once and queues the completion, which the synchronize pump delivers
 * later. A freed browser drops its queued completion, and components watching it are notified. A
 * scripted engine, installed through the engine factory, only records navigations and fires events
 * when the test asks. Address filtering decides what reaches the opener, and the default opener is
 * run against a script on PATH. The fixture drains queued calls before and after each test so none
 * carry over.
 */
#include "platform/ui/Browser.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/system/Files.h"
#include "platform/system/Threads.h"
#include "support/ScriptedBrowser.h"

namespace nephora {
namespace {

// Records each event's kind and URL; CancelAll is read at every before-navigate call, so a test
// can switch cancelling on and off between navigations.
struct NavigationLog {
  std::vector<std::string> Events;
  bool CancelAll = false;

  void Hook(TWebBrowser& B) {
    B.OnBeforeNavigate2 = [this, &B](TObject* Sender, TObject* Disp, const std::string& URL, int,
                                     const std::string&, const std::string&, const std::string&,
                                     bool& Cancel) {
      // The browser passes itself as both Sender and Disp, and Cancel must arrive false so the
      // handler alone decides it.
      EXPECT_EQ(Sender, &B);
      EXPECT_EQ(Disp, &B);
      EXPECT_FALSE(Cancel);
      Events.push_back("before " + URL);
      Cancel = CancelAll;
    };
    B.OnNavigateComplete2 = [this](TObject*, TObject*, const std::string& URL) {
      Events.push_back("complete " + URL);
    };
  }
};

class BrowserTest : public ::testing::Test {
 protected:
  void SetUp() override { Drain(); }
  void TearDown() override { Drain(); }
  // Runs CheckSynchronize until it reports nothing ran, capped at 100 rounds so a call that keeps
  // queuing another cannot hang the test.
  static void Drain() {
    for (int i = 0; i < 100 && CheckSynchronize(0); ++i) {
    }
  }
};

TEST_F(BrowserTest, HeadlessEngineFiresBeforeNavigateAtOnceAndCompletesFromTheQueue) {
  struct Case {
    const char* name;
    bool cancel;
    std::vector<std::string> events;
    std::string location;
  } const cases[] = {
      {"allowed",
       false,
       {"before https://a.test/x", "complete https://a.test/x"},
       "https://a.test/x"},
      {"cancelled", true, {"before https://a.test/x"}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto browser = MakeComponent<TWebBrowser>();
    NavigationLog log;
    log.CancelAll = c.cancel;
    log.Hook(*browser);
    browser->Navigate("https://a.test/x");
    // Before the queue is pumped only the before-event has fired, whether or not it was cancelled.
    EXPECT_EQ(log.Events, std::vector<std::string>{"before https://a.test/x"});
    // One pump delivers the queued completion; a cancelled navigation queued nothing, so it logs
    // one event and LocationURL stays empty.
    CheckSynchronize(0);
    EXPECT_EQ(log.Events, c.events);
    EXPECT_EQ(browser->LocationURL(), c.location);
  }
}

TEST_F(BrowserTest, AFreedBrowserNeverCompletesItsPendingNavigation) {
  auto browser = MakeComponent<TWebBrowser>();
  NavigationLog log;
  log.Hook(*browser);
  browser->Navigate("https://a.test/");
  browser.reset();
  // Freeing the browser removes its queued completion, so the pump below fires nothing more.
  EXPECT_EQ(TThread::QueuedCount(), 0u);
  CheckSynchronize(0);
  EXPECT_EQ(log.Events, std::vector<std::string>{"before https://a.test/"});
}

TEST_F(BrowserTest, ComponentsWatchingABrowserAreToldWhenItIsFreed) {
  struct Holder : TComponent {
    using TComponent::TComponent;
    TWebBrowser* Browser = nullptr;
    void Hold(TWebBrowser* B) {
      Browser = B;
      // Registers the holder with the browser, so the browser's destruction calls Notification
      // with opRemove.
      FreeNotification(B);
    }
    void Notification(TComponent* C, TOperation Op) override {
      // Clears the pointer only for the watched browser, then calls the base so its own
      // bookkeeping still runs.
      if (Op == opRemove && C == Browser) Browser = nullptr;
      TComponent::Notification(C, Op);
    }
  };
  auto holder = MakeComponent<Holder>();
  auto form = MakeComponent<TForm>();
  holder->Hold(CreateComponent<TWebBrowser>(form.get()));
  ASSERT_NE(holder->Browser, nullptr);
  form.reset();  // the form frees the browser it owns
  EXPECT_EQ(holder->Browser, nullptr);
}

TEST_F(BrowserTest, ScriptedEngineRecordsNavigationsAndFiresWhatTheTestSays) {
  // While alive, the script is the engine for each browser created; LastBrowser tracks the newest
  // live one, falling back to first when second is freed and to nullptr once both are gone.
  test::ScriptedBrowser script;
  std::vector<std::string> hooked;
  script.OnNavigate = [&](TWebBrowser&, const std::string& URL) { hooked.push_back(URL); };
  {
    auto first = MakeComponent<TWebBrowser>();
    auto second = MakeComponent<TWebBrowser>();
    EXPECT_EQ(script.BrowsersCreated(), 2);
    EXPECT_EQ(script.LastBrowser(), second.get());
    NavigationLog log;
    log.Hook(*first);
    first->Navigate("https://consent.test/");
    CheckSynchronize(0);
    // The scripted engine fires no events on Navigate; it only records the URL and calls
    // OnNavigate.
    EXPECT_TRUE(log.Events.empty()) << "the script fires nothing by itself";
    EXPECT_EQ(script.Navigations(), std::vector<std::string>{"https://consent.test/"});
    EXPECT_EQ(hooked, script.Navigations());

    log.CancelAll = true;
    // FireNavigation returns true when the handler cancelled: that URL logs only a before-event
    // and never becomes LocationURL.
    EXPECT_TRUE(script.FireNavigation("http://127.0.0.1:8888/?code=1", first.get()));
    log.CancelAll = false;
    EXPECT_FALSE(script.FireNavigation("https://consent.test/next", first.get()));
    EXPECT_EQ(log.Events, (std::vector<std::string>{"before http://127.0.0.1:8888/?code=1",
                                                    "before https://consent.test/next",
                                                    "complete https://consent.test/next"}));
    EXPECT_EQ(first->LocationURL(), "https://consent.test/next");
    second.reset();
    EXPECT_EQ(script.LastBrowser(), first.get());
  }
  EXPECT_EQ(script.LastBrowser(), nullptr);
}

TEST_F(BrowserTest, AnEmptyFactoryRestoresTheHeadlessEngine) {
  // A null factory returns the one it replaces; an empty result means the headless engine was in
  // use.
  auto previous = SetWebBrowserEngineFactory(nullptr);
  EXPECT_FALSE(previous);
  {
    test::ScriptedBrowser script;
    auto b = MakeComponent<TWebBrowser>();
    b->Navigate("https://a.test/");
    EXPECT_EQ(script.Navigations().size(), 1u);
  }
  auto b = MakeComponent<TWebBrowser>();
  NavigationLog log;
  log.Hook(*b);
  b->Navigate("https://a.test/");
  // One event, because the headless engine fires the before-event at once and queues the
  // completion for TearDown's drain.
  EXPECT_EQ(log.Events.size(), 1u) << "the script's factory is gone";
}

// Only http and https addresses with a host pass, scheme case ignored; leading option text and
// control characters such as newline or DEL are refused. The recorder must see exactly the
// accepted URLs, in order.
TEST_F(BrowserTest, OnlyWebAddressesReachTheSystemBrowser) {
  struct Case {
    const char* url;
    bool accepted;
  } const cases[] = {
      {"https://accounts.test/o/oauth2/auth?scope=a+b&state=x", true},
      {"http://127.0.0.1:8888/", true},
      {"HTTPS://Example.test/", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"ftp://example.test/", false},
      {"https://", false},
      {"", false},
      {"--help https://x.test/", false},
      {"https://x.test/\nrm -rf /", false},
      {"https://x.test/\x7f", false},
  };
  test::RecordingSystemBrowser recorder;
  std::vector<std::string> expected;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(IsWebAddress(c.url), c.accepted);
    EXPECT_EQ(OpenInSystemBrowser(c.url), c.accepted);
    if (c.accepted) expected.push_back(c.url);
  }
  EXPECT_EQ(recorder.Opened(), expected);
}

// A local file goes to the same opener as its absolute path, so that no name can pass for an
// option of the desktop's opener.
TEST_F(BrowserTest, ALocalFileReachesTheOpenerAsItsAbsolutePath) {
  // getcwd with a null buffer allocates the result, so it is released with free.
  char* cwd = getcwd(nullptr, 0);
  ASSERT_NE(cwd, nullptr);
  const std::string here = cwd;
  free(cwd);
  struct Case {
    std::string name;
    std::string opened;  // empty: refused
  } const cases[] = {
      {"/tmp/report.pdf", "/tmp/report.pdf"},
      {"report.pdf", here + "/report.pdf"},
      {"--help", here + "/--help"},
      {"sub/a b;c.txt", here + "/sub/a b;c.txt"},
      {"", ""},
      {"a\nb.txt", ""},
      {"a\x7F.txt", ""},
  };
  test::RecordingSystemBrowser recorder;
  std::vector<std::string> expected;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Relative names, including "--help", get the working directory prefixed, so every opened path
    // starts with '/'; empty names and control characters are refused.
    EXPECT_EQ(OpenLocalFile(c.name), !c.opened.empty());
    if (!c.opened.empty()) expected.push_back(c.opened);
  }
  EXPECT_EQ(recorder.Opened(), expected);
}

// The real opener, with a stand-in "xdg-open" first on PATH that writes its arguments.
TEST_F(BrowserTest, TheDefaultOpenerStartsXdgOpenWithTheAddressAsItsOneArgument) {
  char dirTemplate[] = "/tmp/nephora-opener-XXXXXX";
  ASSERT_NE(mkdtemp(dirTemplate), nullptr);
  const std::string dir = dirTemplate;
  const std::string out = dir + "/args";
  const std::string marker = dir + "/injected";
  const std::string script = dir + "/xdg-open";
  // An open descriptor of this process (a listening socket, say) must not reach the child.
  const int inheritable = open("/dev/null", O_RDONLY);
  // At least 3, so the descriptor is not one of the standard streams the child is expected to
  // have.
  ASSERT_GE(inheritable, 3);
  const std::string fd = std::to_string(inheritable);
  // The script writes its argument count, each argument, and "inherited" if the descriptor is open
  // in it; writing to a temporary file and then moving it means the poll below never reads a
  // partial file.
  WriteFileAtomic(script,
                  "#!/bin/sh\n{ printf '%s\\n' \"$#\" \"$@\"; if test -e /proc/$$/fd/" + fd +
                      "; then echo inherited; fi; } > '" + out + ".tmp' && mv '" + out + ".tmp' '" +
                      out + "'\n",
                  0700);
  const char* oldPath = std::getenv("PATH");
  const std::string savedPath = oldPath != nullptr ? oldPath : "";
  // Putting the temporary directory first on PATH makes this script the xdg-open that is found.
  setenv("PATH", (dir + ":" + savedPath).c_str(), 1);
  // nullptr selects the default opener; the returned opener is put back right after the call.
  const auto previous = SetSystemBrowserOpener(nullptr);

  // Spaces, $(...), ';' and quotes would create the marker or split into several arguments if the
  // address passed through a shell.
  const std::string url = "https://x.test/a b?q=$(touch " + marker + ");touch " + marker + "&'\"";
  const bool started = OpenInSystemBrowser(url);
  // PATH and the opener are restored before any ASSERT, so a failure cannot leave them changed.
  setenv("PATH", savedPath.c_str(), 1);
  SetSystemBrowserOpener(previous);
  close(inheritable);
  ASSERT_TRUE(started);

  // The opener can return before the child writes; polls up to 500 × 10 ms, 5 seconds.
  for (int i = 0; i < 500 && !FileExists(out); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(FileExists(out));
  // "1" shows exactly one argument, the address unchanged, and no "inherited" line follows.
  EXPECT_EQ(ReadFileText(out), "1\n" + url + "\n");
  EXPECT_FALSE(FileExists(marker));
  DeleteFile(out);
  DeleteFile(script);
  rmdir(dir.c_str());
}

}  // namespace
}  // namespace nephora
