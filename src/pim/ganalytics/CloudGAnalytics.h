#pragma once
// The Google Analytics component: the client with the Google account base's sign-in and a
// token test that reads the configured view.

#include <string>

#include "pim/ganalytics/CloudCustomGAnalytics.h"

namespace nephora::ganalytics {

/// The component an application drops on a form. Set App's ViewID before connecting: the
/// token test reads that view.
class TWexGAnalytics : public TWexCustomGAnalytics {
 public:
  explicit TWexGAnalytics(TComponent* AOwner);
  ~TWexGAnalytics() override;
  std::string ClassName() const override { return "TWexGAnalytics"; }

  /// True when the service answers today's users of the view App.ViewID (a 2xx JSON object
  /// without "error").
  bool TestTokens() override;
};

}  // namespace nephora::ganalytics
