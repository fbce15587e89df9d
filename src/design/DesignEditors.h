#pragma once
// The plug-in's editor framework: the registration table of property and component editors,
// the editors of the plain property kinds, and the lookup the host reaches through the
// package object. Main thread only.

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "design/DesignIntf.h"

namespace nephora::design {

/// A class-valued property: shown as "(TClassName)", unfolded into its sub-properties.
class TClassProperty : public TPropertyEditor {
 public:
  using TPropertyEditor::TPropertyEditor;
  TPropertyAttributes GetAttributes() override;
  std::string GetValue() override;
  void SetValue(const std::string& Value) override;
};

/// An event: shown by the handler's name; Edit makes a handler through the designer.
class TMethodProperty : public TPropertyEditor {
 public:
  using TPropertyEditor::TPropertyEditor;
  TPropertyAttributes GetAttributes() override;
  std::string GetValue() override;
  void SetValue(const std::string& Value) override;
  void Edit() override;
};

/// Records Create for properties of PropertyType (for a class type: that class and its
/// descendants) of components of ComponentClass (nullptr: any) named PropertyName ("": any).
void RegisterPropertyEditor(const TTypeInfo* PropertyType, const TClass* ComponentClass,
                            const std::string& PropertyName, const std::string& EditorClass,
                            decltype(TPropertyEditorRegistration::Create) Create);
/// The same for an editor class E made from the editor's three arguments.
template <class E>
void RegisterPropertyEditor(const TTypeInfo* PropertyType, const TClass* ComponentClass,
                            const std::string& PropertyName, const std::string& EditorClass) {
  RegisterPropertyEditor(PropertyType, ComponentClass, PropertyName, EditorClass,
                         [](IDesigner* D, std::vector<TPersistent*> C, const TPropInfo* P) {
                           return std::unique_ptr<TPropertyEditor>(new E(D, std::move(C), P));
                         });
}
void RegisterComponentEditor(const TClass* ComponentClass, const std::string& EditorClass,
                             decltype(TComponentEditorRegistration::Create) Create);
template <class E>
void RegisterComponentEditor(const TClass* ComponentClass, const std::string& EditorClass) {
  RegisterComponentEditor(ComponentClass, EditorClass, [](TComponent* C, IDesigner* D) {
    return std::unique_ptr<TComponentEditor>(new E(C, D));
  });
}

/// The registered class of the C++ type T, and its type (both must be registered).
template <class T>
const TClass* ClassOfT() {
  return ClassOfType(typeid(T));
}
template <class T>
const TTypeInfo* TypeInfoOfT() {
  const TClass* c = ClassOfType(typeid(T));
  return c != nullptr ? c->TypeInfo() : nullptr;
}

/// The lookups TDesignPackage answers (see there).
std::unique_ptr<TPropertyEditor> FindPropertyEditor(IDesigner* Designer, TPersistent* Component,
                                                    const std::string& Name);
std::unique_ptr<TComponentEditor> FindComponentEditor(TComponent* Component, IDesigner* Designer);
const std::vector<TPropertyEditorRegistration>& PropertyEditorTable();
const std::vector<TComponentEditorRegistration>& ComponentEditorTable();

}  // namespace nephora::design
