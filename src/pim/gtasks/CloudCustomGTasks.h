#pragma once
// The Google Tasks client over the Tasks API version 1: the user's task lists page by page,
// creating, renaming and deleting a list, the tasks of a list page by page (all, filtered by
// dates or by what is shown), and creating, updating and deleting tasks. Signs in through the
// Google account base. The operations on tasks are methods of the task list, which reaches
// the component through the collection that holds it.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/accounts/CloudGoogleWin.h"
#include "platform/objects/Classes.h"
#include "platform/values/DateUtils.h"

namespace nephora {
class TJSONObject;
struct TPagePosition;
class TRpcClient;
struct TRpcReply;
}  // namespace nephora

namespace nephora::gtasks {

class TGTaskListItem;
class TWexCustomGTasks;

/// The service's error rule: a reply is an error unless its status is 2xx and it is a JSON
/// object without an "error" member.
bool IsGTasksError(const TRpcReply& Reply);

/// One task. Due, Updated and Completed hold today's date at creation; a Due of 0 means no
/// due date (nothing is sent, and a task read without "due" gets 0).
class TGTaskItem : public TCollectionItem {
 public:
  TGTaskItem();
  std::string ClassName() const override { return "TGTaskItem"; }

  std::string Id;
  std::string Title;
  TDateTime Updated = 0;
  /// Held for the application; never sent or filled.
  std::string Link;
  /// The parent task's identifier; AddTaskToList sends it as "parent".
  std::string Parent;
  std::string Position;
  std::string Notes;
  /// The service's status text, unchanged ("needsAction", "completed").
  std::string Status;
  TDateTime Due = 0;
  TDateTime Completed = 0;
  bool Deleted = false;
  bool Hidden = false;

  /// True when Parent is set.
  bool IsChild() const noexcept { return !Parent.empty(); }
  /// Copies the twelve properties from another TGTaskItem; other sources are ignored.
  void Assign(const TPersistent* Source) override;

  /// The list whose TaskItems holds this task; raises EInvalidCast when none does.
  TGTaskListItem* GetTaskListItem() const;
};

/// The tasks of a list, which owns the collection.
class TGTaskItems : public TCollectionOf<TGTaskItem> {
 public:
  using TCollectionOf::TCollectionOf;
  std::string ClassName() const override { return "TGTaskItems"; }

  /// The first task whose Id equals Id exactly; nullptr when none.
  TGTaskItem* FindById(std::string_view Id) const;
  /// FindById(Item->Parent).
  TGTaskItem* FindParent(const TGTaskItem* Item) const;
};

/// One task list. Owns its TaskItems. The task operations address the task's own list,
/// which need not be the list whose method is called.
class TGTaskListItem : public TCollectionItem {
 public:
  TGTaskListItem();
  ~TGTaskListItem() override;
  std::string ClassName() const override { return "TGTaskListItem"; }

  std::string Id;
  std::string Title;
  TDateTime Updated = 0;
  TGTaskItems* TaskItems() const noexcept { return FTaskItems.get(); }
  /// Copies Value's tasks into the list's own collection.
  void SetTaskItems(const TGTaskItems* Value);
  /// The next-page token of the last tasks listing; empty when there is no further page.
  std::string NextPageToken;

  /// Copies Id, Title, Updated, NextPageToken and copies of the tasks from another
  /// TGTaskListItem; other sources are ignored.
  void Assign(const TPersistent* Source) override;

  /// Refills TaskItems with the first page of the list's tasks. A page refused, cut short,
  /// that is not a page of tasks (its "kind" not "tasks#tasks", "items" no array; an empty
  /// page leaves "items" out) or naming a next page this listing followed before raises
  /// (EListingError, or the transport error), as does a task that is no object
  /// (EConvertError); TaskItems and NextPageToken then stay as they were. So do the forms
  /// below.
  void GetTaskItems(int MaxResults);
  /// The same, filtered by the dates: a date of 0 sends no filter.
  void GetTaskItems(TDateTime CompletedMin, TDateTime CompletedMax, TDateTime DueMin,
                    TDateTime DueMax, TDateTime UpdatedMin, int MaxResults);
  /// The same, with what the listing shows.
  void GetTaskItems(bool ShowCompleted, bool ShowDeleted, bool ShowHidden, int MaxResults);
  /// Appends the next page of tasks to TaskItems; raises as GetTaskItems does.
  void GetNextTaskItems();
  bool HasNextPage() const noexcept { return !NextPageToken.empty(); }
  /// Creates TaskItem (already in a list's TaskItems) on the service, under its Parent when
  /// set; the new identifier is read back. An error reply leaves Id as it was; the result
  /// tells whether the service accepted.
  bool AddTaskToList(TGTaskItem* TaskItem);
  /// Writes TaskItem back; true for an accepted reply.
  bool UpdateTask(TGTaskItem* TaskItem);
  /// Deletes TaskItem on the service; on a 2xx reply it is removed from its list and freed
  /// (the pointer is then dangling). True when the service deleted it.
  bool DeleteTask(TGTaskItem* TaskItem);

