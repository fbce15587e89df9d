#pragma once
// The development environment, reduced to what the design-time tests need: it loads the
// design plug-in with dlopen, calls its entry point, offers a scripted designer over a
// headless form holding the designed components, asks the plug-in for the editors of a
// component or property, and unloads the plug-in. Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "design/DesignIntf.h"
#include "platform/ui/Forms.h"

namespace nephora::test {

/// A designer over Form: records every Modified and every event handler it is asked to make.
class ScriptedDesigner : public design::IDesigner {
 public:
  explicit ScriptedDesigner(TForm& AForm) : Form(AForm) {}
  void Modified() override { ++ModifiedCount; }
  void GetComponentNames(const TClass* Class, const design::TGetStrProc& Proc) override;
  TComponent* GetComponent(const std::string& Name) override;
  std::string GetComponentName(const TComponent* Component) override;
  void CreateMethod(TComponent* Component, const std::string& Event) override;

  TForm& Form;
  int ModifiedCount = 0;
  /// "Component.Event" of every handler asked for.
  std::vector<std::string> CreatedMethods;
};

/// The loaded plug-in. The constructor loads it and calls its entry point (a failure fails
/// the current test and leaves Package() null); the destructor unloads it. Editors made
/// through it must be freed before it is.
class DesignHost {
 public:
  explicit DesignHost(const std::string& PluginPath);
  ~DesignHost();
  DesignHost(const DesignHost&) = delete;
  DesignHost& operator=(const DesignHost&) = delete;

  design::TDesignPackage* Package() const noexcept { return FPackage; }
  /// The editor of Component's property Name, as the property inspector would make it.
  std::unique_ptr<design::TPropertyEditor> PropertyEditor(design::IDesigner& Designer,
                                                          TPersistent* Component,
                                                          const std::string& Name) const;
  std::unique_ptr<design::TComponentEditor> ComponentEditor(design::IDesigner& Designer,
                                                            TComponent* Component) const;
  /// A double click on Component in the form designer.
  void DoubleClick(design::IDesigner& Designer, TComponent* Component) const;

 private:
  void* FHandle = nullptr;
  design::TDesignPackage* FPackage = nullptr;
};

}  // namespace nephora::test
