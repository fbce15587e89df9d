// Reading vCalendar 1.0 / iCalendar 2.0 text into the calendar component.

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "formats/CloudvCal.h"
#include "formats/CloudvCal_p.h"
#include "formats/internal/ContentLines.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/Streams.h"
#include "platform/objects/SysUtils.h"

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

// False when the line's name cannot be BEGIN or END, told without parsing the line: the name
// is the text before the first ";" or ":", blanks around it and any group aside.
bool NamesBeginOrEnd(std::string_view line) {
  std::size_t n = line.find_first_of(";:");
  if (n == std::string_view::npos) return false;
  while (n > 0 && static_cast<unsigned char>(line[n - 1]) <= ' ') --n;
  std::string_view name = line.substr(0, n);
  if (const std::size_t dot = name.rfind('.'); dot != std::string_view::npos)
    name.remove_prefix(dot + 1);
  else
    while (!name.empty() && static_cast<unsigned char>(name[0]) <= ' ') name.remove_prefix(1);
  return SameText(name, "BEGIN") || SameText(name, "END");
}

/// A component the records do not model, kept whole as read. Lines go to the sink; blocks
/// are counted by name so that the END of an enclosing block is never taken into it.
struct TRawBlock {
  std::vector<std::string>* Sink = nullptr;
  std::vector<std::string> Open;  // names of the open blocks, outermost first
  // How often each name is open: an END is matched without walking the open blocks, so
  // deep nesting stays linear.
  std::map<std::string, int> Counts;

  bool Active() const { return !Open.empty(); }
  bool Holds(const std::string& block) const { return Counts.count(block) != 0; }
  void Push(const std::string& block) {
    Open.push_back(block);
    ++Counts[block];
  }
  std::string Pop() {
    std::string block = std::move(Open.back());
    Open.pop_back();
    if (--Counts[block] == 0) Counts.erase(block);
    return block;
  }
  // Closes the blocks the text left open, so that what is kept is balanced.
  void Abort() {
    while (!Open.empty()) Sink->push_back("END:" + Pop());
  }
  // Starts the block with its BEGIN line.
  void Start(std::vector<std::string>* sink, const std::string& block, std::string_view line) {
    Sink = sink;
    Open.clear();
    Counts.clear();
    Push(block);
    sink->emplace_back(line);
  }
  // True for the END of the event, alarm or calendar the block stands in: it ends the block
  // by force and is read as a line of its own.
  bool EndedBy(bool end, const std::string& block, bool inEvent, bool inAlarm) const {
    return end && !Holds(block) &&
           (block == "VCALENDAR" || (inEvent && block == "VEVENT") ||
            (inAlarm && block == "VALARM"));
  }
  // Takes a line of the block (not one that ends it by force); true when the block is
  // complete after it. An END that closes nothing is dropped, and blocks left open inside
  // the one an END closes are closed before it.
  bool Take(std::string_view line, bool begin, bool end, const std::string& block) {
    if (end && !Holds(block)) return false;
    Sink->emplace_back(line);
    if (begin) Push(block);
    if (end) {
      while (Open.back() != block) Sink->insert(Sink->end() - 1, "END:" + Pop());
      Pop();
    }
    return !Active();
  }
};

