/*
 * Implements the Google Tasks client: task lists and their tasks are read page by page into
 * collections, and created, renamed, updated and deleted over the Tasks API. Each listing is
 * driven by ReadPageWhole with its own TPagePosition, one on the component for lists and one on
 * each list for its tasks, and each page is fetched by ReadGTaskPage, which sends the request,
 * checks the page and hands every item to a reader. Task operations run on the list that holds the
 * task and reach the component through the collection owner, whose Rpc and KeyQuery build every
 * request. ReadTask and GetFullTaskData convert between a task resource and a TGTaskItem, and
 * request bodies are laid out by kGTasksLayout.
 */
#include "pim/gtasks/CloudCustomGTasks.h"

#include <functional>
#include <string_view>

#include "core/accounts/CloudCustomGoogle.h"
#include "core/base/CloudJSON.h"
#include "core/convert/CloudDates.h"
#include "core/convert/CloudEncoders.h"
#include "core/rpc/CloudRpc.h"
#include "platform/markup/Json.h"
#include "platform/objects/Cast.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/SysUtils.h"

namespace nephora::gtasks {

namespace {

// Set as the application record's DevURL in AfterConstruction.
constexpr const char* kGTasksDevURL = "https://console.developers.google.com";
// Both paths are appended to FAPIBase: this one addresses the user's task lists, and the next one
// is the prefix that a list identifier and "/tasks" follow.
constexpr const char* kTaskListsPath = "/tasks/v1/users/@me/lists";
constexpr const char* kListsPath = "/tasks/v1/lists/";

// Bodies: an opening brace and CR LF, each member on its own line after four blanks, a comma
// and CR LF between members, CR LF and the closing brace.
constexpr TJSONLayout kGTasksLayout{"{\r\n", "\r\n}", "    ", ",\r\n", ": ", "{}", ", "};

// A time stamp of the service read by its fixed positions; one that is not a date gives 0
// rather than ending the whole listing.
TDateTime GTaskStamp(const TJSONObject* O, std::string_view Name) {
  try {
    return IsoToDateTime(GetJSONText(O, Name));
  } catch (const EConvertError&) {
    // For "due" this means a malformed stamp reads the same as no due date.
    return 0;
  }
}

// The show flags go into the query as the lowercase words the service takes.
const char* GTaskBool(bool Value) {
  return Value ? "true" : "false";
}

// One page of a listing of Kind that the caller pages: the page at Url, or the one Next
// names, sent; each of its items (every element checked first) handed to Read. Answers the
// page's next-page token. A page refused, cut short or that is not the listing's raises.
std::string ReadGTaskPage(const TRpcClient& Rpc, const std::string& Url, const std::string& Next,
                          std::string_view Kind, std::string_view What,
                          const std::function<void(const TJSONObject& Item)>& Read) {
  const TRpcReply page = SendListingItem(Rpc, GooglePageRequest(Url, Next));
  for (const TJSONObject* item : GoogleListingObjects(page, Kind, What)) Read(*item);
  return GetJSONText(page.Object(), "nextPageToken");
}

}  // namespace

// Rpc hands this rule to GoogleRpc, so every reply the component judges with IsError uses it.
bool IsGTasksError(const TRpcReply& Reply) {
  return IsGoogleError(Reply);
}

// --- Tasks ------------------------------------------------------------------------------------

TGTaskItem::TGTaskItem() : Updated(Date()), Due(Updated), Completed(Updated) {}

void TGTaskItem::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const TGTaskItem*>(Source);
  // A source that is not a task, or the task itself, returns without raising and copies nothing.
  if (src == nullptr || src == this) return;
  Id = src->Id;
  Title = src->Title;
  Updated = src->Updated;
  Link = src->Link;
  Parent = src->Parent;
  Position = src->Position;
  Notes = src->Notes;
  Status = src->Status;
  Due = src->Due;
  Completed = src->Completed;
  Deleted = src->Deleted;
  Hidden = src->Hidden;
}

