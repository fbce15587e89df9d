// The clipboard routines of the toolbox, on the process-local clipboard: the formats a
// console program lacks, the HTML description, rich text and streams byte for byte, which
// writes keep the other formats, pictures, and a descendant replacing one format.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "persistence/CloudTypes.h"
#include "persistence/CloudUtils.h"
#include "platform/drawing/Images.h"
#include "platform/objects/Streams.h"
#include "platform/ui/Clipboard.h"

namespace nephora::test {
namespace {

// Clears the clipboard before and after each test. TearDown also restores the windowed program
// kind and re-initialises the format ids, because one test switches the process to console mode,
// which zeroes them for everyone.
class CloudClipBoardTest : public ::testing::Test {
 protected:
  void SetUp() override { Clipboard()->Clear(); }
  void TearDown() override {
    Clipboard()->Clear();
    SetProgramKind(pkWindowed);
    InitCloudClipBoardFormats();
  }
  const TCloudClipBoard Clip{};
};

// Returns the raw bytes stored under a format id, including any terminating zero the writer
// appended.
std::string RawBlock(std::uint16_t AFormat) {
  std::string bytes;
  Clipboard()->GetBuffer(AFormat, bytes);
  return bytes;
}

// Makes a 2x2 bitmap with a blue top-left pixel and puts it in a picture through SetGraphic.
std::unique_ptr<TCloudBitmap> SmallPicture() {
  TBitmap bitmap(2, 2);
  bitmap.Canvas().SetPixels(0, 0, clBlue);
  auto picture = std::make_unique<TCloudBitmap>();
  picture->SetGraphic(&bitmap);
  return picture;
}

// Leaves the stream positioned at its end, which the stream test relies on.
void Fill(TMemoryStream& AStream, const std::string& Bytes) {
  AStream.Write(Bytes.data(), static_cast<std::int64_t>(Bytes.size()));
}

TEST_F(CloudClipBoardTest, TheModuleRegistersItsFormatsInAWindowedProgram) {
  // Each module format is registered by name, so registering the same name again must return the
  // same id. The bitmap format reuses the platform's CF_BITMAP.
  EXPECT_EQ(CF_YOXRICHTEXTSTREAM, RegisterClipboardFormat("RichEditorText"));
  EXPECT_EQ(CF_YOXSTREAM, RegisterClipboardFormat("TCloudClipBoard.StreamFormat"));
  EXPECT_EQ(CF_YOXBITMAP, CF_BITMAP);
  EXPECT_EQ(CF_YOXRTF, RegisterClipboardFormat("Rich Text Format"));
  EXPECT_EQ(CF_YOXHTML, RegisterClipboardFormat("HTML Format"));

  const struct {
    TCloudClipBoardFormat Format;
    const char* Name;
  } names[] = {{cfText, "text/plain"},
               {cfRTF, "Rich Text Format"},
               {cfHTML, "HTML Format"},
               {cfBitmap, "Picture"},
               {cfBitmapWin, ""},
               {cfStream, "TCloudClipBoard.StreamFormat"},
               {cfRichTextStream, "RichEditorText"}};
  // cfBitmapWin is the only format with an empty name.
  for (const auto& c : names) EXPECT_EQ(Clip.GetFormat(c.Format), c.Name);
}

TEST_F(CloudClipBoardTest, AConsoleProgramHasOnlyText) {
  SetProgramKind(pkConsole);
  InitCloudClipBoardFormats();
  // In console mode every module format id is zero.
  EXPECT_EQ(CF_YOXRICHTEXTSTREAM + CF_YOXSTREAM + CF_YOXBITMAP + CF_YOXRTF + CF_YOXHTML, 0);

  TMemoryStream stream;
  Fill(stream, "abc");
  Clip.SetStream(stream);
  Clip.SetRichTextStream(stream);
  Clip.SetRTF("{\\rtf1}");
  Clip.SetHTML("<b>x</b>");
  // With zero ids, the stream, rich text and HTML writes store nothing and reads return null or
  // empty.
  EXPECT_EQ(Clipboard()->FormatCount(), 0);
  EXPECT_EQ(Clip.GetStream(), nullptr);
  EXPECT_EQ(Clip.GetRTF(), "");

  // A picture reaches the platform's clipboard but is not this module's bitmap format.
  Clip.SetBitmap(*SmallPicture());
  Clip.SetText("t");
  for (TCloudClipBoardFormat f : {cfRTF, cfHTML, cfBitmap, cfBitmapWin, cfStream, cfRichTextStream})
    EXPECT_FALSE(Clip.HasFormat(f)) << f;
  EXPECT_TRUE(Clip.HasFormat(cfText));
  EXPECT_EQ(Clip.GetText(), "t");
}

TEST_F(CloudClipBoardTest, HTMLIsTheDescriptionWithOffsetsAroundTheFragment) {
  Clip.SetHTML("<b>Hi</b>");
  // The header offsets count bytes from the start of the block. StartHTML 105 points at
  // "<!DOCTYPE>", and the fragment runs from 235 to 244, the nine bytes of "<b>Hi</b>". EndHTML
  // 264 is the whole length. The raw block adds one terminating zero, which GetHTML strips.
  const std::string expected =
      "Version:0.9\r\n"
      "StartHTML:0000000105\r\n"
      "EndHTML:0000000264\r\n"
      "StartFragment:0000000235\r\n"
      "EndFragment:0000000244\r\n"
      "<!DOCTYPE>\r\n"
      "<HTML>\r\n"
      "<HEAD>\r\n"
      "<TITLE>The HTML Clipboard</TITLE>\r\n"
      "<BASE HREF=\"about:blank\">\r\n"
      "</HEAD>\r\n"
      "<BODY>\r\n"
      "<!--StartFragment -->\r\n"
      "<b>Hi</b>\r\n"
      "</BODY>\r\n"
      "</HTML>\r\n";
  EXPECT_EQ(RawBlock(CF_YOXHTML), expected + std::string(1, '\0'));
  EXPECT_EQ(Clip.GetHTML(), expected);
  EXPECT_EQ(expected.substr(105, 10), "<!DOCTYPE>");
  EXPECT_EQ(expected.substr(235, 244 - 235), "<b>Hi</b>");
  EXPECT_EQ(expected.size(), 264u);

  // Non-ASCII text travels as UTF-8; the offsets count bytes.
  Clip.SetHTML("\xC3\xA9");
  const std::string raw = RawBlock(CF_YOXHTML);
  EXPECT_NE(raw.find("-->\r\n\xC3\xA9\r\n</BODY>"), std::string::npos);
  // The two UTF-8 bytes end the fragment at 235 + 2 = 237.
  EXPECT_NE(raw.find("EndFragment:0000000237\r\n"), std::string::npos);
  EXPECT_NE(Clip.GetHTML().find("\xC3\xA9"), std::string::npos);
}

TEST_F(CloudClipBoardTest, RichTextRoundTripsWithoutItsTerminatingZero) {
  const std::string rtf = "{\\rtf1\\ansi caf\xC3\xA9}";
  Clip.SetRTF(rtf);
  // The stored block carries a terminating zero; GetRTF returns the original bytes without it.
  EXPECT_EQ(RawBlock(CF_YOXRTF), rtf + std::string(1, '\0'));
  EXPECT_EQ(Clip.GetRTF(), rtf);
  EXPECT_EQ(Clip.GetRTF().size(), rtf.size());
}

TEST_F(CloudClipBoardTest, AStreamIsPlacedWholeAndReturnedExactlyAtItsStart) {
  const std::string bytes("\x01\x00\x02\xFF", 4);
  // Each stream is copied from its start, even though it is positioned at its end. The returned
  // stream is a new object at position 0 holding exactly the four bytes, zero byte included.
  for (const bool richText : {false, true}) {
    SCOPED_TRACE(richText ? "rich text stream" : "stream");
    TMemoryStream stream;
    Fill(stream, bytes);  // positioned at its end
    richText ? Clip.SetRichTextStream(stream) : Clip.SetStream(stream);
    std::unique_ptr<TMemoryStream> back = richText ? Clip.GetRichTextStream() : Clip.GetStream();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Position(), 0);
    EXPECT_EQ(std::string(back->Memory(), static_cast<std::size_t>(back->Size())), bytes);
  }
  Clip.Clear();
  EXPECT_EQ(Clip.GetStream(), nullptr);
  EXPECT_EQ(Clip.GetRichTextStream(), nullptr);
}

TEST_F(CloudClipBoardTest, HTMLAloneIsNoContent) {
  // HTML does not count toward HasContent, while a stream does.
  EXPECT_FALSE(Clip.HasContent());
  Clip.SetHTML("<i>x</i>");
  EXPECT_TRUE(Clip.HasFormat(cfHTML));
  EXPECT_FALSE(Clip.HasContent());
  TMemoryStream stream;
  Fill(stream, "s");
  Clip.SetStream(stream);
  EXPECT_TRUE(Clip.HasContent());
}

// The stream, rich-text and HTML writes add their format and keep a foreign format already on the
// clipboard. Text, picture and Clear replace everything.
TEST_F(CloudClipBoardTest, WhichWritesKeepTheFormatsAlreadyThere) {
  TMemoryStream stream;
  Fill(stream, "bytes");
  const std::unique_ptr<TCloudBitmap> picture = SmallPicture();
  const struct {
    const char* Name;
    std::function<void()> Write;
    bool Keeps;
  } cases[] = {
      {"SetStream", [&] { Clip.SetStream(stream); }, true},
      {"SetRichTextStream", [&] { Clip.SetRichTextStream(stream); }, true},
      {"SetRTF", [&] { Clip.SetRTF("{\\rtf1}"); }, true},
      {"SetHTML", [&] { Clip.SetHTML("<p>"); }, true},
      {"SetText", [&] { Clip.SetText("new"); }, false},
      {"SetBitmap", [&] { Clip.SetBitmap(*picture); }, false},
      {"Clear", [&] { Clip.Clear(); }, false},
  };
  // A format outside the module, registered only to see whether each write keeps it.
  const std::uint16_t other = RegisterClipboardFormat("Clip Test Other");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Clipboard()->Clear();
    Clipboard()->SetBuffer(other, "kept");
    c.Write();
    EXPECT_EQ(Clipboard()->HasFormat(other), c.Keeps);
  }
}

