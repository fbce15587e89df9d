// The lookup edit as a form edit: prefix and suffix, the keys around them, URL recognition
// and clicks, the clipboard events, the colours of its states, Escape, the attached label and
// the version.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "imaging/CloudLookupEdit.h"
#include "platform/drawing/Graphics.h"
#include "platform/objects/SysUtils.h"
#include "platform/objects/TypInfo.h"
#include "platform/ui/Browser.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "support/FormatScope.h"

namespace nephora::test {
namespace {

// SetUp and TearDown both clear the clipboard so that no test sees text from another. The edit
// sits at (100, 100), 150 x 21, and starts focused; Other is there to take the focus away.
class LookupEditTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Clipboard()->Clear();
    Form = MakeComponent<TForm>();
    Form->SetBounds(0, 0, 400, 300);
    Edit = CreateComponent<TWexCloudLookupEdit>(Form.get());
    Edit->SetParent(Form.get());
    Edit->SetBounds(100, 100, 150, 21);
    Other = CreateComponent<TEdit>(Form.get());
    Other->SetParent(Form.get());
    Other->SetBounds(100, 200, 150, 21);
    Form->Show();
    Edit->SetFocus();
  }
  void TearDown() override { Clipboard()->Clear(); }

  /// The window text with "|" at the caret, or "[...]" around the selection.
  std::string State() const {
    // The base class's Text gives the whole window text, prefix and suffix included, unlike the
    // edit's own Text. The markers are inserted into the UTF-16 form, so SelStart and SelLength
    // serve as UTF-16 positions.
    std::u16string text = UTF8ToUTF16(static_cast<TCustomEdit*>(Edit)->TCustomEdit::Text());
    const int a = Edit->SelStart(), b = a + Edit->SelLength();
    // For example, "$ 12 USD" with the caret at 2 gives "$ |12 USD".
    if (a == b) return UTF16ToUTF8(text.insert(a, u"|"));
    // "]" goes in first, at the later position, so that inserting "[" afterwards does not shift b.
    text.insert(b, u"]");
    text.insert(a, u"[");
    return UTF16ToUTF8(text);
  }

  std::unique_ptr<TForm> Form;
  TWexCloudLookupEdit* Edit = nullptr;
  TEdit* Other = nullptr;
};

TEST_F(LookupEditTextTest, PrefixAndSuffixSurroundTheTextThatTextReads) {
  Edit->SetPrefix("$ ");
  Edit->SetSuffix(" USD");
  Edit->SetText("12");
  EXPECT_EQ(Edit->TCustomEdit::Text(), "$ 12 USD");
  // Text returns only the part between the prefix and the suffix, and SetText leaves Modified
  // false.
  EXPECT_EQ(Edit->Text(), "12");
  EXPECT_FALSE(Edit->Modified());

  Edit->KeyDown(VK_HOME);
  EXPECT_EQ(State(), "$ |12 USD");
  // Home put the caret at position 2, right after "$ "; Backspace there would eat into the prefix,
  // so it changes nothing.
  Edit->KeyPress(U'\b');
  EXPECT_EQ(State(), "$ |12 USD");

  // Changing the prefix and the suffix rewrites the window text around the same inner text, "12".
  Edit->SetPrefix("EUR ");
  Edit->SetSuffix("");
  EXPECT_EQ(Edit->TCustomEdit::Text(), "EUR 12");
  EXPECT_EQ(Edit->Text(), "12");
}

