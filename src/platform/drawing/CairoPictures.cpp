// Cairo surfaces over decoded pixels, and pictures made ready for Cairo to paint: shrunk, laid
// out and mirrored so that its pixel layer can address every point a paint reaches.

#include <cairo.h>

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "platform/drawing/CanvasCairo_p.h"
#include "platform/drawing/Graphics.h"
#include "platform/drawing/Images.h"
#include "platform/objects/Exceptions.h"

namespace nephora::internal {

void CheckCairo(cairo_status_t Status) {
  if (Status == CAIRO_STATUS_SUCCESS) return;
  if (Status == CAIRO_STATUS_NO_MEMORY) throw std::bad_alloc();
  throw Exception(std::string("Drawing failed: ") + cairo_status_to_string(Status));
}

namespace {

std::atomic<std::uint64_t> CopiesMade{0};
std::atomic<std::uint64_t> PixelsCopied{0};

// Every copy a paint makes of a picture is counted here.
void CountCopy(const TRaster& Copy) noexcept {
  CopiesMade.fetch_add(1, std::memory_order_relaxed);
  PixelsCopied.fetch_add(Copy.Pixels.size(), std::memory_order_relaxed);
}

std::string SizeText(int Width, int Height) {
  return std::to_string(Width) + " x " + std::to_string(Height);
}

// A surface over Pixels, which must outlive it; Cairo never writes to a source.
TCairoSurface SurfaceOver(const TRaster& Pixels) {
  TCairoSurface surface(cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(Pixels.Pixels.data())),
      Pixels.Alpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, Pixels.Width, Pixels.Height,
      Pixels.Width * 4));
  CheckCairo(cairo_surface_status(surface.get()));
  return surface;
}

}  // namespace

TCairoSurface RasterSurface(TRaster& Raster) {
  // Cairo would hand back a surface in an error state, which draws nothing.
  if (Raster.Width > MaxCairoSide || Raster.Height > MaxCairoSide)
    throw Exception("Cannot draw on " + SizeText(Raster.Width, Raster.Height) +
                    " pixels: at most " + std::to_string(MaxCairoSide) + " a side");
  return SurfaceOver(Raster);
}

namespace {

// Even pieces of Length pixels, none over MaxViewSide, each starting at a multiple of 64 (so
// that a view of an 8-bit mask starts on a whole word).
std::vector<std::pair<int, int>> ViewPieces(int Length) {
  constexpr int kAlign = 64, kLongest = MaxViewSide / kAlign * kAlign;
  if (Length <= MaxViewSide) return {{0, Length}};
  const int count = (Length + kLongest - 1) / kLongest;
  const int step = ((Length + count - 1) / count + kAlign - 1) / kAlign * kAlign;
  std::vector<std::pair<int, int>> pieces;
  for (int from = 0; from < Length; from += step)
    pieces.push_back({from, std::min(step, Length - from)});
  return pieces;
}

}  // namespace

std::vector<TView> SurfaceViews(int Width, int Height) {
  std::vector<TView> views;
  for (const auto& [y, h] : ViewPieces(Height))
    for (const auto& [x, w] : ViewPieces(Width)) views.push_back({x, y, w, h});
  return views;
}

TCairoSurface ViewSurface(cairo_surface_t* Whole, const TView& View) {
  const cairo_format_t format = cairo_image_surface_get_format(Whole);
  const int stride = cairo_image_surface_get_stride(Whole);
  const int bytes = format == CAIRO_FORMAT_A8 ? 1 : 4;
  unsigned char* data = cairo_image_surface_get_data(Whole) +
                        static_cast<std::ptrdiff_t>(View.Y) * stride +
                        static_cast<std::ptrdiff_t>(View.X) * bytes;
  TCairoSurface view(
      cairo_image_surface_create_for_data(data, format, View.Width, View.Height, stride));
  CheckCairo(cairo_surface_status(view.get()));
  cairo_surface_set_device_offset(view.get(), -View.X, -View.Y);
  return view;
}

