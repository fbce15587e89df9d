// Class registration and published properties of the lookup edit and its drop-down.

#include "core/storage/CloudStorage.h"
#include "imaging/CloudLookupEdit.h"
#include "platform/objects/Rtti.h"

namespace nephora {
namespace {

// Registers TLookupSettings under TPersistent while static initialization runs; the pointer is
// kept only so that the call runs. Each Default repeats the field's initializer in the header:
// DisplayCount 4, Color clWindow, Enabled false, NumChars 2 through FNumChars, and AcceptOnTab
// false. Keep both in step when either changes. NumChars goes through SetNumChars, which ignores
// values below 1. Provider has no Default and goes through SetProvider, so a streamed provider
// also reaches the owner's free notification.
[[maybe_unused]] const TClass* const LookupSettingsClass =
    RegisterClass<TLookupSettings, TPersistent>("TLookupSettings")
        .Property("DisplayCount", &TLookupSettings::DisplayCount)
        .Default(4)
        .Property("Color", &TLookupSettings::Color)
        .TypeName("TColor")
        .Default(clWindow)
        .Property("Enabled", &TLookupSettings::Enabled)
        .Default(false)
        .Property("NumChars", &TLookupSettings::NumChars, &TLookupSettings::SetNumChars)
        .Default(2)
        .Property("AcceptOnTab", &TLookupSettings::AcceptOnTab)
        .Default(false)
        .Property("Provider", &TLookupSettings::Provider, &TLookupSettings::SetProvider);

// HandleTab is published without a Default; its initializer is false.
[[maybe_unused]] const TClass* const ListBoxTabClass =
    RegisterClass<TListBoxTab, TListBox>("TListBoxTab")
        .Property("HandleTab", &TListBoxTab::HandleTab);
// Only the class is registered, with no published properties of its own.
[[maybe_unused]] const TClass* const ListHintWindowClass =
    RegisterClass<TListHintWindow, THintWindow>("TListHintWindow");
// AlwaysEnable is published without a Default (initializer false). While it is on, the label's
// SetEnabled turns the label back on.
[[maybe_unused]] const TClass* const EditLabelClass =
    RegisterClass<TEditLabel, TLabel>("TEditLabel")
        .Property("AlwaysEnable", &TEditLabel::AlwaysEnable);
// Only the class is registered; PaintCtrls is a plain method and is not published.
[[maybe_unused]] const TClass* const WinCtrlClass =
    RegisterClass<TWinCtrl, TWinControl>("TWinCtrl");

// The names follow the enum's declaration order, one for each of its 15 enumerators, spelled
// exactly as declared (lpRighBottom included). A new enumerator needs its name at the same
// position in this list.
[[maybe_unused]] const TTypeInfo* const LabelPositionType = RegisterEnum<TLabelPosition>(
    "TLabelPosition",
    {"lpLeftTop", "lpLeftCenter", "lpLeftBottom", "lpTopLeft", "lpBottomLeft", "lpLeftTopLeft",
     "lpLeftCenterLeft", "lpLeftBottomLeft", "lpTopCenter", "lpBottomCenter", "lpRightTop",
     "lpRightCenter", "lpRighBottom", "lpTopRight", "lpBottomRight"});

using E = TWexCloudLookupEdit;

// Publishes the edit's properties and events under TCustomEdit. For the edit's own fields, each
// Default repeats the header's initializer: LabelMargin 4, LabelPosition lpLeftTop, DisabledBorder
// true, CanUndo true through FCanUndo. Properties that have a setter go through it. SetText means
// the streamed Text holds only the editable text between Prefix and Suffix. SetColor makes a
// loaded colour also the normal colour the edit returns to. SetLookup copies the settings with
// Assign, and Assign leaves Provider alone. Version has only a getter, so it is read-only.
[[maybe_unused]] const TClass* const WexCloudLookupEditClass =
    RegisterClass<E, TCustomEdit>("TWexCloudLookupEdit")
        .Property("AutoFocus", &E::AutoFocus)
        .Default(false)
        .Property("BorderColor", &E::BorderColor)
        .TypeName("TColor")
        .Default(clNone)
        .Property("EmptyText", &E::EmptyText)
        .Property("EmptyTextFocused", &E::EmptyTextFocused)
        .Default(false)
        .Property("EmptyTextStyle", &E::EmptyTextStyle)
        .Property("ErrorMarkerPos", &E::ErrorMarkerPos)
        .Default(0)
        .Property("ErrorMarkerLen", &E::ErrorMarkerLen)
        .Default(0)
        .Property("ErrorColor", &E::ErrorColor)
        .TypeName("TColor")
        .Default(clRed)
        .Property("ErrorFontColor", &E::ErrorFontColor)
        .TypeName("TColor")
        .Default(clWhite)
        .Property("Flat", &E::Flat, &E::SetFlat)
        .Default(false)
        .Property("FlatLineColor", &E::FlatLineColor)
        .TypeName("TColor")
        .Default(clBlack)
        .Property("FlatParentColor", &E::FlatParentColor)
        .Default(true)
        .Property("FocusBorder", &E::FocusBorder, &E::SetFocusBorder)
        .Default(false)
        .Property("FocusBorderColor", &E::FocusBorderColor)
        .TypeName("TColor")
        .Default(clNone)
        .Property("FocusColor", &E::FocusColor)
        .TypeName("TColor")
        .Default(clNone)
        .Property("FocusFontColor", &E::FocusFontColor)
        .TypeName("TColor")
        .Default(clWindowText)
        .Property("FocusLabel", &E::FocusLabel)
        .Default(false)
        .Property("FocusWidthInc", &E::FocusWidthInc)
        .Default(0)
        .Property("FullTextSearch", &E::FullTextSearch)
        .Default(false)
        .Property("ModifiedColor", &E::ModifiedColor)
        .TypeName("TColor")
        .Default(clHighlight)
        .Property("DisabledBorder", &E::DisabledBorder)
        .Default(true)
        .Property("DisabledColor", &E::DisabledColor)
        .TypeName("TColor")
        .Default(clSilver)
        .Property("ShowError", &E::ShowError)
        .Default(false)
        .Property("ShowModified", &E::ShowModified)
        .Default(false)
        .Property("ShowURL", &E::ShowURL)
        .Default(false)
        .Property("SoftBorder", &E::SoftBorder)
        .Default(false)
        .Property("URLColor", &E::URLColor)
        .TypeName("TColor")
        .Default(clBlue)
        .Property("LengthLimit", &E::LengthLimit)
        .Default(0)
        .Property("TabOnFullLength", &E::TabOnFullLength)
        .Default(false)
        .Property("Prefix", &E::Prefix, &E::SetPrefix)
        .Property("Suffix", &E::Suffix, &E::SetSuffix)
        .Property("LabelCaption", &E::LabelCaption, &E::SetLabelCaption)
        .Property("LabelPosition", &E::LabelPosition, &E::SetLabelPosition)
        .Default(lpLeftTop)
        .Property("LabelMargin", &E::LabelMargin, &E::SetLabelMargin)
        .Default(4)
        .Property("LabelAlwaysEnabled", &E::LabelAlwaysEnabled, &E::SetLabelAlwaysEnabled)
        .Default(false)
        .Property("LabelTransparent", &E::LabelTransparent, &E::SetLabelTransparent)
        .Default(false)
        .Property("LabelFont", &E::LabelFont, &E::SetLabelFont)
        .Property("Lookup", &E::Lookup, &E::SetLookup)
        .Property("CanUndo", &E::CanUndo, &E::SetCanUndo)
        .Default(true)
        .Property("HintShowLargeText", &E::HintShowLargeText)
        .Default(false)
        .Property("Transparent", &E::Transparent, &E::SetTransparent)
        .Default(false)
        .Property("Color", &E::GetColor, &E::SetColor)
        .TypeName("TColor")
        .Default(clWindow)
        .Property("Text", &E::Text, &E::SetText)
        .Property("Visible", &E::Visible, &E::SetVisible)
        .Default(true)
        .Property("Enabled", &E::Enabled, &E::SetEnabled)
        .Default(true)
        .Property("Font", &E::GetFont, &E::SetFont)
        .Property("ParentFont", &E::ParentFont, &E::SetParentFont)
        .Default(true)
        .Property("Version", &E::Version)
        .Property("OnValueValidate", &E::OnValueValidate)
        .Property("OnClipboardCopy", &E::OnClipboardCopy)
        .Property("OnClipboardCut", &E::OnClipboardCut)
        .Property("OnClipboardPaste", &E::OnClipboardPaste)
        .Property("OnLookupSelect", &E::OnLookupSelect)
        .Property("OnLookupIndexSelect", &E::OnLookupIndexSelect)
        .Property("OnLabelClick", &E::OnLabelClick)
        .Property("OnLabelDblClick", &E::OnLabelDblClick)
        .Property("OnURLClick", &E::OnURLClick)
        .Property("OnMouseEnter", &E::OnMouseEnter)
        .Property("OnMouseLeave", &E::OnMouseLeave)
        .Property("OnChange", &E::OnChange)
        .Property("OnEnter", &E::OnEnter)
        .Property("OnExit", &E::OnExit)
        .Property("OnKeyDown", &E::OnKeyDown)
        .Property("OnKeyPress", &E::OnKeyPress)
        .Property("OnKeyUp", &E::OnKeyUp)
        .Property("OnClick", &E::OnClick)
        .Property("OnDblClick", &E::OnDblClick);

}  // namespace
}  // namespace nephora
