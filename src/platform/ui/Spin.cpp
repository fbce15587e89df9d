/*
 * Keeps a whole number as the text of an edit and filters what reaches that edit. Bounded clamps
 * every value read or written to MinValue..MaxValue, or to the int range when both are 0. Value
 * parses the text, SetValue writes decimal text, and Up and Down combine the two with a step of
 * Increment.
 */
#include "platform/ui/Spin.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "platform/objects/SysUtils.h"

namespace nephora {

TSpinEdit::TSpinEdit(TComponent* AOwner) : TCustomEdit(AOwner) {
  Width = 121;
  Height = 22;
  TabStop = true;
}

int TSpinEdit::Bounded(long long AValue) const noexcept {
  long long low = INT_MIN, high = INT_MAX;
  // When MaxValue is below MinValue the range collapses to MinValue alone; for example Min 5 and
  // Max 3 give 5.
  if (MinValue != 0 || MaxValue != 0) {
    low = MinValue;
    high = std::max(MinValue, MaxValue);
  }
  return static_cast<int>(std::clamp(AValue, low, high));
}

int TSpinEdit::Value() const {
  std::int32_t value = 0;
  // Text that is not an integer reads as 0 pulled into range, so with Min 10 and Max 20 it reads
  // 10.
  if (!TryStrToInt(Trim(Text()), value)) return Bounded(0);
  return Bounded(value);
}

void TSpinEdit::SetValue(int AValue) {
  SetText(std::to_string(Bounded(AValue)));
}

void TSpinEdit::WMKeyDown(TWMKey& Message) {
  if (ReadOnly || (Message.CharCode != VK_UP && Message.CharCode != VK_DOWN)) {
    TCustomEdit::WMKeyDown(Message);
    return;
  }
  // The step is widened so INT_MAX plus 1 is clamped rather than overflowing.
  const long long step = Message.CharCode == VK_UP ? Increment : -static_cast<long long>(Increment);
  SetValue(Bounded(Value() + step));
  // Set after SetValue, since SetText clears the modified flag.
  SetModified(true);
}

void TSpinEdit::WMChar(TWMChar& Message) {
  const char32_t c = Message.CharCode;
  // Control characters still pass, so Backspace and Ctrl+C, Ctrl+V and Ctrl+X reach the edit.
  if (c >= 32 && c != U'-' && (c < U'0' || c > U'9')) return;
  TCustomEdit::WMChar(Message);
}

}  // namespace nephora
