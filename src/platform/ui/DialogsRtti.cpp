// Class registrations of the file dialogs and the names of the dialog enumerations.

#include "platform/ui/Dialogs.h"
#include "platform/objects/Rtti.h"

namespace nephora {
namespace {

// The names must follow declaration order, because DialogEnumName and DialogSetText index them by
// ordinal.
[[maybe_unused]] const TTypeInfo* const MsgDlgTypeType = RegisterEnum<TMsgDlgType>(
    "TMsgDlgType", {"mtWarning", "mtError", "mtInformation", "mtConfirmation", "mtCustom"});
[[maybe_unused]] const TTypeInfo* const MsgDlgBtnType = RegisterEnum<TMsgDlgBtn>(
    "TMsgDlgBtn", {"mbYes", "mbNo", "mbOK", "mbCancel", "mbAbort", "mbRetry", "mbIgnore", "mbAll",
                   "mbNoToAll", "mbYesToAll", "mbHelp", "mbClose"});
// Lets DialogSetText print a request's Options, and RequestText log them.
[[maybe_unused]] const TTypeInfo* const OpenOptionType = RegisterEnum<TOpenOption>(
    "TOpenOption", {"ofReadOnly", "ofOverwritePrompt", "ofHideReadOnly", "ofNoChangeDir",
                    "ofPathMustExist", "ofFileMustExist", "ofCreatePrompt", "ofEnableSizing",
                    "ofForceShowHidden"});

// Default(1) comes right after FilterIndex and matches its in-class initializer of 1.
[[maybe_unused]] const TClass* const OpenDialogClass =
    RegisterClass<TOpenDialog, TComponent>("TOpenDialog")
        .Property("FileName", &TOpenDialog::FileName)
        .Property("Filter", &TOpenDialog::Filter)
        .Property("FilterIndex", &TOpenDialog::FilterIndex)
        .Default(1)
        .Property("InitialDir", &TOpenDialog::InitialDir)
        .Property("Options", &TOpenDialog::Options)
        .Property("Title", &TOpenDialog::Title);
// Both subclasses are registered with TOpenDialog as their parent and add no properties of their
// own.
[[maybe_unused]] const TClass* const SaveDialogClass =
    RegisterClass<TSaveDialog, TOpenDialog>("TSaveDialog");
[[maybe_unused]] const TClass* const OpenPictureDialogClass =
    RegisterClass<TOpenPictureDialog, TOpenDialog>("TOpenPictureDialog");

}  // namespace
}  // namespace nephora
