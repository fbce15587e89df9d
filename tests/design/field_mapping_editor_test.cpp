// The field-mapping editor of the WebDAV database storage targets, driven as a development
// environment drives it: through the host, the scripted designer and in-memory data sets.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "design_fixture.h"
#include "platform/data/DB.h"
#include "platform/data/DBClient.h"
#include "platform/markup/FormFiles.h"
#include "platform/objects/Streams.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "support/DesignHost.h"
#include "webdav/storage/CloudWebDavDBMapping.h"
#include "webdav/storage/CloudWebDavStorage.h"
#include "webdav/storage/CloudWebDavStorageTarget.h"

namespace nephora::test {
namespace {

using webdav::TWebDavSynceCategoryFMapping;
using webdav::TWebDavSyncItemFMapping;

// One field definition of a test table; Size is 0 for types that take no size.
struct FieldSpec {
  const char* Name;
  TFieldType Type;
  int Size;
};

// Every combo of the dialog, in the order in which its rows are checked (the choosers last).
const char* const kFieldCombos[] = {
    "CDataField",        "CListType",          "CService",     "CSyncToken",  "CUsername",
    "IDataField",        "IContentType",       "IItemState",   "IETagField",  "IPathField",
    "IModifiedDateTime", "ICreationDateField", "IForeignKey1", "IForeignKey2"};

// Through Named, a missing combo fails the test with its name.
TComboBox* Combo(TForm& Dialog, const std::string& Name) {
  return Named<TComboBox>(Dialog, Name);
}

void Click(TForm& Dialog, const char* Button) {
  Named<TButton>(Dialog, Button)->Click();
}

// The names of the dialog's red combos, in row order, the choosers after them.
std::vector<std::string> RedCombos(TForm& Dialog) {
  // Field combos in kFieldCombos order, then the two data-source choosers, so a test's expected
  // list follows the rows of the dialog.
  std::vector<std::string> red;
  for (const char* name : kFieldCombos)
    if (Combo(Dialog, name)->Color == clRed) red.push_back(name);
  for (const char* name : {"DSC", "DSI"})
    if (Combo(Dialog, name)->Color == clRed) red.push_back(name);
  return red;
}

// The texts of all fourteen field combos.
std::map<std::string, std::string> ComboTexts(TForm& Dialog) {
  // Keyed by combo name, so a comparison does not depend on the order of the rows.
  std::map<std::string, std::string> texts;
  for (const char* name : kFieldCombos) texts[name] = Combo(Dialog, name)->Text();
  return texts;
}

// A form being designed with a storage target, a category and an item table (as in-memory
// data sets, with definitions only until opened) and a data source for each.
class FieldMappingEditorTest : public DesignFixture {
 protected:
  void SetUp() override {
    DesignFixture::SetUp();
    // A failed assertion in the fixture ends set-up before any component is made.
    if (HasFatalFailure()) return;
    Storage = CreateComponent<webdav::TWexWebDavStorage>(Form.get());
    Storage->SetName("Storage1");
    // The target's DBFieldMapping is the property every test edits.
    Target = Storage->StorageTargets()->Add();
    // ListType's size of 32 is below the 255 and 128 that Service and Username hold; the "too
    // small" validation case maps those rows to ListType to get its size messages.
    Categories = AddDataSet("Categories", {{"ID", ftInteger, 0},
                                           {"Service", ftWideString, 255},
                                           {"Username", ftWideString, 128},
                                           {"SyncToken", ftWideString, 255},
                                           {"ListType", ftWideString, 32},
                                           {"Data", ftWideMemo, 0}});
    // ContentType (100) and ItemState (32) are smaller than Path (255) and ETag (64); the size
    // checks map Path and ETag rows to them.
    Items = AddDataSet("Items", {{"ID", ftInteger, 0},
                                 {"CatID", ftInteger, 0},
                                 {"ItemData", ftMemo, 0},
                                 {"ContentType", ftWideString, 100},
                                 {"ItemState", ftWideString, 32},
                                 {"ETag", ftWideString, 64},
                                 {"Path", ftWideString, 255},
                                 {"ModifiedDate", ftDateTime, 0},
                                 {"CreationDate", ftDateTime, 0}});
    CategorySource = AddSource("CategorySource", Categories);
    ItemSource = AddSource("ItemSource", Items);
  }