TEST_F(LookupEditTextTest, CaretKeysStayOutOfThePrefixAndSuffix) {
  struct Case {
    const char* Name;
    int Anchor;
    int Caret;
    unsigned short Key;
    TShiftState Shift;
    const char* Expected;
  } const cases[] = {
      {"Left at the prefix", 2, 2, VK_LEFT, {}, "<<|ab>>"},
      {"Left inside", 3, 3, VK_LEFT, {}, "<<|ab>>"},
      {"Right at the suffix", 4, 4, VK_RIGHT, {}, "<<ab|>>"},
      {"Right inside", 3, 3, VK_RIGHT, {}, "<<ab|>>"},
      {"Home", 4, 4, VK_HOME, {}, "<<|ab>>"},
      {"Shift+Home", 4, 4, VK_HOME, {ssShift}, "<<[ab]>>"},
      {"End", 2, 2, VK_END, {}, "<<ab|>>"},
      {"Shift+End", 2, 2, VK_END, {ssShift}, "<<[ab]>>"},
      {"Delete at the suffix", 4, 4, VK_DELETE, {}, "<<ab|>>"},
      {"Delete inside", 3, 3, VK_DELETE, {}, "<<a|>>"},
  };
  // The window text is "<<ab>>", so the inner text runs from position 2 to position 4. Every case
  // starts with the anchor equal to the caret, and the keys either keep or clamp the caret within
  // 2..4.
  Edit->SetPrefix("<<");
  Edit->SetSuffix(">>");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Edit->SetText("ab");
    // SetSel takes window positions, prefix included.
    Edit->SetSel(c.Anchor, c.Caret);
    Edit->KeyDown(c.Key, c.Shift);
    EXPECT_EQ(State(), c.Expected);
  }
  // Backspace right after the prefix changes nothing; inside it deletes.
  Edit->SetText("ab");
  // Position 2 is right after "<<": Backspace would reach into the prefix, so nothing changes and
  // Modified stays false. At 3 it removes "a".
  Edit->SetSel(2, 2);
  Edit->KeyPress(U'\b');
  EXPECT_EQ(Edit->Text(), "ab");
  EXPECT_FALSE(Edit->Modified());
  Edit->SetSel(3, 3);
  Edit->KeyPress(U'\b');
  EXPECT_EQ(Edit->Text(), "b");
  EXPECT_TRUE(Edit->Modified());
}

TEST_F(LookupEditTextTest, UpAndDownNeverMoveTheCaretWhileTheDropDownIsHidden) {
  std::vector<unsigned short> heard;
  Edit->OnKeyDown = [&](TObject*, unsigned short& Key, TShiftState) { heard.push_back(Key); };
  Edit->SetText("abc");
  Edit->SetSelStart(1);
  // While the drop-down is hidden, Up and Down reach OnKeyDown, unlike the case where the
  // drop-down is showing, yet the caret still stays at 1.
  Edit->KeyDown(VK_UP);
  Edit->KeyDown(VK_DOWN);
  EXPECT_EQ(Edit->CaretPos(), 1);
  EXPECT_EQ(heard, (std::vector<unsigned short>{VK_UP, VK_DOWN}));
}

