#pragma once
// Numbers as a user types them: the local decimal separator and, in the integer part, the
// local thousand separator between groups of three digits ("1.234,5" with a decimal comma).

#include <cstdint>
#include <string_view>

#include "platform/objects/SysUtils.h"

namespace nephora {

/// As TryStrToFloat with Settings, but the integer part may carry Settings' thousand
/// separator between groups of three digits (the first group of one to three). False for
/// any other text, an empty one included.
bool TryStrToFloatGrouped(std::string_view s, double& value,
                          const TFormatSettings& settings = FormatSettings()) noexcept;
/// The same for a decimal integer ([blanks][sign]digits[blanks], grouped as above); false for
/// any other text or a value out of range.
bool TryStrToInt64Grouped(std::string_view s, std::int64_t& value,
                          const TFormatSettings& settings = FormatSettings()) noexcept;
/// TryStrToInt64Grouped that raises EConvertError "'<s>' is not a valid integer value" for
/// a text it refuses: a number a user typed, read before it goes into a request.
std::int64_t StrToInt64Grouped(std::string_view s,
                               const TFormatSettings& settings = FormatSettings());
/// TryStrToFloatGrouped that raises EConvertError "'<s>' is not a valid floating point
/// value" for a text it refuses and for a value that is not finite.
double StrToFloatGrouped(std::string_view s, const TFormatSettings& settings = FormatSettings());

}  // namespace nephora