  // Only field definitions are added; the data set has no fields until CreateDataSet, which lets
  // tests check both states.
  TClientDataSet* AddDataSet(const char* Name, const std::vector<FieldSpec>& Fields) {
    auto* dataSet = CreateComponent<TClientDataSet>(Form.get());
    dataSet->SetName(Name);
    for (const FieldSpec& f : Fields) dataSet->FieldDefs()->Add(f.Name, f.Type, f.Size);
    return dataSet;
  }
  TDataSource* AddSource(const char* Name, TDataSet* DataSet) {
    auto* source = CreateComponent<TDataSource>(Form.get());
    source->SetName(Name);
    source->SetDataSet(DataSet);
    return source;
  }
  // Builds the fields from the definitions; once done the data sets stay open for the rest of the
  // test.
  void OpenDataSets() {
    Categories->CreateDataSet();
    Items->CreateDataSet();
  }

  TWebDavSynceCategoryFMapping& CategoryMapping() {
    return *Target->DBFieldMapping()->CategoryMapping();
  }
  TWebDavSyncItemFMapping& ItemMapping() { return *Target->DBFieldMapping()->ItemMapping(); }

  // A mapping that names a fitting field for every row, over both data sources.
  void MapEverything() {
    TWebDavSynceCategoryFMapping& c = CategoryMapping();
    c.DataField = "Data";
    c.ListTypeField = "ListType";
    c.ServiceField = "Service";
    c.SyncTokenField = "SyncToken";
    c.UsernameField = "Username";
    c.SetDataSource(CategorySource);
    TWebDavSyncItemFMapping& i = ItemMapping();
    i.DataField = "ItemData";
    i.ContentTypeField = "ContentType";
    i.ItemStateField = "ItemState";
    i.ETagField = "ETag";
    i.PathField = "Path";
    i.ModifiedDateField = "ModifiedDate";
    i.CreationDateField = "CreationDate";
    i.ForeignKeyFieldAlias = "CatID=ID";
    i.SetDataSource(ItemSource);
  }

  // Opens the editor of the target's mapping; Script plays the developer in the dialog and
  // must close it.
  void EditMapping(const std::function<void(TForm&)>& Script) {
    // The script is set before the editor runs so it is in place when the modal dialog opens; a
    // script that leaves the dialog open is closed by the fixture's watchdog.
    SetModalScript(Script);
    auto editor = Host->PropertyEditor(*Designer, Target, "DBFieldMapping");
    // A failed assertion returns only from this helper; the calling test continues.
    ASSERT_NE(editor, nullptr);
    editor->Edit();
  }

