// Class registrations of the persistence module's list classes.

#include <cstdint>
#include <string>

#include "persistence/CloudPersistence.h"
#include "platform/objects/GenericsRtti.h"
#include "platform/objects/Rtti.h"

namespace nephora {
namespace {

// Registers the persistence class and its list and dictionary classes with the platform's class
// registry, each under its own name and with the parent class given as the second template
// argument. The constant pointers exist only so that registration runs during static
// initialization of this translation unit.
[[maybe_unused]] const TClass* const CloudPersistenceClass =
    RegisterClass<TCloudPersistence, TObject>("TCloudPersistence");

// The generic parents are registered with the platform's containers (GenericsRtti.cpp).
[[maybe_unused]] const TClass* const CloudObjectDictionaryClass =
    RegisterClass<TCloudObjectDictionary, generics::TObjectDictionary<std::string, TObject>>(
        "TCloudObjectDictionary");
// The string, integer and double lists below differ from the object list only in their element
// type, and that element type decides the parent each is registered under.
[[maybe_unused]] const TClass* const CloudObjectListClass =
    RegisterClass<TCloudObjectList, generics::TObjectList<TObject>>("TCloudObjectList");
[[maybe_unused]] const TClass* const CloudStringListClass =
    RegisterClass<TCloudStringList, generics::TList<std::string>>("TCloudStringList");
[[maybe_unused]] const TClass* const CloudIntegerListClass =
    RegisterClass<TCloudIntegerList, generics::TList<std::int32_t>>("TCloudIntegerList");
[[maybe_unused]] const TClass* const CloudDoubleListClass =
    RegisterClass<TCloudDoubleList, generics::TList<double>>("TCloudDoubleList");

}  // namespace
}  // namespace nephora
