// Far geometry: lines and shapes are clipped to the surface before a pixel is stepped or
// anything reaches Cairo, so a call costs what its visible pixels cost, whatever its
// coordinates. Each family of drawing calls has a small fixture of its own; a row's argument
// is how far the shape reaches across, centred on the surface (0: from INT_MIN + 1 to INT_MAX).
//
// Run: geometry_bench

#include <benchmark/benchmark.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/drawing/Graphics.h"
#include "platform/gdiplus/GdiPlus.h"

namespace nephora {
namespace {

constexpr int kSide = 100;

// The ends of a shape Extent pixels across, centred on the surface; 0 for the whole int range.
void GeometryEnds(std::int64_t Extent, int& Low, int& High) {
  if (Extent == 0) {
    Low = INT_MIN + 1;
    High = INT_MAX;
    return;
  }
  Low = static_cast<int>(kSide / 2 - Extent / 2);
  High = static_cast<int>(kSide / 2 + Extent / 2);
}

std::string GeometryLabel(std::int64_t Extent) {
  return Extent == 0 ? "INT_MIN+1..INT_MAX" : std::to_string(Extent) + " across";
}

// ---- TCanvas ----------------------------------------------------------------------------------

// A 100 x 100 canvas with a black pen.
class CanvasGeometry : public benchmark::Fixture {
 public:
  void SetUp(benchmark::State&) override {
    Canvas = std::make_unique<TCanvas>(kSide, kSide);
    Canvas->Pen.Color = clBlack;
    Canvas->Brush.Style = bsClear;
  }
  void TearDown(benchmark::State&) override { Canvas.reset(); }

  // A shallow line through the surface's centre, Extent across.
  void Line(std::int64_t Extent) {
    int low = 0, high = 0;
    GeometryEnds(Extent, low, high);
    Canvas->MoveTo(low, kSide / 2 + low / 3 - kSide / 6);
    Canvas->LineTo(high, kSide / 2 + high / 3 - kSide / 6);
  }

  void Rectangle(std::int64_t Extent) {
    int low = 0, high = 0;
    GeometryEnds(Extent, low, high);
    Canvas->Rectangle(low, low, high, high);
  }

  std::unique_ptr<TCanvas> Canvas;
};

BENCHMARK_DEFINE_F(CanvasGeometry, LineTo)(benchmark::State& State) {
  for (auto _ : State) Line(State.range(0));
  State.SetLabel(GeometryLabel(State.range(0)));
}

BENCHMARK_DEFINE_F(CanvasGeometry, DashedLineTo)(benchmark::State& State) {
  Canvas->Pen.Style = psDashDot;
  for (auto _ : State) Line(State.range(0));
  State.SetLabel(GeometryLabel(State.range(0)));
}

BENCHMARK_DEFINE_F(CanvasGeometry, Rectangle)(benchmark::State& State) {
  for (auto _ : State) Rectangle(State.range(0));
  State.SetLabel(GeometryLabel(State.range(0)));
}

BENCHMARK_DEFINE_F(CanvasGeometry, WideLineTo)(benchmark::State& State) {
  Canvas->Pen.Width = 5;
  for (auto _ : State) Line(State.range(0));
  State.SetLabel(GeometryLabel(State.range(0)));
}

BENCHMARK_DEFINE_F(CanvasGeometry, WideDashedLineTo)(benchmark::State& State) {
  Canvas->Pen.Width = 5;
  Canvas->Pen.Style = psDash;
  for (auto _ : State) Line(State.range(0));
  State.SetLabel(GeometryLabel(State.range(0)));
}

BENCHMARK_DEFINE_F(CanvasGeometry, WideRectangle)(benchmark::State& State) {
  Canvas->Pen.Width = 5;
  for (auto _ : State) Rectangle(State.range(0));
  State.SetLabel(GeometryLabel(State.range(0)));
}

void CanvasExtents(benchmark::internal::Benchmark* B) {
  for (const std::int64_t extent : {100, 10000, 300000000, 0}) B->Arg(extent);
}

BENCHMARK_REGISTER_F(CanvasGeometry, LineTo)->Apply(CanvasExtents);
BENCHMARK_REGISTER_F(CanvasGeometry, DashedLineTo)->Apply(CanvasExtents);
BENCHMARK_REGISTER_F(CanvasGeometry, Rectangle)->Apply(CanvasExtents);
BENCHMARK_REGISTER_F(CanvasGeometry, WideLineTo)->Apply(CanvasExtents);
BENCHMARK_REGISTER_F(CanvasGeometry, WideDashedLineTo)->Apply(CanvasExtents);
BENCHMARK_REGISTER_F(CanvasGeometry, WideRectangle)->Apply(CanvasExtents);

// ---- The flat drawing interface -----------------------------------------------------------------

// A session and a 100 x 100 image with a drawing surface, anti-aliased.
class FlatGeometry : public benchmark::Fixture {
 public:
  void SetUp(benchmark::State&) override {
    gdiplus::GdiplusStartupInput input;
    gdiplus::GdiplusStartup(&Token, &input, nullptr);
    gdiplus::GdipCreateBitmapFromScan0(kSide, kSide, 0, gdiplus::PixelFormat32bppARGB, nullptr,
                                       &Image);
    gdiplus::GdipGetImageGraphicsContext(Image, &Graphics);
    gdiplus::GdipSetSmoothingMode(Graphics, gdiplus::SmoothingModeAntiAlias);
    gdiplus::GdipCreateSolidFill(0xFFFF0000u, &Brush);
    gdiplus::GdipCreatePen1(0xFF0000FFu, 3, gdiplus::UnitWorld, &Pen);
  }
  void TearDown(benchmark::State&) override {
    gdiplus::GdipDeletePen(Pen);
    gdiplus::GdipDeleteBrush(Brush);
    gdiplus::GdipDeleteGraphics(Graphics);
    gdiplus::GdipDisposeImage(Image);
    gdiplus::GdiplusShutdown(Token);
  }

