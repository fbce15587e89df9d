/*
 * Builds a dialog whose field combos are placed from a local table and checked and stored through
 * kMappingRows, which ties each combo to its data-set side, its checks, its name-guessing hint
 * and, through pointers to members, the mapping field that holds its value. ReloadItems fills the
 * combos from both data sources' field names and the mapping's stored names inside a TReloadScope,
 * then Validate colours failing combos and collects messages, and LoadValues guesses the
 * still-empty fields. Changing a data-source chooser picks a new source and reloads; changing any
 * field combo only revalidates. OK validates, may ask whether to go on, and writes back through
 * SetFields.
 */
#include "design/CloudStorageFieldMappingEdit.h"

#include <optional>
#include <vector>

#include "design/DesignEditors.h"
#include "design/DesignForms_p.h"
#include "platform/data/DB.h"
#include "platform/objects/StringList.h"
#include "platform/objects/SysUtils.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Dialogs.h"
#include "webdav/storage/CloudWebDavDBMapping.h"

namespace nephora::design {

namespace {

using webdav::TWebDavSynceCategoryFMapping;
using webdav::TWebDavSyncItemFMapping;

// A row's field type that accepts every field.
constexpr int kAnyFieldType = -1;

// Chooses which data source a row takes its field list from and is checked against.
enum TMappingSide { msCategory, msItem };

// One mapped value: its combo, the data set its field belongs to, the name used in messages,
// the checks, the hint that guesses it, and where the mapping keeps it (neither for the two
// halves of the foreign-key alias).
struct TMappingRow {
  // A pointer to the dialog's combo member, so one table serves filling, guessing, checking and
  // writing.
  TComboBox* TSFieldMappingEdit::*Combo;
  TMappingSide Side;
  const char* ItemName;
  // 0 means no minimum size is checked.
  int MinSize;
  // A text type here accepts any of the four text types; kAnyFieldType skips the type check.
  int FieldType;
  bool Required;
  // nullptr only for the two key halves, which LoadValues never guesses and ReloadItems never
  // empties.
  const char* Hint;
  // Each value row sets exactly one of the two member pointers; the key halves set neither and are
  // read and written through ForeignKeyFieldAlias.
  std::string TWebDavSynceCategoryFMapping::*CategoryField;
  std::string TWebDavSyncItemFMapping::*ItemField;
};

// The rows in the order in which they are checked.
const TMappingRow kMappingRows[] = {
    {&TSFieldMappingEdit::CDataField, msCategory, "Category Data", 0, ftWideMemo, true, "data",
     &TWebDavSynceCategoryFMapping::DataField, nullptr},
    {&TSFieldMappingEdit::CListType, msCategory, "Category List Type", 32, ftWideString, true,
     "listtype", &TWebDavSynceCategoryFMapping::ListTypeField, nullptr},
    {&TSFieldMappingEdit::CService, msCategory, "Category Service", 255, ftWideString, true,
     "service", &TWebDavSynceCategoryFMapping::ServiceField, nullptr},
    {&TSFieldMappingEdit::CSyncToken, msCategory, "Category SyncToken", 255, ftWideString, true,
     "synctoken", &TWebDavSynceCategoryFMapping::SyncTokenField, nullptr},
    {&TSFieldMappingEdit::CUsername, msCategory, "Category Username Field", 128, ftWideString, true,
     "username", &TWebDavSynceCategoryFMapping::UsernameField, nullptr},
    {&TSFieldMappingEdit::IDataField, msItem, "Item Data", 0, ftMemo, true, "data", nullptr,
     &TWebDavSyncItemFMapping::DataField},
    {&TSFieldMappingEdit::IContentType, msItem, "Item Content Type", 0, ftWideString, true,
     "contenttype", nullptr, &TWebDavSyncItemFMapping::ContentTypeField},
    {&TSFieldMappingEdit::IItemState, msItem, "Item State", 32, ftWideString, true, "itemstate",
     nullptr, &TWebDavSyncItemFMapping::ItemStateField},
    {&TSFieldMappingEdit::IETagField, msItem, "Item ETag", 64, ftWideString, false, "etag", nullptr,
     &TWebDavSyncItemFMapping::ETagField},
    {&TSFieldMappingEdit::IPathField, msItem, "Item Path", 255, ftWideString, true, "path", nullptr,
     &TWebDavSyncItemFMapping::PathField},
    {&TSFieldMappingEdit::IModifiedDateTime, msItem, "Item Modified Date", 0, ftDateTime, false,
     "modifieddate", nullptr, &TWebDavSyncItemFMapping::ModifiedDateField},
    {&TSFieldMappingEdit::ICreationDateField, msItem, "Item Creation Date", 0, ftDateTime, false,
     "creationdate", nullptr, &TWebDavSyncItemFMapping::CreationDateField},
    {&TSFieldMappingEdit::IForeignKey1, msItem, "Item Foreign Key", 0, kAnyFieldType, true, nullptr,
     nullptr, nullptr},
    {&TSFieldMappingEdit::IForeignKey2, msCategory, "Item Parent Key", 0, kAnyFieldType, true,
     nullptr, nullptr, nullptr},
};

// The right half of the alias is shown up to this many characters (UTF-16 units).
constexpr std::size_t kParentKeyShown = 255;

// Lets text rows accept narrow or wide strings and memos alike, so a row typed ftWideMemo passes
// for an ftString field.
bool IsTextType(int FieldType) {
  return FieldType == ftString || FieldType == ftMemo || FieldType == ftWideString ||
         FieldType == ftWideMemo;
}

TDataSet* DataSetOf(const TDataSource* Source) {
  return Source != nullptr ? Source->DataSet() : nullptr;
}

// The type and size of the field named Name (letter case ignored): among the data set's
// fields when it has any, else among its field definitions.
struct TFoundField {
  int Type = ftUnknown;
  int Size = 0;
};

// Fields exist only when the data set has been given them, so field definitions are the fallback;
// either way a missing name yields nullopt.
std::optional<TFoundField> FindMappedField(TDataSet& DataSet, const std::string& Name) {
  if (DataSet.FieldCount() > 0) {
    const TField* field = DataSet.FindField(Name);
    if (field == nullptr) return std::nullopt;
    return TFoundField{field->DataType(), field->Size()};
  }
  const int index = DataSet.FieldDefs()->IndexOf(Name);
  if (index < 0) return std::nullopt;
  const TFieldDef* def = DataSet.FieldDefs()->Items(index);
  return TFoundField{def->DataType, def->Size};
}

// The data set's field names (its fields, else its field definitions); empty without one.
std::unique_ptr<TStringList> FieldNamesOf(const TDataSource* Source) {
  auto names = std::make_unique<TStringList>();
  TDataSet* dataSet = DataSetOf(Source);
  // With no data set the list stays empty, so the side's combos get no items.
  if (dataSet == nullptr) return names;
  if (dataSet->FieldCount() > 0) {
    for (int i = 0; i < dataSet->FieldCount(); ++i)
      names->Add(dataSet->Fields()->Fields(i)->FieldName());
  } else {
    for (int i = 0; i < dataSet->FieldDefs()->Count(); ++i)
      names->Add(dataSet->FieldDefs()->Items(i)->Name);
  }
  return names;
}

TGroupBox* AddGroup(TForm* Form, const char* Name, int Left, int Top, int Width, int Height,
                    const char* Caption) {
  auto* group = internal::AddControl<TGroupBox>(Form, Form, Name, Left, Top);
  group->SetBounds(Left, Top, Width, Height);
  group->Caption = Caption;
  return group;
}

// Every field combo is 94 by 21 and is placed inside Group.
TComboBox* AddFieldCombo(TForm* Form, TGroupBox* Group, const char* Name, int Left, int Top) {
  auto* combo = internal::AddControl<TComboBox>(Form, Group, Name, Left, Top);
  combo->SetBounds(Left, Top, 94, 21);
  combo->TabStop = true;
  return combo;
}

// The three dialog buttons share one row at y 335, near the bottom of the 368-pixel form.
TButton* AddDialogButton(TForm* Form, const char* Name, int Left, const char* Caption) {
  auto* button = internal::AddControl<TButton>(Form, Form, Name, Left, 335);
  button->SetBounds(Left, 335, 75, 25);
  button->Caption = Caption;
  button->TabStop = true;
  return button;
}

// Holds back the chooser events and the per-row checks while the dialog sets its own texts.
class TReloadScope {
 public:
  // A counter rather than a flag, so nested scopes are fine; the change handlers test only whether
  // it is above 0.
  explicit TReloadScope(int& Counter) : FCounter(Counter) { ++FCounter; }
  ~TReloadScope() { --FCounter; }
  TReloadScope(const TReloadScope&) = delete;
  TReloadScope& operator=(const TReloadScope&) = delete;

