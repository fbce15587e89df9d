/*
 * Answers the plug-in's designer queries from the components Form owns, matching names without
 * regard to case, and records each handler it is asked to make. DesignHost loads the plug-in once,
 * keeps the package its entry point returns and forwards each editor request to it. When loading
 * failed, every editor request yields null. DoubleClick makes the component editor, calls Edit on
 * it and frees it on return.
 */
#include "support/DesignHost.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include "platform/objects/SysUtils.h"
#include "platform/objects/TypInfo.h"

namespace nephora::test {

void ScriptedDesigner::GetComponentNames(const TClass* Class, const design::TGetStrProc& Proc) {
  for (int i = 0; i < Form.ComponentCount(); ++i) {
    TComponent* c = Form.Components(i);
    const TClass* cls = ClassOf(c);
    // Components with an empty name are skipped, as are those whose class is not known.
    if (cls != nullptr && cls->InheritsFrom(Class) && !c->Name().empty()) Proc(c->Name());
  }
}

TComponent* ScriptedDesigner::GetComponent(const std::string& Name) {
  for (int i = 0; i < Form.ComponentCount(); ++i)
    if (SameText(Form.Components(i)->Name(), Name)) return Form.Components(i);
  return nullptr;
}

std::string ScriptedDesigner::GetComponentName(const TComponent* Component) {
  return Component != nullptr ? Component->Name() : std::string();
}

void ScriptedDesigner::CreateMethod(TComponent* Component, const std::string& Event) {
  // For component "Button1" and event "OnClick" this records "Button1.OnClick"; a null component
  // gives ".OnClick".
  CreatedMethods.push_back(GetComponentName(Component) + "." + Event);
}

DesignHost::DesignHost(const std::string& PluginPath) {
  // RTLD_NOW resolves every symbol at load, so an unresolved one fails here instead of at a later
  // call.
  FHandle = dlopen(PluginPath.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (FHandle == nullptr) {
    // A non-fatal failure: the test goes on, with FPackage left null.
    ADD_FAILURE() << "cannot load " << PluginPath << ": " << dlerror();
    return;
  }
  auto entry =
      reinterpret_cast<design::TDesignEntryPoint>(dlsym(FHandle, design::kDesignEntryPoint));
  if (entry == nullptr) {
    ADD_FAILURE() << "no entry point " << design::kDesignEntryPoint << " in " << PluginPath;
    return;
  }
  FPackage = entry();
}

DesignHost::~DesignHost() {
  FPackage = nullptr;
  if (FHandle != nullptr) dlclose(FHandle);
}

std::unique_ptr<design::TPropertyEditor> DesignHost::PropertyEditor(design::IDesigner& Designer,
                                                                    TPersistent* Component,
                                                                    const std::string& Name) const {
  if (FPackage == nullptr) return nullptr;
  return FPackage->GetPropertyEditor(&Designer, Component, Name);
}

std::unique_ptr<design::TComponentEditor> DesignHost::ComponentEditor(design::IDesigner& Designer,
                                                                      TComponent* Component) const {
  if (FPackage == nullptr) return nullptr;
  return FPackage->GetComponentEditor(Component, &Designer);
}

void DesignHost::DoubleClick(design::IDesigner& Designer, TComponent* Component) const {
  // The editor is freed at the end of this statement, so it never outlives the host.
  if (auto editor = ComponentEditor(Designer, Component)) editor->Edit();
}

}  // namespace nephora::test
