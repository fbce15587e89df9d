// Drawing surfaces: a Cairo context of their own on the target surface (a canvas's or a
// bitmap's pixels), so that their transform never leaks into the canvas's drawing.

#include "platform/gdiplus/GdiPlusGraphics.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/gdiplus/GdiPlus_p.h"

namespace nephora::gdiplus {

GpGraphics::GpGraphics(cairo_surface_t* Target, std::shared_ptr<TBitmapPixels> OnPixels)
    : Surface(cairo_surface_reference(Target)),
      Cr(cairo_create(Target)),
      Pixels(std::move(OnPixels)) {
  cairo_matrix_init_identity(&World);
  if (Pixels) ++Pixels->Surfaces;
}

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

namespace {

bool Smoothed(SmoothingMode Mode) {
  return Mode == SmoothingModeAntiAlias || Mode == SmoothingModeAntiAlias8x8 ||
         Mode == SmoothingModeHighQuality;
}

// The pixels a box in user space (mapped to device space by ToDevice) covers, clamped to the
// surface, one pixel wider on each side for anti-aliased edges.
cairo_rectangle_int_t DeviceBox(const cairo_matrix_t& ToDevice, double X1, double Y1, double X2,
                                double Y2, int Width, int Height) {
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
  const int l = clampTo(std::floor(left) - 1, Width), t = clampTo(std::floor(top) - 1, Height);
  const int r = clampTo(std::ceil(right) + 1, Width), b = clampTo(std::ceil(bottom) + 1, Height);
  return {l, t, std::max(0, r - l), std::max(0, b - t)};
}

// Cairo leaves the unused byte of pixels without alpha undefined; the picture layer reads
// it as alpha, so it is made opaque again where drawing may have touched it.
void KeepOpaque(cairo_surface_t* Surface, const cairo_rectangle_int_t& Box) {
  if (cairo_image_surface_get_format(Surface) != CAIRO_FORMAT_RGB24 || Box.width <= 0) return;
  unsigned char* data = cairo_image_surface_get_data(Surface);
  const int stride = cairo_image_surface_get_stride(Surface);
  for (int y = Box.y; y < Box.y + Box.height; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = Box.x; x < Box.x + Box.width; ++x) row[x] |= 0xFF000000u;
  }
  cairo_surface_mark_dirty_rectangle(Surface, Box.x, Box.y, Box.width, Box.height);
}

Status CairoStatus(cairo_status_t S) {
  if (S == CAIRO_STATUS_SUCCESS) return Ok;
  return S == CAIRO_STATUS_NO_MEMORY ? OutOfMemory : GenericError;
}

}  // namespace

