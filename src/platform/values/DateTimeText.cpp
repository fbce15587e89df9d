/*
 * Writes TDateTime values as text and reads them back with the formats and separators of a
 * TFormatSettings. FormatDateTimeText walks a format in runs of one letter over the parts
 * DecodeDateTime gives, and DateTimeFieldText picks the format for a field kind. Reading moves one
 * TScanner cursor through ScanDate, which takes the numbers in the order the short date format
 * names them, and then ScanTime. TryReadDateTimeText combines the two and needs the whole text to
 * be used.
 */
#include <cctype>
#include <cmath>

#include "platform/values/DateTimeText_p.h"

namespace nephora::internal {

namespace {

char Lower(char c) {
  return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}
bool IsDecimalDigit(char c) {
  return c >= '0' && c <= '9';
}

// Left-pads with zeros and never cuts: Padded(7, 2) is "07", while Padded(123, 2) stays "123".
std::string Padded(int value, int width) {
  std::string s = IntToStr(value);
  if (static_cast<int>(s.size()) < width)
    s.insert(0, static_cast<std::size_t>(width) - s.size(), '0');
  return s;
}

}  // namespace

std::string FormatDateTimeText(std::string_view Format, TDateTime Value,
                               const TFormatSettings& Settings) {
  int year, month, day, hour, min, sec, msec;
  DecodeDateTime(Value, year, month, day, hour, min, sec, msec);
  std::string out;
  bool afterHour = false;  // an "m" right after an hour means minutes
  std::size_t i = 0;
  while (i < Format.size()) {
    const char c = Format[i];
    const char lc = Lower(c);
    // A run is every following character equal to c ignoring case, so "yyyy" and "YyYy" are both
    // one field of length 4.
    std::size_t run = 1;
    while (i + run < Format.size() && Lower(Format[i + run]) == lc) ++run;
    switch (lc) {
      case 'y':
        // Three or more y give the four-digit year, and fewer give the last two digits: year 2007
        // with "yy" is "07".
        out += run >= 3 ? Padded(year, 4) : Padded(year % 100, 2);
        afterHour = false;
        break;
      case 'm':
        // Separators, literals and other characters leave afterHour alone, so in "hh:mm" the m run
        // is minutes; after any other field letter it is the month.
        if (afterHour)
          out += run >= 2 ? Padded(min, 2) : IntToStr(min);
        else
          out += run >= 2 ? Padded(month, 2) : IntToStr(month);
        afterHour = false;
        break;
      case 'd':
        out += run >= 2 ? Padded(day, 2) : IntToStr(day);
        afterHour = false;
        break;
      case 'h':
        out += run >= 2 ? Padded(hour, 2) : IntToStr(hour);
        afterHour = true;
        break;
      case 'n':
        out += run >= 2 ? Padded(min, 2) : IntToStr(min);
        afterHour = false;
        break;
      case 's':
        out += run >= 2 ? Padded(sec, 2) : IntToStr(sec);
        afterHour = false;
        break;
      case 'z':
        out += run >= 3 ? Padded(msec, 3) : IntToStr(msec);
        afterHour = false;
        break;
      case 'c':
        out += FormatDateTimeText(Settings.ShortDateFormat, Value, Settings);
        if (TimeOf(Value) != 0) {
          out += ' ';
          out += FormatDateTimeText(Settings.LongTimeFormat, Value, Settings);
        }
        break;
      case '/':
        out.append(run, Settings.DateSeparator);
        break;
      case ':':
        out.append(run, Settings.TimeSeparator);
        break;
      // Quoted text is copied without its quotes, and an unclosed quote takes the rest of the
      // format. The continue skips the run step because i is already past the literal.
      case '\'':
      case '"': {
        const std::size_t close = Format.find(c, i + 1);
        const std::size_t end = close == std::string_view::npos ? Format.size() : close;
        out.append(Format.substr(i + 1, end - i - 1));
        i = close == std::string_view::npos ? Format.size() : close + 1;
        continue;
      }
      default:
        out.append(Format.substr(i, run));
        break;
    }
    i += run;
  }
  return out;
}

std::string DateTimeFieldText(TDateTimeKind Kind, TDateTime Value,
                              const TFormatSettings& Settings) {
  switch (Kind) {
    case TDateTimeKind::Date:
      return FormatDateTimeText(Settings.ShortDateFormat, Value, Settings);
    case TDateTimeKind::Time:
      return FormatDateTimeText(Settings.LongTimeFormat, Value, Settings);
    default:
      // DateTime uses "c", so a value at midnight shows only the date.
      return FormatDateTimeText("c", Value, Settings);
  }
}

namespace {

/// A cursor over the text being read.
struct TScanner {
  std::string_view s;
  std::size_t pos = 0;

