#pragma once
// The dialog in which the developer maps the fields of a WebDAV database storage target: the
// category and item data sources, a field for each mapped value (guessed by name), and checks
// of the fields' names, types and sizes. Main thread only.

#include <memory>
#include <string>

#include "platform/ui/Forms.h"

namespace nephora {
class TComboBox;
class TDataSource;
class TGroupBox;
class TLabel;
class TStringList;
namespace webdav {
class TWebDavStorageDBFieldMapping;
}
}  // namespace nephora

namespace nephora::design {

class IDesigner;

/// The dialog form "Database Storage Mapping". Its controls are made with it and owned by it.
/// It works on its own copies of the choices (the combo texts, CategoryDS and ItemDS) until
/// OK, which writes them into Mapping (SetFields) and closes the dialog with mrOk; Cancel and
/// the close box write nothing (mrCancel). Problems are shown in the dialog (red combos, the
/// message list), never raised.
class TSFieldMappingEdit : public TForm {
 public:
  explicit TSFieldMappingEdit(TComponent* AOwner);
  ~TSFieldMappingEdit() override;
  std::string ClassName() const override { return "TSFieldMappingEdit"; }
  void AfterConstruction() override;

  TGroupBox* GroupBox1 = nullptr;
  TGroupBox* GroupBox2 = nullptr;
  /// The data-source choosers: the names of the designed form's data sources.
  TComboBox* DSC = nullptr;
  TComboBox* DSI = nullptr;
  // The category rows.
  TComboBox* CDataField = nullptr;
  TComboBox* CListType = nullptr;
  TComboBox* CService = nullptr;
  TComboBox* CSyncToken = nullptr;
  TComboBox* CUsername = nullptr;
  // The item rows.
  TComboBox* IDataField = nullptr;
  TComboBox* IContentType = nullptr;
  TComboBox* IItemState = nullptr;
  TComboBox* IETagField = nullptr;
  TComboBox* IPathField = nullptr;
  TComboBox* IModifiedDateTime = nullptr;
  TComboBox* ICreationDateField = nullptr;
  /// The item data set's key field and, after "=", the category data set's.
  TComboBox* IForeignKey1 = nullptr;
  TComboBox* IForeignKey2 = nullptr;
  TButton* Button1 = nullptr;
  TButton* Button2 = nullptr;
  TButton* Button3 = nullptr;

  /// What the dialog edits, set by its editor before ReloadItems (none of them owned).
  webdav::TWebDavStorageDBFieldMapping* Mapping = nullptr;
  TDataSource* ItemDS = nullptr;
  TDataSource* CategoryDS = nullptr;
  IDesigner* Designer = nullptr;

  /// Fills the combos from the two data sources and the mapping, lists the designed form's
  /// data sources in the choosers (unless DontLoadComponents), checks, then guesses empty
  /// fields.
  void ReloadItems(bool DontLoadComponents);
  /// SetNearest for each value row with the mapping's field name and the row's hint.
  void LoadValues();
  /// A non-empty OldText is shown as it is; an empty one is replaced by the first of the
  /// combo's fields whose name contains Text (letter case ignored), if any.
  void SetNearest(const std::string& OldText, const std::string& Text, TComboBox* ComboBox);
  /// Checks all fourteen rows; ErrorText then holds the messages, one a line. A missing data
  /// source is reported but does not fail the check by itself.
  bool Validate();
  /// Checks one row's field against DataSource's data set (its fields, else its field
  /// definitions): present (when the text is not empty), of the row's type (-1: any) and at
  /// least FieldMinSize (0: no minimum). A failure adds its message and colours the combo red.
  bool ValidateItem(TComboBox* ComboBox, TDataSource* DataSource, const std::string& ItemName,
                    int FieldMinSize, int FieldType, bool Required);
  /// Writes the data sources and the combos' field names into Mapping.
  void SetFields();
  void AddToList(const std::string& S);
  /// The messages of the last check, one a line.
  const std::string& ErrorText() const noexcept { return FErrorText; }

  void DSCChange(TObject* Sender);
  void DSIChange(TObject* Sender);
  void CListTypeChange(TObject* Sender);
  void Button1Click(TObject* Sender);
  void Button2Click(TObject* Sender);
  void Button3Click(TObject* Sender);

 private:
  /// Chooser changes and per-row checks wait while the dialog fills its own combos.
  int FReloading = 0;
  std::unique_ptr<TStringList> FDsList;
  std::unique_ptr<TStringList> FErrorLst;
  std::string FErrorText;
};

}  // namespace nephora::design
