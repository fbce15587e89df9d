// Class registrations and published properties of the database client, the object database
// and their components.

#include "datastores/firebase/CloudFirebase.h"
#include "platform/objects/Rtti.h"

namespace nephora::firebase {
namespace {

// Fields and Rules are assigned through SetFields and SetRules when set as properties, while
// TableName is written to its field directly.
[[maybe_unused]] const TClass* const IndexRuleClass =
    RegisterClass<TIndexRule, TPersistent>("CloudCustomFirebase.TIndexRule")
        .Property("TableName", &TIndexRule::TableName)
        .Property("Fields", &TIndexRule::Fields, &TIndexRule::SetFields)
        .Property("Rules", &TIndexRule::Rules, &TIndexRule::SetRules);

// DatabaseName and TableName, published here, are the names that every object-database operation
// works on.
[[maybe_unused]] const TClass* const WexCustomFirebaseClass =
    RegisterClass<TWexCustomFirebase, TCloudGoogleWin>("CloudCustomFirebase.TWexCustomFirebase")
        .Property("DatabaseName", &TWexCustomFirebase::DatabaseName)
        .Property("TableName", &TWexCustomFirebase::TableName)
        .Property("GeneralRules", &TWexCustomFirebase::GeneralRules,
                  &TWexCustomFirebase::SetGeneralRules);

// ID is the base record class's only published property, so it is stored with each object;
// descendants registered the same way add their own properties, and records are rebuilt by class
// name.
[[maybe_unused]] const TClass* const FirebaseRecordClass =
    RegisterClass<TFirebaseObject, TPersistent>("CloudCustomObjectFirebase.TFirebaseObject")
        .Property("ID", &TFirebaseObject::ID);
// Registered with no properties of its own, so it publishes only what TWexCustomFirebase does.
[[maybe_unused]] const TClass* const WexCustomObjectFirebaseClass =
    RegisterClass<TWexCustomObjectFirebase, TWexCustomFirebase>(
        "CloudCustomObjectFirebase.TWexCustomObjectFirebase");

// Neither palette component adds properties to its base class.
[[maybe_unused]] const TClass* const WexFirebaseClass =
    RegisterClass<TWexFirebase, TWexCustomFirebase>("CloudFirebase.TWexFirebase");
[[maybe_unused]] const TClass* const WexFirebaseObjectDatabaseClass =
    RegisterClass<TWexFirebaseObjectDatabase, TWexCustomObjectFirebase>(
        "CloudFirebase.TWexFirebaseObjectDatabase");

}  // namespace
}  // namespace nephora::firebase
