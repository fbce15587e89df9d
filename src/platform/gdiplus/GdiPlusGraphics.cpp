// Drawing surfaces: a Cairo context of their own on the target surface (a canvas's or a
// bitmap's pixels), so that their transform never leaks into the canvas's drawing.

#include "platform/gdiplus/GdiPlusGraphics.h"

#include <algorithm>
#include <cmath>

#include "platform/gdiplus/GdiPlusShape_p.h"
#include "platform/gdiplus/GdiPlus_p.h"

namespace nephora::gdiplus {

// The constructor takes its own reference on Target and its own context on it, so a caller may
// drop its reference once this returns. GdipGetImageGraphicsContext does exactly that. When Pixels
// is given, it counts this object among the surfaces drawing on those pixels, and the destructor
// takes that count back.
GpGraphics::GpGraphics(cairo_surface_t* Target, std::shared_ptr<TBitmapPixels> OnPixels)
    : Surface(cairo_surface_reference(Target)),
      Cr(cairo_create(Target)),
      Pixels(std::move(OnPixels)) {
  // World starts as the identity and View as the whole surface. Render changes View only while it
  // makes sources, then puts back this same whole-surface view.
  cairo_matrix_init_identity(&World);
  View = {0, 0, Width(), Height()};
  if (Pixels) ++Pixels->Surfaces;
}

// The context lent out by GdipGetDC and the clip mask go first. The surface is flushed before this
// object's reference to it is dropped, so drawing still pending in Cairo reaches the pixels.
GpGraphics::~GpGraphics() {
  if (Dc) cairo_destroy(Dc);
  if (Clip) cairo_surface_destroy(Clip);
  cairo_destroy(Cr);
  cairo_surface_flush(Surface);
  cairo_surface_destroy(Surface);
  if (Pixels) --Pixels->Surfaces;
}

int GpGraphics::Width() const noexcept {
  return cairo_image_surface_get_width(Surface);
}

int GpGraphics::Height() const noexcept {
  return cairo_image_surface_get_height(Surface);
}

// Gives World with the current view's origin taken off its translation, so user space maps into a
// view surface whose origin is the view's top-left corner. Example: with World the identity and
// View.X at 40000, user x 40010 lands at x 10 of the view.
cairo_matrix_t GpGraphics::ViewWorld() const noexcept {
  cairo_matrix_t m = World;
  m.x0 -= View.X;
  m.y0 -= View.Y;
  return m;
}

// Runs Draw once for each view of Whole. With a single view it draws on Whole itself; otherwise it
// draws on the view surface ViewSurface makes. Each context's status is read before the context is
// destroyed and the part flushed, and only then is it handed to CheckCairo.
void DrawOnViews(cairo_surface_t* Whole, const std::function<void(cairo_t*, const TView&)>& Draw) {
  const std::vector<TView> views = nephora::internal::SurfaceViews(
      cairo_image_surface_get_width(Whole), cairo_image_surface_get_height(Whole));
  // Flushing Whole first and marking it dirty after the loop keeps Cairo's idea of Whole in step
  // with what the views wrote into its pixels.
  cairo_surface_flush(Whole);
  for (const TView& view : views) {
    const TCairoSurface part = views.size() == 1 ? TCairoSurface(cairo_surface_reference(Whole))
                                                 : nephora::internal::ViewSurface(Whole, view);
    cairo_t* cr = cairo_create(part.get());
    Draw(cr, view);
    const cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    cairo_surface_flush(part.get());
    nephora::internal::CheckCairo(status);
  }
  cairo_surface_mark_dirty(Whole);
}

namespace {

// Only these three modes turn Cairo's anti-aliasing on; every other mode draws aliased.
bool Smoothed(SmoothingMode Mode) {
  return Mode == SmoothingModeAntiAlias || Mode == SmoothingModeAntiAlias8x8 ||
         Mode == SmoothingModeHighQuality;
}

// The pixels a box in user space (mapped to device space by ToDevice) covers, clamped to the
// surface, one pixel wider on each side for anti-aliased edges.
cairo_rectangle_int_t DeviceBox(const cairo_matrix_t& ToDevice, double X1, double Y1, double X2,
                                double Y2, int Width, int Height) {
  // All four corners are mapped because under rotation or skew the device extremes need not be at
  // (X1,Y1) and (X2,Y2). Example: the box (0,0)-(10,10) turned 45 degrees spans x from about -7.07
  // to 7.07. With the margin that becomes -9..9, and after clamping l is 0, r is 9 and the width
  // is 9.
  double xs[4] = {X1, X2, X1, X2}, ys[4] = {Y1, Y1, Y2, Y2};
  double left = INFINITY, top = INFINITY, right = -INFINITY, bottom = -INFINITY;
  for (int i = 0; i < 4; ++i) {
    cairo_matrix_transform_point(&ToDevice, &xs[i], &ys[i]);
    left = std::min(left, xs[i]);
    right = std::max(right, xs[i]);
    top = std::min(top, ys[i]);
    bottom = std::max(bottom, ys[i]);
  }
  const auto clampTo = [](double V, int Limit) {
    return static_cast<int>(std::clamp(V, 0.0, static_cast<double>(Limit)));
  };
  // Clamping into 0..Width and 0..Height, together with the max(0, ...) below, gives a box lying
  // wholly off the surface a zero width or height instead of a negative one.
  const int l = clampTo(std::floor(left) - 1, Width), t = clampTo(std::floor(top) - 1, Height);
  const int r = clampTo(std::ceil(right) + 1, Width), b = clampTo(std::ceil(bottom) + 1, Height);
  return {l, t, std::max(0, r - l), std::max(0, b - t)};
}

// Cairo leaves the unused byte of pixels without alpha undefined; the picture layer reads
// it as alpha, so it is made opaque again where drawing may have touched it.
void KeepOpaque(cairo_surface_t* Surface, const cairo_rectangle_int_t& Box) {
  // Only RGB24 surfaces are touched, and an empty box returns at once without marking anything
  // dirty.
  if (cairo_image_surface_get_format(Surface) != CAIRO_FORMAT_RGB24 || Box.width <= 0) return;
  unsigned char* data = cairo_image_surface_get_data(Surface);
  const int stride = cairo_image_surface_get_stride(Surface);
  for (int y = Box.y; y < Box.y + Box.height; ++y) {
    // The row offset is widened to ptrdiff_t before multiplying, so y * stride cannot overflow int
    // on tall surfaces.
    auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = Box.x; x < Box.x + Box.width; ++x) row[x] |= 0xFF000000u;
  }
  // Marking just this rectangle dirty makes Cairo reread the bytes that were written behind its
  // back.
  cairo_surface_mark_dirty_rectangle(Surface, Box.x, Box.y, Box.width, Box.height);
}

// Only CAIRO_STATUS_NO_MEMORY becomes OutOfMemory; every other failure is reported as
// GenericError.
Status CairoStatus(cairo_status_t S) {
  if (S == CAIRO_STATUS_SUCCESS) return Ok;
  return S == CAIRO_STATUS_NO_MEMORY ? OutOfMemory : GenericError;
}

}  // namespace