  webdav::TWexWebDavStorage* Storage = nullptr;
  webdav::TWebDavSyncStorageTarget* Target = nullptr;
  TClientDataSet* Categories = nullptr;
  TClientDataSet* Items = nullptr;
  TDataSource* CategorySource = nullptr;
  TDataSource* ItemSource = nullptr;
};

TEST_F(FieldMappingEditorTest, IsTheDialogEditorOfTheMappingProperty) {
  const auto registrations = Host->Package()->PropertyEditors();
  int found = 0;
  for (const auto& r : registrations) {
    if (r.EditorClass != "TWebDavFieldMappingEditor") continue;
    ++found;
    // No component class and no property name: the editor is registered once, by the property's
    // type alone.
    EXPECT_EQ(r.ComponentClass, nullptr);
    EXPECT_EQ(r.PropertyName, "");
  }
  EXPECT_EQ(found, 1);
  auto editor = Host->PropertyEditor(*Designer, Target, "DBFieldMapping");
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->GetAttributes(), design::TPropertyAttributes{design::paDialog});
  // The value shown is the mapping's class name in parentheses.
  EXPECT_EQ(editor->GetValue(), "(TWebDavStorageDBFieldMapping)");
}

TEST_F(FieldMappingEditorTest, TheDialogAsItOpens) {
  std::string className, caption, group1, group2;
  std::vector<std::string> labels, chooserItems;
  TWinControl* focused = nullptr;
  TComboBox* dsc = nullptr;
  EditMapping([&](TForm& Dialog) {
    className = Dialog.ClassName();
    caption = Dialog.Caption;
    group1 = Named<TGroupBox>(Dialog, "GroupBox1")->Caption;
    group2 = Named<TGroupBox>(Dialog, "GroupBox2")->Caption;
    // Labels are read by type in component order; they are sorted before the check, so only the
    // set of captions counts, with "Data Field" and "DataSource" once for each group.
    for (int i = 0; i < Dialog.ComponentCount(); ++i)
      if (auto* label = dynamic_cast<TLabel*>(Dialog.Components(i)))
        labels.push_back(label->Caption());
    dsc = Combo(Dialog, "DSC");
    focused = Dialog.ActiveControl();
    for (int i = 0; i < dsc->Items()->Count(); ++i)
      chooserItems.push_back(dsc->Items()->Strings(i));
    Click(Dialog, "Button2");
  });
  EXPECT_EQ(className, "TSFieldMappingEdit");
  EXPECT_EQ(caption, "Database Storage Mapping");
  EXPECT_EQ(group1, "Categories");
  // The trailing space of the item group's caption is part of the expected text.
  EXPECT_EQ(group2, "Items ");
  std::sort(labels.begin(), labels.end());
  EXPECT_EQ(labels, (std::vector<std::string>{
                        "=", "Content Type Field", "Creation Date Field", "Data Field",
                        "Data Field", "DataSource", "DataSource", "ETag Field", "Foreign Key Alias",
                        "Item State Field", "List Type Field", "Modified Date Field", "PathField",
                        "Service Field", "SyncTokenField", "Username Field"}));
  // The category chooser has the focus when the dialog opens.
  EXPECT_EQ(focused, dsc);
  // The choosers list the designed form's data sources only.
  EXPECT_EQ(chooserItems, (std::vector<std::string>{"CategorySource", "ItemSource"}));
}

// A new mapping over both data sources: each value row guesses its field by its hint, and the
// two key rows stay empty and fail.
TEST_F(FieldMappingEditorTest, GuessesEveryValueRowOfANewMapping) {
  // Data sources are set but no field names, so each value row has to be guessed.
  CategoryMapping().SetDataSource(CategorySource);
  ItemMapping().SetDataSource(ItemSource);
  // Run first against field definitions, then against opened fields; the guesses must match in
  // both.
  for (const bool open : {false, true}) {
    SCOPED_TRACE(open ? "fields" : "field definitions only");
    if (open) OpenDataSets();
    std::map<std::string, std::string> texts;
    std::vector<std::string> red;
    std::string dsc, dsi;
    EditMapping([&](TForm& Dialog) {
      texts = ComboTexts(Dialog);
      red = RedCombos(Dialog);
      dsc = Combo(Dialog, "DSC")->Text();
      dsi = Combo(Dialog, "DSI")->Text();
      Click(Dialog, "Button2");
    });
    EXPECT_EQ(dsc, "CategorySource");
    EXPECT_EQ(dsi, "ItemSource");
    EXPECT_EQ(texts, (std::map<std::string, std::string>{{"CDataField", "Data"},
                                                         {"CListType", "ListType"},
                                                         {"CService", "Service"},
                                                         {"CSyncToken", "SyncToken"},
                                                         {"CUsername", "Username"},
                                                         {"IDataField", "ItemData"},
                                                         {"IContentType", "ContentType"},
                                                         {"IItemState", "ItemState"},
                                                         {"IETagField", "ETag"},
                                                         {"IPathField", "Path"},
                                                         {"IModifiedDateTime", "ModifiedDate"},
                                                         {"ICreationDateField", "CreationDate"},
                                                         {"IForeignKey1", ""},
                                                         {"IForeignKey2", ""}}));
    // The key rows are not guessed: both stay empty and are marked red.
    EXPECT_EQ(red, (std::vector<std::string>{"IForeignKey1", "IForeignKey2"}));
  }
  // Each run ends with Button2, and the form is never marked changed.
  EXPECT_EQ(Designer->ModifiedCount, 0);
}

// Each row's checks, as the Validate button reports them: the exact messages in row order and
// the red combos, against fields and against field definitions alike.
TEST_F(FieldMappingEditorTest, ValidateReportsEachFailedRow) {
  MapEverything();
  struct Case {
    const char* Name;
    // Combo name and the text typed into it before the check; typing order need not be row order.
    std::vector<std::pair<const char*, const char*>> Typed;
    std::vector<std::string> Messages;  // empty: the check passes and shows nothing
    // Both Messages and Red are in row order, whatever order the text was typed in: "fields that
    // are not there" types CService, IForeignKey2, IETagField but expects CService, IETagField,
    // IForeignKey2.
    std::vector<std::string> Red;
  } const cases[] = {
      {"every row fits", {}, {}, {}},
      {"names match without regard to case",
       {{"IPathField", "pATH"}, {"IForeignKey2", "id"}},
       {},
       {}},
      {"empty optional rows pass",
       {{"IETagField", ""}, {"IModifiedDateTime", " "}, {"ICreationDateField", ""}},
       {},
       {}},
      {"empty required rows fail",
       {{"CListType", ""}, {"IDataField", "  "}, {"IForeignKey1", ""}},
       {"Category List Type is a required field ", "Item Data is a required field ",
        "Item Foreign Key is a required field "},
       {"CListType", "IDataField", "IForeignKey1"}},
      {"fields that are not there",
       {{"CService", "Nope"}, {"IForeignKey2", "CatID"}, {"IETagField", "Tag"}},
       {"Field Category Service not found in DataSet Categories ",
        "Field Item ETag not found in DataSet Items ",
        "Field Item Parent Key not found in DataSet Categories "},
       {"CService", "IETagField", "IForeignKey2"}},
      {"fields of the wrong type",
       {{"CDataField", "ID"}, {"IModifiedDateTime", "Path"}, {"IContentType", "CreationDate"}},
       {"Invalid field type for field Category Data",
        "Invalid field type for field Item Content Type",
        "Invalid field type for field Item Modified Date"},
       {"CDataField", "IContentType", "IModifiedDateTime"}},
      {"text types stand in for each other, keys take any type",
       {{"CDataField", "Service"}, {"IDataField", "Path"}, {"IForeignKey1", "ModifiedDate"}},
       {},
       {}},
      {"fields that are too small",
       {{"CService", "ListType"},
        {"CUsername", "ListType"},
        {"IPathField", "ContentType"},
        {"IETagField", "ItemState"}},
       {"Current size for field Category Service is 32 bytes but minimum size is 255 Bytes",
        "Current size for field Category Username Field is 32 bytes but minimum size is 128 Bytes",
        "Current size for field Item ETag is 32 bytes but minimum size is 64 Bytes",
        "Current size for field Item Path is 100 bytes but minimum size is 255 Bytes"},
       {"CService", "CUsername", "IETagField", "IPathField"}},
  };
  // Each case runs against definitions and again against fields; the second pass opens the data
  // sets once and they stay open.
  for (const bool open : {false, true}) {
    if (open) OpenDataSets();
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.Name) + (open ? " (fields)" : " (field definitions)"));
      // An OK press is queued only when an error box is expected, so a case with no messages also
      // proves nothing was shown.
      TScriptedDialogs dialogs;
      if (!c.Messages.empty()) dialogs.Press(mbOK);
      std::vector<std::string> red;
      EditMapping([&](TForm& Dialog) {
        for (const auto& [combo, text] : c.Typed) Combo(Dialog, combo)->SetText(text);
        // Button3 runs the check without closing; the red combos are read right after it and
        // before Button2 closes the dialog.
        Click(Dialog, "Button3");
        red = RedCombos(Dialog);
        Click(Dialog, "Button2");
      });
      std::vector<std::string> log;
      if (!c.Messages.empty()) {
        std::string text;
        // Every message, the last included, is followed by "\r\n" in the one error box.
        for (const std::string& m : c.Messages) text += m + "\r\n";
        log.push_back("message mtError [mbOK] \"" + text + "\" -> mrOk");
      }
      EXPECT_EQ(dialogs.Log(), log);
      EXPECT_EQ(red, c.Red);
    }
  }
  EXPECT_EQ(Designer->ModifiedCount, 0);
}

