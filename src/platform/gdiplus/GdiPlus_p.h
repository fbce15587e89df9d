#pragma once
// Private to the flat drawing interface: what its handles hold (Cairo objects and decoded
// pixels) and the helpers its sources share.

#include <cairo.h>

#include <exception>
#include <functional>
#include <initializer_list>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "platform/drawing/CanvasCairo_p.h"
#include "platform/drawing/Graphics.h"
#include "platform/drawing/Graphics_p.h"
#include "platform/gdiplus/GdiPlusAttributes.h"
#include "platform/gdiplus/GdiPlusBrush.h"
#include "platform/gdiplus/GdiPlusPen.h"
#include "platform/gdiplus/GdiPlusRegion.h"
#include "platform/gdiplus/GdiPlusText.h"
#include "platform/gdiplus/GdiPlusTypes.h"
#include "platform/system/Environment.h"

namespace nephora::gdiplus {

/// Whether a session runs (creating calls answer GdiplusNotInitialized otherwise).
bool SessionRunning() noexcept;

/// Raised where a helper deep in a call must answer the call with Status; Guarded answers it.
struct EDrawingStatus {
  Status Answer;
};

/// Runs Body and turns what it raises into a status: no call of the interface raises.
template <class F>
Status Guarded(F&& Body) noexcept {
  try {
    return Body();
  } catch (const EDrawingStatus& e) {
    return e.Answer;
  } catch (const std::bad_alloc&) {
    return OutOfMemory;
  } catch (const EInvalidGraphic&) {
    return InvalidParameter;
  } catch (...) {
    return GenericError;
  }
}

bool AllFinite(std::initializer_list<double> Values) noexcept;
/// Pixels per unit at 96 pixels per inch; the world and display units are the pixel; 0 for a
/// value outside the enumeration.
double PixelsPerUnit(Unit U) noexcept;

// ---- Matrices -------------------------------------------------------------------------------

struct GpMatrix {
  cairo_matrix_t M;
};

/// M becomes M with Op applied before it (prepend) or after it (append).
Status CombineMatrix(cairo_matrix_t& M, const cairo_matrix_t& Op, MatrixOrder Order) noexcept;
/// The sine and cosine of an angle in degrees; exact for multiples of 90.
void SinCosDegrees(double Degrees, double& Sin, double& Cos) noexcept;
/// A clockwise rotation by Degrees; exact for multiples of 90.
cairo_matrix_t RotationMatrix(double Degrees) noexcept;
/// Whether M has an inverse that Cairo accepts.
bool MatrixInvertible(const cairo_matrix_t& M) noexcept;
/// Combines Op into M as CombineMatrix does, unless the result has no inverse
/// (InvalidParameter, M unchanged): for transforms that drawing must be able to undo.
Status CombineInvertible(cairo_matrix_t& M, const cairo_matrix_t& Op, MatrixOrder Order) noexcept;

// ---- Images ---------------------------------------------------------------------------------

/// The pixels of a bitmap, shared with the drawing surfaces open on it.
struct TBitmapPixels {
  nephora::internal::TRaster Raster;
  /// Drawing surfaces open on these pixels: they must not move.
  int Surfaces = 0;
};

/// A property item as an image keeps it.
struct TPropertyValue {
  std::uint32_t Id = 0;
  std::uint16_t Type = 0;
  std::string Bytes;
};

/// The property items of an image: read from the file's bytes when first asked for.
struct TPropertyStore {
  /// The bytes of a JPEG, TIFF or PNG file until its items are read; empty otherwise.
  std::string Source;
  bool Read = false;
  std::vector<TPropertyValue> Items;
};

struct GpImage {
  TGUID RawFormat;
  PixelFormat Format = PixelFormatUndefined;
  /// A metafile's size; a bitmap's is that of its pixels.
  int MetafileWidth = 0;
  int MetafileHeight = 0;
  /// Null for a metafile.
  std::shared_ptr<TBitmapPixels> Pixels;
  TPropertyStore Properties;

