/*
 * Tests the sign-in window layer of the cloud components, the tree filling of the storage
 * component, and the IE emulation setting. A probe subclass exposes the browser field and the
 * token event. The fixture writes the close, token and connected events into a log. Most tests
 * queue steps with TThread::Queue; these run only while CreateOAuthForm pumps its modal loop, so
 * they act on the shown window. Each such test builds a ModalWatchdog from a rescue step that
 * cancels the shown window, so a failing step cannot leave the modal loop running.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "core/signin/CloudBaseWin.h"
#include "platform/objects/TypInfo.h"
#include "platform/system/Files.h"
#include "platform/system/Registry.h"
#include "platform/system/Threads.h"
#include "support/ModalWatchdog.h"
#include "support/ScriptedBrowser.h"

namespace nephora {
namespace {

/// Exposes the used browser and the protected events of the sign-in layer.
template <class Base>
class TWinProbe : public Base {
 public:
  using Base::Base;
  TWebBrowser* UsedBrowser() const { return this->FUsedBrowser; }
  // Fires the protected token event, so a queued step can act like a listener that has just
  // received a token.
  void ReceivedAccessToken() { this->DoReceivedAccessToken(); }
};
using TBaseProbe = TWinProbe<TCloudBaseWin>;
using TStorageProbe = TWinProbe<TCloudStorageWin>;

/// Learns through the free notification when a watched component is freed.
class Watcher : public TComponent {
 public:
  explicit Watcher(TComponent* AOwner) : TComponent(AOwner) {}
  void Watch(TComponent* C) { FreeNotification(C); }
  std::vector<TComponent*> Freed;

 protected:
  // Records only removals, which is how freeing a watched component is reported. It still forwards
  // every operation to the base.
  void Notification(TComponent* AComponent, TOperation Operation) override {
    if (Operation == opRemove) Freed.push_back(AComponent);
    TComponent::Notification(AComponent, Operation);
  }
};

class SignInWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Runs steps left queued by earlier tests, so they cannot fire inside this test's modal loop.
    Drain();
    component->OnAuthFormClose = [this](TObject* Sender) {
      EXPECT_EQ(Sender, component.get());
      log.push_back("OnAuthFormClose");
    };
    component->OnReceivedAccessToken = [this](TObject*) { log.push_back("OnReceivedAccessToken"); };
    component->OnConnected = [this](TObject*) { log.push_back("OnConnected"); };
  }
  void TearDown() override {
    // The component is freed before the drain. The freeing test shows that steps queued against a
    // freed component are dropped rather than run.
    component.reset();
    Drain();
  }
  static void Drain() {
    // CheckSynchronize(0) returns true while it still finds work, so the loop ends at the first
    // empty round. The 100-round cap stops a step that keeps requeueing itself from hanging the
    // test.
    for (int i = 0; i < 100 && CheckSynchronize(0); ++i) {
    }
  }
  /// The sign-in window, found through its browser control.
  TForm* Window() const {
    TWebBrowser* b = component->Browser();
    // The window is the browser's parent, so there is no window once the browser is gone.
    return b != nullptr ? dynamic_cast<TForm*>(b->Parent()) : nullptr;
  }
  /// Closes whatever window is shown, for the watchdog.
  auto Rescue() {
    return [this] {
      TForm* w = Window();
      if (w == nullptr) w = Screen->ActiveModalForm();  // its browser control may be gone
      if (w != nullptr) w->SetModalResult(mrCancel);
    };
  }

  test::ScriptedBrowser script;
  // A new component is made for each test, so event handlers and windows never carry over between
  // tests.
  std::unique_ptr<TBaseProbe> component = MakeComponent<TBaseProbe>();
  std::vector<std::string> log;
};

TEST_F(SignInWindowTest, WindowSettingsHaveDefaultsAndAreCopiedFromTheirOwnKindOnly) {
  const TAuthFormSettings* settings = component->AuthFormSettings();
  EXPECT_EQ(settings->Caption, "Authorize");
  EXPECT_EQ(settings->Width, 900);
  EXPECT_EQ(settings->Height, 600);

  TAuthFormSettings other;
  other.Caption = "Sign in";
  other.Width = 640;
  other.Height = 480;
  component->SetAuthFormSettings(&other);
  // The component keeps its own settings object; the earlier pointer still shows the copied
  // values.
  EXPECT_NE(component->AuthFormSettings(), &other) << "copied, not taken over";
  EXPECT_EQ(settings->Caption, "Sign in");
  EXPECT_EQ(settings->Width, 640);
  EXPECT_EQ(settings->Height, 480);

  TCloudApp notSettings;
  // A TCloudApp is not window settings, so assigning it changes nothing; a null argument is
  // ignored the same way, as the checks below confirm.
  EXPECT_NO_THROW(component->AuthFormSettings()->Assign(&notSettings));
  EXPECT_NO_THROW(component->SetAuthFormSettings(nullptr));
  EXPECT_EQ(settings->Caption, "Sign in");
  EXPECT_EQ(settings->Width, 640);
}

TEST_F(SignInWindowTest, CreateOAuthFormShowsTheModalWindowUntilCloseOAuthForm) {
  component->AuthFormSettings()->Width = 800;
  std::vector<std::string> seen;
  // Queued before the modal loop starts, so it runs while the window is modal.
  TThread::Queue([&] {
    TForm* w = Window();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->Modal());
    EXPECT_EQ(w->Caption, "Authorize");
    EXPECT_EQ(w->Width, 800);
    EXPECT_EQ(w->Height, 600);
    // The window is centred: on a 1920-wide screen, Left = (1920 - 800) / 2 = 560.
    EXPECT_EQ(w->Left, (Screen->Width - 800) / 2);
    EXPECT_EQ(w->Top, (Screen->Height - 600) / 2);
    TWebBrowser* b = component->Browser();
    EXPECT_EQ(component->UsedBrowser(), b);
    EXPECT_TRUE(b->Silent);
    EXPECT_EQ(b->Align, alClient);
    EXPECT_EQ(b->Owner(), w);
    // The redirect arrives in the browser; the service's handlers see it.
    EXPECT_TRUE(script.FireBeforeNavigate("http://127.0.0.1:8888/?code=abc"));
    script.FireNavigateComplete("http://127.0.0.1:8888/?code=abc");
    component->CloseOAuthForm();
  });
  test::ModalWatchdog watchdog(Rescue());
  component->CreateOAuthForm(
      "https://accounts.test/auth?client_id=k",
      [&](TObject*, TObject*, const std::string& URL, int, const std::string&, const std::string&,
          const std::string&, bool& Cancel) {
        seen.push_back("before " + URL);
        Cancel = true;
      },
      [&](TObject*, TObject*, const std::string& URL) { seen.push_back("complete " + URL); });
  // Only the start URL is navigated by the component.
  EXPECT_EQ(script.Navigations(),
            std::vector<std::string>{"https://accounts.test/auth?client_id=k"});
  EXPECT_EQ(seen, (std::vector<std::string>{"before http://127.0.0.1:8888/?code=abc",
                                            "complete http://127.0.0.1:8888/?code=abc"}));
  EXPECT_EQ(log, std::vector<std::string>{"OnAuthFormClose"});
  // Closing frees the window and its browser and clears both browser references.
  EXPECT_EQ(component->Browser(), nullptr);
  EXPECT_EQ(component->UsedBrowser(), nullptr);
  EXPECT_TRUE(script.LiveBrowsers().empty()) << "the window and its browser were freed";
}

TEST_F(SignInWindowTest, ClosingTheWindowByTheUserOrByCodeEndsTheSignInTheSameWay) {
  struct Case {
    const char* name;
    bool byUser;
  } const cases[] = {{"close box", true}, {"CloseOAuthForm", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    log.clear();
    // A new watcher for each case, so Freed counts only this case's window.
    const auto watcher = MakeComponent<Watcher>();
    TThread::Queue([&] {
      watcher->Watch(Window());
      if (c.byUser)
        Window()->Close();
      else
        component->CloseOAuthForm();
    });
    test::ModalWatchdog watchdog(Rescue());
    component->CreateOAuthForm("https://accounts.test/auth", nullptr, nullptr);
    EXPECT_EQ(log, std::vector<std::string>{"OnAuthFormClose"});
    EXPECT_EQ(watcher->Freed.size(), 1u);
    EXPECT_EQ(component->Browser(), nullptr);
    // A second close with no window shown fires no event; the log size below stays at 1.
    component->CloseOAuthForm();  // no window: nothing
    EXPECT_EQ(log.size(), 1u);
  }
}

TEST_F(SignInWindowTest, AListenerOutcomeRunsInsideTheModalLoopThenTheWindowCloses) {
  TBaseProbe* target = component.get();
  std::thread listener([target] {
    TThread::Queue(target, [target] {
      target->CloseOAuthForm();
      target->ReceivedAccessToken();
    });
  });
  // Joining makes sure the step is queued before CreateOAuthForm starts pumping.
  listener.join();
  test::ModalWatchdog watchdog(Rescue());
  component->CreateOAuthForm("https://accounts.test/auth", nullptr, nullptr);
  // CloseOAuthForm runs first, yet OnAuthFormClose is logged last. Closing only ends the modal
  // loop, and the close event fires after the loop returns, after the token and connected events
  // that ran inside it.
  EXPECT_EQ(log,
            (std::vector<std::string>{"OnReceivedAccessToken", "OnConnected", "OnAuthFormClose"}));
}

TEST_F(SignInWindowTest, ARaisingCloseHandlerLeavesNoWindowBehind) {
  component->OnAuthFormClose = [](TObject*) { throw EAbort("handler failed"); };
  TThread::Queue([&] { component->CloseOAuthForm(); });
  {
    test::ModalWatchdog watchdog(Rescue());
    EXPECT_THROW(component->CreateOAuthForm("https://accounts.test/auth", nullptr, nullptr),
                 EAbort);
  }
  EXPECT_EQ(component->Browser(), nullptr);
  EXPECT_TRUE(script.LiveBrowsers().empty());

  // The next sign-in shows its window again.
  component->OnAuthFormClose = nullptr;
  TThread::Queue([&] { component->CloseOAuthForm(); });
  test::ModalWatchdog watchdog(Rescue());
  component->CreateOAuthForm("https://accounts.test/auth", nullptr, nullptr);
  // Two navigations in total: the failed sign-in and this one, so the refused state did not
  // linger.
  EXPECT_EQ(script.Navigations().size(), 2u);
}

TEST_F(SignInWindowTest, ASecondWindowIsRefusedWhileOneIsShown) {
  bool refused = false;
  TThread::Queue([&] {
    try {
      component->CreateOAuthForm("https://accounts.test/again", nullptr, nullptr);
    } catch (const EInvalidOperation& e) {
      refused = e.Message() == "A sign-in window is already shown";
    }
    component->CloseOAuthForm();
  });
  test::ModalWatchdog watchdog(Rescue());
  component->CreateOAuthForm("https://accounts.test/auth", nullptr, nullptr);
  EXPECT_TRUE(refused);
  // The nested call is refused before it navigates.
  EXPECT_EQ(script.Navigations().size(), 1u);
}

TEST_F(SignInWindowTest, FreeingTheComponentDuringTheModalLoopFreesTheWindowSafely) {
  bool laterStepRan = false;
  TBaseProbe* target = component.get();
  // The first queued step frees the component while it is inside its own modal loop.
  TThread::Queue([&] { component.reset(); });
  TThread::Queue(target, [&] { laterStepRan = true; });
  // An empty rescue is used because Rescue() would read the freed component.
  test::ModalWatchdog watchdog([] {});
  target->CreateOAuthForm("https://accounts.test/auth", nullptr, nullptr);
  // Gives the step queued against the freed component one more chance to run, so its absence is
  // meaningful.
  CheckSynchronize(0);
  EXPECT_FALSE(laterStepRan) << "the freed component's steps were dropped";
  EXPECT_TRUE(script.LiveBrowsers().empty());
  EXPECT_TRUE(log.empty()) << "no close event from a component being freed";
}

TEST_F(SignInWindowTest, FreedBrowserControlsAreForgotten) {
  // The application's browser.
  auto appBrowser = MakeComponent<TWebBrowser>();
  auto storage = MakeComponent<TStorageProbe>();
  component->SetAuthBrowser(appBrowser.get());
  storage->SetAuthBrowser(appBrowser.get());
  EXPECT_EQ(component->AuthBrowser(), appBrowser.get());
  appBrowser.reset();
  // Both components that referenced the freed browser forget it.
  EXPECT_EQ(component->AuthBrowser(), nullptr);
  EXPECT_EQ(storage->AuthBrowser(), nullptr);

  // The window's own browser, freed while the window is shown.
  TThread::Queue([&] {
    // The window's browser is freed while the window is still shown. Rescue then finds the window
    // through Screen, because Window() no longer can.
    delete component->Browser();
    EXPECT_EQ(component->Browser(), nullptr);
    EXPECT_EQ(component->UsedBrowser(), nullptr);
    storage.reset();
    component->CloseOAuthForm();
  });
  test::ModalWatchdog watchdog(Rescue());
  component->CreateOAuthForm("https://accounts.test/auth", nullptr, nullptr);
  // The close event still fires once, even though the browser went first.
  EXPECT_EQ(log, std::vector<std::string>{"OnAuthFormClose"});
}

TEST(SignInWindowClasses, PublishTheirWindowSettingsBrowserAndDrive) {
  auto created = FindClass("TCloudStorageWin")->Create();
  auto* storage = dynamic_cast<TCloudStorageWin*>(created.get());
  ASSERT_NE(storage, nullptr);
  // Creating the class through the registry also gives the Drive collection, which the property
  // lookup below returns.
  ASSERT_NE(storage->Drive(), nullptr) << "made through the class registry, Drive exists";
  EXPECT_EQ(GetObjectProp(storage, GetPropInfo(storage, "Drive")), storage->Drive());

  TObject* settings = GetObjectProp(storage, GetPropInfo(storage, "AuthFormSettings"));
  EXPECT_EQ(GetStrProp(settings, GetPropInfo(settings, "Caption")), "Authorize");
  EXPECT_EQ(GetOrdProp(settings, GetPropInfo(settings, "Width")), 900);
  EXPECT_EQ(GetOrdProp(settings, GetPropInfo(settings, "Height")), 600);

  auto browser = MakeComponent<TWebBrowser>();
  SetObjectProp(storage, GetPropInfo(storage, "AuthBrowser"), browser.get());
  EXPECT_EQ(storage->AuthBrowser(), browser.get());
  EXPECT_NE(GetPropInfo(storage, "OnAuthFormClose"), nullptr);
  // Each of these names is registered and creates an object of its own class.
  for (const char* name : {"TCloudBaseWin", "TCloudImageToURL", "TCloudLookupProvider"}) {
    SCOPED_TRACE(name);
    auto c = FindClass(name)->Create();
    EXPECT_EQ(c->ClassName(), name);
  }
}

TEST(CloudImageToURL, TheBaseUploadsNothing) {
  auto uploader = MakeComponent<TCloudImageToURL>();
  // The base class uploads nothing and returns an empty URL.
  EXPECT_EQ(uploader->UploadImage("/tmp/picture.jpg"), "");
}

// ---------------------------------------------------------------------------------------------

class FillTreeViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // docs/ (a.txt, sub/ (b.txt)), empty/ (no sub-folder collection), c.txt
    TCloudItems* drive = storage->Drive();
    docs = Add(drive, "docs", ciFolder);
    // CheckFolder must run before Folder() can take children; "empty" skips it.
    docs->CheckFolder();
    a = Add(docs->Folder(), "a.txt", ciFile);
    sub = Add(docs->Folder(), "sub", ciFolder);
    sub->CheckFolder();
    b = Add(sub->Folder(), "b.txt", ciFile);
    empty = Add(drive, "empty", ciFolder);
    c = Add(drive, "c.txt", ciFile);
    // Records each selection change, including a change to nothing.
    tree->OnChange = [this](TObject*, TTreeNode* Node) { changes.push_back(Node); };
  }
  static TCloudItem* Add(TCloudItems* Items, const std::string& Name, TCloudItemType Type) {
    TCloudItem* item = Items->Add();
    item->FileName = Name;
    item->ItemType = Type;
    return item;
  }

  std::unique_ptr<TCloudStorageWin> storage = MakeComponent<TCloudStorageWin>();
  std::unique_ptr<TTreeView> tree = MakeComponent<TTreeView>();
  std::unique_ptr<TImageList> images = MakeComponent<TImageList>();
  TCloudItem *docs, *a, *sub, *b, *empty, *c;
  std::vector<TTreeNode*> changes;
};

TEST_F(FillTreeViewTest, FillsNodesImagesAndSelection) {
  struct Case {
    const char* name;
    bool withImages;
  } const cases[] = {{"with image list", true}, {"without image list", false}};
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    // A stale node is added each round to show that filling clears the tree first.
    tree->Items().Add(nullptr, "stale");
    tree->SetImages(tc.withImages ? images.get() : nullptr);
    changes.clear();
    storage->FillTreeView(tree.get());

    struct Node {
      const char* text;
      TCloudItem* data;
      int level;
      int image, selected, expanded;
    };
    // With images, a folder uses 0 and 2 when expanded and a file uses 1 for both normal and
    // selected; without an image list, every index is -1. A folder's selected index is -1 in both
    // cases.
    const int f = tc.withImages ? 0 : -1, x = tc.withImages ? 2 : -1, i1 = tc.withImages ? 1 : -1;
    // Nodes come in depth-first order, with each folder's children right after it: docs, a.txt,
    // sub, b.txt, then the root's empty and c.txt.
    const Node expected[] = {
        {"docs", docs, 0, f, -1, x}, {"a.txt", a, 1, i1, i1, -1},   {"sub", sub, 1, f, -1, x},
        {"b.txt", b, 2, i1, i1, -1}, {"empty", empty, 0, f, -1, x}, {"c.txt", c, 0, i1, i1, -1},
    };
    ASSERT_EQ(tree->Items().Count(), 6);
    for (int n = 0; n < 6; ++n) {
      const TTreeNode* node = tree->Items().Item(n);
      const Node& e = expected[n];
      SCOPED_TRACE(e.text);
      EXPECT_EQ(node->Text, e.text);
      EXPECT_EQ(node->Data, e.data);
      EXPECT_EQ(node->Level(), e.level);
      EXPECT_EQ(node->ImageIndex, e.image);
      EXPECT_EQ(node->SelectedIndex, e.selected);
      EXPECT_EQ(node->ExpandedImageIndex, e.expanded);
    }
    // The first node is selected, and the last change event reports it.
    EXPECT_EQ(tree->Selected(), tree->Items().GetFirstNode());
    ASSERT_FALSE(changes.empty());
    EXPECT_EQ(changes.back(), tree->Items().GetFirstNode());
  }
}

TEST_F(FillTreeViewTest, NoTreeDoesNothingAndAnEmptyDriveLeavesAnEmptyTree) {
  EXPECT_NO_THROW(storage->FillTreeView(nullptr));
  storage->Drive()->Clear();
  // The stale node is selected, so removing it produces the one change event checked below.
  tree->SetSelected(tree->Items().Add(nullptr, "stale"));
  changes.clear();
  storage->FillTreeView(tree.get());
  EXPECT_EQ(tree->Items().Count(), 0);
  EXPECT_EQ(tree->Selected(), nullptr);
  EXPECT_EQ(changes, std::vector<TTreeNode*>{nullptr}) << "only the removal of the stale node";
}

// ---------------------------------------------------------------------------------------------

TEST(SetIEEmulation, WritesTheProgramsValueIntoTheUsersStoreCreatingTheKey) {
  char dirTemplate[] = "/tmp/nephora-config-XXXXXX";
  // mkdtemp replaces the XXXXXX in place, so dirTemplate then holds the created directory's path.
  ASSERT_NE(mkdtemp(dirTemplate), nullptr);
  const char* old = std::getenv("XDG_CONFIG_HOME");
  const std::string saved = old != nullptr ? old : "";
  // The registry store follows XDG_CONFIG_HOME, so pointing it at the new directory starts the
  // test with no key.
  setenv("XDG_CONFIG_HOME", dirTemplate, 1);

  char exe[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
  ASSERT_GT(n, 0);
  // The value's name is the running executable's file name, without its directory.
  const std::string program = ExtractFileName(std::string(exe, static_cast<std::size_t>(n)));
  const std::string key =
      "\\Software\\Microsoft\\Internet Explorer\\Main\\FeatureControl\\FEATURE_BROWSER_EMULATION";

  TRegistry registry;
  EXPECT_FALSE(registry.KeyExists(key));
  auto component = MakeComponent<TCloudBaseWin>();
  component->SetIEEmulation();
  auto storage = MakeComponent<TCloudStorageWin>();
  // A second component writes the same name; the single read below shows one value.
  storage->SetIEEmulation();  // again: the same value, replaced in place
  ASSERT_TRUE(registry.OpenKey(key, false));
  EXPECT_EQ(registry.ReadInteger(program), 11000);

  // Restores the environment exactly, unsetting the variable if it had been unset.
  if (old != nullptr)
    setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  else
    unsetenv("XDG_CONFIG_HOME");
  std::filesystem::remove_all(dirTemplate);
}

}  // namespace
}  // namespace nephora
