#pragma once
// The database components: the client and the object database with the Google account
// base's sign-in.

#include <string>

#include "datastores/firebase/CloudCustomFirebase.h"
#include "datastores/firebase/CloudCustomObjectFirebase.h"

namespace nephora::firebase {

/// The database component an application drops on a form; TWexCustomFirebase as it stands.
class TWexFirebase : public TWexCustomFirebase {
 public:
  explicit TWexFirebase(TComponent* AOwner);
  ~TWexFirebase() override;
  std::string ClassName() const override { return "TWexFirebase"; }
};

/// The object database component; TWexCustomObjectFirebase as it stands.
class TWexFirebaseObjectDatabase : public TWexCustomObjectFirebase {
 public:
  explicit TWexFirebaseObjectDatabase(TComponent* AOwner);
  ~TWexFirebaseObjectDatabase() override;
  std::string ClassName() const override { return "TWexFirebaseObjectDatabase"; }
};

}  // namespace nephora::firebase
