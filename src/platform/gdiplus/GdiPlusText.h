#pragma once
// Text of the flat drawing interface: font families found through fontconfig, fonts, string
// formats, and text measured, drawn and added to paths through Pango.
//
// Texts are UTF-8 (invalid bytes become U+FFFD); a text ends at its first NUL character.
// Lengths and counts of characters are in UTF-16 code units, as the interface's callers count
// them: a length of -1 takes the whole text, a length that splits a character pair stops
// before the pair. Font sizes are em sizes; a surface's world unit is its pixel, and the
// other units convert at 96 pixels per inch.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/gdiplus/GdiPlusTypes.h"

namespace nephora::gdiplus {

/// An installed font family.
struct GpFontFamily;
/// A private font collection; fonts cannot be added to one, so it stays empty.
struct GpFontCollection;
struct GpFont;
struct GpStringFormat;

/// Font style bits.
enum FontStyle : std::int32_t {
  FontStyleRegular = 0,
  FontStyleBold = 1,
  FontStyleItalic = 2,
  FontStyleBoldItalic = 3,
  FontStyleUnderline = 4,
  FontStyleStrikeout = 8
};

/// Where text lies in its layout rectangle, along the line (alignment) or across the lines
/// (line alignment): at the start, centred or at the end. Around a point (a rectangle of
/// no width or height) the text starts, is centred or ends at the point.
enum StringAlignment : std::int32_t {
  StringAlignmentNear,
  StringAlignmentCenter,
  StringAlignmentFar
};

/// How the last line shown is cut when text goes on beyond the layout rectangle: not at all
/// (clipped), after a character or a word, or with an ellipsis at the end or in the middle
/// (EllipsisPath). The ellipsis forms show whole lines only.
enum StringTrimming : std::int32_t {
  StringTrimmingNone,
  StringTrimmingCharacter,
  StringTrimmingWord,
  StringTrimmingEllipsisCharacter,
  StringTrimmingEllipsisWord,
  StringTrimmingEllipsisPath
};

/// What "&" does: nothing, marks the next character (underlined, "&&" is one "&"), or is
/// removed without a mark.
enum HotkeyPrefix : std::int32_t { HotkeyPrefixNone, HotkeyPrefixShow, HotkeyPrefixHide };

/// String format flags. Applied: right to left (Near is the right side), vertical (lines run
/// downwards, the first at the right), no font fallback, trailing spaces measured, no wrap,
/// whole lines only (LineLimit), and no clip (without it drawing keeps inside the layout
/// rectangle). NoFitBlackBox and DisplayFormatControl are kept without effect.
using StringFormatFlags = std::int32_t;
inline constexpr StringFormatFlags StringFormatFlagsDirectionRightToLeft = 0x0001;
inline constexpr StringFormatFlags StringFormatFlagsDirectionVertical = 0x0002;
inline constexpr StringFormatFlags StringFormatFlagsNoFitBlackBox = 0x0004;
inline constexpr StringFormatFlags StringFormatFlagsDisplayFormatControl = 0x0020;
inline constexpr StringFormatFlags StringFormatFlagsNoFontFallback = 0x0400;
inline constexpr StringFormatFlags StringFormatFlagsMeasureTrailingSpaces = 0x0800;
inline constexpr StringFormatFlags StringFormatFlagsNoWrap = 0x1000;
inline constexpr StringFormatFlags StringFormatFlagsLineLimit = 0x2000;
inline constexpr StringFormatFlags StringFormatFlagsNoClip = 0x4000;

// ---- Families and collections ---------------------------------------------------------------

Status GdipNewPrivateFontCollection(GpFontCollection** Collection) noexcept;
Status GdipDeletePrivateFontCollection(GpFontCollection* Collection) noexcept;
/// Always 0.
Status GdipGetFontCollectionFamilyCount(GpFontCollection* Collection, std::int32_t* Count) noexcept;

/// The family fontconfig has under Name (any letter case), or the first installed family
/// that fontconfig's configuration names as its alias (a metric alias such as "Arial" for
/// "Liberation Sans"); the generic names "sans-serif", "serif" and "monospace" give the
/// generic families. Otherwise FontFamilyNotFound. In a collection (nil: the installed
/// fonts) nothing is ever found.
Status GdipCreateFontFamilyFromName(std::string_view Name, GpFontCollection* Collection,
                                    GpFontFamily** Family) noexcept;
/// The families fontconfig's configuration prefers for the generic names; without such a
/// configuration the first installed of DejaVu, Liberation, Noto and FreeFont, else any
/// installed family (FontFamilyNotFound when there is none).
Status GdipGetGenericFontFamilySansSerif(GpFontFamily** Family) noexcept;
Status GdipGetGenericFontFamilySerif(GpFontFamily** Family) noexcept;
Status GdipGetGenericFontFamilyMonospace(GpFontFamily** Family) noexcept;
Status GdipCloneFontFamily(const GpFontFamily* Family, GpFontFamily** Clone) noexcept;
Status GdipDeleteFontFamily(GpFontFamily* Family) noexcept;
/// The family's name as fontconfig spells it.
Status GdipGetFamilyName(const GpFontFamily* Family, std::string* Name) noexcept;

// ---- Fonts ----------------------------------------------------------------------------------

/// EmSize above 0 in Unit (UnitDisplay is refused); Style a combination of FontStyle bits.
/// Every style can be drawn (missing bold and italic faces are synthesised).
Status GdipCreateFont(const GpFontFamily* Family, float EmSize, std::int32_t Style, Unit SizeUnit,
                      GpFont** Font) noexcept;
Status GdipCloneFont(const GpFont* Font, GpFont** Clone) noexcept;
Status GdipDeleteFont(GpFont* Font) noexcept;
/// A new copy of the font's family; the caller deletes it.
Status GdipGetFamily(const GpFont* Font, GpFontFamily** Family) noexcept;
Status GdipGetFontSize(const GpFont* Font, float* Size) noexcept;
Status GdipGetFontStyle(const GpFont* Font, std::int32_t* Style) noexcept;
Status GdipGetFontUnit(const GpFont* Font, Unit* SizeUnit) noexcept;

// ---- String formats -------------------------------------------------------------------------

/// Near alignments, character trimming and no hotkey prefix at first. Language is kept;
/// text is shaped by its own script.
Status GdipCreateStringFormat(StringFormatFlags Flags, std::uint16_t Language,
                              GpStringFormat** Format) noexcept;
Status GdipCloneStringFormat(const GpStringFormat* Format, GpStringFormat** Clone) noexcept;
Status GdipDeleteStringFormat(GpStringFormat* Format) noexcept;
Status GdipSetStringFormatAlign(GpStringFormat* Format, StringAlignment Align) noexcept;
Status GdipGetStringFormatAlign(const GpStringFormat* Format, StringAlignment* Align) noexcept;
Status GdipSetStringFormatLineAlign(GpStringFormat* Format, StringAlignment Align) noexcept;
Status GdipGetStringFormatLineAlign(const GpStringFormat* Format, StringAlignment* Align) noexcept;
/// Unknown bits answer InvalidParameter.
Status GdipSetStringFormatFlags(GpStringFormat* Format, StringFormatFlags Flags) noexcept;
Status GdipGetStringFormatFlags(const GpStringFormat* Format, StringFormatFlags* Flags) noexcept;
Status GdipSetStringFormatTrimming(GpStringFormat* Format, StringTrimming Trimming) noexcept;
Status GdipGetStringFormatTrimming(const GpStringFormat* Format, StringTrimming* Trimming) noexcept;
Status GdipSetStringFormatHotkeyPrefix(GpStringFormat* Format, HotkeyPrefix Prefix) noexcept;
Status GdipGetStringFormatHotkeyPrefix(const GpStringFormat* Format, HotkeyPrefix* Prefix) noexcept;

// ---- Text -----------------------------------------------------------------------------------
// Text is laid out in Layout: lines wrap at its width (by words, a word too long by
// characters) and are cut at its height; a width or height of 0 sets no bound, and the
// alignments then place the text around the rectangle's corner. A nil format is the format
// GdipCreateStringFormat(0, 0) makes. Measures are the typographic line boxes (the line
// height is the font's); trailing spaces of a paragraph are left out unless the format
// measures them.

/// The box of the text shown (inside Layout, unless the format has NoClip), the characters
/// of the text shown (through the end of the last line shown, its line break included) and
/// the number of lines shown. CodepointsFitted and LinesFilled may be nil.
Status GdipMeasureString(GpGraphics* Graphics, std::string_view Text, std::int32_t Length,
                         const GpFont* Font, const TGPRectF* Layout, const GpStringFormat* Format,
                         TGPRectF* BoundingBox, std::int32_t* CodepointsFitted,
                         std::int32_t* LinesFilled) noexcept;
/// Fills the glyphs with Brush under the world transform and the clip; anti-aliased unless the
/// text rendering hint is one of the single-bit hints.
Status GdipDrawString(GpGraphics* Graphics, std::string_view Text, std::int32_t Length,
                      const GpFont* Font, const TGPRectF* Layout, const GpStringFormat* Format,
                      const GpBrush* Brush) noexcept;
/// Adds the glyph outlines as closed figures; EmSize is in world units.
Status GdipAddPathString(GpPath* Path, std::string_view Text, std::int32_t Length,
                         const GpFontFamily* Family, std::int32_t Style, float EmSize,
                         const TGPRectF* Layout, const GpStringFormat* Format) noexcept;

}  // namespace nephora::gdiplus
