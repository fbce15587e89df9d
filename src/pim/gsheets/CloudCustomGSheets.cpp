/*
 * Reaches Google spreadsheets: Drive lists and creates spreadsheet files, and the Sheets v4
 * service reads a spreadsheet's sheets and cells and writes values and grid changes. The component
 * holds the shared state. WorkSheetID names the spreadsheet that every sheet call addresses, and
 * Sheets is filled by ReadWorkSheet. Each TGSheetsSheet reaches the component through the pointer
 * it was created with, or else through its collection's owner. The usual order is to set
 * WorkSheetID (by hand, through GetWorkSheetId or through CreateWorkbook), then call
 * GetWorkSheetInfo or GetWorkSheet, then read or write cells on a sheet. Calls that need a
 * spreadsheet return early when WorkSheetID is empty.
 */
#include "pim/gsheets/CloudCustomGSheets.h"

#include <algorithm>
#include <optional>

#include "core/accounts/CloudCustomGoogle.h"
#include "core/base/CloudJSON.h"
#include "core/convert/CloudEncoders.h"
#include "core/rpc/CloudRpc.h"
#include "platform/markup/Json.h"
#include "platform/objects/Cast.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/Streams.h"
#include "platform/objects/StringList.h"
#include "platform/objects/SysUtils.h"
#include "platform/system/Files.h"

namespace nephora::gsheets {

namespace {

constexpr const char* kGSheetsDevURL = "https://console.developers.google.com";
constexpr const char* kGSheetsAPIHost = "sheets.googleapis.com";
constexpr const char* kGSheetsFeedsHost = "spreadsheets.google.com";
constexpr const char* kGSheetsUploadHost = "www.googleapis.com";
// The same port appears in the callback URL that AfterConstruction sets, so the two stay in step.
constexpr int kGSheetsCallBackPort = 8889;
// A Drive files query already percent-encoded ("%3D" is "=", "%2F" is "/"), which keeps only files
// of the spreadsheet MIME type.
constexpr const char* kSpreadsheetsQuery =
    "/drive/v3/files?q=mimeType%3D'application%2Fvnd.google-apps.spreadsheet'";

// Answers null for a value that is not an array, and for a null V.
const TJSONArray* GSheetArray(const TJSONValue* V) {
  return dynamic_cast<const TJSONArray*>(V);
}

// The blank table a new spreadsheet is made from: two lines of 17 empty quoted fields.
std::string GSheetsBlankTable() {
  std::string line;
  // The first field is `" "` and every later one adds `," "`, so the line holds 17 quoted single
  // spaces separated by commas.
  for (int i = 0; i < 17; ++i) line += i > 0 ? ",\" \"" : "\" \"";
  // The two lines are joined by CRLF, with no line break after the second.
  return line + "\r\n" + line;
}

// "updatedCells" above 0 in an accepted reply.
bool GSheetsCellsUpdated(const TRpcReply& Reply) {
  if (IsGSheetsError(Reply)) return false;
  // The field is read as text, so a missing field gives an empty string and a false result.
  const std::string updated = GetJSONText(Reply.Object(), "updatedCells");
  // A conversion error quotes the reply's text.
  return MaskingErrors(Reply.Masker(), [&] { return !updated.empty() && StrToInt(updated) > 0; });
}

}  // namespace

// Sheets replies follow the general Google error rule unchanged.
bool IsGSheetsError(const TRpcReply& Reply) {
  return IsGoogleError(Reply);
}

// --- Cells ------------------------------------------------------------------------------------

void TGSheetsCell::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const TGSheetsCell*>(Source);
  // A source that is not a cell goes to the base class. Assigning a cell to itself changes
  // nothing.
  if (src == nullptr) return TPersistent::Assign(Source);
  if (src == this) return;
  Col = src->Col;
  Row = src->Row;
  Content = src->Content;
  InputValue = src->InputValue;
  ID = src->ID;
  EditLink = src->EditLink;
  Position = src->Position;
  Updated = src->Updated;
}