// The task operations of TGTaskListItem take the list, and through it the component, from here
// rather than from the object they are called on.
TGTaskListItem* TGTaskItem::GetTaskListItem() const {
  return CollectionOwnerAs<TGTaskListItem, TGTaskItems>(this);
}

// Ids are compared exactly; when ids are duplicated, only the first matching task is ever found.
TGTaskItem* TGTaskItems::FindById(std::string_view Id) const {
  return FindItemBy(*this, &TGTaskItem::Id, Id);
}

// Item must not be null. A top-level task with an empty Parent is looked up with an empty Id, so
// check IsChild first when only real parents matter.
TGTaskItem* TGTaskItems::FindParent(const TGTaskItem* Item) const {
  return FindById(Item->Parent);
}

// --- Task lists -------------------------------------------------------------------------------

TGTaskListItem::TGTaskListItem()
    : Updated(Date()),
      FTaskItems(std::make_unique<TGTaskItems>(this)),
      FPosition(std::make_unique<TPagePosition>()) {}

// Defined here, where TPagePosition is complete, because the unique_ptr member needs the full type
// to delete it.
TGTaskListItem::~TGTaskListItem() = default;

// The tasks are copied into the existing collection, so a TaskItems pointer handed out earlier
// stays valid.
void TGTaskListItem::SetTaskItems(const TGTaskItems* Value) {
  FTaskItems->Assign(Value);
}

// FPosition is not copied, so the copy's GetNextTaskItems follows the copied token with the trail
// of followed tokens that its own position holds.
void TGTaskListItem::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const TGTaskListItem*>(Source);
  if (src == nullptr || src == this) return;
  Id = src->Id;
  Title = src->Title;
  Updated = src->Updated;
  NextPageToken = src->NextPageToken;
  FTaskItems->Assign(src->FTaskItems.get());
}

TWexCustomGTasks* TGTaskListItem::GTasks() const {
  return CollectionOwnerAs<TWexCustomGTasks, TGTaskListItems>(this);
}

void TGTaskListItem::ReadTasks(const std::string& Url, bool Append) {
  TWexCustomGTasks* tasks = GTasks();
  // Without the list's identifier the address would name no list: nothing is sent.
  if (Id.empty()) {
    if (!Append) FTaskItems->Clear();
    // Dropping the token makes HasNextPage false, so GetNextTaskItems sends nothing for this list.
    NextPageToken.clear();
    return;
  }
  // The next page goes on from the position of the page before; NextPageToken, which the
  // application may set, names it.
  TPagePosition from;
  if (Append) from = TPagePosition{NextPageToken, FPosition->Trail};
  // Each call of the lambda fetches one page of kind "tasks#tasks" and reads every task into a new
  // item of FTaskItems. lfRefill replaces the old tasks and lfAppend keeps them.
  ReadPageWhole(*tasks, *FTaskItems, Append ? lfAppend : lfRefill, *FPosition, std::move(from),
                [&](const std::string& Next) {
                  return ReadGTaskPage(tasks->Rpc(), Url, Next, "tasks#tasks", "Tasks",
                                       [&](const TJSONObject& Task) {
                                         TWexCustomGTasks::ReadTask(&Task, FTaskItems->Add());
                                       });
                });
  // This line is reached only when the read did not raise, so a failed read leaves the earlier
  // token in place.
  NextPageToken = FPosition->Next;
}

void TGTaskListItem::GetTaskItems(int MaxResults) {
  const TWexCustomGTasks* tasks = GTasks();
  // For example, list id "abc" and 20 give "/tasks/v1/lists/abc/tasks?key=<key>&maxResults=20".
  // The id is URL-encoded so that reserved characters cannot break the path.
  ReadTasks(kListsPath + URLEncode(Id) + "/tasks" + tasks->KeyQuery() +
                "&maxResults=" + IntToStr(MaxResults),
            false);
}

