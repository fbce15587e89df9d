// Reading vCalendar 1.0 / iCalendar 2.0 text into the calendar component.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "formats/CloudvCal.h"
#include "formats/CloudvCal_p.h"
#include "formats/internal/ContentLines.h"
#include "platform/Exceptions.h"
#include "platform/Streams.h"
#include "platform/SysUtils.h"
#include "platform/TimeZones.h"

namespace nephora {

namespace {

using internal::TContentLine;

std::string RemoveBlanks(std::string_view s) {
  std::string out;
  for (const char c : s)
    if (c != ' ') out += c;
  return out;
}

// The leading decimal integer with an optional sign; 0 when there is none or it overflows.
std::int32_t LeadingInt(std::string_view s) {
  std::size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  std::int64_t value = 0;
  const std::size_t first = i;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    value = value * 10 + (s[i] - '0');
    if (value > 2147483648LL) return 0;
  }
  if (i == first) return 0;
  value = negative ? -value : value;
  return value > 2147483647LL ? 0 : static_cast<std::int32_t>(value);
}

bool StartsWithNumber(std::string_view s) {
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) s.remove_prefix(1);
  return !s.empty() && s[0] >= '0' && s[0] <= '9';
}

bool IsKnownStatus(const std::string& value) {
  const std::string v = UpperCase(value);
  return v.empty() || v == "NEEDS ACTION" || v == "NEEDS-ACTION" || StrToStatus(v) != esNeedsAction;
}

bool IsKnownClass(const std::string& value) {
  const std::string v = UpperCase(value);
  return v.empty() || v == "PUBLIC" || StrToClass(v) != ecPublic;
}

// The parts of a VTIMEZONE block that the zone rules of an unknown TZID are made from.
struct TObservance {
  bool Seen = false;
  TDateTime Start = 0;
  std::int32_t OffsetTo = 0;  // minutes east of UTC
  std::string RRule;
};

struct TZoneDefinition {
  TObservance Standard, Daylight;
};

// "FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU" as a POSIX rule date ("M3.5.0"); nullopt for any other
// kind of rule.
std::optional<std::string> PosixDateOf(const std::string& rrule) {
  std::string freq, month, day;
  for (const std::string& part : internal::SplitUnescaped(rrule, ";")) {
    const std::size_t eq = part.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = UpperCase(Trim(part.substr(0, eq)));
    const std::string value = UpperCase(Trim(part.substr(eq + 1)));
    if (key == "FREQ") freq = value;
    if (key == "BYMONTH") month = value;
    if (key == "BYDAY") day = value;
  }
  static const char* const kDays[] = {"SU", "MO", "TU", "WE", "TH", "FR", "SA"};
  const int m = LeadingInt(month);
  if (freq != "YEARLY" || m < 1 || m > 12 || IntToStr(m) != month || day.size() < 3)
    return std::nullopt;
  const int week = LeadingInt(day.substr(0, day.size() - 2));
  int weekday = -1;
  for (int i = 0; i < 7; ++i)
    if (day.substr(day.size() - 2) == kDays[i]) weekday = i;
  if (weekday < 0 || !((week >= 1 && week <= 4) || week == -1)) return std::nullopt;
  return "M" + IntToStr(m) + "." + IntToStr(week == -1 ? 5 : week) + "." + IntToStr(weekday);
}

std::string PosixTime(std::int32_t seconds) {
  std::string s = seconds < 0 ? "-" : "";
  if (seconds < 0) seconds = -seconds;
  auto two = [](int v) { return std::string(v < 10 ? "0" : "") + IntToStr(v); };
  return s + IntToStr(seconds / 3600) + ":" + two(seconds / 60 % 60) + ":" + two(seconds % 60);
}

std::int32_t SecondsOfDay(TDateTime t) {
  int h = 0, m = 0, s = 0, ms = 0;
  DecodeTime(t, h, m, s, ms);
  return h * 3600 + m * 60 + s;
}

