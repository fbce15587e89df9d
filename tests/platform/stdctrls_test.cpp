// The headless edit and label: typing, caret and selection moves, the clipboard messages, the
// formatting rectangle and the two position routines, focus, mouse and key order, the window
// style, painting, and the label's size, focus control and clicks.

#include "platform/ui/StdCtrls.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/drawing/Images.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Forms.h"

// Test controls (in a named namespace: GCC 12 takes the deletion of a component of an unnamed
// namespace's class, inlined whole, for a mismatched delete).
namespace nephora::stdctrls_test {

/// An edit that records its painting and may take Escape for itself.
class ProbeEdit : public TEdit {
 public:
  using TEdit::TEdit;
  std::vector<std::string> Log;
  bool TakeEscape = false;

 protected:
  bool WantSpecialKey(unsigned short Key, TShiftState Shift) override {
    return (TakeEscape && Key == VK_ESCAPE) || TEdit::WantSpecialKey(Key, Shift);
  }
  void WMKeyDown(TWMKey& Message) override {
    if (Message.CharCode == VK_ESCAPE) Log.push_back("escape");
    TEdit::WMKeyDown(Message);
  }
  void WMNCPaint(TCanvas& Canvas) override {
    Log.push_back("ncpaint");
    TEdit::WMNCPaint(Canvas);
  }
  void WMPaint(TCanvas& Canvas) override {
    TEdit::WMPaint(Canvas);
    Log.push_back("paint");
    Canvas.Brush.Style = bsSolid;
    Canvas.Brush.Color = clLime;
    Canvas.FillRect({Width - 3, Height - 3, Width, Height});
  }
};

}  // namespace nephora::stdctrls_test

namespace nephora::test {
namespace {

using stdctrls_test::ProbeEdit;

class EditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Clipboard()->Clear();
    Form = MakeComponent<TForm>();
    Form->SetBounds(0, 0, 400, 200);
    Edit = CreateComponent<ProbeEdit>(Form.get());
    Edit->SetParent(Form.get());
    Edit->SetBounds(10, 10, 150, 21);
    Edit->SetName("Edit");
    Other = CreateComponent<TEdit>(Form.get());
    Other->SetParent(Form.get());
    Other->SetBounds(10, 40, 150, 21);
    Other->SetName("Other");
    Form->Show();
  }
  void TearDown() override { Clipboard()->Clear(); }

  /// Text, then "|" at the caret and "[...]" around the selection.
  std::string State() const {
    std::string text = Edit->Text();
    const int a = Edit->SelStart(), b = Edit->SelStart() + Edit->SelLength();
    if (a == b) return text.insert(a, "|");
    text.insert(b, "]");
    text.insert(a, "[");
    return text;
  }

  std::vector<std::string> Heard;
  std::unique_ptr<TForm> Form;
  ProbeEdit* Edit = nullptr;
  TEdit* Other = nullptr;
};

TEST_F(EditTest, TypingInsertsAtTheCaretAndMarksTheTextModified) {
  int changes = 0;
  Edit->OnChange = [&](TObject*) { ++changes; };
  Edit->TypeText("helo");
  EXPECT_EQ(State(), "helo|");
  EXPECT_TRUE(Edit->Modified());
  EXPECT_EQ(changes, 4);

  Edit->KeyDown(VK_LEFT);
  Edit->KeyPress(U'l');
  EXPECT_EQ(State(), "hell|o");
  Edit->KeyPress(U'\b');
  Edit->KeyPress(U'\b');
  EXPECT_EQ(State(), "he|o");

  // Writing the text clears the flag and puts the caret at the start.
  Edit->SetText("abc");
  EXPECT_FALSE(Edit->Modified());
  EXPECT_EQ(State(), "|abc");
  changes = 0;
  Edit->SetText("abc");
  EXPECT_EQ(changes, 0);

  // A key-press handler may drop or replace the character.
  Edit->OnKeyPress = [](TObject*, char32_t& Key) { Key = Key == U'x' ? 0 : U'Y'; };
  Edit->TypeText("xq");
  EXPECT_EQ(State(), "Y|abc");
}