void TGTaskListItem::GetTaskItems(TDateTime CompletedMin, TDateTime CompletedMax, TDateTime DueMin,
                                  TDateTime DueMax, TDateTime UpdatedMin, int MaxResults) {
  const TWexCustomGTasks* tasks = GTasks();
  std::string url = kListsPath + URLEncode(Id) + "/tasks" + tasks->KeyQuery();
  // A zero date is no filter: sent, it would shut out every task.
  const std::pair<const char*, TDateTime> filters[] = {{"&completedMin=", CompletedMin},
                                                       {"&completedMax=", CompletedMax},
                                                       {"&dueMin=", DueMin},
                                                       {"&dueMax=", DueMax},
                                                       {"&updatedMin=", UpdatedMin}};
  // Filters are added in the fixed order completedMin, completedMax, dueMin, dueMax, updatedMin.
  // For example, only DueMin set adds just "&dueMin=" and the encoded ISO stamp.
  for (const auto& [name, value] : filters)
    if (value != 0) url += name + URLEncode(DateTimeToIsoDelimited(value));
  ReadTasks(url + "&maxResults=" + IntToStr(MaxResults), false);
}

void TGTaskListItem::GetTaskItems(bool ShowCompleted, bool ShowDeleted, bool ShowHidden,
                                  int MaxResults) {
  const TWexCustomGTasks* tasks = GTasks();
  // Every flag is sent explicitly. For example, (true, false, false, 50) ends the address with
  // "&showCompleted=true&showDeleted=false&showHidden=false&maxResults=50".
  ReadTasks(kListsPath + URLEncode(Id) + "/tasks" + tasks->KeyQuery() + "&showCompleted=" +
                GTaskBool(ShowCompleted) + "&showDeleted=" + GTaskBool(ShowDeleted) +
                "&showHidden=" + GTaskBool(ShowHidden) + "&maxResults=" + IntToStr(MaxResults),
            false);
}

void TGTaskListItem::GetNextTaskItems() {
  // GTasks runs before the token check, so a list held by no component raises even when there is
  // no next page.
  const TWexCustomGTasks* tasks = GTasks();
  if (NextPageToken.empty()) return;
  // The address carries neither maxResults nor the filters of the first read; ReadTasks adds only
  // the token.
  ReadTasks(kListsPath + URLEncode(Id) + "/tasks" + tasks->KeyQuery(), true);
}

// A task or list without its identifier would send to the collection's address: nothing is
// sent then.
bool TGTaskListItem::AddTaskToList(TGTaskItem* TaskItem) {
  const TGTaskListItem* list = TaskItem != nullptr ? TaskItem->GetTaskListItem() : nullptr;
  if (list == nullptr) return false;
  TWexCustomGTasks* tasks = list->GTasks();
  if (list->Id.empty()) return false;
  std::string url = kListsPath + URLEncode(list->Id) + "/tasks" + tasks->KeyQuery();
  // A child task is created under its parent through the "parent" query parameter; the body itself
  // holds no parent.
  if (!TaskItem->Parent.empty()) url += "&parent=" + URLEncode(TaskItem->Parent);
  const std::unique_ptr<TJSONObject> reply =
      tasks->Rpc().Call("POST", url, TWexCustomGTasks::GetFullTaskData(TaskItem, false));
  if (reply == nullptr) return false;
  // Only an accepted reply sets Id, and from then on UpdateTask and DeleteTask can address the
  // task.
  TaskItem->Id = GetJSONText(reply.get(), "id");
  return true;
}

bool TGTaskListItem::UpdateTask(TGTaskItem* TaskItem) {
  const TGTaskListItem* list = TaskItem != nullptr ? TaskItem->GetTaskListItem() : nullptr;
  if (list == nullptr) return false;
  TWexCustomGTasks* tasks = list->GTasks();
  if (list->Id.empty() || TaskItem->Id.empty()) return false;
  // The same client sends the PUT and judges its reply by IsGTasksError.
  const TRpcClient rpc = tasks->Rpc();
  return !rpc.IsError(rpc.Send(
      "PUT",
      kListsPath + URLEncode(list->Id) + "/tasks/" + URLEncode(TaskItem->Id) + tasks->KeyQuery(),
      TWexCustomGTasks::GetFullTaskData(TaskItem, true)));
}

