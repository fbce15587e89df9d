// The Google Tasks operations against the fake Google API: the requests they send (verb,
// target, headers in order, body) and what they make of the replies, errors included.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GTasksTest.h"
#include "core/rpc/CloudRpc.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/SysUtils.h"
#include "platform/values/DateUtils.h"
#include "support/FixedClock.h"
#include "support/PagingConformance.h"
#include "support/ServiceTest.h"
#include "support/TempFolder.h"

namespace nephora::gtasks {
namespace {

using test::FakeReply;
using test::GTasksPreset;

// The two service headers, in this order, that every JSON request must carry. The bearer value
// repeats the fixture's kToken, so a change to one needs the same change to the other.
const std::vector<std::string> kJsonHeaders = {"Authorization: Bearer T0K3N",
                                               "Content-Type: application/json"};

// A page of task lists holding Items (JSON objects joined by ","), naming Next when set.
std::string ListsPage(const std::string& Next, const std::string& Items) {
  // For example, ListsPage("p2", R"({"id": "A"})") gives {"kind": "tasks#taskLists", "items":
  // [{"id": "A"}], "nextPageToken": "p2"}. With an empty Next the nextPageToken member is left
  // out, which the component reads as the last page.
  return R"({"kind": "tasks#taskLists", "items": [)" + Items + "]" +
         (Next.empty() ? "" : R"(, "nextPageToken": ")" + Next + "\"") + "}";
}

// The first page replaces whatever TaskLists held, and each later page is appended. HasNextPage
// follows the page token of the last page read.
TEST_F(GTasksTest, TaskListsPageByPage) {
  FFake.Play(GTasksPreset::Script("lists-two-pages.txt"));
  // This seeded entry proves the first page starts afresh: the count after it is 1, not 2.
  FTasks->TaskLists()->Add()->Id = "from before";

  FTasks->GetTaskListItems(20);
  ASSERT_EQ(FTasks->TaskLists()->Count(), 1);
  EXPECT_EQ(FTasks->TaskLists()->Items(0)->Title, "Caf\xC3\xA9");
  EXPECT_EQ(FTasks->TaskLists()->Items(0)->Updated, EncodeDateTime(2015, 6, 1, 9, 30, 5, 0));
  EXPECT_TRUE(FTasks->HasNextPage());
  // GetNextTaskListItems hands back the component's own TaskLists collection, not a separate page.
  EXPECT_EQ(FTasks->GetNextTaskListItems(), FTasks->TaskLists());
  ASSERT_EQ(FTasks->TaskLists()->Count(), 3);
  EXPECT_EQ(FTasks->TaskLists()->Items(2)->Id, "L3");
  EXPECT_FALSE(FTasks->HasNextPage());
  // Every request of the script sends exactly the two JSON headers, in order.
  for (const test::RecordedRequest& r : FFake.Requests()) EXPECT_EQ(ServiceHeaders(r), kJsonHeaders);
}

// An empty page that names a further page does not end the paging; a page that is not a page
// of task lists (no "kind" or another, "items" no array, an element that is no object)
// raises and keeps the lists and the token.
TEST_F(GTasksTest, EmptyPagesAreFollowedAndOtherPagesFail) {
  // The key "k&y" reaches the query as "k%26y". The first page asks with maxResults, while later
  // pages carry only pageToken.
  const std::string first = std::string(GTasksPreset::Lists) + "?key=k%26y&maxResults=5";
  const std::string lists = std::string(GTasksPreset::Lists) + "?key=k%26y&pageToken=";
  FFake.On("GET", first).Reply(FakeReply::Json(200, ListsPage("p2", R"({"id": "A"})")));
  // A page with no items member that still names p3: it adds nothing, but the paging must go on.
  FFake.On("GET", lists + "p2")
      .Reply(FakeReply::Json(200, R"({"kind": "tasks#taskLists", "nextPageToken": "p3"})"));
  const char* const others[] = {
      R"({"items": [{"id": "B"}]})",
      R"({"kind": "tasks#tasks", "items": [{"id": "B"}]})",
      R"({"kind": "tasks#taskLists", "items": {"id": "B"}})",
      R"({"kind": "tasks#taskLists", "items": [{"id": "B"}, "C"]})",
  };
  // The four malformed replies and then the good page at 127 are queued on the same p3 target.
  // They are served in turn, one per request of the loop below.
  for (const char* other : others) FFake.On("GET", lists + "p3").Reply(FakeReply::Json(200, other));
  FFake.On("GET", lists + "p3").Reply(FakeReply::Json(200, ListsPage("", R"({"id": "B"})")));

  FTasks->GetTaskListItems(5);
  FTasks->GetNextTaskListItems();
  // Still 1, because the empty p2 page added no list.
  EXPECT_EQ(FTasks->TaskLists()->Count(), 1);
  ASSERT_TRUE(FTasks->HasNextPage()) << "the empty page names a further one";
  for (const char* other : others) {
    SCOPED_TRACE(other);
    // Each malformed page raises, and TaskLists and the token stay untouched. The next call
    // therefore asks for p3 again and receives the next queued reply.
    EXPECT_THROW(FTasks->GetNextTaskListItems(), Exception);
    EXPECT_EQ(FTasks->TaskLists()->Count(), 1);
    EXPECT_TRUE(FTasks->HasNextPage());
  }
  // The fifth p3 reply is a proper last page: B is appended and the token is cleared.
  FTasks->GetNextTaskListItems();
  ASSERT_EQ(FTasks->TaskLists()->Count(), 2);
  EXPECT_EQ(FTasks->TaskLists()->Items(1)->Id, "B");
  EXPECT_FALSE(FTasks->HasNextPage());
}

// A page token that comes back a second time and a page the service refuses both raise
// instead of reading as the last page; the lists and the token stay as they were before the
// call, so a caller looping while HasNextPage stops at the exception.
TEST_F(GTasksTest, PagingRaisesOnARepeatedTokenOrARefusedPage) {
  // The first-page target answers twice, once for each case, since each case restarts the listing.
  const std::string first = std::string(GTasksPreset::Lists) + "?key=k%26y&maxResults=5";
  const std::string next = std::string(GTasksPreset::Lists) + "?key=k%26y&pageToken=again";
  FFake.On("GET", first)
      .Reply(FakeReply::Json(200, ListsPage("again", R"({"id": "A"})")))
      .Reply(FakeReply::Json(200, ListsPage("again", R"({"id": "A"})")));
  // For the first case, the page behind "again" names "again" once more and must be rejected. The
  // second case gets the HTTP 500 reply instead.
  FFake.On("GET", next)
      .Reply(FakeReply::Json(200, ListsPage("again", R"({"id": "B"})")))
      .Reply(FakeReply::Json(500, R"({"error": {"code": 500, "message": "Backend Error"}})"));
  // Each case holds a trace name, the prefix the error message must start with, and the expected
  // Code().
  const struct Case {
    const char* name;
    const char* error;
    int code;
  } cases[] = {
      {"the token repeats one already followed", "Next page repeats an earlier one",
       kInvalidServerResponse},
      {"a refused page", "Listing refused (HTTP 500): ", 500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // GetTaskListItems forgets the tokens followed so far. Otherwise the second case would fail on
    // the repeated "again" rather than on the 500 reply.
    FTasks->GetTaskListItems(5);  // a new listing may follow the token again
    ASSERT_TRUE(FTasks->HasNextPage());
    try {
      FTasks->GetNextTaskListItems();
      ADD_FAILURE() << "no error";
    } catch (const EListingError& e) {
      // rfind(prefix, 0) == 0 tests for a prefix only. The refused case's message goes on after
      // "HTTP 500): ".
      EXPECT_EQ(e.Message().rfind(c.error, 0), 0u) << e.Message();
      EXPECT_EQ(e.Code(), c.code);
    }
    // B, from the rejected page, must not have been added.
    ASSERT_EQ(FTasks->TaskLists()->Count(), 1);
    EXPECT_EQ(FTasks->TaskLists()->Items(0)->Id, "A");
    EXPECT_TRUE(FTasks->HasNextPage());
  }
}

// TestTokens lists with maxResults=1. Across the four replies served in order, only a task-lists
// page holding a list gives true.
TEST_F(GTasksTest, TestTokensReadsAtMostOneList) {
  const std::string target = std::string(GTasksPreset::Lists) + "?key=k%26y&maxResults=1";
  FFake.On("GET", target)
      .Reply(FakeReply::Json(200, ListsPage("", R"({"id": "L1", "title": "Mine"})")))
      .Reply(FakeReply::Json(200, R"({"kind": "tasks#taskLists"})"))
      .Reply(FakeReply::Json(200, R"({"items": [{"id": "L1", "title": "Mine"}]})"))
      .Reply(FakeReply::Json(401, R"({"error": {"code": 401}})"));
  EXPECT_TRUE(FTasks->TestTokens());
  EXPECT_EQ(FTasks->TaskLists()->Count(), 1);
  // A page of the right kind but without items counts as failure.
  EXPECT_FALSE(FTasks->TestTokens()) << "an account without task lists";
  // The right items but no "kind" is not a page of task lists.
  EXPECT_FALSE(FTasks->TestTokens()) << "no page of task lists";
  EXPECT_FALSE(FTasks->TestTokens());
  // After the failed calls, including the 401, TaskLists holds no list.
  EXPECT_EQ(FTasks->TaskLists()->Count(), 0);
}

// Connect tests the stored token with a one-list listing; the key never reaches the log.
TEST_F(GTasksTest, ConnectWithStoredTokensAndTheKeyMaskedInTheLog) {
  // The log goes to a temporary file. The key is set to plain text with no reserved characters, so
  // it can be searched for in the log as it is.
  test::TempFolder folder;
  FTasks->LogFileName = folder.Path("tasks.log");
  FTasks->Logging = true;
  FTasks->App()->SetKey("s3cretkey");
  FFake.On("GET", std::string(GTasksPreset::Lists) + "?key=s3cretkey&maxResults=1")
      .Reply(FakeReply::Json(200, ListsPage("", R"({"id": "L1"})")));
  int connected = 0;
  // OnConnected is counted to show it fires exactly once on a successful Connect.
  FTasks->OnConnected = [&](TObject*) { ++connected; };
  EXPECT_TRUE(FTasks->Connect());
  EXPECT_EQ(connected, 1);
  // Lines are read without their time stamps. The ASSERT keeps the loop below from passing on an
  // empty log.
  const std::vector<std::string> log = test::LogLinesWithoutStamps(folder.Path("tasks.log"));
  ASSERT_FALSE(log.empty());
  for (const std::string& line : log) {
    EXPECT_EQ(line.find("s3cretkey"), std::string::npos) << line;
    EXPECT_EQ(line.find(kToken), std::string::npos) << line;
  }
}

TEST_F(GTasksTest, AddUpdateAndDeleteTaskLists) {
  // Creating a list posts to the lists path with a trailing "/". The replies are a success, an
  // HTTP 400, and an HTTP 200 whose body is an error object. Both of the latter must give nullptr.
  FFake.On("POST", std::string(GTasksPreset::Lists) + "/?key=k%26y")
      .Reply(FakeReply::Json(200, R"({"id": "N1", "title": "Fr\u00fchst\u00fcck",)"
                                  R"( "updated": "2015-06-01T09:30:05.000Z"})"))
      .Reply(FakeReply::Json(400, R"({"error": {"code": 400, "message": "Invalid"}})"))
      .Reply(FakeReply::Json(200, R"({"error": {"code": 400}})"));
  FFake.On("PUT", std::string(GTasksPreset::Lists) + "/N1?key=k%26y")
      .Reply(FakeReply::Json(200, R"({"id": "N1"})"));
  FFake.On("DELETE", std::string(GTasksPreset::Lists) + "/N1?key=k%26y")
      .Reply(FakeReply::Text(204, ""))
      .Reply(FakeReply::Json(404, R"({"error": {"code": 404}})"));

  // The literal is split before "ck" because c is a hex digit: "\xBCck" would read as a single
  // escape.
  TGTaskListItem* added = FTasks->AddTaskList("Fr\xC3\xBChst\xC3\xBC" "ck");
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->Id, "N1");
  EXPECT_EQ(added->Title, "Fr\xC3\xBChst\xC3\xBC" "ck");
  EXPECT_EQ(added->Updated, EncodeDateTime(2015, 6, 1, 9, 30, 5, 0));
  EXPECT_EQ(FFake.Request(0).Body, "{\r\n    \"title\": \"Fr\xC3\xBChst\xC3\xBC" "ck\"\r\n}");
  EXPECT_EQ(FTasks->AddTaskList("refused"), nullptr);
  EXPECT_EQ(FTasks->AddTaskList("error object"), nullptr);
  // Only the successful POST left a list in TaskLists.
  EXPECT_EQ(FTasks->TaskLists()->Count(), 1) << "a refused list is not added";

  added->Title = "Renamed";
  EXPECT_TRUE(FTasks->UpdateTaskList(added));
  // Requests 0 to 2 were the three POSTs. The PUT body carries the identifier before the title.
  EXPECT_EQ(FFake.Request(3).Body, "{\r\n    \"id\": \"N1\",\r\n    \"title\": \"Renamed\"\r\n}");
  // The first DELETE gets 204 and true. The second gets 404 and false.
  EXPECT_TRUE(FTasks->DeleteTaskList(added));
  EXPECT_FALSE(FTasks->DeleteTaskList(added));
  EXPECT_EQ(FTasks->TaskLists()->Count(), 1) << "the list stays in TaskLists";
  for (const test::RecordedRequest& r : FFake.Requests()) EXPECT_EQ(ServiceHeaders(r), kJsonHeaders);
}

TEST_F(GTasksTest, TasksPageByPageWithAndWithoutDueDates) {
  FFake.Play(GTasksPreset::Script("tasks-two-pages.txt"));
  // The seeded task shows that the first page replaces the list's earlier tasks.
  TGTaskListItem* list = List("L 1");
  list->TaskItems()->Add()->Id = "from before";

  list->GetTaskItems(100);
  ASSERT_EQ(list->TaskItems()->Count(), 2);
  const TGTaskItem* buy = list->TaskItems()->Items(0);
  EXPECT_EQ(buy->Id, "a");
  EXPECT_EQ(buy->Title, "Buy");
  EXPECT_EQ(buy->Status, "needsAction");
  EXPECT_EQ(buy->Notes, "milk");
  EXPECT_EQ(buy->Due, EncodeDate(2015, 6, 3));
  EXPECT_EQ(buy->Updated, EncodeDateTime(2015, 6, 1, 9, 30, 5, 0));
  // A task in the reply without a due date keeps Due at 0, rather than today.
  EXPECT_EQ(list->TaskItems()->Items(1)->Due, 0) << "no due date stays no due date";
  EXPECT_EQ(list->TaskItems()->Items(1)->Status, "completed");
  EXPECT_TRUE(list->HasNextPage());

  list->GetNextTaskItems();
  ASSERT_EQ(list->TaskItems()->Count(), 3);
  const TGTaskItem* child = list->TaskItems()->Items(2);
  // The child on the second page finds its parent "a" from the first page, so parent lookup spans
  // the pages read so far.
  EXPECT_TRUE(child->IsChild());
  EXPECT_EQ(list->TaskItems()->FindParent(child), buy);
  EXPECT_EQ(list->TaskItems()->FindById("A"), nullptr) << "identifiers are case-sensitive";
  EXPECT_FALSE(list->HasNextPage());
  for (const test::RecordedRequest& r : FFake.Requests()) EXPECT_EQ(ServiceHeaders(r), kJsonHeaders);
}

// The three forms of the tasks query; only dates that are set become filters.
TEST_F(GTasksTest, TaskQueryAddresses) {
  // A local zone other than UTC is set, yet the dates below come out with the same clock time and
  // a Z suffix. The query therefore shows no shift from local time.
  test::ScopedTimeZone zone("Europe/Brussels");
  // Every tasks GET receives an empty tasks page, because only the request's target matters here.
  FFake.OnPrefix("GET", GTasksPreset::Tasks).Serve([](const test::RecordedRequest&) {
    return FakeReply::Json(200, R"({"kind": "tasks#tasks"})");
  });
  const TDateTime june1 = EncodeDateTime(2015, 6, 1, 9, 30, 5, 0);
  // The list identifier "L#1" is sent as "L%231", and each date's colons as %3A.
  const std::string tasks = "/tasks/v1/lists/L%231/tasks?key=k%26y";
  const struct Case {
    const char* name;
    std::function<void(TGTaskListItem&)> call;
    std::string target;
  } cases[] = {
      {"page size", [](TGTaskListItem& l) { l.GetTaskItems(7); }, tasks + "&maxResults=7"},
      {"all dates 0", [](TGTaskListItem& l) { l.GetTaskItems(0, 0, 0, 0, 0, 100); },
       tasks + "&maxResults=100"},
      {"some dates",
       [&](TGTaskListItem& l) { l.GetTaskItems(0, june1, 0, june1 + 7, june1, 10); },
       tasks + "&completedMax=2015-06-01T09%3A30%3A05.000Z&dueMax=2015-06-08T09%3A30%3A05.000Z"
               "&updatedMin=2015-06-01T09%3A30%3A05.000Z&maxResults=10"},
      {"all dates",
       [&](TGTaskListItem& l) { l.GetTaskItems(june1, june1, june1, june1, june1, 1); },
       tasks + "&completedMin=2015-06-01T09%3A30%3A05.000Z&completedMax=2015-06-01T09%3A30%3A05."
               "000Z&dueMin=2015-06-01T09%3A30%3A05.000Z&dueMax=2015-06-01T09%3A30%3A05.000Z"
               "&updatedMin=2015-06-01T09%3A30%3A05.000Z&maxResults=1"},
      {"shown", [](TGTaskListItem& l) { l.GetTaskItems(true, false, true, 50); },
       tasks + "&showCompleted=true&showDeleted=false&showHidden=true&maxResults=50"},
  };
  TGTaskListItem* list = List("L#1");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t before = FFake.RequestCount();
    c.call(*list);
    // Each call must send exactly one request.
    ASSERT_EQ(FFake.RequestCount(), before + 1);
    EXPECT_EQ(FFake.Request(before).Target, c.target);
    EXPECT_EQ(FFake.Request(before).Method, "GET");
  }
}

TEST_F(GTasksTest, AddTaskToItsOwnListWithAndWithoutParent) {
  // A new task's Due defaults to today's date, which is why the first body carries due
  // 2015-06-01T00:00:00.000Z.
  test::FixedClock clock;  // 2015-06-01 09:30:05 UTC
  // A parent goes into the query as parent=, with its space encoded as %20. "p 2" is answered with
  // 400.
  FFake.On("POST", "/tasks/v1/lists/L2/tasks?key=k%26y")
      .Reply(FakeReply::Json(200, R"({"id": "new1", "title": "x"})"));
  FFake.On("POST", "/tasks/v1/lists/L2/tasks?key=k%26y&parent=p%201")
      .Reply(FakeReply::Json(200, R"({"id": "new2"})"));
  FFake.On("POST", "/tasks/v1/lists/L2/tasks?key=k%26y&parent=p%202")
      .Reply(FakeReply::Json(400, R"({"error": {"code": 400}})"));

  TGTaskListItem* one = List("L1");
  TGTaskListItem* two = List("L2");
  TGTaskItem* task = two->TaskItems()->Add();
  task->Title = "Caf\xC3\xA9 \"au\" lait";
  task->Notes = "two\r\nlines";
  // The call is made on list one, but the target is L2, the list that holds the task.
  EXPECT_TRUE(one->AddTaskToList(task)) << "the task's own list is addressed";
  EXPECT_EQ(task->Id, "new1");
  // Quotes and CR LF are escaped in the JSON. Members come in the order title, due, notes, and the
  // body carries no id.
  EXPECT_EQ(FFake.Request(0).Body,
            "{\r\n    \"title\": \"Caf\xC3\xA9 \\\"au\\\" lait\",\r\n"
            "    \"due\": \"2015-06-01T00:00:00.000Z\",\r\n"
            "    \"notes\": \"two\\r\\nlines\"\r\n}");

  TGTaskItem* child = two->TaskItems()->Add();
  child->Parent = "p 1";
  child->Status = "needsAction";
  // With Due 0 the body below has no due member. Title and notes are sent even when empty, and
  // status appears because it was set.
  child->Due = 0;
  EXPECT_TRUE(two->AddTaskToList(child));
  EXPECT_EQ(child->Id, "new2");
  EXPECT_EQ(FFake.Request(1).Body,
            "{\r\n    \"title\": \"\",\r\n    \"status\": \"needsAction\",\r\n"
            "    \"notes\": \"\"\r\n}");

  TGTaskItem* refused = two->TaskItems()->Add();
  refused->Id = "kept";
  refused->Parent = "p 2";
  // A 400 reply gives false and leaves the task's identifier as it was.
  EXPECT_FALSE(two->AddTaskToList(refused));
  EXPECT_EQ(refused->Id, "kept") << "an error reply leaves the identifier";
  for (const test::RecordedRequest& r : FFake.Requests()) EXPECT_EQ(ServiceHeaders(r), kJsonHeaders);
}

TEST_F(GTasksTest, UpdateTaskSendsItsIdentifierAndNoParent) {
  // The identifier "t/1" reaches the path as "t%2F1". The second reply, 404, serves the call at
  // 370.
  FFake.On("PUT", "/tasks/v1/lists/L1/tasks/t%2F1?key=k%26y")
      .Reply(FakeReply::Json(200, R"({"id": "t/1"})"))
      .Reply(FakeReply::Json(404, R"({"error": {"code": 404}})"));
  TGTaskItem* task = List("L1")->TaskItems()->Add();
  task->Id = "t/1";
  task->Title = "T";
  task->Parent = "p";
  task->Status = "completed";
  task->Due = EncodeDateTime(2015, 6, 3, 12, 0, 0, 0);
  // The call is made on another list, but it addresses L1, the task's own list.
  EXPECT_TRUE(List("other")->UpdateTask(task));
  // The due time of 12:00 is kept, status follows due, and the parent "p" is not part of the body.
  EXPECT_EQ(FFake.Request(0).Body,
            "{\r\n    \"id\": \"t/1\",\r\n    \"title\": \"T\",\r\n"
            "    \"due\": \"2015-06-03T12:00:00.000Z\",\r\n    \"status\": \"completed\",\r\n"
            "    \"notes\": \"\"\r\n}");
  EXPECT_FALSE(task->GetTaskListItem()->UpdateTask(task));
  for (const test::RecordedRequest& r : FFake.Requests()) EXPECT_EQ(ServiceHeaders(r), kJsonHeaders);
}

TEST_F(GTasksTest, DeleteTaskRemovesTheTaskOnlyWhenTheServiceDeletedIt) {
  // The first DELETE is refused with 403, and the second succeeds with 204.
  FFake.On("DELETE", "/tasks/v1/lists/L1/tasks/t1?key=k%26y")
      .Reply(FakeReply::Json(403, R"({"error": {"code": 403}})"))
      .Reply(FakeReply::Text(204, ""));
  TGTaskListItem* list = List("L1");
  TGTaskItem* task = list->TaskItems()->Add();
  task->Id = "t1";
  list->TaskItems()->Add()->Id = "t2";

  EXPECT_FALSE(list->DeleteTask(task));
  ASSERT_EQ(list->TaskItems()->Count(), 2) << "a refused deletion keeps the task";
  EXPECT_TRUE(list->DeleteTask(task));
  ASSERT_EQ(list->TaskItems()->Count(), 1);
  EXPECT_EQ(list->TaskItems()->Items(0)->Id, "t2");
  for (const test::RecordedRequest& r : FFake.Requests()) {
    // A DELETE has no body, so it carries only the Authorization header. The token never appears
    // in the target.
    EXPECT_EQ(ServiceHeaders(r), std::vector<std::string>{"Authorization: Bearer T0K3N"});
    EXPECT_EQ(r.Target.find("access_token"), std::string::npos);
  }
}

// A task or list that no component's collection holds raises before anything is sent.
TEST_F(GTasksTest, OperationsOutsideTheComponentRaiseBeforeAnyRequest) {
  // This task belongs to a collection that has no list. "stray" belongs to a lists collection that
  // has no component.
  TGTaskItems loose;
  TGTaskItem* orphan = loose.Add();
  TGTaskListItems lists;  // no component as owner
  TGTaskListItem* stray = lists.Add();
  TGTaskItem* strayTask = stray->TaskItems()->Add();
  TGTaskListItem* list = List("L1");
  const std::function<void()> calls[] = {
      [&] { list->AddTaskToList(orphan); },   [&] { list->UpdateTask(orphan); },
      [&] { list->DeleteTask(orphan); },      [&] { list->AddTaskToList(strayTask); },
      [&] { stray->GetTaskItems(10); },       [&] { stray->GetNextTaskItems(); },
      [&] { stray->GetTaskItems(true, true, true, 1); },
  };
  // Each call must raise EInvalidCast, and the count at 409 shows it raised before sending
  // anything.
  for (const auto& call : calls) EXPECT_THROW(call(), EInvalidCast);
  EXPECT_EQ(FFake.RequestCount(), 0u);
}

// Texts that JSON must escape, in every text member of the three bodies: the fake receives
// strict JSON (Python's parser reads it) that gives back each text unchanged.
TEST_F(GTasksTest, BodiesCarryAnyTextUnchanged) {
  // Every POST and PUT under /tasks/v1/ is answered with an identifier, so each text gives all
  // three bodies.
  FFake.OnPrefix("POST", "/tasks/v1/").Serve([](const test::RecordedRequest&) {
    return FakeReply::Json(200, R"({"id": "x"})");
  });
  FFake.OnPrefix("PUT", "/tasks/v1/").Serve([](const test::RecordedRequest&) {
    return FakeReply::Json(200, R"({"id": "x"})");
  });
  // The texts cover a quote, a backslash, control bytes, each kind of line break, a tab, two- and
  // four-byte UTF-8, and markup and percent characters.
  const std::string hostile[] = {
      "double \" quote",          "back\\slash",   std::string("one \x01 and \x1c\x1d\x1e\x1f"),
      "line\r\nbreak\rand\nmore", "tab\there",     "caf\xC3\xA9",
      "smile \xF0\x9F\x98\x80",   "</script>&<>'%"};
  TGTaskListItem* list = List("L");
  // Each text yields three requests in order: POST list (title), PUT list (title), PUT task (id,
  // title, status, notes). The paths at 441 follow the same order.
  for (const std::string& text : hostile) {
    FTasks->AddTaskList(text);
    list->Title = text;
    FTasks->UpdateTaskList(list);
    TGTaskItem* task = list->TaskItems()->Add();
    task->Id = text;
    task->Title = text;
    task->Notes = text;
    task->Status = text;
    list->UpdateTask(task);
  }

  std::vector<std::string> bodies;
  for (const test::RecordedRequest& r : FFake.Requests()) bodies.push_back(r.Body);
  const auto strings = test::JsonBodyStrings(bodies);
  const std::vector<std::vector<std::string>> paths = {
      {"title"}, {"title"}, {"id", "title", "status", "notes"}};
  for (std::size_t body = 0; body < strings.size(); ++body) {
    // For example, body 7 is 7 / 3 = text 2 (the control bytes) and 7 % 3 = 1, the list update
    // with only "title".
    const std::string& text = hostile[body / 3];
    SCOPED_TRACE("body " + std::to_string(body) + ": " + text);
    // Each body's map of strings must hold no "invalid" entry. If it does, the first entry is
    // printed to show why.
    EXPECT_EQ(strings[body].count("invalid"), 0u) << strings[body].begin()->second;
    // Each member must match the sent text in hex form, so a change to any byte shows.
    for (const std::string& path : paths[body % 3])
      EXPECT_EQ(strings[body].at(path), HexEncode(text, true)) << path;
  }
}

// The task lists and a list's tasks page by cursor, one page per call: the caller asks for
// the next page while HasNextPage. The call that reads the first page ends whole and keeps
// it, so the suite's first page holds the item of its whole listing: the failing later page
// must add nothing to it and take nothing from it.
template <class Listing>
struct GTasksPaging : test::OneRoutePaging<Listing> {
  using Component = test::WithTokens<TWexGTasks>;
  // These are the hooks the conformance suite calls. Every page comes from the Google API preset
  // of the fake.
  static test::FakeService::Options Fake() { return GTasksPreset::Options(); }
  static void SignIn(Component& C) { C.SetTokens("T"); }
  static constexpr const char* Method = "GET";
  static constexpr const char* ItemsMember = "items";
  // This builds a one-item page of Listing's kind. An empty Next leaves out nextPageToken and so
  // marks the last page.
  static FakeReply Page(const std::string& Id, const std::string& Next) {
    return FakeReply::Json(
        200, R"({"kind": ")" + std::string(Listing::Kind) + R"(", "items": [{"id": ")" + Id +
                 R"("}])" + (Next.empty() ? "" : R"(, "nextPageToken": ")" + Next + "\"") + "}");
  }
  static void ScriptLaterPage(test::FakeService& F, const std::string& Next, FakeReply Later) {
    // A first page holding "kept" that names Next is queued, then the later reply under test. Both
    // are served on the listing's route in that order.
    F.On(Method, Listing::Route()).Reply(Page("kept", Next)).Reply(std::move(Later));
  }
  static std::string Next() { return "p2"; }
};

struct GTaskListsPaging : GTasksPaging<GTaskListsPaging> {
  static constexpr const char* Kind = "tasks#taskLists";
  static std::string Route() { return GTasksPreset::Lists; }
  static std::string List(Component& C) {
    return test::ListingError([&] {
      C.GetTaskListItems(10);
      // The loop stops after 10 further pages, so a reply that always names a new page cannot make
      // it run forever.
      for (int i = 0; C.HasNextPage() && i < 10; ++i) C.GetNextTaskListItems();
    });
  }
  static std::string Held(Component& C) {
    std::string ids;
    // For example, a listing that kept only the first page gives "kept;".
    for (const TGTaskListItem* list : *C.TaskLists()) ids += list->Id + ";";
    return ids;
  }
};

struct GTaskItemsPaging : GTasksPaging<GTaskItemsPaging> {
  static constexpr const char* Kind = "tasks#tasks";
  // The tasks listing needs list L1 in TaskLists before it runs, and Route addresses its tasks.
  static void SignIn(Component& C) {
    C.SetTokens("T");
    C.TaskLists()->Add()->Id = "L1";
  }
  static std::string Route() { return std::string(GTasksPreset::Tasks) + "L1/tasks"; }
  static std::string List(Component& C) {
    TGTaskListItem* list = C.TaskLists()->Items(0);
    return test::ListingError([&] {
      list->GetTaskItems(10);
      for (int i = 0; list->HasNextPage() && i < 10; ++i) list->GetNextTaskItems();
    });
  }
  static std::string Held(Component& C) {
    std::string ids;
    // This reads the tasks of L1, the only list SignIn adds.
    for (const TGTaskItem* task : *C.TaskLists()->Items(0)->TaskItems()) ids += task->Id + ";";
    return ids;
  }
};

}  // namespace
}  // namespace nephora::gtasks

namespace nephora::test {
// The paging conformance suite runs once for task lists and once for a list's tasks.
NEPHORA_CONFORMANCE(GTaskLists, PagingConformance, gtasks::GTaskListsPaging);
NEPHORA_CONFORMANCE(GTaskItems, PagingConformance, gtasks::GTaskItemsPaging);
}  // namespace nephora::test
