// Writing the calendar component as vCalendar 1.0 or iCalendar 2.0 text.

#include <set>
#include <string>
#include <vector>

#include "formats/CloudvCal.h"
#include "formats/CloudvCal_p.h"
#include "formats/internal/ContentLines.h"
#include "platform/Streams.h"
#include "platform/SysUtils.h"

namespace nephora {

namespace {

constexpr const char* kDefaultProdID = "-//DEDERIRED//EN";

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

std::string WithoutControls(std::string_view s) {
  std::string out;
  for (const char c : s)
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) out += c;
  return out;
}

// A URI holds no control characters: they are percent-encoded.
std::string URIValue(std::string_view s) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7F) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += ch;
    }
  }
  return out;
}

// The parameter section without any VALUE parameter.
std::string WithoutValueParam(std::string_view params) {
  std::string out, piece;
  bool quoted = false;
  auto flush = [&] {
    if (!piece.empty() && !StartsText("VALUE=", piece)) out += ";" + piece;
    piece.clear();
  };
  for (const char c : params) {
    if (c == '"') quoted = !quoted;
    if (c == ';' && !quoted)
      flush();
    else
      piece += c;
  }
  flush();
  return out;
}

std::string NameOfLine(std::string_view line) {
  internal::TContentLine cl;
  return internal::ParseContentLine(line, cl) ? UpperCase(cl.Name) : std::string();
}

/// Builds the text of one calendar, line by line.
class TCalendarWriter {
 public:
  TCalendarWriter(TWexvCalendar& Calendar, TFileStringList& Out)
      : FCalendar(Calendar), FOut(Out), FVersion2(Calendar.vCalendarVersion == vv2) {}

  void Write() {
    Line("BEGIN:VCALENDAR");
    Text("PRODID", FCalendar.ProdID.empty() ? kDefaultProdID : FCalendar.ProdID);
    if (!FCalendar.TimeZone.empty()) Text("TZ", FCalendar.TimeZone);
    Line(FVersion2 ? "VERSION:2.0" : "VERSION:1.0");
    for (TvEvent* ev : *FCalendar.vEvents()) WriteEvent(*ev);
    Line("END:VCALENDAR");
  }

 private:
  // One logical line: folded at 75 octets in iCalendar 2.0, as it stands in vCalendar 1.0.
  void Line(std::string_view text) {
    if (!FVersion2) {
      FOut.WriteLn(std::string(text));
      return;
    }
    std::vector<std::string> physical;
    internal::AppendFolded(physical, text);
    for (const auto& p : physical) FOut.WriteLn(p);
  }