namespace {

// TPatternRelease lets unique_ptr own Cairo patterns. The sources and masks Render builds are then
// destroyed on every way out, including when a later Op.Source throws partway through the views.
struct TPatternRelease {
  void operator()(cairo_pattern_t* Pattern) const noexcept { cairo_pattern_destroy(Pattern); }
};
using TOwnedPattern = std::unique_ptr<cairo_pattern_t, TPatternRelease>;

}  // namespace

Status GpGraphics::Render(const TRenderOp& Op) {
  // Cairo's pixel layer loses what it composites past 32,765 pixels: a larger surface is drawn
  // on view by view, each with a source and mask made for it first, so that a source that
  // cannot be made raises before any pixel changes.
  const std::vector<TView> views = nephora::internal::SurfaceViews(Width(), Height());
  // sources[i] and masks[i] belong to views[i]. The drawing loop depends on the three vectors
  // staying aligned.
  std::vector<TOwnedPattern> sources, masks;
  {
    // TRestoreView puts View back even if Op.Source or Op.Mask throws. Without it a failed call
    // would leave View on one view, and later sources and ViewWorld would be offset.
    struct TRestoreView {
      GpGraphics& On;
      ~TRestoreView() { On.View = {0, 0, On.Width(), On.Height()}; }
    } restore{*this};
    for (const TView& view : views) {
      // Each source is made while View names its view, so a Source that reads On.View or
      // On.ViewWorld() fits that view's pixels.
      View = view;
      sources.emplace_back(Op.Source(*this));
      // A null entry stands in for a missing mask, which keeps masks the same length as views.
      masks.emplace_back(Op.Mask ? Op.Mask(*this) : nullptr);
    }
  }
  Status result = Ok;
  // With several views the drawing goes through separate view surfaces, so Surface is flushed
  // before them and marked dirty after. A single view draws on Surface through Cr and needs
  // neither.
  if (views.size() > 1) cairo_surface_flush(Surface);
  // The view farthest from the origin first: whether a shape can be drawn on a view depends
  // only on how far from the origin the view lies, so a refusal comes before any pixel changes.
  for (std::size_t i = views.size(); i-- > 0 && result == Ok;)
    Draw(views[i], sources[i].get(), masks[i].get(), Op, result);
  if (views.size() > 1) cairo_surface_mark_dirty(Surface);
  return result;
}

