// Regions: shapes combined step by step, turned into an alpha mask of a surface when used.

#include "platform/gdiplus/GdiPlusRegion.h"

#include "platform/gdiplus/GdiPlusShape_p.h"
#include "platform/gdiplus/GdiPlus_p.h"

namespace nephora::gdiplus {

// Only the six enumerators from Replace to Complement pass; any other integer that reaches the
// flat interface as a CombineMode is rejected before a step is stored.
bool ValidCombineMode(CombineMode Mode) noexcept {
  return Mode >= CombineModeReplace && Mode <= CombineModeComplement;
}

namespace {

// The shape's mask is the source and the mask built so far is the destination. In an A8 mask, IN
// keeps alpha only where both are set, and OUT keeps the shape only where the old mask is clear.
cairo_operator_t CombineOperator(CombineMode Mode) {
  switch (Mode) {
    case CombineModeIntersect:
      return CAIRO_OPERATOR_IN;  // shape where the old is
    case CombineModeUnion:
      return CAIRO_OPERATOR_OVER;
    case CombineModeXor:
      return CAIRO_OPERATOR_XOR;
    case CombineModeExclude:
      return CAIRO_OPERATOR_DEST_OUT;  // the old where the shape is not
    case CombineModeComplement:
      return CAIRO_OPERATOR_OUT;  // the shape where the old is not
    // Replace falls through to SOURCE, which overwrites the old mask with the shape's mask.
    case CombineModeReplace:
      break;
  }
  return CAIRO_OPERATOR_SOURCE;
}

// The mask of one step's shape.
cairo_surface_t* StepMask(const GpRegion::TStep& Step, const cairo_matrix_t& World, int Width,
                          int Height) {
  // A nested region is rendered by recursion with the same transform and size, so all of its own
  // steps collapse into one mask before it is combined here.
  if (Step.Kind == GpRegion::rkRegion) return RegionMask(*Step.Region, World, Width, Height);
  TShape shape;
  if (Step.Kind == GpRegion::rkRect) {
    shape.AddRectangle(Step.Rect.X, Step.Rect.Y, Step.Rect.Width, Step.Rect.Height);
    return ShapeMask(shape, CAIRO_FILL_RULE_WINDING, World, Width, Height);
  }
  // The path step keeps its own fill mode, so two paths in one region may use different fill
  // rules.
  shape.Path = Step.Path->Data;
  return ShapeMask(shape, CairoFillRule(Step.Path->Mode), World, Width, Height);
}

// The step is only stored; no pixels are made until RegionMask replays the steps. A null region or
// an out-of-range mode returns before anything changes.
Status AddRegionStep(GpRegion* Region, GpRegion::TStep Step) {
  if (!Region || !ValidCombineMode(Step.Mode)) return InvalidParameter;
  return Guarded([&] {
    Region->Steps.push_back(std::move(Step));
    return Ok;
  });
}

// Creating a region needs a running session. The unique_ptr owns the region until push_back
// succeeds, so *Region is written only on success.
Status NewRegion(GpRegion::TStep Step, GpRegion** Region) {
  if (!SessionRunning()) return GdiplusNotInitialized;
  return Guarded([&] {
    auto region = std::make_unique<GpRegion>();
    region->Steps.push_back(std::move(Step));
    *Region = region.release();
    return Ok;
  });
}

}  // namespace

cairo_surface_t* ShapeMask(const TShape& Shape, cairo_fill_rule_t Rule, const cairo_matrix_t& World,
                           int Width, int Height) {
  // The mask is owned by TCairoSurface until release, so the throw below frees it.
  TCairoSurface mask(cairo_image_surface_create(CAIRO_FORMAT_A8, Width, Height));
  Status shaped = Ok;
  DrawOnViews(mask.get(), [&](cairo_t* cr, const TView& View) {
    cairo_set_matrix(cr, &World);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_fill_rule(cr, Rule);
    // After the first failure, later views fill an empty path, and that first status is thrown
    // once every view has been drawn.
    if (shaped == Ok) shaped = AddFilledShape(cr, Shape, DeviceBoxOf(View));
    cairo_fill(cr);
  });
  if (shaped != Ok) throw EDrawingStatus{shaped};
  return mask.release();
}

void CombineMask(cairo_surface_t* Mask, cairo_surface_t* Shape, CombineMode Mode) {
  // Flushed so that the shape's pixels are complete before another context reads them.
  cairo_surface_flush(Shape);
  DrawOnViews(Mask, [&](cairo_t* cr, const TView& View) {
    // The shape's pixels of the same view, which Cairo's pixel layer can address.
    const bool whole = View.Width == cairo_image_surface_get_width(Shape) &&
                       View.Height == cairo_image_surface_get_height(Shape);
    const TCairoSurface part = whole ? TCairoSurface(cairo_surface_reference(Shape))
                                     : nephora::internal::ViewSurface(Shape, View);
    cairo_set_source_surface(cr, part.get(), 0, 0);
    cairo_set_operator(cr, CombineOperator(Mode));
    cairo_paint(cr);
  });
}

// A newly created A8 image starts fully transparent. The catch destroys the mask if any step
// throws, then rethrows.
cairo_surface_t* RegionMask(const GpRegion& Region, const cairo_matrix_t& World, int Width,
                            int Height) {
  cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, Width, Height);
  try {
    for (std::size_t i = 0; i < Region.Steps.size(); ++i) {
      const TCairoSurface shape(StepMask(Region.Steps[i], World, Width, Height));
      // The first step always replaces, whatever its Mode, so the mask starts as exactly the first
      // shape. Later steps combine in order: for example, Exclude then Union gives a different
      // mask from Union then Exclude.
      CombineMask(mask, shape.get(), i == 0 ? CombineModeReplace : Region.Steps[i].Mode);
    }
  } catch (...) {
    cairo_surface_destroy(mask);
    throw;
  }
  return mask;
}

