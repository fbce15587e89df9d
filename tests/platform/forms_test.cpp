/*
 * Tests of the forms layer: placing shown forms, modal loops, close actions, freeing forms, the
 * screen's innermost modal form, control parenting, modal scripts and the application's main form.
 * Tests drive a modal loop by queueing steps with TThread::Queue before calling ShowModal, and the
 * loop runs them while it waits. Every ShowModal runs while a test::ModalWatchdog is alive. A
 * Watcher records which components were freed, and the fixture's watcher also owns forms made with
 * CreateComponent.
 */
#include "platform/ui/Forms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/system/Threads.h"
#include "support/ModalWatchdog.h"

namespace nephora {
namespace {

/// Learns through the free notification when a watched component is freed.
class Watcher : public TComponent {
 public:
  explicit Watcher(TComponent* AOwner) : TComponent(AOwner) {}
  void Watch(TComponent* C) { FreeNotification(C); }
  std::vector<TComponent*> Freed;

 protected:
  // Only opRemove is recorded. The base call still runs so that TComponent keeps its own handling
  // of the notification.
  void Notification(TComponent* AComponent, TOperation Operation) override {
    if (Operation == opRemove) Freed.push_back(AComponent);
    TComponent::Notification(AComponent, Operation);
  }
};

class FormsTest : public ::testing::Test {
 protected:
  void SetUp() override { Drain(); }
  void TearDown() override { Drain(); }
  // Runs queued steps until CheckSynchronize reports none, so steps left by one test never run in
  // the next. The cap of 100 rounds stops a step that keeps queueing itself from looping forever.
  static void Drain() {
    for (int i = 0; i < 100 && CheckSynchronize(0); ++i) {
    }
  }
  std::unique_ptr<Watcher> watcher = MakeComponent<Watcher>();
};

// The expected values assume a 1920 by 1080 screen: the centred case gives Left (1920 - 900) / 2 =
// 510 and Top (1080 - 600) / 2 = 240. The poDesigned case keeps the 7 and 9 set below.
TEST_F(FormsTest, ShowPlacesTheFormInTheScreenCentreOnlyWhenAsked) {
  struct Case {
    const char* name;
    TPosition position;
    int left, top;
  } const cases[] = {
      {"centred", poScreenCenter, (1920 - 900) / 2, (1080 - 600) / 2},
      {"designed", poDesigned, 7, 9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto form = MakeComponent<TForm>();
    EXPECT_FALSE(form->Visible());
    form->Width = 900;
    form->Height = 600;
    form->Left = 7;
    form->Top = 9;
    form->Position = c.position;
    form->Show();
    EXPECT_TRUE(form->Visible());
    EXPECT_EQ(form->Left, c.left);
    EXPECT_EQ(form->Top, c.top);
    form->Close();
    EXPECT_FALSE(form->Visible());
  }
}

TEST_F(FormsTest, ShowModalRunsQueuedStepsAndReturnsWhenClosed) {
  TForm* form = CreateComponent<TForm>(watcher.get());
  std::vector<std::string> log;
  form->OnClose = [&](TObject* Sender, TCloseAction& Action) {
    EXPECT_EQ(Sender, form);
    EXPECT_EQ(Action, caHide);
    log.push_back("close");
  };
  // A step from another thread, then the user's close box, both while the loop runs.
  std::thread other([&] {
    TThread::Queue([&] { log.push_back("step, modal=" + std::to_string(form->Modal())); });
  });
  // Joining before ShowModal makes sure the cross-thread step is queued first, so the log order is
  // fixed.
  other.join();
  TThread::Queue([&] {
    log.push_back("closing");
    form->Close();
    log.push_back("closed");  // Close only ends the loop; OnClose runs after this step
  });
  test::ModalWatchdog watchdog([&] { form->SetModalResult(mrOk); });
  // Close ends the loop with mrCancel, and OnClose sees the default caHide.
  EXPECT_EQ(form->ShowModal(), mrCancel);
  EXPECT_EQ(log, (std::vector<std::string>{"step, modal=1", "closing", "closed", "close"}));
  EXPECT_FALSE(form->Visible());
  EXPECT_FALSE(form->Modal());
  // The form stays owned by watcher, so it is freed with the fixture.
  EXPECT_TRUE(watcher->Freed.empty()) << "caHide keeps the form";
}

TEST_F(FormsTest, TheCloseActionDecidesWhatHappensAfterTheModalLoop) {
  struct Case {
    const char* name;
    std::vector<TCloseAction> actions;  // set by OnClose at each close, in turn
    TModalResult ending;                // what ends the loop: Close (mrCancel) or a result
    bool freed;
  } const cases[] = {
      {"hide", {caHide}, mrCancel, false},
      {"free", {caFree}, mrCancel, true},
      {"refused once, then hidden", {caNone, caHide}, mrCancel, false},
      {"modal result set by code", {caHide}, mrOk, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    watcher->Freed.clear();
    // The form has no owner. It is freed either by caFree inside ShowModal or by the delete in the
    // else branch.
    TForm* form = MakeComponent<TForm>().release();  // freed by caFree or below
    watcher->Watch(form);
    std::size_t closes = 0;
    form->OnClose = [&](TObject*, TCloseAction& Action) {
      // The index is clamped so that any extra close reuses the last action. For {caNone, caHide},
      // the first close gets caNone and queues another Close, and the second close gets caHide, so
      // closes ends at 2.
      Action = c.actions[std::min(closes, c.actions.size() - 1)];
      ++closes;
      // A refused close leaves the loop running: close again from the queue.
      if (Action == caNone) TThread::Queue([form] { form->Close(); });
    };
    // mrCancel cases end the loop through Close. The others set the modal result directly, which
    // still runs OnClose once.
    if (c.ending == mrCancel)
      TThread::Queue([form] { form->Close(); });
    else
      TThread::Queue([form, &c] { form->SetModalResult(c.ending); });
    test::ModalWatchdog watchdog([form] { form->SetModalResult(mrOk); });
    EXPECT_EQ(form->ShowModal(), c.ending);
    EXPECT_EQ(closes, c.actions.size());
    if (c.freed) {
      // Only the pointer value is compared. The freed form is never dereferenced.
      EXPECT_EQ(watcher->Freed, std::vector<TComponent*>{form})
          << "freed before ShowModal returned";
    } else {
      EXPECT_TRUE(watcher->Freed.empty());
      EXPECT_FALSE(form->Visible());
      delete form;
    }
  }
}

TEST_F(FormsTest, FreeingTheFormDuringItsModalLoopEndsTheLoop) {
  TForm* form = CreateComponent<TForm>(watcher.get());
  bool closeFired = false;
  form->OnClose = [&](TObject*, TCloseAction&) { closeFired = true; };
  // The form is deleted by a step running inside its own modal loop.
  TThread::Queue([form] { delete form; });
  test::ModalWatchdog watchdog([] {});
  // The loop still returns mrCancel without firing OnClose. ComponentCount 0 shows the form also
  // left its owner.
  EXPECT_EQ(form->ShowModal(), mrCancel);
  EXPECT_FALSE(closeFired);
  EXPECT_EQ(watcher->ComponentCount(), 0);
}

TEST_F(FormsTest, ShowModalRefusesAVisibleForm) {
  auto form = MakeComponent<TForm>();
  form->Show();
  test::ModalWatchdog watchdog([&] { form->SetModalResult(mrCancel); });
  try {
    form->ShowModal();
    FAIL() << "no exception";
  } catch (const EInvalidOperation& e) {
    EXPECT_EQ(e.Message(), "Cannot make a visible window modal");
  }
  // The refused call leaves the form as it was.
  EXPECT_TRUE(form->Visible());
}

TEST_F(FormsTest, TheScreenKnowsTheInnermostModalForm) {
  auto outer = MakeComponent<TForm>();
  auto inner = MakeComponent<TForm>();
  std::vector<TForm*> seen;
  // This step runs inside outer's loop. It queues a second step and then opens inner, whose loop
  // runs that step. That step sees inner and ends it, after which the screen reports outer again.
  TThread::Queue([&] {
    seen.push_back(Screen->ActiveModalForm());
    TThread::Queue([&] {
      seen.push_back(Screen->ActiveModalForm());
      inner->SetModalResult(mrOk);
    });
    inner->ShowModal();
    seen.push_back(Screen->ActiveModalForm());
    outer->SetModalResult(mrOk);
  });
  EXPECT_EQ(Screen->ActiveModalForm(), nullptr);
  {
    test::ModalWatchdog watchdog;
    outer->ShowModal();
  }
  EXPECT_EQ(seen, (std::vector<TForm*>{outer.get(), inner.get(), outer.get()}));
  EXPECT_EQ(Screen->ActiveModalForm(), nullptr);
}

TEST_F(FormsTest, ANonModalFormClosedWithFreeIsFreedFromTheQueue) {
  TForm* form = MakeComponent<TForm>().release();  // frees itself
  watcher->Watch(form);
  form->OnClose = [](TObject*, TCloseAction& Action) { Action = caFree; };
  form->Show();
  form->Close();
  // With caFree, Close hides the form at once but only queues the free.
  EXPECT_TRUE(watcher->Freed.empty()) << "Close may run inside a handler of the form";
  EXPECT_FALSE(form->Visible());
  CheckSynchronize(0);
  EXPECT_EQ(watcher->Freed, std::vector<TComponent*>{form});

  // Freed by other means first: the queued free is dropped.
  TForm* second = CreateComponent<TForm>(watcher.get());
  second->OnClose = [](TObject*, TCloseAction& Action) { Action = caFree; };
  second->Close();
  // Deleting the form before the queue runs must drop its pending free, so nothing is left queued.
  delete second;
  EXPECT_EQ(TThread::QueuedCount(), 0u);
}

TEST_F(FormsTest, ControlsLeaveTheirParentAndAFreedParentLetsGoOfItsControls) {
  auto form = MakeComponent<TForm>();
  TControl* a = CreateComponent<TControl>(form.get());
  auto b = MakeComponent<TControl>();
  a->SetParent(form.get());
  b->SetParent(form.get());
  a->Align = alClient;
  ASSERT_EQ(form->ControlCount(), 2);
  EXPECT_EQ(form->Controls(0), a);
  // a is owned by form as well, but deleting it directly removes it from form's controls.
  delete a;
  ASSERT_EQ(form->ControlCount(), 1);
  EXPECT_EQ(form->Controls(0), b.get());
  // Index 1 is now past the end and raises EListError.
  EXPECT_THROW(form->Controls(1), EListError);
  form.reset();
  // b has no owner, so it outlives form and is only unparented.
  EXPECT_EQ(b->Parent(), nullptr);
}

TEST_F(FormsTest, AModalScriptPlaysTheUserInsideTheNextModalLoopOnly) {
  auto form = MakeComponent<TForm>();
  TButton* ok = CreateComponent<TButton>(form.get());
  ok->SetParent(form.get());
  ok->OnClick = [&](TObject* Sender) {
    EXPECT_EQ(Sender, ok);
    form->SetModalResult(mrOk);
  };
  bool queuedStepRan = false;
  TThread::Queue([&] { queuedStepRan = true; });
  std::vector<std::string> seen;
  // false means no script was waiting. The script runs once, at the start of the next modal loop,
  // with the form already visible and modal and before any queued step.
  EXPECT_FALSE(SetModalScript([&](TForm& Form) {
    seen.push_back(&Form == form.get() && Form.Visible() && Form.Modal() ? "shown" : "?");
    seen.push_back(queuedStepRan ? "after a queued step" : "before queued steps");
    // The button's OnClick sets mrOk, which ends the loop.
    ok->Click();
  }));
  {
    test::ModalWatchdog watchdog;
    EXPECT_EQ(form->ShowModal(), mrOk);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"shown", "before queued steps"}));
  EXPECT_TRUE(queuedStepRan);
  EXPECT_FALSE(form->Visible());
  EXPECT_FALSE(SetModalScript(nullptr)) << "the script was taken";

  // A script waiting is handed back when replaced or withdrawn.
  SetModalScript([](TForm&) {});
  // true hands back the waiting script that was set just above.
  EXPECT_TRUE(SetModalScript(nullptr));
}

TEST_F(FormsTest, AModalScriptThatRaisesLeavesShowModal) {
  auto form = MakeComponent<TForm>();
  SetModalScript([](TForm&) { throw EInvalidOperation("script failed"); });
  {
    test::ModalWatchdog watchdog;
    // The exception escapes ShowModal, yet the form is left neither modal nor visible, and the
    // screen no longer reports it.
    EXPECT_THROW(form->ShowModal(), EInvalidOperation);
  }
  EXPECT_FALSE(form->Modal());
  EXPECT_FALSE(form->Visible());
  EXPECT_EQ(Screen->ActiveModalForm(), nullptr);

  // The close box (Close) ends the next run.
  SetModalScript([](TForm& Form) { Form.Close(); });
  test::ModalWatchdog watchdog;
  EXPECT_EQ(form->ShowModal(), mrCancel);
}

TEST_F(FormsTest, AFreedMainFormIsNoLongerTheApplicationsMainForm) {
  auto main = MakeComponent<TForm>();
  auto other = MakeComponent<TForm>();
  Application->SetMainForm(main.get());
  other.reset();
  // Freeing another form leaves the main form in place. Freeing the main form itself clears it.
  EXPECT_EQ(Application->MainForm(), main.get());
  main.reset();
  EXPECT_EQ(Application->MainForm(), nullptr);
}

}  // namespace
}  // namespace nephora
