#pragma once
// String formats, font collections, font families and fonts of the drawing wrapper classes.

#include <cstdint>
#include <string_view>

#include "imaging/CloudGDIPBase.h"
#include "platform/drawing/Graphics.h"

namespace nephora {

/// How text is laid out: flags, alignments, trimming and the hotkey prefix.
class TGPStringFormat : public TGdiplusBase {
 public:
  explicit TGPStringFormat(gdiplus::StringFormatFlags FormatFlags = 0,
                           std::uint16_t Language = 0) noexcept;
  /// A copy of Format; nil copies nothing (no native format, status Ok).
  explicit TGPStringFormat(const TGPStringFormat* Format) noexcept;
  TGPStringFormat(gdiplus::GpStringFormat* Native, Status S) noexcept;
  ~TGPStringFormat() override;

  std::string ClassName() const override { return "TGPStringFormat"; }
  gdiplus::GpStringFormat* Native() const noexcept { return FNative; }

  Status SetAlignment(StringAlignment Align);
  StringAlignment GetAlignment();
  Status SetLineAlignment(StringAlignment Align);
  StringAlignment GetLineAlignment();
  Status SetFormatFlags(gdiplus::StringFormatFlags Flags);
  gdiplus::StringFormatFlags GetFormatFlags();
  Status SetTrimming(StringTrimming Trimming);
  StringTrimming GetTrimming();
  Status SetHotkeyPrefix(HotkeyPrefix Prefix);
  HotkeyPrefix GetHotkeyPrefix();
  /// Becomes a copy of Format, keeping the copy's status whatever it is. A missing Format
  /// raises EAssertionFailed.
  void Assign(const TGPStringFormat* Format);

 private:
  gdiplus::GpStringFormat* FNative = nullptr;
};

/// A font collection. Made plainly it holds no native collection, which nothing here fills.
class TGPFontCollection : public TGdiplusBase {
 public:
  TGPFontCollection() noexcept;
  ~TGPFontCollection() override;

  std::string ClassName() const override { return "TGPFontCollection"; }
  gdiplus::GpFontCollection* Native() const noexcept { return FNative; }

 private:
  gdiplus::GpFontCollection* FNative = nullptr;
};

/// A font family: an installed family, found by name (FontFamilyNotFound otherwise).
class TGPFontFamily : public TGdiplusBase {
 public:
  /// Collection may be nil (the installed fonts).
  explicit TGPFontFamily(std::string_view Name,
                         const TGPFontCollection* Collection = nullptr) noexcept;
  TGPFontFamily(gdiplus::GpFontFamily* Native, Status S) noexcept;
  ~TGPFontFamily() override;

  std::string ClassName() const override { return "TGPFontFamily"; }
  gdiplus::GpFontFamily* Native() const noexcept { return FNative; }

  /// The generic families, made on first use and kept until the process ends; callers never
  /// free them.
  static TGPFontFamily* GenericSansSerif();
  static TGPFontFamily* GenericSerif();
  static TGPFontFamily* GenericMonospace();

 private:
  gdiplus::GpFontFamily* FNative = nullptr;
};

/// A font: a family, an em size in a unit, and style bits (bold 1, italic 2, underline 4,
/// strike-out 8).
class TGPFont : public TGdiplusBase {
 public:
  /// Family may be nil (the font is then not made).
  TGPFont(const TGPFontFamily* Family, float EmSize, std::int32_t Style = gdiplus::FontStyleRegular,
          Unit_ SizeUnit = gdiplus::UnitPoint) noexcept;
  /// A font of the family called FamilyName, or of the generic sans-serif family when that
  /// cannot be made (its status then kept).
  TGPFont(std::string_view FamilyName, float EmSize, TFontStyles Style = TFontStyles(),
          Unit_ SizeUnit = gdiplus::UnitPoint,
          const TGPFontCollection* Collection = nullptr) noexcept;
  TGPFont(gdiplus::GpFont* Native, Status S) noexcept;
  ~TGPFont() override;

  std::string ClassName() const override { return "TGPFont"; }
  gdiplus::GpFont* Native() const noexcept { return FNative; }

 private:
  gdiplus::GpFont* FNative = nullptr;
};

}  // namespace nephora
