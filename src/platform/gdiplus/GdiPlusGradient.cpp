// Gradient brushes: linear gradients as Cairo linear patterns, path gradients as Cairo mesh
// patches fanned from the centre to the path's outline.

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/gdiplus/GdiPlusBrush.h"
#include "platform/gdiplus/GdiPlus_p.h"

namespace nephora::gdiplus {

namespace {

// A preset blend: colours at rising positions from 0 to 1; empty when none is set.
struct TBlend {
  std::vector<ARGB> Colors;
  std::vector<double> Positions;

  // Count entries are copied from each array and the float positions widened to double; callers
  // check them with ValidBlend first.
  void Set(const ARGB* C, const float* P, std::int32_t Count) {
    Colors.assign(C, C + Count);
    Positions.assign(P, P + Count);
  }
};

// ---- Linear gradients -----------------------------------------------------------------------

struct TLinearBrush : GpBrush {
  BrushType Type() const noexcept override { return BrushTypeLinearGradient; }
  // The copy takes every field, the blend vectors included, so a clone changes independently.
  std::unique_ptr<GpBrush> Clone() const override { return std::make_unique<TLinearBrush>(*this); }

  // The caller receives the pattern's reference; the preset blend, when set, replaces the
  // two-colour pair entirely.
  cairo_pattern_t* Pattern(const GpGraphics&) const override {
    cairo_pattern_t* p = cairo_pattern_create_linear(X1, Y1, X2, Y2);
    if (Blend.Colors.empty())
      AddColourStops(p, {Color1, Color2}, {0, 1}, Gamma);
    else
      AddColourStops(p, Blend.Colors, Blend.Positions, Gamma);
    // FlipX and FlipXY reflect, every other mode repeats; Clamp never reaches here because
    // NewLinear refuses it.
    const bool mirrored = Wrap == WrapModeTileFlipX || Wrap == WrapModeTileFlipXY;
    cairo_pattern_set_extend(p, mirrored ? CAIRO_EXTEND_REFLECT : CAIRO_EXTEND_REPEAT);
    return p;
  }

  // The first colour at (X1, Y1), the second at (X2, Y2), in world coordinates.
  double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
  ARGB Color1 = 0, Color2 = 0;
  TBlend Blend;
  bool Gamma = false;
  WrapMode Wrap = WrapModeTile;
};

TLinearBrush* AsLinear(GpBrush* Brush) {
  // Callers treat a null result, a brush of another kind, as InvalidParameter.
  return BrushOfKind<TLinearBrush>(Brush, BrushTypeLinearGradient);
}

Status NewLinear(double X1, double Y1, double X2, double Y2, ARGB Color1, ARGB Color2,
                 WrapMode Wrap, GpLineGradient** Brush) {
  // Equal endpoints are refused because a zero-length gradient has no direction; ModeAngle's NaN
  // and other non-finite values fail AllFinite.
  if (!Brush || !AllFinite({X1, Y1, X2, Y2}) || (X1 == X2 && Y1 == Y2) || !ValidWrapMode(Wrap) ||
      Wrap == WrapModeClamp)
    return InvalidParameter;
  if (!SessionRunning()) return GdiplusNotInitialized;
  return Guarded([&] {
    auto brush = std::make_unique<TLinearBrush>();
    // Gamma stays off and the blend empty until set through the calls below.
    brush->X1 = X1, brush->Y1 = Y1, brush->X2 = X2, brush->Y2 = Y2;
    brush->Color1 = Color1, brush->Color2 = Color2;
    brush->Wrap = Wrap;
    *Brush = brush.release();
    return Ok;
  });
}

// A gradient across the rectangle at Angle: it starts at the corner that comes first along
// that direction and ends at the one that comes last. Scalable: the direction is taken in the
// unit square and stretched with the rectangle, so that the lines of one colour stretch too.
Status NewLinearInRect(double X, double Y, double W, double H, ARGB Color1, ARGB Color2,
                       double Angle, bool Scalable, WrapMode Wrap, GpLineGradient** Brush) {
  if (!AllFinite({X, Y, W, H, Angle}) || W <= 0 || H <= 0) return InvalidParameter;
  double s, c;
  SinCosDegrees(Angle, s, c);
  // Scalable swaps in the rectangle's sides so the direction stretches with it: 45 degrees in a
  // 100 by 50 rectangle gives the direction (0.447, 0.894) after normalising.
  double nx = Scalable ? c * H : c, ny = Scalable ? s * W : s;
  // Sine and cosine are never both zero and W and H are positive, so the length is never zero.
  const double length = std::hypot(nx, ny);
  nx /= length, ny /= length;
  const double corners[4][2] = {{X, Y}, {X + W, Y}, {X, Y + H}, {X + W, Y + H}};
  double low = std::numeric_limits<double>::infinity(), high = -low;
  int first = 0;
  for (int i = 0; i < 4; ++i) {
    const double along = corners[i][0] * nx + corners[i][1] * ny;
    // Strict less keeps the earlier corner on a tie; for the 45-degree example the corners project
    // to 0, 44.7, 44.7 and 89.4, so the gradient runs from (0, 0) to (40, 80).
    if (along < low) low = along, first = i;
    high = std::max(high, along);
  }
  const double span = high - low;
  return NewLinear(corners[first][0], corners[first][1], corners[first][0] + nx * span,
                   corners[first][1] + ny * span, Color1, Color2, Wrap, Brush);
}

// Only the four modes give an angle; any other value yields NaN, which NewLinearInRect rejects as
// InvalidParameter.
double ModeAngle(LinearGradientMode Mode) {
  switch (Mode) {
    case LinearGradientModeHorizontal:
      return 0;
    case LinearGradientModeVertical:
      return 90;
    case LinearGradientModeForwardDiagonal:
      return 45;
    case LinearGradientModeBackwardDiagonal:
      return 135;
  }
  return std::numeric_limits<double>::quiet_NaN();
}

// ---- Path gradients -------------------------------------------------------------------------

struct TPathGradientBrush : GpBrush {
  BrushType Type() const noexcept override { return BrushTypePathGradient; }
  std::unique_ptr<GpBrush> Clone() const override {
    return std::make_unique<TPathGradientBrush>(*this);
  }
  cairo_pattern_t* Pattern(const GpGraphics& On) const override;

