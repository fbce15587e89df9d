#pragma once
// Shared by the object writer and reader; not part of the public interface.

#include <string_view>

namespace nephora::internal {

/// How a property of an integer type is written and read as a colour: not at all, as an
/// alpha colour (0xAARRGGBB) or as a platform colour (red in the low byte).
enum class TColorKind { None, Alpha, Rgb };

inline TColorKind ColorKindOf(std::string_view ATypeName) {
  if (ATypeName == "TAlphaColor") return TColorKind::Alpha;
  if (ATypeName == "TColor" || ATypeName == "TGraphicsColor") return TColorKind::Rgb;
  return TColorKind::None;
}

}  // namespace nephora::internal