TEST_F(EditTest, TypingRespectsTheEditsSettings) {
  struct Case {
    const char* Name;
    std::function<void(TEdit&)> Setup;
    const char* Typed;
    const char* Expected;
  } const cases[] = {
      {"MaxLength", [](TEdit& e) { e.MaxLength = 3; }, "abcd", "xab"},
      {"ReadOnly", [](TEdit& e) { e.ReadOnly = true; }, "abc", "x"},
      {"upper case", [](TEdit& e) { e.SetCharCase(ecUpperCase); }, "a\xC3\xA9", "XA\xC3\x89"},
      {"lower case", [](TEdit& e) { e.SetCharCase(ecLowerCase); }, "AB", "xab"},
      {"line breaks and tabs", [](TEdit&) {}, "a\r\n\tb", "xab"},
      {"a character beyond the basic plane", [](TEdit&) {}, "\xF0\x9F\x98\x80",
       "x\xF0\x9F\x98\x80"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto edit = MakeComponent<TEdit>();
    edit->SetText("x");
    edit->SetSelStart(1);
    c.Setup(*edit);
    edit->TypeText(c.Typed);
    EXPECT_EQ(edit->Text(), c.Expected);
  }

  // A surrogate pair counts two units and goes as a whole.
  auto edit = MakeComponent<TEdit>();
  edit->TypeText("a\xF0\x9F\x98\x80");
  EXPECT_EQ(edit->GetTextLen(), 3);
  edit->KeyDown(VK_LEFT);
  EXPECT_EQ(edit->SelStart(), 1);
  edit->SetSelStart(2);  // inside the pair: held to its start
  EXPECT_EQ(edit->SelStart(), 1);
  edit->SetSelStart(3);
  edit->KeyPress(U'\b');
  EXPECT_EQ(edit->Text(), "a");
}

TEST_F(EditTest, KeysMoveTheCaretAndShiftExtendsTheSelection) {
  struct Case {
    const char* Name;
    int Start;
    int Length;
    unsigned short Key;
    TShiftState Shift;
    const char* Expected;
  } const cases[] = {
      {"Left", 3, 0, VK_LEFT, {}, "ab|cdef"},
      {"Left at the start", 0, 0, VK_LEFT, {}, "|abcdef"},
      {"Right", 3, 0, VK_RIGHT, {}, "abcd|ef"},
      {"Up moves as Left", 3, 0, VK_UP, {}, "ab|cdef"},
      {"Down moves as Right", 3, 0, VK_DOWN, {}, "abcd|ef"},
      {"Home", 3, 0, VK_HOME, {}, "|abcdef"},
      {"End", 3, 0, VK_END, {}, "abcdef|"},
      {"Shift+Home", 3, 0, VK_HOME, {ssShift}, "[abc]def"},
      {"Shift+End", 3, 0, VK_END, {ssShift}, "abc[def]"},
      {"Shift+Right twice from a selection", 1, 1, VK_RIGHT, {ssShift}, "a[bc]def"},
      {"Left collapses a selection", 1, 3, VK_LEFT, {}, "a|bcdef"},
      {"Right collapses a selection", 1, 3, VK_RIGHT, {}, "abcd|ef"},
      {"Delete", 3, 0, VK_DELETE, {}, "abc|ef"},
      {"Delete a selection", 1, 3, VK_DELETE, {}, "a|ef"},
      {"Delete at the end", 6, 0, VK_DELETE, {}, "abcdef|"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Edit->SetText("abcdef");
    Edit->SetSelStart(c.Start);
    Edit->SetSelLength(c.Length);
    Edit->KeyDown(c.Key, c.Shift);
    EXPECT_EQ(State(), c.Expected);
  }

  // The caret stays at the end it was moved to: Shift+Left after Shift+Right shrinks.
  Edit->SetText("abcdef");
  Edit->SetSelStart(2);
  Edit->KeyDown(VK_RIGHT, {ssShift});
  Edit->KeyDown(VK_RIGHT, {ssShift});
  Edit->KeyDown(VK_LEFT, {ssShift});
  EXPECT_EQ(State(), "ab[c]def");
  EXPECT_EQ(Edit->CaretPos(), 3);
  EXPECT_TRUE(KeyboardShiftState().Empty());
}

TEST_F(EditTest, CopyCutAndPasteGoThroughTheClipboard) {
  Edit->SetText("hello world");
  Edit->SetSel(0, 5);
  Edit->KeyPress(3);  // Ctrl+C
  EXPECT_EQ(Clipboard()->AsText(), "hello");
  EXPECT_FALSE(Edit->Modified());

  Edit->SetSel(5, 11);
  Edit->CutToClipboard();
  EXPECT_EQ(Clipboard()->AsText(), " world");
  EXPECT_EQ(State(), "hello|");
  EXPECT_TRUE(Edit->Modified());

  Edit->SetSel(0, 0);
  Edit->KeyPress(22);  // Ctrl+V
  EXPECT_EQ(State(), " world|hello");

  // A single-line edit takes a pasted text up to its first line break, of either kind.
  for (const char* text : {"one\r\ntwo", "one\ntwo", "one\rtwo"}) {
    Edit->SetText("");
    Clipboard()->SetAsText(text);
    Edit->PasteFromClipboard();
    EXPECT_EQ(Edit->Text(), "one");
  }

  // Pasting fills up to MaxLength.
  Edit->SetText("ab");
  Edit->SetSelStart(2);
  Edit->MaxLength = 4;
  Clipboard()->SetAsText("xyz");
  Edit->KeyPress(22);
  EXPECT_EQ(State(), "abxy|");
}

TEST_F(EditTest, PasswordsAreNotCopiedAndReadOnlyTextIsNotChanged) {
  Clipboard()->SetAsText("clip");
  Edit->SetText("secret");
  Edit->SelectAll();
  Edit->PasswordChar = U'*';
  Edit->CopyToClipboard();
  Edit->CutToClipboard();
  EXPECT_EQ(Clipboard()->AsText(), "clip");
  EXPECT_EQ(Edit->Text(), "secret");

  Edit->PasswordChar = 0;
  Edit->ReadOnly = true;
  Edit->CutToClipboard();
  EXPECT_EQ(Edit->Text(), "secret");
  Clipboard()->SetAsText("clip");
  Edit->PasteFromClipboard();
  Edit->KeyDown(VK_DELETE);
  Edit->KeyPress(U'\b');
  EXPECT_EQ(Edit->Text(), "secret");
  Edit->CopyToClipboard();
  EXPECT_EQ(Clipboard()->AsText(), "secret");
}

TEST_F(EditTest, TheTwoPositionRoutinesAgreeInsideTheFormattingRectangle) {
  Edit->SetText("Wide iii WWW");
  const int n = Edit->GetTextLen();
  int previous = -1;
  for (int i = 0; i <= n; ++i) {
    const TPoint p = Edit->PosFromChar(i);
    EXPECT_GT(p.X, previous) << i;
    EXPECT_EQ(p.Y, 0);
    EXPECT_EQ(Edit->CharFromPos(p), i) << i;
    previous = p.X;
  }
  EXPECT_EQ(Edit->PosFromChar(0), (TPoint{0, 0}));
  EXPECT_EQ(Edit->PosFromChar(n + 1), (TPoint{-1, -1}));
  EXPECT_EQ(Edit->CharFromPos({-50, 3}), 0);
  EXPECT_EQ(Edit->CharFromPos({5000, 3}), n);
  // Wide letters take more room than narrow ones.
  EXPECT_GT(Edit->PosFromChar(12).X - Edit->PosFromChar(9).X,
            Edit->PosFromChar(8).X - Edit->PosFromChar(5).X);

  // The rectangle can be set once the window exists; the positions follow it.
  const TPoint before = Edit->PosFromChar(3);
  Edit->SetRect({20, 4, 140, 18});
  EXPECT_EQ(Edit->GetRect(), (TRect{0, 0, 150, 21}));  // no window yet
  Edit->HandleNeeded();
  EXPECT_NE(Edit->WindowParams().Style & ES_MULTILINE, 0u);
  Edit->SetRect({20, 4, 140, 18});
  EXPECT_EQ(Edit->GetRect(), (TRect{20, 4, 140, 18}));
  EXPECT_EQ(Edit->PosFromChar(3), (TPoint{before.X + 20, 4}));
  EXPECT_EQ(Edit->CharFromPos({before.X + 20, 10}), 3);

  // A new size, or a new window, resets it.
  Edit->SetBounds(10, 10, 160, 21);
  EXPECT_EQ(Edit->GetRect(), (TRect{0, 0, 160, 21}));
  Edit->SetRect({20, 4, 140, 18});
  Edit->RecreateWnd();
  EXPECT_EQ(Edit->GetRect(), (TRect{0, 0, 160, 21}));

  // A password is measured as its mask characters: every character as wide as another.
  Edit->PasswordChar = U'*';
  Edit->SetText("Wi");
  EXPECT_EQ(Edit->PosFromChar(2).X, 2 * Edit->PosFromChar(1).X);
}

TEST_F(EditTest, FocusAndMouseEventsComeInOrder) {
  std::vector<std::string>& log = Heard;  // outlives the edits, whose exit fires when freed
  const auto record = [&](TCustomEdit* e) {
    const std::string name = e->Name();
    e->OnEnter = [&log, name](TObject*) { log.push_back(name + " enter"); };
    e->OnExit = [&log, name](TObject*) { log.push_back(name + " exit"); };
    e->OnMouseEnter = [&log, name](TObject*) { log.push_back(name + " mouse enter"); };
    e->OnMouseLeave = [&log, name](TObject*) { log.push_back(name + " mouse leave"); };
    e->OnMouseDown = [&log, name](TObject*, TMouseButton, TShiftState, int, int) {
      log.push_back(name + " down");
    };
    e->OnMouseUp = [&log, name](TObject*, TMouseButton, TShiftState, int, int) {
      log.push_back(name + " up");
    };
    e->OnClick = [&log, name](TObject*) { log.push_back(name + " click"); };
    e->OnKeyDown = [&log, name](TObject*, unsigned short& Key, TShiftState) {
      log.push_back(name + " key " + std::to_string(Key));
    };
  };
  record(Edit);
  record(Other);
  Edit->SetText("hello world");
  Other->SetText("other");
  Other->SetFocus();
  log.clear();

  // A press takes the focus and places the caret; AutoSelect does not select then.
  Edit->MouseEnter();
  Edit->MouseEnter();  // already inside: nothing
  const TPoint at = Edit->PosFromChar(2);
  Edit->MouseButtonDown(mbLeft, at.X, 5);
  Edit->MouseMoveTo(Edit->PosFromChar(5).X, 5);
  Edit->MouseButtonUp(mbLeft, Edit->PosFromChar(5).X, 5);
  Edit->MouseLeave();
  EXPECT_EQ(State(), "he[llo] world");

  // Tab goes to the form, which moves the focus on; AutoSelect selects all there.
  Edit->KeyDown(VK_TAB);
  EXPECT_TRUE(Other->Focused());
  EXPECT_EQ(Other->SelLength(), 5);
  Other->KeyDown(VK_TAB, {ssShift});
  EXPECT_TRUE(Edit->Focused());

  EXPECT_EQ(log, (std::vector<std::string>{"Edit mouse enter", "Other exit", "Edit enter",
                                           "Edit down", "Edit click", "Edit up", "Edit mouse leave",
                                           "Edit key 9", "Edit exit", "Other enter", "Other key 9",
                                           "Other exit", "Edit enter"}));

  // A double click selects the word under the pointer; Shift+press extends.
  Edit->MouseDoubleClick(Edit->PosFromChar(8).X, 5);
  EXPECT_EQ(State(), "hello [world]");
  Edit->SetSelStart(1);
  Edit->MouseButtonDown(mbLeft, Edit->PosFromChar(4).X, 5, {ssShift});
  Edit->MouseButtonUp(mbLeft, Edit->PosFromChar(4).X, 5, {ssShift});
  EXPECT_EQ(State(), "h[ell]o world");
}

TEST_F(EditTest, EscapeReachesTheEditOnlyWhenItWantsIt) {
  Edit->SetFocus();
  EXPECT_FALSE(Edit->WantsKey(VK_ESCAPE));
  Edit->KeyDown(VK_ESCAPE);
  EXPECT_TRUE(Edit->Log.empty());
  Edit->TakeEscape = true;
  EXPECT_TRUE(Edit->WantsKey(VK_ESCAPE));
  Edit->KeyDown(VK_ESCAPE);
  EXPECT_EQ(Edit->Log, (std::vector<std::string>{"escape"}));

  // OnKeyDown runs first and may swallow the key.
  Edit->Log.clear();
  Edit->OnKeyDown = [](TObject*, unsigned short& Key, TShiftState) { Key = 0; };
  Edit->KeyDown(VK_ESCAPE);
  Edit->KeyDown(VK_TAB);
  EXPECT_TRUE(Edit->Log.empty());
  EXPECT_TRUE(Edit->Focused());
}

TEST_F(EditTest, StylePropertiesRecreateTheWindowAndKeepTheText) {
  Edit->SetText("Mixed");
  Edit->SetSel(1, 3);
  Edit->HandleNeeded();
  EXPECT_EQ(Edit->WindowParams().ExStyle & WS_EX_CLIENTEDGE, WS_EX_CLIENTEDGE);

  Edit->SetCtl3D(false);
  EXPECT_EQ(Edit->WindowParams().Style & WS_BORDER, WS_BORDER);
  Edit->SetBorderStyle(bsNone);
  EXPECT_EQ(Edit->WindowParams().Style & WS_BORDER, 0u);
  Edit->SetHideSelection(false);
  EXPECT_NE(Edit->WindowParams().Style & ES_NOHIDESEL, 0u);
  Edit->SetCharCase(ecUpperCase);
  EXPECT_NE(Edit->WindowParams().Style & ES_UPPERCASE, 0u);
  EXPECT_EQ(Edit->Text(), "MIXED");
  EXPECT_EQ(State(), "M[IX]ED");
}

TEST_F(EditTest, PaintingDrawsTheFrameThenTheTextThenTheDescendantsDrawing) {
  Edit->SetText("WWWW");
  TCanvas canvas(150, 21);
  Edit->HandleNeeded();
  Edit->SetRect({40, 2, 150, 21});
  Edit->PaintTo(canvas, 0, 0);
  EXPECT_EQ(Edit->Log, (std::vector<std::string>{"ncpaint", "paint"}));
  EXPECT_EQ(canvas.Pixels(0, 0), ColorToRGB(clBtnShadow));  // the frame
  EXPECT_EQ(canvas.Pixels(20, 10), ColorToRGB(clWindow));   // left of the rectangle
  EXPECT_EQ(canvas.Pixels(149, 20), ColorToRGB(clLime));    // the descendant's drawing
  bool text = false;
  for (int x = 40; x < Edit->PosFromChar(4).X && !text; ++x)
    for (int y = 2; y < 18 && !text; ++y) text = canvas.Pixels(x, y) != ColorToRGB(clWindow);
  EXPECT_TRUE(text);
}

// ---- Label ----------------------------------------------------------------------------

TEST(Label, TakesTheSizeOfItsCaptionWithoutPrefixProcessing) {
  auto label = MakeComponent<TLabel>();
  label->SetCaption("x");
  const int narrow = label->Width;
  label->SetCaption("&x");
  EXPECT_GT(label->Width, narrow);  // "&" is a character, not an accelerator mark
  EXPECT_EQ(label->Width, label->TextExtent().cx);
  EXPECT_EQ(label->Height, label->TextExtent().cy);

  const int smallHeight = label->Height;
  label->Font().SetSize(20);
  label->FontChanged();
  EXPECT_GT(label->Height, smallHeight);
  EXPECT_EQ(label->Height, label->TextExtent().cy);

  const int width = label->Width;
  label->SetAutoSize(false);
  label->SetCaption("a much longer caption");
  EXPECT_EQ(label->Width, width);
}

TEST(Label, ForgetsAFreedFocusControlAndForwardsClicks) {
  auto form = MakeComponent<TForm>();
  auto* edit = CreateComponent<TEdit>(form.get());
  auto* label = CreateComponent<TLabel>(form.get());
  label->SetParent(form.get());
  label->SetCaption("Name");
  label->SetFocusControl(edit);
  EXPECT_EQ(label->FocusControl(), edit);
  delete edit;
  EXPECT_EQ(label->FocusControl(), nullptr);

  std::vector<std::string> log;
  label->OnClick = [&](TObject* Sender) { log.push_back(Sender == label ? "click" : "?"); };
  label->OnDblClick = [&](TObject*) { log.push_back("double"); };
  label->MouseButtonDown(mbLeft, 1, 1);
  label->MouseButtonUp(mbLeft, 1, 1);
  label->MouseDoubleClick(1, 1);
  EXPECT_EQ(log, (std::vector<std::string>{"click", "double"}));
}

TEST(Label, PaintsItsBackgroundUnlessTransparent) {
  auto form = MakeComponent<TForm>();
  form->SetBounds(0, 0, 100, 40);
  form->Color = clYellow;
  auto* label = CreateComponent<TLabel>(form.get());
  label->SetParent(form.get());
  label->SetCaption("i");
  label->Color = clAqua;
  const int right = label->Width - 1;  // a pixel right of the narrow letter
  TCanvas canvas(100, 40);
  form->PaintTo(canvas, 0, 0);
  EXPECT_EQ(canvas.Pixels(right, 1), ColorToRGB(clAqua));
  label->SetTransparent(true);
  form->PaintTo(canvas, 0, 0);
  EXPECT_EQ(canvas.Pixels(right, 1), ColorToRGB(clYellow));
}

}  // namespace
}  // namespace nephora::test