  // A TEXT property: escaped in 2.0; quoted-printable in 1.0 when it holds line breaks or
  // other control characters (and the characters of alsoEncode).
  void Text(const std::string& name, std::string_view value, std::string_view alsoEncode = {}) {
    if (FVersion2)
      Line(name + ":" + internal::EscapeText(value));
    else
      Value1(name, "", value, alsoEncode);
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
  void Plain(const std::string& name, std::string_view value) {
    if (FVersion2)
      Line(name + ":" + WithoutControls(value));
    else
      Value1(name, "", value);
  }

  void Date(const std::string& name, TDateTime value) {
    if (!FVersion2)
      Line(name + ":" + DateTimeToEventStr(value));
    else if (HasTimeOfDay(value))
      Line(name + ":" + UTCText(value));
    else
      Line(name + ";VALUE=DATE:" + DateTimeToEventStr(value));
  }

  // A property the record could not hold, kept as read: written in place of the record's own
  // line while the record still has the value it was read as.
  const std::string* Kept(const TvEvent& ev, const std::string& name) const {
    for (const std::string& line : ev.OtherLines)
      if (NameOfLine(line) == name) return &line;
    return nullptr;
  }

  // A kept line goes out as it was read; line breaks cannot be part of it, and a line that
  // would open or close the event or the calendar is left out.
  void KeptLine(std::string_view line) {
    std::string clean;
    for (const char c : line)
      if (c != '\r' && c != '\n') clean += c;
    internal::TContentLine cl;
    if (internal::ParseContentLine(clean, cl) &&
        (SameText(cl.Name, "BEGIN") || SameText(cl.Name, "END"))) {
      const std::string block = UpperCase(Trim(cl.Value));
      if (block == "VEVENT" || block == "VCALENDAR") return;
    }
    Line(clean);
  }

  void WriteExDates(const TvEvent& ev) {
    const auto& dates = ev.ExDates();
    if (dates.empty()) return;
    if (!FVersion2) {
      std::string text;
      for (const TDateTime d : dates) text += (text.empty() ? "" : ",") + DateTimeToEventStr(d);
      Line("EXDATE:" + text);
      return;
    }
    // Dates and date-times cannot share a line in 2.0: one line per run of either kind, so
    // that the order stays.
    for (std::size_t i = 0; i < dates.size();) {
      const bool timed = HasTimeOfDay(dates[i]);
      std::string text;
      for (; i < dates.size() && HasTimeOfDay(dates[i]) == timed; ++i)
        text +=
            (text.empty() ? "" : ",") + (timed ? UTCText(dates[i]) : DateTimeToEventStr(dates[i]));
      Line((timed ? "EXDATE:" : "EXDATE;VALUE=DATE:") + text);
    }
  }

  void WriteAlarm(const TvAlarm& alarm) {
    Line("BEGIN:VALARM");
    Text("DESCRIPTION", alarm.Description, "\\");
    Text("ACTION", alarm.Action);
    // Parameters that would not stay parameters (no leading ";", a bare ":") are left out.
    std::string params = WithoutControls(alarm.TriggerParams);
    internal::TContentLine probe;
    if (!internal::ParseContentLine("TRIGGER" + params + ":x", probe) || probe.Name != "TRIGGER" ||
        probe.Value != "x")
      params.clear();
    if (FVersion2) {
      const std::string trigger = WithoutControls(Trim(alarm.Trigger));
      const bool dateTime = !trigger.empty() && trigger[0] >= '0' && trigger[0] <= '9';
      Line("TRIGGER" + WithoutValueParam(params) + (dateTime ? ";VALUE=DATE-TIME" : "") + ":" +
           trigger);
    } else {
      Value1("TRIGGER", params, alarm.Trigger);
    }
    for (const std::string& line : alarm.OtherLines) KeptLine(line);
    Line("END:VALARM");
  }

  void WriteDescription(const TvEvent& ev) {
    const TStringList& lines = *ev.Description();
    const int n = lines.Count();
    if (n == 0) return;
    if (!FVersion2) {
      // One line per description line, joined by "\n"; when a line holds a break (or a
      // backslash, which the reader would take for one), quoted-printable instead.
      bool encode = false;
      for (int i = 0; i < n; ++i)
        encode = encode || internal::NeedsQuotedPrintable(lines.Strings(i), "\\");
      if (encode) {
        std::string joined;
        for (int i = 0; i < n; ++i) joined += (i ? "\r\n" : "") + lines.Strings(i);
        Value1("DESCRIPTION", "", joined, "\\");
        return;
      }
      for (int i = 0; i < n; ++i)
        FOut.WriteLn((i == 0 ? "DESCRIPTION:" : " ") + lines.Strings(i) + (i + 1 < n ? "\\n" : ""));
      return;
    }
    // Each description line starts a physical line of its own, as in 1.0.
    std::vector<std::string> physical;
    for (int i = 0; i < n; ++i)
      internal::AppendFolded(physical, (i == 0 ? "DESCRIPTION:" : " ") +
                                           internal::EscapeText(lines.Strings(i)) +
                                           (i + 1 < n ? "\\n" : ""));
    for (const auto& p : physical) FOut.WriteLn(p);
  }

  void WriteEvent(TvEvent& ev) {
    // An end before the start is taken for the two written the wrong way round; an unset
    // date (0) is not an end.
    if (ev.DTStart != 0 && ev.DTEnd != 0 && ev.DTStart > ev.DTEnd) std::swap(ev.DTStart, ev.DTEnd);
    std::set<std::string> written;  // names of the lines the record wrote itself

    Line("BEGIN:VEVENT");
    if (FVersion2) {
      Line("DTSTAMP:" + UTCForm(NowUTC()));
      written.insert("DTSTAMP");
    }
    Date("DTSTART", ev.DTStart);
    if (!FVersion2 || ev.DTEnd != 0) Date("DTEND", ev.DTEnd);
    Line("PRIORITY:" + IntToStr(ev.Priority));

    const std::string* keptStatus = Kept(ev, "STATUS");
    if (keptStatus && ev.Status == esNeedsAction)
      KeptLine(*keptStatus);
    else
      Line("STATUS:" + (FVersion2 ? StringReplace(StatusToStr(ev.Status), " ", "-", rfReplaceAll)
                                  : StatusToStr(ev.Status)));
    const std::string* keptClass = Kept(ev, "CLASS");
    if (keptClass && ev.Classification == ecPublic)
      KeptLine(*keptClass);
    else
      Line("CLASS:" + ClassToStr(ev.Classification));
    written.insert({"STATUS", "CLASS"});

    Text("SUMMARY", ev.Summary);
    if (FVersion2)
      Line(ev.Transp == etNotFree ? "TRANSP:TRANSPARENT" : "TRANSP:OPAQUE");
    else
      Line("TRANSP:" + IntToStr(static_cast<int>(ev.Transp)));
    if (!ev.UID.empty()) Text("UID", ev.UID);
    if (!ev.URL.empty()) {
      if (FVersion2)
        Line("URL:" + URIValue(ev.URL));
      else
        Value1("URL", "", ev.URL);
    }
    if (!ev.Location.empty()) Text("LOCATION", ev.Location);
    if (!ev.Recurrency.empty()) Plain("RRULE", ev.Recurrency);
    WriteExDates(ev);
    for (const TvAlarm& alarm : ev.Alarms()) WriteAlarm(alarm);
    if (ev.LastModified != 0) {
      if (FVersion2)
        Line("LAST-MODIFIED:" + UTCText(ev.LastModified));
      else
        Date("LAST-MODIFIED", ev.LastModified);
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
    if (!ev.Categories.Empty()) {
      std::string words;
      for (int c = caAppointment; c <= caVacation; ++c)
        if (ev.Categories.Contains(static_cast<TvEventCategory>(c)))
          words += (words.empty() ? "" : (FVersion2 ? "," : ";")) +
                   std::string(internal::CategoryWord(static_cast<TvEventCategory>(c)));
      Line("CATEGORIES:" + words);
    }
    if (ev.Resources()->Count() > 0) {
      // Empty lines at the start add nothing; a later empty line gives two separators.
      std::string joined;
      for (int i = 0; i < ev.Resources()->Count(); ++i) {
        const std::string item = FVersion2 ? internal::EscapeText(ev.Resources()->Strings(i))
                                           : ev.Resources()->Strings(i);
        joined += joined.empty() ? item : (FVersion2 ? "," : ";") + item;
      }
      if (FVersion2)
        Line("RESOURCES:" + joined);
      else
        Value1("RESOURCES", "", joined);
    }
    WriteDescription(ev);
    for (const std::string& line : ev.OtherLines)
      if (!written.count(NameOfLine(line))) KeptLine(line);
    Line("END:VEVENT");
  }

  TWexvCalendar& FCalendar;
  TFileStringList& FOut;
  const bool FVersion2;
};

}  // namespace

void TWexvCalendar::SaveToStream(TStream& Stream) {
  Stream.SetSize(0);
  Stream.SetPosition(0);
  TFileStringList lines;
  TCalendarWriter(*this, lines).Write();
  const std::string text = lines.Text();
  Stream.WriteBuffer(text.data(), static_cast<std::int64_t>(text.size()));
}

}  // namespace nephora
