#pragma once
// The YouTube component: the client with the Google account base's sign-in.

#include <string>

#include "social/youtube/CloudCustomYouTube.h"

namespace nephora::youtube {

/// The component an application drops on a form; TWexCustomYouTube as it stands.
class TWexYouTube : public TWexCustomYouTube {
 public:
  explicit TWexYouTube(TComponent* AOwner);
  ~TWexYouTube() override;
  std::string ClassName() const override { return "TWexYouTube"; }
};

}  // namespace nephora::youtube