// Draws one view in a fixed order. It picks a context, sets transform, antialiasing, fill rule and
// source, opens a group if there is a clip, and adds the shape. It then records the device box it
// may touch, paints, and composites the group through the clip. Last it restores the context, sets
// Result, flushes and makes the touched pixels opaque again.
void GpGraphics::Draw(const TView& In, cairo_pattern_t* Source, cairo_pattern_t* Mask,
                      const TRenderOp& Op, Status& Result) {
  // A view as large as the surface means the surface is drawn in one piece, through the long-lived
  // Cr.
  const bool whole = In.Width == Width() && In.Height == Height();
  // A view of the surface (and of the clip) whose device space is the surface's; the surface
  // drawn in one piece uses its own context, which keeps nothing between calls.
  TCairoSurface part, clipPart;
  // own destroys a view's private context when Draw returns; it stays empty when Cr is used.
  std::unique_ptr<cairo_t, void (*)(cairo_t*)> own(nullptr, cairo_destroy);
  cairo_t* cr = Cr;
  cairo_surface_t* clip = Clip;
  if (whole) {
    // A context that met an error keeps it for good: start again from the surface.
    if (cairo_status(Cr) != CAIRO_STATUS_SUCCESS) {
      cairo_destroy(Cr);
      Cr = cairo_create(Surface);
    }
    cr = Cr;
  } else {
    // The clip is cut to the same view, so masking it at (0,0) below lines its pixels up with the
    // view surface's.
    part = nephora::internal::ViewSurface(Surface, In);
    own.reset(cairo_create(part.get()));
    cr = own.get();
    if (Clip) {
      // Clip is flushed before a view of it is taken, since CombineMask may have left drawing
      // pending on it.
      cairo_surface_flush(Clip);
      clipPart = nephora::internal::ViewSurface(Clip, In);
      clip = clipPart.get();
    }
  }
  // The save here and the restore at the end keep this call's matrix, source, operator, antialias
  // and pen settings from reaching the next call on Cr.
  cairo_save(cr);
  // Op.World is false only for Clear, which must cover the pixels whatever the world transform is.
  if (Op.World)
    cairo_set_matrix(cr, &World);
  else
    cairo_identity_matrix(cr);
  cairo_set_antialias(cr, Smoothed(Smoothing) ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
  cairo_set_fill_rule(cr, Op.Rule);
  // The source is fixed to world coordinates before the pen may change the transform (a
  // one-pixel pen strokes in the surface's pixels).
  cairo_set_source(cr, Source);
  // With a clip, drawing goes into a group first, which then reaches the pixels through the
  // clip's mask.
  if (clip) cairo_push_group(cr);
  // Inside the group, drawing composites OVER onto a transparent layer. Op.Operator applies only
  // when the group reaches the pixels through the clip.
  cairo_set_operator(cr, clip ? CAIRO_OPERATOR_OVER : Op.Operator);
  // Any path left on Cr from an earlier call is discarded before the shape is added.
  cairo_new_path(cr);
  // The shape cut down to what this view's pixels can show: Cairo's fixed point holds no
  // coordinate far off them. One that cannot be drawn adds nothing, and so changes nothing.
  Status shaped = Ok;
  // With no shape the path stays empty, and the paint branch below covers the whole view.
  if (Op.Shape) {
    const TDeviceBox box = DeviceBoxOf(In);
    shaped = Op.Kind == pkStroke ? AddStrokedShape(cr, *Op.Shape, box, Op.Pen->Reach(World),
                                                   Op.Pen->StrokeSpace(World), Op.Pen->DashPeriod())
                                 : AddFilledShape(cr, *Op.Shape, box);
    // Pen settings are applied only for a shape that was added. A refused shape leaves an empty
    // path, so nothing is stroked.
    if (shaped == Ok && Op.Kind == pkStroke) Op.Pen->Apply(cr);
  }
  // Extents come in user space for the kind being drawn. A paint takes the clip extents, which by
  // default is the whole view.
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  if (Op.Kind == pkFill)
    cairo_fill_extents(cr, &x1, &y1, &x2, &y2);
  else if (Op.Kind == pkStroke)
    cairo_stroke_extents(cr, &x1, &y1, &x2, &y2);
  else
    cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
  // The matrix is read after the pen may have changed it, so the extents map with the transform
  // they were measured in.
  cairo_matrix_t toDevice;
  cairo_get_matrix(cr, &toDevice);
  cairo_rectangle_int_t box = DeviceBox(toDevice, x1, y1, x2, y2, Width(), Height());
  // A flat copy of the path is taken only for a pen whose end caps are not flat. If the copy
  // fails, the plain stroke branch below draws it without caps.
  cairo_path_t* flat = Op.Pen && Op.Pen->EndCap != LineCapFlat ? cairo_copy_path_flat(cr) : nullptr;
  if (flat && flat->status == CAIRO_STATUS_SUCCESS) {
    // A stroke and its end caps are one shape: their coverage is gathered first, so that
    // where they overlap nothing is painted twice.
    cairo_path_t* path = cairo_copy_path(cr);
    // The group holds only alpha: coverage, not colour.
    cairo_push_group_with_content(cr, CAIRO_CONTENT_ALPHA);
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_new_path(cr);
    // The saved path is stroked into the group. Stroking consumes the path, so CapsPath starts
    // from an empty one, and its caps are filled only when it reports that it added some.
    cairo_append_path(cr, path);
    cairo_stroke(cr);
    if (Op.Pen->CapsPath(cr, flat)) cairo_fill(cr);
    cairo_pattern_t* coverage = cairo_pop_group(cr);
    // cairo_pop_group brings back the source set earlier, and the union of stroke and caps masks
    // that source in one pass.
    cairo_mask(cr, coverage);
    cairo_pattern_destroy(coverage);
    cairo_path_destroy(path);
    // The caps can reach past the stroke extents measured above, so the whole surface is treated
    // as touched.
    box = {0, 0, Width(), Height()};
  } else if (Op.Kind == pkFill) {
    cairo_fill(cr);
  } else if (Op.Kind == pkStroke) {
    cairo_stroke(cr);
  } else if (Mask) {
    cairo_mask(cr, Mask);
  } else {
    cairo_paint(cr);
  }
  if (flat) cairo_path_destroy(flat);
  // The drawing becomes the source, and the identity matrix places the clip's device pixels at the
  // view surface's origin.
  if (clip) {
    cairo_pop_group_to_source(cr);
    cairo_identity_matrix(cr);
    cairo_set_operator(cr, Op.Operator);
    cairo_mask_surface(cr, clip, 0, 0);
  }
  cairo_restore(cr);
  // A refused shape outranks Cairo's status; otherwise the context's status is mapped by
  // CairoStatus.
  Result = shaped != Ok ? shaped : CairoStatus(cairo_status(cr));
  if (part) cairo_surface_flush(part.get());
  cairo_surface_flush(Surface);
  // Only this view's pixels were drawn on.
  const int left = std::max(box.x, In.X), top = std::max(box.y, In.Y);
  const int right = std::min(box.x + box.width, In.X + In.Width);
  const int bottom = std::min(box.y + box.height, In.Y + In.Height);
  KeepOpaque(Surface, {left, top, std::max(0, right - left), std::max(0, bottom - top)});
}

Status GpGraphics::Fill(const GpBrush& Brush, cairo_fill_rule_t Rule, const TShape& Shape) {
  TRenderOp op;
  // Brush is captured by reference. This is sound because Render calls Source for every view
  // before it returns.
  op.Source = [&Brush](const GpGraphics& On) { return Brush.Pattern(On); };
  op.Rule = Rule;
  op.Shape = &Shape;
  return Render(op);
}

Status GpGraphics::Stroke(const GpPen& Pen, const TShape& Shape) {
  TRenderOp op;
  op.Source = [&Pen](const GpGraphics& On) { return Pen.Brush->Pattern(On); };
  op.Kind = pkStroke;
  op.Pen = &Pen;
  op.Shape = &Shape;
  return Render(op);
}

// Shape is owned from here on and released on every path. A missing clip stands for every pixel,
// so any mode other than Replace first builds a fully opaque A8 mask of the surface's size and
// combines into that.
void GpGraphics::CombineClip(cairo_surface_t* Shape, CombineMode Mode) {
  TCairoSurface shape(Shape);
  if (!Clip) {
    if (Mode == CombineModeReplace) {
      Clip = shape.release();
      return;
    }
    // No clip is every pixel.
    TCairoSurface all(cairo_image_surface_create(CAIRO_FORMAT_A8, Width(), Height()));
    // The full mask is painted view by view, since a surface this large may exceed what Cairo
    // composites at once.
    DrawOnViews(all.get(), [](cairo_t* cr, const TView&) {
      cairo_set_source_rgba(cr, 0, 0, 0, 1);
      cairo_paint(cr);
    });
    Clip = all.release();
  }
  CombineMask(Clip, shape.get(), Mode);
}

// ---- Making and freeing ---------------------------------------------------------------------

Status GdipCreateFromHDC(void* Hdc, GpGraphics** Graphics) noexcept {
  // Hdc is taken as a Cairo context. Only an image target is accepted, since Width and Height read
  // image surface sizes. No bitmap pixels are attached.
  if (!Hdc || !Graphics) return InvalidParameter;
  if (!SessionRunning()) return GdiplusNotInitialized;
  cairo_surface_t* target = cairo_get_target(static_cast<cairo_t*>(Hdc));
  if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE) return InvalidParameter;
  return Guarded([&] {
    *Graphics = new GpGraphics(target, nullptr);
    return Ok;
  });
}

