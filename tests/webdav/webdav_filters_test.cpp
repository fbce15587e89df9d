// The CalDAV date filter and the CardDAV contact filter, alone and linked to their clients.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/objects/SysUtils.h"
#include "platform/objects/TypInfo.h"
#include "platform/system/Threads.h"
#include "platform/values/DateUtils.h"
#include "support/FakePresets.h"
#include "support/FakeService.h"
#include "support/FixedClock.h"
#include "support/FormatScope.h"
#include "webdav/caldav/CloudCalDav.h"
#include "webdav/caldav/CloudCalDavCalendars.h"
#include "webdav/caldav/CloudCalDavFilter.h"
#include "webdav/caldav/CloudCalDavItems.h"
#include "webdav/carddav/CloudCardDav.h"
#include "webdav/carddav/CloudCardDavFilter.h"

namespace nephora::webdav {
namespace {

// ---------------------------------------------------------------------------------------------
// CalDAV date window

// A link source that counts how often a filter applies itself to it.
class TApplyCounter : public TComponent, public TWebDavLinkSource {
 public:
  // Built with an owner like any component; the tests link it to a filter with ConnectComponents
  // so that each change of the filter calls ApplyFilter here.
  explicit TApplyCounter(TComponent* AOwner) : TComponent(AOwner) {}
  // Called when a filter drops this source; it asks Target to remove this source from its
  // connected list, so neither side keeps a pointer to the other.
  void UnlinkTarget(TBaseConnectedComponent* Target) override {
    Target->DisconnectComponents(this);
  }
  // Counts each apply instead of refreshing anything, so a test can tell how many applies one
  // setter call caused; for example NextSevenDays moves both bounds and leaves 2.
  void ApplyFilter() override { ++Applied; }
  // Starts at 0 for each new counter, so every row compares against its own calls only.
  int Applied = 0;
};

// Sets the application's Terminated flag for its lifetime.
struct ScopedTerminating {
  // While the flag is set, SetFilter on an active client skips its refresh, as the link tests
  // below show; the destructor sets the flag back to false so later steps refresh again.
  ScopedTerminating() { Application->Terminated = true; }
  ~ScopedTerminating() { Application->Terminated = false; }
};

// Wednesday 18 February 2026, 15:30, in a zone where local time is UTC.
class CalDavWindowTest : public ::testing::Test {
 protected:
  // Pins local time to UTC so EncodeDateTime values and the filter's idea of now agree without any
  // offset.
  test::ScopedTimeZone FZone{"UTC"};
  // The instant the filter reads as now; FNow holds the same value so each expected window can be
  // derived from it with IncDay.
  test::FixedClock FClock{EncodeDateTime(2026, 2, 18, 15, 30, 0, 0)};
  const TDateTime FNow = EncodeDateTime(2026, 2, 18, 15, 30, 0, 0);
};

TEST_F(CalDavWindowTest, PresetsGiveTheirWindowAndApplyAsOftenAsTheyStoreThroughSetters) {
  const TDateTime a = EncodeDate(2026, 5, 1);
  const TDateTime b = EncodeDate(2026, 6, 1);
  // Each row holds a call on a fresh filter, the bounds it should leave, and how often the linked
  // counter should see ApplyFilter.
  struct Case {
    const char* name;
    std::function<void(TWexCalDavFilter&)> call;
    TDateTime start, end;
    // A fresh filter runs from now to now plus 365 days. NextSevenDays and NextThirtyDays move the
    // start forward and keep that 365-day span, setting each bound on its own, hence 2 applies.
    // DaysBetween(3, 10) gives now minus 3 to now plus 10. ThisWeek keeps the time of day, from
    // four days before now to three after. ThisMonth and ThisYear start at midnight on the first
    // day; ThisMonth ends 29 days after its start here, ThisYear on the next year's first day.
    int applies;
  } const cases[] = {
      {"fresh", [](TWexCalDavFilter&) {}, FNow, IncDay(FNow, 365), 0},
      {"NextSevenDays", [](TWexCalDavFilter& f) { f.NextSevenDays(); }, IncDay(FNow, 7),
       IncDay(FNow, 372), 2},
      {"NextThirtyDays", [](TWexCalDavFilter& f) { f.NextThirtyDays(); }, IncDay(FNow, 30),
       IncDay(FNow, 395), 2},
      {"DaysBetween", [](TWexCalDavFilter& f) { f.DaysBetween(3, 10); }, IncDay(FNow, -3),
       IncDay(FNow, 10), 1},
      {"ThisWeek", [](TWexCalDavFilter& f) { f.ThisWeek(); },
       EncodeDateTime(2026, 2, 14, 15, 30, 0, 0), EncodeDateTime(2026, 2, 21, 15, 30, 0, 0), 1},
      {"ThisMonth", [](TWexCalDavFilter& f) { f.ThisMonth(); }, EncodeDate(2026, 2, 1),
       EncodeDate(2026, 3, 2), 1},
      {"ThisYear", [](TWexCalDavFilter& f) { f.ThisYear(); }, EncodeDate(2026, 1, 1),
       EncodeDate(2027, 1, 1), 1},
      {"FilterByDate", [&](TWexCalDavFilter& f) { f.FilterByDate(a, b); }, a, b, 1},
      {"SetStartDate", [&](TWexCalDavFilter& f) { f.SetStartDate(a); }, a, IncDay(FNow, 365), 1},
      {"SetEndDate", [&](TWexCalDavFilter& f) { f.SetEndDate(b); }, FNow, b, 1},
      {"Filtered unchanged", [](TWexCalDavFilter& f) { f.SetFiltered(true); }, FNow,
       IncDay(FNow, 365), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new counter and filter for every row keep apply counts from carrying over between rows.
    auto counter = MakeComponent<TApplyCounter>();
    auto filter = MakeComponent<TWexCalDavFilter>();
    // Linked before the call; otherwise the counter would see none of the applies the call makes.
    filter->ConnectComponents(counter.get());
    c.call(*filter);
    // Each preset and setter leaves Filtered true, and so does a filter no call touched.
    EXPECT_TRUE(filter->Filtered());
    // Compared through DateTimeToStr, so the check holds to the resolution of that text rather
    // than exact TDateTime equality.
    EXPECT_EQ(DateTimeToStr(filter->StartDate()), DateTimeToStr(c.start));
    EXPECT_EQ(DateTimeToStr(filter->EndDate()), DateTimeToStr(c.end));
    // The "Filtered unchanged" row expects one apply: SetFiltered(true) applies even when the
    // filter was already Filtered.
    EXPECT_EQ(counter->Applied, c.applies);
  }
}

// FilterByTime writes both bounds of the client's linked filter; with no filter linked it returns
// without effect and without throwing.
TEST_F(CalDavWindowTest, FilterByTimeSetsBothBoundsOfTheLinkedFilterOnly) {
  auto dav = MakeComponent<TWexCalDav>();
  dav->FilterByTime(EncodeDate(2026, 3, 1), EncodeDate(2026, 4, 1));  // no filter: nothing
  auto counter = MakeComponent<TApplyCounter>();
  auto filter = MakeComponent<TWexCalDavFilter>();
  // The client is linked first and the counter afterwards, so only the applies made by the second
  // FilterByTime are counted.
  dav->SetFilter(filter.get());
  filter->ConnectComponents(counter.get());
  dav->FilterByTime(EncodeDate(2026, 3, 1), EncodeDate(2026, 4, 1));
  EXPECT_EQ(filter->StartDate(), EncodeDate(2026, 3, 1));
  EXPECT_EQ(filter->EndDate(), EncodeDate(2026, 4, 1));
  EXPECT_EQ(counter->Applied, 2);  // each bound applies
  // FilterByTime must not leave the client in its update state, even after two applies.
  EXPECT_FALSE(dav->IsUpdating());
}

TEST(CalDavFilterTest, StringToCalDavReportIsTheExactReportName) {
  struct Case {
    const char* name;
    TCalDavReportTypes expected;
  } const cases[] = {
      {"sync-collection", {crtSyncCollection}},
      {"calendar-multiget", {crtCalendarMultiget}},
      {"addressbook-query", {crtAddressbookQuery}},
      {"Sync-Collection", {}},
      {"sync-collection ", {}},
      {"", {}},
  };
  // The name must match exactly: a different capital letter, a trailing space or an empty name
  // each give the empty set.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Compared with == because the result is a set of report kinds, not a single enum value.
    EXPECT_TRUE(TWexCalDavFilter::StringToCalDavReport(c.name) == c.expected);
  }
}

// One VEVENT per start and end text ("" leaves DTEND out), floating local times.
std::string CalendarOfEvents(const std::vector<std::pair<std::string, std::string>>& Events) {
  // Every line ends in CRLF, as iCalendar text requires.
  std::string text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n";
  for (const auto& [start, end] : Events) {
    // The UID joins the start and end texts, so each event in one calendar gets its own UID.
    text += "BEGIN:VEVENT\r\nUID:" + start + end + "\r\nDTSTART:" + start + "\r\n";
    // An empty end text leaves DTEND out, which lets a row test an event that has only a start.
    if (!end.empty()) text += "DTEND:" + end + "\r\n";
    text += "END:VEVENT\r\n";
  }
  return text + "END:VCALENDAR\r\n";
}

// The window of a fresh filter: 2026-02-18 15:30 to 2027-02-18 15:30.
TEST_F(CalDavWindowTest, CheckWantsOneEventStartingAndEndingInsideTheWindow) {
  // The rows show the rule. At least one event must start at or after the window's start and end
  // at or before its end, with both bounds inclusive. An event that begins a second early, ends a
  // second late or has no DTEND fails. With several events, one inside the window is enough.
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> events;
    bool passes;
  } const cases[] = {
      {"tomorrow", {{"20260219T090000", "20260219T100000"}}, true},
      {"started yesterday, ends tomorrow", {{"20260217T090000", "20260219T100000"}}, false},
      {"on both bounds", {{"20260218T153000", "20270218T153000"}}, true},
      {"a second before the start", {{"20260218T152959", "20260219T100000"}}, false},
      {"ends a second after the end", {{"20270218T090000", "20270218T153001"}}, false},
      {"no end date", {{"20260219T090000", ""}}, false},
      {"no event", {}, false},
      {"second event inside",
       {{"20250101T090000", "20250101T100000"}, {"20260301T090000", "20260301T100000"}},
       true},
  };
  // One client and one calendar are shared by all rows. Each row adds a new item, so earlier items
  // stay in the calendar, but only the new one is checked.
  auto dav = MakeComponent<TWexCalDav>();
  TCalDavCalendar* calendar = dav->Calendars()->Add();
  auto filter = MakeComponent<TWexCalDavFilter>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TCalDavItem* item = calendar->Items()->Add();
    item->SetStringData(CalendarOfEvents(c.events));
    // Filtered is toggled around each check. This shows the window only counts while Filtered is
    // true; unfiltered, every item passes, even one with no events.
    filter->SetFiltered(true);
    EXPECT_EQ(filter->Check(item), c.passes);
    filter->SetFiltered(false);
    EXPECT_TRUE(filter->Check(item));
  }
  filter->SetFiltered(true);
  EXPECT_FALSE(filter->Check(calendar->Items()->Add()));  // no calendar component yet
}

