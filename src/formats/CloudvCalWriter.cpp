// Writing the calendar component as vCalendar 1.0 or iCalendar 2.0 text.

#include <algorithm>
#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "formats/CloudvCal.h"
#include "formats/CloudvCal_p.h"
#include "formats/internal/ContentLines.h"
#include "platform/objects/Streams.h"
#include "platform/objects/SysUtils.h"

namespace nephora {

namespace {

constexpr const char* kDefaultProdID = "-//DEDERIRED//EN";
constexpr std::string_view kLineEnd = "\r\n";

bool HasTimeOfDay(TDateTime t) {
  int h = 0, m = 0, s = 0, ms = 0;
  DecodeTime(t, h, m, s, ms);
  return h != 0 || m != 0 || s != 0;
}

std::string Two(int v) {
  return std::string(v < 10 ? "0" : "") + IntToStr(v);
}

// YYYYMMDDTHHMMSSZ of a UTC date-time.
std::string UTCForm(TDateTime utc) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
  DecodeDateTime(utc, y, mo, d, h, mi, s, ms);
  return IntToStr(y) + Two(mo) + Two(d) + "T" + Two(h) + Two(mi) + Two(s) + "Z";
}

// The UTC form of a local date-time.
std::string UTCText(TDateTime local) {
  return UTCForm(LocalToUTC(local));
}

std::string CalWithoutControls(std::string_view s) {
  std::string out;
  for (const char c : s)
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) out += c;
  return out;
}

// NUL never reaches a written line: it is left out, as the reader leaves out the control
// characters around a value (a block's name keeps its meaning).
std::string WithoutNul(std::string text) {
  std::erase(text, '\0');
  return text;
}

// A URI holds no control characters: they are percent-encoded.
std::string URIValue(std::string_view s) {
  std::string out;
  for (const char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7F) {
      AppendHexEscape(out, '%', c);
    } else {
      out += ch;
    }
  }
  return out;
}

std::string NameOfLine(std::string_view line) {
  internal::TContentLine cl;
  return internal::ParseContentLine(line, cl) ? UpperCase(cl.Name) : std::string();
}

std::string LocalForm(TDateTime t) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
  DecodeDateTime(t, y, mo, d, h, mi, s, ms);
  return IntToStr(y) + Two(mo) + Two(d) + "T" + Two(h) + Two(mi) + Two(s);
}

std::string DateForm(TDateTime t) {
  int y = 0, mo = 0, d = 0;
  DecodeDate(t, y, mo, d);
  return IntToStr(y) + Two(mo) + Two(d);
}

// The year of a date value's text ("20240315T..."), 0 when it has none.
int YearOfValue(std::string_view value) {
  if (value.size() < 4) return 0;
  int y = 0;
  for (const char c : value.substr(0, 4)) {
    if (c < '0' || c > '9') return 0;
    y = y * 10 + (c - '0');
  }
  return y;
}

// How a date value was written: the form a changed value keeps.
struct TDateKind {
  enum { None, Date, Utc, Zoned, Floating } Kind = None;
  std::string Params;  // the other parameters, to write with the value
  std::string Tzid;
};

TDateKind KindOf(const internal::TReadProperty* read) {
  TDateKind k;
  internal::TContentLine cl;
  if (!read || read->Lines.empty() || !internal::ParseContentLine(read->Lines.front(), cl))
    return k;
  const std::string value = Trim(cl.Value);
  const auto* valueParam = cl.Param("VALUE");
  const auto* tzid = cl.Param("TZID");
  // Control characters go before the parameters are chosen: "TZ\0ID" must not come out as a
  // TZID that the value was not read with.
  k.Params = internal::ParamsWithout(CalWithoutControls(cl.ParamText),
                                     {"VALUE", "TZID", "ENCODING", "CHARSET"});
  if (StrToEventDateTime(value) == 0)
    k.Kind = TDateKind::None;  // the value read was no date: the application's form
  else if ((valueParam && SameText(Trim(valueParam->Value), "DATE")) || value.size() <= 8)
    k.Kind = TDateKind::Date;
  else if (value.back() == 'Z' || value.back() == 'z')
    k.Kind = TDateKind::Utc;
  else if (tzid)
    k.Kind = TDateKind::Zoned, k.Tzid = CalWithoutControls(Trim(tzid->Value));
  else
    k.Kind = TDateKind::Floating;
  return k;
}

