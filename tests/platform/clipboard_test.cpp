// The process-local clipboard: format numbers, exact byte blocks, which writes keep the other
// formats, opening from two threads, and pictures placed and taken back.

#include "platform/ui/Clipboard.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <string>
#include <vector>

#include "platform/drawing/Images.h"
#include "platform/objects/Streams.h"

namespace nephora::test {
namespace {

// Clears the clipboard before and after each test, since Clipboard() returns one object for the
// whole process; blocks left by one test would otherwise show up in another test's Formats() list.
class ClipboardTest : public ::testing::Test {
 protected:
  void SetUp() override { Clipboard()->Clear(); }
  void TearDown() override { Clipboard()->Clear(); }
};

// Saves the graphic into a memory stream and returns those bytes as a string, so two graphics can
// be compared by what they write.
std::string SavedGraphic(const TGraphic& Graphic) {
  TMemoryStream stream;
  Graphic.SaveToStream(stream);
  return std::string(stream.Memory(), static_cast<std::size_t>(stream.Size()));
}

// A plain TEST with no fixture, since registering names does not touch the clipboard's contents.
// Lookup ignores case, so "CLIPBOARD test format" gets the same number; an empty name gets 0, and
// a predefined format such as CF_TEXT has no name.
TEST(ClipboardFormats, NamesMapToStableNumbersFromTheRegisteredRange) {
  const TClipboardFormat first = RegisterClipboardFormat("Clipboard Test Format");
  EXPECT_GE(first, 0xC000);
  EXPECT_EQ(RegisterClipboardFormat("CLIPBOARD test format"), first);
  EXPECT_NE(RegisterClipboardFormat("Clipboard Test Format 2"), first);
  EXPECT_EQ(GetClipboardFormatName(first), "Clipboard Test Format");
  EXPECT_EQ(RegisterClipboardFormat(""), 0);
  EXPECT_EQ(GetClipboardFormatName(CF_TEXT), "");
  EXPECT_EQ(CF_PICTURE(), RegisterClipboardFormat(PictureClipboardFormatName));
}

TEST_F(ClipboardTest, BlocksAreKeptByteForByteBesideEachOther) {
  const TClipboardFormat raw = RegisterClipboardFormat("Clipboard Test Raw");
  // The length is passed explicitly so the string keeps all five bytes, including those after the
  // first zero.
  const std::string bytes("\0a\0\xff\0", 5);
  Clipboard()->SetAsText("text");
  Clipboard()->SetBuffer(raw, bytes);
  // Format 0 is not stored: Formats() below lists only CF_TEXT and raw, in the order they were
  // placed.
  Clipboard()->SetBuffer(0, "ignored");

  std::string got;
  ASSERT_TRUE(Clipboard()->GetBuffer(raw, got));
  EXPECT_EQ(got, bytes);
  EXPECT_EQ(Clipboard()->AsText(), "text");
  EXPECT_EQ(Clipboard()->Formats(), (std::vector<TClipboardFormat>{CF_TEXT, raw}));

  // The same format again replaces only its own block.
  Clipboard()->SetBuffer(raw, "x");
  ASSERT_TRUE(Clipboard()->GetBuffer(raw, got));
  EXPECT_EQ(got, "x");
  EXPECT_TRUE(Clipboard()->HasFormat(CF_TEXT));

  // Text replaces everything.
  Clipboard()->SetAsText("only");
  EXPECT_FALSE(Clipboard()->HasFormat(raw));
  // The failed GetBuffer also empties its out-argument, which still held "x".
  EXPECT_FALSE(Clipboard()->GetBuffer(raw, got));
  EXPECT_EQ(got, "");

  Clipboard()->Clear();
  EXPECT_EQ(Clipboard()->FormatCount(), 0);
  EXPECT_EQ(Clipboard()->AsText(), "");
}

TEST_F(ClipboardTest, TextStopsAtItsFirstZeroByte) {
  // SetBuffer stores all five bytes under CF_TEXT, but AsText reads only up to the first zero.
  Clipboard()->SetBuffer(CF_TEXT, std::string("ab\0cd", 5));
  EXPECT_EQ(Clipboard()->AsText(), "ab");
}

TEST_F(ClipboardTest, AnotherThreadCannotOpenItWhileItIsOpen) {
  // Runs Open and Close on a new thread, which launch::async forces, and waits on get(). It
  // returns "opened" or the exception's message, showing whether a second thread could take the
  // clipboard.
  const auto openElsewhere = [] {
    return std::async(std::launch::async,
                      [] {
                        try {
                          Clipboard()->Open();
                          Clipboard()->Close();
                          return std::string("opened");
                        } catch (const EClipboardException& e) {
                          return std::string(e.what());
                        }
                      })
        .get();
  };
  Clipboard()->Open();
  // Opens nest: after two Opens and one Close this thread still holds the clipboard, so the other
  // thread is refused.
  Clipboard()->Open();  // counted
  Clipboard()->Close();
  EXPECT_EQ(openElsewhere(), "Cannot open clipboard");
  Clipboard()->Close();
  // The second Close brings the count to zero, and only then can another thread open it.
  EXPECT_EQ(openElsewhere(), "opened");
}

TEST_F(ClipboardTest, AGraphicPlacesItsFormatsAndComesBackInItsOwnClass) {
  // A 3x2 bitmap with one red pixel at (1,1), turned into a PNG through Assign.
  TBitmap source(3, 2);
  source.Canvas().SetPixels(1, 1, clRed);
  TPngImage png;
  png.Assign(&source);

  Clipboard()->SetBuffer(RegisterClipboardFormat("Clipboard Test Raw"), "old");
  // Assigning a graphic replaces all content, dropping the "old" raw block, and places the picture
  // format first and a CF_BITMAP block second.
  Clipboard()->Assign(&png);
  EXPECT_EQ(Clipboard()->Formats(), (std::vector<TClipboardFormat>{CF_PICTURE(), CF_BITMAP}));

  TPicture picture;
  picture.Assign(Clipboard());
  ASSERT_NE(dynamic_cast<TPngImage*>(picture.Graphic()), nullptr);
  EXPECT_EQ(SavedGraphic(*picture.Graphic()), SavedGraphic(png));

  // The bitmap block alone is a BMP of the same pixels.
  std::string bmp;
  ASSERT_TRUE(Clipboard()->GetBuffer(CF_BITMAP, bmp));
  // With only the bitmap block left there is no picture format, so reading back builds a TBitmap
  // instead of a TPngImage.
  Clipboard()->Clear();
  Clipboard()->SetBuffer(CF_BITMAP, bmp);
  picture.Assign(Clipboard());
  auto* bitmap = dynamic_cast<TBitmap*>(picture.Graphic());
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(bitmap->Width(), 3);
  EXPECT_EQ(bitmap->Canvas().Pixels(1, 1), clRed);

  // No picture at all: the picture is emptied.
  Clipboard()->SetAsText("text");
  picture.Assign(Clipboard());
  EXPECT_EQ(picture.Graphic(), nullptr);
}

// An empty TPicture clears the clipboard. A TFont is not a graphic, so both directions throw
// EConvertError and leave the text in place.
TEST_F(ClipboardTest, AssigningAnEmptyPictureEmptiesAndOtherObjectsAreRefused) {
  Clipboard()->SetAsText("text");
  TPicture empty;
  Clipboard()->Assign(&empty);
  EXPECT_EQ(Clipboard()->FormatCount(), 0);

  Clipboard()->SetAsText("text");
  TFont font;
  EXPECT_THROW(Clipboard()->Assign(&font), EConvertError);
  EXPECT_THROW(Clipboard()->AssignTo(&font), EConvertError);
  EXPECT_EQ(Clipboard()->AsText(), "text");
}

TEST(ProgramKind, IsASettingThatStartsWindowed) {
  EXPECT_FALSE(IsConsole());
  SetProgramKind(pkConsole);
  EXPECT_TRUE(IsConsole());
  // Sets windowed again so the process-wide setting ends as it started.
  SetProgramKind(pkWindowed);
  EXPECT_EQ(ProgramKind(), pkWindowed);
}

}  // namespace
}  // namespace nephora::test
