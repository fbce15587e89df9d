/*
 * Implements the routines declared in CloudGDIPRoutines.h, plus the font and text helpers of
 * TGPGraphics. FillGDIP turns a parameter record into one brush (solid, linear, angled or hatch),
 * or hands gtTexture to the picture's own tiling fill. It then strokes the same shape with a pen.
 * ArrowGDIP gets its four vertices from internal::ArrowPoints and fills them. The text members
 * build a fresh GDI+ font from a platform TFont on every call through MakeFont, then measure
 * and/or draw with it. The two style flags are the only state here that outlives a call.
 */
#include "imaging/CloudGDIPRoutines.h"

#include <atomic>
#include <cmath>
#include <string>

#include "imaging/CloudGDIPBrush.h"
#include "imaging/CloudGDIPDraw.h"
#include "imaging/CloudGDIPGraphics.h"
#include "imaging/CloudGDIPPicture.h"
#include "imaging/CloudGDIPText.h"
#include "platform/drawing/Graphics.h"

namespace nephora {

namespace {

// Atomic so the setters and getters below can be called from any thread without a data race;
// nothing else in this file reads them.
std::atomic<bool> GWin7{false};
std::atomic<bool> GGlass{false};

// Nearest integer, halves to even.
std::int32_t RoundEven(double Value) {
  // std::nearbyint follows the current rounding mode, which defaults to nearest with ties to even:
  // 2.5 gives 2, 3.5 gives 4.
  return static_cast<std::int32_t>(std::nearbyint(Value));
}

std::uint8_t LowByte(std::int32_t Value) {
  // Only bits 0..7 survive, so opacities wrap rather than clamp: 300 gives 44 and -1 gives 255.
  return static_cast<std::uint8_t>(Value & 0xFF);
}

}  // namespace

ARGB ColorToARGB(TColor Color) noexcept {
  return MakeColor(255, Color);
}

void FillGDIP(const TGDIPFillParameters& P) {
  if (P.Graphics == nullptr) return;
  TGPGraphics& g = *P.Graphics;
  // Fillpath with a null Path falls back to R, for both the fill and the border.
  const bool onPath = P.Fillpath && P.Path != nullptr;
  const ARGB from = MakeColor(LowByte(P.OpacityFrom), P.ColorFrom);
  const ARGB to = MakeColor(LowByte(P.OpacityTo), P.ColorTo);
  const auto fill = [&](const TGPBrush& Brush) {
    if (onPath)
      g.FillPath(Brush, *P.Path);
    else
      g.FillRectangle(Brush, P.R);
  };
  // The gradient box is one unit larger than R on every side, e.g. R (10,10,100,50) gives
  // (9,9,102,52), so the end colours lie just outside the filled area.
  const TGPRectF gradient = MakeRect(P.R.X - 1, P.R.Y - 1, P.R.Width + 2, P.R.Height + 2);
  const auto linear = [&](LinearGradientMode Mode) {
    TGPLinearGradientBrush brush(gradient, from, to, Mode);
    brush.SetGammaCorrection(true);
    fill(brush);
    // The top line is always laid along R, even when the fill followed Path. gtAngle does not go
    // through this lambda, so it never gets the line.
    if (P.Mirror) {
      const TGPSolidBrush line(from);
      g.FillRectangle(line, MakeRect(P.R.X, P.R.Y, P.R.Width, 1.0f));
    }
  };
  switch (P.GT) {
    case gtSolid: {
      const TGPSolidBrush brush(from);
      fill(brush);
      break;
    }
    case gtVertical:
      linear(gdiplus::LinearGradientModeVertical);
      break;
    case gtHorizontal:
      linear(gdiplus::LinearGradientModeHorizontal);
      break;
    case gtForwardDiagonal:
      linear(gdiplus::LinearGradientModeForwardDiagonal);
      break;
    case gtBackwardDiagonal:
      linear(gdiplus::LinearGradientModeBackwardDiagonal);
      break;
    case gtAngle: {
      TGPLinearGradientBrush brush(gradient, from, to, static_cast<float>(P.Angle), true);
      brush.SetGammaCorrection(true);
      fill(brush);
      break;
    }
    case gtHatch: {
      // ColorFrom and OpacityFrom become the hatch lines; ColorTo and OpacityTo become the
      // background.
      const TGPHatchBrush brush(P.HatchStyle, from, to);
      fill(brush);
      break;
    }
    case gtTexture:
      // The picture tiles itself; the colours and opacities of the record play no part here.
      if (P.Image != nullptr) {
        if (onPath)
          P.Image->FillPath(g, *P.Path);
        else
          P.Image->FillRect(g, P.R);
      }
      break;
    case gtRadial:
    case gtPath:
    case gtNone:
      break;
  }
  // The border takes its alpha from OpacityFrom; OpacityTo is never used for it.
  if (P.BorderColor == clNone) return;
  TGPPen pen(MakeColor(LowByte(P.OpacityFrom), P.BorderColor), static_cast<float>(P.BorderWidth));
  pen.SetDashStyle(P.BorderStyle);
  if (onPath)
    g.DrawPath(&pen, P.Path);
  else
    g.DrawRectangle(pen, P.R);
}

void ShadowGDIP(TGPGraphics& Graphics, const TGPRectF& R) {
  TGPGraphicsPath path(gdiplus::FillModeAlternate);
  path.AddRectangle(R);
  TGPPathGradientBrush brush(path);
  // Positions run from the rectangle outline (0) to its centre (1). Clamp keeps the brush from
  // repeating beyond the path.
  brush.SetWrapMode(gdiplus::WrapModeClamp);
  // Positions count from the outline (0) to the centre (1).
  const ARGB grey = MakeColor(180, 0x80, 0x80, 0x80);
  // Alpha 0 at the outline fades to grey by position 0.1, and the grey then stays flat to the
  // centre.
  const ARGB colors[3] = {0x00000000u, grey, grey};
  const float positions[3] = {0.0f, 0.1f, 1.0f};
  brush.SetInterpolationColors(colors, positions, 3);
  Graphics.FillPath(brush, path);
}

namespace internal {

std::array<TGPPoint, 4> ArrowPoints(const TPoint& StartPoint, const TPoint& EndPoint,
                                    std::int32_t Size, double HorizontalFactor,
                                    double VerticalFactor) {
  // Worked example: start (0,0), end (10,0), Size 10, both factors 1. That gives hx=hy=10, dx=10,
  // dy=0, d=10, base (0,0), px=0, py=5. The points are then (10,0), (0,-5), (0,0), (0,5). 64-bit
  // differences keep dx*dx from overflowing for far-apart points.
  const std::int64_t hx = RoundEven(Size * HorizontalFactor);
  const std::int64_t hy = RoundEven(Size * VerticalFactor);
  const std::int64_t dx = static_cast<std::int64_t>(EndPoint.X) - StartPoint.X;
  const std::int64_t dy = static_cast<std::int64_t>(EndPoint.Y) - StartPoint.Y;
  std::int64_t d = RoundEven(std::sqrt(static_cast<double>(dx * dx + dy * dy)));
  // With equal points dx and dy are 0, so every vertex comes out equal to EndPoint.
  if (d == 0) d = 1;  // equal points: a degenerate head at the end point
  const auto bx = static_cast<std::int32_t>(EndPoint.X - (dx * hx) / d);
  const auto by = static_cast<std::int32_t>(EndPoint.Y - (dy * hy) / d);
  // Integer division truncates toward zero, so an odd hx loses half a unit (5 gives 2). The two
  // side points are mirror images about the base, so the base vertex always lies on the line
  // between them.
  const auto px = static_cast<std::int32_t>((dy * (hx / 2)) / d);
  const auto py = static_cast<std::int32_t>((dx * (hy / 2)) / d);
  return {TGPPoint{EndPoint.X, EndPoint.Y}, TGPPoint{bx + px, by - py}, TGPPoint{bx, by},
          TGPPoint{bx - px, by + py}};
}

}  // namespace internal

void ArrowGDIP(TGPGraphics& Graphics, const TPoint& StartPoint, const TPoint& EndPoint,
               std::int32_t Size, TColor Color, double HorizontalFactor, double VerticalFactor) {
  const std::array<TGPPoint, 4> points =
      internal::ArrowPoints(StartPoint, EndPoint, Size, HorizontalFactor, VerticalFactor);
  // Opaque: the arrow has no opacity argument.
  const TGPSolidBrush brush(MakeColor(255, Color));
  Graphics.FillPolygon(brush, points.data(), 4, gdiplus::FillModeAlternate);
}

std::unique_ptr<TEncoderQualityParameters> GetEncoderQualityParameters(std::int32_t Quality) {
  auto list = std::make_unique<TEncoderQualityParameters>();
  // Clamped before the unsigned cast: -5 gives 0 and 150 gives 100.
  list->Quality = static_cast<std::uint32_t>(Quality < 0 ? 0 : Quality > 100 ? 100 : Quality);
  list->Count = 1;
  list->Parameter[0].Guid = gdiplus::EncoderQuality;
  list->Parameter[0].NumberOfValues = 1;
  list->Parameter[0].Type = gdiplus::EncoderParameterValueTypeLong;
  // Value points into this same heap object. The list must therefore stay alive and unmoved while
  // an encoder uses it, and a copied struct would still point at the original's Quality.
  list->Parameter[0].Value = &list->Quality;
  return list;
}

void SetWin7(bool Value) noexcept {
  GWin7.store(Value);
}
bool IsWin7() noexcept {
  return GWin7.load();
}
void SetGlass(bool Value) noexcept {
  GGlass.store(Value);
}
bool IsGlass() noexcept {
  return GGlass.load();
}

// ---- Text of the drawing surface with a platform font --------------------------------------

std::unique_ptr<TGPFont> TGPGraphics::MakeFont(const TFont& Font) {
  // Only a missing family or style falls back to Arial; any other failure status keeps the first
  // family.
  auto family = std::make_unique<TGPFontFamily>(Font.Name);
  if (family->LastStatus() == gdiplus::FontFamilyNotFound ||
      family->LastStatus() == gdiplus::FontStyleNotFound)
    family = std::make_unique<TGPFontFamily>("Arial");
  std::int32_t style = gdiplus::FontStyleRegular;
  if (Font.Style.Contains(fsBold)) style |= gdiplus::FontStyleBold;
  if (Font.Style.Contains(fsItalic)) style |= gdiplus::FontStyleItalic;
  if (Font.Style.Contains(fsUnderline)) style |= gdiplus::FontStyleUnderline;
  if (Font.Style.Contains(fsStrikeOut)) style |= gdiplus::FontStyleStrikeout;
  // UnitPoint makes Font.Size() a size in points.
  return std::make_unique<TGPFont>(family.get(), static_cast<float>(Font.Size()), style,
                                   gdiplus::UnitPoint);
}

std::int32_t TGPGraphics::DrawText(std::string_view Text, std::int32_t Length, TRect& Rect,
                                   const TFont& Font, std::uint32_t Format,
                                   TColor BackgroundColor) {
  const std::unique_ptr<TGPFont> font = MakeFont(Font);
  // With DT_CALCRECT only Rect is updated and nothing is drawn. Format's other bits are not read.
  const bool measureOnly = (Format & DT_CALCRECT) != 0;
  if (measureOnly || BackgroundColor != clNone) {
    const int size = Font.Size();
    // Margin by font size: 8 or less gives 2, 9 gives 3 (0.67 rounds to 1), 11 gives 4, 14 gives
    // 6.
    const double margin = size > 8 ? 2 + RoundEven((size - 8) / 1.5) : 2;
    // A trailing blank has no width of its own: it is measured as an "i".
    std::string copy(Text);
    // A single-character string is left as it is, even if it is a blank.
    if (copy.size() > 1 && copy.back() == ' ') copy.back() = 'i';
    TGPRectF box{};
    // The layout box is 1000 units wider than Rect, so Rect's own width does not narrow the
    // measurement.
    MeasureString(copy, Length, font.get(),
                  MakeRect(static_cast<float>(Rect.Left), static_cast<float>(Rect.Top),
                           static_cast<float>(Rect.Right - Rect.Left + 1000),
                           static_cast<float>(Rect.Bottom - Rect.Top)),
                  box);
    // The caller's Rect is rewritten whenever measuring happens: a measured width of 57.3 at size
    // 14 gives Right = Left + 51.
    Rect.Right = Rect.Left + RoundEven(box.Width - margin);
    Rect.Bottom = Rect.Top + RoundEven(box.Height);
    if (BackgroundColor != clNone) {
      const TGPSolidBrush background(ColorToARGB(BackgroundColor));
      // The background starts one unit right of Rect.Left and uses the unrounded measured height.
      FillRectangle(background,
                    MakeRect(static_cast<float>(Rect.Left + 1), static_cast<float>(Rect.Top),
                             static_cast<float>(box.Width - margin + 1), box.Height));
    }
  }
  if (!measureOnly) {
    const TGPSolidBrush brush(ColorToARGB(Font.Color));
    // Text is drawn from Rect's top-left point with no clipping or wrapping to Rect.
    DrawString(Text, Length, font.get(),
               MakePointF(static_cast<float>(Rect.Left), static_cast<float>(Rect.Top)), &brush);
  }
  // When neither measuring nor a background is asked for, Rect is untouched and the caller's own
  // height is returned.
  return Rect.Bottom - Rect.Top;
}

std::int32_t TGPGraphics::TextWidth(std::string_view Text, const TFont& Font) {
  const std::unique_ptr<TGPFont> font = MakeFont(Font);
  TGPRectF box{};
  // Length -1 measures the whole text; the 10000-unit square bounds the layout.
  MeasureString(Text, -1, font.get(), MakeRect(0.0f, 0.0f, 10000.0f, 10000.0f), box);
  return RoundEven(box.Width);
}

std::int32_t TGPGraphics::TextHeight(std::string_view Text, const TFont& Font) {
  const std::unique_ptr<TGPFont> font = MakeFont(Font);
  TGPRectF box{};
  MeasureString(Text, -1, font.get(), MakeRect(0.0f, 0.0f, 10000.0f, 10000.0f), box);
  return RoundEven(box.Height);
}

}  // namespace nephora