/// Builds the text of one calendar, line by line.
class TCalendarWriter {
 public:
  /// Appends the calendar's text to Out, every line ended by CR LF.
  TCalendarWriter(TWexvCalendar& Calendar, std::string& Out)
      : FCalendar(Calendar), FOut(Out), FVersion2(Calendar.vCalendarVersion == vv2) {}

  void Write() {
    Line("BEGIN:VCALENDAR");
    Text("PRODID", FCalendar.ProdID.empty() ? kDefaultProdID : FCalendar.ProdID);
    if (!FCalendar.TimeZone.empty()) Text("TZ", FCalendar.TimeZone);
    Line(FVersion2 ? "VERSION:2.0" : "VERSION:1.0");
    std::vector<std::string> calendarLines;
    for (const std::string& line : FCalendar.OtherLines) {
      const std::string name = NameOfLine(line);
      if (name == "VERSION" || name == "PRODID" || (name == "TZ" && !FCalendar.TimeZone.empty()))
        continue;
      calendarLines.push_back(line);
    }
    KeptLines(calendarLines);
    FDefinitions = internal::KeptZoneDefinitions(FCalendar.OtherLines);

    // The zones the events name are defined before them, but are known only once the events
    // are written: they are put in at the events' start afterwards.
    const std::size_t eventsAt = FOut.size();
    for (const TvEvent* ev : *FCalendar.vEvents()) WriteEvent(*ev);
    std::string zones;
    FTarget = &zones;
    WriteGeneratedZones();
    FTarget = &FOut;
    FOut.insert(eventsAt, zones);
    Line("END:VCALENDAR");
  }

 private:
  // One logical line: folded at 75 octets in iCalendar 2.0 (unless quoted-printable), as it
  // stands in vCalendar 1.0.
  void Line(std::string_view text) {
    // Every value is escaped or encoded before it gets here; a line break that still slipped
    // into a line (records changed by hand) must not start a line of its own.
    std::string clean;
    if (text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos) {
      for (const char c : text)
        if (c != '\r' && c != '\n') clean += c;
      clean = WithoutNul(clean);
      text = clean;
    }
    // A line that starts with a blank would read back as the continuation of the one before.
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    if (FCollectZones) NoteZone(text);
    // A quoted-printable line without a last "=", which would read back as a soft line break
    // (as would a fold after an "=").
    const bool quotedPrintable = !text.empty() &&
                                 (text.back() == '=' || (FVersion2 && text.size() > 75)) &&
                                 internal::IsQuotedPrintableLine(text);
    if (quotedPrintable)
      Put(internal::WithoutSoftBreak(text));
    else if (!FVersion2)
      Put(text);
    else
      internal::AppendFolded(*FTarget, text, kLineEnd);
  }

  // One physical line as it stands.
  void Put(std::string_view text) { FTarget->append(text).append(kLineEnd); }

  // --- time zones ---------------------------------------------------------------------------

  // A line of an event that names a zone: the zone and the year of its value are noted, so
  // that a zone the file did not define can be generated for those years.
  void NoteZone(std::string_view text) {
    if (!FVersion2) return;  // vCalendar 1.0 has no VTIMEZONE
    // Most lines name no zone: they are not parsed.
    internal::TContentLineParts parts;
    if (!internal::SplitContentLine(text, parts) || !ContainsText(parts.ParamText, "TZID")) return;
    internal::TContentLine cl;
    if (!internal::ParseContentLine(text, cl)) return;
    const auto* tzid = cl.Param("TZID");
    if (!tzid) return;
    const std::string id = Trim(tzid->Value);
    if (id.empty() || FDefinitions.count(id)) return;
    for (const std::string& piece : internal::SplitUnescaped(Trim(cl.Value), ",")) {
      const int year = YearOfValue(Trim(piece));
      if (year < 1900) continue;
      auto [it, added] = FUsedZones.try_emplace(id, year, year);
      it->second.first = std::min(it->second.first, year);
      it->second.second = std::max(it->second.second, std::max(year, FRecursUntil));
    }
  }