// --- Sheets -----------------------------------------------------------------------------------

TGSheetsSheet::TGSheetsSheet(TWexCustomGSheets* Component)
    : FComponent(Component),
      FCells(std::make_unique<TGSheetsCellList>(Component)),
      FColumns(std::make_unique<TStringList>()) {}

TGSheetsSheet::~TGSheetsSheet() = default;

// Copies the fields, cells and column names. FComponent is not copied, so this sheet keeps its own
// component.
void TGSheetsSheet::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const TGSheetsSheet*>(Source);
  if (src == nullptr) return TPersistent::Assign(Source);
  if (src == this) return;
  ID = src->ID;
  Title = src->Title;
  RowCount = src->RowCount;
  ColCount = src->ColCount;
  Content = src->Content;
  Updated = src->Updated;
  FCells->Assign(src->FCells.get());
  FColumns->Assign(src->FColumns.get());
}

TWexCustomGSheets* TGSheetsSheet::GSheets() const {
  // FComponent is set when the sheet list creates the sheet; otherwise the owner is found through
  // the collection that holds the sheet.
  return FComponent != nullptr ? FComponent
                               : CollectionOwnerAs<TWexCustomGSheets, TGSheetsSheetList>(this);
}

TGSheetsCell* TGSheetsSheet::GetCellByPos(int ACol, int ARow) const {
  // Linear search that returns the first match. It answers null when no cell has that position,
  // for example before GetCells has run.
  for (TGSheetsCell* cell : *FCells)
    if (cell->Col == ACol && cell->Row == ARow) return cell;
  return nullptr;
}

// Fills one cell for every position of the block, so the count is rows times columns. Example:
// with RowCount 5, GetCells(0, 0, 2, 3) covers rows 1 to 5 and columns 2 to 3. The range is then
// "Title!B1:C5", giving 10 cells.
void TGSheetsSheet::GetCells(int AMinRow, int AMaxRow, int AMinCol, int AMaxCol) {
  TWexCustomGSheets* sheets = GSheets();
  const bool whole = AMinRow <= 0 && AMaxRow <= 0 && AMinCol <= 0 && AMaxCol <= 0;
  // The block asked for; an unset bound stands for the grid's edge.
  const int firstRow = whole || AMinRow <= 0 ? 1 : AMinRow;
  const int lastRow = whole || AMaxRow <= 0 ? RowCount : AMaxRow;
  const int firstCol = whole || AMinCol <= 0 ? 1 : AMinCol;
  const int lastCol = whole || AMaxCol <= 0 ? ColCount : AMaxCol;
  // Without a spreadsheet the address would name the collection: nothing is sent.
  if (sheets->WorkSheetID.empty()) {
    // No request is sent; the sheet is left with no cells.
    FCells->Clear();
    return;
  }
  // The title is percent-encoded, and columns are given as letters through NumberToString.
  const std::string range = URLEncode(Title) + "!" + TWexCustomGSheets::NumberToString(firstCol) +
                            IntToStr(firstRow) + ":" + TWexCustomGSheets::NumberToString(lastCol) +
                            IntToStr(lastRow);
  FillWhole(*sheets, *FCells, [&] {
    const TRpcReply reply = SendListingItem(
        sheets->Rpc(), TRpcRequest("GET", sheets->SpreadsheetUrl() + "/values/" + range));
    // Every value range names its range; an empty block leaves "values" out.
    if (GetJSONString(reply.Object(), "range").empty()) RaiseNotAListing(reply);
    const TJSONArray* values = ListingItems(reply, "values", laNoItems);
    // Every row is checked before any cell is added, so a bad row raises before this pass creates
    // cells.
    for (int r = 0; values != nullptr && r < values->Count(); ++r)
      if (GSheetArray(values->Items(r)) == nullptr)
        throw EConvertError("Sheet values hold a row that is no array: " +
                            JSONFound(*sheets, *values->Items(r)));
    // The returned block starts at the block's first row and column; its rows may be shorter
    // than the block, and absent rows are empty.
    for (int r = firstRow; r <= lastRow; ++r) {
      // Rows past the end of the returned ones give a null row, so their cells stay empty.
      const int rowAt = r - firstRow;
      const TJSONArray* row = values != nullptr && rowAt < values->Count()
                                  ? GSheetArray(values->Items(rowAt))
                                  : nullptr;
      for (int c = firstCol; c <= lastCol; ++c) {
        TGSheetsCell* cell = FCells->Add();
        cell->Row = r;
        cell->Col = c;
        // Cells past a short row's end keep an empty Content. A value is copied only when it is a
        // string and not also a TJSONNumber; any other value leaves Content empty.
        const int colAt = c - firstCol;
        if (row != nullptr && colAt < row->Count())
          if (const auto* text = dynamic_cast<const TJSONString*>(row->Items(colAt));
              text != nullptr && dynamic_cast<const TJSONNumber*>(text) == nullptr)
            cell->Content = text->Value();
      }
    }
  });
}