// The weekly event starts and ends before the window. Check takes DTSTART and DTEND as written and
// does not expand RRULE, so later occurrences inside the window do not make it pass.
TEST_F(CalDavWindowTest, TheRecurrenceRuleIsNotRead) {
  auto dav = MakeComponent<TWexCalDav>();
  TCalDavItem* item = dav->Calendars()->Add()->Items()->Add();
  item->SetStringData(
      "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:weekly\r\n"
      "DTSTART:20260101T090000\r\nDTEND:20260101T100000\r\nRRULE:FREQ=WEEKLY\r\n"
      "END:VEVENT\r\nEND:VCALENDAR\r\n");
  // A fresh filter is already Filtered, with the one-year window from the fixed now, so no setup
  // is needed.
  EXPECT_FALSE(MakeComponent<TWexCalDavFilter>()->Check(item));
}

// A CalDAV client opened against the loopback fake; each refresh lists three events of the
// "work" calendar: one inside the window, one after it and one whose data does not come.
class CalDavLinkTest : public CalDavWindowTest {
 protected:
  // Both start-up scripts are queued before Open so the fake can answer every opening request.
  // FOpened then records how many requests opening took, and later counts are checked relative to
  // it.
  CalDavLinkTest() : FFake(test::CalDavPreset::Options()) {
    FFake.Route("dav.fake.test", 8443);
    FFake.Play(test::CalDavPreset::Script("standard"));
    FFake.Play(test::CalDavPreset::Script("notoken"));
    FDav->SetUsername("alice");
    FDav->SetPassword("s3cret-pw");
    FDav->SetUrl("https://dav.fake.test:8443/dav/");
    FDav->SetForceSynchronize(false);
    FDav->Open();
    FOpened = FFake.RequestCount();
  }
  void PlayRefresh() {
    // Queues the replies one refresh needs. Each SetFilter or unlink that refreshes an active
    // client uses one such script, four requests in all.
    FFake.Play(std::string(NEPHORA_TEST_DATA) + "/davfilters/caldav-refresh.txt");
  }
  std::vector<std::string> Listed() const {
    std::vector<std::string> out;
    // Keeps only the text after the last '/' of each item's Referer, so rows compare by file name.
    for (int i = 0; i < FDav->Items()->Count(); ++i) {
      const std::string href = FDav->Items()->Items(i)->Referer();
      out.push_back(href.substr(href.rfind('/') + 1));
    }
    return out;
  }

