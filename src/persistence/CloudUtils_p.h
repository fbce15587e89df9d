#pragma once
// Helpers of CloudUtils.cpp that its tests reach. Not part of the public API: no public
// header includes this one.

#include <string>

namespace nephora::internal {

/// Decimal and thousands separator of the user's locale, as the locale-dependent toolbox
/// routines see them; tests may replace them (an empty decimal restores the locale's).
struct TUserNumberFormat {
  std::string DecimalSeparator;
  std::string ThousandSeparator;
};
TUserNumberFormat UserNumberFormat();
void SetUserNumberFormat(const TUserNumberFormat& Format);

}  // namespace nephora::internal
