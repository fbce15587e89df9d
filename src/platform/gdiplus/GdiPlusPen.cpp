// Pens: a brush, a width in world units, dashes and an end cap. End caps other than flat are
// shapes painted together with the stroke.

#include "platform/gdiplus/GdiPlusPen.h"

#include <cmath>
#include <numbers>

#include "platform/gdiplus/GdiPlus_p.h"

namespace nephora::gdiplus {

namespace {

// Shared by Apply, which sets Cairo's limit, and Reach, which bounds how far a miter can extend.
constexpr double kMiterLimit = 10;

// Dashes and gaps in pen widths.
const std::vector<double>& DashWidths(DashStyle Dash) {
  // Dash and gap lengths in pen widths, indexed by the DashStyle value. Custom maps to the empty
  // first pattern, which draws solid.
  static const std::vector<double> Patterns[] = {
      {}, {3, 1}, {1, 1}, {3, 1, 1, 1}, {3, 1, 1, 1, 1, 1}};
  return Patterns[Dash == DashStyleCustom ? 0 : Dash];
}

}  // namespace

void GpPen::Apply(cairo_t* Cr) const {
  double unit = Width;
  // A width of zero draws a one-pixel line. Resetting Cr's matrix here means the caller must
  // already have built the path in world space and must restore the matrix itself afterwards.
  if (Width <= 0) {
    // One pixel wide whatever the transform: the path is already built, so the stroke can be
    // made in the surface's pixels.
    cairo_identity_matrix(Cr);
    unit = 1;
  }
  cairo_set_line_width(Cr, unit);
  // Cairo always gets butt caps; other end caps are added as shapes by CapsPath.
  cairo_set_line_cap(Cr, CAIRO_LINE_CAP_BUTT);
  cairo_set_line_join(Cr, CAIRO_LINE_JOIN_MITER);
  cairo_set_miter_limit(Cr, kMiterLimit);
  // A copy, so that scaling by the width leaves the shared static patterns untouched. An empty
  // list turns dashing off.
  std::vector<double> dashes = DashWidths(Dash);
  for (auto& d : dashes) d *= unit;
  cairo_set_dash(Cr, dashes.data(), static_cast<int>(dashes.size()), 0);
}

// Gives a bound, in device pixels, on how far the stroke may reach beyond the path.
double GpPen::Reach(const cairo_matrix_t& World) const noexcept {
  // The pen's width in device pixels along World's most stretched direction.
  double width = 1;
  if (Width > 0) {
    const double a = World.xx, b = World.xy, c = World.yx, d = World.yy;
    const double sum = (a * a + b * b + c * c + d * d) / 2;
    const double spread = std::hypot((a * a + b * b - c * c - d * d) / 2, a * c + b * d);
    // sqrt(sum + spread) is World's largest singular value. For example, a scale of 2 in x and 1
    // in y gives sum 2.5 and spread 1.5, so the factor is 2; a pen of width 3 then reaches 5 * 6 +
    // 2 = 32.
    width = Width * std::sqrt(sum + spread);
  }
  // A miter reaches half the limit's widths from its corner; caps and anti-aliasing less.
  return kMiterLimit / 2 * width + 2;
}

cairo_matrix_t GpPen::StrokeSpace(const cairo_matrix_t& World) const noexcept {
  // Matches Apply: hairline pens stroke in the surface's pixels, others in World.
  if (Width > 0) return World;
  cairo_matrix_t pixels;
  cairo_matrix_init_identity(&pixels);
  return pixels;
}

double GpPen::DashPeriod() const noexcept {
  double period = 0;
  for (const double d : DashWidths(Dash)) period += d;
  // For example, pattern {3, 1, 1, 1} at width 2 gives 12; solid gives 0.
  return period * (Width > 0 ? Width : 1);
}

// Flat must be a flattened path: only move, line and close entries carry points that are read.
// Each open figure gets a cap at its last point only, added to Cr as a separate closed sub-path.
// Answers whether any cap was added.
bool GpPen::CapsPath(cairo_t* Cr, const cairo_path_t* Flat) const {
  if (EndCap == LineCapFlat || Width <= 0) return false;
  const double h = Width / 2;
  bool any = false;
  // The last two distinct points of an open figure give where it ends and which way.
  double px = 0, py = 0, ex = 0, ey = 0;
  int points = 0;
  const auto cap = [&] {
    // Fewer than two distinct points give no direction. Equal points are skipped below, so len is
    // never zero here.
    if (points < 2) return;
    const double len = std::hypot(ex - px, ey - py);
    // u is the unit direction of the last segment, and n is its left-hand normal scaled to half
    // the width.
    const double ux = (ex - px) / len, uy = (ey - py) / len, nx = -uy * h, ny = ux * h;
    cairo_new_sub_path(Cr);
    if (EndCap == LineCapRound) {
      // A full circle of half the width; the half lying over the stroke only overlaps it.
      cairo_arc(Cr, ex, ey, h, 0, 2 * std::numbers::pi);
    } else if (EndCap == LineCapSquare) {
      cairo_move_to(Cr, ex + nx, ey + ny);
      // A square cap extends the stroke by half the width past the end.
      cairo_line_to(Cr, ex + nx + ux * h, ey + ny + uy * h);
      cairo_line_to(Cr, ex - nx + ux * h, ey - ny + uy * h);
      cairo_line_to(Cr, ex - nx, ey - ny);
    } else {
      cairo_move_to(Cr, ex + nx, ey + ny);
      // A triangle cap's apex lies half the width past the end, on the stroke's centre line.
      cairo_line_to(Cr, ex + ux * h, ey + uy * h);
      cairo_line_to(Cr, ex - nx, ey - ny);
    }
    cairo_close_path(Cr);
    any = true;
  };
  // Each entry's header length counts its header and its points, so the index steps from header to
  // header.
  for (int i = 0; i < Flat->num_data; i += Flat->data[i].header.length) {
    const cairo_path_data_t& d = Flat->data[i];
    if (d.header.type == CAIRO_PATH_MOVE_TO) {
      cap();
      ex = Flat->data[i + 1].point.x, ey = Flat->data[i + 1].point.y;
      points = 1;
    } else if (d.header.type == CAIRO_PATH_LINE_TO) {
      const double x = Flat->data[i + 1].point.x, y = Flat->data[i + 1].point.y;
      // A repeated point would give a zero-length direction, so it is skipped and the previous
      // segment still decides the cap.
      if (x == ex && y == ey) continue;
      px = ex, py = ey, ex = x, ey = y;
      ++points;
    } else if (d.header.type == CAIRO_PATH_CLOSE_PATH) {
      // The next cap() does nothing until a following move_to starts a new figure.
      points = 0;  // closed: no ends
    }
  }
  // The loop caps a figure only when the next one starts, so the last figure is capped here.
  cap();
  return any;
}

namespace {

bool ValidPenWidth(float Width, Unit WidthUnit, Status& Refusal) {
  // A non-finite or negative width, or a unit outside the enumeration, answers InvalidParameter. A
  // known unit other than world answers NotImplemented. A width of 0 is accepted as a one-pixel
  // pen.
  if (!AllFinite({Width}) || Width < 0 || WidthUnit < UnitWorld || WidthUnit > UnitMillimeter) {
    Refusal = InvalidParameter;
    return false;
  }
  if (WidthUnit != UnitWorld) {
    Refusal = NotImplemented;
    return false;
  }
  return true;
}

Status NewPen(std::unique_ptr<GpBrush> Brush, float Width, GpPen** Pen) {
  // Held by unique_ptr until fully set, then handed to the caller, who frees it with
  // GdipDeletePen.
  auto pen = std::make_unique<GpPen>();
  pen->Brush = std::move(Brush);
  pen->Width = Width;
  *Pen = pen.release();
  return Ok;
}

}  // namespace

Status GdipCreatePen1(ARGB Color, float Width, Unit WidthUnit, GpPen** Pen) noexcept {
  Status refusal = Ok;
  // The out pointer is checked before the width, so a null Pen always answers InvalidParameter.
  if (!Pen) return InvalidParameter;
  if (!ValidPenWidth(Width, WidthUnit, refusal)) return refusal;
  if (!SessionRunning()) return GdiplusNotInitialized;
  return Guarded([&] { return NewPen(NewSolidBrush(Color), Width, Pen); });
}

Status GdipCreatePen2(GpBrush* Brush, float Width, Unit WidthUnit, GpPen** Pen) noexcept {
  Status refusal = Ok;
  if (!Brush || !Pen) return InvalidParameter;
  if (!ValidPenWidth(Width, WidthUnit, refusal)) return refusal;
  if (!SessionRunning()) return GdiplusNotInitialized;
  // The pen keeps its own clone, and the caller keeps ownership of Brush.
  return Guarded([&] { return NewPen(Brush->Clone(), Width, Pen); });
}

Status GdipDeletePen(GpPen* Pen) noexcept {
  if (!Pen) return InvalidParameter;
  delete Pen;
  return Ok;
}

Status GdipGetPenBrushFill(GpPen* Pen, GpBrush** Brush) noexcept {
  if (!Pen || !Brush) return InvalidParameter;
  return Guarded([&] {
    *Brush = Pen->Brush->Clone().release();
    return Ok;
  });
}

Status GdipSetPenBrushFill(GpPen* Pen, GpBrush* Brush) noexcept {
  if (!Pen || !Brush) return InvalidParameter;
  return Guarded([&] {
    // Assigning the clone releases the brush the pen held before.
    Pen->Brush = Brush->Clone();
    return Ok;
  });
}

Status GdipGetPenFillType(GpPen* Pen, PenType* Type) noexcept {
  if (!Pen || !Type) return InvalidParameter;
  *Type = static_cast<PenType>(Pen->Brush->Type());
  return Ok;
}

Status GdipSetPenDashStyle(GpPen* Pen, DashStyle Style) noexcept {
  if (!Pen || Style < DashStyleSolid || Style > DashStyleCustom) return InvalidParameter;
  // Custom dashes are refused here, so DashWidths meets Custom only if Dash was set some other
  // way.
  if (Style == DashStyleCustom) return NotImplemented;
  Pen->Dash = Style;
  return Ok;
}

Status GdipGetPenDashStyle(GpPen* Pen, DashStyle* Style) noexcept {
  if (!Pen || !Style) return InvalidParameter;
  *Style = Pen->Dash;
  return Ok;
}

Status GdipSetPenEndCap(GpPen* Pen, LineCap Cap) noexcept {
  if (!Pen) return InvalidParameter;
  switch (Cap) {
    case LineCapFlat:
    case LineCapSquare:
    case LineCapRound:
    case LineCapTriangle:
      // Only these four caps are stored; CapsPath draws square, round and triangle, and flat adds
      // nothing.
      Pen->EndCap = Cap;
      return Ok;
    case LineCapNoAnchor:
    case LineCapSquareAnchor:
    case LineCapRoundAnchor:
    case LineCapDiamondAnchor:
    case LineCapArrowAnchor:
    case LineCapCustom:
      return NotImplemented;
  }
  // Values outside the enumeration fall through the switch and answer InvalidParameter.
  return InvalidParameter;
}

}  // namespace nephora::gdiplus
