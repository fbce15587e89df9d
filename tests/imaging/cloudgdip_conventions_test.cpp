// What every wrapper class shares: the last status keeps the most recent failure (a font
// collection keeps whatever it is given), GetLastStatus hands it over once, getters answer
// fixed values when they cannot read, and each class is made and freed cleanly.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cloudgdip_support.h"
#include "platform/objects/Streams.h"

namespace nephora::test {
namespace {

// Each lambda builds an object and usually fails one call and then succeeds on another; LastStatus
// must still hold the failure. Cases that only construct show that constructor failures are kept
// too, while the font collection reports Ok.
TEST(CloudGDIPConventions, TheLastStatusIsTheMostRecentFailure) {
  TGPBitmap image(4, 4);
  const auto triangle = PolygonPath({{0, 0}, {10, 0}, {0, 10}});
  struct Case {
    const char* name;
    // Makes the object, fails a call, then makes a call that succeeds; gives the object.
    std::function<std::unique_ptr<TGdiplusBase>()> run;
    Status last;
  } const cases[] = {
      {"matrix",
       [] {
         // An all-zero matrix has determinant zero, so it cannot be inverted.
         auto m = std::make_unique<TGPMatrix>(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
         EXPECT_EQ(m->Invert(), Status::InvalidParameter);
         EXPECT_EQ(m->Translate(1, 1), Status::Ok);
         return m;
       },
       Status::InvalidParameter},
      {"string format",
       [] {
         auto f = std::make_unique<TGPStringFormat>();
         EXPECT_EQ(f->SetAlignment(static_cast<StringAlignment>(9)), Status::InvalidParameter);
         EXPECT_EQ(f->SetTrimming(gdiplus::StringTrimmingWord), Status::Ok);
         return f;
       },
       Status::InvalidParameter},
      {"pen",
       [] {
         auto p = std::make_unique<TGPPen>(0xFF000000u, 2.0f);
         // The custom dash style is not implemented. The dot style that follows succeeds but does
         // not clear that failure.
         EXPECT_EQ(p->SetDashStyle(gdiplus::DashStyleCustom), Status::NotImplemented);
         EXPECT_EQ(p->SetDashStyle(gdiplus::DashStyleDot), Status::Ok);
         return p;
       },
       Status::NotImplemented},
      {"hatch brush made empty",
       [] {
         // A hatch brush made with no arguments cannot answer its colour.
         auto b = std::make_unique<TGPHatchBrush>();
         ARGB c = 0;
         EXPECT_EQ(b->GetForegroundColor(c), Status::InvalidParameter);
         return b;
       },
       Status::InvalidParameter},
      {"texture brush",
       [&image] {
         auto b = std::make_unique<TGPTextureBrush>(image);
         EXPECT_EQ(b->SetWrapMode(static_cast<WrapMode>(7)), Status::InvalidParameter);
         EXPECT_EQ(b->SetWrapMode(gdiplus::WrapModeTileFlipX), Status::Ok);
         return b;
       },
       Status::InvalidParameter},
      {"linear gradient brush",
       [] {
         auto b = std::make_unique<TGPLinearGradientBrush>(TGPPointF{0, 0}, TGPPointF{10, 0},
                                                           0xFF000000u, 0xFFFFFFFFu);
         const ARGB colours[] = {0xFF000000u, 0xFFFFFFFFu};
         const float positions[] = {0.5f, 0.2f};  // not rising from 0 to 1
         EXPECT_EQ(b->SetInterpolationColors(colours, positions, 2), Status::InvalidParameter);
         EXPECT_EQ(b->SetGammaCorrection(true), Status::Ok);
         return b;
       },
       Status::InvalidParameter},
      {"path gradient brush",
       [&triangle] {
         auto b = std::make_unique<TGPPathGradientBrush>(*triangle);
         EXPECT_EQ(b->SetWrapMode(static_cast<WrapMode>(7)), Status::InvalidParameter);
         ARGB c = 0;
         // Getting the centre colour answers the last status, not its own.
         EXPECT_EQ(b->GetCenterColor(c), Status::InvalidParameter);
         return b;
       },
       Status::InvalidParameter},
      {"graphics path",
       [] {
         auto p = std::make_unique<TGPGraphicsPath>();
         const TGPPointF two[] = {{0, 0}, {1, 1}};
         // A polygon needs at least three points, so two are refused.
         EXPECT_EQ(p->AddPolygon(two, 2), Status::InvalidParameter);
         EXPECT_EQ(p->AddLine(0.0f, 0.0f, 1.0f, 1.0f), Status::Ok);
         return p;
       },
       Status::InvalidParameter},
      {"region",
       [&triangle] {
         auto r = std::make_unique<TGPRegion>(TGPRectF{0, 0, 5, 5});
         // The fill mode given here is not accepted, and the path built with it makes Exclude
         // fail.
         const TGPGraphicsPath broken(static_cast<FillMode>(4));
         EXPECT_EQ(r->Exclude(broken), Status::InvalidParameter);
         EXPECT_EQ(r->Exclude(*triangle), Status::Ok);
         return r;
       },
       Status::InvalidParameter},
      {"image",
       [] {
         auto i = std::make_unique<TGPBitmap>(4, 4);
         // A 4 by 4 image stays 4 by 4 after a 90-degree turn, so x runs 0 to 3: 4 is refused and
         // 3 is read.
         EXPECT_EQ(i->RotateFlip(static_cast<RotateFlipType>(8)), Status::InvalidParameter);
         EXPECT_EQ(i->RotateFlip(gdiplus::Rotate90FlipNone), Status::Ok);
         ARGB c = 0;
         EXPECT_EQ(i->GetPixel(4, 0, c), Status::InvalidParameter);
         EXPECT_EQ(i->GetPixel(3, 0, c), Status::Ok);
         return i;
       },
       Status::InvalidParameter},
      {"image saved with an unknown encoder",
       [] {
         auto i = std::make_unique<TGPBitmap>(4, 4);
         TMemoryStream out;
         // The save fails with UnknownImageFormat, then SaveAdd fails with InvalidParameter. The
         // later failure replaces the earlier one, so InvalidParameter is what remains.
         EXPECT_EQ(i->Save(out, gdiplus::ImageFormatPNG), Status::UnknownImageFormat);
         EXPECT_EQ(i->SaveAdd(nullptr, nullptr), Status::InvalidParameter);
         return i;
       },
       Status::InvalidParameter},
      {"surface",
       [&image] {
         auto g = std::make_unique<TGPGraphics>(&image);
         EXPECT_EQ(g->SetSmoothingMode(99), Status::InvalidParameter);
         EXPECT_EQ(g->Clear(0xFF000000u), Status::Ok);
         return g;
       },
       Status::InvalidParameter},
      {"image attributes",
       [] {
         auto a = std::make_unique<TGPImageAttributes>();
         // A gamma of 0 is refused and 1.5 is accepted.
         EXPECT_EQ(a->SetGamma(0), Status::InvalidParameter);
         EXPECT_EQ(a->SetGamma(1.5f), Status::Ok);
         return a;
       },
       Status::InvalidParameter},
      {"font family not found", [] { return std::make_unique<TGPFontFamily>("No Such Family"); },
       Status::FontFamilyNotFound},
      {"font without a family",
       [] { return std::make_unique<TGPFont>(static_cast<const TGPFontFamily*>(nullptr), 12.0f); },
       Status::InvalidParameter},
      {"font collection", [] { return std::make_unique<TGPFontCollection>(); }, Status::Ok},
      {"plain brush", [] { return std::make_unique<TGPBrush>(); }, Status::NotImplemented},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::unique_ptr<TGdiplusBase> object = c.run();
    EXPECT_EQ(object->LastStatus(), c.last);
  }
}

TEST(CloudGDIPConventions, GetLastStatusHandsTheFailureOverOnce) {
  TGPMatrix matrix(0, 0, 0, 0, 0, 0);
  TGPBitmap bitmap(4, 4);
  TGPGraphics surface(&bitmap);
  TGPImageAttributes attributes;
  // Each object is given a failure before GetLastStatus is read.
  ASSERT_EQ(matrix.Invert(), Status::InvalidParameter);
  ASSERT_EQ(surface.SetTextRenderingHint(static_cast<TextRenderingHint>(40)),
            Status::InvalidParameter);
  ASSERT_EQ(attributes.SetOutputChannel(gdiplus::ColorChannelFlagsK), Status::NotImplemented);
  const std::vector<std::pair<std::function<Status()>, Status>> objects = {
      {[&] { return matrix.GetLastStatus(); }, Status::InvalidParameter},
      {[&] { return surface.GetLastStatus(); }, Status::InvalidParameter},
      {[&] { return attributes.GetLastStatus(); }, Status::NotImplemented}};
  for (const auto& [getLastStatus, failure] : objects) {
    // The first call returns the stored failure and the second returns Ok, so GetLastStatus resets
    // the status, whereas LastStatus only reads it.
    EXPECT_EQ(getLastStatus(), failure);
    EXPECT_EQ(getLastStatus(), Status::Ok);
  }
  // Clearing what cannot be set succeeds.
  EXPECT_EQ(attributes.ClearOutputChannel(), Status::Ok);
  EXPECT_EQ(attributes.ClearOutputChannelColorProfile(), Status::Ok);
}

TEST(CloudGDIPConventions, GettersThatCannotReadAnswerFixedValues) {
  TGPImage missing(PictureFixturePath("no-such-file.png"));
  // A missing file leaves no native image.
  EXPECT_EQ(missing.LastStatus(), Status::FileNotFound);
  EXPECT_EQ(missing.Native(), nullptr);
  EXPECT_EQ(missing.GetWidth(), 0u);
  EXPECT_EQ(missing.GetHeight(), 0u);
  EXPECT_EQ(missing.GetFormat(), ifUndefined);
  // The getters answer 0 and ifUndefined, and their failed reads replace FileNotFound with
  // InvalidParameter.
  EXPECT_EQ(missing.LastStatus(), Status::InvalidParameter);

  // A surface on no image: no surface, and no failure until it is used.
  TGPGraphics none(static_cast<TGPImage*>(nullptr));
  EXPECT_EQ(none.GetNativeGraphics(), nullptr);
  EXPECT_EQ(none.LastStatus(), Status::Ok);
  // The smoothing mode of a surface with no graphics reads as -1, and that read is what records
  // the failure.
  EXPECT_EQ(none.GetSmoothingMode(), -1);
  EXPECT_EQ(none.LastStatus(), Status::InvalidParameter);
  // FromImage on null still returns a wrapper, only with no native graphics inside.
  EXPECT_EQ(TGPGraphics::FromImage(nullptr)->GetNativeGraphics(), nullptr);

  // A matrix with a null handle reads offsets of 0, and GetLastStatus then hands over the
  // InvalidParameter those reads left.
  TGPMatrix broken(static_cast<gdiplus::GpMatrix*>(nullptr));
  EXPECT_EQ(broken.OffsetX(), 0);
  EXPECT_EQ(broken.OffsetY(), 0);
  EXPECT_EQ(broken.GetLastStatus(), Status::InvalidParameter);
}

TEST(CloudGDIPConventions, EveryClassIsMadeAndFreed) {
  TGPBitmap bitmap(8, 8);
  const auto path = PolygonPath({{0, 0}, {8, 0}, {0, 8}});
  // Every class is built from valid inputs. The names below must follow the same order, so adding
  // a class means adding it to both lists.
  std::vector<std::unique_ptr<TGdiplusBase>> made;
  made.push_back(std::make_unique<TGPMatrix>());
  made.push_back(std::make_unique<TGPStringFormat>());
  made.push_back(std::make_unique<TGPPen>(0xFF000000u));
  made.push_back(std::make_unique<TGPSolidBrush>(0xFF000000u));
  made.push_back(std::make_unique<TGPHatchBrush>(gdiplus::HatchStyleCross, 0xFF000000u));
  made.push_back(std::make_unique<TGPTextureBrush>(bitmap));
  made.push_back(std::make_unique<TGPLinearGradientBrush>(TGPRectF{0, 0, 8, 8}, 0xFF000000u,
                                                          0xFFFFFFFFu, 45.0f, true));
  made.push_back(std::make_unique<TGPPathGradientBrush>(*path));
  made.push_back(std::make_unique<TGPGraphics>(&bitmap));
  made.push_back(std::make_unique<TGPRegion>(*path));
  // These two expect DejaVu Sans to be installed, since the Ok check below needs the family to be
  // found.
  made.push_back(std::make_unique<TGPFontFamily>("DejaVu Sans"));
  made.push_back(std::make_unique<TGPFont>("DejaVu Sans", 10.0f));
  made.push_back(std::make_unique<TGPFontCollection>());
  made.push_back(std::make_unique<TGPGraphicsPath>());
  // Needs the sample.png fixture to exist, since the Ok check below needs the load to succeed.
  made.push_back(std::make_unique<TGPImage>(PictureFixturePath("sample.png")));
  made.push_back(std::make_unique<TGPBitmap>(2, 2));
  made.push_back(std::make_unique<TGPImageAttributes>());
  const char* const names[] = {"TGPMatrix",
                               "TGPStringFormat",
                               "TGPPen",
                               "TGPSolidBrush",
                               "TGPHatchBrush",
                               "TGPTextureBrush",
                               "TGPLinearGradientBrush",
                               "TGPPathGradientBrush",
                               "TGPGraphics",
                               "TGPRegion",
                               "TGPFontFamily",
                               "TGPFont",
                               "TGPFontCollection",
                               "TGPGraphicsPath",
                               "TGPImage",
                               "TGPBitmap",
                               "TGPImageAttributes"};
  // The sizes are compared first, so the indexed loop cannot run past either list.
  ASSERT_EQ(made.size(), std::size(names));
  for (std::size_t i = 0; i < made.size(); ++i) {
    SCOPED_TRACE(names[i]);
    EXPECT_EQ(made[i]->ClassName(), names[i]);
    EXPECT_EQ(made[i]->LastStatus(), Status::Ok);
  }
  made.clear();  // AddressSanitizer reports any handle left behind
}

}  // namespace
}  // namespace nephora::test
