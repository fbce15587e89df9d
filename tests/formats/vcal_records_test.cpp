/*
 * Tests the calendar component TWexvCalendar and its event records in isolation: what a new
 * calendar and a new event hold, how Assign and the setters copy values instead of adopting the
 * objects passed in, how a description that was read behaves when copied, cleared and written, the
 * conversions between enum values and their names, the published property list, the
 * TFileStringList read/write cursor, and how file errors reach the caller. Each test builds its
 * own calendar with MakeComponent and reaches events through vEvents(). Results are checked
 * through the accessors or through text from SaveToStream and SaveToFile read back with
 * LoadFromStream, LoadFromFile or InsertFromFile. No state is shared between tests.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "formats/CloudvCal.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/Streams.h"
#include "platform/objects/SysUtils.h"
#include "platform/objects/TypInfo.h"
#include "platform/system/Files.h"

namespace nephora {
namespace {

// A new calendar starts in file format vv1 with no product id or time zone text, and reports its
// own component version string and a fixed numeric form of it.
TEST(vCalendarComponent, NewCalendarAndVersion) {
  auto cal = MakeComponent<TWexvCalendar>();
  EXPECT_EQ(cal->ClassName(), "TWexvCalendar");
  EXPECT_EQ(cal->Version(), "1.3.0.2");
  EXPECT_EQ(cal->GetVersionNr(), 16973826u);
  // SetVersion is accepted but changes nothing, so Version() still returns the component version;
  // the written format is chosen by vCalendarVersion alone.
  cal->SetVersion("2.0");
  EXPECT_EQ(cal->Version(), "1.3.0.2");
  EXPECT_EQ(cal->vCalendarVersion, vv1);
  EXPECT_TRUE(cal->ProdID.empty());
  EXPECT_TRUE(cal->TimeZone.empty());
  EXPECT_EQ(cal->vEvents()->Count(), 0);
  // Owner and GetOwner both return the calendar, and the calendar-level time zone is owned by it
  // as well.
  EXPECT_EQ(cal->vEvents()->Owner(), cal.get());
  EXPECT_EQ(cal->vEvents()->GetOwner(), cal.get());
  EXPECT_EQ(cal->vTimeZone()->Owner(), cal.get());
}

// A new event reads as not yet answered, free, public and without categories; a DTStart or DTEnd
// of 0 is how an unset time is held.
TEST(vCalendarComponent, NewEventDefaults) {
  auto cal = MakeComponent<TWexvCalendar>();
  TvEvent* ev = cal->vEvents()->Add();
  EXPECT_EQ(ev->Status, esNeedsAction);
  EXPECT_EQ(ev->DTStart, 0);
  EXPECT_EQ(ev->DTEnd, 0);
  EXPECT_EQ(ev->Transp, etFree);
  EXPECT_EQ(ev->Classification, ecPublic);
  EXPECT_TRUE(ev->Categories.Empty());
  EXPECT_TRUE(ev->vTimeZone()->ID.empty());
  // The event's own time zone object reports the calendar as owner, not the event.
  EXPECT_EQ(ev->vTimeZone()->Owner(), cal.get());
  // Index() follows the current position: Insert(0) puts a new event in front, so the event added
  // first now reads 1.
  EXPECT_EQ(cal->vEvents()->Insert(0)->Index(), 0);
  EXPECT_EQ(ev->Index(), 1);
}

// Assign copies every modelled field, including the nested lists, the time zone with its Standard
// offset, exception dates, alarm blocks and unmodelled lines, but the target keeps its own
// LastModified.
TEST(vCalendarComponent, AssignCopiesAllButLastModified) {
  auto cal = MakeComponent<TWexvCalendar>();
  TvEvent* src = cal->vEvents()->Add();
  TvEvent* dst = cal->vEvents()->Add();
  src->Summary = "S";
  src->DTStart = 45000.5;
  src->Categories = {caMeeting, caTravel};
  src->Description()->Add("d");
  src->Resources()->Add("r");
  src->vTimeZone()->ID = "Europe/Brussels";
  src->vTimeZone()->Standard()->OffsetTo = 60;
  src->ExDates() = {45001, 45008};
  src->Alarms().push_back({"desc", "DISPLAY", "-PT5M", ";RELATED=END", {"REPEAT:2"}});
  src->OtherLines = {"ATTENDEE:mailto:a@b"};
  src->LastModified = 1;
  dst->LastModified = 2;
  // Gives the target an exception date of its own, so the check after Assign shows the list is
  // replaced, {45001, 45008}, and not appended to.
  dst->ExDates() = {7};

  dst->Assign(src);
  EXPECT_EQ(dst->Summary, "S");
  EXPECT_EQ(dst->DTStart, 45000.5);
  EXPECT_TRUE(dst->Categories == (TvEventCategories{caMeeting, caTravel}));
  // Text() ends every line with CR LF, so a single line "d" reads as "d\r\n".
  EXPECT_EQ(dst->Description()->Text(), "d\r\n");
  EXPECT_EQ(dst->Resources()->Text(), "r\r\n");
  EXPECT_EQ(dst->vTimeZone()->ID, "Europe/Brussels");
  EXPECT_EQ(dst->vTimeZone()->Standard()->OffsetTo, 60);
  EXPECT_EQ(dst->ExDates(), (std::vector<TDateTime>{45001, 45008}));
  ASSERT_EQ(dst->Alarms().size(), 1u);
  EXPECT_EQ(dst->Alarms()[0].Trigger, "-PT5M");
  EXPECT_EQ(dst->Alarms()[0].OtherLines, std::vector<std::string>{"REPEAT:2"});
  EXPECT_EQ(dst->OtherLines, src->OtherLines);
  EXPECT_EQ(dst->LastModified, 2);

  // Sources of other classes change nothing and raise nothing.
  TvTimeZone zone;
  dst->Assign(&zone);
  zone.Assign(dst);
  // A null source is ignored in the same way and does not throw.
  dst->Assign(nullptr);
  EXPECT_EQ(dst->Summary, "S");
  EXPECT_TRUE(zone.ID.empty());
}

// Every object handed to a setter here lives only inside the inner block; the checks after it pass
// only if each setter copied the values rather than keeping the pointer.
TEST(vCalendarComponent, SettersCopyAndNeverTakeOver) {
  auto cal = MakeComponent<TWexvCalendar>();
  TvEvent* ev = cal->vEvents()->Add();
  {
    auto zone = std::make_unique<TvTimeZone>();
    zone->ID = "Z";
    zone->Daylight()->Name = "DST";
    auto offset = std::make_unique<TvTimeZoneOffset>();
    offset->OffsetFrom = 60;
    offset->OffsetTo = 120;
    offset->Name = "CEST";
    // SetStandard copies the offset into the zone, and the zone, now holding both Standard and
    // Daylight, is then copied into the event and into the calendar.
    zone->SetStandard(offset.get());
    ev->SetvTimeZone(zone.get());
    cal->SetTimeZone(zone.get());
    TStringList lines;
    lines.Add("x");
    ev->SetDescription(&lines);
    ev->SetResources(&lines);
  }
  EXPECT_EQ(ev->vTimeZone()->ID, "Z");
  EXPECT_EQ(ev->vTimeZone()->Standard()->OffsetTo, 120);
  EXPECT_EQ(ev->vTimeZone()->Standard()->Name, "CEST");
  EXPECT_EQ(ev->vTimeZone()->Daylight()->Name, "DST");
  EXPECT_EQ(cal->vTimeZone()->Standard()->OffsetFrom, 60);
  // Copying a zone into the calendar leaves the calendar as owner of its own zone object.
  EXPECT_EQ(cal->vTimeZone()->Owner(), cal.get());
  EXPECT_EQ(ev->Description()->Strings(0), "x");
  EXPECT_EQ(ev->Resources()->Strings(0), "x");

  // The collection setters copy events.
  auto other = MakeComponent<TWexvCalendar>();
  other->vEvents()->Add()->Summary = "copied";
  // SetvEvents copies the other calendar's events; that calendar is destroyed on the next line and
  // its event must still be readable here.
  cal->SetvEvents(other->vEvents());
  other.reset();
  ASSERT_EQ(cal->vEvents()->Count(), 1);
  EXPECT_EQ(cal->vEvents()->GetvEvent(0)->Summary, "copied");
  TvEvent* fresh = cal->vEvents()->Add();
  fresh->Summary = "fresh";
  // SetvEvent copies the fields of fresh into the event at index 0 rather than storing the pointer
  // there.
  cal->vEvents()->SetvEvent(0, fresh);
  EXPECT_EQ(cal->vEvents()->GetvEvent(0)->Summary, "fresh");
  // The collection holds two events at this point, one copied in and one added, so index 5 is out
  // of range and raises EListError.
  EXPECT_THROW(cal->vEvents()->GetvEvent(5), EListError);
}

// A read event keeps its description packed until the list is asked for: copying, clearing
// and writing see the same lines whether or not the lists were made before.
TEST(vCalendarComponent, ReadDescriptionAcrossAssignAndWrite) {
  // Two DESCRIPTION lines, the second with an escaped comma; the reader gathers them into one
  // description with the lines "first" and "sec,ond".
  const std::string text =
      "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:1\r\nDESCRIPTION:first\r\n"
      "DESCRIPTION:sec\\,ond\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
  // Switches to vv2 before saving, so the expected output joins the lines with an escaped \n and
  // continues on a folded line that starts with a space.
  const auto written = [](TWexvCalendar& cal) {
    cal.vCalendarVersion = vv2;
    TStringStream out("");
    cal.SaveToStream(out);
    return out.DataString();
  };
  // The five cases vary whether the source list was asked for before the copy, whether the target
  // already had a list holding "old", and whether the description is cleared after Assign.
  struct Case {
    const char* name;
    bool askSource, targetList, clear;
  } const cases[] = {
      {"neither list made", false, false, false},     {"source list made", true, false, false},
      {"target list made", false, true, false},       {"both made", true, true, false},
      {"cleared after the copy", false, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto source = MakeComponent<TWexvCalendar>();
    TStringStream in(text);
    source->LoadFromStream(in);
    TvEvent* src = source->vEvents()->Items(0);
    if (c.askSource) {
      EXPECT_EQ(src->Description()->Count(), 2);
    }
    auto target = MakeComponent<TWexvCalendar>();
    TvEvent* dst = target->vEvents()->Add();
    // When the target list exists before Assign, the copy must fill that same list object and drop
    // its "old" line, so a pointer the application holds stays valid.
    TStringList* held = c.targetList ? dst->Description() : nullptr;
    if (held) held->Add("old");
    dst->Assign(src);
    // SetDescription(nullptr) empties the description, so nothing is written for it and the list
    // reads as empty.
    if (c.clear) dst->SetDescription(nullptr);
    const std::string out = written(*target);
    if (c.clear) {
      EXPECT_EQ(out.find("DESCRIPTION"), std::string::npos) << out;
      EXPECT_EQ(dst->Description()->Count(), 0);
    } else {
      EXPECT_NE(out.find("DESCRIPTION:first\\n\r\n sec\\,ond\r\n"), std::string::npos) << out;
      // Reading unescapes the text: "sec\,ond" in the file comes back as "sec,ond".
      EXPECT_EQ(dst->Description()->Text(), "first\r\nsec,ond\r\n");
    }
    if (held) {
      EXPECT_EQ(dst->Description(), held);  // the list the application holds
    }
    // The copy leaves the source untouched; it reads and writes exactly as before in every case.
    EXPECT_EQ(src->Description()->Text(), "first\r\nsec,ond\r\n");
    EXPECT_NE(written(*source).find("DESCRIPTION:first\\n\r\n sec\\,ond\r\n"), std::string::npos);
  }
}

// Names are lower case; values without a name, out-of-range values as well as epNone and
// epLastModified, give the empty string.
TEST(vCalendarComponent, LowerCaseNames) {
  EXPECT_EQ(EventStatusToString(esNeedsAction), "needsaction");
  EXPECT_EQ(EventStatusToString(static_cast<TvEventStatus>(42)), "");
  EXPECT_EQ(EventClassToStr(ecConfidential), "confidential");
  EXPECT_EQ(EventClassToStr(static_cast<TvEventClass>(-1)), "");
  EXPECT_EQ(EventCategoryToStr(caSickDay), "sickday");
  EXPECT_EQ(EventPropertyToString(epRecurrency), "recurrency");
  EXPECT_EQ(EventPropertyToString(epNone), "");
  EXPECT_EQ(EventPropertyToString(epLastModified), "");

  // Each row gives what the four parsers return for one text; any text a parser does not know, the
  // empty string and the capitalised "Needsaction" included, gives esAccepted, ecPublic,
  // caAppointment or epDTStart, so matching is case sensitive.
  struct Case {
    const char* text;
    TvEventStatus status;
    TvEventClass cls;
    TvEventCategory category;
    TEventProperty prop;
  } const cases[] = {
      {"needsaction", esNeedsAction, ecPublic, caAppointment, epDTStart},
      {"Needsaction", esAccepted, ecPublic, caAppointment, epDTStart},
      {"delegated", esDelegated, ecPublic, caAppointment, epDTStart},
      {"private", esAccepted, ecPrivate, caAppointment, epDTStart},
      {"confidential", esAccepted, ecConfidential, caAppointment, epDTStart},
      {"specialoccasion", esAccepted, ecPublic, caSpecialOccasion, epDTStart},
      {"vacation", esAccepted, ecPublic, caVacation, epDTStart},
      {"priority", esAccepted, ecPublic, caAppointment, epPriority},
      {"start", esAccepted, ecPublic, caAppointment, epDTStart},
      {"recurrency", esAccepted, ecPublic, caAppointment, epRecurrency},
      {"", esAccepted, ecPublic, caAppointment, epDTStart},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(StringToEventStatus(c.text), c.status);
    EXPECT_EQ(StrToEventClass(c.text), c.cls);
    EXPECT_EQ(StrToEventCategory(c.text), c.category);
    EXPECT_EQ(StringToEventProperty(c.text), c.prop);
  }
  // Every name reads back to its value.
  for (int p = epDTStart; p <= epRecurrency; ++p) {
    // Covers the values from epDTStart to epRecurrency; the name of each parses back to the same
    // value.
    EXPECT_EQ(StringToEventProperty(EventPropertyToString(static_cast<TEventProperty>(p))), p);
  }

  const TvEventCategories set{caAppointment, caPhonecall, caVacation};
  // Each category is one bit: caAppointment 1, caPhonecall 128, caVacation 2048, so the set packs
  // to 2177.
  EXPECT_EQ(EventCategoriesToBits(set), 1u | 128u | 2048u);
  // Only the low twelve bits count: 0xFFFF gives the same set as 0x0FFF.
  EXPECT_TRUE(BitsToEventCategories(0xFFFF) == BitsToEventCategories(0x0FFF));
  EXPECT_TRUE(BitsToEventCategories(EventCategoriesToBits(set)) == set);
}

// Each class lists only the properties it declares itself, in declaration order; inherited ones
// are filtered out by DeclaringClass.
TEST(vCalendarComponent, PublishedProperties) {
  struct Case {
    const char* cls;
    std::vector<std::string> names;
  } const cases[] = {
      {"TWexvCalendar", {"vEvents", "ProdID", "TimeZone", "vCalendarVersion", "Version"}},
      {"TvEvent",
       {"AlarmMessage", "AlarmTime", "Categories", "Classification", "Description", "DTEnd",
        "DTStart", "LastModified", "Location", "Priority", "Recurrency", "Resources", "Status",
        "Summary", "Transp", "URL", "UID", "vTimeZone"}},
      {"TvTimeZone", {"ID", "URL", "Standard", "Daylight"}},
      {"TvTimeZoneOffset", {"OffsetFrom", "DTStart", "OffsetTo", "Name"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cls);
    const TClass* cls = FindClass(c.cls);
    ASSERT_NE(cls, nullptr);
    std::vector<std::string> names;
    for (const TPropInfo* p : cls->Properties())
      if (p->DeclaringClass() == cls) names.push_back(p->Name());
    EXPECT_EQ(names, c.names);
  }

  auto cal = MakeComponent<TWexvCalendar>();
  const TPropInfo* version = GetPropInfo(cal.get(), "vCalendarVersion");
  ASSERT_NE(version, nullptr);
  // vCalendarVersion has a declared default and is read and written through RTTI by its enum
  // names.
  EXPECT_TRUE(version->HasDefault());
  EXPECT_EQ(GetEnumProp(cal.get(), version), "vv1");
  SetEnumProp(cal.get(), version, "vv2");
  EXPECT_EQ(cal->vCalendarVersion, vv2);
  // Writing Version through RTTI is ignored just like SetVersion; the read still returns the
  // component version.
  SetStrProp(cal.get(), GetPropInfo(cal.get(), "Version"), "9.9");
  EXPECT_EQ(GetStrProp(cal.get(), GetPropInfo(cal.get(), "Version")), "1.3.0.2");
  TvEvent* ev = cal->vEvents()->Add();
  ev->Categories = {caHoliday, caTravel};
  // A set property reads as its member names, comma separated, with no brackets.
  EXPECT_EQ(GetSetProp(ev, GetPropInfo(ev, "Categories")), "caHoliday,caTravel");
  EXPECT_EQ(GetPropInfo(ev, "DTStart")->TypeName(), "TDateTime");
}

// TFileStringList works like a text file over a list of lines: ReadLn moves a cursor forward until
// Eof, Write adds text to the current line and WriteLn ends it.
TEST(vCalendarComponent, FileStringListCursor) {
  TFileStringList list;
  // An empty list is at Eof before anything is read.
  EXPECT_TRUE(list.Eof());
  // A last line without a closing CR LF is still read as "three".
  list.SetText("one\r\ntwo\r\nthree");
  std::string s;
  for (const char* expected : {"one", "two", "three"}) {
    ASSERT_FALSE(list.Eof());
    list.ReadLn(s);
    EXPECT_EQ(s, expected);
  }
  EXPECT_TRUE(list.Eof());
  list.Clear();
  list.Write("a");
  list.Write("b");
  list.WriteLn("c");
  list.WriteLn("d");
  // The three Write calls build one line, so "a", "b" and "c" come out as "abc".
  EXPECT_EQ(list.Text(), "abc\r\nd\r\n");
  // "left" is written without ending the line, so it is pending in cache; Reset sets the cursor fp
  // back to 0 and empties cache.
  list.Write("left");
  list.Reset();
  EXPECT_EQ(list.fp, 0);
  EXPECT_TRUE(list.cache.empty());
}

// A path inside a folder that does not exist makes both loads raise EFOpenError and the save raise
// EFCreateError.
TEST(vCalendarComponent, FileErrorsReachTheCaller) {
  auto cal = MakeComponent<TWexvCalendar>();
  cal->vEvents()->Add();
  const std::string missing = GetTempFolder() + "/no-such-folder-vcal/x.ics";
  EXPECT_THROW(cal->LoadFromFile(missing), EFOpenError);
  EXPECT_THROW(cal->InsertFromFile(missing), EFOpenError);
  EXPECT_THROW(cal->SaveToFile(missing), EFCreateError);
  EXPECT_EQ(cal->vEvents()->Count(), 1);  // a failed load keeps the events

  // The process id in the name keeps test runs going on at once from using the same file.
  const std::string path = GetTempFolder() + "/vcal-records-test-" + IntToStr(getpid()) + ".ics";
  cal->vEvents()->Items(0)->Summary = "On disk";
  cal->SaveToFile(path);
  auto back = MakeComponent<TWexvCalendar>();
  // InsertFromFile adds to the events already there, so two inserts of a one-event file give 2,
  // while LoadFromFile replaces them and leaves 1.
  back->InsertFromFile(path);
  back->InsertFromFile(path);
  EXPECT_EQ(back->vEvents()->Count(), 2);
  back->LoadFromFile(path);
  ASSERT_EQ(back->vEvents()->Count(), 1);
  EXPECT_EQ(back->vEvents()->Items(0)->Summary, "On disk");
  DeleteFile(path);
}

}  // namespace
}  // namespace nephora
