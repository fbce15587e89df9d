// Class registrations of the headless controls, so that published properties of the
// components can refer to them.

#include "platform/Browser.h"
#include "platform/Forms.h"
#include "platform/Rtti.h"
#include "platform/TreeView.h"

namespace nephora {
namespace {

// Registers the control and image-list classes with the class registry during static
// initialisation, each under its name and with its parent class, so published properties typed as
// these classes can be resolved by name. The variables exist only to run the registrations.
[[maybe_unused]] const TClass* const ControlClass = RegisterClass<TControl, TComponent>("TControl");
[[maybe_unused]] const TClass* const WinControlClass =
    RegisterClass<TWinControl, TControl>("TWinControl");
// The form, button, web browser and tree view all register TWinControl as their parent.
[[maybe_unused]] const TClass* const FormClass = RegisterClass<TForm, TWinControl>("TForm");
[[maybe_unused]] const TClass* const ButtonClass = RegisterClass<TButton, TWinControl>("TButton");
[[maybe_unused]] const TClass* const WebBrowserClass =
    RegisterClass<TWebBrowser, TWinControl>("TWebBrowser");
[[maybe_unused]] const TClass* const TreeViewClass =
    RegisterClass<TTreeView, TWinControl>("TTreeView");
[[maybe_unused]] const TClass* const CustomImageListClass =
    RegisterClass<TCustomImageList, TComponent>("TCustomImageList");
[[maybe_unused]] const TClass* const ImageListClass =
    RegisterClass<TImageList, TCustomImageList>("TImageList");

}  // namespace
}  // namespace nephora
