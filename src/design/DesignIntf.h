#pragma once
// The design-time interfaces between the development environment (the host) and the design
// plug-in: the designer the host offers, the property and component editors the plug-in
// makes, and the package object through which the host finds them. The host loads the
// plug-in with dlopen and links nothing of it: it calls only virtual members and the inline
// ones below. Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/objects/Classes.h"
#include "platform/objects/TypInfo.h"

namespace nephora::design {

/// How the property inspector offers a property: a "..." button (paDialog), a drop-down of
/// values (paValueList, sorted with paSortList), sub-properties to unfold, editing of several
/// components at once, no typing (paReadOnly), and whether the value may be reverted.
enum TPropertyAttribute {
  paValueList,
  paSubProperties,
  paDialog,
  paMultiSelect,
  paAutoUpdate,
  paSortList,
  paReadOnly,
  paRevertable
};
using TPropertyAttributes = TSet<TPropertyAttribute>;

using TGetStrProc = std::function<void(const std::string& S)>;

/// The designer of the form being designed, offered by the host.
class IDesigner {
 public:
  virtual ~IDesigner() = default;
  /// The designed form changed (it must be saved).
  virtual void Modified() = 0;
  /// Calls Proc with the name of every component of the form that is of Class (or derives
  /// from it).
  virtual void GetComponentNames(const TClass* Class, const TGetStrProc& Proc) = 0;
  /// The form's component named Name (letter case ignored); nullptr when none.
  virtual TComponent* GetComponent(const std::string& Name) = 0;
  virtual std::string GetComponentName(const TComponent* Component) = 0;
  /// Makes an event handler for Component's event Event (named as the designer chooses) and
  /// shows it in the code editor.
  virtual void CreateMethod(TComponent* Component, const std::string& Event) = 0;
};

/// An editor of one published property of the selected components (the first one's value is
/// shown). Made by the plug-in for the host; the host frees it. The base edits the property
/// as text (GetPropText, and the setter of its kind).
class TPropertyEditor {
 public:
  TPropertyEditor(IDesigner* ADesigner, std::vector<TPersistent*> AComponents,
                  const TPropInfo* AProp)
      : FDesigner(ADesigner), FComponents(std::move(AComponents)), FProp(AProp) {}
  virtual ~TPropertyEditor() = default;
  TPropertyEditor(const TPropertyEditor&) = delete;
  TPropertyEditor& operator=(const TPropertyEditor&) = delete;

  virtual TPropertyAttributes GetAttributes() { return {paMultiSelect, paRevertable}; }
  /// The value shown in the inspector.
  virtual std::string GetValue() { return GetPropText(FComponents.at(0), FProp); }
  /// The value typed into the inspector: given to every selected component.
  virtual void SetValue(const std::string& Value) {
    for (TPersistent* c : FComponents) SetPropText(c, FProp, Value);
    Modified();
  }
  /// The "..." button (and a double click on the property); the base does nothing.
  virtual void Edit() {}
  /// The values of the drop-down (paValueList); the base has none.
  virtual void GetValues(const TGetStrProc& /*Proc*/) {}
  /// The property's name.
  virtual std::string GetName() { return FProp->Name(); }

  IDesigner* Designer() const noexcept { return FDesigner; }
  int PropCount() const noexcept { return static_cast<int>(FComponents.size()); }
  TPersistent* GetComponent(int Index) const { return FComponents.at(Index); }
  const TPropInfo* GetPropInfo() const noexcept { return FProp; }
  /// Tells the designer that the form changed.
  void Modified() {
    if (FDesigner != nullptr) FDesigner->Modified();
  }

 private:
  IDesigner* FDesigner;
  std::vector<TPersistent*> FComponents;
  const TPropInfo* FProp;
};

/// A component editor: the verbs of a component's context menu and its double-click action.
class TComponentEditor {
 public:
  TComponentEditor(TComponent* AComponent, IDesigner* ADesigner)
      : FComponent(AComponent), FDesigner(ADesigner) {}
  virtual ~TComponentEditor() = default;
  TComponentEditor(const TComponentEditor&) = delete;
  TComponentEditor& operator=(const TComponentEditor&) = delete;

  /// The double-click action; the base runs the first verb when there is one.
  virtual void Edit() {
    if (GetVerbCount() > 0) ExecuteVerb(0);
  }
  virtual int GetVerbCount() { return 0; }
  virtual std::string GetVerb(int /*Index*/) { return {}; }
  virtual void ExecuteVerb(int /*Index*/) {}
  /// Offered each published property in turn by an editor whose double click walks them
  /// (TDefaultEditor); clearing Continue ends the walk. The base takes none.
  virtual void EditProperty(TPropertyEditor& /*Prop*/, bool& /*Continue*/) {}

  TComponent* Component() const noexcept { return FComponent; }
  IDesigner* Designer() const noexcept { return FDesigner; }

 private:
  TComponent* FComponent;
  IDesigner* FDesigner;
};

/// The editor a component gets when no other is registered for its class. A double click
/// offers the component's published properties, in order, to EditProperty until one sets
/// Continue to false; when none does, the designer makes a handler for the component's best
/// event (OnCreate, else OnChange, else OnClick, else its first event).
class TDefaultEditor : public TComponentEditor {
 public:
  using TComponentEditor::TComponentEditor;
  void Edit() override;

  /// Remembers the best event.
  void EditProperty(TPropertyEditor& Prop, bool& Continue) override;

 private:
  std::string FBestEvent;
  int FBestRank = 0;
};

/// One registration of a property editor: for properties of PropertyType (for a class type,
/// of that class or a descendant), of components of ComponentClass or a descendant (nullptr:
/// any), named PropertyName (letter case ignored; "": any name).
struct TPropertyEditorRegistration {
  const TTypeInfo* PropertyType = nullptr;
  const TClass* ComponentClass = nullptr;
  std::string PropertyName;
  /// The editor's class name, for the host's records.
  std::string EditorClass;
  std::function<std::unique_ptr<TPropertyEditor>(IDesigner*, std::vector<TPersistent*>,
                                                 const TPropInfo*)>
      Create;
};

struct TComponentEditorRegistration {
  const TClass* ComponentClass = nullptr;
  std::string EditorClass;
  std::function<std::unique_ptr<TComponentEditor>(TComponent*, IDesigner*)> Create;
};

/// What the plug-in offers the host once it is loaded and registered.
class TDesignPackage {
 public:
  virtual ~TDesignPackage() = default;
  virtual std::vector<TPropertyEditorRegistration> PropertyEditors() const = 0;
  virtual std::vector<TComponentEditorRegistration> ComponentEditors() const = 0;
  /// The editor of Component's property named Name (letter case ignored): the most specific
  /// registration (a name beats no name, then the nearer component class, then the nearer
  /// property class, then the later registration), else the plain editor of the property's
  /// kind; nullptr when the component publishes no such property.
  virtual std::unique_ptr<TPropertyEditor> GetPropertyEditor(IDesigner* Designer,
                                                             TPersistent* Component,
                                                             const std::string& Name) = 0;
  /// The editor registered for the nearest class of Component, else a TDefaultEditor.
  virtual std::unique_ptr<TComponentEditor> GetComponentEditor(TComponent* Component,
                                                               IDesigner* Designer) = 0;
};

/// The plug-in's one exported entry point, looked up by this name: registers everything on
/// its first call and returns the package (owned by the plug-in until it is unloaded).
inline constexpr const char* kDesignEntryPoint = "NephoraDesignPackage";
using TDesignEntryPoint = TDesignPackage* (*)();

}  // namespace nephora::design
