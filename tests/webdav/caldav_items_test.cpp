// CalDAV event items without a server: the calendar component behind the string data, the
// display text, UIDs and resource names, and the list's insertion.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "formats/CloudvCal.h"
#include "platform/markup/Xml.h"
#include "platform/objects/Classes.h"
#include "platform/objects/Exceptions.h"
#include "platform/system/Environment.h"
#include "support/FixedClock.h"
#include "webdav/caldav/CloudCalDav.h"
#include "webdav/caldav/CloudCalDavCalendars.h"
#include "webdav/caldav/CloudCalDavItems.h"

namespace nephora::webdav {
namespace caldav_items_test {

std::string Ics(const std::string& Events) {
  return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n" + Events + "END:VCALENDAR\r\n";
}

std::string Event(const std::string& Uid, const std::string& Summary,
                  const std::string& Start = "20260301T090000",
                  const std::string& End = "20260301T100000") {
  std::string text = "BEGIN:VEVENT\r\n";
  if (!Uid.empty()) text += "UID:" + Uid + "\r\n";
  if (!Summary.empty()) text += "SUMMARY:" + Summary + "\r\n";
  return text + "DTSTART:" + Start + "\r\nDTEND:" + End + "\r\nEND:VEVENT\r\n";
}

// Four unsigned decimal numbers joined by "-", the last below 50000.
bool IsIdentifier(const std::string& Id) {
  int parts = 1;
  for (char c : Id) {
    if (c == '-')
      ++parts;
    else if (c < '0' || c > '9')
      return false;
  }
  return parts == 4 && Id.back() != '-' && std::stoul(Id.substr(Id.rfind('-') + 1)) < 50000u;
}

class CalDavItems : public ::testing::Test {
 protected:
  std::unique_ptr<TWexCalDav> dav = MakeComponent<TWexCalDav>();
  TCalDavCalendar* calendar = nullptr;