// Sends one row as {"values":[Row]} to the given A1 range. It is true only when the reply is
// accepted and reports more than zero updated cells.
bool TGSheetsSheet::PutValues(const std::string& Range, const std::vector<std::string>& Row) const {
  TWexCustomGSheets* sheets = GSheets();
  if (sheets->WorkSheetID.empty()) return false;
  // USER_ENTERED: the service reads each value as typed into its editor (a formula too).
  return GSheetsCellsUpdated(sheets->Rpc(true).Send(
      "PUT", sheets->SpreadsheetUrl() + "/values/" + Range + "?valueInputOption=USER_ENTERED",
      TJSONBody().Add("values", std::vector<std::vector<std::string>>{Row}).Text()));
}

bool TGSheetsSheet::UpdateCell(TGSheetsCell* ACell) {
  // Example: Col 28, Row 3 makes the range "Title!AB3".
  return PutValues(
      URLEncode(Title) + "!" + TWexCustomGSheets::NumberToString(ACell->Col) + IntToStr(ACell->Row),
      {ACell->Content});
}

bool TGSheetsSheet::UpdateCell(int ACol, int ARow, const std::string& AValue) {
  // The component owns this one scratch cell, and each call overwrites it. PutValues sends only
  // Content.
  TGSheetsCell* scratch = GSheets()->FScratchCell.get();
  scratch->Content = AValue;
  scratch->InputValue = AValue;
  scratch->Col = ACol;
  scratch->Row = ARow;
  return UpdateCell(scratch);
}

bool TGSheetsSheet::AddRow(const TStrings* AValues) {
  GSheets();
  // The grid grows first. If that fails, RowCount stays as it was and nothing is written.
  const int n = RowCount + 1;
  if (!SetWorkSheetSize(ColCount, n)) return false;
  RowCount = n;
  std::vector<std::string> row;
  // The row is cut to ColCount values, and missing ones are empty strings. Example: ColCount 3,
  // RowCount 10 and values {"x"} write ["x","",""] at "Title!A11".
  for (int i = 0; i < ColCount; ++i)
    row.push_back(AValues != nullptr && i < AValues->Count() ? AValues->Strings(i) : std::string());
  return PutValues(URLEncode(Title) + "!A" + IntToStr(n), row);
}

bool TGSheetsSheet::BatchUpdate(const std::string& Body) const {
  TWexCustomGSheets* sheets = GSheets();
  if (sheets->WorkSheetID.empty()) return false;
  const TRpcClient rpc = sheets->Rpc(true);
  // True when the batchUpdate reply passes the client's error rule (IsGSheetsError).
  return !rpc.IsError(rpc.Send("POST", sheets->SpreadsheetUrl() + ":batchUpdate", Body));
}