// The lines of the blocks the reader keeps at calendar level (time zones, to-dos, ...), read
// ahead so that the time zones among them define the zones of events read before them. The
// nesting is the reader's own (TCalendarReader::ReadLine): a block the reader keeps inside an
// event, one behind a nested BEGIN:VEVENT and END:VEVENT too, defines nothing for the
// calendar. So the zones that give the times their meaning are the ones the writer puts out
// at calendar level, and the times read back the same.
std::vector<std::string> CalendarLevelBlocks(std::string_view text) {
  std::vector<std::string> out;
  std::vector<std::string> inEventBlock;  // the lines of a block kept in an event: not needed
  bool inEvent = false, inAlarm = false;
  TRawBlock raw;
  internal::TLogicalLines lines(text);
  for (std::string_view line; lines.Next(line);) {
    // Other lines change no nesting; only those of calendar-level blocks are wanted.
    if (!NamesBeginOrEnd(line) && (!raw.Active() || raw.Sink != &out)) continue;
    TContentLine cl;
    if (!internal::ParseContentLine(line, cl)) continue;
    const std::string name = UpperCase(cl.Name);
    const bool begin = name == "BEGIN", end = name == "END";
    const std::string block = begin || end ? UpperCase(RemoveBlanks(Trim(cl.Value))) : "";
    if (raw.Active()) {
      if (!raw.EndedBy(end, block, inEvent, inAlarm)) {
        raw.Take(line, begin, end, block);
        inEventBlock.clear();
        continue;
      }
      raw.Abort();
    }
    if (begin && block == "VEVENT") {
      inEvent = true;
      inAlarm = false;
    } else if (end && (block == "VEVENT" || block == "VCALENDAR")) {
      // The reader ends the event (and its alarm) only when there is one.
      if (inEvent) inAlarm = false;
      inEvent = false;
    } else if (begin && block == "VALARM") {
      inAlarm = true;
    } else if (end && block == "VALARM") {
      inAlarm = false;
    } else if (begin && !block.empty() && block != "VCALENDAR") {
      raw.Start(inEvent ? &inEventBlock : &out, block, line);
    }
  }
  if (raw.Active()) raw.Abort();
  return out;
}

/// One read of text into a calendar. Events are appended as their BEGIN lines are met, so
/// what was read stays in the calendar whatever comes after it.
class TCalendarReader {
 public:
  explicit TCalendarReader(TWexvCalendar& Calendar) : FCalendar(Calendar) {}

  void Read(std::string_view text) {
    FKnownZones = internal::KeptZoneDefinitions(FCalendar.OtherLines);
    FKnownProperties.insert(FCalendar.OtherLines.begin(), FCalendar.OtherLines.end());
    FDefinitions = FKnownZones;
    for (auto& [tzid, block] : internal::KeptZoneDefinitions(CalendarLevelBlocks(text)))
      FDefinitions.try_emplace(tzid, block);
    internal::TLogicalLines lines(text);
    for (std::string_view line; lines.Next(line);) ReadLine(line);
    if (FRaw.Active()) EndRaw();
    FinishEvent();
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

  std::shared_ptr<const internal::TCalendarZone> ZoneFor(const std::string& tzid) {
    const auto cached = FZones.find(tzid);
    if (cached != FZones.end()) return cached->second;
    auto zone = internal::FindCalendarZone(tzid, FDefinitions);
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
      if (const auto zone = ZoneFor(Trim(tzid->Value))) return UTCToLocal(zone->WallToUTC(value));
    }
    return value;
  }

  // --- time zones ---------------------------------------------------------------------------

