#pragma once
// Fast form of TCloudUtils::FloatToStrDot for the JSON writer: the same text (general format,
// 15 significant digits, "." and "E"), written into a caller's buffer without allocating.

#include <cstddef>

namespace nephora::internal {

/// Room FormatFloatDot needs.
inline constexpr std::size_t kFloatTextSize = 32;

/// Writes the text of a finite value to buf (kFloatTextSize bytes) and returns its length.
std::size_t FormatFloatDot(double value, char* buf) noexcept;

}  // namespace nephora::internal