// Zone rules from a VTIMEZONE block: a fixed offset for a zone with standard time only, a
// yearly rule when both observances repeat by month and weekday; nullptr otherwise.
std::shared_ptr<const TTimeZone> ZoneFromDefinition(const TZoneDefinition& def) {
  if (!def.Standard.Seen) return nullptr;
  const std::string std = "XST" + PosixTime(-def.Standard.OffsetTo * 60);
  if (!def.Daylight.Seen) return TTimeZone::FromPosixRule(std);
  const auto start = PosixDateOf(def.Daylight.RRule);
  const auto end = PosixDateOf(def.Standard.RRule);
  if (!start || !end) return nullptr;
  return TTimeZone::FromPosixRule(std + "XDT" + PosixTime(-def.Daylight.OffsetTo * 60) + "," +
                                  *start + "/" + PosixTime(SecondsOfDay(def.Daylight.Start)) + "," +
                                  *end + "/" + PosixTime(SecondsOfDay(def.Standard.Start)));
}

/// One read of text into a calendar. Events are appended as their BEGIN lines are met, so
/// what was read stays in the calendar whatever comes after it.
class TCalendarReader {
 public:
  explicit TCalendarReader(TWexvCalendar& Calendar) : FCalendar(Calendar) {}

  void Read(const std::vector<std::string>& lines) {
    CollectZoneDefinitions(lines);
    for (const std::string& line : lines) ReadLine(line);
  }

 private:
  // --- values -------------------------------------------------------------------------------

  // The value with blanks and control characters trimmed, quoted-printable decoded when the
  // line says so.
  static std::string RawValue(const TContentLine& cl) {
    const std::string v = Trim(cl.Value);
    if (!cl.IsQuotedPrintable()) return v;
    return internal::CharsetToUTF8(internal::DecodeQuotedPrintable(v), cl.Charset());
  }

  // A TEXT value: escapes are undone in iCalendar 2.0.
  std::string TextValue(const TContentLine& cl) const {
    if (cl.IsQuotedPrintable() || !FVersion2) return RawValue(cl);
    return internal::UnescapeText(Trim(cl.Value));
  }

  // Descriptions of vCalendar 1.0 carry line breaks as "\n" (backslash and n).
  std::string DescriptionValue(const TContentLine& cl) const {
    if (cl.IsQuotedPrintable() || FVersion2) return TextValue(cl);
    return StringReplace(Trim(cl.Value), "\\n", "\r\n", rfReplaceAll);
  }

  std::shared_ptr<const TTimeZone> ZoneFor(const std::string& tzid) {
    const auto cached = FZones.find(tzid);
    if (cached != FZones.end()) return cached->second;
    auto zone = TTimeZone::FindByName(tzid);
    // Globally unique ids ("/example.org/2024_1/Europe/Brussels") end with the zone name.
    for (std::size_t slash = tzid.find('/'); !zone && slash != std::string::npos;
         slash = tzid.find('/', slash + 1))
      zone = TTimeZone::FindByName(tzid.substr(slash + 1));
    if (!zone) {
      const auto def = FDefinitions.find(tzid);
      if (def != FDefinitions.end()) zone = ZoneFromDefinition(def->second);
    }
    FZones[tzid] = zone;
    return zone;
  }

  // A date or date-time value as a local TDateTime: UTC ("Z") and zoned (TZID) times are
  // converted to the local zone; dates and floating times stay as written. A TZID that no
  // rules can be found for leaves the time as written.
  TDateTime DateValue(const TContentLine& cl, std::string_view text) {
    const TDateTime value = StrToEventDateTime(text);
    if (value == 0 || text.size() <= 8) return value;
    if (const auto* v = cl.Param("VALUE"); v && SameText(Trim(v->Value), "DATE")) return value;
    if (text.back() == 'Z' || text.back() == 'z') return UTCToLocal(value);
    if (const auto* tzid = cl.Param("TZID")) {
      if (const auto zone = ZoneFor(Trim(tzid->Value)))
        return UTCToLocal(zone->LocalToUTC(value, rtFirst));
    }
    return value;
  }

