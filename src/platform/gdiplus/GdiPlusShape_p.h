#pragma once
// Private to the flat drawing interface: what a drawing call draws, as data, and how it reaches
// Cairo safely. Cairo keeps path coordinates in 24.8 fixed point (device coordinates past about
// +-8,388,607 wrap) and splits an arc into pieces whose number grows with its radius, so a
// shape that reaches far beyond the pixels being drawn is first cut down to those pixels.

#include <cairo.h>

#include <vector>

#include "platform/gdiplus/GdiPlus_p.h"

namespace nephora::gdiplus {

/// Device pixels that a drawing may change: from (X1, Y1) to (X2, Y2), in the pixels of the
/// whole surface. Cairo's device offset (whole pixels) maps them to a view of the surface.
struct TDeviceBox {
  double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
};

/// The device pixels of a view of the surface.
inline TDeviceBox DeviceBoxOf(const TView& View) {
  return {static_cast<double>(View.X), static_cast<double>(View.Y),
          static_cast<double>(View.X) + View.Width, static_cast<double>(View.Y) + View.Height};
}

/// What a drawing call draws, in world coordinates: the figures of Path (lines and cubic
/// Beziers), rectangles (each a closed figure of four lines, as cairo_rectangle makes it) and
/// whole ellipses (true ellipses, as cairo_arc draws them, not four curves). Their order does
/// not matter to a fill or a stroke.
struct TShape {
  struct TRectangle {
    double X, Y, Width, Height;
  };
  struct TEllipse {
    double X, Y, Width, Height;
  };
  TPathData Path;
  std::vector<TRectangle> Rectangles;
  std::vector<TEllipse> Ellipses;

  void AddRectangle(double X, double Y, double Width, double Height);
  /// The ellipse inside the box, from its rightmost point on through rising angles; nothing
  /// when Width or Height is 0 (Cairo cannot scale a circle to a line).
  void AddEllipse(double X, double Y, double Width, double Height);
};

// ---- Pure geometry: device pixels out -----------------------------------------------------------
// Both answer false, with Out empty, when Box is not finite or a point maps to a value that is
// not finite or whose magnitude passes 1e300 (sums and differences of a few such values would
// overflow). Out holds figures in device pixels: closed figures stay closed, open ones open.
// Near Box the result is as exact as double arithmetic on the mapped coordinates allows (about
// 1e-16 of their size: well under Cairo's 1/256 pixel for coordinates up to 1e10). The work
// follows what lies near Box, not the shape's size: a line costs the same at any length, an
// ellipse 2e10 pixels across a few dozen pieces at most (bench/shape_bench.cpp).

/// Shape mapped by ToDevice and cut down so that filling it (either fill rule, anti-aliased or
/// not) changes exactly the pixels of Box that filling the whole shape would: every winding
/// number inside Box grown by 2 pixels is kept. Lines and curves within 1,024 pixels of that
/// grown box stay as they are (ellipses as curves within 0.1 pixel, or chords where they are
/// that straight); what lies farther out is folded onto it. A path of horizontal and vertical
/// lines stays one (Cairo fills those its own way). Every figure comes out closed, as a fill
/// takes it.
bool ShapeForFill(const TShape& Shape, const cairo_matrix_t& ToDevice, const TDeviceBox& Box,
                  TPathData& Out);
/// The same for stroking with a pen that reaches at most Reach device pixels from the path
/// (joins, caps and anti-aliasing included): parts farther than that from Box are replaced by
/// paths that draw nothing inside Box. A line that comes within reach is kept as it is as far
/// as 1,024 pixels past the box grown by Reach. An open figure ends where it leaves for good
/// (its end cap falls there, out of sight), and one that starts outside gets a lead-in
/// outside; between leaving and coming back runs a detour along the box grown by Reach, with
/// an outward spur whose length puts the dash pattern at the phase the whole outline has where
/// it comes back. A closed figure stays closed, its start and the join there kept when they
/// can be seen. Lengths are measured through DashSpace (the matrix the stroke is made under:
/// dash lengths count in its user units) and Period is the dash pattern's length in those
/// units (0 or less: solid). Points come out on Cairo's grid of 1/256 pixel, so that the
/// lengths Cairo measures are the ones counted here (with a device offset of whole pixels). A
/// path of horizontal and vertical lines stays one (Cairo strokes those its own way), with the
/// phase right to the grid; on any other path a spur's tip is chosen a little aside, which
/// puts the phase right to about 1e-5 pixel. What comes out lies within Box grown by Reach plus
/// the larger of 1,024 pixels and a spur's reach (a period, in device pixels along an axis, and
/// 8 pixels). Also false when Reach is not finite, or when Period > 0 and DashSpace has no
/// inverse.
bool ShapeForStroke(const TShape& Shape, const cairo_matrix_t& ToDevice, const TDeviceBox& Box,
                    double Reach, const cairo_matrix_t& DashSpace, double Period, TPathData& Out);

// ---- Cairo side ---------------------------------------------------------------------------------
// Cr's current matrix is the world-to-device transform on entry and on return. Nothing is
// added when the answer is not Ok. Memory running out raises std::bad_alloc.

/// Adds Shape to Cr's current path for a fill of Box. A shape whose device coordinates all lie
/// within 4,096 pixels of Box is added exactly as cairo_move_to, cairo_line_to, cairo_curve_to,
/// cairo_rectangle and cairo_arc (under Cr's matrix) add it, so ordinary drawing does not change
/// by a single pixel; any other shape goes through ShapeForFill and is added in device pixels.
/// ValueOverflow when a point is not finite once mapped (as ShapeForFill); InvalidParameter
/// when Box is not finite.
Status AddFilledShape(cairo_t* Cr, const TShape& Shape, const TDeviceBox& Box);
/// The same for a stroke (Reach, DashSpace and Period as for ShapeForStroke; the near test and
/// the exact path as for AddFilledShape). ValueOverflow also when the pen reaches so far that no
/// path and its stroke could stay within Cairo's range: when the largest magnitude of Box's
/// coordinates plus twice Reach plus the larger of 4,096 pixels and a spur passes 8,000,000.
/// InvalidParameter also when Period > 0 and DashSpace has no inverse.
Status AddStrokedShape(cairo_t* Cr, const TShape& Shape, const TDeviceBox& Box, double Reach,
                       const cairo_matrix_t& DashSpace, double Period);

}  // namespace nephora::gdiplus
