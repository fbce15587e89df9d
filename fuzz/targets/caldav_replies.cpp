// The CalDAV client's reply readers: the principal (inbox, outbox, home set) and inbox
// replies, the calendar list of a home set, a calendar's listing and its multiget reply with
// the events it carries. Any text is read or refused with the library's own exception, and
// every event read can be opened.

#include "FuzzSupport.h"
#include "FuzzTarget.h"
#include "formats/CloudvCal.h"
#include "platform/objects/Exceptions.h"
#include "webdav/caldav/CloudCalDav.h"
#include "webdav/caldav/CloudCalDavCalendars.h"
#include "webdav/caldav/CloudCalDavItems.h"

namespace {

using namespace nephora;
using fuzz::Refused;
using namespace nephora::webdav;

void OpenEvents(TCalDavCalendar& calendar) {
  for (int i = 0; i < calendar.Items()->Count(); ++i)
    Refused([&] { (void)calendar.Items()->Items(i)->vCalendar(); });
}

}  // namespace

NEPHORA_FUZZ_TARGET(caldav_replies, "fuzz/seeds/dav") {
  const std::string reply(Data);
  auto dav = MakeComponent<TWexCalDav>();
  Refused([&] { dav->DispatchCalendarDefaults(reply); });
  Refused([&] { dav->DispatchDefaults(reply); });
  Refused([&] { dav->Calendars()->DispatchCalendarList(reply); });
  TCalDavCalendar* calendar = dav->Calendars()->Add();
  calendar->Referer = "/calendars/alice/work/";
  calendar->Name = "Work";
  // A listing, then a multiget into what it left.
  Refused([&] { dav->DispatchPropfind(reply, calendar->Items()); });
  Refused([&] { dav->DispatchReport(reply, calendar->Items()); });
  OpenEvents(*calendar);
}