Status GpGraphics::Render(const TRenderOp& Op, const std::function<void(cairo_t*)>& Prepare) {
  // A context that met an error keeps it for good: start again from the surface.
  if (cairo_status(Cr) != CAIRO_STATUS_SUCCESS) {
    cairo_destroy(Cr);
    Cr = cairo_create(Surface);
  }
  cairo_save(Cr);
  if (Op.World)
    cairo_set_matrix(Cr, &World);
  else
    cairo_identity_matrix(Cr);
  cairo_set_antialias(Cr, Smoothed(Smoothing) ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
  cairo_set_fill_rule(Cr, Op.Rule);
  // The source is fixed to world coordinates before Prepare may change the transform (a
  // one-pixel pen strokes in the surface's pixels).
  cairo_set_source(Cr, Op.Source);
  // With a clip, drawing goes into a group first, which then reaches the pixels through the
  // clip's mask.
  if (Clip) cairo_push_group(Cr);
  cairo_set_operator(Cr, Clip ? CAIRO_OPERATOR_OVER : Op.Operator);
  cairo_new_path(Cr);
  Prepare(Cr);
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  if (Op.Kind == pkFill)
    cairo_fill_extents(Cr, &x1, &y1, &x2, &y2);
  else if (Op.Kind == pkStroke)
    cairo_stroke_extents(Cr, &x1, &y1, &x2, &y2);
  else
    cairo_clip_extents(Cr, &x1, &y1, &x2, &y2);
  cairo_matrix_t toDevice;
  cairo_get_matrix(Cr, &toDevice);
  cairo_rectangle_int_t box = DeviceBox(toDevice, x1, y1, x2, y2, Width(), Height());
  cairo_path_t* flat = Op.Pen ? cairo_copy_path_flat(Cr) : nullptr;
  if (flat && flat->status == CAIRO_STATUS_SUCCESS) {
    // A stroke and its end caps are one shape: their coverage is gathered first, so that
    // where they overlap nothing is painted twice.
    cairo_path_t* path = cairo_copy_path(Cr);
    cairo_push_group_with_content(Cr, CAIRO_CONTENT_ALPHA);
    cairo_set_source_rgba(Cr, 0, 0, 0, 1);
    cairo_set_operator(Cr, CAIRO_OPERATOR_OVER);
    cairo_new_path(Cr);
    cairo_append_path(Cr, path);
    cairo_stroke(Cr);
    if (Op.Pen->CapsPath(Cr, flat)) cairo_fill(Cr);
    cairo_pattern_t* coverage = cairo_pop_group(Cr);
    cairo_mask(Cr, coverage);
    cairo_pattern_destroy(coverage);
    cairo_path_destroy(path);
    box = {0, 0, Width(), Height()};
  } else if (Op.Kind == pkFill) {
    cairo_fill(Cr);
  } else if (Op.Kind == pkStroke) {
    cairo_stroke(Cr);
  } else if (Op.Mask) {
    cairo_mask(Cr, Op.Mask);
  } else {
    cairo_paint(Cr);
  }
  if (flat) cairo_path_destroy(flat);
  if (Clip) {
    cairo_pop_group_to_source(Cr);
    cairo_identity_matrix(Cr);
    cairo_set_operator(Cr, Op.Operator);
    cairo_mask_surface(Cr, Clip, 0, 0);
  }
  cairo_restore(Cr);
  const Status status = CairoStatus(cairo_status(Cr));
  cairo_surface_flush(Surface);
  KeepOpaque(Surface, box);
  return status;
}

Status GpGraphics::Fill(const GpBrush& Brush, cairo_fill_rule_t Rule,
                        const std::function<void(cairo_t*)>& AddPath) {
  cairo_pattern_t* source = Brush.Pattern(*this);
  TRenderOp op;
  op.Source = source;
  op.Rule = Rule;
  const Status status = Render(op, AddPath);
  cairo_pattern_destroy(source);
  return status;
}

Status GpGraphics::Stroke(const GpPen& Pen, const std::function<void(cairo_t*)>& AddPath) {
  cairo_pattern_t* source = Pen.Brush->Pattern(*this);
  TRenderOp op;
  op.Source = source;
  op.Kind = pkStroke;
  op.Pen = Pen.EndCap == LineCapFlat ? nullptr : &Pen;
  const Status status = Render(op, [&](cairo_t* cr) {
    AddPath(cr);
    Pen.Apply(cr);
  });
  cairo_pattern_destroy(source);
  return status;
}

void GpGraphics::CombineClip(cairo_surface_t* Shape, CombineMode Mode) {
  if (!Clip) {
    if (Mode == CombineModeReplace) {
      Clip = Shape;
      return;
    }
    // No clip is every pixel.
    Clip = cairo_image_surface_create(CAIRO_FORMAT_A8, Width(), Height());
    cairo_t* cr = cairo_create(Clip);
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    cairo_paint(cr);
    cairo_destroy(cr);
  }
  CombineMask(Clip, Shape, Mode);
  cairo_surface_destroy(Shape);
}

// ---- Making and freeing ---------------------------------------------------------------------

Status GdipCreateFromHDC(void* Hdc, GpGraphics** Graphics) noexcept {
  if (!Hdc || !Graphics) return InvalidParameter;
  if (!SessionRunning()) return GdiplusNotInitialized;
  cairo_surface_t* target = cairo_get_target(static_cast<cairo_t*>(Hdc));
  if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE) return InvalidParameter;
  // Cairo would leave the pixels past that side as they are and report success.
  if (cairo_image_surface_get_width(target) > nephora::internal::MaxCairoSide ||
      cairo_image_surface_get_height(target) > nephora::internal::MaxCairoSide)
    return InvalidParameter;
  return Guarded([&] {
    *Graphics = new GpGraphics(target, nullptr);
    return Ok;
  });
}

