/*
 * Keeps the plug-in's two editor registration tables and answers the host's lookups from them.
 * Register calls append entries. FindPropertyEditor filters the property table by type, component
 * class and name, keeps the highest-scoring entry, and else falls back to a plain editor chosen by
 * the property's kind. FindComponentEditor picks the entry for the nearest registered ancestor
 * class, else a TDefaultEditor, whose double click walks the component's properties to find its
 * best event. The tables are function-local statics, so they exist before the first registration
 * call whatever the order of static initialization.
 */
#include "design/DesignEditors.h"

#include <tuple>
#include <utility>

#include "platform/objects/Exceptions.h"
#include "platform/objects/SysUtils.h"

namespace nephora::design {

namespace {

std::vector<TPropertyEditorRegistration>& PropertyTable() {
  static std::vector<TPropertyEditorRegistration> table;
  return table;
}

std::vector<TComponentEditorRegistration>& ComponentTable() {
  static std::vector<TComponentEditorRegistration> table;
  return table;
}

// Steps from AClass up to TObject: how derived a class is.
int ClassDepth(const TClass* AClass) {
  int depth = 0;
  for (const TClass* c = AClass; c != nullptr; c = c->ClassParent()) ++depth;
  return depth;
}

// Any kind matches by identity; for class types a registered ancestor also matches, so one
// registration for a base class covers all its descendants.
bool TypeMatches(const TTypeInfo* Registered, const TTypeInfo* Actual) {
  if (Registered == nullptr || Actual == nullptr) return false;
  if (Registered == Actual) return true;
  return Registered->Kind == tkClass && Actual->Kind == tkClass &&
         Registered->ClassType != nullptr && Actual->ClassType != nullptr &&
         Actual->ClassType->InheritsFrom(Registered->ClassType);
}

// The fallback when no registration matches, built for this one component: class properties
// unfold, method properties act as events, and every other kind is edited as text by the base.
std::unique_ptr<TPropertyEditor> PlainEditor(IDesigner* Designer, TPersistent* Component,
                                             const TPropInfo* Prop) {
  std::vector<TPersistent*> components{Component};
  switch (Prop->Kind()) {
    case tkClass:
      return std::make_unique<TClassProperty>(Designer, std::move(components), Prop);
    case tkMethod:
      return std::make_unique<TMethodProperty>(Designer, std::move(components), Prop);
    default:
      return std::make_unique<TPropertyEditor>(Designer, std::move(components), Prop);
  }
}

// The best event for a double click: OnCreate, then OnChange, then OnClick, then any.
int EventRank(const std::string& Name) {
  if (SameText(Name, "OnCreate")) return 4;
  if (SameText(Name, "OnChange")) return 3;
  if (SameText(Name, "OnClick")) return 2;
  return 1;
}

}  // namespace

// ---- Plain kinds -----------------------------------------------------------------------------

TPropertyAttributes TClassProperty::GetAttributes() {
  return {paMultiSelect, paSubProperties, paReadOnly};
}

std::string TClassProperty::GetValue() {
  const TObject* value = GetObjectProp(GetComponent(0), GetPropInfo());
  // Shows the class of the object held, or the declared type name when the property holds nullptr,
  // in parentheses.
  return "(" + (value != nullptr ? value->ClassName() : GetPropInfo()->TypeName()) + ")";
}

// Typed text is discarded; paReadOnly keeps the inspector from offering typing for class
// properties.
void TClassProperty::SetValue(const std::string& /*Value*/) {}

TPropertyAttributes TMethodProperty::GetAttributes() {
  return {paMultiSelect, paValueList, paSortList, paRevertable};
}

std::string TMethodProperty::GetValue() {
  return {};
}

void TMethodProperty::SetValue(const std::string& /*Value*/) {}

void TMethodProperty::Edit() {
  // Only a TComponent can get a handler; a plain persistent or a missing designer makes Edit do
  // nothing.
  auto* component = dynamic_cast<TComponent*>(GetComponent(0));
  if (component != nullptr && Designer() != nullptr)
    Designer()->CreateMethod(component, GetPropInfo()->Name());
}

// ---- Component editors -------------------------------------------------------------------

void TDefaultEditor::Edit() {
  // Reset on each double click so a second Edit on the same editor does not keep the previous
  // walk's best event.
  FBestEvent.clear();
  FBestRank = 0;
  const TClass* cls = ClassOf(Component());
  if (cls == nullptr) return;
  bool proceed = true;
  // Walks the class's properties in order and gets each one's editor through FindPropertyEditor,
  // so registered and plain editors are offered alike; a property whose type has no registration
  // yields no editor and is skipped.
  for (const TPropInfo* prop : cls->Properties()) {
    std::unique_ptr<TPropertyEditor> editor =
        FindPropertyEditor(Designer(), Component(), prop->Name());
    if (!editor) continue;
    EditProperty(*editor, proceed);
    // A subclass's EditProperty can clear proceed to end the walk, and then no handler is made.
    if (!proceed) return;
  }
  // An empty FBestEvent means no method-kind property was seen, so the designer is not called.
  if (!FBestEvent.empty() && Designer() != nullptr)
    Designer()->CreateMethod(Component(), FBestEvent);
}

void TDefaultEditor::EditProperty(TPropertyEditor& Prop, bool& /*Continue*/) {
  const TPropInfo* info = Prop.GetPropInfo();
  // Only method-kind properties count as events.
  if (info == nullptr || info->Kind() != tkMethod) return;
  const int rank = EventRank(info->Name());
  // Only a strictly higher rank replaces, so among equal ranks the earliest stays: events OnEnter,
  // OnChange, OnExit rank 1, 3, 1 and OnChange wins; with only OnEnter and OnExit, OnEnter wins,
  // since 1 beats the starting 0.
  if (rank > FBestRank) {
    FBestRank = rank;
    FBestEvent = info->Name();
  }
}

// ---- Registration and lookup -------------------------------------------------------------

void RegisterPropertyEditor(const TTypeInfo* PropertyType, const TClass* ComponentClass,
                            const std::string& PropertyName, const std::string& EditorClass,
                            decltype(TPropertyEditorRegistration::Create) Create) {
  // Entries without a type or factory are dropped; duplicates are kept, and the later one wins an
  // otherwise equal score.
  if (PropertyType == nullptr || !Create) return;
  PropertyTable().push_back(
      {PropertyType, ComponentClass, PropertyName, EditorClass, std::move(Create)});
}

void RegisterComponentEditor(const TClass* ComponentClass, const std::string& EditorClass,
                             decltype(TComponentEditorRegistration::Create) Create) {
  if (ComponentClass == nullptr || !Create) return;
  ComponentTable().push_back({ComponentClass, EditorClass, std::move(Create)});
}

const std::vector<TPropertyEditorRegistration>& PropertyEditorTable() {
  return PropertyTable();
}

const std::vector<TComponentEditorRegistration>& ComponentEditorTable() {
  return ComponentTable();
}

std::unique_ptr<TPropertyEditor> FindPropertyEditor(IDesigner* Designer, TPersistent* Component,
                                                    const std::string& Name) {
  const TClass* cls = ClassOf(Component);
  const TPropInfo* prop = cls != nullptr ? cls->FindProperty(Name) : nullptr;
  // A nullptr component or a name the class does not publish gives no editor at all.
  if (prop == nullptr) return nullptr;
  const TTypeInfo* type = nullptr;
  try {
    type = prop->PropType();
  } catch (const Exception&) {
    return nullptr;  // a property of a type nobody registered has no editor
  }
  const TPropertyEditorRegistration* best = nullptr;
  // Scores compare element by element: a named entry first, then the deeper component class, then
  // the deeper property class, then the later registration. A named entry for TWexTabuloDataSet
  // therefore beats a nameless one for a deeper class.
  std::tuple<bool, int, int, std::size_t> bestScore{};
  const auto& table = PropertyTable();
  for (std::size_t i = 0; i < table.size(); ++i) {
    const TPropertyEditorRegistration& r = table[i];
    if (!TypeMatches(r.PropertyType, type)) continue;
    // cls is non-null here, since prop was found through it.
    if (r.ComponentClass != nullptr && !cls->InheritsFrom(r.ComponentClass)) continue;
    if (!r.PropertyName.empty() && !SameText(r.PropertyName, prop->Name())) continue;
    const std::tuple<bool, int, int, std::size_t> score{
        !r.PropertyName.empty(), ClassDepth(r.ComponentClass),
        r.PropertyType->Kind == tkClass ? ClassDepth(r.PropertyType->ClassType) : 0, i + 1};
    // The value-initialized bestScore is never compared before best is set, because the first
    // match is taken unconditionally.
    if (best == nullptr || score > bestScore) {
      best = &r;
      bestScore = score;
    }
  }
  // The factory receives a one-element list, so editors made here see PropCount of 1.
  if (best != nullptr) return best->Create(Designer, {Component}, prop);
  return PlainEditor(Designer, Component, prop);
}

std::unique_ptr<TComponentEditor> FindComponentEditor(TComponent* Component, IDesigner* Designer) {
  const TClass* cls = ClassOf(Component);
  const TComponentEditorRegistration* best = nullptr;
  std::pair<int, std::size_t> bestScore{};
  const auto& table = ComponentTable();
  for (std::size_t i = 0; i < table.size(); ++i) {
    const TComponentEditorRegistration& r = table[i];
    // RegisterComponentEditor refuses a nullptr class, so InheritsFrom always gets one; a nullptr
    // component matches nothing and gets a TDefaultEditor.
    if (cls == nullptr || !cls->InheritsFrom(r.ComponentClass)) continue;
    // The deepest registered ancestor wins; the same class registered twice falls to the later
    // entry.
    const std::pair<int, std::size_t> score{ClassDepth(r.ComponentClass), i + 1};
    if (best == nullptr || score > bestScore) {
      best = &r;
      bestScore = score;
    }
  }
  if (best != nullptr) return best->Create(Component, Designer);
  return std::make_unique<TDefaultEditor>(Component, Designer);
}

}  // namespace nephora::design