  void WriteGeneratedZones() {
    for (const auto& [tzid, years] : FUsedZones) {
      const auto zone = internal::FindTzdataZone(tzid);
      if (!zone) continue;
      // Two centuries of rules at most: the rules in force at the end are left open.
      const int last = std::min(years.second, years.first + 200);
      KeptLines(internal::GenerateZoneDefinition(*zone, tzid, years.first, last));
    }
  }

  // The last year an event's recurrence may reach: its UNTIL, or for an open rule the year
  // after this one (the rules in force then are taken to go on).
  int RecursUntil(const TvEvent& ev) const {
    if (ev.Recurrency.empty()) return 0;
    const std::string rule = UpperCase(ev.Recurrency);
    const std::size_t until = rule.find("UNTIL=");
    if (until != std::string::npos) return YearOfValue(rule.substr(until + 6));
    int y = 0, m = 0, d = 0;
    DecodeDate(NowUTC(), y, m, d);
    return y + 1;
  }

  // --- values -------------------------------------------------------------------------------

  // A TEXT property: escaped in 2.0; quoted-printable in 1.0 when it holds line breaks or
  // other control characters (and the characters of alsoEncode).
  void Text(const std::string& name, std::string_view value, std::string_view alsoEncode = {},
            const std::string& params = {}) {
    if (FVersion2)
      Line(name + params + ":" + internal::EscapeText(value));
    else
      Value1(name, params, value, alsoEncode);
  }

  void Value1(const std::string& name, const std::string& params, std::string_view value,
              std::string_view alsoEncode = {}) {
    if (internal::NeedsQuotedPrintable(value, alsoEncode))
      Line(name + params +
           ";ENCODING=QUOTED-PRINTABLE:" + internal::EncodeQuotedPrintable(value, alsoEncode));
    else
      Line(name + params + ":" + std::string(value));
  }

  // A value that is not TEXT (a rule, a trigger): control characters cannot be part of it.
  void Plain(const std::string& name, std::string_view value, const std::string& params = {}) {
    if (FVersion2)
      Line(name + params + ":" + CalWithoutControls(value));
    else
      Value1(name, params, value);
  }

  // The parameter and value text of a date the application set or changed, in the form the
  // value was read in (DATE, UTC, in its zone, floating) when it still fits that form.
  std::pair<std::string, std::string> DateText(TDateTime value, const TDateKind& kind) {
    switch (kind.Kind) {
      case TDateKind::Date:
        if (!HasTimeOfDay(value))
          return {kind.Params + (FVersion2 ? ";VALUE=DATE" : ""), DateForm(value)};
        break;
      case TDateKind::Utc:
        return {kind.Params, UTCText(value)};
      case TDateKind::Zoned: {
        const auto zone = internal::FindCalendarZone(kind.Tzid, FDefinitions);
        const TDateTime wall = zone ? zone->UTCToWall(LocalToUTC(value)) : value;
        return {";TZID=" + QuotedParam(kind.Tzid) + kind.Params, LocalForm(wall)};
      }
      case TDateKind::Floating:
        return {kind.Params, LocalForm(value)};
      case TDateKind::None:
        break;
    }
    if (!FVersion2) return {kind.Params, DateTimeToEventStr(value)};
    if (HasTimeOfDay(value)) return {kind.Params, UTCText(value)};
    return {kind.Params + ";VALUE=DATE", DateTimeToEventStr(value)};
  }

  static std::string QuotedParam(const std::string& value) {
    return value.find_first_of(":;,") != std::string::npos ? "\"" + value + "\"" : value;
  }

  void Date(const std::string& name, TDateTime value, const internal::TReadProperty* read) {
    const auto [params, text] = DateText(value, KindOf(read));
    Line(name + params + ":" + text);
  }

  // --- kept lines ---------------------------------------------------------------------------

