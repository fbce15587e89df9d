#pragma once
// The Google Sheets client: the user's spreadsheet files (Drive API), a spreadsheet's sheets
// and their grid sizes, cell values read and written by range, rows appended and removed,
// sheets resized (Sheets API version 4), and new spreadsheets made from an uploaded blank
// table. Signs in through the Google account base on the callback port 8889.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/accounts/CloudGoogleWin.h"
#include "platform/objects/Classes.h"

namespace nephora {
class TJSONObject;
class TRpcClient;
struct TRpcReply;
class TStringList;
class TStrings;
}  // namespace nephora

namespace nephora::gsheets {

class TWexCustomGSheets;

/// The service's error rule: a reply is an error unless its status is 2xx and it is a JSON
/// object without an "error" member.
bool IsGSheetsError(const TRpcReply& Reply);

/// One spreadsheet file of the user's list.
struct TGSheetsWorksheet {
  /// The file's name.
  std::string Name;
  /// The file's identifier: what WorkSheetID takes.
  std::string ID;
};

/// An author record the component carries for the application; no operation fills it.
struct TGSheetWorkSheetAuthor {
  std::string Name;
  std::string Email;
};

/// One cell of a sheet; Col and Row count from 1 (column A, the first row).
class TGSheetsCell : public TCollectionItem {
 public:
  std::string ClassName() const override { return "TGSheetsCell"; }

  int Col = 0;
  int Row = 0;
  /// The value read by GetCells, or the value UpdateCell writes.
  std::string Content;
  /// The value last written through UpdateCell(ACol, ARow, AValue).
  std::string InputValue;
  /// Carried for the application; no operation fills them.
  std::string ID;
  std::string EditLink;
  std::string Position;
  std::string Updated;

  /// Copies every field from another TGSheetsCell; other sources raise as TPersistent does.
  void Assign(const TPersistent* Source) override;
};

/// The cells of a sheet; its owner is the sheet list's component.
class TGSheetsCellList : public TCollectionOf<TGSheetsCell> {
 public:
  using TCollectionOf::TCollectionOf;
  std::string ClassName() const override { return "TGSheetsCellList"; }
};

/// One sheet (tab) of the open spreadsheet. Owns its Cells and Columns. Its operations
/// address the spreadsheet WorkSheetID of the component whose Sheets holds it.
class TGSheetsSheet : public TCollectionItem {
 public:
  /// Component: the owner of the sheet list the sheet is made for (may be nullptr).
  explicit TGSheetsSheet(TWexCustomGSheets* Component = nullptr);
  ~TGSheetsSheet() override;
  std::string ClassName() const override { return "TGSheetsSheet"; }

  /// "sheetId" of the metadata, as text.
  std::string ID;
  std::string Title;
  int RowCount = 0;
  int ColCount = 0;
  TGSheetsCellList* Cells() const noexcept { return FCells.get(); }
  /// Carried for the application; no operation fills them.
  TStringList* Columns() const noexcept { return FColumns.get(); }
  std::string Content;
  std::string Updated;

  /// Copies ID, Title, RowCount, ColCount, Content, Updated, the cells and the columns from
  /// another TGSheetsSheet; other sources raise as TPersistent does.
  void Assign(const TPersistent* Source) override;

  /// The first cell of Cells at ACol, ARow; nullptr when none.
  virtual TGSheetsCell* GetCellByPos(int ACol, int ARow) const;
  /// Refills Cells. All bounds 0 or less: the whole grid, RowCount times ColCount cells
  /// numbered from (1, 1). Otherwise the block AMinRow..AMaxRow by AMinCol..AMaxCol (a bound
  /// of 0 or less stands for the grid's first or last row or column), its cells numbered by
  /// their row and column in the sheet. A reply refused, cut short or that is no value range
  /// (no "range", "values" no array) raises (EListingError, the transport error), as does a
  /// row that is no array (EConvertError); Cells then holds what it held.
  virtual void GetCells(int AMinRow, int AMaxRow, int AMinCol, int AMaxCol);
  /// Appends one row below the last (the sheet grows by one row first; RowCount follows),
  /// holding AValues in column order; values beyond ColCount are not sent.
  virtual bool AddRow(const TStrings* AValues);
  /// Writes ACell's Content into the sheet's cell at ACell's Col and Row; true when the
  /// service reports an updated cell.
  virtual bool UpdateCell(TGSheetsCell* ACell);
  TGSheetsCell* GetCell(int ACol, int ARow) const { return GetCellByPos(ACol, ARow); }
  /// Writes AValue into the cell at ACol, ARow through the component's scratch cell.
  bool UpdateCell(int ACol, int ARow, const std::string& AValue);
  /// Removes the row at the zero-based ARowIndex; RowCount goes down by one on success.
  bool RemoveRow(int ARowIndex);
  /// Sets the sheet's grid on the service to AColCount columns and ARowCount rows; RowCount
  /// and ColCount are left as they are.
  bool SetWorkSheetSize(int AColCount, int ARowCount);