  // --- time zones ---------------------------------------------------------------------------

  void CollectZoneDefinitions(const std::vector<std::string>& lines) {
    bool inZone = false;
    std::string tzid;
    TZoneDefinition def;
    TObservance current;
    TObservance* kind = nullptr;
    for (const std::string& line : lines) {
      TContentLine cl;
      if (!internal::ParseContentLine(line, cl)) continue;
      const std::string name = UpperCase(cl.Name);
      const std::string block = UpperCase(RemoveBlanks(Trim(cl.Value)));
      if (name == "BEGIN" && block == "VTIMEZONE") {
        inZone = true;
        tzid.clear();
        def = TZoneDefinition();
      } else if (name == "END" && block == "VTIMEZONE") {
        if (inZone && !tzid.empty()) FDefinitions[tzid] = def;
        inZone = false;
      } else if (!inZone) {
        continue;
      } else if (name == "BEGIN" && (block == "STANDARD" || block == "DAYLIGHT")) {
        kind = block == "STANDARD" ? &def.Standard : &def.Daylight;
        current = TObservance();
        current.Seen = true;
      } else if (name == "END" && kind) {
        // The latest observance of each kind holds the rules in force today.
        if (!kind->Seen || current.Start >= kind->Start) *kind = current;
        kind = nullptr;
      } else if (name == "TZID") {
        tzid = TextValue(cl);
      } else if (kind && name == "DTSTART") {
        current.Start = StrToEventDateTime(RawValue(cl));
      } else if (kind && name == "TZOFFSETTO") {
        current.OffsetTo = StrToOffset(RawValue(cl));
      } else if (kind && name == "RRULE") {
        current.RRule = RawValue(cl);
      }
    }
  }

  void ReadTimeZoneLine(const std::string& name, const std::string& block, const TContentLine& cl) {
    TvTimeZone& zone = *FCalendar.vTimeZone();
    if (name == "BEGIN" || name == "END") {
      const bool begin = name == "BEGIN";
      if (block == "STANDARD") FInStandard = begin;
      if (block == "DAYLIGHT") FInDaylight = begin;
      return;
    }
    auto apply = [&](auto&& set) {
      if (FInStandard) set(*zone.Standard());
      if (FInDaylight) set(*zone.Daylight());
    };
    if (name == "TZID") {
      zone.ID = TextValue(cl);
    } else if (name == "TZURL") {
      zone.URL = RawValue(cl);
    } else if (name == "DTSTART") {
      const TDateTime start = StrToEventDateTime(RawValue(cl));
      apply([&](TvTimeZoneOffset& o) { o.DTStart = start; });
    } else if (name == "TZOFFSETFROM") {
      const std::int32_t offset = StrToOffset(RawValue(cl));
      apply([&](TvTimeZoneOffset& o) { o.OffsetFrom = offset; });
    } else if (name == "TZOFFSETTO") {
      const std::int32_t offset = StrToOffset(RawValue(cl));
      apply([&](TvTimeZoneOffset& o) { o.OffsetTo = offset; });
    } else if (name == "TZNAME") {
      const std::string text = TextValue(cl);
      apply([&](TvTimeZoneOffset& o) { o.Name = text; });
    }
  }

  // --- events and alarms --------------------------------------------------------------------

  void ReadAlarmLine(const std::string& name, const std::string& line, const TContentLine& cl) {
    if (name == "DESCRIPTION") {
      FAlarm.Description = DescriptionValue(cl);
    } else if (name == "ACTION") {
      FAlarm.Action = TextValue(cl);
    } else if (name == "TRIGGER") {
      FAlarm.Trigger = RawValue(cl);
      FAlarm.TriggerParams = cl.ParamText;
    } else {
      FAlarm.OtherLines.push_back(line);
    }
  }