  // Kept lines go out as they were read, with blocks balanced: an END that closes no block
  // of the list is left out, blocks the list leaves open are closed, and a line that would
  // open another event or calendar at the list's own level is left out. Line breaks and NUL
  // cannot be part of a line.
  template <class Lines>
  void KeptLines(const Lines& lines, const std::set<std::string>& skipAtTop = {}) {
    std::vector<std::string> open;
    std::map<std::string, int> counts;  // how often each name is open
    auto pop = [&] {
      const std::string block = open.back();
      open.pop_back();
      if (--counts[block] == 0) counts.erase(block);
      return block;
    };
    for (const std::string_view line : lines) {
      // Without the characters no line is written with, so that a block is judged by the
      // name it will be read back with ("VC\0ALENDAR" is a calendar once written).
      std::string_view clean = line;
      std::string cleaned;
      if (line.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos) {
        for (const char c : line)
          if (c != '\r' && c != '\n' && c != '\0') cleaned += c;
        clean = cleaned;
      }
      internal::TContentLineParts parts;
      const bool parsed = internal::SplitContentLine(clean, parts);
      const std::string_view rawName = parsed ? parts.Name : std::string_view();
      if (open.empty() && std::any_of(skipAtTop.begin(), skipAtTop.end(),
                                      [&](const std::string& n) { return SameText(n, rawName); }))
        continue;
      const bool begin = SameText(rawName, "BEGIN");
      if (!begin && !SameText(rawName, "END")) {
        Line(clean);
        continue;
      }
      const std::string block = UpperCase(Trim(parts.Value));
      if (begin) {
        if (open.empty() && (block == "VEVENT" || block == "VCALENDAR" || block.empty())) continue;
        open.push_back(block);
        ++counts[block];
      } else {
        if (!counts.count(block)) continue;
        while (open.back() != block) Line("END:" + pop());
        pop();
      }
      Line(clean);
    }
    while (!open.empty()) Line("END:" + pop());
  }

  // Writes the property as it was read when its value did not change; true then.
  bool AsRead(const TvEvent& ev, const internal::TReadProperty* read) {
    if (!read || read->Lines.empty() || !internal::SameFingerprint(ev, *read)) return false;
    for (const std::string_view line : read->Lines) KeptLines(std::span(&line, 1));
    return true;
  }

  // The parameters of the first line read, without those that belong to the old value's
  // encoding.
  static std::string ParamsOf(const internal::TReadProperty* read) {
    internal::TContentLine cl;
    if (!read || read->Lines.empty() || !internal::ParseContentLine(read->Lines.front(), cl))
      return "";
    return internal::ParamsWithout(CalWithoutControls(cl.ParamText), {"ENCODING", "CHARSET"});
  }

  void WriteExDates(const TvEvent& ev, const internal::TReadProperty* read) {
    const auto& dates = ev.ExDates();
    if (dates.empty()) return;
    const TDateKind kind = KindOf(read);
    // Dates and date-times cannot share a line in 2.0: one line per run of values written
    // alike, so that the order stays.
    std::string params, text;
    for (const TDateTime d : dates) {
      auto [p, t] = DateText(d, kind);
      if (!FVersion2 && kind.Kind == TDateKind::None) p.clear();
      if (!text.empty() && p != params) {
        Line("EXDATE" + params + ":" + text);
        text.clear();
      }
      params = p;
      text += (text.empty() ? "" : ",") + t;
    }
    Line("EXDATE" + params + ":" + text);
  }

  void WriteAlarm(const TvAlarm& alarm) {
    Line("BEGIN:VALARM");
    // 2.0 has no empty action, description or trigger: what the alarm does not have is left
    // out there.
    if (!FVersion2 || !alarm.Description.empty()) Text("DESCRIPTION", alarm.Description, "\\");
    if (!FVersion2 || !alarm.Action.empty()) Text("ACTION", alarm.Action);
    // Parameters that would not stay parameters (no leading ";", a bare ":") are left out, and
    // so is an encoding: the trigger is written as it stands.
    std::string params =
        internal::ParamsWithout(CalWithoutControls(alarm.TriggerParams), {"ENCODING", "CHARSET"});
    internal::TContentLine probe;
    if (!internal::ParseContentLine("TRIGGER" + params + ":x", probe) || probe.Name != "TRIGGER" ||
        probe.Value != "x")
      params.clear();
    if (FVersion2) {
      const std::string trigger = CalWithoutControls(Trim(alarm.Trigger));
      if (trigger.empty()) return KeptAlarmEnd(alarm);
      const bool dateTime = !trigger.empty() && trigger[0] >= '0' && trigger[0] <= '9';
      Line("TRIGGER" + internal::ParamsWithout(params, {"VALUE"}) +
           (dateTime ? ";VALUE=DATE-TIME" : "") + ":" + trigger);
    } else {
      Value1("TRIGGER", params, alarm.Trigger);
    }
    KeptAlarmEnd(alarm);
  }