  test::FakeService FFake;
  // Declared after FFake, so the client is destroyed before the fake it talks to.
  std::unique_ptr<TWexCalDav> FDav = MakeComponent<TWexCalDav>();
  std::size_t FOpened = 0;
};

TEST_F(CalDavLinkTest, TheFilterNarrowsItemsAndEveryChangeOfTheWindowRebuildsThem) {
  ASSERT_TRUE(FDav->Active());
  using Names = std::vector<std::string>;
  auto filter = MakeComponent<TWexCalDavFilter>();
  auto other = MakeComponent<TWexCalDav>();
  other->SetFilter(filter.get());  // inactive: linked without a request

  PlayRefresh();
  FDav->SetFilter(filter.get());  // one refresh, whose Items pass the filter
  // The refresh costs four requests on top of the opening ones.
  EXPECT_EQ(FFake.RequestCount(), FOpened + 4);
  EXPECT_EQ(Listed(), (Names{"in.ics", "pending.ics"}));  // no data yet: listed unchecked

  // Moving the end earlier drops in.ics, so its event ends after the new bound. pending.ics stays
  // because an item without data is not checked.
  filter->SetEndDate(EncodeDate(2026, 2, 28));
  EXPECT_EQ(Listed(), (Names{"pending.ics"}));
  // Moves the window through the client rather than the filter; the new window keeps only out.ics.
  FDav->FilterByTime(EncodeDate(2028, 1, 1), EncodeDate(2029, 1, 1));
  EXPECT_EQ(Listed(), (Names{"out.ics", "pending.ics"}));
  // Turning Filtered off lists all three loaded items, and turning it back on restores the last
  // window's list.
  filter->SetFiltered(false);
  EXPECT_EQ(Listed(), (Names{"in.ics", "out.ics", "pending.ics"}));
  filter->SetFiltered(true);
  EXPECT_EQ(FFake.RequestCount(), FOpened + 4);  // rebuilt from what is loaded

  {
    // While terminating, unlinking the active client skips its refresh. Items keep the last
    // filtered list, and the filter's connected list keeps only the inactive client.
    ScopedTerminating terminating;
    FDav->SetFilter(nullptr);  // no refresh: Items stay
  }
  EXPECT_EQ(Listed(), (Names{"out.ics", "pending.ics"}));
  EXPECT_EQ(filter->ConnectedItems(), (std::vector<TComponent*>{other.get()}));
  {
    ScopedTerminating terminating;
    // Relinked under the same guard, so no refresh runs before the script queued next.
    FDav->SetFilter(filter.get());
  }

  PlayRefresh();
  filter.reset();  // unlinks both clients; the active one refreshes without a filter
  EXPECT_EQ(FDav->Filter(), nullptr);
  EXPECT_EQ(other->Filter(), nullptr);
  EXPECT_EQ(Listed(), (Names{"in.ics", "out.ics", "pending.ics"}));
  // Only the active client refreshed when the filter was freed: four more requests, eight after
  // opening in all.
  EXPECT_EQ(FFake.RequestCount(), FOpened + 8);
  FFake.Verify();
}