Status GdipGetImageGraphicsContext(GpImage* Image, GpGraphics** Graphics) noexcept {
  if (!Image || !Graphics) return InvalidParameter;
  if (!SessionRunning()) return GdiplusNotInitialized;
  // Only bitmaps have pixels to draw on; other images are refused.
  if (!Image->IsBitmap()) return NotImplemented;
  return Guarded([&] {
    // target's reference ends with this scope; the new GpGraphics has taken its own. Sharing
    // Image->Pixels lets a later draw detect an image drawn onto itself.
    const TCairoSurface target = RasterSurface(Image->Pixels->Raster);
    *Graphics = new GpGraphics(target.get(), Image->Pixels);
    return Ok;
  });
}

Status GdipDeleteGraphics(GpGraphics* Graphics) noexcept {
  if (!Graphics) return InvalidParameter;
  delete Graphics;
  return Ok;
}

Status GdipGetDC(GpGraphics* Graphics, void** Hdc) noexcept {
  if (!Graphics || !Hdc) return InvalidParameter;
  // One context at a time: another request fails with ObjectBusy until GdipReleaseDC.
  if (Graphics->Dc) return ObjectBusy;
  cairo_t* dc = cairo_create(Graphics->Surface);
  // cairo_create returns a context in an error state rather than null, so that context is
  // destroyed and the request fails.
  if (cairo_status(dc) != CAIRO_STATUS_SUCCESS) {
    cairo_destroy(dc);
    return OutOfMemory;
  }
  Graphics->Dc = dc;
  *Hdc = dc;
  return Ok;
}

