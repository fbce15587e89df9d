// Class registration and published properties of the tree-view adapter.

#include "platform/objects/Rtti.h"
#include "storage/treeview/CloudTreeViewAdapter.h"

namespace nephora::treeview {
namespace {

// The names follow the declaration order of TCloudAdapterInitMethod (cmRoot, cmDrive, cmFolder),
// the order the enum's values take.
[[maybe_unused]] const TTypeInfo* const InitMethodType = RegisterEnum<TCloudAdapterInitMethod>(
    "TCloudAdapterInitMethod", {"cmRoot", "cmDrive", "cmFolder"});

// TreeView and CloudStorage are set through their setters, so free-notification and handler or
// adapter registration happen. InitMethod is a plain field, and its Default cmRoot matches the
// field's initializer.
[[maybe_unused]] const TClass* const TreeViewAdapterClass =
    RegisterClass<TCloudTreeViewAdapter, TComponent>("TCloudTreeViewAdapter")
        .Property("TreeView", &TCloudTreeViewAdapter::TreeView, &TCloudTreeViewAdapter::SetTreeView)
        .Property("CloudStorage", &TCloudTreeViewAdapter::CloudStorage,
                  &TCloudTreeViewAdapter::SetCloudStorage)
        .Property("InitMethod", &TCloudTreeViewAdapter::InitMethod)
        .Default(cmRoot);

}  // namespace
}  // namespace nephora::treeview
