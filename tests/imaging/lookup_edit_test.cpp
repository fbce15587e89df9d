// The lookup edit's drop-down: when the provider is asked, which values match, the list's
// order, size and place, the keys and mouse in the edit and in the list, selecting, and
// everything that hides the drop-down; the settings object.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/storage/CloudStorage.h"
#include "imaging/CloudLookupEdit.h"
#include "platform/objects/Rtti.h"
#include "platform/objects/StringList.h"
#include "platform/objects/TypInfo.h"
#include "platform/ui/Forms.h"

// Test components (in a named namespace: GCC 12 takes the deletion of a component of an
// unnamed namespace's class, inlined whole, for a mismatched delete).
namespace nephora::lookup_edit_test {

/// A provider that answers from a fixed list the values that start with the text, and
/// records every call.
class ListProvider : public TCloudLookupProvider {
 public:
  using TCloudLookupProvider::TCloudLookupProvider;
  std::vector<std::string> Known;
  std::vector<std::string> Asked;
  // Matches by a case-sensitive prefix: compare(0, AText.size(), AText) is zero only when v starts
  // with AText, and an empty AText matches every value. Matches are added in the order of Known,
  // so "Pa" against {"Paris", "Parma", "Prague"} gives "Paris" and "Parma". Asked gets one entry
  // per call, which lets the tests count calls and see the text passed each time.
  void Lookup(const std::string& AText, TStrings* Values) override {
    Asked.push_back(AText);
    EXPECT_EQ(Values->Count(), 0);  // the edit clears them first
    for (const std::string& v : Known)
      if (v.compare(0, AText.size(), AText) == 0) Values->Add(v);
  }
};

}  // namespace nephora::lookup_edit_test

namespace nephora::test {
namespace {

using lookup_edit_test::ListProvider;

// Each test starts on a shown form with the lookup edit at (10, 20), 150 x 21, already focused,
// and a plain edit below it whose only job is to take the focus away.
class LookupEditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Form = MakeComponent<TForm>();
    Form->SetBounds(100, 50, 400, 200);
    Edit = CreateComponent<TWexCloudLookupEdit>(Form.get());
    Edit->SetParent(Form.get());
    Edit->SetBounds(10, 20, 150, 21);
    // The settings start disabled (DefaultsNumCharsAndAssign expects Enabled false), so no
    // drop-down appears in any test unless it is enabled here.
    Edit->Lookup()->Enabled = true;
    Other = CreateComponent<TEdit>(Form.get());
    Other->SetParent(Form.get());
    Other->SetBounds(10, 60, 150, 21);
    Form->Show();
    Edit->SetFocus();
  }

  // Fills the edit's own Values list, which supplies the rows when no provider is set; with a
  // provider set, its answer replaces these values, as the "stale" entry in the provider test
  // shows.
  void UseValues(const std::vector<std::string>& Values) {
    for (const std::string& v : Values) Edit->Lookup()->Values()->Add(v);
  }
  // Copies the list box's items in display order, which is the sorted order, so tests compare
  // against what the user sees.
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    TStringList* items = Edit->LookupListBox()->Items();
    for (int i = 0; i < items->Count(); ++i) rows.push_back(items->Strings(i));
    return rows;
  }
  // Highlight is the list box's ItemIndex; DropDown is the drop-down window's bounds, in the
  // screen coordinates that the placement checks use.
  int Highlight() const { return Edit->LookupListBox()->ItemIndex(); }
  TRect DropDown() const { return Edit->LookupWindow()->BoundsRect(); }
  /// Ten values "v0" to "v9", all shown for "v".
  void ShowTenRows() {
    std::vector<std::string> values;
    for (int i = 0; i < 10; ++i) values.push_back("v" + std::to_string(i));
    UseValues(values);
    // One character is enough here; the default NumChars is 2.
    Edit->Lookup()->SetNumChars(1);
    Edit->TypeText("v");
    // A failing ASSERT in this void helper returns only from the helper, and the calling test then
    // goes on running.
    ASSERT_TRUE(Edit->LookupVisible());
  }

  std::unique_ptr<TForm> Form;
  TWexCloudLookupEdit* Edit = nullptr;
  TEdit* Other = nullptr;
};

