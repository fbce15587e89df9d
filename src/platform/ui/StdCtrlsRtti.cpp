// Class registration of the edit, label, list box and hint window.

#include "platform/ui/ComboBox.h"
#include "platform/objects/Rtti.h"
#include "platform/ui/HintWindow.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/Spin.h"
#include "platform/ui/StdCtrls.h"

namespace nephora {
namespace {

// Each registration gives the class's name and parent class, so the registry can resolve the class
// by name and knows its hierarchy; the constants are only there so the registration runs during
// static initialization.
[[maybe_unused]] const TClass* const InputControlClass =
    RegisterClass<TInputControl, TWinControl>("TInputControl");
[[maybe_unused]] const TClass* const CustomEditClass =
    RegisterClass<TCustomEdit, TInputControl>("TCustomEdit");
[[maybe_unused]] const TClass* const EditClass = RegisterClass<TEdit, TCustomEdit>("TEdit");
// Each Default applies to the property just before it in the chain; Value has a getter and a
// setter, so a streamed value is written through SetValue rather than directly.
[[maybe_unused]] const TClass* const SpinEditClass =
    RegisterClass<TSpinEdit, TCustomEdit>("TSpinEdit")
        .Property("Increment", &TSpinEdit::Increment)
        .Default(1)
        .Property("MaxValue", &TSpinEdit::MaxValue)
        .Default(0)
        .Property("MinValue", &TSpinEdit::MinValue)
        .Default(0)
        .Property("Value", &TSpinEdit::Value, &TSpinEdit::SetValue);
// The names follow the order of the enumerators. This enum is defined before ComboBoxClass in this
// file, so it is registered before the Style property that uses it.
[[maybe_unused]] const TTypeInfo* const ComboBoxStyleType = RegisterEnum<TComboBoxStyle>(
    "TComboBoxStyle", {"csDropDown", "csSimple", "csDropDownList"});
// The combo box is registered as an edit descendant; ItemIndex and Items are written through their
// setters, Style and DropDownCount directly.
[[maybe_unused]] const TClass* const ComboBoxClass =
    RegisterClass<TComboBox, TCustomEdit>("TComboBox")
        .Property("DropDownCount", &TComboBox::DropDownCount)
        .Default(8)
        .Property("ItemIndex", &TComboBox::ItemIndex, &TComboBox::SetItemIndex)
        .Property("Items", &TComboBox::Items, &TComboBox::SetItems)
        .Property("Style", &TComboBox::Style)
        .Default(csDropDown);
[[maybe_unused]] const TClass* const GroupBoxClass =
    RegisterClass<TGroupBox, TWinControl>("TGroupBox").Property("Caption", &TGroupBox::Caption);
// The label is registered without published properties here, under the graphic control rather than
// the input control.
[[maybe_unused]] const TClass* const LabelClass = RegisterClass<TLabel, TGraphicControl>("TLabel");
[[maybe_unused]] const TClass* const ListBoxClass =
    RegisterClass<TListBox, TInputControl>("TListBox");
// The hint window is registered as a form descendant.
[[maybe_unused]] const TClass* const HintWindowClass =
    RegisterClass<THintWindow, TForm>("THintWindow");

}  // namespace
}  // namespace nephora
