// Cutting shapes down to a 100 x 100 box before Cairo sees them: the cost must follow what lies
// near the box, not the shape's size. Rows at each size (the argument is the power of ten of
// the shape's size in pixels); "points" counts what Cairo is handed.
//
// Run: shape_bench --benchmark_counters_tabular=true

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>

#include "platform/gdiplus/GdiPlusShape_p.h"

namespace nephora::gdiplus {
namespace {

constexpr TDeviceBox kBox{0, 0, 100, 100};

cairo_matrix_t Identity() {
  cairo_matrix_t m;
  cairo_matrix_init_identity(&m);
  return m;
}

void CountPoints(benchmark::State& State, const TPathData& Out) {
  State.counters["points"] = static_cast<double>(Out.PointCount());
}

// An ellipse 2 x 10^N across, round the box (the box well inside it) or with its edge across
// the box (parameter 0.9 of the edge at the box's centre).
void Ellipse(benchmark::State& State, bool EdgeAcross) {
  const double r = std::pow(10.0, static_cast<double>(State.range(0)));
  TShape shape;
  if (EdgeAcross)
    shape.AddEllipse(50 - r * std::cos(0.9) - r, 50 - r * std::sin(0.9) - r, 2 * r, 2 * r);
  else
    shape.AddEllipse(50 - r, 50 - r, 2 * r, 2 * r);
  const cairo_matrix_t identity = Identity();
  TPathData out;
  for (auto _ : State) {
    ShapeForFill(shape, identity, kBox, out);
    benchmark::DoNotOptimize(out.Figures.data());
  }
  CountPoints(State, out);
}

void BM_FillEllipseRoundTheBox(benchmark::State& State) {
  Ellipse(State, false);
}
BENCHMARK(BM_FillEllipseRoundTheBox)->Arg(3)->Arg(7)->Arg(10);

void BM_FillEllipseEdgeAcrossTheBox(benchmark::State& State) {
  Ellipse(State, true);
}
BENCHMARK(BM_FillEllipseEdgeAcrossTheBox)->Arg(3)->Arg(7)->Arg(10);

// A star of 24 points reaching 10^N out, two of its edges through the box.
void BM_FillFarPolygon(benchmark::State& State) {
  const double r = std::pow(10.0, static_cast<double>(State.range(0)));
  std::vector<TPathPoint> points;
  for (int i = 0; i < 24; ++i) {
    const double t = i * 3.14159265358979 * 2 / 24, k = i % 2 ? r : r / 3;
    points.push_back({50 + k * std::cos(t), 30 + k * std::sin(t)});
  }
  TShape shape;
  shape.Path.AddClosed(points);
  const cairo_matrix_t identity = Identity();
  TPathData out;
  for (auto _ : State) {
    ShapeForFill(shape, identity, kBox, out);
    benchmark::DoNotOptimize(out.Figures.data());
  }
  CountPoints(State, out);
}
BENCHMARK(BM_FillFarPolygon)->Arg(3)->Arg(7)->Arg(10)->Arg(30);

// A dashed line from -10^N to 10^N across the box.
void BM_StrokeFarDashedLine(benchmark::State& State) {
  const double r = std::pow(10.0, static_cast<double>(State.range(0)));
  TShape shape;
  TFigure line;
  line.Points = {{-r, -r + 20.5, TPathPoint::ppStart}, {r, r + 20.5, TPathPoint::ppLine}};
  shape.Path.Figures.push_back(line);
  const cairo_matrix_t identity = Identity();
  TPathData out;
  for (auto _ : State) {
    ShapeForStroke(shape, identity, kBox, 17, identity, 12, out);
    benchmark::DoNotOptimize(out.Figures.data());
  }
  CountPoints(State, out);
}
BENCHMARK(BM_StrokeFarDashedLine)->Arg(3)->Arg(7)->Arg(10);

// The whole fill, Cairo's included, of an ellipse whose edge crosses a 100 x 100 surface:
// AddFilledShape hands a near one to Cairo as it stands (Cairo's own arc) and cuts the others.
void BM_CairoFillEllipse(benchmark::State& State) {
  const double r = std::pow(10.0, static_cast<double>(State.range(0)));
  TShape shape;
  shape.AddEllipse(50 - r * std::cos(0.9) - r, 50 - r * std::sin(0.9) - r, 2 * r, 2 * r);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 100, 100);
  cairo_t* cr = cairo_create(surface);
  for (auto _ : State) {
    AddFilledShape(cr, shape, kBox);
    cairo_fill(cr);
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}
BENCHMARK(BM_CairoFillEllipse)->Arg(3)->Arg(7)->Arg(10);

}  // namespace
}  // namespace nephora::gdiplus

BENCHMARK_MAIN();