namespace {

// The largest coordinate, in a source's pixels, that Cairo's pixel layer reaches safely.
constexpr double kReachLimit = 32767;
// Room kept for rounding and for the step beyond the box that the layer takes.
constexpr double kSlack = 8;
// The longest side of a source the layer reads.
constexpr int kLayerMaxSource = 32766;
// The largest entry of a transform the layer takes (16.16 fixed point).
constexpr double kLayerMaxEntry = 32767.99;

// How far past a point the filter reads, in source pixels, when one device pixel spans
// SourcePerDevice source pixels. Cairo caps the good filter's width at 16 pixels.
double FilterReach(cairo_filter_t Filter, double SourcePerDevice) {
  switch (Filter) {
    case CAIRO_FILTER_FAST:
    case CAIRO_FILTER_NEAREST:
    case CAIRO_FILTER_BILINEAR:
      return 2;
    case CAIRO_FILTER_GOOD:
      return std::min(SourcePerDevice, 16.0) + 4;
    default:
      return 3 * SourcePerDevice + 4;
  }
}

struct TBox {
  double X1, Y1, X2, Y2;
};

// The bounds of Box mapped through M.
TBox Mapped(const cairo_matrix_t& M, const TBox& Box) {
  double xs[4] = {Box.X1, Box.X2, Box.X1, Box.X2}, ys[4] = {Box.Y1, Box.Y1, Box.Y2, Box.Y2};
  TBox out{INFINITY, INFINITY, -INFINITY, -INFINITY};
  for (int i = 0; i < 4; ++i) {
    cairo_matrix_transform_point(&M, &xs[i], &ys[i]);
    out.X1 = std::min(out.X1, xs[i]);
    out.X2 = std::max(out.X2, xs[i]);
    out.Y1 = std::min(out.Y1, ys[i]);
    out.Y2 = std::max(out.Y2, ys[i]);
  }
  return out;
}

// What Cairo's pixel layer makes of painting every device pixel of Box through M (device to
// source pixels) from a Width x Height source with Filter and Extend. Cairo moves the device
// pixels it asks for by whole pixels, chosen to keep the transform's translation small (M's
// own, or the point of smallest norm where |p| = |M p| on both axes); the layer then paints
// nothing, and Cairo reports success, when the moved box leaves 16 bits, an entry of the moved
// transform leaves 16.16 fixed point, or a point it reads (the filter's reach included) leaves
// its coordinate range (lpRefuses). And when the points sampled lie within the source, Cairo
// paints as if nothing lay past it, while the layer, whose transform is rounded to 16.16 and
// kept exact only at the box's middle, may read past the source's edge: transparency where the
// picture goes on (lpStrays). This follows Cairo 1.16, with rounding read both ways.
enum TLayerAnswer { lpPaints, lpStrays, lpRefuses };

TLayerAnswer LayerAnswer(const cairo_matrix_t& M, cairo_filter_t Filter, cairo_extend_t Extend,
                         const TBox& Box, int Width, int Height) {
  for (double v : {M.xx, M.yx, M.xy, M.yy, M.x0, M.y0})
    if (!std::isfinite(v)) return lpRefuses;
  // The layer reads no source of 32,767 pixels a side or more.
  if (Width > kLayerMaxSource || Height > kLayerMaxSource) return lpRefuses;
  const auto boxFits = [&](double MoveX, double MoveY) {
    return Box.X1 + MoveX - 1 >= -32768 && Box.X2 + MoveX + 1 <= 32767 &&
           Box.Y1 + MoveY - 1 >= -32768 && Box.Y2 + MoveY + 1 <= 32767;
  };
  const bool translation = std::abs(M.xx - 1) < 1e-9 && std::abs(M.yy - 1) < 1e-9 &&
                           std::abs(M.xy) < 1e-9 && std::abs(M.yx) < 1e-9;
  if (translation) {
    // Read as a plain move: the pixels moved by the translation (as the nearest filter rounds
    // it, or exactly whole), nothing transformed.
    const bool nearest = Filter == CAIRO_FILTER_FAST || Filter == CAIRO_FILTER_NEAREST;
    for (const double round : {-0.5, 0.5}) {
      const double tx = nearest ? std::ceil(M.x0 - 0.5) : std::floor(M.x0 + round);
      const double ty = nearest ? std::ceil(M.y0 - 0.5) : std::floor(M.y0 + round);
      if (!boxFits(tx, ty)) return lpRefuses;
    }
  }
  // Read as a transform. Candidates whose norms differ by rounding alone may each be the one
  // Cairo takes: every one of them must do.
  struct TMove {
    double X, Y, Norm;
  };
  TMove moves[5] = {{M.x0, M.y0, std::max(std::abs(M.x0), std::abs(M.y0))}};
  int count = 1;
  if (M.x0 != 0 || M.y0 != 0)
    for (int i = -1; i < 2; i += 2)
      for (int j = -1; j < 2; j += 2) {
        const double den = (M.xx + i) * (M.yy + j) - M.xy * M.yx;
        if (std::abs(den) < DBL_EPSILON) continue;
        const double x = (M.y0 * M.xy - M.x0 * (M.yy + j)) / den;
        const double y = (M.x0 * M.yx - M.y0 * (M.xx + i)) / den;
        moves[count++] = {x, y, std::max(std::abs(x), std::abs(y))};
      }
  double least = moves[0].Norm;
  for (int k = 1; k < count; ++k) least = std::min(least, moves[k].Norm);
  for (int k = 0; k < count; ++k) {
    if (moves[k].Norm > least * (1 + 1e-9) + 1e-9) continue;
    for (const double round : {-1e-6, 1e-6}) {
      const double fx = std::floor(moves[k].X + round), fy = std::floor(moves[k].Y + round);
      if (!boxFits(-fx, -fy)) return lpRefuses;
      const double x0 = M.x0 + M.xx * fx + M.xy * fy, y0 = M.y0 + M.yx * fx + M.yy * fy;
      for (double v : {M.xx, M.yx, M.xy, M.yy, x0, y0})
        if (!(std::abs(v) <= kLayerMaxEntry)) return lpRefuses;
    }
  }
  const double perX = std::hypot(M.xx, M.xy), perY = std::hypot(M.yx, M.yy);
  const TBox reached = Mapped(M, {Box.X1 - 1, Box.Y1 - 1, Box.X2 + 1, Box.Y2 + 1});
  const double reachX = FilterReach(Filter, perX), reachY = FilterReach(Filter, perY);
  const double limit = kReachLimit - kSlack;
  if (!(reached.X1 - reachX > -limit && reached.X2 + reachX < limit &&
        reached.Y1 - reachY > -limit && reached.Y2 + reachY < limit))
    return lpRefuses;

  if (Extend == CAIRO_EXTEND_NONE || translation) return lpPaints;
  // The points sampled: the middles of the box's corner pixels, and how far past them Cairo
  // takes the filter to read, as Cairo works them out.
  const TBox sampled = Mapped(M, {Box.X1 + 0.5, Box.Y1 + 0.5, Box.X2 - 0.5, Box.Y2 - 0.5});
  const auto allowance = [&](double PerDevice) {
    switch (Filter) {
      case CAIRO_FILTER_FAST:
      case CAIRO_FILTER_NEAREST:
        return 0.004;
      case CAIRO_FILTER_GOOD:
        return PerDevice <= 1 ? 0.495 : PerDevice >= 16 ? 7.92 : 0.495 * PerDevice;
      default:
        return 0.495;
    }
  };
  const double allowX = allowance(perX), allowY = allowance(perY);
  const bool within =
      std::floor(sampled.X1 - allowX) >= 0 && std::floor(sampled.Y1 - allowY) >= 0 &&
      std::floor(sampled.X2 + allowX) + 1 <= Width && std::floor(sampled.Y2 + allowY) + 1 <= Height;
  if (!within) return lpPaints;
  // How far the layer's rounded transform may stray from M over the box: the rounding of its
  // entries away from the box's middle, and what Cairo's making it exact there leaves, which
  // grows as M stretches one way much more than another.
  const auto rounding = [](double V) { return std::abs(V - std::round(V * 65536) / 65536); };
  const double halfX = (Box.X2 - Box.X1) / 2 + 1, halfY = (Box.Y2 - Box.Y1) / 2 + 1;
  const double squares = M.xx * M.xx + M.xy * M.xy + M.yx * M.yx + M.yy * M.yy;
  const double stretch = squares / std::max(std::abs(M.xx * M.yy - M.xy * M.yx), 1e-300);
  const double middle = std::min(stretch, 1e9) / 32768 + 2.0 / 65536;
  const double strayX = rounding(M.xx) * halfX + rounding(M.xy) * halfY + middle;
  const double strayY = rounding(M.yx) * halfX + rounding(M.yy) * halfY + middle;
  // How far past a point sampled the layer reads: nothing for the nearest pixel, half a pixel
  // for the bilinear filter (which Cairo's good filter is when it shrinks little), else as far
  // as Cairo allows.
  const auto readsPast = [&](double PerDevice) {
    if (Filter == CAIRO_FILTER_FAST || Filter == CAIRO_FILTER_NEAREST) return 0.0;
    return Filter == CAIRO_FILTER_GOOD && PerDevice > 4.0 / 3 ? allowance(PerDevice) : 0.5;
  };
  // What reads past the edge by less than this was so already without the rounding.
  constexpr double kSeen = 0.01;
  if (strayX + strayY < kSeen) return lpPaints;
  const double pastX = readsPast(perX) + strayX - kSeen, pastY = readsPast(perY) + strayY - kSeen;
  return sampled.X1 - pastX < 0 || sampled.X2 + pastX > Width || sampled.Y1 - pastY < 0 ||
                 sampled.Y2 + pastY > Height
             ? lpStrays
             : lpPaints;
}

// One side of the picture, as the paint reaches it.
struct TSide {
  int Pixels;        // the picture's pixels along the side
  int Copies;        // side by side on the surface: 2 for a mirror copy
  double Reach;      // the farthest coordinate reached, in the picture's pixels
  double PerDevice;  // the picture's pixels one device pixel spans along the side
  cairo_filter_t Filter;
  int Extra = 0;  // pixels a frame adds to the copy along the side
  // Surface pixels along the side once the picture is shrunk by Factor.
  int Shrunk(int Factor) const { return (Pixels + Factor - 1) / Factor; }
  bool Fits(int Factor) const {
    const int shrunk = Shrunk(Factor);
    // The picture itself as far as the layer reads a source; a copy leaves room for a frame.
    const int most = Factor == 1 && Copies == 1 && Extra == 0 ? kLayerMaxSource : MaxViewSide;
    if (static_cast<std::int64_t>(shrunk) * Copies + Extra > most) return false;
    const double scale = static_cast<double>(shrunk) / Pixels;
    return Reach * scale + Extra / 2.0 + FilterReach(Filter, PerDevice * scale) + kSlack <=
           kReachLimit;
  }
};

// The least factor that lets Cairo address the side, or the side's length when it must be
// shrunk to a single pixel (and still may not fit). Fits holds for every factor from the least
// one up (a larger factor shrinks the reach, the filter's reach and the copy alike), so the
// least one is found by halving, starting from the picture itself.
int SideFactor(const TSide& Side) {
  if (!std::isfinite(Side.Reach) || !std::isfinite(Side.PerDevice)) return Side.Pixels;
  if (Side.Fits(1)) return 1;
  int fails = 1, fits = Side.Pixels;
  while (fits - fails > 1) {
    const int middle = fails + (fits - fails) / 2;
    (Side.Fits(middle) ? fits : fails) = middle;
  }
  return fits;
}

// Each pixel the average of a FactorX x FactorY block of Pixels (premultiplied colours
// average as they are); the blocks at the right and bottom edges may be smaller.
TRaster ReducedRaster(const TRaster& Pixels, int FactorX, int FactorY) {
  TRaster out;
  out.Width = (Pixels.Width + FactorX - 1) / FactorX;
  out.Height = (Pixels.Height + FactorY - 1) / FactorY;
  out.Alpha = Pixels.Alpha;
  out.Pixels.resize(static_cast<std::size_t>(out.Width) * out.Height);
  // One row of blocks at a time: the sums of its four channels.
  std::vector<std::uint64_t> sums(static_cast<std::size_t>(out.Width) * 4);
  for (int oy = 0; oy < out.Height; ++oy) {
    std::fill(sums.begin(), sums.end(), 0);
    const int top = oy * FactorY, bottom = std::min(Pixels.Height, top + FactorY);
    for (int y = top; y < bottom; ++y) {
      const std::uint32_t* row = Pixels.Pixels.data() + static_cast<std::size_t>(y) * Pixels.Width;
      for (int x = 0; x < Pixels.Width; ++x) {
        std::uint64_t* s = &sums[static_cast<std::size_t>(x / FactorX) * 4];
        for (int c = 0; c < 4; ++c) s[c] += row[x] >> (24 - 8 * c) & 0xFF;
      }
    }
    for (int ox = 0; ox < out.Width; ++ox) {
      const int left = ox * FactorX, right = std::min(Pixels.Width, left + FactorX);
      const std::uint64_t n = static_cast<std::uint64_t>(right - left) * (bottom - top);
      const std::uint64_t* s = &sums[static_cast<std::size_t>(ox) * 4];
      std::uint32_t p = 0;
      for (int c = 0; c < 4; ++c) p = p << 8 | static_cast<std::uint32_t>((s[c] + n / 2) / n);
      out.At(ox, oy) = p;
    }
  }
  CountCopy(out);
  return out;
}

// Pixels followed by their mirror image: to the right (CopiesX 2), below (CopiesY 2).
TRaster MirroredCopies(const TRaster& Pixels, int CopiesX, int CopiesY) {
  TRaster out;
  out.Width = Pixels.Width * CopiesX;
  out.Height = Pixels.Height * CopiesY;
  out.Alpha = Pixels.Alpha;
  out.Pixels.resize(static_cast<std::size_t>(out.Width) * out.Height);
  for (int y = 0; y < out.Height; ++y) {
    const int sy = y < Pixels.Height ? y : 2 * Pixels.Height - 1 - y;
    for (int x = 0; x < out.Width; ++x)
      out.At(x, y) = Pixels.At(x < Pixels.Width ? x : 2 * Pixels.Width - 1 - x, sy);
  }
  CountCopy(out);
  return out;
}

// Pixels turned round by whole pixels, so that what was at (ByX, ByY) is at the origin: the
// same repeating pattern, starting elsewhere.
TRaster Rolled(const TRaster& Pixels, int ByX, int ByY) {
  TRaster out;
  out.Width = Pixels.Width;
  out.Height = Pixels.Height;
  out.Alpha = Pixels.Alpha;
  out.Pixels.resize(Pixels.Pixels.size());
  for (int y = 0; y < out.Height; ++y) {
    const std::uint32_t* from =
        Pixels.Pixels.data() + static_cast<std::size_t>((y + ByY) % Pixels.Height) * Pixels.Width;
    std::uint32_t* to = &out.At(0, y);
    std::copy(from + ByX, from + Pixels.Width, to);
    std::copy(from, from + ByX, to + (Pixels.Width - ByX));
  }
  CountCopy(out);
  return out;
}

// Pixels inside a frame By pixels wide of what lies past their edges: their edge pixels, or,
// for a repeating picture, the picture again.
TRaster Framed(const TRaster& Pixels, int By, bool Repeat) {
  TRaster out;
  out.Width = Pixels.Width + 2 * By;
  out.Height = Pixels.Height + 2 * By;
  out.Alpha = Pixels.Alpha;
  out.Pixels.resize(static_cast<std::size_t>(out.Width) * out.Height);
  const auto from = [&](int V, int Size) {
    return Repeat ? ((V % Size) + Size) % Size : std::clamp(V, 0, Size - 1);
  };
  for (int y = 0; y < out.Height; ++y) {
    const int sy = from(y - By, Pixels.Height);
    for (int x = 0; x < out.Width; ++x) out.At(x, y) = Pixels.At(from(x - By, Pixels.Width), sy);
  }
  CountCopy(out);
  return out;
}

// Pixels in a frame one pixel wide of Pixel (premultiplied ARGB).
TRaster Surrounded(const TRaster& Pixels, std::uint32_t Pixel) {
  TRaster out;
  out.Width = Pixels.Width + 2;
  out.Height = Pixels.Height + 2;
  out.Alpha = Pixels.Alpha || Pixel >> 24 != 0xFF;
  out.Pixels.assign(static_cast<std::size_t>(out.Width) * out.Height, Pixel);
  // Pixels without alpha may leave their unused byte undefined; a copy with alpha reads it.
  const std::uint32_t opaque = out.Alpha && !Pixels.Alpha ? 0xFF000000u : 0;
  for (int y = 0; y < Pixels.Height; ++y)
    for (int x = 0; x < Pixels.Width; ++x) out.At(x + 1, y + 1) = Pixels.At(x, y) | opaque;
  CountCopy(out);
  return out;
}

// Pixels turned about their diagonal: what was at (x, y) is at (y, x).
TRaster Transposed(const TRaster& Pixels) {
  TRaster out;
  out.Width = Pixels.Height;
  out.Height = Pixels.Width;
  out.Alpha = Pixels.Alpha;
  out.Pixels.resize(Pixels.Pixels.size());
  for (int y = 0; y < Pixels.Height; ++y)
    for (int x = 0; x < Pixels.Width; ++x) out.At(y, x) = Pixels.At(x, y);
  CountCopy(out);
  return out;
}

const cairo_user_data_key_t kOwnedPixels{};

[[noreturn]] void CannotReach(const TRaster& Pixels) {
  throw Exception("Cannot draw a " + SizeText(Pixels.Width, Pixels.Height) +
                  " picture so: the drawing reaches beyond what Cairo can address");
}

// What a pattern paints from: the picture itself or a copy of it made ready, and the transform
// from device pixels to its pixels.
struct TSource {
  const TRaster* Pixels = nullptr;
  std::shared_ptr<const TRaster> Owned;
  cairo_matrix_t ToSurface{1, 0, 0, 1, 0, 0};
  cairo_extend_t Extend = CAIRO_EXTEND_PAD;

