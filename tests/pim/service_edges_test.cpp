// Edges every PIM service shares, one table over the services: a JSON null in a reply reads as
// an absent member (never the text "null", never a next page "null"), and an operation given
// a record without its identifier sends nothing and answers its failure value.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "pim/gcalendar/CloudGCalendar.h"
#include "pim/gcontacts/CloudGContacts.h"
#include "pim/gmail/CloudGMail.h"
#include "pim/gsheets/CloudGSheets.h"
#include "pim/gtasks/CloudGTasks.h"
#include "pim/livecalendar/CloudLiveCalendar.h"
#include "pim/livecontacts/CloudLiveContacts.h"
#include "pim/outlookcalendar/CloudOutlookCalendar.h"
#include "pim/outlookcontacts/CloudOutlookContacts.h"
#include "pim/outlookmail/CloudOutlookMail.h"
#include "pim/trello/CloudCustomTrello.h"
#include "platform/objects/SysUtils.h"
#include "support/FakeService.h"
#include "support/WithTokens.h"

namespace nephora {
namespace {

using test::FakeReply;
using test::FakeService;

// One fake for the hosts of every service below: a request any of them sends is seen.
FakeService::Options AllPimHosts() {
  // The hosts of every service in PimServices, so one fake receives any request those services
  // send; a request reaching the fake unscripted becomes visible to Verify and RequestCount.
  return FakeService::Options{{"www.googleapis.com", "accounts.google.com", "www.google.com",
                               "sheets.googleapis.com", "login.live.com", "apis.live.net",
                               "login.microsoftonline.com", "outlook.office.com",
                               "api.trello.com", "trello.com"},
                              true};
}

// The services, each holding a token.
struct PimServices {
  // Each service gets the token "t" before any case runs, so the cases test the records and
  // replies rather than a missing sign-in.
  PimServices() {
    GCal->SetTokens("t");
    GTasks->SetTokens("t");
    GContacts->SetTokens("t");
    GMail->SetTokens("t");
    GSheets->SetTokens("t");
    OutlookCal->SetTokens("t");
    OutlookMail->SetTokens("t");
    OutlookContacts->SetTokens("t");
    LiveCal->SetTokens("t");
    LiveContacts->SetTokens("t");
    Trello->SetTokens("t");
  }
  // Each service is wrapped in WithTokens, which gives the tests SetTokens, and is owned here for
  // the whole test.
  std::unique_ptr<test::WithTokens<gcalendar::TWexGCalendar>> GCal =
      MakeComponent<test::WithTokens<gcalendar::TWexGCalendar>>();
  std::unique_ptr<test::WithTokens<gtasks::TWexGTasks>> GTasks =
      MakeComponent<test::WithTokens<gtasks::TWexGTasks>>();
  std::unique_ptr<test::WithTokens<gcontacts::TWexGContacts>> GContacts =
      MakeComponent<test::WithTokens<gcontacts::TWexGContacts>>();
  std::unique_ptr<test::WithTokens<gmail::TWexGMail>> GMail =
      MakeComponent<test::WithTokens<gmail::TWexGMail>>();
  std::unique_ptr<test::WithTokens<gsheets::TWexGSheets>> GSheets =
      MakeComponent<test::WithTokens<gsheets::TWexGSheets>>();
  std::unique_ptr<test::WithTokens<outlookcalendar::TWexOutlookCalendar>> OutlookCal =
      MakeComponent<test::WithTokens<outlookcalendar::TWexOutlookCalendar>>();
  std::unique_ptr<test::WithTokens<outlookmail::TWexOutlookMail>> OutlookMail =
      MakeComponent<test::WithTokens<outlookmail::TWexOutlookMail>>();
  std::unique_ptr<test::WithTokens<outlookcontacts::TWexOutlookContacts>> OutlookContacts =
      MakeComponent<test::WithTokens<outlookcontacts::TWexOutlookContacts>>();
  std::unique_ptr<test::WithTokens<livecalendar::TWexLiveCalendar>> LiveCal =
      MakeComponent<test::WithTokens<livecalendar::TWexLiveCalendar>>();
  std::unique_ptr<test::WithTokens<livecontacts::TWexLiveContacts>> LiveContacts =
      MakeComponent<test::WithTokens<livecontacts::TWexLiveContacts>>();
  std::unique_ptr<test::WithTokens<trello::TWexCustomTrello>> Trello =
      MakeComponent<test::WithTokens<trello::TWexCustomTrello>>();
};

TEST(PimServiceEdges, AJsonNullReadsAsAnAbsentMember) {
  FakeService fake{AllPimHosts()};
  PimServices s;
  // The list's ID "l1" gives the Trello cards route scripted below.
  trello::TTrelloList list;
  list.ID = "l1";
  // The message starts without an identifier, and the send case checks it stays so.
  gmail::TGmailMessage message;
  struct Case {
    // script registers a case's routes; read runs the operation and joins what it read with '|'.
    const char* name;
    std::function<void()> script;
    std::function<std::string()> read;  // what the service made of the nulls
    std::string expected;
  } const cases[] = {
      {"Gmail listing and message",
       [&] {
         fake.On("GET", "/gmail/v1/users/me/messages")
             .Reply(FakeReply::Json(200, R"({"messages": [{"id": "m1"}], "resultSizeEstimate": 1,)"
                                         R"( "nextPageToken": null})"));
         fake.On("GET", "/gmail/v1/users/me/messages/m1")
             .Reply(FakeReply::Json(200, R"({"id": "m1", "snippet": null, "payload":
                 {"headers": [{"name": "Subject", "value": null}], "mimeType": null}})"));
       },
       [&] {
         s.GMail->GetMails("INBOX", 10, false);
         const gmail::TGmailMessage* m = s.GMail->Mails()->Items(0);
         return IntToStr(s.GMail->Mails()->Count()) + "|" + m->ID + "|" + m->Snippet + "|" +
                m->Subject + "|" + s.GMail->PageToken;
       },
       "1|m1|||"},
      {"Gmail send answers no identifier",
       [&] {
         fake.On("POST", "/upload/gmail/v1/users/me/messages/send")
             .Reply(FakeReply::Json(200, R"({"id": null})"));
       },
       [&] {
         message.Labels()->Add("Work");
         return BoolToStr(s.GMail->SendMessage(&message), true) + "|" + message.ID;
       },
       "False|"},
      {"Google Calendar events and no next page",
       [&] {
         fake.On("GET", "/calendar/v3/calendars/primary/events")
             .Reply(FakeReply::Json(
                 200, R"({"kind": "calendar#events", "items": [{"id": "e1", "summary": null,
                 "description": null, "recurringEventId": null, "colorId": null,
                 "start": {"dateTime": null, "date": "2024-01-02"}}], "nextPageToken": null})"));
       },
       [&] {
         s.GCal->GetCalendar("primary", 10);
         const gcalendar::TGCalendarItem* e = s.GCal->Items()->Items(0);
         return IntToStr(s.GCal->Items()->Count()) + "|" + e->Summary + "|" + e->Description +
                "|" + e->RecurringID + "|" + BoolToStr(e->IsAllDay, true);
       },
       "1||||True"},
      {"Google Tasks lists",
       [&] {
         fake.On("GET", "/tasks/v1/users/@me/lists")
             .Reply(FakeReply::Json(
                 200, R"({"kind": "tasks#taskLists", "items": [{"id": "l", "title": null}],)"
                      R"( "nextPageToken": null})"));
       },
       [&] {
         s.GTasks->GetTaskListItems(10);
         return IntToStr(s.GTasks->TaskLists()->Count()) + "|" +
                s.GTasks->TaskLists()->Items(0)->Title;
       },
       "1|"},
      {"Outlook Calendar events",
       [&] {
         fake.On("GET", "/api/v2.0/me/events")
             .Reply(FakeReply::Json(200, R"({"value": [{"Id": "x", "Subject": null,
                 "Location": {"DisplayName": null}}]})"));
       },
       [&] {
         s.OutlookCal->GetCalendar(0, 0);
         const outlookcalendar::TOutlookCalendarItem* e = s.OutlookCal->Items()->Items(0);
         return IntToStr(s.OutlookCal->Items()->Count()) + "|" + e->ID + "|" + e->Summary + "|" +
                e->Location;
       },
       "1|x||"},
      {"Outlook Mail messages",
       [&] {
         fake.On("GET", "/api/v2.0/me/messages")
             .Reply(FakeReply::Json(200, R"({"value": [{"Id": "m", "Subject": null}]})"));
       },
       [&] {
         s.OutlookMail->GetMails("", 0, 0);
         return IntToStr(s.OutlookMail->Items()->Count()) + "|" +
                s.OutlookMail->Items()->Items(0)->Subject;
       },
       "1|"},
      {"Outlook Contacts",
       [&] {
         fake.On("GET", "/api/v2.0/me/contacts")
             .Reply(FakeReply::Json(
                 200, R"({"value": [{"Id": null, "GivenName": "A", "EmailAddresses": [null]}]})"));
       },
       [&] {
         s.OutlookContacts->GetContacts(0, 0);
         const outlookcontacts::TOutlookContactItem* c = s.OutlookContacts->Items()->Items(0);
         return c->ID() + "|" + c->FirstName + "|" + IntToStr(c->EmailAddresses()->Count());
       },
       "|A|0"},
      {"Live Contacts",
       [&] {
         fake.On("GET", "/v5.0/me/contacts/")
             .Reply(FakeReply::Json(200, R"({"data": [{"id": "c", "first_name": null}]})"));
       },
       [&] {
         s.LiveContacts->GetContacts();
         return s.LiveContacts->Items()->Items(0)->FirstName;
       },
       ""},
      {"Trello cards",
       [&] {
         fake.On("GET", "/1/lists/l1/cards")
             .Reply(FakeReply::Json(200,
                                    R"([{"id": "c1", "name": null, "due": null, "desc": null}])"));
       },
       [&] {
         s.Trello->GetCards(&list);
         const trello::TTrelloCard* c = list.Cards()->Items(0);
         return IntToStr(list.Cards()->Count()) + "|" + c->Name + "|" + c->Desc + "|" +
                (c->Due == 0 ? "0" : "set");
       },
       "1|||0"},
  };
  // Every route is scripted before any read runs, so each service finds its reply and Verify below
  // judges all of them together.
  for (const Case& c : cases) c.script();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.read(), c.expected);
  }
  // No request beyond the scripted ones: a "null" page token asks for no further page.
  fake.Verify();
}