  /// The component whose TaskLists holds this list; raises EInvalidCast when none does.
  TWexCustomGTasks* GTasks() const;

 private:
  friend class TWexCustomGTasks;
  /// Reads the page of tasks at Url (a first page), or with Append the page NextPageToken
  /// names (Url then the list's tasks address), whole or not at all.
  void ReadTasks(const std::string& Url, bool Append);

  std::unique_ptr<TGTaskItems> FTaskItems;
  /// Where the tasks listing stands: the next page's token and the tokens followed.
  std::unique_ptr<TPagePosition> FPosition;
};

/// The task lists; owned by the component.
class TGTaskListItems : public TCollectionOf<TGTaskListItem> {
 public:
  using TCollectionOf::TCollectionOf;
  std::string ClassName() const override { return "TGTaskListItems"; }
};

/// The Google Tasks client. Owns TaskLists and, through them, every task it read; the
/// caller frees none. Every address carries the application key as "key" and every request
/// the access token as a bearer token. Main thread only.
class TWexCustomGTasks : public TCloudGoogleWin {
 public:
  explicit TWexCustomGTasks(TComponent* AOwner);
  ~TWexCustomGTasks() override;
  std::string ClassName() const override { return "TWexCustomGTasks"; }

  TGTaskListItems* TaskLists() const noexcept { return FTaskLists.get(); }
  /// Copies Value's lists (and their tasks) into TaskLists.
  void SetTaskLists(const TGTaskListItems* Value);

  /// True when the first task list of the user can be read (TaskLists then holds it); false
  /// when the service refuses the listing or answers something else.
  bool TestTokens() override;

  /// Refills TaskLists with the first page of the user's task lists. A page refused, cut
  /// short, that is not a page of task lists (its "kind" not "tasks#taskLists", "items" no
  /// array) or naming a next page this listing followed before raises (EListingError, or
  /// the transport error), as does a list that is no object (EConvertError); TaskLists and
  /// the next-page token then stay as they were.
  void GetTaskListItems(int MaxResults);
  /// Appends the next page of task lists; returns TaskLists. Raises as GetTaskListItems.
  TGTaskListItems* GetNextTaskListItems();
  bool HasNextPage() const noexcept;
  /// Creates a task list named TaskListName and adds it to TaskLists with what the service
  /// answered; nullptr, and nothing added, when the service refused.
  TGTaskListItem* AddTaskList(const std::string& TaskListName);
  /// Renames TaskListItem on the service; true for an accepted reply.
  bool UpdateTaskList(TGTaskListItem* TaskListItem);
  /// Deletes TaskListItem on the service; it stays in TaskLists. True for a 2xx reply.
  bool DeleteTaskList(TGTaskListItem* TaskListItem);

 protected:
  void AfterConstruction() override;
  std::uint32_t GetVersionNr() const override;

  /// The task resource of Task, one member per line; "id" only with WithId, "due" only when
  /// Due is set and "status" only when Status is.
  static std::string GetFullTaskData(const TGTaskItem* Task, bool WithId);
  /// Reads a task resource into Task.
  static void ReadTask(const TJSONObject* Object, TGTaskItem* Task);

 private:
  friend class TGTaskListItem;
  TRpcClient Rpc(bool JsonType = true);
  /// "?key=" and the application key.
  std::string KeyQuery() const;
  /// Reads the page of task lists at Url (a first page), or with Append the page after the
  /// last one read (Url then the lists' address), whole or not at all.
  void ReadTaskLists(const std::string& Url, bool Append);

  std::string FAPIBase;
  std::unique_ptr<TGTaskListItems> FTaskLists;
  /// Where the task lists listing stands: the next page's token and the tokens followed.
  std::unique_ptr<TPagePosition> FPosition;
};

}  // namespace nephora::gtasks
