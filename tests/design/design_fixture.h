#pragma once
// What the design-time tests share: a form being designed with its scripted designer, the
// plug-in loaded by the host, a watchdog over the dialogs the editors open, and the look-up
// of a dialog's controls.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/ui/Forms.h"
#include "support/DesignHost.h"
#include "support/ModalWatchdog.h"

namespace nephora::test {

/// The component of Owner's named Name, of type T; fails the test when there is none.
template <class T>
T* Named(TComponent& Owner, const std::string& Name) {
  for (int i = 0; i < Owner.ComponentCount(); ++i)
    if (Owner.Components(i)->Name() == Name)
      if (auto* component = dynamic_cast<T*>(Owner.Components(i))) return component;
  ADD_FAILURE() << "no component " << Name;
  return nullptr;
}

/// Form is the designed form (the test puts its components on it); the modal dialogs the
/// editors show are closed by the watchdog when a script leaves one open.
class DesignFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    Form = MakeComponent<TForm>();
    Designer = std::make_unique<ScriptedDesigner>(*Form);
    Host = std::make_unique<DesignHost>(NEPHORA_DESIGN_PLUGIN);
    ASSERT_NE(Host->Package(), nullptr);
    Watchdog = std::make_unique<ModalWatchdog>([] {
      if (TForm* dialog = Screen->ActiveModalForm()) dialog->Close();
    });
  }
  void TearDown() override {
    Watchdog.reset();
    SetModalScript(nullptr);
    Host.reset();
  }

  std::unique_ptr<TForm> Form;
  std::unique_ptr<ScriptedDesigner> Designer;
  std::unique_ptr<DesignHost> Host;
  std::unique_ptr<ModalWatchdog> Watchdog;
};

}  // namespace nephora::test