// ---------------------------------------------------------------------------------------------
// CardDAV conditions

// Two contacts in one resource; the second matters only where a row says so.
const char* const kTwoContacts =
    "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Smith;John;Quincy;;\r\nFN:John Q. Smith\r\n"
    "NICKNAME:Johnny\r\nORG:Acme Corp\r\nTITLE:Engineer\r\nBDAY:1980-04-15\r\nROLE:Welder\r\n"
    "URL:https://smith.example/\r\nEMAIL:john@home.example\r\nEMAIL:J.Smith@acme.example\r\n"
    "TEL:+1 555 0100\r\nTEL:+1 555 0199\r\nCATEGORIES:Friends,Golf\r\nEND:VCARD\r\n"
    "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Jones;Mary;;;\r\nFN:Mary Jones\r\n"
    "EMAIL:mary@jones.example\r\nEND:VCARD\r\n";

// Each test gets one client holding one card, with one item whose data carries both contacts, and
// an empty filter. The filter is not linked to the client; tests call Check directly.
class CardDavConditionTest : public ::testing::Test {
 protected:
  CardDavConditionTest() {
    TCardDavCard* card = FDav->Cards()->Add();
    // The card's Referer is the address book path; the item's Referer is a resource inside it.
    card->Referer = "/dav/alice/contacts/";
    FItem = card->Items()->Add();
    FItem->SetReferer("/dav/alice/contacts/smith.vcf");
    FItem->SetStringData(kTwoContacts);
  }
  // Appends one condition and sets its four properties. The returned pointer is owned by the
  // filter's Items list.
  TCardDavFilterItem* Add(bool Required, TCardDavFilterItemKind Kind,
                          TWebDavFilterSearchKind Search, const std::string& Value) {
    TCardDavFilterItem* c = FFilter->Items()->Add();
    c->SetRequired(Required);
    c->SetFieldKind(Kind);
    c->SetSearchKind(Search);
    c->SetValue(Value);
    return c;
  }

  std::unique_ptr<TWexCardDav> FDav = MakeComponent<TWexCardDav>();
  std::unique_ptr<TWexCardDavFilter> FFilter = MakeComponent<TWexCardDavFilter>();
  // Points at the item added to FDav's card in the constructor.
  TCardDavItem* FItem = nullptr;
};