Status GdipGetImageGraphicsContext(GpImage* Image, GpGraphics** Graphics) noexcept {
  if (!Image || !Graphics) return InvalidParameter;
  if (!SessionRunning()) return GdiplusNotInitialized;
  if (!Image->IsBitmap()) return NotImplemented;
  return Guarded([&] {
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
  if (Graphics->Dc) return ObjectBusy;
  cairo_t* dc = cairo_create(Graphics->Surface);
  if (cairo_status(dc) != CAIRO_STATUS_SUCCESS) {
    cairo_destroy(dc);
    return OutOfMemory;
  }
  Graphics->Dc = dc;
  *Hdc = dc;
  return Ok;
}

Status GdipReleaseDC(GpGraphics* Graphics, void* Hdc) noexcept {
  if (!Graphics || !Hdc || Hdc != Graphics->Dc) return InvalidParameter;
  cairo_destroy(Graphics->Dc);
  Graphics->Dc = nullptr;
  // What was drawn through the context may have left pixels without alpha undefined.
  cairo_surface_flush(Graphics->Surface);
  KeepOpaque(Graphics->Surface, {0, 0, Graphics->Width(), Graphics->Height()});
  return Ok;
}

Status GdipGraphicsClear(GpGraphics* Graphics, ARGB Color) noexcept {
  if (!Graphics) return InvalidParameter;
  return Guarded([&] {
    cairo_pattern_t* colour = ColourPattern(Color);
    TRenderOp op;
    op.Source = colour;
    op.Kind = pkPaint;
    op.Operator = CAIRO_OPERATOR_SOURCE;
    op.World = false;
    const Status status = Graphics->Render(op, [](cairo_t*) {});
    cairo_pattern_destroy(colour);
    return status;
  });
}

Status GdipFlush(GpGraphics* Graphics, FlushIntention Intention) noexcept {
  if (!Graphics || (Intention != FlushIntentionFlush && Intention != FlushIntentionSync))
    return InvalidParameter;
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
  if (!Matrix) return InvalidParameter;
  return ChangeWorld(Graphics, Matrix->M, Order);
}

Status GdipTranslateWorldTransform(GpGraphics* Graphics, float Dx, float Dy,
                                   MatrixOrder Order) noexcept {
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

// An ellipse inside the box, as a path in the current user space.
void AddEllipsePath(cairo_t* Cr, double X, double Y, double Width, double Height) {
  cairo_save(Cr);
  cairo_translate(Cr, X + Width / 2, Y + Height / 2);
  cairo_scale(Cr, Width / 2, Height / 2);
  cairo_new_sub_path(Cr);
  cairo_arc(Cr, 0, 0, 1, 0, 2 * std::numbers::pi);
  cairo_close_path(Cr);
  cairo_restore(Cr);
}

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
    return Graphics->Fill(*Brush, CairoFillRule(Mode), [&](cairo_t* cr) {
      cairo_move_to(cr, Points[0].X, Points[0].Y);
      for (std::int32_t i = 1; i < Count; ++i) cairo_line_to(cr, Points[i].X, Points[i].Y);
      cairo_close_path(cr);
    });
  });
}

}  // namespace

