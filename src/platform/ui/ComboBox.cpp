/*
 * Ties the combo box's chosen value to its text, and draws the group box's frame and caption. The
 * setters and key handlers either choose a value and write its text through the edit's own
 * SetText, or take a new text and look up its index with ExactIndex, which is an exact,
 * case-sensitive match that returns the first hit.
 */
#include "platform/ui/ComboBox.h"

#include "platform/drawing/Graphics.h"
#include "platform/objects/SysUtils.h"

namespace nephora {

TComboBox::TComboBox(TComponent* AOwner)
    : TCustomEdit(AOwner), FItems(std::make_unique<TStringList>()) {
  Width = 145;
  Height = 21;
  TabStop = true;
}

TComboBox::~TComboBox() = default;

int TComboBox::ExactIndex(std::string_view Value) const {
  for (int i = 0; i < FItems->Count(); ++i)
    if (FItems->Strings(i) == Value) return i;
  return -1;
}

void TComboBox::SetItems(const TStrings* Value) {
  FItems->Assign(Value);
  FItemIndex = ExactIndex(Text());
}

void TComboBox::SetItemIndex(int Value) {
  if (Value < 0 || Value >= FItems->Count()) {
    FItemIndex = -1;
    // The edit's own SetText is used here because the override would refuse an empty text in
    // csDropDownList.
    TCustomEdit::SetText({});
    return;
  }
  FItemIndex = Value;
  TCustomEdit::SetText(FItems->Strings(Value));
}

void TComboBox::SelectItem(int Index) {
  if (Index < 0 || Index >= FItems->Count()) return;
  SetItemIndex(Index);
  DroppedDown = false;
  SelectAll();
}

void TComboBox::SetText(std::string_view Value) {
  const int index = ExactIndex(Value);
  if (Style == csDropDownList && index < 0) return;
  FItemIndex = index;
  TCustomEdit::SetText(Value);
}

void TComboBox::WMKeyDown(TWMKey& Message) {
  if (Message.CharCode == VK_UP || Message.CharCode == VK_DOWN) {
    const int step = Message.CharCode == VK_UP ? -1 : 1;
    // With nothing chosen, both keys go to the first value. Otherwise they step by one without
    // wrapping: at index 0, Up does nothing.
    const int target = FItemIndex < 0 ? 0 : FItemIndex + step;
    if (target >= 0 && target < FItems->Count()) SelectItem(target);
    return;
  }
  if (Style == csDropDownList && Message.CharCode == VK_DELETE) return;
  TCustomEdit::WMKeyDown(Message);
}

void TComboBox::WMChar(TWMChar& Message) {
  if (Style != csDropDownList) {
    TCustomEdit::WMChar(Message);
    FItemIndex = ExactIndex(Text());
    return;
  }
  if (Message.CharCode < 32 || FItems->Count() == 0) return;
  const std::string typed = UTF16ToUTF8(std::u16string(1, static_cast<char16_t>(Message.CharCode)));
  const int count = FItems->Count();
  for (int n = 1; n <= count; ++n) {
    // The search wraps and starts after the current value: with 3 values and index 1 it tries 2,
    // 0, then 1. With nothing chosen it starts at 0.
    const int i = (FItemIndex + n + count) % count;
    if (StartsText(typed, FItems->Strings(i))) {
      SelectItem(i);
      return;
    }
  }
}

TGroupBox::TGroupBox(TComponent* AOwner) : TWinControl(AOwner) {
  Width = 185;
  Height = 105;
  Color = clBtnFace;
}

void TGroupBox::PaintWindow(TCanvas& Canvas) {
  Canvas.Font.Assign(&Font());
  const int textHeight = internal::MeasureTextExtent(Font(), "Wg").cy;
  Canvas.Brush.Style = bsSolid;
  Canvas.Brush.Color = clBtnShadow;
  // The frame's top sits half a text line down, so the caption written at y 0 lies across it,
  // padded by a space on each side, with the brush set to the box's colour.
  Canvas.FrameRect({0, textHeight / 2, Width, Height});
  if (Caption.empty()) return;
  Canvas.Brush.Color = Color;
  Canvas.Font.Color = Enabled() ? Font().Color : clGrayText;
  Canvas.TextOut(8, 0, " " + Caption + " ");
}

}  // namespace nephora
