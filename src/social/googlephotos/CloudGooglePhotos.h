#pragma once
// The Google Photos component: the client with the Google account base's sign-in.

#include <string>

#include "social/googlephotos/CloudCustomGooglePhotos.h"

namespace nephora::googlephotos {

/// The component an application drops on a form; TWexCustomGooglePhotos as it stands.
class TWexGooglePhotos : public TWexCustomGooglePhotos {
 public:
  explicit TWexGooglePhotos(TComponent* AOwner);
  ~TWexGooglePhotos() override;
  std::string ClassName() const override { return "TWexGooglePhotos"; }
};

}  // namespace nephora::googlephotos