  void SetUp() override {
    calendar = dav->Calendars()->Add();
    calendar->Name = "Home";
    calendar->Referer = "/calendars/user/home/";
  }
  TCalDavItem* NewItem() { return calendar->Items()->Add(); }
};

TEST_F(CalDavItems, FreshItemMakesAnEmptyICalendarOnFirstUse) {
  TCalDavItem* item = NewItem();
  EXPECT_EQ(item->ComponentType(), wdctCalDav);
  EXPECT_EQ(item->Calendar(), calendar);
  EXPECT_EQ(item->SyncStep, 0);
  TWexvCalendar* cal = item->vCalendar();
  ASSERT_NE(cal, nullptr);
  EXPECT_EQ(cal->vEvents()->Count(), 0);
  EXPECT_EQ(cal->vCalendarVersion, vv2);
  cal->vCalendarVersion = vv1;
  EXPECT_EQ(item->vCalendar(), cal);  // the same component, its version set again
  EXPECT_EQ(cal->vCalendarVersion, vv2);
}

TEST_F(CalDavItems, StringDataParsesIntoTheCalendarAndEmptyTextKeepsTheEvents) {
  TCalDavItem* item = NewItem();
  item->SetStringData(Ics(Event("a", "One") + Event("b", "Two")));
  ASSERT_EQ(item->vCalendar()->vEvents()->Count(), 2);
  EXPECT_EQ(item->vCalendar()->vEvents()->Items(1)->Summary, "Two");

  item->SetStringData(Ics(Event("c", "Three")));  // replaces, does not append
  ASSERT_EQ(item->vCalendar()->vEvents()->Count(), 1);
  EXPECT_EQ(item->vCalendar()->vEvents()->Items(0)->UID, "c");

  item->SetStringData("");
  EXPECT_EQ(item->StringData(), "");
  EXPECT_EQ(item->vCalendar()->vEvents()->Count(), 1);
  item->LoadFromStream();  // loads the (empty) string data now
  EXPECT_EQ(item->vCalendar()->vEvents()->Count(), 0);
}

TEST_F(CalDavItems, LoadFromStreamGivesWhatTheSetterGave) {
  TCalDavItem* item = NewItem();
  const std::string text = Ics(Event("u1", "Meeting") + Event("u2", ""));
  item->SetStringData(text);
  item->vCalendar()->vEvents()->Clear();
  item->LoadFromStream();
  ASSERT_EQ(item->vCalendar()->vEvents()->Count(), 2);
  EXPECT_EQ(item->vCalendar()->vEvents()->Items(0)->Summary, "Meeting");
  EXPECT_EQ(item->vCalendar()->vEvents()->Items(1)->UID, "u2");
  EXPECT_EQ(item->StringData(), text);
}

TEST_F(CalDavItems, DisplayText) {
  TCalDavItem* item = NewItem();
  item->SetDisplName("stored");
  EXPECT_EQ(item->DisplayText(), "stored");  // no calendar component yet
  item->vCalendar();
  EXPECT_EQ(item->DisplayText(), "");  // a component without events
  item->SetStringData(Ics(Event("x", "", "20260301T090000", "20260302T000000")));
  EXPECT_EQ(item->DisplayText(), "Unnamed : 03/01/2026 09:00:00-03/02/2026");
  item->SetStringData(Ics(Event("x", "Talk", "20260301T090000", "20260301T103000")));
  EXPECT_EQ(item->DisplayText(), "Talk :03/01/2026 09:00:00-03/01/2026 10:30:00");
}

TEST_F(CalDavItems, SaveToStreamGivesEachEventWithoutUidItsOwn) {
  test::FixedClock clock;  // GUIDs numbered 1, 2, ...
  TCalDavItem* item = NewItem();
  item->SetStringData(Ics(Event("", "A") + Event("kept", "B") + Event("", "C")));
  item->SaveToStream();
  const TvEventCollection* events = item->vCalendar()->vEvents();
  EXPECT_EQ(events->Items(1)->UID, "kept");
  EXPECT_EQ(events->Items(0)->UID.substr(0, 6), "1-0-0-");
  EXPECT_EQ(events->Items(2)->UID.substr(0, 6), "2-0-0-");
  for (int i : {0, 2}) {
    EXPECT_TRUE(IsIdentifier(events->Items(i)->UID)) << events->Items(i)->UID;
  }
  // The content stream holds the calendar text with the new UIDs.
  const std::string text = item->StringData();
  EXPECT_NE(text.find("UID:" + events->Items(0)->UID), std::string::npos);
  EXPECT_NE(text.find("UID:kept"), std::string::npos);
}

TEST_F(CalDavItems, IdentifiersAreGuidFieldsAndARandomNumber) {
  test::FixedClock clock;  // restores the sources at the end
  SetGUIDSource([] {
    TGUID g;
    g.D1 = 0xFFFFFFFFu;  // unsigned, not -1
    g.D2 = 0x0102;
    g.D3 = 0xABCD;
    return g;
  });
  const std::string id = NewCalDavIdentifier();
  ASSERT_TRUE(IsIdentifier(id)) << id;
  EXPECT_EQ(id.substr(0, id.rfind('-')), "4294967295-258-43981");
  EXPECT_LT(std::stoul(id.substr(id.rfind('-') + 1)), 50000u);
}

TEST_F(CalDavItems, GetNewUnknownCalendarRaisesAndCreatesNothing) {
  try {
    dav->Items()->GetNew("Work");
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Folder Work Not Exists");
  }
  EXPECT_EQ(calendar->Items()->Count(), 0);
}

TEST_F(CalDavItems, InsertWhileInactiveRaisesAndKeepsTheItem) {
  EXPECT_THROW(dav->Items()->Insert("Home"), Exception);
  ASSERT_EQ(calendar->Items()->Count(), 1);
  EXPECT_EQ(calendar->Items()->Items(0)->ItemState(), wdisInsertedInClient);
}

TEST_F(CalDavItems, OptionsAreCalDavOptions) {
  TCalDavItem* item = NewItem();
  EXPECT_EQ(item->Options()->ClassName(), "TCalDavOptions");
}

TEST_F(CalDavItems, ApplyPropRule) {
  TCalDavItem* item = NewItem();
  TXmlDocument doc;
  doc.LoadFromXML(
      "<D:prop xmlns:D=\"DAV:\" xmlns:C=\"urn:ietf:params:xml:ns:caldav\">"
      "<D:displayname>Name</D:displayname><D:getcontentlength>123</D:getcontentlength>"
      "<D:getlastmodified>Sun, 01 Mar 2026 10:11:12 GMT</D:getlastmodified>"
      "<D:getetag>\"e1\"</D:getetag><D:unknown>x</D:unknown>"
      "<C:calendar-data>" +
      Ics(Event("p", "From prop")) + "</C:calendar-data></D:prop>");
  item->ApplyProp(doc.DocumentElement());
  EXPECT_EQ(item->Size(), 123);
  EXPECT_EQ(item->ETag(), "\"e1\"");
  EXPECT_GT(item->ModifiedDate(), 0);
  EXPECT_EQ(item->ContentType(), kCalDavContentType);
  ASSERT_EQ(item->vCalendar()->vEvents()->Count(), 1);
  EXPECT_EQ(item->vCalendar()->vEvents()->Items(0)->Summary, "From prop");

  doc.LoadFromXML("<D:prop xmlns:D=\"DAV:\"><D:getcontentlength>abc</D:getcontentlength></D:prop>");
  EXPECT_THROW(item->ApplyProp(doc.DocumentElement()), EConvertError);
}

}  // namespace caldav_items_test
}  // namespace nephora::webdav