TEST_F(LookupEditTest, TheProviderIsAskedFromTheSecondCharacterOn) {
  auto* provider = CreateComponent<ListProvider>(Form.get());
  provider->Known = {"Paris", "Parma", "Prague"};
  Edit->Lookup()->SetProvider(provider);
  Edit->Lookup()->Values()->Add("stale");

  // With the default NumChars of 2, a single character is too short: the provider is not asked and
  // nothing is shown.
  Edit->TypeText("P");
  EXPECT_TRUE(provider->Asked.empty());
  EXPECT_FALSE(Edit->LookupVisible());
  Edit->TypeText("a");
  // One call, with "Pa". The "stale" application value is not listed because the provider's answer
  // is used in its place.
  EXPECT_EQ(provider->Asked, (std::vector<std::string>{"Pa"}));
  EXPECT_TRUE(Edit->LookupVisible());
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Paris", "Parma"}));
  EXPECT_TRUE(Edit->Focused());  // shown without taking the focus

  // Every character asks again, without caching; Backspace too.
  Edit->TypeText("r");
  // Backspace takes the text back from "Par" to "Pa", and the provider is asked again with the
  // same text it was already asked.
  Edit->KeyPress(U'\b');
  EXPECT_EQ(provider->Asked, (std::vector<std::string>{"Pa", "Par", "Pa"}));

  // A provider that finds nothing hides a drop-down that was showing.
  Edit->TypeText("x");
  // The text is now "Pax", which matches no Known value, so the list is empty and the drop-down
  // that was showing is hidden.
  EXPECT_FALSE(Edit->LookupVisible());

  // Freeing the provider clears the setting.
  delete provider;
  EXPECT_EQ(Edit->Lookup()->Provider(), nullptr);
  // The text becomes "Paxy", which "stale" does not match either.
  Edit->TypeText("y");  // the application's values, which no longer match
  EXPECT_FALSE(Edit->LookupVisible());
}

