// The Google Tasks records and component: defaults, copies of tasks and task lists (and so
// writing TaskLists), the component's scopes and registration.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "pim/DeclaredDefaults.h"
#include "pim/gtasks/CloudGTasks.h"
#include "platform/values/DateUtils.h"
#include "support/FixedClock.h"

namespace nephora::gtasks {
namespace {

TEST(GTasksRecords, NewRecordsHoldTodayAndTheirDeclaredDefaults) {
  // The clock is fixed and the zone is not UTC. Each new record's date must be that local day with
  // no time part.
  test::FixedClock clock;  // 2015-06-01 09:30:05 UTC
  test::ScopedTimeZone zone("Europe/Brussels");
  TGTaskListItems lists;
  TGTaskListItem* list = lists.Add();
  TGTaskItem* task = list->TaskItems()->Add();
  EXPECT_EQ(task->Due, EncodeDate(2015, 6, 1));
  EXPECT_EQ(task->Updated, EncodeDate(2015, 6, 1));
  EXPECT_EQ(task->Completed, EncodeDate(2015, 6, 1));
  EXPECT_EQ(list->Updated, EncodeDate(2015, 6, 1));
  EXPECT_FALSE(task->IsChild());
  // A task added through a list's TaskItems belongs to that list.
  EXPECT_EQ(task->GetTaskListItem(), list);
  test::ExpectDeclaredDefaultsHeld(*task);
  test::ExpectDeclaredDefaultsHeld(*list);
}

TEST(GTasksRecords, CopiesOfTasksAndTaskLists) {
  TGTaskListItems lists;
  TGTaskListItem* source = lists.Add();
  source->Id = "L1";
  source->Title = "Home";
  // Every field gets its own distinctive value, so a field the copy misses shows in the checks
  // below.
  source->Updated = 42000.5;
  source->NextPageToken = "p2";
  TGTaskItem* task = source->TaskItems()->Add();
  task->Id = "t";
  task->Title = "T";
  task->Updated = 1;
  task->Link = "l";
  task->Parent = "p";
  task->Position = "0001";
  task->Notes = "n";
  task->Status = "completed";
  task->Due = 2;
  task->Completed = 3;
  task->Deleted = true;
  task->Hidden = true;

  auto gtasks = MakeComponent<TWexGTasks>();
  gtasks->SetTaskLists(&lists);  // writing TaskLists with content copies it
  ASSERT_EQ(gtasks->TaskLists()->Count(), 1);
  const TGTaskListItem* copy = gtasks->TaskLists()->Items(0);
  EXPECT_EQ(copy->Id, "L1");
  EXPECT_EQ(copy->Title, "Home");
  EXPECT_EQ(copy->Updated, 42000.5);
  EXPECT_EQ(copy->NextPageToken, "p2");
  ASSERT_EQ(copy->TaskItems()->Count(), 1);
  const TGTaskItem* t = copy->TaskItems()->Items(0);
  // The copy is a new task object, and it belongs to the copied list rather than to the source.
  EXPECT_NE(t, task);
  EXPECT_EQ(t->GetTaskListItem(), copy);
  EXPECT_EQ(t->Id, "t");
  EXPECT_EQ(t->Title, "T");
  EXPECT_EQ(t->Updated, 1);
  EXPECT_EQ(t->Link, "l");
  EXPECT_EQ(t->Parent, "p");
  EXPECT_EQ(t->Position, "0001");
  EXPECT_EQ(t->Notes, "n");
  EXPECT_EQ(t->Status, "completed");
  EXPECT_EQ(t->Due, 2);
  EXPECT_EQ(t->Completed, 3);
  EXPECT_TRUE(t->Deleted);
  EXPECT_TRUE(t->Hidden);
  // The copied list belongs to the component whose TaskLists was written.
  EXPECT_EQ(copy->GTasks(), gtasks.get());
}

TEST(GTasksComponent, DefaultsAndScopes) {
  auto gtasks = MakeComponent<TWexGTasks>();
  EXPECT_EQ(gtasks->Version(), "1.0.0.3");
  EXPECT_EQ(gtasks->App()->Service, "Google Tasks");
  EXPECT_EQ(gtasks->App()->CallBackPort, 8888);
  // The four scopes come back in this order, joined by commas.
  EXPECT_EQ(gtasks->Scopes()->CommaText(),
            "https://www.googleapis.com/auth/userinfo.profile,"
            "https://www.googleapis.com/auth/userinfo.email,"
            "https://www.googleapis.com/auth/gmail.send,https://www.googleapis.com/auth/tasks");
}

}  // namespace
}  // namespace nephora::gtasks