TEST_F(LookupEditTextTest, TestURLRecognisesWebAndMailAddresses) {
  struct Case {
    const char* Text;
    bool URL;
  } const cases[] = {
      {"WWW.example.com", true}, {"www.example.com", true},
      {"http://x", true},        {"ftp://x", true},
      {"me@example.com", true},  {"@handle", false},
      {"plain text", false},     {"www", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    Edit->SetText(c.Text);
    EXPECT_EQ(Edit->TestURL(), c.URL);
  }
}

TEST_F(LookupEditTextTest, PastingTakesTheFirstLineAndAsksTheHandler) {
  // The "#" prefix makes the window positions one larger than the positions in Text.
  Edit->SetPrefix("#");
  for (const char* clip : {"one\r\ntwo", "one\ntwo"}) {
    SCOPED_TRACE(clip);
    Edit->SetText("ab");
    // Window position 2 is after "#a". Only "one" is inserted, for both "\r\n" and "\n" line ends,
    // giving "aoneb" with the caret after "one".
    Edit->SetSel(2, 2);
    Clipboard()->SetAsText(clip);
    Edit->PasteFromClipboard();
    EXPECT_EQ(Edit->Text(), "aoneb");
    EXPECT_TRUE(Edit->Modified());
    EXPECT_EQ(State(), "#aone|b");
  }

  std::vector<std::string> asked;
  // Value is the text as it would read after the paste: "xy" fully selected and replaced by "xyz"
  // gives "xyz"; "xy" with "123" inserted at window position 2 gives "x123y".
  Edit->OnClipboardPaste = [&](TObject*, const std::string& Value, bool& Allow) {
    asked.push_back(Value);
    Allow = Value != "xyz";
  };
  Edit->SetText("xy");
  Edit->SelectAll();
  Clipboard()->SetAsText("xyz");
  // Code 22 is the control character that Ctrl+V types. It takes the same path as
  // PasteFromClipboard, and the handler refuses it, so the text and Modified stay as they were.
  Edit->KeyPress(22);
  EXPECT_EQ(Edit->Text(), "xy");
  EXPECT_FALSE(Edit->Modified());

  // Beyond MaxLength nothing changes.
  Edit->MaxLength = 4;
  Edit->SetSel(2, 2);
  Clipboard()->SetAsText("123");
  // "x123y" has 5 characters, more than MaxLength 4. The handler is still asked with it and allows
  // it (the recorded list shows this), but the text stays "xy".
  Edit->PasteFromClipboard();
  EXPECT_EQ(Edit->Text(), "xy");
  EXPECT_EQ(asked, (std::vector<std::string>{"xyz", "x123y"}));
}

TEST_F(LookupEditTextTest, CopyAndCutHandlersMayRefuse) {
  std::vector<std::string> log;
  bool allow = false;
  Edit->OnClipboardCopy = [&](TObject*, const std::string& Value, bool& Allow) {
    log.push_back("copy " + Value);
    Allow = allow;
  };
  Edit->OnClipboardCut = [&](TObject*, const std::string& Value, bool& Allow) {
    log.push_back("cut " + Value);
    Allow = allow;
  };
  Clipboard()->SetAsText("before");
  Edit->SetText("hello");
  // No prefix is set here, so 0..4 selects "hell" and leaves "o".
  Edit->SetSel(0, 4);
  Edit->CopyToClipboard();
  // Both handlers refuse, so the clipboard keeps "before" and the text keeps all of "hello".
  Edit->CutToClipboard();
  EXPECT_EQ(Clipboard()->AsText(), "before");
  EXPECT_EQ(Edit->Text(), "hello");
  allow = true;
  Edit->CutToClipboard();  // the copy event is not fired for a cut
  EXPECT_EQ(Clipboard()->AsText(), "hell");
  EXPECT_EQ(Edit->Text(), "o");
  EXPECT_EQ(log, (std::vector<std::string>{"copy hell", "cut hell", "cut hell"}));
}

TEST_F(LookupEditTextTest, ColoursFollowFocusErrorAndCorrection) {
  Other->SetFocus();
  Edit->SetColor(clWindow);
  Edit->FocusColor = clYellow;
  Edit->ShowError = true;
  // A text is valid while it contains no "!".
  Edit->OnValueValidate = [](TObject*, const std::string& Value, bool& IsValid) {
    IsValid = Value.find('!') == std::string::npos;
  };
  Edit->SetFocus();
  EXPECT_EQ(Edit->Color, clYellow);
  // "a!" fails validation, so with ShowError on the edit turns to the error colours: a red
  // background and white text.
  Edit->TypeText("a!");
  EXPECT_TRUE(Edit->IsError());
  EXPECT_EQ(Edit->Color, clRed);
  EXPECT_EQ(Edit->Font().Color, clWhite);
  // Removing the "!" makes the text valid again, and the colours return to the focus colour and
  // clWindowText, not to the colours the edit had before it took the focus.
  Edit->KeyPress(U'\b');
  EXPECT_FALSE(Edit->IsError());
  EXPECT_EQ(Edit->Color, clYellow);
  EXPECT_EQ(Edit->Font().Color, clWindowText);
  Other->SetFocus();
  EXPECT_EQ(Edit->Color, clWindow);
}

TEST_F(LookupEditTextTest, EveryStateChangeSetsItsColours) {
  Other->SetFocus();
  Edit->SetColor(clAqua);
  Edit->Font().Color = clNavy;
  // While focused, the font shows clWindowText; clNavy comes back when the edit loses the focus.
  Edit->SetFocus();  // remembers clNavy as the colour to return to
  EXPECT_EQ(Edit->Font().Color, clWindowText);
  Other->SetFocus();
  EXPECT_EQ(Edit->Font().Color, clNavy);

  Edit->ShowModified = true;
  // With ShowModified on, a modified text is shown in clHighlight; clearing Modified brings back
  // the remembered clNavy.
  Edit->SetModified(true);
  EXPECT_EQ(Edit->Font().Color, clHighlight);
  Edit->SetModified(false);
  EXPECT_EQ(Edit->Font().Color, clNavy);
  Edit->ShowModified = false;

  // Disabling shows clSilver, and enabling brings back the colour set before, clAqua.
  Edit->SetEnabled(false);
  EXPECT_EQ(Edit->Color, clSilver);
  Edit->SetEnabled(true);
  EXPECT_EQ(Edit->Color, clAqua);

  Edit->ShowURL = true;
  // A text recognised as a URL is shown blue and underlined with a hand cursor, and a plain text
  // undoes all three.
  Edit->SetText("www.example.com");
  EXPECT_EQ(Edit->Font().Color, clBlue);
  EXPECT_TRUE(Edit->Font().Style.Contains(fsUnderline));
  EXPECT_EQ(Edit->Cursor, crHandPoint);
  Edit->SetText("plain");
  EXPECT_EQ(Edit->Font().Color, clNavy);
  EXPECT_FALSE(Edit->Font().Style.Contains(fsUnderline));
  EXPECT_EQ(Edit->Cursor, crDefault);
}

TEST_F(LookupEditTextTest, EscapeRestoresTheTextOfFocusEntry) {
  Other->SetFocus();
  Edit->SetText("start");
  // OrigText is captured when the edit takes the focus, so "start" is what Escape restores.
  Edit->SetFocus();
  EXPECT_EQ(Edit->OrigText(), "start");
  Edit->SetSelStart(5);
  Edit->TypeText("ed");
  EXPECT_TRUE(Edit->Modified());
  // The edit asks for Escape here, while it can undo.
  EXPECT_TRUE(Edit->WantsKey(VK_ESCAPE));
  Edit->KeyDown(VK_ESCAPE);
  EXPECT_EQ(Edit->Text(), "start");
  EXPECT_FALSE(Edit->Modified());
  // After Escape the whole restored text (5 characters) is selected and Modified is false.
  EXPECT_EQ(Edit->SelLength(), 5);

  // A form that previews keys handles Escape itself.
  Form->KeyPreview = true;
  EXPECT_FALSE(Edit->WantsKey(VK_ESCAPE));
}

TEST_F(LookupEditTextTest, SelectionHelpers) {
  Edit->ShowURL = true;
  Edit->SetText("https://example.com");
  Edit->SelectAll();
  EXPECT_EQ(Edit->SelText(), "example.com");
  Edit->SetText("mailto:me@example.com");
  Edit->SelectAll();
  EXPECT_EQ(Edit->SelText(), "me@example.com");
  Edit->ShowURL = false;

  // The decimal separator is "," until the end of this test's scope.
  const test::ScopedFormatSettings comma(test::CurrentWithDecimal(','));
  Edit->SetPrefix("~");
  Edit->SetText("12,50");
  // The window text is "~12,50". Position 3 is just before the ","; SelectAfterDecimal puts the
  // caret at 4, just after it.
  Edit->SelectBeforeDecimal();
  EXPECT_EQ(Edit->CaretPos(), 3);
  Edit->SelectAfterDecimal();
  EXPECT_EQ(Edit->CaretPos(), 4);
  Edit->SetText("1250");
  Edit->SelectAfterDecimal();
  // Without a separator, the caret goes to position 1, the start of the inner text right after
  // "~".
  EXPECT_EQ(Edit->CaretPos(), 1);
}

TEST_F(LookupEditTextTest, AURLClickOpensOnlyWebAndMailAddresses) {
  std::vector<std::string> opened;
  // Every URL the edit tries to open is recorded instead of being opened, and the previous opener
  // is put back before the checks.
  const TSystemBrowserOpener before = SetSystemBrowserOpener([&](const std::string& URL) {
    opened.push_back(URL);
    return true;
  });
  std::vector<std::string> clicked;
  bool show = true;
  Edit->OnURLClick = [&](TObject*, const std::string& URL, bool& Show) {
    clicked.push_back(URL);
    Show = show;
  };
  Edit->ShowURL = true;
  for (const char* text : {"http://a.example/x", "www.example.com", "me@example.com",
                           "file:///etc/passwd", "javascript://alert"}) {
    Edit->SetText(text);
    Edit->MouseButtonDown(mbLeft, 2, 5);
    Edit->MouseButtonUp(mbLeft, 2, 5);
  }
  show = false;
  Edit->SetText("https://kept.example");
  Edit->MouseButtonDown(mbLeft, 2, 5);
  Edit->MouseButtonUp(mbLeft, 2, 5);
  SetSystemBrowserOpener(before);
  EXPECT_EQ(clicked.size(), 6u);
  EXPECT_EQ(opened, (std::vector<std::string>{"http://a.example/x", "https://www.example.com",
                                              "mailto:me@example.com"}));
}

TEST_F(LookupEditTextTest, APressInsideTheSelectionKeepsItUntilTheRelease) {
  int clicks = 0;
  Edit->OnClick = [&](TObject*) { ++clicks; };
  Edit->SetText("hello world");
  Edit->SetSel(6, 11);
  // One pixel right of the left edge of character 8, which lies inside the selection 6..11.
  const int inside = Edit->PosFromChar(8).X + 1;
  Edit->MouseButtonDown(mbLeft, inside, 5);
  EXPECT_EQ(State(), "hello [world]");
  // A press inside the selection keeps it; only the release places the caret, at 8. A press
  // outside the selection moves the caret at once.
  Edit->MouseButtonUp(mbLeft, inside, 5);
  EXPECT_EQ(State(), "hello wo|rld");
  EXPECT_EQ(clicks, 1);

  Edit->SetSel(6, 11);
  const int outside = Edit->PosFromChar(2).X + 1;
  Edit->MouseButtonDown(mbLeft, outside, 5);
  EXPECT_EQ(State(), "he|llo world");
  Edit->MouseButtonUp(mbLeft, outside, 5);
  // OnClick fires once for each press and release pair.
  EXPECT_EQ(clicks, 2);

  // Past the text: just right of the last character; an empty text: (0, 0).
  EXPECT_EQ(Edit->PosFromChar(40), Edit->PosFromChar(11));
  EXPECT_GT(Edit->PosFromChar(11).X, Edit->PosFromChar(10).X);
  Edit->SetText("");
  EXPECT_EQ(Edit->PosFromChar(0), (TPoint{0, 0}));
}

TEST_F(LookupEditTextTest, TheLabelTakesEachOfItsFifteenPlaces) {
  Edit->SetLabelCaption("Name:");
  TEditLabel* label = Edit->EditLabel();
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->Parent(), Form.get());
  EXPECT_EQ(label->FocusControl(), Edit);
  // w is the caption's text width and lw the label's own width. Positions at the edit's left side
  // use w; those aligned to the edit's right edge use lw; M is the default margin of 4.
  const int w = label->TextExtent().cx;
  const int lw = label->Width;
  const int lh = label->Height;
  const int L = 100, T = 100, W = 150, H = 21, M = 4;
  // A label shorter than the edit is centred on it, and a taller one is shifted up by half the
  // difference; for example, lh = 13 and H = 21 give 100 + 4 = 104. Likewise centre, with lw = 40,
  // gives 100 + 55 = 155.
  const int middle = lh < H ? T + (H - lh) / 2 : T - (lh - H) / 2;
  const int centre = W > lw ? L + (W - lw) / 2 : L - (lw - W) / 2;
  struct Case {
    TLabelPosition Position;
    int Left;
    int Top;
  } const cases[] = {
      {lpLeftTop, L - w - M, T},
      {lpLeftCenter, L - w - M, middle},
      {lpLeftBottom, L - w - M, T + H - lh},
      {lpTopLeft, L, T - lh - M},
      {lpBottomLeft, L, T + H + M},
      {lpLeftTopLeft, L - M, T},
      {lpLeftCenterLeft, L - M, middle},
      {lpLeftBottomLeft, L - M, T + H - lh},
      {lpTopCenter, centre, T - lh - M},
      {lpBottomCenter, centre, T + H + M},
      {lpRightTop, L + W + M, T},
      {lpRightCenter, L + W + M, middle},
      {lpRighBottom, L + W + M, T + H - lh},
      {lpTopRight, L + W - lw, T - lh - M},
      {lpBottomRight, L + W - lw, T + H + M},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.Position));
    Edit->SetLabelPosition(c.Position);
    EXPECT_EQ(label->Left, c.Left);
    EXPECT_EQ(label->Top, c.Top);
  }
  Edit->SetLabelPosition(lpLeftTop);
  // The margin replaces the 4 in every position, and moving the edit to x = 120 moves the label
  // along with it.
  Edit->SetLabelMargin(10);
  EXPECT_EQ(label->Left, L - w - 10);
  Edit->SetBounds(120, 100, 150, 21);
  EXPECT_EQ(label->Left, 120 - w - 10);

  // The label's visibility follows the edit's.
  Edit->SetVisible(false);
  EXPECT_FALSE(label->Visible());
  Edit->SetVisible(true);
  EXPECT_TRUE(label->Visible());

  std::vector<std::string> log;
  // Clicks on the label reach the edit's events with the edit as Sender; anything else logs "?".
  Edit->OnLabelClick = [&](TObject* Sender) { log.push_back(Sender == Edit ? "click" : "?"); };
  Edit->OnLabelDblClick = [&](TObject* Sender) { log.push_back(Sender == Edit ? "double" : "?"); };
  label->MouseButtonDown(mbLeft, 1, 1);
  label->MouseButtonUp(mbLeft, 1, 1);
  label->MouseDoubleClick(1, 1);
  EXPECT_EQ(log, (std::vector<std::string>{"click", "double"}));

  // The label follows the edit's enabled state unless it is always enabled.
  Edit->SetEnabled(false);
  EXPECT_FALSE(label->Enabled());
  // LabelAlwaysEnabled keeps the label enabled even while the edit is disabled.
  Edit->SetLabelAlwaysEnabled(true);
  EXPECT_TRUE(label->Enabled());
  Edit->SetEnabled(true);
}