// Every row names a field its data set lacks: fourteen messages, in the rows' order, each
// with its item name and the data set it was looked up in.
TEST_F(FieldMappingEditorTest, ChecksTheFourteenRowsInOrder) {
  MapEverything();
  TScriptedDialogs dialogs;
  dialogs.Press(mbOK);
  std::vector<std::string> red;
  EditMapping([&](TForm& Dialog) {
    // Every combo names a field neither data set has.
    for (const char* name : kFieldCombos) Combo(Dialog, name)->SetText("Missing");
    Click(Dialog, "Button3");
    red = RedCombos(Dialog);
    Click(Dialog, "Button2");
  });
  // The foreign-key row is looked up in Items and the parent-key row in Categories, which is why
  // the last two messages name different data sets.
  const char* const expected[] = {"Field Category Data not found in DataSet Categories ",
                                  "Field Category List Type not found in DataSet Categories ",
                                  "Field Category Service not found in DataSet Categories ",
                                  "Field Category SyncToken not found in DataSet Categories ",
                                  "Field Category Username Field not found in DataSet Categories ",
                                  "Field Item Data not found in DataSet Items ",
                                  "Field Item Content Type not found in DataSet Items ",
                                  "Field Item State not found in DataSet Items ",
                                  "Field Item ETag not found in DataSet Items ",
                                  "Field Item Path not found in DataSet Items ",
                                  "Field Item Modified Date not found in DataSet Items ",
                                  "Field Item Creation Date not found in DataSet Items ",
                                  "Field Item Foreign Key not found in DataSet Items ",
                                  "Field Item Parent Key not found in DataSet Categories "};
  std::string text;
  for (const char* m : expected) text += std::string(m) + "\r\n";
  EXPECT_EQ(dialogs.Log(),
            (std::vector<std::string>{"message mtError [mbOK] \"" + text + "\" -> mrOk"}));
  // All fourteen field combos turn red in row order; the choosers do not, as both data sources are
  // set.
  EXPECT_EQ(red, std::vector<std::string>(std::begin(kFieldCombos), std::end(kFieldCombos)));
}

