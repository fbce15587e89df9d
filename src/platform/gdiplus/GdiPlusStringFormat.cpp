// String formats: the settings text layout reads.

#include "platform/gdiplus/GdiPlusText.h"
#include "platform/gdiplus/GdiPlus_p.h"

namespace nephora::gdiplus {

namespace {

// The only flag bits that create and set accept: a value with any other bit set is refused with
// InvalidParameter rather than having that bit masked off.
constexpr StringFormatFlags KnownFormatFlags =
    StringFormatFlagsDirectionRightToLeft | StringFormatFlagsDirectionVertical |
    StringFormatFlagsNoFitBlackBox | StringFormatFlagsDisplayFormatControl |
    StringFormatFlagsNoFontFallback | StringFormatFlagsMeasureTrailingSpaces |
    StringFormatFlagsNoWrap | StringFormatFlagsLineLimit | StringFormatFlagsNoClip;

// A range check from Near through Far inclusive, so an integer cast to StringAlignment outside
// that range is refused.
bool ValidAlignment(StringAlignment Align) {
  return Align >= StringAlignmentNear && Align <= StringAlignmentFar;
}

// Sets Field of Format to Value when Valid says it may.
template <class T>
Status SetFormatField(GpStringFormat* Format, T GpStringFormat::*Field, T Value, bool Valid) {
  // A null format and a refused value both give InvalidParameter, and in both cases the field
  // keeps its old value.
  if (!Format || !Valid) return InvalidParameter;
  Format->*Field = Value;
  return Ok;
}

template <class T>
Status GetFormatField(const GpStringFormat* Format, T GpStringFormat::*Field, T* Value) {
  // Reads the member through the pointer to member; a null format or out-pointer gives
  // InvalidParameter and writes nothing.
  if (!Format || !Value) return InvalidParameter;
  *Value = Format->*Field;
  return Ok;
}

}  // namespace

Status GdipCreateStringFormat(StringFormatFlags Flags, std::uint16_t Language,
                              GpStringFormat** Format) noexcept {
  // Arguments are checked before the session, so bad arguments give InvalidParameter even when no
  // session runs; for example, NoWrap combined with a bit outside KnownFormatFlags fails here.
  if (!Format || (Flags & ~KnownFormatFlags) != 0) return InvalidParameter;
  if (!SessionRunning()) return GdiplusNotInitialized;
  return Guarded([&] {
    // The unique_ptr holds the format until it is stored, so a throw during setup leaks nothing;
    // after release the caller owns it and frees it with GdipDeleteStringFormat.
    auto format = std::make_unique<GpStringFormat>();
    format->Flags = Flags;
    format->Language = Language;
    *Format = format.release();
    return Ok;
  });
}

Status GdipCloneStringFormat(const GpStringFormat* Format, GpStringFormat** Clone) noexcept {
  if (!Format || !Clone) return InvalidParameter;
  return Guarded([&] {
    *Clone = new GpStringFormat(*Format);
    return Ok;
  });
}

Status GdipDeleteStringFormat(GpStringFormat* Format) noexcept {
  if (!Format) return InvalidParameter;
  delete Format;
  return Ok;
}

Status GdipSetStringFormatAlign(GpStringFormat* Format, StringAlignment Align) noexcept {
  return SetFormatField(Format, &GpStringFormat::Align, Align, ValidAlignment(Align));
}

Status GdipGetStringFormatAlign(const GpStringFormat* Format, StringAlignment* Align) noexcept {
  return GetFormatField(Format, &GpStringFormat::Align, Align);
}

Status GdipSetStringFormatLineAlign(GpStringFormat* Format, StringAlignment Align) noexcept {
  return SetFormatField(Format, &GpStringFormat::LineAlign, Align, ValidAlignment(Align));
}

Status GdipGetStringFormatLineAlign(const GpStringFormat* Format, StringAlignment* Align) noexcept {
  return GetFormatField(Format, &GpStringFormat::LineAlign, Align);
}

Status GdipSetStringFormatFlags(GpStringFormat* Format, StringFormatFlags Flags) noexcept {
  // Uses the same mask as creation, so flags that creation would refuse cannot be set afterwards
  // either.
  return SetFormatField(Format, &GpStringFormat::Flags, Flags, (Flags & ~KnownFormatFlags) == 0);
}

Status GdipGetStringFormatFlags(const GpStringFormat* Format, StringFormatFlags* Flags) noexcept {
  return GetFormatField(Format, &GpStringFormat::Flags, Flags);
}

Status GdipSetStringFormatTrimming(GpStringFormat* Format, StringTrimming Trimming) noexcept {
  // Accepts trimming values from None through EllipsisPath inclusive; anything outside that range
  // leaves the format unchanged.
  return SetFormatField(Format, &GpStringFormat::Trimming, Trimming,
                        Trimming >= StringTrimmingNone && Trimming <= StringTrimmingEllipsisPath);
}

Status GdipGetStringFormatTrimming(const GpStringFormat* Format,
                                   StringTrimming* Trimming) noexcept {
  return GetFormatField(Format, &GpStringFormat::Trimming, Trimming);
}

Status GdipSetStringFormatHotkeyPrefix(GpStringFormat* Format, HotkeyPrefix Prefix) noexcept {
  // Accepts prefixes from None through Hide inclusive; the layout code shows marks only for
  // HotkeyPrefixShow.
  return SetFormatField(Format, &GpStringFormat::Hotkey, Prefix,
                        Prefix >= HotkeyPrefixNone && Prefix <= HotkeyPrefixHide);
}

Status GdipGetStringFormatHotkeyPrefix(const GpStringFormat* Format,
                                       HotkeyPrefix* Prefix) noexcept {
  return GetFormatField(Format, &GpStringFormat::Hotkey, Prefix);
}

}  // namespace nephora::gdiplus
