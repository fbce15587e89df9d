// Class registrations of the headless controls, so that published properties of the
// components can refer to them and form files can store them.

#include "platform/ui/Browser.h"
#include "platform/drawing/Graphics.h"
#include "platform/objects/Rtti.h"
#include "platform/ui/Forms.h"
#include "platform/ui/TreeView.h"

namespace nephora {
namespace {

// RegisterEnum pairs each name with the enumerator at the same position, so the list must follow
// the declaration order of TAlign. A new or reordered enumerator needs the same change here. The
// variable is only kept so that the registration runs during static initialization.
[[maybe_unused]] const TTypeInfo* const AlignType = RegisterEnum<TAlign>(
    "TAlign", {"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient", "alCustom"});
// Names the anchor kinds so that the TAnchors set stored by forms and buttons can be written and
// read by name.
[[maybe_unused]] const TTypeInfo* const AnchorKindType =
    RegisterEnum<TAnchorKind>("TAnchorKind", {"akLeft", "akTop", "akRight", "akBottom"});
// Same rule as for TAlign: the names follow the order of TPosition's enumerators.
[[maybe_unused]] const TTypeInfo* const PositionType = RegisterEnum<TPosition>(
    "TPosition", {"poDesigned", "poDefault", "poDefaultPosOnly", "poDefaultSizeOnly",
                  "poScreenCenter", "poDesktopCenter", "poMainFormCenter", "poOwnerFormCenter"});
[[maybe_unused]] const TTypeInfo* const FormBorderStyleType = RegisterEnum<TFormBorderStyle>(
    "TFormBorderStyle",
    {"bsNone", "bsSingle", "bsSizeable", "bsDialog", "bsToolWindow", "bsSizeToolWin"});
[[maybe_unused]] const TTypeInfo* const BorderIconType = RegisterEnum<TBorderIcon>(
    "TBorderIcon", {"biSystemMenu", "biMinimize", "biMaximize", "biHelp"});
// The lambda is invoked at once, so both set types get their names during static initialization.
// The bool exists only to make that call happen.
[[maybe_unused]] const bool ControlSetsNamed = [] {
  RegisterTypeName<TAnchors>("TAnchors");
  RegisterTypeName<TBorderIcons>("TBorderIcons");
  return true;
}();

// A bit mask with one bit per anchor: akLeft is 0 and akTop is 1, so (1 << 0) | (1 << 1) = 3. It
// matches the Anchors{akLeft, akTop} that every TControl starts with.
constexpr int kDefaultAnchors = 1 << akLeft | 1 << akTop;

// Registered with its four limits so that a Constraints property can carry them as a nested
// object.
[[maybe_unused]] const TClass* const SizeConstraintsClass =
    RegisterClass<TSizeConstraints, TPersistent>("TSizeConstraints")
        .Property("MaxHeight", &TSizeConstraints::MaxHeight)
        .Property("MaxWidth", &TSizeConstraints::MaxWidth)
        .Property("MinHeight", &TSizeConstraints::MinHeight)
        .Property("MinWidth", &TSizeConstraints::MinWidth);

// The base classes publish nothing of their own (a descendant chooses what it publishes);
// forms and buttons publish their bounds, cursor and hint.
template <class T>
TClassBuilder<T>& PublishBounds(TClassBuilder<T>&& Builder) {
  // The builder is taken by rvalue reference, and the returned reference points to that temporary.
  // It stays valid only until the end of the full expression that called RegisterClass, so callers
  // must finish the chain in that expression.
  return Builder.Property("Left", &TControl::Left)
      .Property("Top", &TControl::Top)
      .Property("Width", &TControl::Width)
      .Property("Height", &TControl::Height)
      .Property("Cursor", &TControl::Cursor)
      .TypeName("TCursor")
      .Default(crDefault)
      .Property("Hint", &TControl::Hint);
}

// The base classes publish no properties. They are registered so that descendants name their
// ancestors and the class chain reaches TComponent.
[[maybe_unused]] const TClass* const ControlClass = RegisterClass<TControl, TComponent>("TControl");
[[maybe_unused]] const TClass* const WinControlClass =
    RegisterClass<TWinControl, TControl>("TWinControl");
[[maybe_unused]] const TClass* const GraphicControlClass =
    RegisterClass<TGraphicControl, TControl>("TGraphicControl");

// Enabled, Font, ParentFont and Visible are published through their setters, so loading a form
// runs the same side effects as code that sets them. ParentFont and Visible are declared with a
// default of false here, unlike the button's true.
[[maybe_unused]] const TClass* const FormClass =
    PublishBounds(RegisterClass<TForm, TWinControl>("TForm"))
        .Property("Align", &TControl::Align)
        .Default(alNone)
        .Property("Anchors", &TControl::Anchors)
        .Default(kDefaultAnchors)
        .Property("BorderIcons", &TForm::BorderIcons)
        .Property("BorderStyle", &TForm::BorderStyle)
        .Default(bsSizeable)
        .Property("Caption", &TForm::Caption)
        .Property("Color", &TControl::Color)
        .TypeName("TColor")
        .Property("Constraints", &TControl::Constraints, &TControl::SetConstraints)
        .Property("Enabled", &TControl::Enabled, &TControl::SetEnabled)
        .Default(true)
        .Property("Font", &TControl::GetFont, &TControl::SetFont)
        .Property("ParentFont", &TControl::ParentFont, &TControl::SetParentFont)
        .Default(false)
        .Property("PixelsPerInch", &TForm::PixelsPerInch)
        .Property("Position", &TForm::Position)
        .Default(poDefaultPosOnly)
        .Property("Scaled", &TForm::Scaled)
        .Default(true)
        .Property("ShowHint", &TControl::ShowHint)
        .Default(false)
        .Property("Visible", &TControl::Visible, &TControl::SetVisible)
        .Default(false)
        .Property("OnClick", &TControl::OnClick)
        .Property("OnClose", &TForm::OnClose)
        .Property("OnDblClick", &TControl::OnDblClick)
        .Property("OnMouseDown", &TControl::OnMouseDown)
        .Property("OnMouseMove", &TControl::OnMouseMove)
        .Property("OnMouseUp", &TControl::OnMouseUp);

// TabOrder goes through SetTabOrder, which holds the value until the button has a parent.
// ParentFont's default of true matches the state every control has at creation.
[[maybe_unused]] const TClass* const ButtonClass =
    PublishBounds(RegisterClass<TButton, TWinControl>("TButton"))
        .Property("Align", &TControl::Align)
        .Default(alNone)
        .Property("Anchors", &TControl::Anchors)
        .Default(kDefaultAnchors)
        .Property("Cancel", &TButton::Cancel)
        .Default(false)
        .Property("Caption", &TButton::Caption)
        .Property("Constraints", &TControl::Constraints, &TControl::SetConstraints)
        .Property("Default", &TButton::Default)
        .Default(false)
        .Property("ModalResult", &TButton::ModalResult)
        .Default(mrNone)
        .Property("Enabled", &TControl::Enabled, &TControl::SetEnabled)
        .Default(true)
        .Property("Font", &TControl::GetFont, &TControl::SetFont)
        .Property("ParentFont", &TControl::ParentFont, &TControl::SetParentFont)
        .Default(true)
        .Property("ShowHint", &TControl::ShowHint)
        .Default(false)
        .Property("TabOrder", &TWinControl::TabOrder, &TWinControl::SetTabOrder)
        .Property("TabStop", &TWinControl::TabStop)
        .Default(true)
        .Property("Visible", &TControl::Visible, &TControl::SetVisible)
        .Default(true)
        .Property("OnClick", &TControl::OnClick)
        .Property("OnMouseDown", &TControl::OnMouseDown)
        .Property("OnMouseMove", &TControl::OnMouseMove)
        .Property("OnMouseUp", &TControl::OnMouseUp);

// Registered without properties; only the class chain down to TWinControl is recorded.
[[maybe_unused]] const TClass* const WebBrowserClass =
    RegisterClass<TWebBrowser, TWinControl>("TWebBrowser");
[[maybe_unused]] const TClass* const TreeViewClass =
    RegisterClass<TTreeView, TWinControl>("TTreeView");
// TCustomImageList must be registered for TImageList to name it as its ancestor.
[[maybe_unused]] const TClass* const CustomImageListClass =
    RegisterClass<TCustomImageList, TComponent>("TCustomImageList");
[[maybe_unused]] const TClass* const ImageListClass =
    RegisterClass<TImageList, TCustomImageList>("TImageList");

}  // namespace
}  // namespace nephora