Status GdipReleaseDC(GpGraphics* Graphics, void* Hdc) noexcept {
  // Only the context this object handed out is accepted back.
  if (!Graphics || !Hdc || Hdc != Graphics->Dc) return InvalidParameter;
  cairo_destroy(Graphics->Dc);
  Graphics->Dc = nullptr;
  // What was drawn through the context may have left pixels without alpha undefined.
  cairo_surface_flush(Graphics->Surface);
  // The touched area is unknown, so the whole surface is made opaque.
  KeepOpaque(Graphics->Surface, {0, 0, Graphics->Width(), Graphics->Height()});
  return Ok;
}

Status GdipGraphicsClear(GpGraphics* Graphics, ARGB Color) noexcept {
  if (!Graphics) return InvalidParameter;
  return Guarded([&] {
    TRenderOp op;
    // SOURCE with an identity matrix replaces every pixel, alpha included, inside the clip,
    // whatever the world transform.
    op.Source = [Color](const GpGraphics&) { return ColourPattern(Color); };
    op.Kind = pkPaint;
    op.Operator = CAIRO_OPERATOR_SOURCE;
    op.World = false;
    return Graphics->Render(op);
  });
}

Status GdipFlush(GpGraphics* Graphics, FlushIntention Intention) noexcept {
  if (!Graphics || (Intention != FlushIntentionFlush && Intention != FlushIntentionSync))
    return InvalidParameter;
  // Both accepted intentions do the same thing: a flush.
  cairo_surface_flush(Graphics->Surface);
  return Ok;
}

// ---- World transform ------------------------------------------------------------------------

namespace {

// Combines Op into the world transform unless the result has no inverse.
Status ChangeWorld(GpGraphics* Graphics, const cairo_matrix_t& Op, MatrixOrder Order) {
  if (!Graphics) return InvalidParameter;
  return CombineInvertible(Graphics->World, Op, Order);
}

}  // namespace