  void SkipBlanks() {
    while (pos < s.size() && s[pos] == ' ') ++pos;
  }
  bool AtEnd() const { return pos >= s.size(); }
  bool Take(char c) {
    if (pos < s.size() && s[pos] == c) {
      ++pos;
      return true;
    }
    return false;
  }
  /// Up to MaxDigits decimal digits; Digits receives how many were read.
  bool Number(int& value, int& digits, int maxDigits = 4) {
    value = 0;
    digits = 0;
    while (pos < s.size() && IsDecimalDigit(s[pos]) && digits < maxDigits) {
      value = value * 10 + (s[pos] - '0');
      ++pos;
      ++digits;
    }
    return digits > 0 && (pos >= s.size() || !IsDecimalDigit(s[pos]));
  }
};

int CurrentYear() {
  int year, month, day;
  DecodeDate(Now(), year, month, day);
  return year;
}

// Scans a date at the scanner's position in the order of the short date format.
bool ScanDate(TScanner& sc, const TFormatSettings& settings, TDateTime& value) {
  char order[3] = {0, 0, 0};
  int found = 0;
  // The first y, m and d of the format fix the order, so "dd/MM/yyyy" gives d, m, y.
  for (char c : settings.ShortDateFormat) {
    const char lc = Lower(c);
    if ((lc == 'y' || lc == 'm' || lc == 'd') && found < 3) {
      bool seen = false;
      for (int k = 0; k < found; ++k) seen = seen || order[k] == lc;
      if (!seen) order[found++] = lc;
    }
  }
  if (found != 3) {  // a format without all three parts: month, day, year
    order[0] = 'm';
    order[1] = 'd';
    order[2] = 'y';
  }
  int year = 0, month = 0, day = 0, yearDigits = 0;
  for (int k = 0; k < 3; ++k) {
    // Numbers are not range-checked here; TryEncodeDate refuses a bad month or day.
    if (k > 0 && !sc.Take(settings.DateSeparator)) return false;
    int n, digits;
    if (!sc.Number(n, digits)) return false;
    switch (order[k]) {
      case 'y':
        year = n;
        yearDigits = digits;
        break;
      case 'm':
        month = n;
        break;
      default:
        day = n;
        break;
    }
  }
  // A year of one or two digits goes into the hundred years that start fifty before now. With a
  // current year of 2040 the base is 1990, so 95 becomes 1995 and 30 becomes 2030. Longer years
  // are kept as they are.
  if (yearDigits <= 2) {
    const int base = CurrentYear() - 50;
    year += base / 100 * 100;
    if (year < base) year += 100;
  }
  return TryEncodeDate(year, month, day, value);
}

bool ScanTime(TScanner& sc, const TFormatSettings& settings, TDateTime& value) {
  int hour, min = 0, sec = 0, msec = 0, digits;
  if (!sc.Number(hour, digits, 2)) return false;
  bool hasMinutes = false;
  if (sc.Take(settings.TimeSeparator)) {
    if (!sc.Number(min, digits, 2)) return false;
    hasMinutes = true;
    if (sc.Take(settings.TimeSeparator)) {
      if (!sc.Number(sec, digits, 2)) return false;
      if (sc.Take(settings.DecimalSeparator) && !sc.Number(msec, digits, 3)) return false;
    }
  }
  sc.SkipBlanks();
  bool hasMarker = false;
  // A marker is a or p followed by m, in any case, and text after it fails the caller's end check.
  // 12 AM becomes hour 0, 12 PM stays 12, and 3 PM becomes 15.
  if (sc.pos + 1 < sc.s.size() && Lower(sc.s[sc.pos + 1]) == 'm') {
    const char m = Lower(sc.s[sc.pos]);
    if (m == 'a' || m == 'p') {
      if (hour < 1 || hour > 12) return false;
      hour = hour % 12 + (m == 'p' ? 12 : 0);
      sc.pos += 2;
      hasMarker = true;
    }
  }
  // A bare number such as "14" is not a time, while "3 pm" is, with zero minutes.
  if (!hasMinutes && !hasMarker) return false;
  return TryEncodeTime(hour, min, sec, msec, value);
}

}  // namespace

bool TryReadDateTimeText(std::string_view Text, TDateTimeKind Kind,
                         const TFormatSettings& Settings, TDateTime& Value) {
  TScanner sc{Text};
  sc.SkipBlanks();
  TDateTime date = 0, time = 0;
  if (Kind == TDateTimeKind::Time) {
    if (!ScanTime(sc, Settings, time)) return false;
  } else {
    // ScanDate may consume digits before it fails, as "14:30" has 14 read as a date part, so this
    // position is where a time alone is read again.
    const std::size_t start = sc.pos;
    if (ScanDate(sc, Settings, date)) {
      sc.SkipBlanks();
      // For the Date kind nothing is read after the date, so a trailing time fails the end check
      // below.
      if (Kind == TDateTimeKind::DateTime && !sc.AtEnd() && !ScanTime(sc, Settings, time)) return false;
    } else {
      if (Kind != TDateTimeKind::DateTime) return false;
      sc.pos = start;
      date = 0;
      if (!ScanTime(sc, Settings, time)) return false;
    }
  }
  sc.SkipBlanks();
  if (!sc.AtEnd()) return false;
  // For days before 1899-12-30 the fraction counts backwards from the (negative) day.
  Value = date < 0 ? date - time : date + time;
  return true;
}

}  // namespace nephora::internal

namespace nephora {

// The date and time texts of SysUtils.h live here, next to the code that writes and reads them.
std::string DateTimeToStr(double Value, const TFormatSettings& Settings) {
  return internal::FormatDateTimeText("c", Value, Settings);
}

std::string DateToStr(double Value, const TFormatSettings& Settings) {
  return internal::DateTimeFieldText(internal::TDateTimeKind::Date, Value, Settings);
}

std::string TimeToStr(double Value, const TFormatSettings& Settings) {
  return internal::DateTimeFieldText(internal::TDateTimeKind::Time, Value, Settings);
}

bool TryStrToDateTime(std::string_view s, double& Value, const TFormatSettings& Settings) noexcept {
  // Any exception while reading becomes false, so none leaves this noexcept function.
  try {
    return internal::TryReadDateTimeText(s, internal::TDateTimeKind::DateTime, Settings, Value);
  } catch (...) {
    return false;
  }
}

}  // namespace nephora