  bool IsBitmap() const noexcept { return Pixels != nullptr; }
  int Width() const noexcept { return Pixels ? Pixels->Raster.Width : MetafileWidth; }
  int Height() const noexcept { return Pixels ? Pixels->Raster.Height : MetafileHeight; }
};

/// A new bitmap image holding Raster.
std::unique_ptr<GpImage> NewBitmapImage(nephora::internal::TRaster Raster, PixelFormat Format,
                                        const TGUID& RawFormat);
// Surfaces over pixels to draw into them, and pictures made ready to paint from.
using nephora::internal::PicturePattern;
using nephora::internal::RasterSurface;
using nephora::internal::TCairoPattern;
using nephora::internal::TCairoSurface;
using nephora::internal::TPictureLayout;
/// Keeps the bytes a JPEG, TIFF or PNG image was loaded from, for its property items.
void KeepPropertySource(GpImage& Image, const std::string& Bytes);
/// Writes the image's property items into Encoded, a new JPEG or TIFF file of its pixels
/// (other formats are left as they are).
Status EmbedPropertyItems(GpImage& Image, const TGUID& Format, std::string& Encoded);
/// The pixel format a file's header announces, given what its decoder made of it.
PixelFormat StoredPixelFormat(const TGUID& RawFormat, std::string_view Bytes,
                              const nephora::internal::TRaster& Decoded);

// ---- Paths ----------------------------------------------------------------------------------

struct TPathPoint {
  enum TKind : unsigned char { ppStart, ppLine, ppBezier };
  double X = 0;
  double Y = 0;
  /// ppBezier points come in threes: two control points and the end.
  TKind Kind = ppStart;
};

struct TFigure {
  std::vector<TPathPoint> Points;
  bool Closed = false;
};

/// Figures of a path, in world coordinates.
struct TPathData {
  std::vector<TFigure> Figures;
  /// Whether what is added next continues the last figure.
  bool Continues = false;

  std::size_t PointCount() const noexcept;
  /// Starts a figure at (X, Y), or continues the open one with a line to it.
  TFigure& FigureFrom(double X, double Y);
  /// Adds a closed figure through Points (lines).
  void AddClosed(const std::vector<TPathPoint>& Points);
  /// Adds the arc of the ellipse in the box as Bezier curves to Figure.
  static void AppendArc(TFigure& Figure, double X, double Y, double Width, double Height,
                        double StartAngle, double SweepAngle);
  /// The point where an arc starts.
  static void ArcStart(double X, double Y, double Width, double Height, double StartAngle,
                       double& PX, double& PY);
};

struct GpPath {
  TPathData Data;
  FillMode Mode = FillModeAlternate;
};

/// The points of a polygon as path points (a figure they go into sets their kinds).
template <class P>
std::vector<TPathPoint> PolygonPoints(const P* Points, std::int32_t Count) {
  std::vector<TPathPoint> out;
  out.reserve(static_cast<std::size_t>(Count));
  for (std::int32_t i = 0; i < Count; ++i)
    out.push_back({static_cast<double>(Points[i].X), static_cast<double>(Points[i].Y)});
  return out;
}

/// Makes Data the current path of Cr (in its user space).
void AppendPathData(cairo_t* Cr, const TPathData& Data);
cairo_fill_rule_t CairoFillRule(FillMode Mode) noexcept;

// ---- Brushes and pens -----------------------------------------------------------------------

struct GpGraphics;

struct GpBrush {
  virtual ~GpBrush() = default;
  virtual BrushType Type() const noexcept = 0;
  /// A new pattern that paints the brush on On's pixels in user space when that is On's
  /// World; the caller destroys it.
  virtual cairo_pattern_t* Pattern(const GpGraphics& On) const = 0;
  virtual std::unique_ptr<GpBrush> Clone() const = 0;
};

/// Brush as the class T of its kind, or null when it is nil or of another kind.
template <class T>
T* BrushOfKind(GpBrush* Brush, BrushType Kind) noexcept {
  return Brush && Brush->Type() == Kind ? static_cast<T*>(Brush) : nullptr;
}

std::unique_ptr<GpBrush> NewSolidBrush(ARGB Color);
bool ValidWrapMode(WrapMode Wrap) noexcept;
/// How a picture lies on the pixels of On's current view when user space (On's World) maps to
/// its pixels by UserToPicture and Wrap repeats it (WrapModeClamp: nothing past its edges),
/// over all of the view.
TPictureLayout WrappedLayout(const GpGraphics& On, const cairo_matrix_t& UserToPicture,
                             WrapMode Wrap);
cairo_pattern_t* ColourPattern(ARGB Color);
/// Adds colour stops for Colors at Positions (from 0 to 1); with Gamma the colours between
/// stops blend in linear light.
void AddColourStops(cairo_pattern_t* Pattern, const std::vector<ARGB>& Colors,
                    const std::vector<double>& Positions, bool Gamma);
/// Colours at rising positions from exactly 0 to exactly 1, at least two: a preset blend.
bool ValidBlend(const ARGB* Colors, const float* Positions, std::int32_t Count) noexcept;
/// The colour at T (0 to 1) between A and B, in linear light when Gamma is set.
ARGB BlendColour(ARGB A, ARGB B, double T, bool Gamma) noexcept;

struct GpPen {
  std::unique_ptr<GpBrush> Brush;
  double Width = 1;
  DashStyle Dash = DashStyleSolid;
  LineCap EndCap = LineCapFlat;

