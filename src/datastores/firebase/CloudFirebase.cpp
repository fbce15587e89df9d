/*
 * Constructors and destructors of the two palette components; each passes its owner to its base
 * class and adds nothing else.
 */
#include "datastores/firebase/CloudFirebase.h"

namespace nephora::firebase {

TWexFirebase::TWexFirebase(TComponent* AOwner) : TWexCustomFirebase(AOwner) {}

TWexFirebase::~TWexFirebase() = default;

TWexFirebaseObjectDatabase::TWexFirebaseObjectDatabase(TComponent* AOwner)
    : TWexCustomObjectFirebase(AOwner) {}

TWexFirebaseObjectDatabase::~TWexFirebaseObjectDatabase() = default;

}  // namespace nephora::firebase