bool TGTaskListItem::DeleteTask(TGTaskItem* TaskItem) {
  const TGTaskListItem* list = TaskItem != nullptr ? TaskItem->GetTaskListItem() : nullptr;
  if (list == nullptr) return false;
  TWexCustomGTasks* tasks = list->GTasks();
  if (list->Id.empty() || TaskItem->Id.empty()) return false;
  // Rpc(false) is used because the DELETE has no body. The result is judged by Success rather than
  // by the error rule, which would refuse a 2xx reply that is not a JSON object, such as an empty
  // body.
  const bool deleted = tasks->Rpc(false)
                           .Send("DELETE", kListsPath + URLEncode(list->Id) + "/tasks/" +
                                               URLEncode(TaskItem->Id) + tasks->KeyQuery())
                           .Success();
  // Only a task the service deleted leaves the list: a refused one is still there.
  if (deleted) delete TaskItem;
  return deleted;
}

// --- The component ----------------------------------------------------------------------------

TWexCustomGTasks::TWexCustomGTasks(TComponent* AOwner)
    : TCloudGoogleWin(AOwner),
      FAPIBase(std::string("https://") + kGoogleAPIHost),
      FTaskLists(std::make_unique<TGTaskListItems>(this)),
      FPosition(std::make_unique<TPagePosition>()) {}

TWexCustomGTasks::~TWexCustomGTasks() = default;

void TWexCustomGTasks::AfterConstruction() {
  TCloudGoogleWin::AfterConstruction();
  Scopes()->Add(std::string("https://") + kGoogleAPIHost + "/auth/tasks");
  App()->Service = "Google Tasks";
  App()->DevURL = kGTasksDevURL;
}

std::uint32_t TWexCustomGTasks::GetVersionNr() const {
  return MakeLong(MakeWord(3, 0), MakeWord(0, 1));
}

void TWexCustomGTasks::SetTaskLists(const TGTaskListItems* Value) {
  // The lists are copied into the existing collection, so the TaskLists pointer stays valid.
  FTaskLists->Assign(Value);
}

TRpcClient TWexCustomGTasks::Rpc(bool JsonType) {
  // JsonType defaults to true in the declaration; only DeleteTask passes false.
  return GoogleRpc(IsGTasksError, FAPIBase, JsonType);
}

std::string TWexCustomGTasks::KeyQuery() const {
  // The key query begins with "?", so every address appends its other parameters with "&".
  return "?key=" + URLEncode(App()->Key());
}

std::string TWexCustomGTasks::GetFullTaskData(const TGTaskItem* Task, bool WithId) {
  // For example, a task titled "Buy milk" with Due 0, an empty Status and WithId false gives a
  // body with only "title" and "notes". Notes is always sent, even when empty.
  TJSONBody body;
  if (WithId) body.Add("id", Task->Id);
  body.Add("title", Task->Title);
  // A task without a due date keeps none on the service; an empty status is no status.
  if (Task->Due != 0) body.Add("due", DateTimeToIsoDelimited(Task->Due));
  if (!Task->Status.empty()) body.Add("status", Task->Status);
  body.Add("notes", Task->Notes);
  return body.Text(kGTasksLayout);
}

void TWexCustomGTasks::ReadTask(const TJSONObject* Object, TGTaskItem* Task) {
  // Only seven fields are read. Link, Position, Completed, Deleted and Hidden keep what they held;
  // on an item new from Add, that is the constructor's values, so Completed is today's date.
  Task->Id = GetJSONText(Object, "id");
  Task->Title = GetJSONText(Object, "title");
  Task->Status = GetJSONText(Object, "status");
  Task->Parent = GetJSONText(Object, "parent");
  Task->Notes = GetJSONText(Object, "notes");
  Task->Due = Object->GetValue("due") != nullptr ? GTaskStamp(Object, "due") : 0;
  Task->Updated = GTaskStamp(Object, "updated");
}