TEST_F(LookupEditTextTest, TheTextRectangleFollowsTheLook) {
  Edit->HandleNeeded();
  // Not flat: the text rectangle is the whole 150 x 21 client area.
  EXPECT_EQ(Edit->GetRect(), (TRect{0, 0, 150, 21}));
  Edit->SetFlat(true);
  EXPECT_EQ(Edit->BorderStyle(), bsNone);
  // Flat sets BorderStyle to bsNone and insets the text by 4 at the left and right, 3 at the top
  // and 4 at the bottom: 150 - 4 = 146 and 21 - 4 = 17.
  EXPECT_EQ(Edit->GetRect(), (TRect{4, 3, 146, 17}));
  Edit->SetBounds(100, 100, 200, 25);  // kept through a new size
  EXPECT_EQ(Edit->GetRect(), (TRect{4, 3, 196, 21}));
  Edit->SetFlat(false);
  EXPECT_EQ(Edit->BorderStyle(), bsSingle);
  Edit->Font().SetSize(9);
  Edit->SetCtl3D(false);  // a new window: s = 9 div 3, and one more pixel each side
  // 9 div 3 is 3, and adding 1 gives 4, so Left is 4 and Right is 200 - 4 = 196; vertically the
  // text spans the full 0..25.
  EXPECT_EQ(Edit->GetRect(), (TRect{4, 0, 196, 25}));
}