  void ReadTimeZoneLine(std::string_view name, const std::string& block, const TContentLine& cl) {
    TvTimeZone& zone = *FCalendar.vTimeZone();
    FReadZone.reset();  // events read from here on share the zone as it is then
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

  // --- kept blocks --------------------------------------------------------------------------

  void StartRaw(std::vector<std::string>* sink, const std::string& block, std::string_view line) {
    FRawStart = sink->size();
    FRaw.Start(sink, block, line);
    FZoneBlock = sink == &FCalendar.OtherLines && block == "VTIMEZONE";
  }

  // The block is complete (or closed by force): a time zone the calendar already holds is
  // not kept twice.
  void EndRaw() {
    FRaw.Abort();
    if (FZoneBlock) {
      auto& lines = FCalendar.OtherLines;
      const std::vector<std::string> block(lines.begin() + static_cast<std::ptrdiff_t>(FRawStart),
                                           lines.end());
      const std::string tzid = internal::DefinitionTzid(block);
      if (!tzid.empty() && !FKnownZones.emplace(tzid, block).second) lines.resize(FRawStart);
    }
    FZoneBlock = FInStandard = FInDaylight = false;
  }

  // A line inside a kept block; false when the line ends the block by force and must be read
  // as a line of its own.
  bool ReadRawLine(std::string_view name, const std::string& block, std::string_view line,
                   const TContentLine& cl) {
    const bool begin = name == "BEGIN", end = name == "END";
    if (FRaw.EndedBy(end, block, FEvent != nullptr, FInAlarm)) {
      EndRaw();
      return false;
    }
    const bool closesNothing = end && !FRaw.Holds(block);  // dropped
    if (FZoneBlock && !closesNothing) ReadTimeZoneLine(name, block, cl);
    if (FRaw.Take(line, begin, end, block)) EndRaw();
    return true;
  }

  // --- events and alarms --------------------------------------------------------------------

  void ReadAlarmLine(std::string_view name, std::string_view line, const TContentLine& cl) {
    if (name == "DESCRIPTION") {
      FAlarm.Description = DescriptionValue(cl);
    } else if (name == "ACTION") {
      FAlarm.Action = TextValue(cl);
    } else if (name == "TRIGGER") {
      FAlarm.Trigger = RawValue(cl);
      // The value is decoded here once; its encoding does not travel with it.
      FAlarm.TriggerParams = internal::ParamsWithout(cl.ParamText, {"ENCODING", "CHARSET"});
    } else {
      FAlarm.OtherLines.emplace_back(line);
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

  // A line of a modelled property: kept in the reader's buffer until the event is complete.
  void Remember(int number, std::string_view line) {
    FReadLines.push_back({number, FReadText.size(), line.size()});
    FReadText.append(line);
  }

  void ReadEventLine(std::string_view name, std::string_view line, const TContentLine& cl) {
    TvEvent& ev = *FEvent;
    if (const int number = internal::ModelledNumber(name); number >= 0) Remember(number, line);
    if (name == "DTSTART") {
      ev.DTStart = DateValue(cl, RawValue(cl));
    } else if (name == "DTEND") {
      ev.DTEnd = DateValue(cl, RawValue(cl));
    } else if (name == "LAST-MODIFIED") {
      const std::string value = RawValue(cl);
      if (!value.empty()) ev.LastModified = DateValue(cl, value);
    } else if (name == "STATUS") {
      ev.Status = StrToStatus(TextValue(cl));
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
      internal::AppendDescriptionLine(FDescription, DescriptionValue(cl));
    } else if (name == "URL") {
      ev.URL = RawValue(cl);
    } else if (name == "UID") {
      ev.UID = TextValue(cl);
    } else if (name == "LOCATION") {
      ev.Location = TextValue(cl);
    } else if (name == "CLASS") {
      ev.Classification = StrToClass(TextValue(cl));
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
      ev.OtherLines.emplace_back(line);
    }
  }

  void EndAlarm() {
    FInAlarm = false;
    if (FEvent) FEvent->Alarms().push_back(FAlarm);
  }

  // The event is complete: its remembered lines are packed with the values they gave.
  void FinishEvent() {
    if (!FEvent) return;
    if (FInAlarm) EndAlarm();
    FEvent->ReadAsVersion2 = FVersion2;
    if (!FReadLines.empty())
      internal::TvEventAccess::SetReadForm(
          *FEvent, internal::PackReadForm(*FEvent, FVersion2, FReadText, FReadLines, FDescription));
    FReadLines.clear();
    FReadText.clear();
    FDescription.clear();
    FEvent = nullptr;
  }

  void ReadLine(std::string_view line) {
    TContentLine cl;
    if (!internal::ParseContentLine(line, cl)) return;  // not a property: nothing to keep
    const std::string upperName = UpperCase(cl.Name);
    const std::string_view name = upperName;  // compared with many names below
    const bool begin = name == "BEGIN", end = name == "END";
    const std::string block = begin || end ? UpperCase(RemoveBlanks(Trim(cl.Value))) : "";

    if (FRaw.Active() && ReadRawLine(name, block, line, cl)) return;

    if (begin && block == "VCALENDAR") {
      FInCalendar = true;
      FVersion2 = true;
    } else if (end && block == "VCALENDAR") {
      FinishEvent();
      FInCalendar = false;
    } else if (begin && block == "VEVENT") {
      FinishEvent();
      FEvent = FCalendar.vEvents()->Add();
      if (!FReadZone) {
        auto zone = std::make_shared<TvTimeZone>(&FCalendar);
        zone->Assign(FCalendar.vTimeZone());
        FReadZone = std::move(zone);
      }
      internal::TvEventAccess::ShareReadZone(*FEvent, FReadZone);
      FInAlarm = false;
    } else if (end && block == "VEVENT") {
      FinishEvent();
    } else if (begin && block == "VALARM") {
      FAlarm = TvAlarm();
      FInAlarm = true;
    } else if (end && block == "VALARM") {
      EndAlarm();
    } else if (begin && FEvent && !block.empty()) {
      StartRaw(FInAlarm ? &FAlarm.OtherLines : &FEvent->OtherLines, block, line);
    } else if (begin && !block.empty()) {
      // Time zones, to-dos, journals, free/busy and other components of the calendar.
      StartRaw(&FCalendar.OtherLines, block, line);
    } else if (begin || end) {
      // An END that closes nothing.
    } else if (FInAlarm) {
      ReadAlarmLine(name, line, cl);
    } else if (FEvent) {
      ReadEventLine(name, line, cl);
    } else {
      if (name == "VERSION") {
        FVersion2 = Trim(cl.Value) != "1.0";
      } else if (name == "TRIGGER") {
        FAlarm.Trigger = RawValue(cl);
      } else if (name == "ACTION") {
        FAlarm.Action = TextValue(cl);
      }
      // The calendar's own properties are kept; VERSION and PRODID are the writer's. A line
      // the calendar held before this read (inserting a second file) is not kept twice.
      if (FInCalendar && name != "VERSION" && name != "PRODID" && !FKnownProperties.count(line))
        FCalendar.OtherLines.emplace_back(line);
    }
  }

  TWexvCalendar& FCalendar;
  TvEvent* FEvent = nullptr;
  // The lines of the event's modelled properties, until the event is complete; reused from
  // one event to the next.
  std::vector<internal::TReadLine> FReadLines;
  std::string FReadText;
  std::string FDescription;  // its description's lines, for the read form
  TvAlarm FAlarm;
  bool FInAlarm = false, FInStandard = false, FInDaylight = false;
  bool FInCalendar = false;
  // Files without a VERSION line are read as iCalendar 2.0.
  bool FVersion2 = true;
  TRawBlock FRaw;
  std::size_t FRawStart = 0;
  bool FZoneBlock = false;
  std::set<std::string, std::less<>> FKnownProperties;  // lines the calendar held before this read
  internal::TZoneDefinitions FKnownZones;               // time zones the calendar holds
  internal::TZoneDefinitions FDefinitions;              // and those of this text
  std::map<std::string, std::shared_ptr<const internal::TCalendarZone>> FZones;
  // The calendar's zone as the events read now get it; remade once a zone line changed it.
  std::shared_ptr<const TvTimeZone> FReadZone;
};

}  // namespace

namespace internal {

std::string_view ReadCalendarBytes(TStream& Stream, std::string& Buffer) {
  std::string_view text = StreamBytes(Stream, Buffer);
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  if (!IsValidUTF8(text))
    throw EConvertError(
        "No mapping for the Unicode character exists in the target multi-byte code page");
  return text;
}

void ReadCalendarText(TWexvCalendar& Calendar, std::string_view Text) {
  // NUL is no part of a line: left out here as the writer leaves it out, so that a line
  // means the same when it is read back ("PR\0ODID" is a PRODID once written).
  if (Text.find('\0') != std::string_view::npos) {
    std::string text(Text);
    std::erase(text, '\0');
    TCalendarReader(Calendar).Read(text);
    return;
  }
  TCalendarReader(Calendar).Read(Text);
}

}  // namespace internal

void TWexvCalendar::InsertFromStream(TStream& Stream) {
  std::string buffer;
  internal::ReadCalendarText(*this, internal::ReadCalendarBytes(Stream, buffer));
}

}  // namespace nephora
