/*
 * Tests the scaled-picture collection, the picture helper functions and the SVG graphic, both with
 * and without an importer. TScaledHolder publishes a TCloudScaledBitmaps through the class
 * registry so that a form-file round trip can be checked. FakeSVGGraphicScope swaps the registered
 * "TCloudSVGBitmap" class for TFakeSVGBitmap for the life of one test. That fake carries a
 * TFakeSVGImport that counts its Clear calls. SavedBytes reads back whatever a graphic writes to a
 * memory stream, and most assertions compare content through it. The scope changes process-wide
 * graphic registration, so its destructor must run before any later test relies on the plain class
 * again.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "persistence/CloudTypes.h"
#include "persistence/CloudUtils.h"
#include "platform/drawing/Images.h"
#include "platform/markup/FormFiles.h"
#include "platform/objects/Classes.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/Rtti.h"
#include "platform/objects/Streams.h"
#include "platform/system/Files.h"
#include "support/TempFolder.h"

// A component that publishes scaled pictures, to see what a form file keeps (in a named
// namespace: GCC 12 takes the deletion of a component of an unnamed namespace's class, inlined
// whole, for a mismatched delete).
namespace nephora::scaled_test {

// Owns its collection for its whole life and hands out only the raw pointer, so callers must not
// keep it past the holder.
class TScaledHolder : public TComponent {
 public:
  // The collection is built with the holder as its owner argument, before any property can be read
  // or written.
  explicit TScaledHolder(TComponent* AOwner)
      : TComponent(AOwner), FBitmaps(std::make_unique<TCloudScaledBitmaps>(this)) {}
  std::string ClassName() const override { return "TScaledHolder"; }
  TCloudScaledBitmaps* Bitmaps() const noexcept { return FBitmaps.get(); }
  // Copies through Assign instead of replacing the pointer, so Bitmaps() keeps returning the same
  // object; it is registered below as the property's setter.
  void SetBitmaps(TCloudScaledBitmaps* Value) { FBitmaps->Assign(Value); }

 private:
  std::unique_ptr<TCloudScaledBitmaps> FBitmaps;
};

}  // namespace nephora::scaled_test

namespace nephora {
namespace {

// Reads a whole fixture file, joining the NEPHORA_TEST_DATA folder macro and the relative path
// with a slash.
std::string BitmapFixture(const std::string& Path) {
  return ReadFileBytes(std::string(NEPHORA_TEST_DATA) + "/" + Path);
}

// A minimal SVG document, used both as input and as the bytes expected back from a save.
const std::string kSvgText = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\"/>";

// An importer that records what it is asked; the library itself has none.
class TFakeSVGImport : public TCloudSVGImport {
 public:
  std::string ClassName() const override { return "TFakeSVGImport"; }
  // Counts calls instead of clearing, so a test can see when the graphic resets its importer.
  void Clear() override { ++Clears; }
  int Clears = 0;
};

// The SVG graphic of a product: it makes its importer itself.
class TFakeSVGBitmap : public TCloudSVGBitmap {
 public:
  // Installs the counting importer in the base's FSVG, which SVG() then returns; Import() relies
  // on this for its static_cast.
  TFakeSVGBitmap() { FSVG = std::make_unique<TFakeSVGImport>(); }
  std::string ClassName() const override { return "TFakeSVGBitmap"; }
  // Copies of the picture are made through this, so they get a fake importer as well.
  std::unique_ptr<TGraphic> NewOfSameClass() const override {
    return std::make_unique<TFakeSVGBitmap>();
  }
  TFakeSVGImport& Import() const { return static_cast<TFakeSVGImport&>(*SVG()); }
};

// Puts the fake graphic in the place of the plain SVG graphic for one test.
class FakeSVGGraphicScope {
 public:
  // Copies the current registration before overwriting it; the dereference assumes
  // "TCloudSVGBitmap" is already registered.
  FakeSVGGraphicScope() : FSaved(*GraphicClassByName("TCloudSVGBitmap")) {
    RegisterGraphicClass(
        {"TCloudSVGBitmap",
         []() -> std::unique_ptr<TGraphic> { return std::make_unique<TFakeSVGBitmap>(); },
         nullptr});
  }
  // Puts the saved registration back, so later tests see the plain SVG graphic again.
  ~FakeSVGGraphicScope() { RegisterGraphicClass(FSaved); }

 private:
  TGraphicClass FSaved;
};

// The stream is rewound because SaveToStream leaves the position at the end, and ReadAll would
// otherwise read nothing.
std::string SavedBytes(const TGraphic& Graphic) {
  TMemoryStream out;
  Graphic.SaveToStream(out);
  out.SetPosition(0);
  return ReadAll(out);
}

TEST(CloudScaledBitmaps, ItemByScaleIsExactElseTheLargest) {
  TCloudScaledBitmaps bitmaps(nullptr);
  TCloudScaledBitmap* one = bitmaps.Add(1.0f);
  TCloudScaledBitmap* oneHalf = bitmaps.Add(1.5f);
  TCloudScaledBitmap* two = bitmaps.Add(2.0f);
  struct Case {
    float scale;
    TCloudScaledBitmap* item;
  } const cases[] = {
      {1.0f, one}, {1.5f, oneHalf}, {2.0f, two}, {1.25f, two},  // the largest, not the nearest
      {3.0f, two}, {0.5f, two},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scale);
    EXPECT_EQ(bitmaps.GetItemByScale(c.scale), c.item);
    // The three lookups must agree: the item's picture, the bitmap by scale and the Bitmaps
    // indexer.
    EXPECT_EQ(bitmaps.GetBitmapByScale(c.scale), c.item->Bitmap());
    EXPECT_EQ(bitmaps.Bitmaps(c.scale), c.item->Bitmap());
  }

  // With two items at the same scale, both the exact lookup and the largest-scale fallback return
  // the first one added.
  TCloudScaledBitmaps twins(nullptr);
  TCloudScaledBitmap* first = twins.Add(2.0f);
  twins.Add(2.0f);
  EXPECT_EQ(twins.GetItemByScale(2.0f), first);
  EXPECT_EQ(twins.GetItemByScale(1.0f), first);

  TCloudScaledBitmaps none(nullptr);
  EXPECT_EQ(none.GetItemByScale(1.0f), nullptr);
  EXPECT_EQ(none.Bitmaps(1.0f), nullptr);
  // Items at 0 and -1 are not candidates for the largest-scale fallback, so scale 1.0 finds
  // nothing. An exact lookup still finds the item at 0.
  none.Add(0.0f);
  none.Add(-1.0f);
  EXPECT_EQ(none.GetItemByScale(1.0f), nullptr);  // only scales above 0 count
  EXPECT_NE(none.GetItemByScale(0.0f), nullptr);
}

TEST(CloudScaledBitmaps, WritingBitmapsAddsAnItemAndLeavesTheOthers) {
  TCloudScaledBitmaps bitmaps(nullptr);
  int changes = 0;
  // The sender is the collection itself, even when the change happened inside one item.
  bitmaps.OnChange = [&changes](TObject* Sender) {
    ++changes;
    EXPECT_NE(dynamic_cast<TCloudScaledBitmaps*>(Sender), nullptr);
  };
  // Add without an argument makes an item at scale 1.
  TCloudScaledBitmap* one = bitmaps.Add();
  EXPECT_EQ(one->Scale(), 1.0f);
  TStringStream gif(BitmapFixture("pictures/sample.gif"));
  one->Bitmap()->LoadFromStream(gif);
  const std::string before = SavedBytes(*one->Bitmap()->Graphic());
  // Reset after the GIF load, so only the changes made by SetBitmap are counted.
  changes = 0;

  const auto png =
      TCloudBitmap::CreateFromFile(std::string(NEPHORA_TEST_DATA) + "/pictures/sample.png");
  // No item has scale 2 yet, so a second item is appended with its own copy of the PNG; the first
  // item's bytes stay untouched.
  bitmaps.SetBitmap(2.0f, png.get());
  ASSERT_EQ(bitmaps.Count(), 2);
  EXPECT_EQ(bitmaps.Items(1)->Scale(), 2.0f);
  EXPECT_EQ(bitmaps.Items(1)->Bitmap()->Graphic()->ClassName(), "TPngImage");
  EXPECT_NE(bitmaps.Items(1)->Bitmap(), png.get());  // a copy in the item's own picture
  EXPECT_EQ(SavedBytes(*one->Bitmap()->Graphic()), before);
  EXPECT_GT(changes, 0);

  // Scale 2 now exists, so its picture is overwritten with the GIF and the count stays at 2.
  bitmaps.SetBitmap(2.0f, one->Bitmap());  // an existing scale: assigned in place
  EXPECT_EQ(bitmaps.Count(), 2);
  EXPECT_EQ(bitmaps.Items(1)->Bitmap()->Graphic()->ClassName(), "TGIFImage");

  changes = 0;
  one->SetBitmapName("icon");
  one->SetScale(1.0f);  // unchanged: no change
  // The new name fires once; setting the scale to its current value fires nothing, so the total is
  // exactly 1.
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(bitmaps.AddBitmapName("logo", 3.0f)->BitmapName(), "logo");
  // Insert puts the new item at the given index, ahead of the existing ones.
  TCloudScaledBitmap* inserted = bitmaps.Insert(0, 0.5f);
  EXPECT_EQ(bitmaps.Items(0), inserted);
  EXPECT_EQ(inserted->Scale(), 0.5f);

  TCloudScaledBitmap* copy = bitmaps.Add();
  // Assign from another scaled item copies both the name and the picture.
  copy->Assign(one);
  EXPECT_EQ(copy->BitmapName(), "icon");
  EXPECT_EQ(copy->Bitmap()->Graphic()->ClassName(), "TGIFImage");
  // A plain picture is not a scaled item, so Assign refuses it with EConvertError.
  EXPECT_THROW(copy->Assign(png.get()), EConvertError);
}

using scaled_test::TScaledHolder;

// Registration is kept only for its side effect: the writer and reader find the class and its
// Bitmaps property by name.
[[maybe_unused]] const TClass* const ScaledHolderClass =
    RegisterClass<TScaledHolder, TComponent>("TScaledHolder")
        .Property("Bitmaps", &TScaledHolder::Bitmaps, &TScaledHolder::SetBitmaps);

// The item at scale 1 writes no Scale line, and the item at scale 2 does. Reading the text back
// restores 1.0 as the default, with the order and names kept.
TEST(CloudScaledBitmaps, FormFilesLeaveOutTheScaleOne) {
  auto holder = MakeComponent<TScaledHolder>();
  holder->Bitmaps()->AddBitmapName("normal", 1.0f);
  holder->Bitmaps()->AddBitmapName("double", 2.0f);
  TMemoryStream stream;
  TWriter(stream).WriteRootComponent(*holder);
  stream.SetPosition(0);
  const std::string text = ReadAll(stream);
  EXPECT_EQ(text.find("Scale = 1"), std::string::npos) << text;
  EXPECT_NE(text.find("Scale = 2"), std::string::npos) << text;

  stream.SetPosition(0);
  // The reader makes the component from its registered class name, so the result is checked by
  // dynamic_cast.
  const std::unique_ptr<TComponent> read = TReader(stream).ReadRootComponent();
  auto* back = dynamic_cast<TScaledHolder*>(read.get());
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(back->Bitmaps()->Count(), 2);
  EXPECT_EQ(back->Bitmaps()->Items(0)->Scale(), 1.0f);
  EXPECT_EQ(back->Bitmaps()->Items(0)->BitmapName(), "normal");
  EXPECT_EQ(back->Bitmaps()->Items(1)->Scale(), 2.0f);
}

TEST(CloudBitmapFunctions, EmptinessAndTheDrawnGraphic) {
  // A null pointer and a picture with no graphic both count as empty, and neither has a graphic to
  // draw.
  EXPECT_TRUE(IsBitmapEmpty(nullptr));
  TCloudBitmap none;
  EXPECT_TRUE(IsBitmapEmpty(&none));
  EXPECT_EQ(BitmapToDrawBitmap(nullptr), nullptr);
  EXPECT_EQ(BitmapToDrawBitmap(&none), nullptr);
  TBitmap emptyBitmap;
  TPicture holdingEmpty;
  // A picture holding a bitmap with no pixels also counts as empty.
  holdingEmpty.SetGraphic(&emptyBitmap);
  EXPECT_TRUE(IsBitmapEmpty(&holdingEmpty));
  TStringStream png(BitmapFixture("pictures/sample.png"));
  none.LoadFromStream(png);
  EXPECT_FALSE(IsBitmapEmpty(&none));
  // Once loaded, the graphic to draw is the picture's own graphic object, and a raster picture
  // reports no SVG.
  EXPECT_EQ(BitmapToDrawBitmap(&none), none.Graphic());
  EXPECT_FALSE(none.HasSVG());
  EXPECT_EQ(none.SVG(), nullptr);
}

// With no importer the SVG graphic accepts file and stream loads without error but keeps nothing.
// A save writes no bytes, SaveToFile creates no file, and the graphic stays empty with zero width.
TEST(CloudSVG, WithoutAnImporterLoadsAndSavesDoNothing) {
  const test::TempFolder folder("svg");
  const std::string source = folder.Path("in.svg");
  WriteFileAtomic(source, kSvgText);
  TCloudSVGBitmap svg;
  svg.LoadFromFile(source);
  TStringStream text(kSvgText);
  svg.LoadFromStream(text);
  EXPECT_EQ(SavedBytes(svg), "");
  svg.SaveToFile(folder.Path("out.svg"));
  EXPECT_FALSE(FileExists(folder.Path("out.svg")));
  EXPECT_TRUE(svg.Empty());
  EXPECT_EQ(svg.Width(), 0);
  EXPECT_FALSE(svg.HasSVG());

  // The picture chooses the SVG graphic for text, but without importer it holds no SVG.
  const auto picture = TCloudBitmap::CreateFromSVG(kSvgText);
  // The picture's stream detection chooses the SVG graphic class, yet HasSVG stays false and the
  // picture counts as empty.
  ASSERT_NE(picture->Graphic(), nullptr);
  EXPECT_EQ(picture->Graphic()->ClassName(), "TCloudSVGBitmap");
  EXPECT_FALSE(picture->HasSVG());
  EXPECT_EQ(picture->SVG(), nullptr);
  EXPECT_TRUE(IsBitmapEmpty(picture.get()));

  // A plain picture still refuses what no raster class reads.
  TPicture plain;
  TStringStream again(kSvgText);
  // A plain TPicture has no SVG graphic to fall back on, so the same text raises EInvalidGraphic.
  EXPECT_THROW(plain.LoadFromStream(again), EInvalidGraphic);
}

TEST(CloudSVG, WithAnImporterTheGraphicTakesAndGivesItsBytes) {
  // Must be built before CreateFromSVG, so the picture makes the fake graphic with its counting
  // importer.
  const FakeSVGGraphicScope fake;
  const test::TempFolder folder("svg");
  const auto picture = TCloudBitmap::CreateFromSVG(kSvgText);
  ASSERT_TRUE(picture->HasSVG());
  auto* svg = dynamic_cast<TFakeSVGBitmap*>(picture->Graphic());
  ASSERT_NE(svg, nullptr);
  EXPECT_EQ(picture->SVG(), svg->SVG());
  EXPECT_EQ(SavedBytes(*svg), kSvgText);
  // The graphic holds bytes but still reports itself empty, because size and drawing are left to
  // the importer.
  EXPECT_TRUE(svg->Empty());  // size and drawing come from the importer

  // File names: loading through SetFileName keeps the name; a stream load clears it.
  const std::string file = folder.Path("b.svg");
  WriteFileAtomic(file, "<svg id=\"b\"/>");
  // SetFileName loads the file's bytes and keeps the name, and SaveToFile writes those same bytes
  // out.
  svg->SetFileName(file);
  EXPECT_EQ(svg->FileName(), file);
  EXPECT_EQ(SavedBytes(*svg), "<svg id=\"b\"/>");
  svg->SaveToFile(folder.Path("copy.svg"));
  EXPECT_EQ(ReadFileBytes(folder.Path("copy.svg")), "<svg id=\"b\"/>");
  TStringStream text(kSvgText);
  text.SetPosition(5);  // the whole stream counts
  svg->LoadFromStream(text);
  // The stream load reads from the stream's start and clears the file name.
  EXPECT_EQ(svg->FileName(), "");
  EXPECT_EQ(SavedBytes(*svg), kSvgText);

  // Assign copies the bytes from another SVG graphic and clears the importer first.
  TFakeSVGBitmap other;
  TStringStream otherText("<svg id=\"other\"/>");
  other.LoadFromStream(otherText);
  // The count is taken just before the Assign, so exactly one importer Clear is attributed to it.
  const int clears = svg->Import().Clears;
  svg->Assign(&other);
  EXPECT_EQ(svg->Import().Clears, clears + 1);
  EXPECT_EQ(SavedBytes(*svg), "<svg id=\"other\"/>");
  TBitmap raster(2, 2);
  svg->Assign(&raster);  // ignored
  EXPECT_EQ(SavedBytes(*svg), "<svg id=\"other\"/>");
  // Clear on the graphic also clears the importer, adding a second call.
  svg->Clear();
  EXPECT_EQ(svg->Import().Clears, clears + 2);

  // A copy of the picture is the product's graphic again, with the bytes.
  TCloudBitmap copy;
  // The copy comes from NewOfSameClass, so it is a fake SVG graphic again and holds the last
  // assigned bytes.
  copy.Assign(picture.get());
  ASSERT_TRUE(copy.HasSVG());
  EXPECT_EQ(SavedBytes(*copy.Graphic()), "<svg id=\"other\"/>");
}

// Each signature is put after two filler bytes with the position at 2. Detection must start at the
// current position and leave it there. Raster signatures are refused and SVG text, with or without
// an XML header, is accepted.
TEST(CloudSVG, CanLoadOnlyWhatNoRasterSignatureClaims) {
  struct Case {
    std::string bytes;
    bool svg;
  } const cases[] = {
      {"\x89PNG\r\n\x1A\n", false},
      {"GIF89a", false},
      {"<svg/>", true},
      {"<?xml version=\"1.0\"?><svg/>", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    TStringStream stream("ab" + c.bytes);
    stream.SetPosition(2);
    EXPECT_EQ(TCloudSVGBitmap::CanLoadFromStream(stream), c.svg);
    EXPECT_EQ(stream.Position(), 2);
  }
}

TEST(CloudSVG, FormFileDataIsA32BitCountAndTheBytes) {
  TCloudSVGBitmap svg;  // without importer: the form data is read all the same
  // A count of 5 in little-endian order, then the five bytes "<svg>" and four trailing bytes that
  // must stay unread.
  TStringStream data(std::string("\x05\0\0\0<svg>tail", 13));
  svg.ReadData(data);
  // The position after reading is 4 + 5 = 9, with the tail left in the stream.
  EXPECT_EQ(data.Position(), 9);  // exactly the count
  EXPECT_EQ(SavedBytes(svg), "<svg>");
  TMemoryStream written;
  svg.WriteData(written);
  written.SetPosition(0);
  // WriteData writes the same count and bytes back, giving 9 bytes in all.
  EXPECT_EQ(ReadAll(written), std::string("\x05\0\0\0<svg>", 9));

  TStringStream zero(std::string("\0\0\0\0", 4));
  // A count of zero leaves the graphic with no bytes.
  svg.ReadData(zero);
  EXPECT_EQ(SavedBytes(svg), "");
  TStringStream tooLong(std::string("\xFF\xFF\xFF\x7F<svg>", 9));
  // A count far larger than the five bytes that follow raises EReadError instead of reading short.
  EXPECT_THROW(svg.ReadData(tooLong), EReadError);
}

// The base importer starts with -1 for both custom values, a zero angle and an empty view
// rectangle. The three methods a product must supply raise EAbstractError.
TEST(CloudSVG, TheImporterBaseRaisesForWhatAProductMustProvide) {
  TCloudSVGImport import;
  EXPECT_EQ(import.CustomFillColor, -1);
  EXPECT_EQ(import.CustomOpacity, -1.0f);
  EXPECT_EQ(import.RotationAngle, 0.0f);
  EXPECT_EQ(import.ViewRect, TRectF());
  EXPECT_THROW(import.HasElements(), EAbstractError);
  EXPECT_THROW(import.LoadFromText(kSvgText), EAbstractError);
  EXPECT_THROW(import.GenerateBitmap(4, 4), EAbstractError);
}

}  // namespace
}  // namespace nephora