Status GdipFillRectangle(GpGraphics* Graphics, GpBrush* Brush, float X, float Y, float Width,
                         float Height) noexcept {
  if (!Graphics || !Brush || !AllFinite({X, Y, Width, Height})) return InvalidParameter;
  if (Width <= 0 || Height <= 0) return Ok;
  return Guarded([&] {
    return Graphics->Fill(*Brush, CAIRO_FILL_RULE_WINDING,
                          [&](cairo_t* cr) { cairo_rectangle(cr, X, Y, Width, Height); });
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
    return Graphics->Fill(*Brush, CAIRO_FILL_RULE_WINDING,
                          [&](cairo_t* cr) { AddEllipsePath(cr, X, Y, Width, Height); });
  });
}

Status GdipFillEllipseI(GpGraphics* Graphics, GpBrush* Brush, std::int32_t X, std::int32_t Y,
                        std::int32_t Width, std::int32_t Height) noexcept {
  return GdipFillEllipse(Graphics, Brush, static_cast<float>(X), static_cast<float>(Y),
                         static_cast<float>(Width), static_cast<float>(Height));
}

// ---- Images ---------------------------------------------------------------------------------

double PixelsPerUnit(Unit U) noexcept {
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
  return 0;
}

Status GdipDrawImageRectRect(GpGraphics* Graphics, GpImage* Image, float DstX, float DstY,
                             float DstWidth, float DstHeight, float SrcX, float SrcY,
                             float SrcWidth, float SrcHeight, Unit SrcUnit,
                             const GpImageAttributes* Attributes, DrawImageAbort Callback,
                             void* CallbackData) noexcept {
  // A source rectangle has no world units.
  const double scale = SrcUnit == UnitWorld ? 0 : PixelsPerUnit(SrcUnit);
  if (!Graphics || !Image || scale == 0 ||
      !AllFinite({DstX, DstY, DstWidth, DstHeight, SrcX, SrcY, SrcWidth, SrcHeight}) ||
      SrcWidth <= 0 || SrcHeight <= 0)
    return InvalidParameter;
  if (!Image->IsBitmap()) return NotImplemented;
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
    if (adjust && adjust->Adjusts()) {
      copy = AdjustedRaster(*adjust, *from);
      from = &copy;
    } else if (Image->Pixels == Graphics->Pixels || clamped) {
      copy = *from;
      from = &copy;
    }
    // Clamped in a colour: a frame of that colour, which the edge pixels then continue.
    const double frame = clamped ? 1 : 0;
    if (clamped) copy = FramedRaster(copy, Attributes->WrapColor);
    // The pattern maps the destination rectangle (user space) onto the source rectangle.
    cairo_matrix_t toSource;
    cairo_matrix_init_translate(&toSource, SrcX * scale + frame, SrcY * scale + frame);
    cairo_matrix_scale(&toSource, SrcWidth * scale / DstWidth, SrcHeight * scale / DstHeight);
    cairo_matrix_translate(&toSource, -DstX, -DstY);
    TPictureLayout layout =
        WrappedLayout(*Graphics, toSource, wrapped ? Attributes->Wrap : WrapModeClamp);
    if (!wrapped || clamped) layout.Extend = CAIRO_EXTEND_PAD;
    // The paint reaches no further than the destination rectangle.
    const cairo_rectangle_int_t box =
        DeviceBox(Graphics->World, DstX, DstY, DstX + DstWidth, DstY + DstHeight, Graphics->Width(),
                  Graphics->Height());
    layout.Left = box.x;
    layout.Top = box.y;
    layout.Right = box.x + box.width;
    layout.Bottom = box.y + box.height;
    const TCairoPattern source = PicturePattern(*from, layout, Graphics->World);
    TRenderOp op;
    op.Source = source.get();
    return Graphics->Render(
        op, [&](cairo_t* cr) { cairo_rectangle(cr, DstX, DstY, DstWidth, DstHeight); });
  });
}

Status GdipDrawImageRect(GpGraphics* Graphics, GpImage* Image, float X, float Y, float Width,
                         float Height) noexcept {
  if (!Image) return InvalidParameter;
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
