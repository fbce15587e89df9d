#pragma once
// Virtual key codes of the key-down input, and the keyboard's modifier state: which of Shift,
// Ctrl and Alt are held while a key arrives (the system's key-state query). Tests drive it
// through the controls' key injection, which sets it for the duration of one key.

#include "platform/ui/Controls.h"

namespace nephora {

inline constexpr unsigned short VK_BACK = 0x08;
inline constexpr unsigned short VK_TAB = 0x09;
inline constexpr unsigned short VK_RETURN = 0x0D;
inline constexpr unsigned short VK_SHIFT = 0x10;
inline constexpr unsigned short VK_CONTROL = 0x11;
inline constexpr unsigned short VK_MENU = 0x12;  // Alt
inline constexpr unsigned short VK_ESCAPE = 0x1B;
inline constexpr unsigned short VK_PRIOR = 0x21;  // Page Up
inline constexpr unsigned short VK_NEXT = 0x22;   // Page Down
inline constexpr unsigned short VK_END = 0x23;
inline constexpr unsigned short VK_HOME = 0x24;
inline constexpr unsigned short VK_LEFT = 0x25;
inline constexpr unsigned short VK_UP = 0x26;
inline constexpr unsigned short VK_RIGHT = 0x27;
inline constexpr unsigned short VK_DOWN = 0x28;
inline constexpr unsigned short VK_INSERT = 0x2D;
inline constexpr unsigned short VK_DELETE = 0x2E;

/// The modifiers held now (ssShift, ssCtrl, ssAlt); none at start. Main thread only.
TShiftState KeyboardShiftState() noexcept;
void SetKeyboardShiftState(TShiftState Value) noexcept;

/// Holds the modifiers for the life of the object, then puts the previous state back.
class TKeyboardShiftHold {
 public:
  explicit TKeyboardShiftHold(TShiftState Shift) noexcept : FPrevious(KeyboardShiftState()) {
    SetKeyboardShiftState(Shift);
  }
  ~TKeyboardShiftHold() { SetKeyboardShiftState(FPrevious); }
  TKeyboardShiftHold(const TKeyboardShiftHold&) = delete;
  TKeyboardShiftHold& operator=(const TKeyboardShiftHold&) = delete;

 private:
  TShiftState FPrevious;
};

}  // namespace nephora
