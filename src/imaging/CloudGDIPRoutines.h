#pragma once
// Ready-made drawing routines over the wrapper classes: a colour conversion, a fill from a
// parameter record (solid, gradient, hatch or picture, with a border), a soft shadow, an
// arrow head, a JPEG quality parameter and two process-wide style flags. Each routine makes
// and frees every object it needs within the call and never raises for drawing failures.

#include <array>
#include <cstdint>
#include <memory>

#include "imaging/CloudGDIPBase.h"
#include "platform/objects/Types.h"

namespace nephora {

class TGPGraphics;
class TGPGraphicsPath;
class TWexGDIPPicture;

/// The text-drawing flag that asks DrawText to measure only.
inline constexpr std::uint32_t DT_CALCRECT = 0x400;

enum TWexGradientType {
  gtSolid,
  gtRadial,
  gtVertical,
  gtHorizontal,
  gtForwardDiagonal,
  gtBackwardDiagonal,
  gtAngle,
  gtHatch,
  gtPath,
  gtTexture,
  gtNone,
};

/// The arguments of FillGDIP. Only the low byte of each opacity counts.
struct TGDIPFillParameters {
  TGPGraphics* Graphics = nullptr;  // required
  TGPGraphicsPath* Path = nullptr;  // required when Fillpath is set
  bool Fillpath = false;            // fill and outline Path instead of R
  TGPRectF R;
  TWexGradientType GT = gtSolid;
  TColor ColorFrom = clBlack;      // solid colour, gradient start, hatch foreground
  TColor ColorTo = clBlack;        // gradient end, hatch background
  std::int32_t OpacityFrom = 255;  // of ColorFrom and of the border
  std::int32_t OpacityTo = 255;
  gdiplus::HatchStyle HatchStyle = gdiplus::HatchStyleHorizontal;
  std::int32_t Angle = 0;            // degrees, for gtAngle
  TWexGDIPPicture* Image = nullptr;  // for gtTexture; may be nil
  TColor BorderColor = clNone;       // clNone: no border
  std::int32_t BorderWidth = 1;
  DashStyle BorderStyle = gdiplus::DashStyleSolid;
  bool Mirror = false;  // after a linear gradient, a one-unit line of ColorFrom along the top
};

/// Opaque ARGB of a platform colour (system colours resolved): 0x00BBGGRR gives 0xFFRRGGBB.
ARGB ColorToARGB(TColor Color) noexcept;

/// Fills R (or Path) by GT, then outlines it unless BorderColor is clNone. gtRadial, gtPath
/// and gtNone fill nothing; gtTexture without Image fills nothing.
void FillGDIP(const TGDIPFillParameters& Parameters);

/// A soft grey shadow over R: transparent at the outline, grey (alpha 180) from a tenth of
/// the way in.
void ShadowGDIP(TGPGraphics& Graphics, const TGPRectF& R);

/// Fills an arrow head in Color whose tip is EndPoint, pointing away from StartPoint; Size
/// scaled by the two factors gives its length and width.
void ArrowGDIP(TGPGraphics& Graphics, const TPoint& StartPoint, const TPoint& EndPoint,
               std::int32_t Size, TColor Color, double HorizontalFactor, double VerticalFactor);

/// An encoder parameter list with one JPEG quality value (clamped to 0..100), which it holds
/// itself: the list stays valid as long as it is kept.
struct TEncoderQualityParameters : EncoderParameters {
  std::uint32_t Quality = 0;
};
std::unique_ptr<TEncoderQualityParameters> GetEncoderQualityParameters(std::int32_t Quality);

/// Two style flags kept for component authors; nothing in the library reads them.
void SetWin7(bool Value) noexcept;
bool IsWin7() noexcept;
void SetGlass(bool Value) noexcept;
bool IsGlass() noexcept;

namespace internal {
/// The four corners of ArrowGDIP's polygon: the tip, one side, the base, the other side.
std::array<TGPPoint, 4> ArrowPoints(const TPoint& StartPoint, const TPoint& EndPoint,
                                    std::int32_t Size, double HorizontalFactor,
                                    double VerticalFactor);
}  // namespace internal

}  // namespace nephora