TEST_F(CloudClipBoardTest, PicturesArePlacedAndTakenBackAsNewObjects) {
  Clip.SetText("before");
  TCloudBitmap empty;
  // An empty picture is not placed, so the text written before it survives.
  Clip.SetBitmap(empty);
  EXPECT_EQ(Clip.GetText(), "before");

  // A real picture replaces the text, and each GetBitmap builds a new picture holding a TBitmap
  // with the same size and pixels.
  Clip.SetBitmap(*SmallPicture());
  EXPECT_TRUE(Clip.HasFormat(cfBitmap));
  EXPECT_FALSE(Clip.HasFormat(cfText));
  std::unique_ptr<TCloudBitmap> first = Clip.GetBitmap();
  std::unique_ptr<TCloudBitmap> second = Clip.GetBitmap();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(first.get(), second.get());
  auto* bitmap = dynamic_cast<TBitmap*>(first->Graphic());
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(bitmap->Width(), 2);
  EXPECT_EQ(bitmap->Canvas().Pixels(0, 0), clBlue);

  Clip.Clear();
  // After Clear, GetBitmap still returns an object, an empty picture rather than null.
  std::unique_ptr<TCloudBitmap> none = Clip.GetBitmap();
  ASSERT_NE(none, nullptr);
  EXPECT_TRUE(IsBitmapEmpty(none.get()));
}

/// A clipboard class that keeps rich text elsewhere.
class RichTextElsewhere : public TCloudClipBoard {
 public:
  std::string ClassName() const override { return "RichTextElsewhere"; }
  bool HasFormat(TCloudClipBoardFormat AFormat) const override {
    return AFormat == cfRTF ? true : TCloudClipBoard::HasFormat(AFormat);
  }
};

TEST_F(CloudClipBoardTest, ADescendantReplacesOneFormatForHasContent) {
  EXPECT_FALSE(Clip.HasContent());
  EXPECT_TRUE(RichTextElsewhere().HasContent());
}

// An unnamed clipboard object's JSON holds only its type tag, and JSON() gives the same text as
// ToJSON with the list {"Name"}.
TEST_F(CloudClipBoardTest, CarriesTheJSONForwarders) {
  TCloudClipBoard clip;
  EXPECT_EQ(clip.ToJSON(), R"({"$type":"TCloudClipBoard"})");
  EXPECT_EQ(clip.JSON(), clip.ToJSON({"Name"}));
}

}  // namespace
}  // namespace nephora::test