TEST_F(LookupEditTest, TheApplicationsValuesMatchInAnyLetterCaseAndAreSorted) {
  // The list mixes letter cases and includes a value with non-ASCII UTF-8 bytes, so that prefix
  // matching is tested beyond ASCII.
  UseValues({"Zebra", "banana", "\xC3\x89t\xC3\xA9", "BANJO", "Abba", "Bandit"});
  struct Case {
    const char* Name;
    bool FullText;
    const char* Typed;
    std::vector<std::string> Rows;
  } const cases[] = {
      {"prefix", false, "bAn", {"banana", "Bandit", "BANJO"}},
      {"prefix beyond ASCII", false, "\xC3\xA9T", {"\xC3\x89t\xC3\xA9"}},
      {"anywhere", true, "BB", {"Abba"}},
      {"anywhere, several", true, "an", {"banana", "Bandit", "BANJO"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Edit->FullTextSearch = c.FullText;
    // The text is cleared before each case so that TypeText starts from empty instead of appending
    // to the previous case's text.
    Edit->SetText("");
    Edit->TypeText(c.Typed);
    EXPECT_EQ(Rows(), c.Rows);
    EXPECT_TRUE(Edit->LookupVisible());
  }

  // Rows keep the index of the value they came from: selecting reports it.
  Edit->FullTextSearch = false;
  Edit->SetText("");
  Edit->TypeText("ba");
  std::vector<int> indexes;
  Edit->OnLookupIndexSelect = [&](TObject*, int Index, std::string&) { indexes.push_back(Index); };
  // The reported index is the value's position in Values (Zebra 0, banana 1, the non-ASCII value
  // 2, BANJO 3, Abba 4, Bandit 5). Sorted rows 0, 1 and 2 are banana, Bandit and BANJO, so they
  // report 1, 5 and 3.
  for (int row = 0; row < 3; ++row) {
    // Each pass retypes the text because Enter selects the value, replaces the text and hides the
    // drop-down.
    Edit->SetText("");
    Edit->TypeText("ba");
    Edit->LookupListBox()->SetItemIndex(row);
    Edit->KeyDown(VK_RETURN);
  }
  EXPECT_EQ(indexes, (std::vector<int>{1, 5, 3}));  // banana, Bandit, BANJO
}

TEST_F(LookupEditTest, TheFirstRowIsHighlightedBeforeSortingAndTheListIsSizedToItsRows) {
  UseValues({"ab3", "ab1", "ab5", "ab2", "ab4", "xy"});
  Edit->TypeText("ab");
  EXPECT_EQ(Rows(), (std::vector<std::string>{"ab1", "ab2", "ab3", "ab4", "ab5"}));
  // After sorting, row 0 is "ab1", the lowest value, and not "ab3", the first value added.
  EXPECT_EQ(Highlight(), 0);

  // Five rows with DisplayCount 4: four rows tall, and room for the scroll bar's arrow.
  EXPECT_EQ(DropDown().Height(), 52);
  // The width is the wider of 50 and the widest row, plus 8, plus the scroll bar's width when
  // there are more rows than DisplayCount. Here there are five rows against four, so the scroll
  // bar is counted; "xy" and "xyz" further down give 50 + 8 = 58.
  EXPECT_EQ(DropDown().Width(), 50 + 8 + GetSystemMetricsForDpi(SM_CXHSCROLL, 96));
  // The list's font is fixed at Arial 8, independent of the edit's own font.
  EXPECT_EQ(Edit->LookupListBox()->Font().Name, "Arial");
  EXPECT_EQ(Edit->LookupListBox()->Font().Size(), 8);

  // Under the edit's text, in screen coordinates.
  const TPoint origin = Edit->ClientOrigin();
  // Left is the x of the edit's first character plus 8. Top is the edit's bottom minus 4, so the
  // drop-down overlaps the edit's last 4 pixels.
  EXPECT_EQ(DropDown().Left, origin.X + Edit->PosFromChar(0).X + 8);
  EXPECT_EQ(DropDown().Top, origin.Y + Edit->Height - 4);
  // 110 = 100 + 10 and 70 = 50 + 20: the form's position plus the edit's offset inside it.
  EXPECT_EQ(origin, (TPoint{110, 70}));
  EXPECT_TRUE(Edit->LookupWindow()->TopMost());
  EXPECT_EQ(Edit->LookupWindow()->OwnerWindow, Edit);

  // Two rows: no scroll bar; a long row widens the list.
  Edit->Lookup()->Values()->Clear();
  const std::string wide = "xy a value much wider than fifty pixels";
  UseValues({"xy", wide});
  Edit->SetText("");
  Edit->TypeText("xy");
  // The two heights agree with 12-pixel rows plus 4: 2 * 12 + 4 = 28 here, and 4 * 12 + 4 = 52
  // above.
  EXPECT_EQ(DropDown().Height(), 28);
  EXPECT_EQ(DropDown().Width(),
            internal::MeasureTextExtent(Edit->LookupListBox()->Font(), wide).cx + 8);
  Edit->Lookup()->Values()->Clear();
  UseValues({"xy", "xyz"});
  Edit->SetText("");
  Edit->TypeText("xy");
  EXPECT_EQ(DropDown().Width(), 58);
}

TEST_F(LookupEditTest, KeysMoveTheHighlightWhileTheCaretStays) {
  ShowTenRows();
  struct Case {
    const char* Name;
    int From;
    unsigned short Key;
    int To;
  } const cases[] = {
      {"Home", 6, VK_HOME, 0},      {"End", 2, VK_END, 9},
      {"Page Down", 0, VK_NEXT, 4}, {"Page Down near the end", 8, VK_NEXT, 9},
      {"Page Up", 9, VK_PRIOR, 5},  {"Page Up near the start", 4, VK_PRIOR, 0},
      {"Up", 5, VK_UP, 4},          {"Up on the first row", 0, VK_UP, 0},
      {"Down", 5, VK_DOWN, 6},      {"Down on the last row", 9, VK_DOWN, 9},
  };
  // OnKeyDown records every key that reaches the edit's own handler; any key the drop-down keeps
  // never arrives there.
  std::vector<unsigned short> heard;
  Edit->OnKeyDown = [&](TObject*, unsigned short& Key, TShiftState) { heard.push_back(Key); };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Setting the highlight directly before each key keeps the cases independent of one another.
    // Page Down and Page Up move by DisplayCount (4) and stop at the ends: 8 goes to 9 and 4 goes
    // to 0. Up and Down do not wrap around.
    Edit->LookupListBox()->SetItemIndex(c.From);
    Edit->KeyDown(c.Key);
    EXPECT_EQ(Highlight(), c.To);
    // The caret stays after the typed "v" (position 1), so these keys never reach the text.
    EXPECT_EQ(Edit->CaretPos(), 1);
    EXPECT_EQ(Edit->Text(), "v");
    EXPECT_TRUE(Edit->LookupVisible());
  }
  EXPECT_TRUE(heard.empty());  // the drop-down consumed them
}

TEST_F(LookupEditTest, SelectingFiresBothEventsAndPutsTheValueSelected) {
  UseValues({"Berlin", "Bern", "Bergen"});
  std::vector<std::string> log;
  // Sender is checked so that a wrong sender shows up in the log as a trailing " ?".
  Edit->OnLookupSelect = [&](TObject* Sender, std::string& Value) {
    log.push_back("select " + Value + (Sender == Edit ? "" : " ?"));
  };
  Edit->OnLookupIndexSelect = [&](TObject*, int Index, std::string& Value) {
    log.push_back("index " + std::to_string(Index) + " " + Value);
    // Appending to Value shows that whatever the index handler leaves in Value becomes the edit's
    // text.
    Value += "!";
  };
  Edit->TypeText("Ber");
  // The sorted rows are Bergen, Berlin, Bern, so Down moves from row 0 to Berlin. Berlin was the
  // first value added, which is why the index reported is 0 while the row is 1.
  Edit->KeyDown(VK_DOWN);
  Edit->KeyDown(VK_RETURN);
  EXPECT_EQ(log, (std::vector<std::string>{"select Berlin", "index 0 Berlin"}));
  EXPECT_EQ(Edit->Text(), "Berlin!");
  // All of "Berlin!" (7 characters) is selected after choosing, and Modified stays false.
  EXPECT_EQ(Edit->SelLength(), 7);
  EXPECT_FALSE(Edit->Modified());
  EXPECT_FALSE(Edit->LookupVisible());
  EXPECT_TRUE(Edit->Focused());
}

TEST_F(LookupEditTest, TheListSelectsOnEnterOnTabWhenAskedAndOnAMouseRelease) {
  UseValues({"alpha", "alps", "altitude"});
  struct Case {
    const char* Name;
    bool AcceptOnTab;
    std::function<void(TListBox&)> Act;
    const char* Text;
  } const cases[] = {
      {"Enter", false, [](TListBox& l) { l.KeyPress(U'\r'); }, "alps"},
      {"Tab", true,
       [](TListBox& l) {
         l.KeyDown(VK_TAB);
         l.KeyPress(U'\t');
       },
       "alps"},
      {"Tab, not accepted", false,
       [](TListBox& l) {
         l.KeyDown(VK_TAB);
         l.KeyPress(U'\t');
       },
       "al"},
      {"mouse release", false,
       [](TListBox& l) {
         // y = 12 + 3 falls inside the second row if rows are 12 pixels tall, as the heights
         // measured in the earlier test suggest; that row is "alps".
         l.MouseButtonDown(mbLeft, 5, 12 + 3);
         l.MouseButtonUp(mbLeft, 5, 12 + 3);
       },
       "alps"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // The edit is focused again for each case because the previous case's activation moved the
    // focus into the list.
    Edit->SetFocus();
    Edit->Lookup()->AcceptOnTab = c.AcceptOnTab;
    Edit->SetText("");
    Edit->TypeText("al");
    TListBoxTab& list = *Edit->LookupListBox();
    // The list's HandleTab mirrors AcceptOnTab. When it is false, Tab leaves the typed "al" as it
    // was.
    EXPECT_EQ(list.HandleTab, c.AcceptOnTab);
    // The sorted rows are alpha, alps, altitude, so row 1 is "alps".
    list.SetItemIndex(1);
    // Activating the drop-down gives its list the focus; the drop-down stays.
    Edit->LookupWindow()->Activate();
    ASSERT_TRUE(list.Focused());
    EXPECT_TRUE(Edit->LookupVisible());
    c.Act(list);
    EXPECT_EQ(Edit->Text(), c.Text);
  }
}

TEST_F(LookupEditTest, ManyThingsHideTheDropDown) {
  UseValues({"one", "once", "only"});
  struct Case {
    const char* Name;
    std::function<void()> Act;
  } const cases[] = {
      {"a short text", [&] { Edit->KeyPress(U'\b'); }},
      {"no match", [&] { Edit->TypeText("x"); }},
      {"Escape", [&] { Edit->KeyDown(VK_ESCAPE); }},
      {"Alt", [&] { Edit->KeyDown(VK_MENU); }},
      {"cancel mode", [&] { Edit->LookupWindow()->CancelMode(); }},
      {"deactivation", [&] { Edit->LookupWindow()->Deactivate(); }},
      {"focus loss", [&] { Other->SetFocus(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // The edit is refocused and the text retyped for each case because the previous case hid the
    // drop-down and, in one case, moved the focus away.
    Edit->SetFocus();
    Edit->SetText("");
    Edit->TypeText("on");
    ASSERT_TRUE(Edit->LookupVisible());
    c.Act();
    EXPECT_FALSE(Edit->LookupVisible());
  }
  // Escape hides without selecting; the typed text stays.
  Edit->SetFocus();
  Edit->SetText("");
  Edit->TypeText("on");
  Edit->KeyDown(VK_ESCAPE);
  EXPECT_EQ(Edit->Text(), "on");
}

TEST_F(LookupEditTest, NothingIsLookedUpWhileDisabled) {
  auto* provider = CreateComponent<ListProvider>(Form.get());
  provider->Known = {"abc"};
  Edit->Lookup()->SetProvider(provider);
  Edit->Lookup()->Enabled = false;
  // Even three characters, above NumChars, neither ask the provider nor show anything while
  // Enabled is false.
  Edit->TypeText("abc");
  EXPECT_TRUE(provider->Asked.empty());
  EXPECT_FALSE(Edit->LookupVisible());
}

TEST(LookupSettings, DefaultsNumCharsAndAssign) {
  auto edit = MakeComponent<TWexCloudLookupEdit>();
  TLookupSettings& settings = *edit->Lookup();
  EXPECT_EQ(settings.DisplayCount, 4);
  EXPECT_EQ(settings.Color, clWindow);
  EXPECT_FALSE(settings.Enabled);
  EXPECT_EQ(settings.NumChars(), 2);
  EXPECT_FALSE(settings.AcceptOnTab);
  settings.SetNumChars(0);
  // Zero and negative values are ignored, and the previous value of 2 is kept.
  settings.SetNumChars(-3);
  EXPECT_EQ(settings.NumChars(), 2);
  settings.SetNumChars(3);
  EXPECT_EQ(settings.NumChars(), 3);

  auto mine = MakeComponent<ListProvider>();
  auto theirs = MakeComponent<ListProvider>();
  TLookupSettings source;
  source.DisplayCount = 7;
  source.Color = clYellow;
  source.Enabled = true;
  source.SetNumChars(5);
  source.AcceptOnTab = true;
  source.Values()->Add("x");
  source.SetProvider(theirs.get());
  settings.SetProvider(mine.get());
  // Assign copies every setting and the values, but not the provider: settings keeps mine, not the
  // source's theirs.
  settings.Assign(&source);
  EXPECT_EQ(settings.DisplayCount, 7);
  EXPECT_EQ(settings.Color, clYellow);
  EXPECT_TRUE(settings.Enabled);
  EXPECT_EQ(settings.NumChars(), 5);
  EXPECT_TRUE(settings.AcceptOnTab);
  EXPECT_EQ(settings.Values()->Text(), "x\r\n");
  EXPECT_EQ(settings.Provider(), mine.get());

  // Another kind of source is ignored.
  TStringList other;
  // The TStringList is not a settings object, so Assign leaves everything as it was.
  settings.Assign(&other);
  EXPECT_EQ(settings.DisplayCount, 7);
  // Clears the reference to mine, which is destroyed before edit because locals are destroyed in
  // reverse order.
  settings.SetProvider(nullptr);
}

TEST(LookupEditRegistration, TheEditMadeByNameHasItsWindowAndPublishedLookup) {
  // The class is created from its registered name, so the test covers the same construction path
  // that reading a form uses.
  std::unique_ptr<TObject> made = FindClass("TWexCloudLookupEdit")->Create();
  auto* edit = dynamic_cast<TWexCloudLookupEdit*>(made.get());
  ASSERT_NE(edit, nullptr);
  EXPECT_NE(edit->LookupWindow(), nullptr);
  // Reading NumChars through RTTI shows that the property is published and that its default is 2.
  EXPECT_EQ(GetOrdProp(edit->Lookup(), GetPropInfo(edit->Lookup(), "NumChars")), 2);
}

}  // namespace
}  // namespace nephora::test