  /// The component whose sheets these are; raises EInvalidCast when there is none.
  TWexCustomGSheets* GSheets() const;

 private:
  bool BatchUpdate(const std::string& Body) const;
  bool PutValues(const std::string& Range, const std::vector<std::string>& Row) const;

  TWexCustomGSheets* FComponent;
  std::unique_ptr<TGSheetsCellList> FCells;
  std::unique_ptr<TStringList> FColumns;
};

/// The sheets of the open spreadsheet; owned by the component.
class TGSheetsSheetList : public TCollectionOf<TGSheetsSheet> {
 public:
  explicit TGSheetsSheetList(TWexCustomGSheets* AOwner);
  std::string ClassName() const override { return "TGSheetsSheetList"; }

 protected:
  /// A new sheet of the list's item class, made for the list's component.
  virtual std::unique_ptr<TGSheetsSheet> GetItemClass() const;
  std::unique_ptr<TCollectionItem> CreateItem() const override { return GetItemClass(); }
};

/// The Google Sheets client. Owns Sheets and, through them, every cell it read, and the
/// scratch cell of UpdateCell(ACol, ARow, AValue). Main thread only.
class TWexCustomGSheets : public TCloudGoogleWin {
 public:
  explicit TWexCustomGSheets(TComponent* AOwner);
  ~TWexCustomGSheets() override;
  std::string ClassName() const override { return "TWexCustomGSheets"; }

  /// The Drive file identifier of the open spreadsheet.
  std::string WorkSheetID;
  /// Carried for the application.
  std::string WorkSheetTitle;
  /// "spreadsheetId" and title of the last metadata read.
  std::string ID;
  std::string Title;
  TGSheetsSheetList* Sheets() const noexcept { return FSheets.get(); }
  TGSheetWorkSheetAuthor Author;
  std::string Link;
  std::string UpdatedTime;

  /// True when the Drive API answers the token with the user's "name".
  bool TestTokens() override;
  /// The user's spreadsheet files, every page of the list; Sheets is cleared once the list
  /// came whole. A page refused, cut short or not a listing (its "kind" not the file list's,
  /// "files" no array of objects) raises (EListingError, the transport error or
  /// EConvertError) and leaves Sheets as it was.
  virtual std::vector<TGSheetsWorksheet> GetAvailableWorkSheets();
  /// The identifier of the first listed spreadsheet named AWorkSheetTitle exactly; empty
  /// when the whole list holds none. Sheets is cleared. Raises as GetAvailableWorkSheets.
  std::string GetWorkSheetId(const std::string& AWorkSheetTitle);
  /// Reads ID, Title and Sheets (without cells) of WorkSheetID. A reply refused, cut short
  /// or that is no spreadsheet (no "spreadsheetId", "sheets" no array of objects) raises
  /// (EListingError, the transport error, EConvertError) and changes none of the three.
  void GetWorkSheetInfo();
  /// As GetWorkSheetInfo, then reads every sheet's whole grid of cells; a grid that fails
  /// (GetCells) fails the whole read, which changes nothing then.
  virtual void GetWorkSheet();
  /// Creates a spreadsheet titled ATitle from a blank table, opens it (WorkSheetID), gives its
  /// first sheet 5 columns and 10 rows and reads its sheets. Raises "Upload Error: " and the
  /// service's reply when the service does not create the file.
  void CreateWorkbook(const std::string& ATitle);
  /// The column letters of column Number in A1 notation (1: A, 27: AA); empty for 0 or less.
  static std::string NumberToString(int Number);

 protected:
  void AfterConstruction() override;
  std::uint32_t GetVersionNr() const override;
  /// Makes the sheet list of the component.
  virtual std::unique_ptr<TGSheetsSheetList> CreateSheets();

 private:
  friend class TGSheetsSheet;
  TRpcClient Rpc(bool JsonType = false);
  void ReadWorkSheet(bool WithCells);
  /// The Sheets API address of the open spreadsheet ("https://.../v4/spreadsheets/<id>").
  std::string SpreadsheetUrl() const;

  std::string FSheetsAPIBase;
  std::unique_ptr<TGSheetsSheetList> FSheets;
  std::unique_ptr<TGSheetsCell> FScratchCell;
};

}  // namespace nephora::gsheets