// Without data sources the two "not allocated" lines are reported with the row failures, but
// do not fail the check on their own.
TEST_F(FieldMappingEditorTest, MissingDataSetsAloneDoNotFailTheCheck) {
  // Rows with field names but no data sets: the check passes, so OK asks nothing.
  MapEverything();
  // Field names remain, but neither side has a data set to check them against.
  CategoryMapping().SetDataSource(nullptr);
  ItemMapping().SetDataSource(nullptr);
  std::vector<std::string> red;
  std::map<std::string, bool> enabled;
  {
    TScriptedDialogs dialogs;
    EditMapping([&](TForm& Dialog) {
      // The check runs first, then Button1 accepts; an empty log shows OK asked nothing.
      Click(Dialog, "Button3");
      red = RedCombos(Dialog);
      for (const char* name : kFieldCombos) enabled[name] = Combo(Dialog, name)->Enabled();
      Click(Dialog, "Button1");
    });
    EXPECT_TRUE(dialogs.Log().empty());
  }
  // Only the two choosers are red: the field rows are not failed for lack of a data set.
  EXPECT_EQ(red, (std::vector<std::string>{"DSC", "DSI"}));
  // Without a data source every field combo is disabled.
  for (const auto& [name, on] : enabled) EXPECT_FALSE(on) << name;
  EXPECT_EQ(ItemMapping().PathField, "Path");
  EXPECT_EQ(ItemMapping().ForeignKeyFieldAlias, "CatID=ID");
  // The OK wrote the mapping unchanged and marked the form once.
  EXPECT_EQ(Designer->ModifiedCount, 1);

  // An empty mapping without data sources: both lines first, then the required rows.
  Target = Storage->StorageTargets()->Add();
  TScriptedDialogs dialogs;
  dialogs.Press(mbOK);
  EditMapping([&](TForm& Dialog) {
    Click(Dialog, "Button3");
    Click(Dialog, "Button2");
  });
  ASSERT_EQ(dialogs.Log().size(), 1u);
  // rfind from position 0 returns 0 only when the log entry begins with this text, so only the
  // first three lines are checked.
  EXPECT_EQ(dialogs.Log()[0].rfind("message mtError [mbOK] \"Category DataSet is not allocated\r\n"
                                   "Item DataSet is not allocated\r\n"
                                   "Category Data is a required field \r\n",
                                   0),
            0u);
}

