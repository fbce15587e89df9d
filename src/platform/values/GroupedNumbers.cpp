#include "platform/values/GroupedNumbers.h"

#include <cctype>
#include <cmath>
#include <string>

#include "platform/objects/Exceptions.h"

namespace nephora {

namespace {

bool GroupedIsDigit(char c) {
  return c >= '0' && c <= '9';
}

// The text without the thousand separators of its integer part, when they stand between
// groups of three digits; false when a separator stands anywhere else.
bool UngroupNumberText(std::string_view s, const TFormatSettings& settings, std::string& out) {
  const char sep = settings.ThousandSeparator;
  out.clear();
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') out += s[i++];
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) out += s[i++];
  const std::size_t start = i;
  std::size_t groupDigits = 0, groups = 0;
  bool grouped = false;
  for (; i < s.size(); ++i) {
    const char c = s[i];
    if (GroupedIsDigit(c)) {
      out += c;
      ++groupDigits;
    } else if (c == sep && sep != settings.DecimalSeparator) {
      // A group ends: the first has one to three digits, the others three.
      if (groupDigits == 0 || groupDigits > 3 || (groups > 0 && groupDigits != 3)) return false;
      ++groups;
      groupDigits = 0;
      grouped = true;
    } else {
      break;
    }
  }
  if (grouped && groupDigits != 3) return false;
  if (i == start) return false;
  out.append(s.substr(i));
  return true;
}

}  // namespace

bool TryStrToFloatGrouped(std::string_view s, double& value,
                          const TFormatSettings& settings) noexcept {
  try {
    std::string plain;
    return UngroupNumberText(s, settings, plain) && TryStrToFloat(plain, value, settings);
  } catch (...) {
    return false;
  }
}

bool TryStrToInt64Grouped(std::string_view s, std::int64_t& value,
                          const TFormatSettings& settings) noexcept {
  try {
    std::string plain;
    if (!UngroupNumberText(s, settings, plain)) return false;
    // Decimal digits only: the hexadecimal forms StrToInt64 also reads are no typed number.
    std::size_t i = 0;
    while (i < plain.size() && plain[i] == ' ') ++i;
    if (i < plain.size() && (plain[i] == '+' || plain[i] == '-')) ++i;
    if (i >= plain.size() || !GroupedIsDigit(plain[i])) return false;
    std::size_t end = plain.size();
    while (end > i && plain[end - 1] == ' ') --end;
    return TryStrToInt64(std::string_view(plain).substr(0, end), value);
  } catch (...) {
    return false;
  }
}

std::int64_t StrToInt64Grouped(std::string_view s, const TFormatSettings& settings) {
  std::int64_t value = 0;
  if (!TryStrToInt64Grouped(s, value, settings))
    throw EConvertError("'" + std::string(s) + "' is not a valid integer value");
  return value;
}

double StrToFloatGrouped(std::string_view s, const TFormatSettings& settings) {
  double value = 0;
  if (!TryStrToFloatGrouped(s, value, settings) || !std::isfinite(value))
    throw EConvertError("'" + std::string(s) + "' is not a valid floating point value");
  return value;
}

}  // namespace nephora
