// The CalDAV date filter and the CardDAV contact filter, alone and linked to their clients.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/DateUtils.h"
#include "platform/SysUtils.h"
#include "platform/Threads.h"
#include "platform/TypInfo.h"
#include "support/FakeService.h"
#include "support/FixedClock.h"
#include "webdav/CloudCalDav.h"
#include "webdav/CloudCardDav.h"
#include "webdav/CloudWebDavFilters.h"

namespace nephora::webdav {
namespace {

// ---------------------------------------------------------------------------------------------
// CalDAV date window

// A link source that counts how often a filter applies itself to it.
class TApplyCounter : public TComponent, public TWebDavLinkSource {
 public:
  explicit TApplyCounter(TComponent* AOwner) : TComponent(AOwner) {}
  void UnlinkTarget(TBaseConnectedComponent* Target) override {
    Target->DisconnectComponents(this);
  }
  void ApplyFilter() override { ++Applied; }
  int Applied = 0;
};

// Wednesday 18 February 2026, 15:30, in a zone where local time is UTC.
class CalDavWindowTest : public ::testing::Test {
 protected:
  test::ScopedTimeZone FZone{"UTC"};
  test::FixedClock FClock{EncodeDateTime(2026, 2, 18, 15, 30, 0, 0)};
  const TDateTime FNow = EncodeDateTime(2026, 2, 18, 15, 30, 0, 0);
};

TEST_F(CalDavWindowTest, PresetsGiveTheirWindowAndApplyAsOftenAsTheyStoreThroughSetters) {
  const TDateTime a = EncodeDate(2026, 5, 1);
  const TDateTime b = EncodeDate(2026, 6, 1);
  struct Case {
    const char* name;
    std::function<void(TWexCalDavFilter&)> call;
    TDateTime start, end;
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
    auto counter = MakeComponent<TApplyCounter>();
    auto filter = MakeComponent<TWexCalDavFilter>();
    filter->ConnectComponents(counter.get());
    c.call(*filter);
    EXPECT_TRUE(filter->Filtered());
    EXPECT_EQ(DateTimeToStr(filter->StartDate()), DateTimeToStr(c.start));
    EXPECT_EQ(DateTimeToStr(filter->EndDate()), DateTimeToStr(c.end));
    EXPECT_EQ(counter->Applied, c.applies);
  }
}

TEST_F(CalDavWindowTest, FilterByTimeSetsBothBoundsOfTheLinkedFilterOnly) {
  auto dav = MakeComponent<TWexCalDav>();
  dav->FilterByTime(EncodeDate(2026, 3, 1), EncodeDate(2026, 4, 1));  // no filter: nothing
  auto counter = MakeComponent<TApplyCounter>();
  auto filter = MakeComponent<TWexCalDavFilter>();
  dav->SetFilter(filter.get());
  filter->ConnectComponents(counter.get());
  dav->FilterByTime(EncodeDate(2026, 3, 1), EncodeDate(2026, 4, 1));
  EXPECT_EQ(filter->StartDate(), EncodeDate(2026, 3, 1));
  EXPECT_EQ(filter->EndDate(), EncodeDate(2026, 4, 1));
  EXPECT_EQ(counter->Applied, 2);  // each bound applies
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
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(TWexCalDavFilter::StringToCalDavReport(c.name) == c.expected);
  }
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

class CardDavConditionTest : public ::testing::Test {
 protected:
  CardDavConditionTest() {
    TCardDavCard* card = FDav->Cards()->Add();
    card->Referer = "/dav/alice/contacts/";
    FItem = card->Items()->Add();
    FItem->SetReferer("/dav/alice/contacts/smith.vcf");
    FItem->SetStringData(kTwoContacts);
  }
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
  for (const Case& c : cases) {
    SCOPED_TRACE(TWexCardDavFilter::CardDavFieldToString(c.kind) + " " +
                 TCustomWebDavFilter::FilterSearchKindToString(c.search) + " '" + c.value + "'");
    FFilter->Items()->Clear();
    TCardDavFilterItem* condition = Add(true, c.kind, c.search, c.value);
    EXPECT_EQ(condition->Check(FItem), c.holds);
    EXPECT_EQ(FFilter->Check(FItem), c.holds);  // one required condition decides alone
  }
}

TEST_F(CardDavConditionTest, BirthdayUsesTheProcessWideDateFormat) {
  const TFormatSettings saved = FormatSettings();
  FormatSettings().ShortDateFormat = "dd.MM.yyyy";
  FormatSettings().DateSeparator = '.';
  Add(true, cdfBirthday, EqualTo, "15.04.1980");
  const bool passes = FFilter->Check(FItem);
  FormatSettings() = saved;
  EXPECT_TRUE(passes);
}

TEST_F(CardDavConditionTest, AnEmptyListIsOneEmptyText) {
  // The second contact has no phone number: the list text is empty, as before the mend.
  TCardDavItem* item = FDav->Cards()->Items(0)->Items()->Add();
  item->SetReferer("/dav/alice/contacts/jones.vcf");
  item->SetStringData("BEGIN:VCARD\r\nVERSION:3.0\r\nN:Jones;Mary;;;\r\nEND:VCARD\r\n");
  TCardDavFilterItem* condition = Add(true, cdfPhoneNumbers, EqualTo, "");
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
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FFilter->Items()->Clear();
    for (const Row& r : c.rows) Add(r.required, cdfLastName, EqualTo, r.lastName);
    EXPECT_EQ(FFilter->Check(FItem), c.passes);
  }
}

TEST_F(CardDavConditionTest, HasFilteredItemsAndFieldKeywords) {
  EXPECT_FALSE(FFilter->HasFilteredItems());
  TCardDavFilterItem* condition = Add(false, cdfLastName, EqualTo, " \t ");
  EXPECT_FALSE(FFilter->HasFilteredItems());
  condition->SetValue(" x ");
  EXPECT_TRUE(FFilter->HasFilteredItems());

  const char* const keywords[] = {"FIRSTNAME", "LASTNAME", "MIDDLENAME", "FN",         "NICKNAME",
                                  "COMPANY",   "JOBTITLE", "BIRTHDAY",   "PROFESSION", "SITEURL",
                                  "EMAIL",     "NUMBER",   "CATEGORY"};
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
  EXPECT_FALSE(condition->Required());
  EXPECT_EQ(condition->FieldKind(), cdfFirstName);
  EXPECT_EQ(condition->SearchKind(), EqualTo);
  EXPECT_TRUE(filter->Filtered());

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

  auto dates = MakeComponent<TWexCalDavFilter>();
  for (const char* name : {"Filtered", "StartDate", "EndDate"})
    EXPECT_NE(GetPropInfo(dates.get(), name), nullptr) << name;
  auto card = MakeComponent<TWexCardDav>();
  auto cal = MakeComponent<TWexCalDav>();
  EXPECT_NE(GetPropInfo(card.get(), "Filter"), nullptr);
  EXPECT_NE(GetPropInfo(cal.get(), "Filter"), nullptr);
}

}  // namespace
}  // namespace nephora::webdav
