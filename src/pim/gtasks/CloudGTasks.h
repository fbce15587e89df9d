#pragma once
// The Google Tasks component: the client with the Google account base's sign-in.

#include <string>

#include "pim/gtasks/CloudCustomGTasks.h"

namespace nephora::gtasks {

/// The component an application drops on a form; TWexCustomGTasks as it stands.
class TWexGTasks : public TWexCustomGTasks {
 public:
  explicit TWexGTasks(TComponent* AOwner);
  ~TWexGTasks() override;
  std::string ClassName() const override { return "TWexGTasks"; }
};

}  // namespace nephora::gtasks