Status GdipCreateRegionRect(const TGPRectF* Rect, GpRegion** Region) noexcept {
  if (!Rect || !Region || !AllFinite({Rect->X, Rect->Y, Rect->Width, Rect->Height}))
    return InvalidParameter;
  GpRegion::TStep step;
  step.Kind = GpRegion::rkRect;
  step.Rect = *Rect;
  return NewRegion(std::move(step), Region);
}

Status GdipCreateRegionPath(GpPath* Path, GpRegion** Region) noexcept {
  if (!Path || !Region) return InvalidParameter;
  return Guarded([&] {
    GpRegion::TStep step;
    step.Kind = GpRegion::rkPath;
    // The region holds its own copy, so later changes to Path do not alter it.
    step.Path = std::make_shared<const GpPath>(*Path);
    return NewRegion(std::move(step), Region);
  });
}

Status GdipDeleteRegion(GpRegion* Region) noexcept {
  if (!Region) return InvalidParameter;
  delete Region;
  return Ok;
}

Status GdipCombineRegionPath(GpRegion* Region, GpPath* Path, CombineMode Mode) noexcept {
  // A null Region is caught later, by AddRegionStep.
  if (!Path) return InvalidParameter;
  return Guarded([&] {
    GpRegion::TStep step;
    step.Mode = Mode;
    step.Kind = GpRegion::rkPath;
    step.Path = std::make_shared<const GpPath>(*Path);
    return AddRegionStep(Region, std::move(step));
  });
}

Status GdipCombineRegionRegion(GpRegion* Region, GpRegion* Other, CombineMode Mode) noexcept {
  if (!Other) return InvalidParameter;
  return Guarded([&] {
    GpRegion::TStep step;
    step.Mode = Mode;
    step.Kind = GpRegion::rkRegion;
    // A snapshot of Other's steps; combining a region with itself stores a copy, so no cycle
    // forms.
    step.Region = std::make_shared<const GpRegion>(*Other);
    return AddRegionStep(Region, std::move(step));
  });
}

}  // namespace nephora::gdiplus
