#pragma once
// The Picasa component: the client with the Google account base's sign-in.

#include <string>

#include "social/picasa/CloudCustomPicasa.h"

namespace nephora::picasa {

/// The component an application drops on a form; TWexCustomPicasa as it stands.
class TWexPicasa : public TWexCustomPicasa {
 public:
  explicit TWexPicasa(TComponent* AOwner);
  ~TWexPicasa() override;
  std::string ClassName() const override { return "TWexPicasa"; }
};

}  // namespace nephora::picasa
