// Class registration of the users-and-folders dialog and its published handlers.

#include "platform/objects/Rtti.h"
#include "webdav/dialogs/CloudWebDavFoldersList.h"

namespace nephora::webdav {
namespace {

[[maybe_unused]] const TClass* const FoldersListFormClass =
    RegisterClass<TWebDavFoldersListFrm, TForm>("TWebDavFoldersListFrm")
        .Method("Button1Click", &TWebDavFoldersListFrm::Button1Click)
        .Method("Button2Click", &TWebDavFoldersListFrm::Button2Click)
        .Method("Button3Click", &TWebDavFoldersListFrm::Button3Click)
        .Method("ListTreeNodeCheckChanged", &TWebDavFoldersListFrm::ListTreeNodeCheckChanged);

}  // namespace
}  // namespace nephora::webdav
