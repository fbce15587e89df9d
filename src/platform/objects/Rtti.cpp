// Run-time type information of the class library's own classes.

#include "platform/objects/Rtti.h"

#include "platform/objects/Classes.h"
#include "platform/objects/Events.h"
#include "platform/objects/StringList.h"

namespace nephora {
namespace {

// Each registration runs during static initialisation while the library loads; the pointers are
// kept only to force that call, hence [[maybe_unused]].
[[maybe_unused]] const TClass* const ObjectClass = RegisterClass<TObject>("TObject");
[[maybe_unused]] const TClass* const PersistentClass =
    RegisterClass<TPersistent, TObject>("TPersistent");
// The name is written apart from the properties when a component is streamed.
[[maybe_unused]] const TClass* const ComponentClass =
    RegisterClass<TComponent, TPersistent>("TComponent")
        .Property("Name", &TComponent::Name, &TComponent::SetName)
        .TypeName("TComponentName")
        .Stored(false);
// TCollectionItem and TCollection both descend from TPersistent here, not from each other.
[[maybe_unused]] const TClass* const CollectionItemClass =
    RegisterClass<TCollectionItem, TPersistent>("TCollectionItem");
[[maybe_unused]] const TClass* const CollectionClass =
    RegisterClass<TCollection, TPersistent>("TCollection");
[[maybe_unused]] const TClass* const StringsClass =
    RegisterClass<TStrings, TPersistent>("TStrings");
[[maybe_unused]] const TClass* const StringListClass =
    RegisterClass<TStringList, TStrings>("TStringList");
[[maybe_unused]] const TClass* const ListClass = RegisterClass<TList, TObject>("TList");

// RegisterTypeName returns nothing, so the two calls run inside a lambda that is called at once;
// the bool only gives the load-time call something to initialise.
[[maybe_unused]] const bool EventTypesNamed = [] {
  RegisterTypeName<TNotifyEvent>("TNotifyEvent");
  RegisterTypeName<TProgressEvent>("TProgressEvent");
  return true;
}();

}  // namespace
}  // namespace nephora