TEST_F(CardDavConditionTest, OneConditionPerFieldAndSearchKind) {
  struct Case {
    TCardDavFilterItemKind kind;
    TWebDavFilterSearchKind search;
    const char* value;
    bool holds;
  } const cases[] = {
      {cdfLastName, StartsWith, "sm", true},
      {cdfLastName, StartsWith, "jo", true},  // the second contact
      {cdfLastName, StartsWith, "br", false},
      {cdfLastName, EndsWith, "ith", true},
      {cdfLastName, EndsWith, "SMITH", true},
      {cdfLastName, EndsWith, "xsmith", false},
      {cdfLastName, EqualTo, "smith", true},
      {cdfLastName, EqualTo, "smit", false},
      {cdfLastName, Contains, "mit", true},
      {cdfLastName, Contains, "", false},   // an empty text is never contained
      {cdfLastName, StartsWith, "", true},  // but always a start and an end
      {cdfLastName, EndsWith, "", true},
      {cdfFirstName, EqualTo, "mary", true},
      {cdfMiddleName, EqualTo, "quincy", true},
      {cdfFullName, Contains, "q. s", true},
      {cdfNickName, EqualTo, "johnny", true},
      {cdfCompany, StartsWith, "acme", true},
      {cdfJobTitle, EqualTo, "engineer", true},
      {cdfprofession, EqualTo, "welder", true},
      {cdfWebSiteUrl, EndsWith, "example/", true},
      {cdfBirthday, StartsWith, "04/15/1980", true},
      {cdfBirthday, EqualTo, "04/15/1980", true},  // no time of day in the text
      // List fields: each entry on its own, so equality and ends hold for one address.
      {cdfEmails, EqualTo, "j.smith@acme.example", true},
      {cdfEmails, EqualTo, "mary@jones.example", true},
      {cdfEmails, EndsWith, "@home.example", true},
      {cdfEmails, StartsWith, "j.smith", true},
      {cdfEmails, Contains, "acme", true},
      {cdfEmails, EqualTo, "john@home.example\r\nj.smith@acme.example\r\n", false},
      {cdfEmails, Contains, "\r\n", false},
      {cdfPhoneNumbers, EqualTo, "+1 555 0199", true},
      {cdfPhoneNumbers, EndsWith, "0100", true},
      {cdfPhoneNumbers, EqualTo, "+1 555", false},
      {cdfCategory, EqualTo, "golf", true},
      {cdfCategory, EndsWith, "nds", true},
      {cdfCategory, EqualTo, "friends,golf", false},
  };
  // The rows show that matching ignores ASCII letter case and that an item passes if either of its
  // contacts matches. List fields (emails, phones, categories) compare each entry alone, so the
  // list joined with CRLF or commas never matches. The birthday is compared as text in the short
  // date format.
  for (const Case& c : cases) {
    SCOPED_TRACE(TWexCardDavFilter::CardDavFieldToString(c.kind) + " " +
                 TCustomWebDavFilter::FilterSearchKindToString(c.search) + " '" + c.value + "'");
    // Clearing the conditions before each row leaves exactly one condition per row.
    FFilter->Items()->Clear();
    TCardDavFilterItem* condition = Add(true, c.kind, c.search, c.value);
    // The condition is checked alone here; the whole filter is checked on the next line.
    EXPECT_EQ(condition->Check(FItem), c.holds);
    EXPECT_EQ(FFilter->Check(FItem), c.holds);  // one required condition decides alone
  }
}

TEST_F(CardDavConditionTest, BirthdayUsesTheProcessWideDateFormat) {
  TFormatSettings dotted = FormatSettings();
  dotted.ShortDateFormat = "dd.MM.yyyy";
  dotted.DateSeparator = '.';
  // The process-wide settings are swapped only for this test's scope, so the birthday prints as
  // day, month and year with dots.
  const test::ScopedFormatSettings scope(dotted);
  Add(true, cdfBirthday, EqualTo, "15.04.1980");
  EXPECT_TRUE(FFilter->Check(FItem));
}

TEST_F(CardDavConditionTest, AnEmptyListIsOneEmptyText) {
  // The second contact has no phone number: the list text is empty, as before the mend.
  TCardDavItem* item = FDav->Cards()->Items(0)->Items()->Add();
  item->SetReferer("/dav/alice/contacts/jones.vcf");
  item->SetStringData("BEGIN:VCARD\r\nVERSION:3.0\r\nN:Jones;Mary;;;\r\nEND:VCARD\r\n");
  TCardDavFilterItem* condition = Add(true, cdfPhoneNumbers, EqualTo, "");
  // The missing list compares as one empty text. EqualTo "" holds, Contains "" fails as for any
  // field, and a StartsWith with real text fails.
  EXPECT_TRUE(condition->Check(item));
  condition->SetSearchKind(Contains);
  EXPECT_FALSE(condition->Check(item));
  condition->SetSearchKind(StartsWith);
  condition->SetValue("+1");
  EXPECT_FALSE(condition->Check(item));
}

TEST_F(CardDavConditionTest, RequiredAndOptionalConditionsCombine) {
  struct Row {
    bool required;
    const char* lastName;  // EqualTo on the last name; "" is an empty Value
  };
  struct Case {
    const char* name;
    std::vector<Row> rows;
    bool passes;
  } const cases[] = {
      {"no condition", {}, true},
      {"optional holds", {{false, "smith"}}, true},
      {"optional fails", {{false, "brown"}}, false},
      {"optional empty", {{false, ""}}, true},
      {"required holds alone", {{true, "smith"}}, true},
      {"required fails alone", {{true, "brown"}}, false},
      {"two required hold", {{true, "smith"}, {true, "jones"}}, true},
      {"one of two required fails", {{true, "smith"}, {true, "brown"}}, false},
      {"required holds, optional fails", {{true, "smith"}, {false, "brown"}}, false},
      {"required holds, optional empty", {{true, "smith"}, {false, ""}}, true},
      {"required holds, optional holds",
       {{false, "brown"}, {true, "smith"}, {false, "jones"}},
       true},
      {"required fails, optional holds", {{true, "brown"}, {false, "smith"}}, false},
      {"one of two optional holds", {{false, "brown"}, {false, "smith"}}, true},
  };
  // The rows show how conditions combine. Every required condition must hold. If any optional
  // condition has a non-empty value, at least one of those must hold. An optional condition with
  // an empty value neither passes nor fails the item. With no conditions every item passes.
  // "jones" matches through the second contact.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FFilter->Items()->Clear();
    // Rows are added in the listed order; one row puts the required condition between two optional
    // ones to show that order does not matter.
    for (const Row& r : c.rows) Add(r.required, cdfLastName, EqualTo, r.lastName);
    EXPECT_EQ(FFilter->Check(FItem), c.passes);
  }
}