  void KeptAlarmEnd(const TvAlarm& alarm) {
    KeptLines(alarm.OtherLines);
    Line("END:VALARM");
  }

  // The description's text is cut at every line break its lines hold (CR LF, CR or LF), and
  // each piece starts a physical line of its own: the layout depends on the text alone, so
  // that a description read back (as one line, or as lines that hold breaks) is written the
  // same way again.
  void WriteDescription(const TvEvent& ev, const internal::TReadProperty* read) {
    std::vector<std::string> lines;
    internal::TvEventAccess::ForEachDescriptionLine(ev, [&](std::string_view item) {
      std::size_t start = 0;
      for (std::size_t at = 0; at < item.size(); ++at) {
        if (item[at] != '\r' && item[at] != '\n') continue;
        lines.emplace_back(item.substr(start, at - start));
        if (item[at] == '\r' && at + 1 < item.size() && item[at + 1] == '\n') ++at;
        start = at + 1;
      }
      lines.emplace_back(item.substr(start));
    });
    if (lines.empty()) return;
    const std::size_t n = lines.size();
    const std::string params = ParamsOf(read);
    // A last empty line is carried by the break before it: a continuation line holding
    // nothing would unfold into nothing and change the text on the next cycle.
    const std::size_t shown = n > 1 && lines.back().empty() ? n - 1 : n;
    if (!FVersion2) {
      // One line per description line, joined by "\n"; when a line holds a control
      // character (or a backslash, which the reader would take for a break),
      // quoted-printable instead.
      bool encode = false;
      for (const std::string& line : lines)
        encode = encode || internal::NeedsQuotedPrintable(line, "\\");
      if (encode) {
        std::string joined;
        for (std::size_t i = 0; i < n; ++i) joined += (i ? "\r\n" : "") + lines[i];
        Value1("DESCRIPTION", params, joined, "\\");
        return;
      }
      for (std::size_t i = 0; i < shown; ++i)
        Put((i == 0 ? "DESCRIPTION" + params + ":" : " ") + lines[i] + (i + 1 < n ? "\\n" : ""));
      return;
    }
    for (std::size_t i = 0; i < shown; ++i)
      internal::AppendFolded(*FTarget,
                             (i == 0 ? "DESCRIPTION" + params + ":" : " ") +
                                 WithoutNul(internal::EscapeText(lines[i])) +
                                 (i + 1 < n ? "\\n" : ""),
                             kLineEnd);
  }

  // The categories: the words of the enumeration, and the free-text categories read with
  // the event that it cannot hold, as they were written.
  void WriteCategories(const TvEvent& ev, const internal::TReadProperty* read) {
    const std::string sep = FVersion2 ? "," : ";";
    std::string text;
    if (read) {
      for (const std::string_view line : read->Lines) {
        internal::TContentLine cl;
        if (!internal::ParseContentLine(line, cl)) continue;
        const bool version2 = FVersion2 && !cl.IsQuotedPrintable();
        const std::string value =
            version2 ? Trim(cl.Value) : Trim(internal::DecodeQuotedPrintable(cl.Value));
        for (const std::string& item : internal::SplitUnescaped(value, FVersion2 ? "," : ";")) {
          const std::string word = UpperCase(Trim(version2 ? internal::UnescapeText(item) : item));
          bool known = word.empty();
          for (int c = caAppointment; c <= caVacation; ++c)
            known = known || word == internal::CategoryWord(static_cast<TvEventCategory>(c));
          if (!known) text += (text.empty() ? "" : sep) + CalWithoutControls(item);
        }
      }
    }
    for (int c = caAppointment; c <= caVacation; ++c)
      if (ev.Categories.Contains(static_cast<TvEventCategory>(c)))
        text += (text.empty() ? "" : sep) +
                std::string(internal::CategoryWord(static_cast<TvEventCategory>(c)));
    if (!text.empty()) Line("CATEGORIES" + ParamsOf(read) + ":" + text);
  }

