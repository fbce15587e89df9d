/*
 * Maps colour values to RGB and colour names to colours. A non-negative colour is already RGB. A
 * negative one picks, by its low byte, an entry of a process-wide palette of 31 system colours.
 * That palette starts from the default theme values, can be changed entry by entry, and can be
 * reset. The entries are atomics, so threads can read and change them without a lock. A name is
 * looked up in a fixed table before the text is read as a number.
 */
#include "platform/drawing/Colors.h"

#include <array>
#include <atomic>
#include <string>

#include "platform/objects/Exceptions.h"
#include "platform/objects/SysUtils.h"

namespace nephora {

namespace {

// RGB values of the system colours (by index) in the default desktop theme.
constexpr std::array<TColor, 31> kSystemColorValues = {
    RGB(200, 200, 200),  // 0 scroll bar
    RGB(0, 0, 0),        // 1 background
    RGB(153, 180, 209),  // 2 active caption
    RGB(191, 205, 219),  // 3 inactive caption
    RGB(240, 240, 240),  // 4 menu
    RGB(255, 255, 255),  // 5 window
    RGB(100, 100, 100),  // 6 window frame
    RGB(0, 0, 0),        // 7 menu text
    RGB(0, 0, 0),        // 8 window text
    RGB(0, 0, 0),        // 9 caption text
    RGB(180, 180, 180),  // 10 active border
    RGB(244, 247, 252),  // 11 inactive border
    RGB(171, 171, 171),  // 12 application workspace
    RGB(0, 120, 215),    // 13 highlight
    RGB(255, 255, 255),  // 14 highlight text
    RGB(240, 240, 240),  // 15 button face
    RGB(160, 160, 160),  // 16 button shadow
    RGB(109, 109, 109),  // 17 grey text
    RGB(0, 0, 0),        // 18 button text
    RGB(0, 0, 0),        // 19 inactive caption text
    RGB(255, 255, 255),  // 20 button highlight
    RGB(105, 105, 105),  // 21 3-D dark shadow
    RGB(227, 227, 227),  // 22 3-D light
    RGB(0, 0, 0),        // 23 tooltip text
    RGB(255, 255, 225),  // 24 tooltip background
    RGB(0, 0, 0),        // 25 (unused)
    RGB(0, 102, 204),    // 26 hot light
    RGB(185, 209, 234),  // 27 gradient active caption
    RGB(215, 228, 242),  // 28 gradient inactive caption
    RGB(0, 120, 215),    // 29 menu highlight
    RGB(240, 240, 240),  // 30 menu bar
};

struct TColorName {
  const char* Name;
  TColor Value;
};

// Searched in order, and the first match wins; it holds the basic colours, clNone, clDefault and
// the system colour names.
constexpr TColorName kColorNames[] = {
    {"clBlack", clBlack},
    {"clMaroon", clMaroon},
    {"clGreen", clGreen},
    {"clOlive", clOlive},
    {"clNavy", clNavy},
    {"clPurple", clPurple},
    {"clTeal", clTeal},
    {"clGray", clGray},
    {"clSilver", clSilver},
    {"clRed", clRed},
    {"clLime", clLime},
    {"clYellow", clYellow},
    {"clBlue", clBlue},
    {"clFuchsia", clFuchsia},
    {"clAqua", clAqua},
    {"clWhite", clWhite},
    {"clNone", clNone},
    {"clDefault", clDefault},
    {"clScrollBar", clScrollBar},
    {"clBackground", clBackground},
    {"clActiveCaption", clActiveCaption},
    {"clInactiveCaption", clInactiveCaption},
    {"clMenu", clMenu},
    {"clWindow", clWindow},
    {"clWindowFrame", clWindowFrame},
    {"clMenuText", clMenuText},
    {"clWindowText", clWindowText},
    {"clCaptionText", clCaptionText},
    {"clActiveBorder", clActiveBorder},
    {"clInactiveBorder", clInactiveBorder},
    {"clAppWorkSpace", clAppWorkSpace},
    {"clHighlight", clHighlight},
    {"clHighlightText", clHighlightText},
    {"clBtnFace", clBtnFace},
    {"clBtnShadow", clBtnShadow},
    {"clGrayText", clGrayText},
    {"clBtnText", clBtnText},
    {"clInactiveCaptionText", clInactiveCaptionText},
    {"clBtnHighlight", clBtnHighlight},
    {"cl3DDkShadow", cl3DDkShadow},
    {"cl3DLight", cl3DLight},
    {"clInfoText", clInfoText},
    {"clInfoBk", clInfoBk},
    {"clHotLight", clHotLight},
    {"clGradientActiveCaption", clGradientActiveCaption},
    {"clGradientInactiveCaption", clGradientInactiveCaption},
    {"clMenuHighlight", clMenuHighlight},
    {"clMenuBar", clMenuBar},
};

// Built and filled from kSystemColorValues on the first call. The static initialisation runs once
// even when threads race, so no caller sees an unfilled entry, and every call returns the same
// array.
std::array<std::atomic<TColor>, kSystemColorValues.size()>& SystemPalette() {
  static std::array<std::atomic<TColor>, kSystemColorValues.size()> palette;
  static const bool filled = [] {
    for (std::size_t i = 0; i < palette.size(); ++i) palette[i] = kSystemColorValues[i];
    return true;
  }();
  (void)filled;
  return palette;
}

}  // namespace

TColor ColorToRGB(TColor Color) noexcept {
  // Non-negative values are RGB already and come back unchanged.
  if (Color >= 0) return Color;
  // Only the low byte of a negative colour counts: a colour whose low byte is 13 reads palette
  // entry 13, whatever its higher bytes hold.
  const auto index = static_cast<std::uint32_t>(Color) & 0xFFu;
  // Indexes 31 to 255 have no entry and give clBlack.
  return index < kSystemColorValues.size() ? SystemPalette()[index].load() : clBlack;
}

// An index outside the palette is ignored. The stored value keeps only its low 24 bits, so it is
// never negative and ColorToRGB returns it as RGB.
void SetSystemPaletteColor(int Index, TColor Value) noexcept {
  if (Index >= 0 && static_cast<std::size_t>(Index) < kSystemColorValues.size())
    SystemPalette()[static_cast<std::size_t>(Index)] = Value & 0xFFFFFF;
}

// Puts every entry back to its default theme value, undoing any SetSystemPaletteColor.
void ResetSystemPalette() noexcept {
  for (std::size_t i = 0; i < kSystemColorValues.size(); ++i)
    SystemPalette()[i] = kSystemColorValues[i];
}

// A name in kColorNames gives its colour; any other text goes to StrToInt, which decides what a
// number or unreadable text gives.
TColor StringToColor(std::string_view S) {
  for (const TColorName& n : kColorNames)
    if (SameText(S, n.Name)) return n.Value;
  return StrToInt(S);
}

}  // namespace nephora
