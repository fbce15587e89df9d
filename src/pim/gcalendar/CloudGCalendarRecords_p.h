#pragma once
// Private helpers of the Google Calendar module.

#include <string>
#include <string_view>

#include "platform/drawing/Colors.h"

namespace nephora::gcalendar::internal {

/// "$" and the colour text's pairs in the order blue, green, red (one leading "#" dropped).
std::string HexColorText(std::string_view Color);
/// HexColorToColor without the exception: false, and Value untouched, for a text that gives
/// no hexadecimal number.
bool TryHexColorToColor(std::string_view Color, TColor& Value);

}  // namespace nephora::gcalendar::internal