TEST_F(CardDavConditionTest, HasFilteredItemsAndFieldKeywords) {
  EXPECT_FALSE(FFilter->HasFilteredItems());
  // A value of only spaces and tabs does not count; HasFilteredItems needs some non-blank text.
  TCardDavFilterItem* condition = Add(false, cdfLastName, EqualTo, " \t ");
  EXPECT_FALSE(FFilter->HasFilteredItems());
  condition->SetValue(" x ");
  // Blanks around the text do not stop " x " from counting.
  EXPECT_TRUE(FFilter->HasFilteredItems());

  const char* const keywords[] = {"FIRSTNAME", "LASTNAME", "MIDDLENAME", "FN",         "NICKNAME",
                                  "COMPANY",   "JOBTITLE", "BIRTHDAY",   "PROFESSION", "SITEURL",
                                  "EMAIL",     "NUMBER",   "CATEGORY"};
  // The loop indexes keywords by the enum's own value, so it holds only while cdfFirstName is 0
  // and the kinds up to cdfCategory follow the array's order.
  for (int k = cdfFirstName; k <= cdfCategory; ++k)
    EXPECT_EQ(TWexCardDavFilter::CardDavFieldToString(static_cast<TCardDavFilterItemKind>(k)),
              keywords[k]);
}

TEST(CardDavFilterTest, PublishedPropertiesWriteThroughTheSetters) {
  auto counter = MakeComponent<TApplyCounter>();  // outlives the filter's list
  auto filter = MakeComponent<TWexCardDavFilter>();
  filter->ConnectComponents(counter.get());
  TCardDavFilterItem* condition = filter->Items()->Add();
  EXPECT_EQ(counter->Applied, 0);  // adding a condition does not apply
  // A new condition is optional, on the first name, with EqualTo, and the filter is Filtered from
  // the start.
  EXPECT_FALSE(condition->Required());
  EXPECT_EQ(condition->FieldKind(), cdfFirstName);
  EXPECT_EQ(condition->SearchKind(), EqualTo);
  EXPECT_TRUE(filter->Filtered());

  // These writes go through the published property info rather than the setters directly. Each of
  // the four writes still applies the filter once.
  SetOrdProp(condition, GetPropInfo(condition, "Required"), 1);
  SetOrdProp(condition, GetPropInfo(condition, "FieldKind"), cdfEmails);
  SetStrProp(condition, GetPropInfo(condition, "Value"), "x@y");
  SetOrdProp(condition, GetPropInfo(condition, "SearchKind"), EndsWith);
  EXPECT_TRUE(condition->Required());
  EXPECT_EQ(condition->FieldKind(), cdfEmails);
  EXPECT_EQ(condition->Value(), "x@y");
  EXPECT_EQ(condition->SearchKind(), EndsWith);
  EXPECT_EQ(counter->Applied, 4);
  EXPECT_NE(GetPropInfo(filter.get(), "Items"), nullptr);
  EXPECT_NE(GetPropInfo(filter.get(), "Filtered"), nullptr);

  // The date filter publishes its three properties, and both clients publish Filter. GetPropInfo
  // gives null for a name that is not published.
  auto dates = MakeComponent<TWexCalDavFilter>();
  for (const char* name : {"Filtered", "StartDate", "EndDate"})
    EXPECT_NE(GetPropInfo(dates.get(), name), nullptr) << name;
  auto card = MakeComponent<TWexCardDav>();
  auto cal = MakeComponent<TWexCalDav>();
  EXPECT_NE(GetPropInfo(card.get(), "Filter"), nullptr);
  EXPECT_NE(GetPropInfo(cal.get(), "Filter"), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Clients linked to a filter

const std::string kReload = std::string(NEPHORA_TEST_DATA) + "/davfilters/carddav-reload.txt";
// The two contacts sit in different address books, so a filtered list is built across books.
const char* const kAnna = "/dav/addressbooks/alice/contacts/anna.vcf";
const char* const kBoss = "/dav/addressbooks/alice/work/boss.vcf";

// Copies each item's Referer in list order.
std::vector<std::string> ItemHrefs(const TCardDavItemList& Items) {
  std::vector<std::string> out;
  for (int i = 0; i < Items.Count(); ++i) out.push_back(Items.Items(i)->Referer());
  return out;
}

// A CardDAV client opened against the loopback fake (two address books, one contact each:
// Anna Müller and Boss) and a second client filled offline with the same two contacts.
class CardDavLinkTest : public ::testing::Test {
 protected:
  // The online client is only configured here; Open plays its start-up script. The offline client
  // gets one card whose two items carry only FN. Fillitems builds its Items from them without a
  // request.
  CardDavLinkTest() : FFake(test::CardDavPreset::Options()) {
    FFake.Route("dav.fake.test", 8443);
    FDav->SetUrl("https://dav.fake.test:8443/dav/addressbooks/alice/");
    FDav->SetUsername("alice");
    FDav->SetPassword("secret");
    TCardDavCard* card = FOffline->Cards()->Add();
    card->Referer = "/dav/addressbooks/alice/contacts/";
    for (const auto& [href, name] :
         {std::pair{kAnna, "Anna Müller"}, std::pair{kBoss, "東京 Boss"}}) {
      TCardDavItem* item = card->Items()->Add();
      item->SetReferer(href);
      item->SetStringData(std::string("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:") + name +
                          "\r\nEND:VCARD\r\n");
    }
    FOffline->Fillitems();
  }
  // Kept separate so a test can link a filter before the client becomes active. FFirst holds the
  // request count after opening.
  void Open() {
    FFake.Play(test::CardDavPreset::Script("standard"));
    FDav->Open();
    ASSERT_TRUE(FDav->Active());
    FFirst = FFake.RequestCount();
  }

  test::FakeService FFake;
  std::unique_ptr<TWexCardDav> FDav = MakeComponent<TWexCardDav>();
  std::unique_ptr<TWexCardDav> FOffline = MakeComponent<TWexCardDav>();
  std::size_t FFirst = 0;
};

TEST_F(CardDavLinkTest, SettingFilterRefreshesAnActiveClientOnceButNotWhileTerminating) {
  Open();
  ASSERT_EQ(ItemHrefs(*FDav->Items()), (std::vector<std::string>{kAnna, kBoss}));
  auto filter = MakeComponent<TWexCardDavFilter>();
  TCardDavFilterItem* condition = filter->Items()->Add();
  condition->SetFieldKind(cdfLastName);
  // With the default EqualTo search, this keeps only the contact whose last name matches.
  condition->SetValue("müller");

  FFake.Play(kReload);
  // Linking a filter to an active client refreshes it once, four requests. The rebuilt Items hold
  // only the matching contact.
  FDav->SetFilter(filter.get());
  EXPECT_EQ(FFake.RequestCount(), FFirst + 4);
  EXPECT_EQ(FDav->Filter(), filter.get());
  EXPECT_EQ(ItemHrefs(*FDav->Items()), (std::vector<std::string>{kAnna}));
  filter->SetFiltered(false);  // the CardDAV client checks its contacts whatever Filtered says
  EXPECT_EQ(ItemHrefs(*FDav->Items()), (std::vector<std::string>{kAnna}));

  {
    ScopedTerminating terminating;
    // Unlinked under the guard, so the refresh that unlinking would run is skipped.
    FDav->SetFilter(nullptr);
  }
  EXPECT_EQ(FFake.RequestCount(), FFirst + 4);  // no refresh, so Items stay as they were
  EXPECT_EQ(ItemHrefs(*FDav->Items()), (std::vector<std::string>{kAnna}));
  // The client still leaves the filter's list even though its refresh was skipped.
  EXPECT_TRUE(filter->ConnectedItems().empty());
  FFake.Verify();
}

TEST_F(CardDavLinkTest, ChangingAConditionRebuildsEveryLinkedClientAtOnce) {
  auto filter = MakeComponent<TWexCardDavFilter>();
  TCardDavFilterItem* condition = filter->Items()->Add();
  condition->SetFieldKind(cdfFullName);
  condition->SetSearchKind(EndsWith);
  condition->SetValue("boss");
  FDav->SetFilter(filter.get());  // inactive: linked without a request
  FOffline->SetFilter(filter.get());
  EXPECT_EQ(FFake.RequestCount(), 0u);
  Open();  // the refresh at the end of the start-up builds Items through the filter
  EXPECT_EQ(ItemHrefs(*FDav->Items()), (std::vector<std::string>{kBoss}));
  // Linking refreshes, which rebuilds nothing on an inactive client.
  EXPECT_EQ(ItemHrefs(*FOffline->Items()), (std::vector<std::string>{kAnna, kBoss}));

  // Each setter rebuilds both linked clients at once, so the Items checked after SetValue reflect
  // both changes.
  condition->SetSearchKind(EqualTo);
  condition->SetValue("ANNA MÜLLER");  // ASCII letter case only: "Ü" stays
  EXPECT_TRUE(FDav->Items()->Count() == 0 && FOffline->Items()->Count() == 0);
  condition->SetSearchKind(StartsWith);
  condition->SetValue("anna");
  // StartsWith "anna" matches the full name, ignoring ASCII case, in the online and the offline
  // client alike.
  EXPECT_EQ(ItemHrefs(*FDav->Items()), (std::vector<std::string>{kAnna}));
  EXPECT_EQ(ItemHrefs(*FOffline->Items()), (std::vector<std::string>{kAnna}));
  EXPECT_EQ(FFake.RequestCount(), FFirst);  // rebuilt from what is loaded
  FFake.Verify();
}

TEST_F(CardDavLinkTest, AFilterFreedUnderAnActiveClientRefreshesItAndKeepsAFailureInside) {
  Open();
  auto filter = MakeComponent<TWexCardDavFilter>();
  // A default condition (optional, first name, EqualTo) with a value no contact has.
  filter->Items()->Add()->SetValue("nobody");
  {
    ScopedTerminating terminating;  // linked without the refresh
    FDav->SetFilter(filter.get());
  }
  // Fillitems applies the linked filter to the loaded contacts, leaving Items empty.
  FDav->Fillitems();
  ASSERT_EQ(FDav->Items()->Count(), 0);

  // The refresh that unlinking runs fails; nobody could take the exception, so Items are
  // rebuilt, unfiltered, from what is loaded.
  FFake.On("REPORT", "/dav/addressbooks/alice/contacts/").Reply(test::FakeReply::Text(500, "down"));
  // Freeing the filter unlinks the client and refreshes it while the filter is destroyed; the
  // failure must stay inside.
  EXPECT_NO_THROW(filter.reset());
  EXPECT_EQ(FDav->Filter(), nullptr);
  const std::vector<std::string> hrefs = ItemHrefs(*FDav->Items());
  ASSERT_FALSE(hrefs.empty());
  // The last item is the contact from the second address book, so the unfiltered rebuild covers
  // both books.
  EXPECT_EQ(hrefs.back(), kBoss);
  // Only the failing REPORT was sent.
  EXPECT_EQ(FFake.RequestCount(), FFirst + 1);
  FFake.Verify();
}

// A filter freed before or after the clients linked to it: no list or link keeps a freed
// component (AddressSanitizer checks each access).
TEST(FilterLinkTest, FreeingFilterOrClientFirstLeavesNoDanglingLink) {
  // The same setup runs twice: one pass frees the filters first, the other frees the clients
  // first.
  for (const bool filtersFirst : {true, false}) {
    SCOPED_TRACE(filtersFirst ? "filters first" : "clients first");
    auto cards = MakeComponent<TWexCardDavFilter>();
    auto dates = MakeComponent<TWexCalDavFilter>();
    auto card = MakeComponent<TWexCardDav>();
    auto other = MakeComponent<TWexCardDav>();
    auto cal = MakeComponent<TWexCalDav>();
    // The card client gets one contact, so a later Fillitems has something to list.
    TCardDavItem* item = card->Cards()->Add()->Items()->Add();
    item->SetReferer("/a/contact.vcf");
    item->SetStringData("BEGIN:VCARD\r\nVERSION:3.0\r\nN:Smith;;;;\r\nEND:VCARD\r\n");
    cards->Items()->Add()->SetValue("nobody");
    // Both card clients share one filter, so its connected list holds two entries.
    for (TWexCardDav* c : {card.get(), other.get()}) c->SetFilter(cards.get());
    cal->SetFilter(dates.get());
    ASSERT_EQ(cards->ConnectedItems().size(), 2u);
    // Nothing is listed yet on the inactive client.
    EXPECT_EQ(card->Items()->Count(), 0);
    if (filtersFirst) {
      cards.reset();
      dates.reset();
      EXPECT_EQ(card->Filter(), nullptr);
      EXPECT_EQ(other->Filter(), nullptr);
      EXPECT_EQ(cal->Filter(), nullptr);
      EXPECT_EQ(card->Items()->Count(), 0);  // inactive: the unlinking refresh fetches nothing
      // With no filter left, Fillitems lists the stored contact.
      card->Fillitems();
      EXPECT_EQ(card->Items()->Count(), 1);
    } else {
      card.reset();
      cal.reset();
      // Freeing a client removes it from its filter's list, and the other client stays linked.
      EXPECT_EQ(cards->ConnectedItems(), (std::vector<TComponent*>{other.get()}));
      EXPECT_TRUE(dates->ConnectedItems().empty());
      // These calls walk the links that remain, so AddressSanitizer would report any access to a
      // freed client.
      cards->Apply();
      dates->ThisWeek();
    }
  }
}

TEST(FilterLinkTest, AnotherFilterTakesTheClientFromTheFirst) {
  auto first = MakeComponent<TWexCardDavFilter>();
  auto second = MakeComponent<TWexCardDavFilter>();
  auto card = MakeComponent<TWexCardDav>();
  card->SetFilter(first.get());
  // Setting the same filter twice keeps a single entry in its list.
  card->SetFilter(first.get());
  EXPECT_EQ(first->ConnectedItems().size(), 1u);
  // Linking a second filter removes the client from the first filter's list.
  card->SetFilter(second.get());
  EXPECT_TRUE(first->ConnectedItems().empty());
  EXPECT_EQ(second->ConnectedItems(), (std::vector<TComponent*>{card.get()}));
}

}  // namespace
}  // namespace nephora::webdav