// A field the mapping names is shown as it is, even where the hint would pick another field;
// only an empty one is guessed. The foreign-key alias is split at its first "=".
TEST_F(FieldMappingEditorTest, ShowsTheMappingAsItIs) {
  // CategoryData comes before Data, so a guess takes the first field whose name holds the hint,
  // while a named field is kept as it stands.
  TClientDataSet* lists = AddDataSet(
      "Lists", {{"CategoryData", ftWideMemo, 0}, {"Data", ftWideMemo, 0}, {"ID", ftInteger, 0}});
  CategoryMapping().SetDataSource(AddSource("ListSource", lists));
  ItemMapping().SetDataSource(ItemSource);
  // A parent key of 300 characters, each two bytes long.
  std::string longKey, shownKey;
  for (int i = 0; i < 300; ++i) longKey += "\u00e9";
  // 300 characters go in and the right-hand combo shows the first 255.
  for (int i = 0; i < 255; ++i) shownKey += "\u00e9";
  struct Case {
    const char* Name;
    const char* DataField;
    std::string Alias;
    const char* Shown;
    const char* Left;
    std::string Right;
    bool DataRed;
  } const cases[] = {
      {"a field equal to the hint", "Data", "CatID=ID", "Data", "CatID", "ID", false},
      {"a field in other letter case", "DATA", "CatID=ID", "DATA", "CatID", "ID", false},
      {"no field yet: the first that holds the hint", "", "CatID=ID", "CategoryData", "CatID", "ID",
       false},
      {"a field the data set lacks", "Gone", "CatID=ID", "Gone", "CatID", "ID", true},
      {"an alias without \"=\"", "Data", "ID", "Data", "", "ID", false},
      {"an alias with two", "Data", "CatID=ID=X", "Data", "CatID", "ID=X", false},
      {"a long parent key", "Data", "CatID=" + longKey, "Data", "CatID", shownKey, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Each case resets both values before the dialog opens, so cases do not carry over.
    CategoryMapping().DataField = c.DataField;
    ItemMapping().ForeignKeyFieldAlias = c.Alias;
    std::string shown, left, right;
    bool dataRed = false;
    // Cancel closes each dialog, so the mapping set by the case is shown and nothing is written.
    EditMapping([&](TForm& Dialog) {
      shown = Combo(Dialog, "CDataField")->Text();
      dataRed = Combo(Dialog, "CDataField")->Color == clRed;
      left = Combo(Dialog, "IForeignKey1")->Text();
      right = Combo(Dialog, "IForeignKey2")->Text();
      Click(Dialog, "Button2");
    });
    EXPECT_EQ(shown, c.Shown);
    EXPECT_EQ(dataRed, c.DataRed);
    EXPECT_EQ(left, c.Left);
    EXPECT_EQ(right, c.Right);
  }
}

// An item data field of a string type passes like the memo it usually is.
TEST_F(FieldMappingEditorTest, AStringItemDataFieldPasses) {
  // The definition is changed before the fields are built, so the opened field is a string field.
  Items->FieldDefs()->Find("ItemData")->DataType = ftString;
  OpenDataSets();
  MapEverything();
  // Emptied so the dialog has to guess the item data row.
  ItemMapping().DataField.clear();
  std::string guessed;
  std::vector<std::string> red;
  EditMapping([&](TForm& Dialog) {
    guessed = Combo(Dialog, "IDataField")->Text();
    red = RedCombos(Dialog);
    Click(Dialog, "Button2");
  });
  EXPECT_EQ(guessed, "ItemData");
  // The guessed string field passes the type check: no combo is red.
  EXPECT_TRUE(red.empty());
}

// The choosers: picking a data source fills its side from its fields; typing the name of a
// component that is no data source clears that side, and OK writes it without one.
TEST_F(FieldMappingEditorTest, ChoosingADataSourceFillsOrClearsItsSide) {
  OpenDataSets();
  std::map<std::string, std::string> picked, cleared;
  std::map<std::string, bool> enabledBefore, enabledCleared;
  std::vector<std::string> parentKeys, foreignKeys;
  std::string typed;
  TScriptedDialogs dialogs;
  // Queued Yes answers the failure question that OK asks, since the key rows are left empty;
  // Pending 0 below shows it was used.
  dialogs.Press(mbYes);
  EditMapping([&](TForm& Dialog) {
    // The mapping has no data sources yet, so every field combo starts disabled.
    for (const char* name : kFieldCombos) enabledBefore[name] = Combo(Dialog, name)->Enabled();
    for (const char* chooser : {"DSC", "DSI"}) {
      TComboBox* combo = Combo(Dialog, chooser);
      // Selecting by the item's index fires the chooser as a pick from its list.
      combo->SelectItem(
          combo->Items()->IndexOf(chooser == std::string("DSC") ? "CategorySource" : "ItemSource"));
    }
    picked = ComboTexts(Dialog);
    // The parent-key list holds the Categories fields in definition order; the foreign-key list
    // holds the nine Items fields.
    for (int i = 0; i < Combo(Dialog, "IForeignKey2")->Items()->Count(); ++i)
      parentKeys.push_back(Combo(Dialog, "IForeignKey2")->Items()->Strings(i));
    for (int i = 0; i < Combo(Dialog, "IForeignKey1")->Items()->Count(); ++i)
      foreignKeys.push_back(Combo(Dialog, "IForeignKey1")->Items()->Strings(i));
    // The item table itself is a data set, not a data source.
    Combo(Dialog, "DSI")->SetText("Items");
    typed = Combo(Dialog, "DSI")->Text();
    cleared = ComboTexts(Dialog);
    for (const char* name : kFieldCombos) enabledCleared[name] = Combo(Dialog, name)->Enabled();
    Click(Dialog, "Button1");
  });
  for (const auto& [name, on] : enabledBefore) EXPECT_FALSE(on) << name;
  EXPECT_EQ(picked.at("CSyncToken"), "SyncToken");
  EXPECT_EQ(picked.at("IPathField"), "Path");
  EXPECT_EQ(parentKeys, (std::vector<std::string>{"ID", "Service", "Username", "SyncToken",
                                                  "ListType", "Data"}));
  EXPECT_EQ(foreignKeys.size(), 9u);
  EXPECT_EQ(typed, "Items");
  for (const char* name : kFieldCombos) {
    // Category rows start with C and item rows with I, which splits the fourteen combos into the
    // kept side and the cleared side.
    const bool categoryRow = name[0] == 'C';
    SCOPED_TRACE(name);
    EXPECT_EQ(enabledCleared.at(name), categoryRow);
    EXPECT_EQ(cleared.at(name), categoryRow ? picked.at(name) : "");
  }
  EXPECT_EQ(dialogs.Pending(), 0u);
  EXPECT_EQ(CategoryMapping().GetDataSource(), CategorySource);
  EXPECT_EQ(CategoryMapping().SyncTokenField, "SyncToken");
  EXPECT_EQ(ItemMapping().GetDataSource(), nullptr);
  EXPECT_EQ(ItemMapping().PathField, "");
  // With both key combos empty the alias is written as a bare "=".
  EXPECT_EQ(ItemMapping().ForeignKeyFieldAlias, "=");
  // Every dialog ends with one OK, so the form is marked changed once.
  EXPECT_EQ(Designer->ModifiedCount, 1);
}

// OK with failed rows asks first: No keeps the dialog open, Yes writes. Cancel and the close
// box write nothing and leave the form unmarked.
TEST_F(FieldMappingEditorTest, OkAsksAboutFailuresAndCancelWritesNothing) {
  OpenDataSets();
  MapEverything();
  // An empty alias leaves both key rows empty, and the OK question lists those two rows.
  ItemMapping().ForeignKeyFieldAlias.clear();
  const std::string question =
      "message mtError [mbYes, mbNo] \"Item Foreign Key is a required field \r\n"
      "Item Parent Key is a required field \r\nContinue anyways?\"";

  // Changes made before Cancel or the close box must not reach the mapping.
  for (const bool closeBox : {false, true}) {
    SCOPED_TRACE(closeBox ? "close box" : "Cancel");
    EditMapping([&](TForm& Dialog) {
      Combo(Dialog, "CService")->SetText("Username");
      Combo(Dialog, "DSI")->SetText("");
      if (closeBox)
        Dialog.Close();
      else
        Click(Dialog, "Button2");
    });
    EXPECT_EQ(CategoryMapping().ServiceField, "Service");
    EXPECT_EQ(ItemMapping().GetDataSource(), ItemSource);
    EXPECT_EQ(Designer->ModifiedCount, 0);
  }

  {
    TScriptedDialogs dialogs;
    dialogs.Press(mbNo);
    // Starts at mrNone; after No the dialog's result is still mrNone, so it stays open until
    // Button2.
    TModalResult afterNo = mrNone;
    EditMapping([&](TForm& Dialog) {
      Combo(Dialog, "IETagField")->SetText("");
      Click(Dialog, "Button1");
      afterNo = Dialog.ModalResult();
      Click(Dialog, "Button2");
    });
    EXPECT_EQ(dialogs.Log(), (std::vector<std::string>{question + " -> mrNo"}));
    EXPECT_EQ(afterNo, mrNone);
    // The ETag cleared before No was not written.
    EXPECT_EQ(ItemMapping().ETagField, "ETag");
    EXPECT_EQ(Designer->ModifiedCount, 0);
  }

  {
    TScriptedDialogs dialogs;
    dialogs.Press(mbYes);
    // Yes writes everything in the dialog, the emptied ETag row included.
    EditMapping([&](TForm& Dialog) {
      Combo(Dialog, "IETagField")->SetText("");
      Click(Dialog, "Button1");
    });
    EXPECT_EQ(dialogs.Log(), (std::vector<std::string>{question + " -> mrYes"}));
    // Two empty key combos are written as a bare "=".
    EXPECT_EQ(ItemMapping().ForeignKeyFieldAlias, "=");
    EXPECT_EQ(ItemMapping().ETagField, "");
    // Rows not touched keep their values.
    EXPECT_EQ(ItemMapping().PathField, "Path");
    EXPECT_EQ(Designer->ModifiedCount, 1);
  }

  // Nothing failing: OK writes at once.
  TScriptedDialogs dialogs;
  EditMapping([&](TForm& Dialog) {
    Combo(Dialog, "IForeignKey1")->SetText("CatID");
    Combo(Dialog, "IForeignKey2")->SetText("ID");
    // The creation-date row is set to the field the modified-date row already uses; the check
    // passes and both rows are written with it.
    Combo(Dialog, "ICreationDateField")->SetText("ModifiedDate");
    Click(Dialog, "Button1");
  });
  EXPECT_TRUE(dialogs.Log().empty());
  EXPECT_EQ(ItemMapping().ForeignKeyFieldAlias, "CatID=ID");
  EXPECT_EQ(ItemMapping().CreationDateField, "ModifiedDate");
  EXPECT_EQ(ItemMapping().ModifiedDateField, "ModifiedDate");
  EXPECT_EQ(CategoryMapping().DataField, "Data");
  EXPECT_EQ(CategoryMapping().GetDataSource(), CategorySource);
  // The count includes the Yes write before it, so this OK raised it from 1 to 2.
  EXPECT_EQ(Designer->ModifiedCount, 2);
}

// What the editor edits is kept by the form file: every value of the mapping and both data
// sources come back from a saved and reloaded form.
TEST_F(FieldMappingEditorTest, TheFormFileKeepsTheWholeMapping) {
  MapEverything();
  // A flag the dialog does not show, set to check the form file keeps it as well.
  ItemMapping().ApplyFilterForQueryItems = true;
  TStringStream out;
  TWriter(out).WriteRootComponent(*Form);
  const std::string text = out.DataString();
  // The mapping must be written as a nested object in the form text.
  EXPECT_NE(text.find("DBFieldMapping = object"), std::string::npos) << text;

  TStringStream in(text);
  std::unique_ptr<TComponent> copy = TReader(in).ReadRootComponent();
  // The component is looked up in the reloaded copy, not in the original form.
  auto* storage = Named<webdav::TWexWebDavStorage>(*copy, "Storage1");
  ASSERT_NE(storage, nullptr);
  ASSERT_EQ(storage->StorageTargets()->Count(), 1);
  webdav::TWebDavStorageDBFieldMapping* mapping =
      storage->StorageTargets()->Items(0)->DBFieldMapping();
  const TWebDavSynceCategoryFMapping& c = *mapping->CategoryMapping();
  const TWebDavSyncItemFMapping& i = *mapping->ItemMapping();
  const std::pair<std::string, std::string> values[] = {
      {c.DataField, "Data"},
      {c.ListTypeField, "ListType"},
      {c.ServiceField, "Service"},
      {c.SyncTokenField, "SyncToken"},
      {c.UsernameField, "Username"},
      {i.DataField, "ItemData"},
      {i.ContentTypeField, "ContentType"},
      {i.ItemStateField, "ItemState"},
      {i.ETagField, "ETag"},
      {i.PathField, "Path"},
      {i.ModifiedDateField, "ModifiedDate"},
      {i.CreationDateField, "CreationDate"},
      {i.ForeignKeyFieldAlias, "CatID=ID"},
  };
  for (const auto& [read, written] : values) EXPECT_EQ(read, written);
  EXPECT_TRUE(i.ApplyFilterForQueryItems);
  // The data sources resolve to the copy's own components, not to the original ones.
  EXPECT_EQ(c.GetDataSource(), Named<TDataSource>(*copy, "CategorySource"));
  EXPECT_EQ(i.GetDataSource(), Named<TDataSource>(*copy, "ItemSource"));

  // Written again, the copy gives the same form.
  TStringStream again;
  TWriter(again).WriteRootComponent(*copy);
  // Writing the copy again must give the same text as the first write.
  EXPECT_EQ(again.DataString(), text);
}

}  // namespace
}  // namespace nephora::test
