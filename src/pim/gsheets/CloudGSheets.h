#pragma once
// The Google Sheets component: the client with the Google account base's sign-in.

#include <string>

#include "pim/gsheets/CloudCustomGSheets.h"

namespace nephora::gsheets {

/// The component an application drops on a form; TWexCustomGSheets as it stands.
class TWexGSheets : public TWexCustomGSheets {
 public:
  explicit TWexGSheets(TComponent* AOwner);
  ~TWexGSheets() override;
  std::string ClassName() const override { return "TWexGSheets"; }
};

}  // namespace nephora::gsheets