  void Keep(TRaster Next) { Share(std::make_shared<const TRaster>(std::move(Next))); }
  void Share(std::shared_ptr<const TRaster> Copy) {
    Owned = std::move(Copy);
    Pixels = Owned.get();
  }
};

// The factors that let Cairo address every point ToPicture reaches over Box on Pixels (with
// CopiesX x CopiesY of it side by side, and room for a frame of Room pixels a side), and the
// sides that are the same all along for it; a side shrunk to one pixel is, and so is what lies
// past it (its edge pixel, or the picture again), so that the paint need not move along it.
// False, for a NONE extend, when a side must be so.
struct TFactors {
  int X = 1;
  int Y = 1;
  bool FlatX = false;
  bool FlatY = false;
};

bool PlanFactors(const TRaster& Pixels, const cairo_matrix_t& ToPicture, const TBox& Box,
                 int CopiesX, int CopiesY, cairo_filter_t Filter, cairo_extend_t Extend,
                 TFactors& Out, int Room = 0) {
  const TBox reached = Mapped(ToPicture, {Box.X1 - 1, Box.Y1 - 1, Box.X2 + 1, Box.Y2 + 1});
  const cairo_matrix_t& m = ToPicture;
  const double reachX = std::max(std::abs(reached.X1), std::abs(reached.X2));
  const double reachY = std::max(std::abs(reached.Y1), std::abs(reached.Y2));
  const TSide sideX{Pixels.Width, CopiesX, reachX, std::hypot(m.xx, m.xy), Filter, 2 * Room};
  const TSide sideY{Pixels.Height, CopiesY, reachY, std::hypot(m.yx, m.yy), Filter, 2 * Room};
  Out.X = SideFactor(sideX);
  Out.Y = SideFactor(sideY);
  // The copies made stay within what a picture may hold.
  while ((static_cast<std::int64_t>(sideX.Shrunk(Out.X)) * CopiesX + 2 * Room) *
             (static_cast<std::int64_t>(sideY.Shrunk(Out.Y)) * CopiesY + 2 * Room) >
         MaxGraphicPixels) {
    if (sideX.Shrunk(Out.X) >= sideY.Shrunk(Out.Y))
      ++Out.X;
    else
      ++Out.Y;
  }
  Out.FlatX = !sideX.Fits(Out.X);
  Out.FlatY = !sideY.Fits(Out.Y);
  return !((Out.FlatX || Out.FlatY) && Extend == CAIRO_EXTEND_NONE);
}

// The source of Pixels shrunk by Factors, with CopiesX x CopiesY of it side by side (each other
// one mirrored), in a frame of *Surround when given, painted through ToPicture (device to
// picture pixels). A flat side's transform creeps along it, independent of the other side's,
// so that the matrix keeps its inverse.
TSource ShrunkSource(const TRaster& Pixels, cairo_matrix_t ToPicture, const TFactors& Factors,
                     int CopiesX, int CopiesY, cairo_extend_t Extend,
                     const std::uint32_t* Surround = nullptr) {
  TSource out;
  out.Pixels = &Pixels;
  out.Extend = Extend;
  if (Factors.X > 1 || Factors.Y > 1) out.Keep(ReducedRaster(Pixels, Factors.X, Factors.Y));
  if (CopiesX > 1 || CopiesY > 1) out.Keep(MirroredCopies(*out.Pixels, CopiesX, CopiesY));
  const double scaleX = static_cast<double>(out.Pixels->Width) / CopiesX / Pixels.Width;
  const double scaleY = static_cast<double>(out.Pixels->Height) / CopiesY / Pixels.Height;
  const cairo_matrix_t shrink{scaleX, 0, 0, scaleY, Surround ? 1.0 : 0.0, Surround ? 1.0 : 0.0};
  if (Surround) out.Keep(Surrounded(*out.Pixels, *Surround));
  cairo_matrix_multiply(&out.ToSurface, &ToPicture, &shrink);
  constexpr double kCreep = 1.0 / 64;  // surface pixels per device pixel along a flat side
  cairo_matrix_t& t = out.ToSurface;
  const double w = out.Pixels->Width, h = out.Pixels->Height;
  if (Factors.FlatX && Factors.FlatY) {
    cairo_matrix_init(&t, kCreep, 0, 0, kCreep, w / 2, h / 2);
  } else if (Factors.FlatX) {
    const double n = std::hypot(t.yx, t.yy);
    t.xx = kCreep * t.yy / n;
    t.xy = -kCreep * t.yx / n;
    t.x0 = w / 2;
  } else if (Factors.FlatY) {
    const double n = std::hypot(t.xx, t.xy);
    t.yx = -kCreep * t.xy / n;
    t.yy = kCreep * t.xx / n;
    t.y0 = h / 2;
  }
  return out;
}

// A repeating source turned round so that the device origin falls within its first pixel:
// Cairo then moves the paint by at most a pixel.
void RollToOrigin(TSource& Source) {
  cairo_matrix_t& t = Source.ToSurface;
  const int w = Source.Pixels->Width, h = Source.Pixels->Height;
  const double x = t.x0 - std::floor(t.x0 / w) * w, y = t.y0 - std::floor(t.y0 / h) * h;
  const int byX = std::clamp(static_cast<int>(std::floor(x)), 0, w - 1);
  const int byY = std::clamp(static_cast<int>(std::floor(y)), 0, h - 1);
  t.x0 = x - byX;
  t.y0 = y - byY;
  if (byX != 0 || byY != 0) Source.Keep(Rolled(*Source.Pixels, byX, byY));
}

// How a transform lies to the device's axes: along them (mirrored or not), turned a quarter
// across them, or askew.
enum TAxes { axAlong, axAcross, axAskew };

TAxes AxesOf(const cairo_matrix_t& M) {
  const double size = std::max({std::abs(M.xx), std::abs(M.xy), std::abs(M.yx), std::abs(M.yy)});
  if (std::abs(M.xy) <= 1e-9 * size && std::abs(M.yx) <= 1e-9 * size) return axAlong;
  if (std::abs(M.xx) <= 1e-9 * size && std::abs(M.yy) <= 1e-9 * size) return axAcross;
  return axAskew;
}

// The part of Pixels a paint laid along the device's axes (turned by quarter turns, mirrored or
// not) reads, copied to run as the device does, with its origin where the device origin falls
// (or where the picture starts, when it starts further on): Cairo then moves the paint by at
// most a pixel, or back towards the origin. Past the picture's own edges the copy goes on as
// the picture does: its edge pixels, or transparency, which a frame of it brings. False for a
// picture laid askew.
bool CroppedPicture(const TRaster& Pixels, const TPictureLayout& Layout, const TBox& Box,
                    TRaster& Part, cairo_matrix_t& ToPart) {
  const cairo_matrix_t& m = Layout.ToPicture;
  const TAxes axes = AxesOf(m);
  if (axes == axAskew) return false;
  const bool turned = axes == axAcross;
  const bool surround = Layout.Surround && Layout.Extend == CAIRO_EXTEND_PAD;
  const int frame = Layout.Extend == CAIRO_EXTEND_NONE || surround ? 1 : 0;
  const std::uint32_t field = surround ? Layout.SurroundPixel : 0;
  const int width = Pixels.Width + 2 * frame, height = Pixels.Height + 2 * frame;
  // Turned: the copy's x runs along the picture's y. Then each of the copy's axes runs with
  // the device's, or against it and is mirrored.
  const int copyWidth = turned ? height : width, copyHeight = turned ? width : height;
  cairo_matrix_t t = m;
  t.x0 += frame;
  t.y0 += frame;
  if (turned) {
    std::swap(t.xx, t.yx);
    std::swap(t.xy, t.yy);
    std::swap(t.x0, t.y0);
  }
  const bool backX = t.xx < 0, backY = t.yy < 0;
  if (backX) t = {-t.xx, t.yx, -t.xy, t.yy, copyWidth - t.x0, t.y0};
  if (backY) t = {t.xx, -t.yx, t.xy, -t.yy, t.x0, copyHeight - t.y0};
  // From the device origin's point (or the picture's start) to the farthest point reached and
  // the filter's reach past it.
  const TBox reached = Mapped(t, Box);
  const auto start = [](double V, int Size) {
    return static_cast<int>(std::clamp(std::floor(V), 0.0, Size - 1.0));
  };
  const auto end = [](double V, int From, int Size) {
    return static_cast<int>(std::clamp(std::ceil(V), From + 1.0, static_cast<double>(Size)));
  };
  const int x1 = start(t.x0, copyWidth), y1 = start(t.y0, copyHeight);
  const int x2 = end(reached.X2 + 2 * std::abs(t.xx) + 24, x1, copyWidth);
  const int y2 = end(reached.Y2 + 2 * std::abs(t.yy) + 24, y1, copyHeight);
  Part.Width = x2 - x1;
  Part.Height = y2 - y1;
  Part.Alpha = Pixels.Alpha || (frame > 0 && field >> 24 != 0xFF);
  Part.Pixels.assign(static_cast<std::size_t>(Part.Width) * Part.Height, field);
  // Pixels without alpha may leave their unused byte undefined; a copy with alpha reads it.
  const std::uint32_t opaque = Part.Alpha && !Pixels.Alpha ? 0xFF000000u : 0;
  for (int y = 0; y < Part.Height; ++y)
    for (int x = 0; x < Part.Width; ++x) {
      int cx = x1 + x, cy = y1 + y;
      if (backX) cx = copyWidth - 1 - cx;
      if (backY) cy = copyHeight - 1 - cy;
      const int px = (turned ? cy : cx) - frame, py = (turned ? cx : cy) - frame;
      if (px >= 0 && py >= 0 && px < Pixels.Width && py < Pixels.Height)
        Part.At(x, y) = Pixels.At(px, py) | opaque;
    }
  t.x0 -= x1;
  t.y0 -= y1;
  ToPart = t;
  CountCopy(Part);
  return true;
}

// Settles a source that Cairo's layer would paint only in part: framed where it would read
// past the edges. False when it still would not paint it whole.
// The frame a source painted through T needs where Cairo's layer would read past its edges: as
// far as the filter reads (Cairo's good filter at most 8 pixels) and a little more.
int StrayFrame(const cairo_matrix_t& T) {
  const double reads = std::min(std::max(std::hypot(T.xx, T.xy), std::hypot(T.yx, T.yy)), 16.0);
  return static_cast<int>(std::ceil(reads / 2)) + 3;
}

bool Settled(TSource& Source, const TPictureLayout& Layout, const TBox& Box) {
  TLayerAnswer answer = LayerAnswer(Source.ToSurface, Layout.Filter, Source.Extend, Box,
                                    Source.Pixels->Width, Source.Pixels->Height);
  if (answer == lpStrays) {
    // Cairo paints nothing past the source's edges: a frame there holds what lies past them.
    const int by = StrayFrame(Source.ToSurface);
    Source.Keep(Framed(*Source.Pixels, by, Source.Extend == CAIRO_EXTEND_REPEAT));
    Source.ToSurface.x0 += by;
    Source.ToSurface.y0 += by;
    Source.Extend = CAIRO_EXTEND_NONE;
    answer = LayerAnswer(Source.ToSurface, Layout.Filter, Source.Extend, Box, Source.Pixels->Width,
                         Source.Pixels->Height);
  }
  return answer == lpPaints;
}

// Makes a source with Make, which plans it with room for a frame of Room pixels a side, and
// settles it. When settling adds a frame the plan left no room for, and so Cairo cannot reach
// it, the source is made again with room for that frame: the least factors that paint.
template <class F>
bool SettledSource(F&& Make, const TPictureLayout& Layout, const TBox& Box, TSource& Out) {
  for (int room = 0;;) {
    TSource source;
    if (!Make(room, source)) return false;
    const int frame = StrayFrame(source.ToSurface);
    if (Settled(source, Layout, Box)) {
      Out = std::move(source);
      return true;
    }
    if (room >= frame) return false;
    room = frame;
  }
}

// A pattern over Source; painting from the picture itself, it keeps Owner (when given) alive.
TCairoPattern PatternOver(TSource Source, const std::shared_ptr<const TRaster>& Owner,
                          const cairo_matrix_t& UserToDevice, cairo_filter_t Filter) {
  if (!Source.Owned) Source.Owned = Owner;
  TCairoSurface surface = SurfaceOver(*Source.Pixels);
  if (Source.Owned) {
    auto kept = std::make_unique<std::shared_ptr<const TRaster>>(std::move(Source.Owned));
    CheckCairo(cairo_surface_set_user_data(surface.get(), &kOwnedPixels, kept.get(), [](void* p) {
      delete static_cast<std::shared_ptr<const TRaster>*>(p);
    }));
    kept.release();
  }
  TCairoPattern pattern(cairo_pattern_create_for_surface(surface.get()));
  CheckCairo(cairo_pattern_status(pattern.get()));
  cairo_matrix_t userToSurface;
  cairo_matrix_multiply(&userToSurface, &UserToDevice, &Source.ToSurface);
  cairo_pattern_set_matrix(pattern.get(), &userToSurface);
  cairo_pattern_set_extend(pattern.get(), Source.Extend);
  cairo_pattern_set_filter(pattern.get(), Filter);
  CheckCairo(cairo_pattern_status(pattern.get()));
  return pattern;
}

// PicturePattern, for pixels that Owner (when given) holds: a pattern painting from them keeps
// them alive.
TCairoPattern PatternFor(const TRaster& Pixels, const std::shared_ptr<const TRaster>& Owner,
                         const TPictureLayout& Layout, const cairo_matrix_t& UserToDevice) {
  if (Pixels.Width <= 0 || Pixels.Height <= 0) throw Exception("Cannot draw an empty picture");
  const bool repeat = Layout.Extend == CAIRO_EXTEND_REPEAT;
  const TBox box{Layout.Left, Layout.Top, Layout.Right, Layout.Bottom};
  if (Layout.Extend == CAIRO_EXTEND_NONE) {
    const TBox reached = Mapped(Layout.ToPicture, {box.X1 - 1, box.Y1 - 1, box.X2 + 1, box.Y2 + 1});
    if (reached.X2 <= 0 || reached.X1 >= Pixels.Width || reached.Y2 <= 0 ||
        reached.Y1 >= Pixels.Height) {
      // Nothing of the picture lies where the paint reaches: it paints transparency there.
      TCairoPattern none(cairo_pattern_create_rgba(0, 0, 0, 0));
      CheckCairo(cairo_pattern_status(none.get()));
      return none;
    }
  }
  const int copiesX = repeat && Layout.MirrorX ? 2 : 1, copiesY = repeat && Layout.MirrorY ? 2 : 1;
  const cairo_extend_t extend = repeat ? CAIRO_EXTEND_REPEAT : Layout.Extend;
  // The field a picture lies in is a frame of the copy painted from.
  const std::uint32_t* surround =
      Layout.Surround && Layout.Extend == CAIRO_EXTEND_PAD ? &Layout.SurroundPixel : nullptr;
  const int frame = surround ? 1 : 0;
  const double periodX = static_cast<double>(Pixels.Width) * copiesX;
  const double periodY = static_cast<double>(Pixels.Height) * copiesY;

  // First from the picture itself, as little shrunk as Cairo needs. A repeating picture looks
  // the same a whole period further on: the middle of the box lands in the first period, so
  // that what the paint reaches stays near the picture.
  cairo_matrix_t toPicture = Layout.ToPicture;
  if (repeat) {
    double cx = (box.X1 + box.X2) / 2, cy = (box.Y1 + box.Y2) / 2;
    cairo_matrix_transform_point(&toPicture, &cx, &cy);
    if (std::isfinite(cx) && std::isfinite(cy)) {
      toPicture.x0 -= std::floor(cx / periodX) * periodX;
      toPicture.y0 -= std::floor(cy / periodY) * periodY;
    }
  }
  TSource source;
  if (SettledSource(
          [&](int Room, TSource& Made) {
            TFactors factors;
            if (!PlanFactors(Pixels, toPicture, box, copiesX, copiesY, Layout.Filter, extend,
                             factors, frame + Room))
              return false;
            Made = ShrunkSource(Pixels, toPicture, factors, copiesX, copiesY, extend, surround);
            return true;
          },
          Layout, box, source))
    return PatternOver(std::move(source), Owner, UserToDevice, Layout.Filter);

  // Else from a copy whose origin lies where the device origin falls: a repeating picture
  // turned round, one laid along the device's axes cut to the part the paint reads.
  if (repeat) {
    // Laid across the device's axes, a repeating picture makes Cairo move the paint far from
    // where it reads it: it is painted from a copy turned to run along them.
    if (AxesOf(Layout.ToPicture) == axAcross) {
      const cairo_matrix_t& m = Layout.ToPicture;
      TPictureLayout turned = Layout;
      turned.ToPicture = {m.yx, m.xx, m.yy, m.xy, m.y0, m.x0};
      std::swap(turned.MirrorX, turned.MirrorY);
      auto copy = std::make_shared<const TRaster>(Transposed(Pixels));
      return PatternFor(*copy, copy, turned, UserToDevice);
    }
    // The device origin within the first period, whatever lies at the box's middle.
    toPicture = Layout.ToPicture;
    toPicture.x0 -= std::floor(toPicture.x0 / periodX) * periodX;
    toPicture.y0 -= std::floor(toPicture.y0 / periodY) * periodY;
    if (!SettledSource(
            [&](int Room, TSource& Made) {
              TFactors factors;
              PlanFactors(Pixels, toPicture, box, copiesX, copiesY, Layout.Filter, extend, factors,
                          Room);
              Made = ShrunkSource(Pixels, toPicture, factors, copiesX, copiesY, extend);
              RollToOrigin(Made);
              return true;
            },
            Layout, box, source))
      CannotReach(Pixels);
    return PatternOver(std::move(source), Owner, UserToDevice, Layout.Filter);
  }
  auto part = std::make_shared<TRaster>();
  cairo_matrix_t toPart;
  if (!CroppedPicture(Pixels, Layout, box, *part, toPart)) CannotReach(Pixels);
  if (!SettledSource(
          [&](int Room, TSource& Made) {
            TFactors factors;
            PlanFactors(*part, toPart, box, 1, 1, Layout.Filter, CAIRO_EXTEND_PAD, factors, Room);
            // Read only past the part's end along a side: the same all along it.
            const TBox reached = Mapped(toPart, box);
            if (reached.X1 >= part->Width) factors.FlatX = true;
            if (reached.Y1 >= part->Height) factors.FlatY = true;
            Made = ShrunkSource(*part, toPart, factors, 1, 1, CAIRO_EXTEND_PAD);
            if (!Made.Owned) Made.Share(part);
            return true;
          },
          Layout, box, source))
    CannotReach(Pixels);
  return PatternOver(std::move(source), Owner, UserToDevice, Layout.Filter);
}

}  // namespace