TEST_F(LookupEditTextTest, PaintingDrawsTheFlatLineTheEmptyTextTheMarkerAndTheFrame) {
  const TColor background = ColorToRGB(clWindow);
  Edit->HandleNeeded();
  // Each paint draws into a new canvas sized to the edit; inked counts the pixels in a rectangle
  // that differ from the clWindow background.
  const auto paint = [&] {
    auto canvas = std::make_unique<TCanvas>(Edit->Width, Edit->Height);
    Edit->PaintTo(*canvas, 0, 0);
    return canvas;
  };
  const auto inked = [&](TCanvas& c, const TRect& r) {
    int n = 0;
    for (int x = r.Left; x < r.Right; ++x)
      for (int y = r.Top; y < r.Bottom; ++y) n += c.Pixels(x, y) != background;
    return n;
  };

  // The grey empty text, unfocused or with EmptyTextFocused.
  Edit->EmptyText = "Search";
  const TRect textArea{3, 2, 60, 17};
  // The empty text is hidden while focused, unless EmptyTextFocused is set, and is always shown
  // when unfocused.
  EXPECT_EQ(inked(*paint(), textArea), 0);  // focused
  Edit->EmptyTextFocused = true;
  EXPECT_GT(inked(*paint(), textArea), 0);
  Edit->EmptyTextFocused = false;
  Other->SetFocus();
  EXPECT_GT(inked(*paint(), textArea), 0);
  Edit->EmptyText.clear();

  // The flat underline from two pixels left of the text rectangle to the right edge.
  Edit->SetFlat(true);
  auto flat = paint();
  const int bottom = Edit->Height - 1;
  EXPECT_EQ(flat->Pixels(Edit->GetRect().Left - 2, bottom), ColorToRGB(clBlack));
  EXPECT_EQ(flat->Pixels(Edit->Width - 1, bottom), ColorToRGB(clBlack));
  // The underline starts exactly 2 pixels left of the text rectangle: the pixel one further left
  // is not black.
  EXPECT_NE(flat->Pixels(Edit->GetRect().Left - 3, bottom), ColorToRGB(clBlack));
  Edit->SoftBorder = true;
  auto soft = paint();
  // SoftBorder also draws a top line, which reaches 4 pixels left of the text rectangle.
  EXPECT_EQ(soft->Pixels(Edit->Width - 1, Edit->GetRect().Top), ColorToRGB(clBlack));
  EXPECT_EQ(soft->Pixels(Edit->GetRect().Left - 4, Edit->GetRect().Top), ColorToRGB(clBlack));
  Edit->SetFlat(false);

  // The zigzag: from the first marked character's left to the last one's, 3 pixels apart,
  // alternating between two heights, one step beyond.
  Edit->SetText("abcdef");
  Edit->ErrorMarkerPos = 1;
  Edit->ErrorMarkerLen = 3;
  const std::vector<TPoint> zigzag = Edit->ErrorMarkerPoints();
  // h is the height of "gh", which reaches below the baseline; the zigzag alternates between h - 1
  // + 3 and h - 1 in steps of 3 pixels.
  const int h = internal::MeasureTextExtent(Edit->Font(), "gh").cy;
  const int x0 = Edit->PosFromChar(1).X, x1 = Edit->PosFromChar(3).X;
  ASSERT_GE(zigzag.size(), 2u);
  EXPECT_EQ(zigzag.front(), (TPoint{x0, h - 1 + 3}));
  EXPECT_EQ(zigzag[1], (TPoint{x0 + 3, h - 1}));
  // The last point lies one step past x1, the left edge of character 3, the last marked character
  // (1 + 3 - 1).
  EXPECT_LE(zigzag[zigzag.size() - 2].X, x1);
  EXPECT_GT(zigzag.back().X, x1);
  for (std::size_t i = 1; i < zigzag.size(); ++i) EXPECT_EQ(zigzag[i].X - zigzag[i - 1].X, 3);
  // The zigzag is painted in red.
  EXPECT_EQ(paint()->Pixels(x0, h - 1 + 3), ColorToRGB(clRed));
  Edit->ErrorMarkerPos = 10;  // past the end: from the end of the text plus 4
  EXPECT_EQ(Edit->ErrorMarkerPoints().front().X, Edit->PosFromChar(6).X + 4);
  Edit->ErrorMarkerLen = 0;

  // Frame colours.
  Edit->BorderColor = clMaroon;
  EXPECT_EQ(paint()->Pixels(0, 0), ColorToRGB(clMaroon));
  Edit->FocusBorderColor = clLime;
  Edit->SetFocus();
  // The focus border colour replaces BorderColor while the edit is focused, and a disabled edit
  // shows clSilver over both.
  EXPECT_EQ(paint()->Pixels(0, 0), ColorToRGB(clLime));
  Edit->SetEnabled(false);
  EXPECT_EQ(paint()->Pixels(0, 0), ColorToRGB(clSilver));
  Edit->SetEnabled(true);
}