bool TGSheetsSheet::RemoveRow(int ARowIndex) {
  // In the Sheets dimension range, startIndex is zero-based and endIndex is exclusive: ARowIndex 0
  // deletes the first row.
  const TJSONBody range = TJSONBody()
                              .Add("sheetId", ID)
                              .Add("dimension", "ROWS")
                              .Add("startIndex", ARowIndex)
                              .Add("endIndex", ARowIndex + 1);
  const bool removed =
      BatchUpdate(TJSONBody()
                      .Add("requests", std::vector<TJSONBody>{TJSONBody().Add(
                                           "deleteDimension", TJSONBody().Add("range", range))})
                      .Text());
  // The grid is one row shorter: a later AddRow resizes from the new count.
  if (removed && RowCount > 0) --RowCount;
  return removed;
}

// The "fields" mask limits the update to the row and column counts. The sheet's own RowCount and
// ColCount are left to the caller; AddRow sets RowCount.
bool TGSheetsSheet::SetWorkSheetSize(int AColCount, int ARowCount) {
  const TJSONBody properties =
      TJSONBody()
          .Add("sheetId", ID)
          .Add("gridProperties",
               TJSONBody().Add("rowCount", ARowCount).Add("columnCount", AColCount));
  return BatchUpdate(
      TJSONBody()
          .Add("requests", std::vector<TJSONBody>{TJSONBody().Add(
                               "updateSheetProperties",
                               TJSONBody()
                                   .Add("properties", properties)
                                   .Add("fields", "gridProperties(rowCount,columnCount)"))})
          .Text());
}

TGSheetsSheetList::TGSheetsSheetList(TWexCustomGSheets* AOwner) : TCollectionOf(AOwner) {}

std::unique_ptr<TGSheetsSheet> TGSheetsSheetList::GetItemClass() const {
  // When the owner is not a TWexCustomGSheets, the sheet gets a null component and GSheets falls
  // back to the collection's owner.
  return std::make_unique<TGSheetsSheet>(dynamic_cast<TWexCustomGSheets*>(Owner()));
}

// --- The component ----------------------------------------------------------------------------

TWexCustomGSheets::TWexCustomGSheets(TComponent* AOwner)
    : TCloudGoogleWin(AOwner),
      FSheetsAPIBase(std::string("https://") + kGSheetsAPIHost + "/v4/"),
      FScratchCell(std::make_unique<TGSheetsCell>()) {}

TWexCustomGSheets::~TWexCustomGSheets() = default;

// Sets the Drive and feeds scopes, the developer console URL, the service name and the local
// callback. Only then is the sheet list created, so Sheets is empty before AfterConstruction runs.
void TWexCustomGSheets::AfterConstruction() {
  TCloudGoogleWin::AfterConstruction();
  Scopes()->Add(std::string("https://") + kGoogleAPIHost + "/auth/drive");
  Scopes()->Add(std::string("https://") + kGoogleAPIHost + "/auth/drive.file");
  Scopes()->Add(std::string("https://") + kGSheetsFeedsHost + "/feeds");
  App()->DevURL = kGSheetsDevURL;
  App()->Service = "Google Drive";
  App()->SetCallBackURL("http://127.0.0.1:" + IntToStr(kGSheetsCallBackPort) + "/");
  App()->CallBackPort = kGSheetsCallBackPort;
  FSheets = CreateSheets();
}

std::uint32_t TWexCustomGSheets::GetVersionNr() const {
  return MakeLong(MakeWord(1, 0), MakeWord(1, 1));
}

std::unique_ptr<TGSheetsSheetList> TWexCustomGSheets::CreateSheets() {
  return std::make_unique<TGSheetsSheetList>(this);
}

// JsonType is true for requests that send a JSON body: value writes, batch updates and file
// creation.
TRpcClient TWexCustomGSheets::Rpc(bool JsonType) {
  return GoogleRpc(IsGSheetsError, {}, JsonType);
}