Status GdipSetWorldTransform(GpGraphics* Graphics, const GpMatrix* Matrix) noexcept {
  // A singular matrix is refused up front, so World only ever holds an invertible matrix.
  if (!Graphics || !Matrix || !MatrixInvertible(Matrix->M)) return InvalidParameter;
  Graphics->World = Matrix->M;
  return Ok;
}

Status GdipResetWorldTransform(GpGraphics* Graphics) noexcept {
  if (!Graphics) return InvalidParameter;
  cairo_matrix_init_identity(&Graphics->World);
  return Ok;
}

Status GdipMultiplyWorldTransform(GpGraphics* Graphics, const GpMatrix* Matrix,
                                  MatrixOrder Order) noexcept {
  // A null Graphics is left for ChangeWorld to refuse.
  if (!Matrix) return InvalidParameter;
  return ChangeWorld(Graphics, Matrix->M, Order);
}

Status GdipTranslateWorldTransform(GpGraphics* Graphics, float Dx, float Dy,
                                   MatrixOrder Order) noexcept {
  // Non-finite offsets are refused before any matrix is built.
  if (!AllFinite({Dx, Dy})) return InvalidParameter;
  cairo_matrix_t op;
  cairo_matrix_init_translate(&op, Dx, Dy);
  return ChangeWorld(Graphics, op, Order);
}

Status GdipScaleWorldTransform(GpGraphics* Graphics, float Sx, float Sy,
                               MatrixOrder Order) noexcept {
  if (!AllFinite({Sx, Sy})) return InvalidParameter;
  cairo_matrix_t op;
  cairo_matrix_init_scale(&op, Sx, Sy);
  return ChangeWorld(Graphics, op, Order);
}

Status GdipRotateWorldTransform(GpGraphics* Graphics, float Angle, MatrixOrder Order) noexcept {
  if (!AllFinite({Angle})) return InvalidParameter;
  return ChangeWorld(Graphics, RotationMatrix(Angle), Order);
}

// ---- Settings -------------------------------------------------------------------------------

Status GdipSetSmoothingMode(GpGraphics* Graphics, SmoothingMode Mode) noexcept {
  // The range check follows the enum's order, so values between its ends are stored as given.
  if (!Graphics || Mode < SmoothingModeDefault || Mode > SmoothingModeAntiAlias8x8)
    return InvalidParameter;
  Graphics->Smoothing = Mode;
  return Ok;
}

Status GdipGetSmoothingMode(GpGraphics* Graphics, SmoothingMode* Mode) noexcept {
  if (!Graphics || !Mode) return InvalidParameter;
  *Mode = Graphics->Smoothing;
  return Ok;
}

Status GdipSetCompositingQuality(GpGraphics* Graphics, CompositingQuality Quality) noexcept {
  // The quality is only stored; drawing in this file does not read it.
  if (!Graphics || Quality < CompositingQualityDefault || Quality > CompositingQualityAssumeLinear)
    return InvalidParameter;
  Graphics->Quality = Quality;
  return Ok;
}

Status GdipGetCompositingQuality(GpGraphics* Graphics, CompositingQuality* Quality) noexcept {
  if (!Graphics || !Quality) return InvalidParameter;
  *Quality = Graphics->Quality;
  return Ok;
}

Status GdipSetTextRenderingHint(GpGraphics* Graphics, TextRenderingHint Hint) noexcept {
  // The hint is only stored; drawing in this file does not read it.
  if (!Graphics || Hint < TextRenderingHintSystemDefault ||
      Hint > TextRenderingHintClearTypeGridFit)
    return InvalidParameter;
  Graphics->Hint = Hint;
  return Ok;
}

Status GdipGetTextRenderingHint(GpGraphics* Graphics, TextRenderingHint* Hint) noexcept {
  if (!Graphics || !Hint) return InvalidParameter;
  *Hint = Graphics->Hint;
  return Ok;
}

// ---- Fills ----------------------------------------------------------------------------------

namespace {

// Serves both float and integer points. A polygon needs at least three points, and every
// coordinate must be finite before anything is built.
template <class P>
Status FillPolygonPoints(GpGraphics* Graphics, GpBrush* Brush, const P* Points, std::int32_t Count,
                         FillMode Mode) {
  if (!Graphics || !Brush || !Points || Count < 3 ||
      (Mode != FillModeAlternate && Mode != FillModeWinding))
    return InvalidParameter;
  for (std::int32_t i = 0; i < Count; ++i)
    if (!AllFinite({static_cast<double>(Points[i].X), static_cast<double>(Points[i].Y)}))
      return InvalidParameter;
  return Guarded([&] {
    TShape shape;
    // The polygon is closed and filled with the rule Mode maps to.
    shape.Path.AddClosed(PolygonPoints(Points, Count));
    return Graphics->Fill(*Brush, CairoFillRule(Mode), shape);
  });
}

}  // namespace