TCairoPattern PicturePattern(const TRaster& Pixels, const TPictureLayout& Layout,
                             const cairo_matrix_t& UserToDevice) {
  return PatternFor(Pixels, nullptr, Layout, UserToDevice);
}

TCairoPattern PicturePattern(std::shared_ptr<const TRaster> Pixels, const TPictureLayout& Layout,
                             const cairo_matrix_t& UserToDevice) {
  return PatternFor(*Pixels, Pixels, Layout, UserToDevice);
}

namespace {

struct TCairoRelease {
  void operator()(cairo_t* Cr) const noexcept { cairo_destroy(Cr); }
};

}  // namespace

void PaintPicture(TRaster& Target, const TRaster& Pixels, double Left, double Top, double Right,
                  double Bottom, cairo_filter_t Filter, cairo_operator_t Operator) {
  if (!(Right != Left && Bottom != Top) || Target.Pixels.empty()) return;
  const auto clamped = [](double V, int Limit) {
    return static_cast<int>(std::clamp(V, 0.0, static_cast<double>(Limit)));
  };
  const int x1 = clamped(std::floor(std::min(Left, Right)), Target.Width);
  const int x2 = clamped(std::ceil(std::max(Left, Right)), Target.Width);
  const int y1 = clamped(std::floor(std::min(Top, Bottom)), Target.Height);
  const int y2 = clamped(std::ceil(std::max(Top, Bottom)), Target.Height);
  if (x1 >= x2 || y1 >= y2) return;
  const double perX = Pixels.Width / (Right - Left), perY = Pixels.Height / (Bottom - Top);
  // The box painted, in views as a surface of its size is drawn through (SurfaceViews); a
  // view's device pixel (0, 0) is the target's. Every view's pattern is made first, so that a
  // picture that cannot be painted raises before any pixel changes.
  std::vector<TView> views = SurfaceViews(x2 - x1, y2 - y1);
  std::vector<TCairoPattern> sources;
  for (TView& v : views) {
    v.X += x1;
    v.Y += y1;
    TPictureLayout layout;
    cairo_matrix_init(&layout.ToPicture, perX, 0, 0, perY, (v.X - Left) * perX, (v.Y - Top) * perY);
    layout.Filter = Filter;
    layout.Right = v.Width;
    layout.Bottom = v.Height;
    const cairo_matrix_t identity{1, 0, 0, 1, 0, 0};
    sources.push_back(PicturePattern(Pixels, layout, identity));
  }
  for (std::size_t i = 0; i < views.size(); ++i) {
    const TView& v = views[i];
    TCairoSurface view(
        cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(&Target.At(v.X, v.Y)),
                                            Target.Alpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24,
                                            v.Width, v.Height, Target.Width * 4));
    CheckCairo(cairo_surface_status(view.get()));
    const std::unique_ptr<cairo_t, TCairoRelease> cr(cairo_create(view.get()));
    // Only R's own pixels: the view may reach past it by part of a pixel. R is cut to the view
    // first: Cairo keeps coordinates in 24.8 fixed point, and a corner far off it would wrap.
    const double left = std::max(std::min(Left, Right) - v.X, -1.0);
    const double top = std::max(std::min(Top, Bottom) - v.Y, -1.0);
    const double right = std::min(std::max(Left, Right) - v.X, v.Width + 1.0);
    const double bottom = std::min(std::max(Top, Bottom) - v.Y, v.Height + 1.0);
    cairo_rectangle(cr.get(), left, top, right - left, bottom - top);
    cairo_clip(cr.get());
    cairo_set_operator(cr.get(), Operator);
    cairo_set_source(cr.get(), sources[i].get());
    cairo_paint(cr.get());
    CheckCairo(cairo_status(cr.get()));
    cairo_surface_flush(view.get());
  }
}

TPictureCopies PictureCopiesMade() noexcept {
  return {CopiesMade.load(std::memory_order_relaxed), PixelsCopied.load(std::memory_order_relaxed)};
}

}  // namespace nephora::internal
