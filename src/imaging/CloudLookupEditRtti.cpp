// Class registration and published properties of the lookup edit and its drop-down.

#include "core/CloudStorage.h"
#include "imaging/CloudLookupEdit.h"
#include "platform/Rtti.h"

namespace nephora {
namespace {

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

[[maybe_unused]] const TClass* const ListBoxTabClass =
    RegisterClass<TListBoxTab, TListBox>("TListBoxTab")
        .Property("HandleTab", &TListBoxTab::HandleTab);
[[maybe_unused]] const TClass* const ListHintWindowClass =
    RegisterClass<TListHintWindow, THintWindow>("TListHintWindow");
[[maybe_unused]] const TClass* const EditLabelClass =
    RegisterClass<TEditLabel, TLabel>("TEditLabel")
        .Property("AlwaysEnable", &TEditLabel::AlwaysEnable);
[[maybe_unused]] const TClass* const WinCtrlClass =
    RegisterClass<TWinCtrl, TWinControl>("TWinCtrl");

[[maybe_unused]] const TClass* const WexCloudLookupEditClass =
    RegisterClass<TWexCloudLookupEdit, TCustomEdit>("TWexCloudLookupEdit")
        .Property("FullTextSearch", &TWexCloudLookupEdit::FullTextSearch)
        .Default(false)
        .Property("Lookup", &TWexCloudLookupEdit::Lookup, &TWexCloudLookupEdit::SetLookup)
        .Property("CanUndo", &TWexCloudLookupEdit::CanUndo)
        .Default(true)
        .Property("OnLookupSelect", &TWexCloudLookupEdit::OnLookupSelect)
        .Property("OnLookupIndexSelect", &TWexCloudLookupEdit::OnLookupIndexSelect);

}  // namespace
}  // namespace nephora