Status GdipFillRectangle(GpGraphics* Graphics, GpBrush* Brush, float X, float Y, float Width,
                         float Height) noexcept {
  if (!Graphics || !Brush || !AllFinite({X, Y, Width, Height})) return InvalidParameter;
  // A rectangle with no positive width or height draws nothing, yet succeeds.
  if (Width <= 0 || Height <= 0) return Ok;
  return Guarded([&] {
    TShape shape;
    shape.AddRectangle(X, Y, Width, Height);
    return Graphics->Fill(*Brush, CAIRO_FILL_RULE_WINDING, shape);
  });
}

Status GdipFillPolygon(GpGraphics* Graphics, GpBrush* Brush, const TGPPointF* Points,
                       std::int32_t Count, FillMode Mode) noexcept {
  return FillPolygonPoints(Graphics, Brush, Points, Count, Mode);
}

Status GdipFillPolygonI(GpGraphics* Graphics, GpBrush* Brush, const TGPPoint* Points,
                        std::int32_t Count, FillMode Mode) noexcept {
  return FillPolygonPoints(Graphics, Brush, Points, Count, Mode);
}

Status GdipFillEllipse(GpGraphics* Graphics, GpBrush* Brush, float X, float Y, float Width,
                       float Height) noexcept {
  if (!Graphics || !Brush || !AllFinite({X, Y, Width, Height})) return InvalidParameter;
  if (Width <= 0 || Height <= 0) return Ok;
  return Guarded([&] {
    TShape shape;
    shape.AddEllipse(X, Y, Width, Height);
    return Graphics->Fill(*Brush, CAIRO_FILL_RULE_WINDING, shape);
  });
}

Status GdipFillEllipseI(GpGraphics* Graphics, GpBrush* Brush, std::int32_t X, std::int32_t Y,
                        std::int32_t Width, std::int32_t Height) noexcept {
  // Integer arguments become floats; above 2^24 they lose precision.
  return GdipFillEllipse(Graphics, Brush, static_cast<float>(X), static_cast<float>(Y),
                         static_cast<float>(Width), static_cast<float>(Height));
}

// ---- Images ---------------------------------------------------------------------------------

double PixelsPerUnit(Unit U) noexcept {
  // At 96 pixels per inch: a point is 1/72 inch (96/72 is about 1.33 pixels), a document unit
  // 1/300 inch and a millimetre 1/25.4 inch.
  switch (U) {
    case UnitWorld:
    case UnitDisplay:
    case UnitPixel:
      return 1;
    case UnitPoint:
      return 96.0 / 72.0;
    case UnitInch:
      return 96;
    case UnitDocument:
      return 96.0 / 300.0;
    case UnitMillimeter:
      return 96.0 / 25.4;
  }
  // An unknown unit gives 0, which GdipDrawImageRectRect refuses.
  return 0;
}

