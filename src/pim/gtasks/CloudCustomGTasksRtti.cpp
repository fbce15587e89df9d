// Class registrations and published properties of the Google Tasks records and client.

#include "pim/gtasks/CloudCustomGTasks.h"
#include "platform/objects/Rtti.h"

namespace nephora::gtasks {
namespace {

// Publishes the task fields by name. Each TypeName or Default qualifies the property just before
// it, so Updated, Due and Completed are typed TDateTime, and Deleted and Hidden default to false.
// The registration runs when this namespace-scope constant is initialized at startup; the pointer
// itself is never read.
[[maybe_unused]] const TClass* const GTaskItemClass =
    RegisterClass<TGTaskItem, TCollectionItem>("CloudCustomGTasks.TGTaskItem")
        .Property("Id", &TGTaskItem::Id)
        .Property("Title", &TGTaskItem::Title)
        .Property("Updated", &TGTaskItem::Updated)
        .TypeName("TDateTime")
        .Property("Link", &TGTaskItem::Link)
        .Property("Parent", &TGTaskItem::Parent)
        .Property("Position", &TGTaskItem::Position)
        .Property("Notes", &TGTaskItem::Notes)
        .Property("Status", &TGTaskItem::Status)
        .Property("Due", &TGTaskItem::Due)
        .TypeName("TDateTime")
        .Property("Completed", &TGTaskItem::Completed)
        .TypeName("TDateTime")
        .Property("Deleted", &TGTaskItem::Deleted)
        .Default(false)
        .Property("Hidden", &TGTaskItem::Hidden)
        .Default(false);
// The collection classes publish nothing of their own; only the class and its base are registered.
[[maybe_unused]] const TClass* const GTaskItemsClass =
    RegisterClass<TGTaskItems, TCollection>("CloudCustomGTasks.TGTaskItems");

// TaskItems is published with SetTaskItems as its setter, so writes through the property go
// through that method.
[[maybe_unused]] const TClass* const GTaskListItemClass =
    RegisterClass<TGTaskListItem, TCollectionItem>("CloudCustomGTasks.TGTaskListItem")
        .Property("Id", &TGTaskListItem::Id)
        .Property("Title", &TGTaskListItem::Title)
        .Property("Updated", &TGTaskListItem::Updated)
        .TypeName("TDateTime")
        .Property("TaskItems", &TGTaskListItem::TaskItems, &TGTaskListItem::SetTaskItems);
[[maybe_unused]] const TClass* const GTaskListItemsClass =
    RegisterClass<TGTaskListItems, TCollection>("CloudCustomGTasks.TGTaskListItems");

[[maybe_unused]] const TClass* const WexCustomGTasksClass =
    RegisterClass<TWexCustomGTasks, TCloudGoogleWin>("CloudCustomGTasks.TWexCustomGTasks");

}  // namespace
}  // namespace nephora::gtasks