// Every record here lacks the identifier its operation needs, and each case is followed by a check
// that the fake saw no request.
TEST(PimServiceEdges, AnEmptyIdentifierSendsNothing) {
  FakeService fake{AllPimHosts()};
  PimServices s;
  // The event has a calendar but no ID; noCalendar has an ID but no calendar, for the Add case.
  gcalendar::TGCalendarItem* event = s.GCal->Items()->Add();
  event->CalendarID = "primary";
  gcalendar::TGCalendarItem* noCalendar = s.GCal->Items()->Add();
  noCalendar->ID = "e1";
  gcalendar::TGCalendar* calendar = s.GCal->Calendars()->Add();
  // The task list and its task both lack IDs, so neither list nor task operations have a target.
  gtasks::TGTaskListItem* taskList = s.GTasks->TaskLists()->Add();
  gtasks::TGTaskItem* task = taskList->TaskItems()->Add();
  gcontacts::TGContact* contact = s.GContacts->Contacts()->Add();
  gcontacts::TGGroup* group = s.GContacts->Groups()->Add();
  outlookcalendar::TOutlookCalendarItem* outlookEvent = s.OutlookCal->Items()->Add();
  outlookcontacts::TOutlookContactItem* outlookContact = s.OutlookContacts->Items()->Add();
  livecalendar::TLiveCalendarItem* liveEvent = s.LiveCal->Items()->Add();
  // Default-built Trello records carry no identifiers.
  trello::TTrelloBoard board;
  trello::TTrelloList list;
  trello::TTrelloCard card;
  struct Case {
    const char* name;
    std::function<bool()> run;  // the operation's answer (true for an operation without one)
    bool expected;
  } const cases[] = {
      {"Google Calendar Add without a calendar", [&] { return s.GCal->Add(noCalendar); }, false},
      {"Google Calendar Update", [&] { return s.GCal->Update(event); }, false},
      {"Google Calendar Delete", [&] { return s.GCal->Delete(event); }, false},
      {"Google Calendar GetItemByID", [&] { return s.GCal->GetItemByID("primary", "") != nullptr; },
       false},
      {"Google Calendar listing without a calendar",
       [&] {
         // An empty calendar ID is passed explicitly; the listing answers nothing, so only the
         // request count judges it.
         s.GCal->GetCalendar(std::string(), 10);
         return true;
       },
       true},
      {"Google Calendar UpdateCalendar", [&] { return s.GCal->UpdateCalendar(calendar); }, false},
      {"Google Calendar DeleteCalendar", [&] { return s.GCal->DeleteCalendar(calendar); }, false},
      {"Google Tasks AddTaskToList", [&] { return taskList->AddTaskToList(task); }, false},
      {"Google Tasks UpdateTask", [&] { return taskList->UpdateTask(task); }, false},
      {"Google Tasks DeleteTask", [&] { return taskList->DeleteTask(task); }, false},
      {"Google Tasks GetTaskItems",
       [&] {
         taskList->GetTaskItems(10);
         return true;
       },
       true},
      {"Google Tasks UpdateTaskList", [&] { return s.GTasks->UpdateTaskList(taskList); }, false},
      {"Google Tasks DeleteTaskList", [&] { return s.GTasks->DeleteTaskList(taskList); }, false},
      {"Google Contacts Update", [&] { return s.GContacts->Update(contact) != 0; }, false},
      {"Google Contacts Delete",
       [&] {
         s.GContacts->Delete(contact);
         return true;
       },
       true},
      {"Google Contacts DeleteImage",
       [&] {
         s.GContacts->DeleteImage(contact);
         return true;
       },
       true},
      {"Google Contacts UpdateGroup",
       [&] {
         s.GContacts->UpdateGroup(group);
         return true;
       },
       true},
      {"Google Contacts DeleteGroup", [&] { return s.GContacts->DeleteGroup(group); }, false},
      {"Gmail UpdateMessageLabels", [&] { return s.GMail->UpdateMessageLabels("", "Work"); },
       false},
      {"Google Sheets ReadWorkSheet",
       [&] {
         s.GSheets->GetWorkSheetInfo();
         return true;
       },
       true},
      {"Outlook Calendar Add without a calendar", [&] { return s.OutlookCal->Add(outlookEvent); },
       false},
      {"Outlook Calendar Update", [&] { return s.OutlookCal->Update(outlookEvent); }, false},
      {"Outlook Calendar Delete", [&] { return s.OutlookCal->Delete(outlookEvent); }, false},
      {"Outlook Contacts Update", [&] { return s.OutlookContacts->Update(outlookContact); },
       false},
      {"Outlook Contacts Delete", [&] { return s.OutlookContacts->Delete(outlookContact); },
       false},
      {"Live Calendar Add without a calendar",
       [&] {
         s.LiveCal->Add(liveEvent);
         // Live Calendar Add answers nothing, so the case checks instead that no ID was given to
         // the event.
         return liveEvent->ID.empty();
       },
       true},
      {"Live Calendar Update",
       [&] {
         s.LiveCal->Update(liveEvent);
         return true;
       },
       true},
      {"Live Calendar Delete",
       [&] {
         s.LiveCal->Delete(liveEvent);
         return true;
       },
       true},
      {"Trello GetLists",
       [&] {
         s.Trello->GetLists(&board);
         return true;
       },
       true},
      {"Trello GetCards",
       [&] {
         s.Trello->GetCards(&list);
         return true;
       },
       true},
      {"Trello AddCard", [&] { return !s.Trello->AddCard(&list, "c").empty(); }, false},
      {"Trello UpdateCardDescription",
       [&] {
         s.Trello->UpdateCardDescription(&card, "d");
         // The description is not set locally when nothing was sent, so Desc stays empty.
         return card.Desc.empty();
       },
       true},
      {"Trello DeleteCard",
       [&] {
         s.Trello->DeleteCard(&card);
         return true;
       },
       true},
      {"Trello SetBoardClosed",
       [&] {
         s.Trello->SetBoardClosed(&board, true);
         return true;
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.run(), c.expected);
    // The count is checked after each case, so the trace names the first operation that sent a
    // request.
    EXPECT_EQ(fake.RequestCount(), 0u);
  }
}

}  // namespace
}  // namespace nephora