std::string TWexCustomGSheets::SpreadsheetUrl() const {
  // An empty WorkSheetID would end the URL at "spreadsheets/", which is why sheet calls check it
  // first.
  return FSheetsAPIBase + "spreadsheets/" + URLEncode(WorkSheetID);
}

// Bijective base-26 letters: 1 gives "A", 26 gives "Z", 27 gives "AA", and zero or a negative
// number gives "". Tracing 28: (27 % 26) puts "B" first and Number becomes 1; then (0 % 26) puts
// "A" in front, giving "AB".
std::string TWexCustomGSheets::NumberToString(int Number) {
  std::string letters;
  while (Number > 0) {
    letters.insert(letters.begin(), static_cast<char>('A' + (Number - 1) % 26));
    Number = (Number - 1) / 26;
  }
  return letters;
}

bool TWexCustomGSheets::TestTokens() {
  const std::unique_ptr<TJSONObject> about =
      Rpc().Call("GET", std::string("https://") + kGoogleAPIHost + "/drive/v2/about/");
  // True only when the Drive "about" reply is an object with a non-empty "name".
  return about != nullptr && !GetJSONText(about.get(), "name").empty();
}

std::vector<TGSheetsWorksheet> TWexCustomGSheets::GetAvailableWorkSheets() {
  std::vector<TGSheetsWorksheet> result;
  const std::string url = std::string("https://") + kGoogleAPIHost + kSpreadsheetsQuery;
  PageThrough(
      Rpc(), [&](const std::string& Next) { return GooglePageRequest(url, Next); },
      [&](const TRpcReply& Page) {
        // A page that is not a "drive#fileList" listing of files is rejected by
        // GoogleListingObjects.
        for (const TJSONObject* file :
             GoogleListingObjects(Page, "drive#fileList", "Spreadsheet files", "files"))
          result.push_back({GetJSONText(file, "name"), GetJSONText(file, "id")});
        // Answers the page's "nextPageToken", which is empty when the reply has none.
        return GetJSONText(Page.Object(), "nextPageToken");
      });
  // Sheets is emptied only after every page has been read, so a caller reads the spreadsheet again
  // afterwards.
  FSheets->Clear();
  return result;
}

std::string TWexCustomGSheets::GetWorkSheetId(const std::string& AWorkSheetTitle) {
  // Exact, case-sensitive title match. The first file wins among files with the same title.
  // Because this lists the files, it also empties Sheets.
  for (const TGSheetsWorksheet& sheet : GetAvailableWorkSheets())
    if (sheet.Name == AWorkSheetTitle) return sheet.ID;
  return std::string();
}

