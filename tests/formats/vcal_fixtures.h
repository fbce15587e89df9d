/*
 * Builds sample events for the calendar writer tests and turns a calendar into text through an
 * in-memory stream. FillEvent gives every modelled property an ordinary, distinct value.
 * FillUnsafe puts line breaks, property separators, backslashes and lines shaped like BEGIN or END
 * into the texts. Both fill an event the caller already owns. Save returns the calendar's whole
 * text in one call.
 */
#pragma once
// Events and helpers shared by the calendar writer and round-trip tests.

#include <string>

#include "formats/CloudvCal.h"
#include "platform/objects/Streams.h"

namespace nephora::vcaltest {

/// The calendar as text.
inline std::string Save(TWexvCalendar& cal) {
  // SaveToStream writes into this stream, and DataString returns all that was written, so the
  // result is the complete calendar text.
  TStringStream stream;
  cal.SaveToStream(stream);
  return stream.DataString();
}

/// An event with every property set.
inline void FillEvent(TvEvent& e) {
  e.DTStart = EncodeDateTime(2024, 3, 15, 9, 30, 5, 0);
  e.DTEnd = EncodeDateTime(2024, 3, 15, 10, 45, 0, 0);
  e.Priority = 2;
  e.Status = esConfirmed;
  e.Classification = ecPrivate;
  e.Summary = "Project review";
  e.Transp = etNotFree;
  e.UID = "uid-123@example.org";
  e.URL = "https://example.org/e?id=1";
  e.Location = "Room 4";
  e.Recurrency = "FREQ=WEEKLY;COUNT=4";
  // One exception carries a time and one is a bare date, so both value forms are written.
  e.ExDates() = {EncodeDateTime(2024, 3, 22, 9, 30, 5, 0), EncodeDate(2024, 3, 29)};
  e.Alarms().push_back({"Soon", "DISPLAY", "-PT15M", "", {}});
  e.LastModified = EncodeDateTime(2024, 3, 1, 12, 0, 0, 0);
  e.AlarmMessage = "Wake up";
  e.AlarmTime = EncodeDateTime(2024, 3, 15, 9, 15, 0, 0);
  e.Categories = {caBusiness, caMeeting};
  e.Resources()->Add("Projector");
  e.Resources()->Add("Easel");
  e.Description()->Add("Agenda:");
  e.Description()->Add("1. Numbers");
  e.Description()->Add("2. Plans");
  e.OtherLines = {"ATTENDEE;CN=\"Doe, Jane\":mailto:jane@example.org", "X-CUSTOM:keep me"};
}

/// An event whose texts hold line breaks, separators, backslashes and "=".
inline void FillUnsafe(TvEvent& e) {
  e.DTStart = EncodeDateTime(2024, 6, 1, 14, 0, 0, 0);
  e.DTEnd = EncodeDateTime(2024, 6, 1, 15, 0, 0, 0);
  // Each X-EVIL piece follows a line break, so it would stand as a property line of its own if the
  // text were written without escaping.
  e.Summary = "Line one\r\nEND:VEVENT\r\nBEGIN:VEVENT\r\nSUMMARY:X-EVIL";
  e.Location = "a;b,c\\d=e";
  e.UID = "u\nX-EVIL:id";
  e.URL = "http://x/\r\nX-EVIL:url";
  e.Recurrency = "FREQ=DAILY\r\nX-EVIL:rule";
  e.Description()->Add("first\r\nX-EVIL:second");
  e.Description()->Add("C:\\new");
  e.Resources()->Add("A;B");
  e.Resources()->Add("C,D\nX-EVIL:res");
  // Every field of the alarm, including its parameters and its kept line, holds a line break
  // followed by a property-shaped piece.
  e.Alarms().push_back({"x\r\nX-EVIL:alarm",
                        "DISPLAY\nX-EVIL:action",
                        "-PT5M\r\nX-EVIL:t",
                        ";RELATED=END\r\nX-EVIL:p",
                        {"REPEAT:1\r\nX-EVIL:kept"}});
  e.AlarmMessage = "wake\r\nX-EVIL:dalarm";
  e.AlarmTime = EncodeDateTime(2024, 6, 1, 13, 55, 0, 0);
  // The kept lines include an END:VEVENT and a lowercase begin:vcalendar, which would close or
  // open a component if they were written as they stand.
  e.OtherLines = {"X-NOTE:a\r\nX-EVIL:kept", "END:VEVENT", "begin:vcalendar"};
}

}  // namespace nephora::vcaltest
