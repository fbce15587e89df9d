#pragma once
// Number text of the JSON writer: the form of TCloudUtils::FloatToStrDot (general format, "."
// and "E", scientific from an exponent of 15 or below -4) with the fewest significant digits
// that read back as the same double. Values that 15 significant digits hold come out exactly
// as FloatToStrDot writes them; the others get the 16 or 17 digits they need instead of
// losing their last bits. Written into a caller's buffer without allocating.

#include <cstddef>

namespace nephora::internal {

/// Room FormatFloatDot needs.
inline constexpr std::size_t kFloatTextSize = 32;

/// Writes the text of a finite value to buf (kFloatTextSize bytes) and returns its length.
std::size_t FormatFloatDot(double value, char* buf) noexcept;
/// The same form with at most the 15 significant digits of FloatToStrDot, for a value of a
/// type whose largest value is limit (DBL_MAX, FLT_MAX): where rounding to 15 digits passes
/// it, the digits are cut toward zero instead, so that the text always reads back as a
/// value of that type. A value so small that its 15 digits read back as 0 is written "0".
std::size_t FormatFloatDot15(double value, double limit, char* buf) noexcept;

}  // namespace nephora::internal
