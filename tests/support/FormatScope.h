#pragma once
// The process-wide format settings (FormatSettings()) replaced for a scope and restored on
// destruction, with two common records: the invariant one and a decimal-comma one.

#include "platform/objects/SysUtils.h"

namespace nephora::test {

/// "," as decimal and "." as thousand and date separator, dates day first ("dd.MM.yyyy"),
/// times "hh:nn:ss".
inline TFormatSettings DecimalCommaSettings() {
  TFormatSettings s;
  s.DecimalSeparator = ',';
  s.ThousandSeparator = '.';
  s.DateSeparator = '.';
  s.TimeSeparator = ':';
  s.ShortDateFormat = "dd/MM/yyyy";
  s.ShortTimeFormat = "hh:nn";
  s.LongTimeFormat = "hh:nn:ss";
  return s;
}

/// The process's current settings with Decimal as the decimal separator.
inline TFormatSettings CurrentWithDecimal(char Decimal) {
  TFormatSettings s = FormatSettings();
  s.DecimalSeparator = Decimal;
  return s;
}

/// Makes Settings the process's format record while it lives.
class ScopedFormatSettings {
 public:
  explicit ScopedFormatSettings(const TFormatSettings& Settings) : FSaved(FormatSettings()) {
    FormatSettings() = Settings;
  }
  ~ScopedFormatSettings() { FormatSettings() = FSaved; }
  ScopedFormatSettings(const ScopedFormatSettings&) = delete;
  ScopedFormatSettings& operator=(const ScopedFormatSettings&) = delete;

 private:
  TFormatSettings FSaved;
};

}  // namespace nephora::test