  /// The positions of the rings whose colours are blended, from the outline (0) to the
  /// centre (1).
  void Rings(std::vector<double>& Positions) const;
  /// Patches of the fan around the centre.
  cairo_pattern_t* Mesh() const;

  // One colour is reported when all surround colours are equal, otherwise all of them; Surround
  // has at least two entries from creation, so front() has an element.
  std::size_t SurroundCount() const noexcept {
    for (ARGB c : Surround)
      if (c != Surround.front()) return Surround.size();
    return 1;
  }

  TPathData Path;
  // Indexed by point across all figures in order, Bezier control points included.
  std::vector<ARGB> Surround;  // one per point of the path
  // Opaque black until GdipSetPathGradientCenterColor changes it.
  ARGB Centre = 0xFF000000u;
  double CX = 0, CY = 0;
  TBlend Blend;
  bool Gamma = false;
  // Path gradients start clamped, unlike linear ones, which refuse Clamp.
  WrapMode Wrap = WrapModeClamp;
};

TPathGradientBrush* AsPathGradient(GpBrush* Brush) {
  return BrushOfKind<TPathGradientBrush>(Brush, BrushTypePathGradient);
}

// Outline vertices with their colour, after flattening Bezier curves.
struct TOutlineVertex {
  double X, Y;
  ARGB Colour;
};

// Each cubic Bezier segment is replaced by eight straight pieces of the outline.
constexpr int CurvePieces = 8;
// With gamma and no preset blend, the fan is split into eight bands so the nonlinear blend is
// approximated piecewise instead of by one linear band.
constexpr int GammaRings = 8;

void TPathGradientBrush::Rings(std::vector<double>& Positions) const {
  Positions.clear();
  // Preset positions are used as given; otherwise n equal steps: {0, 1} without gamma, and 0,
  // 0.125 up to 1 with it.
  if (!Blend.Positions.empty()) {
    Positions = Blend.Positions;
  } else {
    const int n = Gamma ? GammaRings : 1;
    for (int i = 0; i <= n; ++i) Positions.push_back(static_cast<double>(i) / n);
  }
}

cairo_pattern_t* TPathGradientBrush::Mesh() const {
  std::vector<double> rings;
  Rings(rings);
  cairo_pattern_t* mesh = cairo_pattern_create_mesh();
  const auto setColour = [&](unsigned Corner, ARGB C) {
    // Cairo takes channels from 0 to 1, so each byte is divided by 255, with alpha from the top
    // byte.
    cairo_mesh_pattern_set_corner_color_rgba(mesh, Corner, (C >> 16 & 0xFF) / 255.0,
                                             (C >> 8 & 0xFF) / 255.0, (C & 0xFF) / 255.0,
                                             (C >> 24) / 255.0);
  };
  // The colour of an outline vertex at a ring.
  const auto colourAt = [&](ARGB Outline, std::size_t Ring) {
    // A preset blend gives every vertex the same colour at a ring, ignoring both surround and
    // centre colours.
    if (!Blend.Colors.empty()) return Blend.Colors[Ring];
    return BlendColour(Outline, Centre, rings[Ring], Gamma);
  };
  // Advancing by each figure's raw point count keeps Surround[index + i] on the figure's own point
  // i.
  std::size_t index = 0;  // of the path's points, for their surround colours
  for (const auto& figure : Path.Figures) {
    std::vector<TOutlineVertex> outline;
    const auto& p = figure.Points;
    for (std::size_t i = 0; i < p.size(); ++i) {
      // A Bezier point needs its two followers; one too near the figure's end is taken as a
      // straight vertex.
      if (p[i].Kind == TPathPoint::ppBezier && i + 2 < p.size()) {
        const TPathPoint& from = p[i - 1];
        // Colours along the curve blend the start's and end's surround colours; the control
        // points' colours are not used.
        const ARGB c0 = Surround[index + i - 1], c1 = Surround[index + i + 2];
        // k starts at 1 because the start point is already in the outline, and k = 8 gives t = 1,
        // the end point, which is why the end is not pushed again.
        for (int k = 1; k <= CurvePieces; ++k) {
          const double t = static_cast<double>(k) / CurvePieces, u = 1 - t;
          const double x = u * u * u * from.X + 3 * u * u * t * p[i].X +
                           3 * u * t * t * p[i + 1].X + t * t * t * p[i + 2].X;
          const double y = u * u * u * from.Y + 3 * u * u * t * p[i].Y +
                           3 * u * t * t * p[i + 1].Y + t * t * t * p[i + 2].Y;
          outline.push_back({x, y, BlendColour(c0, c1, t, false)});
        }
        // With the loop's increment, i moves past both control points and the end point.
        i += 2;
      } else {
        outline.push_back({p[i].X, p[i].Y, Surround[index + i]});
      }
    }
    index += p.size();
    // Each edge of the outline and each band between two rings is one patch.
    for (std::size_t e = 0; e < outline.size() && outline.size() > 1; ++e) {
      const TOutlineVertex& a = outline[e];
      const TOutlineVertex& b = outline[(e + 1) % outline.size()];
      for (std::size_t r = 0; r + 1 < rings.size(); ++r) {
        // A ring at 0 lies on the outline and one at 1 collapses onto the centre; at ring 0.25 the
        // patch edge is three quarters of the way from the centre to the vertex.
        const double outer = 1 - rings[r], inner = 1 - rings[r + 1];
        cairo_mesh_pattern_begin_patch(mesh);
        cairo_mesh_pattern_move_to(mesh, CX + (a.X - CX) * outer, CY + (a.Y - CY) * outer);
        cairo_mesh_pattern_line_to(mesh, CX + (b.X - CX) * outer, CY + (b.Y - CY) * outer);
        cairo_mesh_pattern_line_to(mesh, CX + (b.X - CX) * inner, CY + (b.Y - CY) * inner);
        cairo_mesh_pattern_line_to(mesh, CX + (a.X - CX) * inner, CY + (a.Y - CY) * inner);
        // Corners 0 to 3 follow the order the patch was drawn in: a and b on the outer ring, then
        // b and a on the inner.
        setColour(0, colourAt(a.Colour, r));
        setColour(1, colourAt(b.Colour, r));
        setColour(2, colourAt(b.Colour, r + 1));
        setColour(3, colourAt(a.Colour, r + 1));
        cairo_mesh_pattern_end_patch(mesh);
      }
    }
  }
  return mesh;
}

cairo_pattern_t* TPathGradientBrush::Pattern(const GpGraphics& On) const {
  cairo_pattern_t* mesh = Mesh();
  // Clamped, the mesh is returned as it is and paints nothing outside the fan.
  if (Wrap == WrapModeClamp) return mesh;
  // The other wrap modes repeat the path's bounding box, painted once into a tile.
  double left = std::numeric_limits<double>::infinity(), top = left, right = -left, bottom = -left;
  // The box covers every point, Bezier control points included.
  for (const auto& f : Path.Figures)
    for (const auto& p : f.Points) {
      left = std::min(left, p.X), right = std::max(right, p.X);
      top = std::min(top, p.Y), bottom = std::max(bottom, p.Y);
    }
  // One tile pixel per world unit, at most 4096 a side; the tile spans the box exactly.
  constexpr double MaxTileSide = 4096;
  // The floor of 1e-3 keeps the scale finite for a flat path; a 10.5 by 3 box gives an 11 by 3
  // tile, and a 5000-unit side is capped at 4096 pixels.
  const double boxW = std::max(right - left, 1e-3), boxH = std::max(bottom - top, 1e-3);
  const int w = static_cast<int>(std::clamp(std::ceil(boxW), 1.0, MaxTileSide));
  const int h = static_cast<int>(std::clamp(std::ceil(boxH), 1.0, MaxTileSide));
  cairo_matrix_t toTile;
  cairo_matrix_init_scale(&toTile, w / boxW, h / boxH);
  // The translation is applied before the scale, so (left, top) lands on pixel (0, 0) and (right,
  // bottom) on (w, h).
  cairo_matrix_translate(&toTile, -left, -top);
  const TCairoPattern fan(mesh);
  // The pattern keeps the tile: it may paint from the tile's own pixels.
  auto tile = std::make_shared<nephora::internal::TRaster>();
  tile->Reset(w, h, 0);
  // Alpha is set because the fan leaves the tile's area outside the outline unpainted.
  tile->Alpha = true;
  {
    const TCairoSurface surface = RasterSurface(*tile);
    cairo_t* cr = cairo_create(surface.get());
    cairo_set_matrix(cr, &toTile);
    cairo_set_source(cr, fan.get());
    cairo_paint(cr);
    // The status is read while the context still exists; CheckCairo then reports a failure only
    // after the context has been destroyed.
    const cairo_status_t painted = cairo_status(cr);
    cairo_destroy(cr);
    nephora::internal::CheckCairo(painted);
    // Flushing makes the painted pixels reach the tile's memory before the picture pattern reads
    // them.
    cairo_surface_flush(surface.get());
  }
  // The wrap layout places the box-sized tile in world space through the same toTile mapping, and
  // the caller receives the pattern.
  return PicturePattern(std::move(tile), WrappedLayout(On, toTile, Wrap), On.ViewWorld()).release();
}

}  // namespace

// ---- Linear gradient calls ------------------------------------------------------------------

Status GdipCreateLineBrush(const TGPPointF* Point1, const TGPPointF* Point2, ARGB Color1,
                           ARGB Color2, WrapMode Wrap, GpLineGradient** Brush) noexcept {
  if (!Point1 || !Point2) return InvalidParameter;
  return NewLinear(Point1->X, Point1->Y, Point2->X, Point2->Y, Color1, Color2, Wrap, Brush);
}

Status GdipCreateLineBrushI(const TGPPoint* Point1, const TGPPoint* Point2, ARGB Color1,
                            ARGB Color2, WrapMode Wrap, GpLineGradient** Brush) noexcept {
  if (!Point1 || !Point2) return InvalidParameter;
  // Integer points go through the same checks as float ones.
  return NewLinear(Point1->X, Point1->Y, Point2->X, Point2->Y, Color1, Color2, Wrap, Brush);
}

Status GdipCreateLineBrushFromRect(const TGPRectF* Rect, ARGB Color1, ARGB Color2,
                                   LinearGradientMode Mode, WrapMode Wrap,
                                   GpLineGradient** Brush) noexcept {
  if (!Rect) return InvalidParameter;
  // Rectangle modes always scale the direction with the rectangle, so a diagonal mode follows the
  // rectangle's own diagonal.
  return NewLinearInRect(Rect->X, Rect->Y, Rect->Width, Rect->Height, Color1, Color2,
                         ModeAngle(Mode), true, Wrap, Brush);
}

Status GdipCreateLineBrushFromRectI(const TGPRect* Rect, ARGB Color1, ARGB Color2,
                                    LinearGradientMode Mode, WrapMode Wrap,
                                    GpLineGradient** Brush) noexcept {
  if (!Rect) return InvalidParameter;
  return NewLinearInRect(Rect->X, Rect->Y, Rect->Width, Rect->Height, Color1, Color2,
                         ModeAngle(Mode), true, Wrap, Brush);
}

Status GdipCreateLineBrushFromRectWithAngle(const TGPRectF* Rect, ARGB Color1, ARGB Color2,
                                            float Angle, bool Scalable, WrapMode Wrap,
                                            GpLineGradient** Brush) noexcept {
  if (!Rect) return InvalidParameter;
  return NewLinearInRect(Rect->X, Rect->Y, Rect->Width, Rect->Height, Color1, Color2, Angle,
                         Scalable, Wrap, Brush);
}

Status GdipCreateLineBrushFromRectWithAngleI(const TGPRect* Rect, ARGB Color1, ARGB Color2,
                                             float Angle, bool Scalable, WrapMode Wrap,
                                             GpLineGradient** Brush) noexcept {
  if (!Rect) return InvalidParameter;
  return NewLinearInRect(Rect->X, Rect->Y, Rect->Width, Rect->Height, Color1, Color2, Angle,
                         Scalable, Wrap, Brush);
}

Status GdipSetLineGammaCorrection(GpLineGradient* Brush, bool UseGammaCorrection) noexcept {
  TLinearBrush* linear = AsLinear(Brush);
  if (!linear) return InvalidParameter;
  // The flag is read only when a pattern is built, so it affects later drawing only.
  linear->Gamma = UseGammaCorrection;
  return Ok;
}

Status GdipSetLinePresetBlend(GpLineGradient* Brush, const ARGB* Colors, const float* Positions,
                              std::int32_t Count) noexcept {
  TLinearBrush* linear = AsLinear(Brush);
  // A valid preset replaces the two colours the brush was created with, for every later pattern.
  if (!linear || !ValidBlend(Colors, Positions, Count)) return InvalidParameter;
  return Guarded([&] {
    linear->Blend.Set(Colors, Positions, Count);
    return Ok;
  });
}

// ---- Path gradient calls --------------------------------------------------------------------

Status GdipCreatePathGradientFromPath(const GpPath* Path, GpPathGradient** Brush) noexcept {
  // Fewer than two points are refused; this also keeps the divisions below away from zero.
  if (!Path || !Brush || Path->Data.PointCount() < 2) return InvalidParameter;
  if (!SessionRunning()) return GdiplusNotInitialized;
  return Guarded([&] {
    auto brush = std::make_unique<TPathGradientBrush>();
    brush->Path = Path->Data;
    // Every point starts opaque white, against the black centre.
    brush->Surround.assign(Path->Data.PointCount(), 0xFFFFFFFFu);
    // The centre: the mean of the path's points.
    for (const auto& f : brush->Path.Figures)
      for (const auto& p : f.Points) brush->CX += p.X, brush->CY += p.Y;
    // The centre is the mean of all points, control points included: a square from (0, 0) to (10,
    // 10) gives (5, 5).
    brush->CX /= static_cast<double>(brush->Surround.size());
    brush->CY /= static_cast<double>(brush->Surround.size());
    *Brush = brush.release();
    return Ok;
  });
}

Status GdipGetPathGradientCenterColor(GpPathGradient* Brush, ARGB* Color) noexcept {
  TPathGradientBrush* gradient = AsPathGradient(Brush);
  if (!gradient || !Color) return InvalidParameter;
  *Color = gradient->Centre;
  return Ok;
}

Status GdipSetPathGradientCenterColor(GpPathGradient* Brush, ARGB Color) noexcept {
  TPathGradientBrush* gradient = AsPathGradient(Brush);
  if (!gradient) return InvalidParameter;
  gradient->Centre = Color;
  return Ok;
}

Status GdipGetPathGradientCenterPoint(GpPathGradient* Brush, TGPPointF* Point) noexcept {
  TPathGradientBrush* gradient = AsPathGradient(Brush);
  if (!gradient || !Point) return InvalidParameter;
  *Point = {static_cast<float>(gradient->CX), static_cast<float>(gradient->CY)};
  return Ok;
}

Status GdipSetPathGradientCenterPoint(GpPathGradient* Brush, const TGPPointF* Point) noexcept {
  TPathGradientBrush* gradient = AsPathGradient(Brush);
  // A non-finite centre is refused; any finite point is accepted, even one outside the path.
  if (!gradient || !Point || !AllFinite({Point->X, Point->Y})) return InvalidParameter;
  gradient->CX = Point->X;
  gradient->CY = Point->Y;
  return Ok;
}

Status GdipGetPathGradientCenterPointI(GpPathGradient* Brush, TGPPoint* Point) noexcept {
  TGPPointF p;
  // Point is checked before the brush, so a null Point gives InvalidParameter whatever Brush is.
  if (!Point) return InvalidParameter;
  const Status s = GdipGetPathGradientCenterPoint(Brush, &p);
  // Each coordinate is rounded half away from zero: 2.5 gives 3 and -2.5 gives -3.
  if (s == Ok)
    *Point = {static_cast<std::int32_t>(std::lround(p.X)),
              static_cast<std::int32_t>(std::lround(p.Y))};
  return s;
}

Status GdipSetPathGradientCenterPointI(GpPathGradient* Brush, const TGPPoint* Point) noexcept {
  if (!Point) return InvalidParameter;
  const TGPPointF p{static_cast<float>(Point->X), static_cast<float>(Point->Y)};
  return GdipSetPathGradientCenterPoint(Brush, &p);
}

Status GdipGetPathGradientPointCount(GpPathGradient* Brush, std::int32_t* Count) noexcept {
  TPathGradientBrush* gradient = AsPathGradient(Brush);
  if (!gradient || !Count) return InvalidParameter;
  *Count = static_cast<std::int32_t>(gradient->Surround.size());
  return Ok;
}

Status GdipGetPathGradientSurroundColorCount(GpPathGradient* Brush, std::int32_t* Count) noexcept {
  TPathGradientBrush* gradient = AsPathGradient(Brush);
  if (!gradient || !Count) return InvalidParameter;
  *Count = static_cast<std::int32_t>(gradient->SurroundCount());
  return Ok;
}

Status GdipGetPathGradientSurroundColorsWithCount(GpPathGradient* Brush, ARGB* Colors,
                                                  std::int32_t* Count) noexcept {
  TPathGradientBrush* gradient = AsPathGradient(Brush);
  if (!gradient || !Colors || !Count) return InvalidParameter;
  const std::size_t n = gradient->SurroundCount();
  // The buffer must hold SurroundCount colours, a single one when all are equal, and Count is then
  // set to the number copied.
  if (*Count < 0 || static_cast<std::size_t>(*Count) < n) return InsufficientBuffer;
  std::copy_n(gradient->Surround.begin(), n, Colors);
  *Count = static_cast<std::int32_t>(n);
  return Ok;
}

Status GdipSetPathGradientSurroundColorsWithCount(GpPathGradient* Brush, const ARGB* Colors,
                                                  std::int32_t* Count) noexcept {
  TPathGradientBrush* gradient = AsPathGradient(Brush);
  if (!gradient || !Colors || !Count || *Count < 1 ||
      static_cast<std::size_t>(*Count) > gradient->Surround.size())
    return InvalidParameter;
  // Points beyond the colours given take the last one: four points with colours {A, B} become A,
  // B, B, B; Count is left unchanged.
  for (std::size_t i = 0; i < gradient->Surround.size(); ++i)
    gradient->Surround[i] = Colors[std::min<std::size_t>(i, static_cast<std::size_t>(*Count) - 1)];
  return Ok;
}

Status GdipSetPathGradientPresetBlend(GpPathGradient* Brush, const ARGB* Colors,
                                      const float* Positions, std::int32_t Count) noexcept {
  TPathGradientBrush* gradient = AsPathGradient(Brush);
  if (!gradient || !ValidBlend(Colors, Positions, Count)) return InvalidParameter;
  return Guarded([&] {
    // When set, the preset's colours replace both the surround and centre colours in every ring.
    gradient->Blend.Set(Colors, Positions, Count);
    return Ok;
  });
}

Status GdipSetPathGradientGammaCorrection(GpPathGradient* Brush, bool UseGammaCorrection) noexcept {
  TPathGradientBrush* gradient = AsPathGradient(Brush);
  if (!gradient) return InvalidParameter;
  gradient->Gamma = UseGammaCorrection;
  return Ok;
}

Status GdipSetPathGradientWrapMode(GpPathGradient* Brush, WrapMode Wrap) noexcept {
  TPathGradientBrush* gradient = AsPathGradient(Brush);
  // Unlike linear brushes, Clamp is accepted here, and it keeps the fan unrepeated.
  if (!gradient || !ValidWrapMode(Wrap)) return InvalidParameter;
  gradient->Wrap = Wrap;
  return Ok;
}

Status GdipGetPathGradientWrapMode(GpPathGradient* Brush, WrapMode* Wrap) noexcept {
  TPathGradientBrush* gradient = AsPathGradient(Brush);
  if (!gradient || !Wrap) return InvalidParameter;
  *Wrap = gradient->Wrap;
  return Ok;
}

}  // namespace nephora::gdiplus