  void WriteEvent(const TvEvent& ev) {
    std::set<std::string> written;  // names of kept lines the writer puts out itself
    // The properties as read, reused only when read in the syntax being written.
    const internal::TReadForm form(ev);
    const bool reuse = ev.ReadAsVersion2 == FVersion2;
    auto read = [&](std::string_view name) { return reuse ? form.Find(name) : nullptr; };
    FCollectZones = true;
    FRecursUntil = RecursUntil(ev);

    Line("BEGIN:VEVENT");
    if (FVersion2) {
      if (FStamp.empty()) FStamp = "DTSTAMP:" + UTCForm(NowUTC());  // one for the whole write
      Line(FStamp);
      written.insert("DTSTAMP");
    }
    // An unset start or end (0) is not written: a date in 1899 would be shown as one.
    const internal::TReadProperty* start = read("DTSTART");
    if (!AsRead(ev, start) && ev.DTStart != 0) Date("DTSTART", ev.DTStart, start);
    const internal::TReadProperty* end = read("DTEND");
    if (!AsRead(ev, end) && ev.DTEnd != 0) Date("DTEND", ev.DTEnd, end);

    // Priority, status, class, summary and transparency are written when read or set;
    // iCalendar 2.0 allows an event only the status words TENTATIVE, CONFIRMED and CANCELLED.
    const internal::TReadProperty* priority = read("PRIORITY");
    if (!AsRead(ev, priority) && (priority || ev.Priority != 0))
      Line("PRIORITY" + ParamsOf(priority) + ":" + IntToStr(ev.Priority));
    const internal::TReadProperty* status = read("STATUS");
    if (!AsRead(ev, status) && (status || ev.Status != esNeedsAction)) {
      if (!FVersion2)
        Line("STATUS" + ParamsOf(status) + ":" + StatusToStr(ev.Status));
      else if (ev.Status == esTentative || ev.Status == esConfirmed)
        Line("STATUS" + ParamsOf(status) + ":" + StatusToStr(ev.Status));
    }
    const internal::TReadProperty* cls = read("CLASS");
    if (!AsRead(ev, cls) && (cls || ev.Classification != ecPublic))
      Line("CLASS" + ParamsOf(cls) + ":" + ClassToStr(ev.Classification));

    const internal::TReadProperty* summary = read("SUMMARY");
    if (!AsRead(ev, summary) && (summary || !ev.Summary.empty()))
      Text("SUMMARY", ev.Summary, {}, ParamsOf(summary));
    const internal::TReadProperty* transp = read("TRANSP");
    if (!AsRead(ev, transp) && (transp || ev.Transp != etFree)) {
      if (FVersion2)
        Line("TRANSP" + ParamsOf(transp) + (ev.Transp == etNotFree ? ":TRANSPARENT" : ":OPAQUE"));
      else
        Line("TRANSP" + ParamsOf(transp) + ":" + IntToStr(static_cast<int>(ev.Transp)));
    }
    const internal::TReadProperty* uid = read("UID");
    if (!AsRead(ev, uid) && !ev.UID.empty()) Text("UID", ev.UID, {}, ParamsOf(uid));
    const internal::TReadProperty* url = read("URL");
    if (!AsRead(ev, url) && !ev.URL.empty()) {
      if (FVersion2)
        Line("URL" + ParamsOf(url) + ":" + URIValue(ev.URL));
      else
        Value1("URL", ParamsOf(url), ev.URL);
    }
    const internal::TReadProperty* location = read("LOCATION");
    if (!AsRead(ev, location) && !ev.Location.empty())
      Text("LOCATION", ev.Location, {}, ParamsOf(location));
    const internal::TReadProperty* rrule = read("RRULE");
    if (!AsRead(ev, rrule) && !ev.Recurrency.empty())
      Plain("RRULE", ev.Recurrency, ParamsOf(rrule));
    const internal::TReadProperty* exdate = read("EXDATE");
    if (!AsRead(ev, exdate)) WriteExDates(ev, exdate);
    for (const TvAlarm& alarm : ev.Alarms()) WriteAlarm(alarm);
    const internal::TReadProperty* modified = read("LAST-MODIFIED");
    if (!AsRead(ev, modified) && ev.LastModified != 0) {
      if (FVersion2)
        Line("LAST-MODIFIED" + ParamsOf(modified) + ":" + UTCText(ev.LastModified));
      else
        Date("LAST-MODIFIED", ev.LastModified, modified);
    }
    if (!ev.AlarmMessage.empty() && ev.AlarmTime != 0) {
      if (FVersion2) {
        Line("BEGIN:VALARM");
        Line("ACTION:DISPLAY");
        Text("DESCRIPTION", ev.AlarmMessage);
        Line("TRIGGER;VALUE=DATE-TIME:" + UTCText(ev.AlarmTime));
        Line("END:VALARM");
      } else {
        Value1("DALARM", "", DateTimeToEventStr(ev.AlarmTime) + ";PT5M;2;" + ev.AlarmMessage);
        written.insert("DALARM");
      }
    }
    const internal::TReadProperty* categories = read("CATEGORIES");
    if (!AsRead(ev, categories)) WriteCategories(ev, categories);
    const internal::TReadProperty* resources = read("RESOURCES");
    const TStringList* resourceList = internal::TvEventAccess::ResourcesIfMade(ev);
    if (!AsRead(ev, resources) && resourceList && resourceList->Count() > 0) {
      // Empty lines at the start add nothing; a later empty line gives two separators.
      std::string joined;
      for (int i = 0; i < resourceList->Count(); ++i) {
        const std::string item =
            FVersion2 ? internal::EscapeText(resourceList->Strings(i)) : resourceList->Strings(i);
        joined += joined.empty() ? item : (FVersion2 ? "," : ";") + item;
      }
      if (FVersion2)
        Line("RESOURCES" + ParamsOf(resources) + ":" + joined);
      else
        Value1("RESOURCES", ParamsOf(resources), joined);
    }
    // The description is always laid out by the writer, so that its lines come out alike
    // however they were cut when read.
    WriteDescription(ev, read("DESCRIPTION"));
    KeptLines(ev.OtherLines, written);
    Line("END:VEVENT");
    FCollectZones = false;
  }