void TWexCustomGTasks::ReadTaskLists(const std::string& Url, bool Append) {
  // A refill starts from an empty position, which forgets the tokens earlier listings followed; an
  // append continues from the component's FPosition.
  const TPagePosition from = Append ? *FPosition : TPagePosition();
  ReadPageWhole(*this, *FTaskLists, Append ? lfAppend : lfRefill, *FPosition, from,
                [&](const std::string& Next) {
                  return ReadGTaskPage(Rpc(), Url, Next, "tasks#taskLists", "Task lists",
                                       [&](const TJSONObject& Item) {
                                         // Each list is made with its id, title and update stamp
                                         // only; its TaskItems stay empty until one of the
                                         // GetTaskItems methods runs.
                                         TGTaskListItem* list = FTaskLists->Add();
                                         list->Id = GetJSONText(&Item, "id");
                                         list->Title = GetJSONText(&Item, "title");
                                         list->Updated = GTaskStamp(&Item, "updated");
                                       });
                });
}

void TWexCustomGTasks::GetTaskListItems(int MaxResults) {
  // For example, 100 gives "/tasks/v1/users/@me/lists?key=<key>&maxResults=100".
  ReadTaskLists(kTaskListsPath + KeyQuery() + "&maxResults=" + IntToStr(MaxResults), false);
}

TGTaskListItems* TWexCustomGTasks::GetNextTaskListItems() {
  // Without a next-page token, nothing is sent and TaskLists is returned as it stands.
  if (HasNextPage()) ReadTaskLists(kTaskListsPath + KeyQuery(), true);
  return FTaskLists.get();
}

bool TWexCustomGTasks::HasNextPage() const noexcept {
  return !FPosition->Next.empty();
}

bool TWexCustomGTasks::TestTokens() {
  try {
    // This refills TaskLists with at most one list. Listing and conversion errors turn into false,
    // while any other exception, such as a transport error, leaves this method. A user with no
    // task lists gives false even with valid tokens.
    GetTaskListItems(1);
  } catch (const EListingError&) {
    return false;
  } catch (const EConvertError&) {
    return false;
  }
  return FTaskLists->Count() > 0;
}

TGTaskListItem* TWexCustomGTasks::AddTaskList(const std::string& TaskListName) {
  const std::unique_ptr<TJSONObject> reply =
      Rpc().Call("POST", kTaskListsPath + std::string("/") + KeyQuery(),
                 TJSONBody().Add("title", TaskListName).Text(kGTasksLayout));
  if (reply == nullptr) return nullptr;
  // The list is added only after an accepted reply, and its title is the one the service answered,
  // not TaskListName.
  TGTaskListItem* list = FTaskLists->Add();
  list->Id = GetJSONText(reply.get(), "id");
  list->Title = GetJSONText(reply.get(), "title");
  list->Updated = GTaskStamp(reply.get(), "updated");
  return list;
}

bool TWexCustomGTasks::UpdateTaskList(TGTaskListItem* TaskListItem) {
  // A list never created on the service has no Id, so nothing is sent for it.
  if (TaskListItem == nullptr || TaskListItem->Id.empty()) return false;
  const TRpcClient rpc = Rpc();
  return !rpc.IsError(rpc.Send("PUT",
                               kTaskListsPath + ("/" + URLEncode(TaskListItem->Id)) + KeyQuery(),
                               TJSONBody()
                                   .Add("id", TaskListItem->Id)
                                   .Add("title", TaskListItem->Title)
                                   .Text(kGTasksLayout)));
}

bool TWexCustomGTasks::DeleteTaskList(TGTaskListItem* TaskListItem) {
  if (TaskListItem == nullptr || TaskListItem->Id.empty()) return false;
  // Unlike DeleteTask, this uses the JSON client, but the outcome is still only the 2xx status.
  // The caller must remove the list from TaskLists.
  return Rpc()
      .Send("DELETE", kTaskListsPath + ("/" + URLEncode(TaskListItem->Id)) + KeyQuery())
      .Success();
}

}  // namespace nephora::gtasks
