#pragma once
// Generated texts and the CPU clock the calendar and card benchmarks share.

#include <time.h>

#include <string>

namespace nephora::bench {

/// The CPU seconds the calling thread has used: figures that a busy machine does not inflate
/// as it does wall time.
inline double ThreadCpuSeconds() {
  timespec t{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

constexpr int kCalendarEvents = 5000;
constexpr int kCards = 5000;

inline std::string TwoDigits(int v) {
  return (v < 10 ? "0" : "") + std::to_string(v);
}

/// A calendar of kCalendarEvents events in two time zones (their VTIMEZONE definitions
/// first), each with a recurrence rule, a description and an alarm; lines end with CR LF.
inline const std::string& CalendarText() {
  static const std::string text = [] {
    std::string t =
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Nephora//bench//EN\r\n"
        "BEGIN:VTIMEZONE\r\nTZID:Europe/Berlin\r\n"
        "BEGIN:DAYLIGHT\r\nTZOFFSETFROM:+0100\r\nTZOFFSETTO:+0200\r\nTZNAME:CEST\r\n"
        "DTSTART:19700329T020000\r\nRRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU\r\nEND:DAYLIGHT\r\n"
        "BEGIN:STANDARD\r\nTZOFFSETFROM:+0200\r\nTZOFFSETTO:+0100\r\nTZNAME:CET\r\n"
        "DTSTART:19701025T030000\r\nRRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU\r\nEND:STANDARD\r\n"
        "END:VTIMEZONE\r\n"
        "BEGIN:VTIMEZONE\r\nTZID:America/New_York\r\n"
        "BEGIN:DAYLIGHT\r\nTZOFFSETFROM:-0500\r\nTZOFFSETTO:-0400\r\nTZNAME:EDT\r\n"
        "DTSTART:20070311T020000\r\nRRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=2SU\r\nEND:DAYLIGHT\r\n"
        "BEGIN:STANDARD\r\nTZOFFSETFROM:-0400\r\nTZOFFSETTO:-0500\r\nTZNAME:EST\r\n"
        "DTSTART:20071104T020000\r\nRRULE:FREQ=YEARLY;BYMONTH=11;BYDAY=1SU\r\nEND:STANDARD\r\n"
        "END:VTIMEZONE\r\n";
    static const char* const rules[] = {"FREQ=WEEKLY;BYDAY=MO,WE;COUNT=20",
                                        "FREQ=DAILY;INTERVAL=2;UNTIL=20261231T000000Z",
                                        "FREQ=MONTHLY;BYMONTHDAY=15", "FREQ=YEARLY;COUNT=5"};
    for (int i = 0; i < kCalendarEvents; ++i) {
      const std::string zone = i % 3 ? "Europe/Berlin" : "America/New_York";
      const std::string day = "2026" + TwoDigits(1 + i % 12) + TwoDigits(1 + i % 28);
      const std::string hour = TwoDigits(8 + i % 10);
      t += "BEGIN:VEVENT\r\nUID:event-" + std::to_string(i) +
           "@bench.example\r\nDTSTAMP:20260101T000000Z\r\nDTSTART;TZID=" + zone + ":" + day + "T" +
           hour + "0000\r\nDTEND;TZID=" + zone + ":" + day + "T" + hour +
           "3000\r\nSUMMARY:Meeting " + std::to_string(i) + " with the team\r\nLOCATION:Room " +
           std::to_string(i % 40) +
           "\r\nDESCRIPTION:Agenda:\\n1. Status\\n2. Plans\\, risks and questions\r\n"
           "CATEGORIES:BUSINESS\r\nRRULE:" +
           rules[i % 4] +
           "\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:Reminder\r\nTRIGGER:-PT15M\r\n"
           "END:VALARM\r\nEND:VEVENT\r\n";
    }
    return t + "END:VCALENDAR\r\n";
  }();
  return text;
}

/// kCards vCard 3.0 contacts as an address book holds them: names, organisation, two
/// e-mail addresses, two telephone numbers, an address, a note and categories.
inline const std::string& CardText() {
  static const std::string text = [] {
    std::string t;
    for (int i = 0; i < kCards; ++i) {
      const std::string n = std::to_string(i);
      t += "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:card-" + n + "@bench.example\r\nFN:Person " + n +
           " Example\r\nN:Example;Person " + n + ";;Dr.;\r\nNICKNAME:P" + n +
           "\r\nORG:Example Corp;Research\r\nTITLE:Engineer\r\n"
           "EMAIL;TYPE=INTERNET,WORK:person" +
           n +
           "@example.com\r\n"
           "EMAIL;TYPE=INTERNET,HOME:p" +
           n +
           "@home.example\r\n"
           "TEL;TYPE=CELL:+49 170 " +
           std::to_string(1000000 + i) +
           "\r\n"
           "TEL;TYPE=WORK,VOICE:+49 30 " +
           std::to_string(2000000 + i) +
           "\r\n"
           "ADR;TYPE=WORK:;;Street " +
           std::to_string(i % 200) +
           ";Berlin;;10115;Germany\r\nNOTE:Met at the conference\\, talked about " + n +
           "\r\nCATEGORIES:Work,Research\r\nREV:2026-01-01T00:00:00Z\r\nEND:VCARD\r\n";
    }
    return t;
  }();
  return text;
}

}  // namespace nephora::bench