 private:
  int& FCounter;
};

}  // namespace

// FDsList is made once here and refilled by every ReloadItems.
TSFieldMappingEdit::TSFieldMappingEdit(TComponent* AOwner)
    : TForm(AOwner), FDsList(std::make_unique<TStringList>()) {}

TSFieldMappingEdit::~TSFieldMappingEdit() = default;

void TSFieldMappingEdit::AfterConstruction() {
  TForm::AfterConstruction();
  internal::SetUpDialog(*this, "SFieldMappingEdit", "Database Storage Mapping", bsDialog,
                        poMainFormCenter, 473, 368);

  GroupBox1 = AddGroup(this, "GroupBox1", 0, 0, 473, 121, "Categories");
  GroupBox2 = AddGroup(this, "GroupBox2", -1, 127, 473, 192, "Items ");

  // Each combo with its label on its left: (combo, label, group, label x, combo x, y).
  struct TPlacement {
    TComboBox* TSFieldMappingEdit::*Combo;
    const char* Name;
    const char* LabelName;
    const char* Caption;
    TGroupBox* Group;
    int LabelLeft;
    int ComboLeft;
    int Top;
  } const placements[] = {
      {&TSFieldMappingEdit::DSC, "DSC", "Label1", "DataSource", GroupBox1, 16, 102, 24},
      {&TSFieldMappingEdit::CListType, "CListType", "Label2", "List Type Field", GroupBox1, 16, 102,
       51},
      {&TSFieldMappingEdit::CService, "CService", "Label3", "Service Field", GroupBox1, 16, 102,
       78},
      {&TSFieldMappingEdit::CDataField, "CDataField", "Label4", "Data Field", GroupBox1, 246, 356,
       24},
      {&TSFieldMappingEdit::CSyncToken, "CSyncToken", "Label5", "SyncTokenField", GroupBox1, 246,
       356, 51},
      {&TSFieldMappingEdit::CUsername, "CUsername", "Label6", "Username Field", GroupBox1, 246, 356,
       78},
      {&TSFieldMappingEdit::DSI, "DSI", "Label7", "DataSource", GroupBox2, 16, 118, 24},
      {&TSFieldMappingEdit::IDataField, "IDataField", "Label8", "Data Field", GroupBox2, 16, 118,
       51},
      {&TSFieldMappingEdit::IContentType, "IContentType", "Label9", "Content Type Field", GroupBox2,
       16, 118, 78},
      {&TSFieldMappingEdit::IItemState, "IItemState", "Label10", "Item State Field", GroupBox2, 16,
       118, 105},
      {&TSFieldMappingEdit::IETagField, "IETagField", "Label11", "ETag Field", GroupBox2, 16, 118,
       132},
      {&TSFieldMappingEdit::IPathField, "IPathField", "Label12", "PathField", GroupBox2, 246, 356,
       24},
      {&TSFieldMappingEdit::IModifiedDateTime, "IModifiedDateTime", "Label13",
       "Modified Date Field", GroupBox2, 246, 356, 51},
      {&TSFieldMappingEdit::ICreationDateField, "ICreationDateField", "Label14",
       "Creation Date Field", GroupBox2, 246, 356, 78},
      {&TSFieldMappingEdit::IForeignKey1, "IForeignKey1", "Label15", "Foreign Key Alias", GroupBox2,
       16, 118, 159},
      {&TSFieldMappingEdit::IForeignKey2, "IForeignKey2", "Label16", "=", GroupBox2, 218, 232, 159},
  };
  // Each label sits 3 pixels below its combo's top so their texts line up, and the new combo is
  // stored in the member the table names.
  for (const TPlacement& p : placements) {
    internal::AddLabel(this, p.Group, p.LabelName, p.LabelLeft, p.Top + 3, p.Caption);
    this->*p.Combo = AddFieldCombo(this, p.Group, p.Name, p.ComboLeft, p.Top);
  }
  DSC->OnChange = TNotifyEvent(this, &TSFieldMappingEdit::DSCChange);
  DSI->OnChange = TNotifyEvent(this, &TSFieldMappingEdit::DSIChange);
  // All fourteen row combos, the key halves included, share one handler that only revalidates; the
  // two choosers are not rows and keep their own handlers.
  for (const TMappingRow& row : kMappingRows)
    (this->*row.Combo)->OnChange = TNotifyEvent(this, &TSFieldMappingEdit::CListTypeChange);

  Button3 = AddDialogButton(this, "Button3", 235, "Validate");
  Button3->OnClick = TNotifyEvent(this, &TSFieldMappingEdit::Button3Click);
  Button2 = AddDialogButton(this, "Button2", 316, "Cancel");
  Button2->Cancel = true;
  Button2->ModalResult = mrCancel;
  // The button both carries mrCancel and closes the form itself.
  Button2->OnClick = TNotifyEvent(this, &TSFieldMappingEdit::Button2Click);
  // OK closes only once the mapping is written (a failed check may keep the dialog open).
  Button1 = AddDialogButton(this, "Button1", 397, "OK");
  Button1->Default = true;
  Button1->OnClick = TNotifyEvent(this, &TSFieldMappingEdit::Button1Click);

  // Focus starts on the category chooser.
  SetActiveControl(DSC);
}

// The callback through which the designer's component names reach FDsList.
void TSFieldMappingEdit::AddToList(const std::string& S) {
  FDsList->Add(S);
}

void TSFieldMappingEdit::ReloadItems(bool DontLoadComponents) {
  {
    // Clear, SetItems and SetText below fire OnChange; while the counter is raised the handlers
    // return at once, so filling causes no nested reload and no check per combo.
    TReloadScope reloading(FReloading);
    const std::unique_ptr<TStringList> categoryFields = FieldNamesOf(CategoryDS);
    const std::unique_ptr<TStringList> itemFields = FieldNamesOf(ItemDS);
    const bool hasCategory = DataSetOf(CategoryDS) != nullptr;
    const bool hasItems = DataSetOf(ItemDS) != nullptr;
    for (const TMappingRow& row : kMappingRows) {
      TComboBox* combo = this->*row.Combo;
      // Both key halves belong to the item side, though the right one names a category field.
      const bool categoryRow =
          row.Side == msCategory && row.Combo != &TSFieldMappingEdit::IForeignKey2;
      // Enablement follows the data set of the row's effective side; the field list still follows
      // Side, so IForeignKey2 lists category fields while it is enabled by the item data set.
      const bool enabled = categoryRow ? hasCategory : hasItems;
      // The key halves stay as the alias gives them; value rows of a side without a data
      // set are emptied.
      if (!enabled && row.Hint != nullptr) combo->Clear();
      combo->SetEnabled(enabled);
      combo->SetItems(row.Side == msCategory ? categoryFields.get() : itemFields.get());
    }

    // Rebuilt on every reload so the list matches the data sources now on the designed form;
    // without a designer it stays empty.
    FDsList->Clear();
    if (Designer != nullptr)
      Designer->GetComponentNames(ClassOfT<TDataSource>(),
                                  [this](const std::string& S) { AddToList(S); });
    // After a chooser's own change its text stays as typed: the developer may be in the
    // middle of a name.
    if (!DontLoadComponents) {
      DSC->SetItems(FDsList.get());
      DSI->SetItems(FDsList.get());
      // Yields an empty name when there is no designer or no data source.
      const auto nameOf = [this](const TDataSource* Source) {
        return Designer != nullptr && Source != nullptr ? Designer->GetComponentName(Source)
                                                        : std::string();
      };
      DSC->SetText(nameOf(CategoryDS));
      DSI->SetText(nameOf(ItemDS));
    }

    // Stored names overwrite the combo texts even when a name is not among the items, so a mapping
    // that names a vanished field still shows it.
    if (Mapping != nullptr) {
      const TWebDavSynceCategoryFMapping& category = *Mapping->CategoryMapping();
      const TWebDavSyncItemFMapping& item = *Mapping->ItemMapping();
      for (const TMappingRow& row : kMappingRows) {
        if (row.CategoryField != nullptr) (this->*row.Combo)->SetText(category.*row.CategoryField);
        if (row.ItemField != nullptr) (this->*row.Combo)->SetText(item.*row.ItemField);
      }
      const std::string& alias = item.ForeignKeyFieldAlias;
      // The alias splits at its first "=": "CatID=ID" gives "CatID" and "ID"; "ID" without "="
      // clears the left half and shows "ID" on the right; an empty alias empties both.
      const std::size_t equals = alias.find('=');
      if (equals == std::string::npos) {
        IForeignKey1->Clear();
        IForeignKey2->SetText(UTF16Prefix(alias, kParentKeyShown));
      } else {
        IForeignKey1->SetText(alias.substr(0, equals));
        IForeignKey2->SetText(
            UTF16Prefix(std::string_view(alias).substr(equals + 1), kParentKeyShown));
      }
    }
  }
  // The checks run after the scope ends, on the final texts; LoadValues runs outside the scope, so
  // its SetText calls are not held back by FReloading.
  Validate();
  LoadValues();
}

void TSFieldMappingEdit::LoadValues() {
  if (Mapping == nullptr) return;
  const TWebDavSynceCategoryFMapping& category = *Mapping->CategoryMapping();
  const TWebDavSyncItemFMapping& item = *Mapping->ItemMapping();
  for (const TMappingRow& row : kMappingRows) {
    // Skips the key halves, which have no hint.
    if (row.Hint == nullptr) continue;
    const std::string& current =
        row.CategoryField != nullptr ? category.*row.CategoryField : item.*row.ItemField;
    SetNearest(current, row.Hint, this->*row.Combo);
  }
}

// Example: OldText empty, hint "data" and items "ID", "CatData", "Data" pick "CatData", the first
// in list order whose lowercased name contains the hint; with no match or no items the text stays
// as it was.
void TSFieldMappingEdit::SetNearest(const std::string& OldText, const std::string& Text,
                                    TComboBox* ComboBox) {
  // A field the mapping names is kept even when it equals the hint: guessing would replace
  // "Data" by the first field that merely contains it.
  if (!OldText.empty()) {
    ComboBox->SetText(OldText);
    return;
  }
  const std::string hint = LowerCase(Text);
  const TStringList& items = *ComboBox->Items();
  for (int i = 0; i < items.Count(); ++i) {
    if (LowerCase(items.Strings(i)).find(hint) != std::string::npos) {
      ComboBox->SetText(items.Strings(i));
      return;
    }
  }
}

bool TSFieldMappingEdit::Validate() {
  // A fresh list for each check; it is dropped again at the end, so ValidateItem called on its own
  // colours combos but collects no messages.
  FErrorLst = std::make_unique<TStringList>();
  DSC->Color = clWindow;
  DSI->Color = clWindow;
  if (DataSetOf(CategoryDS) == nullptr) {
    FErrorLst->Add("Category DataSet is not allocated");
    DSC->Color = clRed;
  }
  if (DataSetOf(ItemDS) == nullptr) {
    FErrorLst->Add("Item DataSet is not allocated");
    DSI->Color = clRed;
  }
  bool valid = true;
  // Every row is checked with no early stop, so all messages are collected, in table order.
  for (const TMappingRow& row : kMappingRows) {
    // IForeignKey2 is checked against the category data source because its Side is msCategory.
    TDataSource* source = row.Side == msCategory ? CategoryDS : ItemDS;
    if (!ValidateItem(this->*row.Combo, source, row.ItemName, row.MinSize, row.FieldType,
                      row.Required))
      valid = false;
  }
  FErrorText = FErrorLst->Text();
  FErrorLst.reset();
  return valid;
}

bool TSFieldMappingEdit::ValidateItem(TComboBox* ComboBox, TDataSource* DataSource,
                                      const std::string& ItemName, int FieldMinSize, int FieldType,
                                      bool Required) {
  ComboBox->Color = clWindow;
  const auto fail = [&](const std::string& Message) {
    if (FErrorLst != nullptr) FErrorLst->Add(Message);
    ComboBox->Color = clRed;
    return false;
  };
  const std::string text = ComboBox->Text();
  // Trim only decides emptiness; the lookup below uses the text as typed, so " Data" with a
  // leading space is looked up with it.
  if (Trim(text).empty()) return Required ? fail(ItemName + " is a required field ") : true;
  TDataSet* dataSet = DataSetOf(DataSource);
  // A row whose side has no data source passes once it has a text; that absence was reported by
  // Validate.
  if (dataSet == nullptr) return true;
  const std::optional<TFoundField> field = FindMappedField(*dataSet, text);
  if (!field) return fail("Field " + ItemName + " not found in DataSet " + dataSet->Name() + " ");
  // One message a row: a field of the wrong type has no size worth reporting.
  if (FieldType != kAnyFieldType) {
    const bool typeFits =
        IsTextType(FieldType) ? IsTextType(field->Type) : field->Type == FieldType;
    if (!typeFits) return fail("Invalid field type for field " + ItemName);
  }
  // Example: Category List Type needs 32, so a field of size 20 reports "is 20 bytes but minimum
  // size is 32 Bytes"; rows with 0, such as the data memos, skip this check.
  if (FieldMinSize > 0 && field->Size < FieldMinSize)
    return fail("Current size for field " + ItemName + " is " + std::to_string(field->Size) +
                " bytes but minimum size is " + std::to_string(FieldMinSize) + " Bytes");
  return true;
}

void TSFieldMappingEdit::SetFields() {
  if (Mapping == nullptr) return;
  TWebDavSynceCategoryFMapping& category = *Mapping->CategoryMapping();
  TWebDavSyncItemFMapping& item = *Mapping->ItemMapping();
  // The data sources are written even when they are nullptr.
  category.SetDataSource(CategoryDS);
  item.SetDataSource(ItemDS);
  for (const TMappingRow& row : kMappingRows) {
    if (row.CategoryField != nullptr) category.*row.CategoryField = (this->*row.Combo)->Text();
    if (row.ItemField != nullptr) item.*row.ItemField = (this->*row.Combo)->Text();
  }
  // The alias is always rebuilt with "=": "CatID" and "ID" give "CatID=ID", and two empty halves
  // give "=".
  item.ForeignKeyFieldAlias = IForeignKey1->Text() + "=" + IForeignKey2->Text();
}

namespace {

// The designed form's data source named by a chooser's text; nullptr for an empty text, a
// name the form lacks and a component that is no data source.
TDataSource* ChosenDataSource(IDesigner* Designer, const std::string& Name) {
  // Trim only decides emptiness; the designer is asked for the name as typed.
  if (Designer == nullptr || Trim(Name).empty()) return nullptr;
  return dynamic_cast<TDataSource*>(Designer->GetComponent(Name));
}

}  // namespace

// A name the form lacks sets CategoryDS to nullptr, so the reload disables and empties the
// category value rows; passing true keeps the chooser's typed text.
void TSFieldMappingEdit::DSCChange(TObject* /*Sender*/) {
  if (FReloading > 0) return;
  CategoryDS = ChosenDataSource(Designer, DSC->Text());
  ReloadItems(true);
}

void TSFieldMappingEdit::DSIChange(TObject* /*Sender*/) {
  if (FReloading > 0) return;
  ItemDS = ChosenDataSource(Designer, DSI->Text());
  ReloadItems(true);
}

// Shared by all fourteen row combos; ignored while the dialog fills them.
void TSFieldMappingEdit::CListTypeChange(TObject* /*Sender*/) {
  if (FReloading > 0) return;
  Validate();
}

void TSFieldMappingEdit::Button1Click(TObject* /*Sender*/) {
  // A passing check writes at once; a failing one writes only after Yes, and No leaves the dialog
  // open with nothing written.
  if (!Validate() && MessageDlg(FErrorText + "Continue anyways?", mtError, {mbYes, mbNo}) != mrYes)
    return;
  SetFields();
  // Button1 has no ModalResult of its own, so this is what closes the dialog with mrOk.
  SetModalResult(mrOk);
}

void TSFieldMappingEdit::Button2Click(TObject* /*Sender*/) {
  Close();
}

void TSFieldMappingEdit::Button3Click(TObject* /*Sender*/) {
  // A passing check shows nothing; only failures are reported.
  if (!Validate()) MessageDlg(FErrorText, mtError, {mbOK});
}

}  // namespace nephora::design