  TWexvCalendar& FCalendar;
  std::string& FOut;
  std::string* FTarget = &FOut;
  const bool FVersion2;
  internal::TZoneDefinitions FDefinitions;
  bool FCollectZones = false;
  int FRecursUntil = 0;
  std::map<std::string, std::pair<int, int>> FUsedZones;  // TZID: first and last year
  std::string FStamp;                                     // the DTSTAMP line
};

}  // namespace

namespace internal {

bool WriterMakesAlike(const TvEvent& Event, bool Version2, std::string_view Name,
                      std::string_view Line) {
  // The writer's own spelling: the name in upper case, no group, no parameters.
  if (Line.size() <= Name.size() || !Line.starts_with(Name) || Line[Name.size()] != ':')
    return false;
  const std::string_view value = Line.substr(Name.size() + 1);
  // A value the reader takes as it stands and the writer puts out as it stands: nothing
  // around it to trim, no control characters (quoted-printable in 1.0, left out or escaped
  // in 2.0) and, for TEXT in 2.0, nothing escaped.
  if (value.empty() || static_cast<unsigned char>(value.front()) <= ' ' ||
      static_cast<unsigned char>(value.back()) <= ' ')
    return false;
  for (const char c : value)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  const bool text = Name == "SUMMARY" || Name == "UID" || Name == "LOCATION";
  if (text && Version2 && value.find_first_of("\\;,") != std::string_view::npos) return false;
  if (text || Name == "URL" || Name == "RRULE") {
    const std::string& held = Name == "SUMMARY"    ? Event.Summary
                              : Name == "UID"      ? Event.UID
                              : Name == "LOCATION" ? Event.Location
                              : Name == "URL"      ? Event.URL
                                                   : Event.Recurrency;
    return held == value;
  }
  if (Name == "CATEGORIES") {
    // The words of the categories held, in the writer's order and with its separator: the
    // line holds no free text that the writer would take from it.
    std::string words;
    for (int c = caAppointment; c <= caVacation; ++c) {
      const auto category = static_cast<TvEventCategory>(c);
      if (!Event.Categories.Contains(category)) continue;
      if (!words.empty()) words += Version2 ? ',' : ';';
      words += CategoryWord(category);
    }
    return words == value;
  }
  return false;
}

}  // namespace internal

void TWexvCalendar::SaveToStream(TStream& Stream) {
  Stream.SetSize(0);
  Stream.SetPosition(0);
  // One buffer for the whole text, reserved for about what a read event takes.
  std::string text;
  text.reserve(4096 + static_cast<std::size_t>(FvEvents->Count()) * 640);
  TCalendarWriter(*this, text).Write();
  Stream.WriteBuffer(text.data(), static_cast<std::int64_t>(text.size()));
}

}  // namespace nephora