  /// Sets the width and dashes on Cr, whose user space is the world.
  void Apply(cairo_t* Cr) const;
  /// How far the stroke reaches from its path, in device pixels, under World: miters up to
  /// their limit, end caps and anti-aliasing included.
  double Reach(const cairo_matrix_t& World) const noexcept;
  /// The matrix the stroke is made under (World, or the device's pixels for a pen of width
  /// 0), in whose units the dash pattern is DashPeriod() long (0 when solid).
  cairo_matrix_t StrokeSpace(const cairo_matrix_t& World) const noexcept;
  double DashPeriod() const noexcept;
  /// Adds the end caps of the open figures of Cr's current path as a path of their own (in
  /// user space); false when there are none to add.
  bool CapsPath(cairo_t* Cr, const cairo_path_t* Flat) const;
};

/// What a drawing call draws, as data (GdiPlusShape_p.h).
struct TShape;

// ---- Regions --------------------------------------------------------------------------------

struct GpRegion {
  enum TKind { rkRect, rkPath, rkRegion };
  struct TStep {
    CombineMode Mode = CombineModeReplace;
    TKind Kind = rkRect;
    TGPRectF Rect;
    std::shared_ptr<const GpPath> Path;
    std::shared_ptr<const GpRegion> Region;
  };
  /// The first step's mode is Replace.
  std::vector<TStep> Steps;
};

bool ValidCombineMode(CombineMode Mode) noexcept;
/// The region as an A8 mask of Width x Height pixels under World; the caller destroys it.
cairo_surface_t* RegionMask(const GpRegion& Region, const cairo_matrix_t& World, int Width,
                            int Height);
/// The mask (A8, Width x Height) of Shape filled by Rule under World without anti-aliasing,
/// drawn view by view; the caller destroys it. Raises EDrawingStatus for a shape that cannot
/// be drawn.
cairo_surface_t* ShapeMask(const TShape& Shape, cairo_fill_rule_t Rule, const cairo_matrix_t& World,
                           int Width, int Height);
/// Combines Shape into Mask (A8, same size) by Mode.
void CombineMask(cairo_surface_t* Mask, cairo_surface_t* Shape, CombineMode Mode);

// ---- Image attributes -----------------------------------------------------------------------

/// The adjustments of one category.
struct TColorAdjust {
  bool NoOp = false;
  bool HasMatrix = false;
  bool HasGrey = false;
  ColorMatrixFlags MatrixFlags = ColorMatrixFlagsDefault;
  ColorMatrix Matrix;
  ColorMatrix Grey;
  bool HasThreshold = false;
  float Threshold = 0;
  bool HasGamma = false;
  float Gamma = 1;
  bool HasKey = false;
  ARGB KeyLow = 0;
  ARGB KeyHigh = 0;
  std::vector<ColorMap> Remap;

  /// Whether anything is set, no-op included.
  bool Any() const noexcept;
  /// Whether applying it may change a pixel.
  bool Adjusts() const noexcept;
  /// The straight ARGB colour C adjusted.
  ARGB Apply(ARGB C) const noexcept;
};

struct GpImageAttributes {
  TColorAdjust Types[ColorAdjustTypeCount];
  bool HasWrap = false;
  WrapMode Wrap = WrapModeClamp;
  ARGB WrapColor = 0;

