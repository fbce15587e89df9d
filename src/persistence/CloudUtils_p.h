#pragma once
// Helpers of CloudUtils.cpp that its tests reach. Not part of the public API: no public
// header includes this one.

#include <span>
#include <string>
#include <string_view>

namespace nephora::internal {

/// One row of the markup entity table: the entity text and its character (UTF-8).
struct TMarkupEntity {
  std::string_view Entity;
  std::string_view Character;
};
/// The 92 rows in their fixed order.
std::span<const TMarkupEntity> MarkupEntities() noexcept;

/// Decimal and thousands separator of the user's locale, as the locale-dependent toolbox
/// routines see them; tests may replace them (an empty decimal restores the locale's).
struct TUserNumberFormat {
  std::string DecimalSeparator;
  std::string ThousandSeparator;
};
TUserNumberFormat UserNumberFormat();
void SetUserNumberFormat(const TUserNumberFormat& Format);

}  // namespace nephora::internal