void TWexCustomGSheets::ReadWorkSheet(bool WithCells) {
  // Without a spreadsheet the address would name the collection: nothing is sent.
  if (WorkSheetID.empty()) return;
  // ID, Title and Sheets change together, once the spreadsheet (and its cells) read whole.
  std::string id;
  std::optional<std::string> title;
  FillWhole(*this, *FSheets, [&] {
    const TRpcReply reply =
        SendListingItem(Rpc(), TRpcRequest("GET", SpreadsheetUrl() + "?includeGridData=false"));
    // A spreadsheet names itself and holds its sheets.
    id = GetJSONText(reply.Object(), "spreadsheetId");
    // A reply without a "spreadsheetId" is not a spreadsheet.
    if (id.empty()) RaiseNotAListing(reply);
    const std::vector<const TJSONObject*> entries =
        ListingObjects(*this, ListingItems(reply, "sheets"), "Spreadsheet sheets");
    // Title keeps its old value when the reply has no "properties" object.
    if (const TJSONObject* properties = GetJSONObjectMember(reply.Object(), "properties"))
      title = GetJSONText(properties, "title");
    // Each sheet goes where its "index" says: the sheets are ordered by it, those without
    // one after the others, in the order of the reply.
    std::vector<std::pair<std::int64_t, TGSheetsSheet*>> order;
    for (const TJSONObject* entry : entries) {
      TGSheetsSheet* sheet = FSheets->Add();
      // A sheet without a numeric "index" sorts after every indexed one.
      std::int64_t index = INT64_MAX;
      const TJSONObject* properties = GetJSONObjectMember(entry, "properties");
      if (properties != nullptr) {
        sheet->ID = GetJSONText(properties, "sheetId");
        sheet->Title = GetJSONText(properties, "title");
        if (dynamic_cast<const TJSONNumber*>(properties->GetValue("index")) != nullptr)
          index = GetJSONInt64(properties, "index");
        if (const TJSONObject* grid = GetJSONObjectMember(properties, "gridProperties")) {
          sheet->RowCount = GetJSONInt(grid, "rowCount");
          sheet->ColCount = GetJSONInt(grid, "columnCount");
        }
      }
      order.emplace_back(index, sheet);
    }
    // Example: indexes 2, 0, none, 1 in reply order end up as 0, 1, 2, none. The stable sort keeps
    // reply order among equal keys.
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& A, const auto& B) { return A.first < B.first; });
    for (std::size_t k = 0; k < order.size(); ++k) order[k].second->SetIndex(static_cast<int>(k));
    // Each sheet reads its whole grid, as sized by the counts just read.
    if (WithCells)
      for (TGSheetsSheet* sheet : *FSheets) sheet->GetCells(0, 0, 0, 0);
  });
  // Reached only when the fill returned, so a failure leaves ID and Title unchanged.
  ID = std::move(id);
  if (title) Title = std::move(*title);
}

void TWexCustomGSheets::GetWorkSheetInfo() {
  ReadWorkSheet(false);
}

void TWexCustomGSheets::GetWorkSheet() {
  ReadWorkSheet(true);
}

// Builds the blank CSV, creates the Drive file as a spreadsheet, uploads the table into it, then
// reads the spreadsheet twice around resizing its first sheet.
void TWexCustomGSheets::CreateWorkbook(const std::string& ATitle) {
  // The table travels from a file of its own, removed on every path.
  const TTempFile table("nephora-gsheets-");
  {
    const std::string blank = GSheetsBlankTable();
    // The inner block closes the stream before the file is uploaded.
    TFileStream out(table.Name(), fmOpenWrite);
    out.WriteBuffer(blank.data(), static_cast<std::int64_t>(blank.size()));
  }
  const TRpcReply created =
      Rpc(true).Send("POST",
                     std::string("https://") + kGoogleAPIHost +
                         "/drive/v2/files/?convert=true&key=" + URLEncode(App()->Key()),
                     TJSONBody()
                         .Add("title", ATitle)
                         .Add("description", ATitle)
                         .Add("mimeType", "application/vnd.google-apps.spreadsheet")
                         .Add("convert", "true")
                         .Text());
  const std::string id = created.Object() != nullptr ? GetJSONText(created.Object(), "id") : "";
  // A reply without an "id" raises, quoting the reply's text, and WorkSheetID is not changed.
  if (id.empty()) throw Exception("Upload Error: " + ErrorTextOf(*this, created.Text));
  // Set before the upload, so the reads that follow address the new spreadsheet.
  WorkSheetID = id;

  TRpcUpload upload;
  upload.Url = std::string("https://") + kGSheetsUploadHost + "/upload/drive/v2/files/" +
               URLEncode(id) + "/?convert=true";
  upload.Command = hcPutMultiPart;
  upload.FileName = table.Name();
  upload.Form.FileHeader(FormDataPartHeader("userfile", "export.CSV", "application/octet-stream"));
  // The upload's outcome shows in the metadata read that follows.
  Rpc().Upload(std::move(upload));

  GetWorkSheet();
  // Resizes the first sheet to 5 columns and 10 rows. The second read picks up the new counts.
  if (FSheets->Count() > 0) FSheets->Items(0)->SetWorkSheetSize(5, 10);
  GetWorkSheet();
}

}  // namespace nephora::gsheets
