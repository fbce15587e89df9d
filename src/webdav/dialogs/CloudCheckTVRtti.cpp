// Class registration and published properties of the check tree view (not on the palette:
// forms make it from their stored description).

#include "platform/objects/Rtti.h"
#include "webdav/dialogs/CloudCheckTV.h"

namespace nephora::webdav {
namespace {

[[maybe_unused]] const TTypeInfo* const CheckHierarchyType =
    RegisterEnum<TCheckHierarchy>("TCheckHierarchy", {"chCheckParent", "chCheckChilds"});

[[maybe_unused]] const TClass* const CheckTreeViewClass =
    RegisterClass<TCheckTreeView, TTreeView>("TCheckTreeView")
        .Property("CheckHierarchy", &TCheckTreeView::CheckHierarchy)
        .Property("CheckBoxes", &TCheckTreeView::CheckBoxes, &TCheckTreeView::SetCheckBoxes)
        .Default(true)
        .Property("OnNodeCheckedChanged", &TCheckTreeView::OnNodeCheckedChanged);

}  // namespace
}  // namespace nephora::webdav