TEST_F(LookupEditTextTest, PublishedDefaults) {
  struct Case {
    const char* Name;
    const char* Text;
  } const cases[] = {
      {"AutoFocus", "False"},         {"BorderColor", "536870911"},  {"ErrorColor", "255"},
      {"ErrorFontColor", "16777215"}, {"FlatLineColor", "0"},        {"FlatParentColor", "True"},
      {"DisabledBorder", "True"},     {"DisabledColor", "12632256"}, {"URLColor", "16711680"},
      {"LabelPosition", "lpLeftTop"}, {"LabelMargin", "4"},          {"CanUndo", "True"},
      {"Version", "1.0.0.0"},         {"LengthLimit", "0"},          {"Prefix", ""},
      {"FocusBorder", "False"},       {"FocusBorderColor", "536870911"},
      {"HintShowLargeText", "False"}, {"Transparent", "False"},      {"LabelTransparent", "False"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Each default is read as the property's text: colours as numbers, booleans as "True" or
    // "False", and enums by name.
    const TPropInfo* info = GetPropInfo(Edit, c.Name);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(GetPropText(Edit, info), c.Text);
  }
  // Writing Prefix through RTTI has the same effect as SetPrefix.
  SetStrProp(Edit, GetPropInfo(Edit, "Prefix"), "> ");
  Edit->SetText("x");
  EXPECT_EQ(Edit->TCustomEdit::Text(), "> x");
  SetEnumProp(Edit, GetPropInfo(Edit, "LabelPosition"), "lpRighBottom");
  EXPECT_EQ(Edit->LabelPosition(), lpRighBottom);
}

TEST_F(LookupEditTextTest, AutoFocusTabOnFullLengthAndInit) {
  Other->SetFocus();
  // Without AutoFocus, the mouse entering the edit does not take the focus.
  Edit->MouseEnter();
  EXPECT_FALSE(Edit->Focused());
  Edit->MouseLeave();
  Edit->AutoFocus = true;
  Edit->MouseEnter();
  EXPECT_TRUE(Edit->Focused());

  Edit->LengthLimit = 3;
  Edit->TabOnFullLength = true;
  // Here the caret ends at 4, past the limit, so the focus stays.
  Edit->SetText("abc");
  Edit->SetSelStart(3);
  Edit->TypeText("d");  // longer than the limit, but the caret is past it
  EXPECT_TRUE(Edit->Focused());
  Edit->SetText("abcd");
  Edit->SetSelStart(2);
  // "abcd" with "e" typed at 2 gives "abecd", and the caret reaches 3, the limit, so the focus
  // moves to Other.
  Edit->TypeText("e");  // the caret reaches the limit in a text longer than it
  EXPECT_TRUE(Other->Focused());

  Edit->SetFocus();
  Edit->SetText("abcdefg");
  Edit->SetSelStart(0);
  Edit->KeyDown(VK_DELETE);  // six would remain: more than one beyond the limit
  // The delete is refused and the text is unchanged.
  EXPECT_EQ(Edit->Text(), "abcdefg");

  Edit->Color = clTeal;
  Edit->SetEnabled(false);
  // Init while disabled shows clSilver, and enabling restores the clTeal set before.
  Edit->Init();
  EXPECT_EQ(Edit->Color, clSilver);
  Edit->SetEnabled(true);
  EXPECT_EQ(Edit->Color, clTeal);

  Edit->SetCanUndo(false);
  EXPECT_FALSE(Edit->CanUndo());
  // Without undo the edit no longer asks for Escape.
  EXPECT_FALSE(Edit->WantsKey(VK_ESCAPE));
  EXPECT_EQ(Edit->Width, 150);  // nudged and back
}

TEST_F(LookupEditTextTest, TheLabelsFontTransparencyAndTheHeightReadFromAForm) {
  TFont big;
  big.Name = "DejaVu Serif";
  big.SetSize(14);
  Edit->SetLabelFont(&big);
  Edit->SetLabelTransparent(true);
  Edit->SetLabelCaption("Label");
  // The label takes LabelFont and LabelTransparent whether they are set before or after its
  // caption.
  EXPECT_EQ(Edit->EditLabel()->Font().Name, "DejaVu Serif");
  EXPECT_TRUE(Edit->EditLabel()->Transparent());
  Edit->SetLabelTransparent(false);
  EXPECT_FALSE(Edit->EditLabel()->Transparent());

  Edit->SetLoading(true);
  Edit->SetBounds(100, 100, 150, 33);
  Edit->SetBounds(100, 100, 150, 21);  // a later write during loading (a font, say)
  // When loading ends, the height from the last SetBounds is kept: 21 in this pass and 40 in the
  // next, not the 25 later written to Height.
  Edit->Loaded();
  EXPECT_EQ(Edit->Height, 21);
  Edit->SetLoading(true);
  Edit->SetBounds(100, 100, 150, 40);
  Edit->Height = 25;  // scaling or autosize during loading
  Edit->Loaded();
  EXPECT_EQ(Edit->Height, 40);
}

TEST(LookupEditVersion, ReadsOnePointZero) {
  auto edit = MakeComponent<TWexCloudLookupEdit>();
  EXPECT_EQ(edit->Version(), "1.0.0.0");
}

}  // namespace
}  // namespace nephora::test