  /// The adjustments that apply to Type: its own when anything is set in it, else the
  /// default category's.
  const TColorAdjust& For(ColorAdjustType Type) const noexcept;
};

/// Pixels adjusted by Adjust; the result has alpha.
nephora::internal::TRaster AdjustedRaster(const TColorAdjust& Adjust,
                                          const nephora::internal::TRaster& Pixels);

// ---- Text -----------------------------------------------------------------------------------

struct GpFontFamily {
  /// As fontconfig spells it.
  std::string Name;
};

struct GpFontCollection {};

struct GpFont {
  GpFontFamily Family;
  float EmSize = 0;
  std::int32_t Style = FontStyleRegular;
  Unit SizeUnit = UnitPoint;
};

struct GpStringFormat {
  StringFormatFlags Flags = 0;
  std::uint16_t Language = 0;
  StringAlignment Align = StringAlignmentNear;
  StringAlignment LineAlign = StringAlignmentNear;
  StringTrimming Trimming = StringTrimmingCharacter;
  HotkeyPrefix Hotkey = HotkeyPrefixNone;
};

// ---- Drawing surfaces -----------------------------------------------------------------------

enum TPaintKind { pkFill, pkStroke, pkPaint };

using nephora::internal::TView;

/// Makes a new pattern for On as it draws on its current view (On.View); the caller destroys it.
using TPatternMaker = std::function<cairo_pattern_t*(const GpGraphics& On)>;

/// One drawing operation: what paints, how, and where.
struct TRenderOp {
  TPatternMaker Source;
  TPaintKind Kind = pkFill;
  cairo_fill_rule_t Rule = CAIRO_FILL_RULE_WINDING;
  cairo_operator_t Operator = CAIRO_OPERATOR_OVER;
  /// In world coordinates (else in the surface's pixels, ignoring the transform).
  bool World = true;
  /// What is filled or stroked (null for a paint), in world coordinates; it reaches Cairo cut
  /// down to the pixels of the view drawn on (GdiPlusShape_p.h).
  const TShape* Shape = nullptr;
  /// For strokes: the pen.
  const GpPen* Pen = nullptr;
  /// For pkPaint: paints through this mask (in user space) rather than everywhere.
  TPatternMaker Mask;
};

struct GpGraphics {
  GpGraphics(cairo_surface_t* Target, std::shared_ptr<TBitmapPixels> OnPixels);
  ~GpGraphics();
  GpGraphics(const GpGraphics&) = delete;
  GpGraphics& operator=(const GpGraphics&) = delete;

  /// Fills or strokes Op's shape, or paints, with Op's source under the transform and
  /// smoothing, view by view (SurfaceViews). Every view's source and mask are made before any
  /// pixel changes; a shape that cannot be drawn (ValueOverflow) changes nothing.
  Status Render(const TRenderOp& Op);
  /// Fills Shape (world coordinates) with Brush.
  Status Fill(const GpBrush& Brush, cairo_fill_rule_t Rule, const TShape& Shape);
  /// Outlines Shape with Pen.
  Status Stroke(const GpPen& Pen, const TShape& Shape);
  /// Combines a shape's mask (A8, the surface's size; taken over) into the clip.
  void CombineClip(cairo_surface_t* Shape, CombineMode Mode);
  int Width() const noexcept;
  int Height() const noexcept;
  /// User space to the device pixels of the current view (World, moved to the view's corner).
  cairo_matrix_t ViewWorld() const noexcept;

  cairo_surface_t* Surface = nullptr;
  cairo_t* Cr = nullptr;
  /// The bitmap's pixels when the surface is on a bitmap.
  std::shared_ptr<TBitmapPixels> Pixels;
  cairo_matrix_t World;
  /// An A8 mask of the pixels drawing may change; null for all of them.
  cairo_surface_t* Clip = nullptr;
  SmoothingMode Smoothing = SmoothingModeDefault;
  CompositingQuality Quality = CompositingQualityDefault;
  TextRenderingHint Hint = TextRenderingHintSystemDefault;
  /// The context handed out by GdipGetDC until it is released.
  cairo_t* Dc = nullptr;
  /// The part of the surface drawn on while Render makes a view's source and mask; all of it
  /// otherwise.
  TView View;

 private:
  void Draw(const TView& In, cairo_pattern_t* Source, cairo_pattern_t* Mask, const TRenderOp& Op,
            Status& Result);
};

/// Draws on Whole (an image surface) with Draw, view by view (SurfaceViews): Draw gets a
/// context whose device space is Whole's, and the view it draws on.
void DrawOnViews(cairo_surface_t* Whole, const std::function<void(cairo_t*, const TView&)>& Draw);

}  // namespace nephora::gdiplus