Status GdipDrawImageRectRect(GpGraphics* Graphics, GpImage* Image, float DstX, float DstY,
                             float DstWidth, float DstHeight, float SrcX, float SrcY,
                             float SrcWidth, float SrcHeight, Unit SrcUnit,
                             const GpImageAttributes* Attributes, DrawImageAbort Callback,
                             void* CallbackData) noexcept {
  // A source rectangle has no world units.
  const double scale = SrcUnit == UnitWorld ? 0 : PixelsPerUnit(SrcUnit);
  // Source sizes must be positive, while destination sizes may be negative; only a zero
  // destination size returns early.
  if (!Graphics || !Image || scale == 0 ||
      !AllFinite({DstX, DstY, DstWidth, DstHeight, SrcX, SrcY, SrcWidth, SrcHeight}) ||
      SrcWidth <= 0 || SrcHeight <= 0)
    return InvalidParameter;
  if (!Image->IsBitmap()) return NotImplemented;
  // The abort callback is asked once, before any drawing.
  if (Callback && Callback(CallbackData)) return Aborted;
  if (DstWidth == 0 || DstHeight == 0) return Ok;
  return Guarded([&] {
    namespace raster = nephora::internal;
    const TColorAdjust* adjust = Attributes ? &Attributes->For(ColorAdjustTypeBitmap) : nullptr;
    const bool wrapped = Attributes && Attributes->HasWrap;
    const bool clamped = wrapped && Attributes->Wrap == WrapModeClamp;
    // Adjusted pixels are a copy; an image drawn on its own pixels reads from one as well.
    raster::TRaster copy;
    const raster::TRaster* from = &Image->Pixels->Raster;
    // Reading from a copy keeps a self-draw from sampling pixels it has already overwritten.
    if (adjust && adjust->Adjusts()) {
      copy = AdjustedRaster(*adjust, *from);
      from = &copy;
    } else if (Image->Pixels == Graphics->Pixels) {
      copy = *from;
      from = &copy;
    }
    // The pattern maps the destination rectangle (user space) onto the source rectangle.
    cairo_matrix_t toSource;
    // Example: destination (10,20) 100x50, source (0,0) 200x100 pixels. The user point (60,45)
    // moves to (50,25), scales by 2 to (100,50), then shifts by the source origin (0,0).
    cairo_matrix_init_translate(&toSource, SrcX * scale, SrcY * scale);
    cairo_matrix_scale(&toSource, SrcWidth * scale / DstWidth, SrcHeight * scale / DstHeight);
    cairo_matrix_translate(&toSource, -DstX, -DstY);
    TRenderOp op;
    op.Source = [&](const GpGraphics& On) {
      TPictureLayout layout =
          WrappedLayout(On, toSource, wrapped ? Attributes->Wrap : WrapModeClamp);
      // Without wrapping, or when clamped, the edge pixels are padded outward.
      if (!wrapped || clamped) layout.Extend = CAIRO_EXTEND_PAD;
      // Clamped in a colour: the picture lies in a field of it, which its edge pixels blend
      // into.
      if (clamped) {
        const ARGB c = Attributes->WrapColor;
        layout.Surround = true;
        // The ARGB value is split into red, green, blue and the top-byte alpha for PackPixel.
        layout.SurroundPixel = raster::PackPixel(c >> 16 & 0xFF, c >> 8 & 0xFF, c & 0xFF, c >> 24);
      }
      // The paint reaches no further than the destination rectangle.
      const cairo_rectangle_int_t box = DeviceBox(On.World, DstX, DstY, DstX + DstWidth,
                                                  DstY + DstHeight, On.Width(), On.Height());
      // The layout bounds are the destination's device box, relative to the current view and
      // clamped into it.
      layout.Left = std::clamp(box.x - On.View.X, 0, On.View.Width);
      layout.Top = std::clamp(box.y - On.View.Y, 0, On.View.Height);
      layout.Right = std::clamp(box.x + box.width - On.View.X, 0, On.View.Width);
      layout.Bottom = std::clamp(box.y + box.height - On.View.Y, 0, On.View.Height);
      // release passes ownership to Render's TOwnedPattern.
      return PicturePattern(*from, layout, On.ViewWorld()).release();
    };
    TShape shape;
    shape.AddRectangle(DstX, DstY, DstWidth, DstHeight);
    op.Shape = &shape;
    return Graphics->Render(op);
  });
}

Status GdipDrawImageRect(GpGraphics* Graphics, GpImage* Image, float X, float Y, float Width,
                         float Height) noexcept {
  if (!Image) return InvalidParameter;
  // The whole image is the source, measured in pixels.
  return GdipDrawImageRectRect(
      Graphics, Image, X, Y, Width, Height, 0, 0, static_cast<float>(Image->Width()),
      static_cast<float>(Image->Height()), UnitPixel, nullptr, nullptr, nullptr);
}

Status GdipDrawImageRectI(GpGraphics* Graphics, GpImage* Image, std::int32_t X, std::int32_t Y,
                          std::int32_t Width, std::int32_t Height) noexcept {
  return GdipDrawImageRect(Graphics, Image, static_cast<float>(X), static_cast<float>(Y),
                           static_cast<float>(Width), static_cast<float>(Height));
}

Status GdipDrawImage(GpGraphics* Graphics, GpImage* Image, float X, float Y) noexcept {
  if (!Image) return InvalidParameter;
  return GdipDrawImageRect(Graphics, Image, X, Y, static_cast<float>(Image->Width()),
                           static_cast<float>(Image->Height()));
}

Status GdipDrawImageI(GpGraphics* Graphics, GpImage* Image, std::int32_t X,
                      std::int32_t Y) noexcept {
  return GdipDrawImage(Graphics, Image, static_cast<float>(X), static_cast<float>(Y));
}

}  // namespace nephora::gdiplus