  void ReadResources(const TContentLine& cl) {
    std::vector<std::string> pieces;
    if (FVersion2 && !cl.IsQuotedPrintable()) {
      for (const std::string& p : internal::SplitUnescaped(Trim(cl.Value), ",;"))
        pieces.push_back(internal::UnescapeText(p));
    } else {
      const std::string value = RawValue(cl);
      pieces.emplace_back();
      for (const char c : value) {
        if (c == ';')
          pieces.emplace_back();
        else
          pieces.back() += c;
      }
    }
    // Every piece before a separator counts, empty ones too; the rest only when not empty.
    for (std::size_t i = 0; i < pieces.size(); ++i)
      if (i + 1 < pieces.size() || !pieces[i].empty()) FEvent->Resources()->Add(pieces[i]);
  }

  void ReadExDates(const TContentLine& cl) {
    std::vector<std::string> pieces(1);
    for (const char c : RawValue(cl)) {
      if (c == ',')
        pieces.emplace_back();
      else
        pieces.back() += c;
    }
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      const std::string piece = Trim(pieces[i]);
      if (i + 1 == pieces.size() && piece.empty()) break;
      FEvent->ExDates().push_back(piece.find('T') != std::string::npos ? DateValue(cl, piece)
                                                                       : StrToEventDate(piece));
    }
  }

  void ReadEventLine(const std::string& name, const std::string& line, const TContentLine& cl) {
    TvEvent& ev = *FEvent;
    if (name == "DTSTART") {
      ev.DTStart = DateValue(cl, RawValue(cl));
    } else if (name == "DTEND") {
      ev.DTEnd = DateValue(cl, RawValue(cl));
    } else if (name == "LAST-MODIFIED") {
      const std::string value = RawValue(cl);
      if (!value.empty()) ev.LastModified = DateValue(cl, value);
    } else if (name == "STATUS") {
      const std::string value = TextValue(cl);
      ev.Status = StrToStatus(value);
      // A status the record cannot hold (CANCELLED) is kept so that saving does not change it.
      if (!IsKnownStatus(value)) ev.OtherLines.push_back(line);
    } else if (name == "PRIORITY") {
      ev.Priority = LeadingInt(RawValue(cl));
    } else if (name == "SUMMARY") {
      ev.Summary = TextValue(cl);
    } else if (name == "TRANSP") {
      const std::string value = RawValue(cl);
      if (StartsWithNumber(value)) {
        const std::int32_t n = LeadingInt(value);
        ev.Transp = n == 0 ? etFree : n == 1 ? etNotFree : etOther;
      } else {
        ev.Transp = SameText(value, "TRANSPARENT") ? etNotFree : etFree;
      }
    } else if (name == "DESCRIPTION") {
      ev.Description()->Add(DescriptionValue(cl));
    } else if (name == "URL") {
      ev.URL = RawValue(cl);
    } else if (name == "UID") {
      ev.UID = TextValue(cl);
    } else if (name == "LOCATION") {
      ev.Location = TextValue(cl);
    } else if (name == "CLASS") {
      const std::string value = TextValue(cl);
      ev.Classification = StrToClass(value);
      if (!IsKnownClass(value)) ev.OtherLines.push_back(line);
    } else if (name == "CATEGORIES") {
      ev.Categories = StrToCategories(TextValue(cl));
    } else if (name == "RESOURCES") {
      ReadResources(cl);
    } else if (name == "RRULE") {
      ev.Recurrency = RawValue(cl);
    } else if (name == "EXDATE") {
      ReadExDates(cl);
    } else {
      if (name == "TRIGGER") FAlarm.Trigger = RawValue(cl);
      if (name == "ACTION") FAlarm.Action = TextValue(cl);
      ev.OtherLines.push_back(line);
    }
  }

  void EndAlarm() {
    FInAlarm = false;
    if (FEvent) FEvent->Alarms().push_back(FAlarm);
  }

  void ReadLine(const std::string& line) {
    TContentLine cl;
    if (!internal::ParseContentLine(line, cl)) return;  // not a property: nothing to keep
    const std::string name = UpperCase(cl.Name);
    const bool begin = name == "BEGIN", end = name == "END";
    const std::string block = begin || end ? UpperCase(RemoveBlanks(Trim(cl.Value))) : "";

    // A component nested in an event or alarm that the records do not model: kept whole.
    if (FRawDepth > 0) {
      if (end && (block == "VEVENT" || block == "VCALENDAR")) {
        FRawDepth = 0;  // never closed: stop keeping lines here
      } else {
        FRawSink->push_back(line);
        if (begin) ++FRawDepth;
        if (end) --FRawDepth;
        return;
      }
    }

    if (begin && block == "VTIMEZONE") FInTimeZone = true;
    if (end && block == "VTIMEZONE") {
      FInTimeZone = FInStandard = FInDaylight = false;
      return;
    }
    if (FInTimeZone) {
      ReadTimeZoneLine(name, block, cl);
      return;
    }

    if (begin && block == "VCALENDAR") {
      FVersion2 = true;
    } else if (begin && block == "VEVENT") {
      FEvent = FCalendar.vEvents()->Add();
      FEvent->SetvTimeZone(FCalendar.vTimeZone());
      FInAlarm = false;
    } else if (end && block == "VEVENT") {
      if (FInAlarm) EndAlarm();
      FEvent = nullptr;
    } else if (begin && block == "VALARM") {
      FAlarm = TvAlarm();
      FInAlarm = true;
    } else if (end && block == "VALARM") {
      EndAlarm();
    } else if (begin && FEvent) {
      FRawSink = FInAlarm ? &FAlarm.OtherLines : &FEvent->OtherLines;
      FRawSink->push_back(line);
      FRawDepth = 1;
    } else if (begin || end) {
      // Other components (to-dos, journals) and the end of the calendar: nothing to read.
    } else if (FInAlarm) {
      ReadAlarmLine(name, line, cl);
    } else if (FEvent) {
      ReadEventLine(name, line, cl);
    } else if (name == "VERSION") {
      FVersion2 = Trim(cl.Value) != "1.0";
    } else if (name == "TRIGGER") {
      FAlarm.Trigger = RawValue(cl);
    } else if (name == "ACTION") {
      FAlarm.Action = TextValue(cl);
    }
  }

  TWexvCalendar& FCalendar;
  TvEvent* FEvent = nullptr;
  TvAlarm FAlarm;
  bool FInAlarm = false, FInTimeZone = false, FInStandard = false, FInDaylight = false;
  // Files without a VERSION line are read as iCalendar 2.0.
  bool FVersion2 = true;
  int FRawDepth = 0;
  std::vector<std::string>* FRawSink = nullptr;
  std::map<std::string, TZoneDefinition> FDefinitions;
  std::map<std::string, std::shared_ptr<const TTimeZone>> FZones;
};

}  // namespace

namespace internal {

std::string ReadCalendarBytes(TStream& Stream) {
  std::string text = ReadAll(Stream);
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  if (!IsValidUTF8(text))
    throw EConvertError(
        "No mapping for the Unicode character exists in the target multi-byte code page");
  return text;
}

void ReadCalendarText(TWexvCalendar& Calendar, const std::string& Text) {
  TFileStringList lines;
  lines.SetText(Text);
  std::vector<std::string> physical;
  physical.reserve(static_cast<std::size_t>(lines.Count()));
  std::string line;
  while (!lines.Eof()) {
    lines.ReadLn(line);
    physical.push_back(line);
  }
  TCalendarReader(Calendar).Read(UnfoldLines(physical));
}

}  // namespace internal

void TWexvCalendar::InsertFromStream(TStream& Stream) {
  internal::ReadCalendarText(*this, internal::ReadCalendarBytes(Stream));
}

}  // namespace nephora