  // Whether the call drew; a row that did not is reported as an error.
  static void Check(benchmark::State& State, gdiplus::Status Drawn) {
    if (Drawn != gdiplus::Ok) State.SkipWithError("not drawn");
  }

  std::uintptr_t Token = 0;
  gdiplus::GpBitmap* Image = nullptr;
  gdiplus::GpGraphics* Graphics = nullptr;
  gdiplus::GpSolidFill* Brush = nullptr;
  gdiplus::GpPen* Pen = nullptr;
};

std::string ShapeLabel(std::int64_t Power) {
  return "1e" + std::to_string(Power) + " across";
}

// An ellipse 10^N across around the surface, filled: the surface lies inside it.
BENCHMARK_DEFINE_F(FlatGeometry, FillEllipseAround)(benchmark::State& State) {
  const float across = static_cast<float>(std::pow(10.0, static_cast<double>(State.range(0))));
  for (auto _ : State)
    Check(State, gdiplus::GdipFillEllipse(Graphics, Brush, kSide / 2.0f - across / 2,
                                          kSide / 2.0f - across / 2, across, across));
  State.SetLabel(ShapeLabel(State.range(0)));
}

// The same with its edge across the middle of the surface.
BENCHMARK_DEFINE_F(FlatGeometry, FillEllipseEdge)(benchmark::State& State) {
  const float across = static_cast<float>(std::pow(10.0, static_cast<double>(State.range(0))));
  gdiplus::GdipResetWorldTransform(Graphics);
  gdiplus::GdipTranslateWorldTransform(Graphics, kSide / 2.0f, kSide / 2.0f,
                                       gdiplus::MatrixOrderPrepend);
  for (auto _ : State)
    Check(State, gdiplus::GdipFillEllipse(Graphics, Brush, -across, -across / 2, across, across));
  State.SetLabel(ShapeLabel(State.range(0)));
}

// A line 3 wide, 10^N long, through the middle of the surface.
BENCHMARK_DEFINE_F(FlatGeometry, DrawLine)(benchmark::State& State) {
  const float across = static_cast<float>(std::pow(10.0, static_cast<double>(State.range(0))));
  for (auto _ : State)
    Check(State, gdiplus::GdipDrawLine(Graphics, Pen, kSide / 2.0f - across / 2, 40,
                                       kSide / 2.0f + across / 2, 60));
  State.SetLabel(ShapeLabel(State.range(0)));
}

void FlatPowers(benchmark::internal::Benchmark* B) {
  for (const std::int64_t power : {2, 4, 7, 10}) B->Arg(power);
}

BENCHMARK_REGISTER_F(FlatGeometry, FillEllipseAround)->Apply(FlatPowers);
BENCHMARK_REGISTER_F(FlatGeometry, FillEllipseEdge)->Apply(FlatPowers);
BENCHMARK_REGISTER_F(FlatGeometry, DrawLine)->Apply(FlatPowers);

}  // namespace
}  // namespace nephora

BENCHMARK_MAIN();
