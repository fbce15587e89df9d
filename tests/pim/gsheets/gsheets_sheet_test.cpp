// The Google Sheets sheet operations against the Sheets API fake: reading cells (the whole
// grid, a block, a title with a blank), writing one cell, appending and removing rows,
// resizing; the column letters; the records' copies and the component's defaults.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GSheetsTest.h"
#include "core/rpc/CloudRpc.h"
#include "pim/DeclaredDefaults.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/StringList.h"
#include "platform/objects/SysUtils.h"

namespace nephora::gsheets {
namespace {

using test::FakeReply;

// The service headers expected on every request that sends a JSON body.
const std::vector<std::string> kJsonHeaders = {"Authorization: Bearer T0K3N",
                                               "Content-Type: application/json"};

// Columns are lettered in base 26 with no zero digit: 27 is "AA", 702 = 26 × 26 + 26 is "ZZ", and
// 703 is "AAA". Zero and negative numbers give "".
TEST(GSheetsColumns, NumberToString) {
  const struct Case {
    int number;
    const char* letters;
  } cases[] = {{0, ""},     {-3, ""},    {1, "A"},     {26, "Z"},     {27, "AA"},     {52, "AZ"},
               {53, "BA"},  {78, "BZ"},  {702, "ZZ"}, {703, "AAA"}, {18278, "ZZZ"}};
  for (const Case& c : cases) EXPECT_EQ(TWexCustomGSheets::NumberToString(c.number), c.letters) << c.number;
}

// (Row, Col) and Content of every cell, in order.
std::vector<std::string> CellTexts(const TGSheetsSheet& Sheet) {
  // Records each cell as Row,Col=Content, in the order of the Cells collection.
  std::vector<std::string> texts;
  for (const TGSheetsCell* cell : *Sheet.Cells())
    texts.push_back(IntToStr(cell->Row) + "," + IntToStr(cell->Col) + "=" + cell->Content);
  return texts;
}

TEST_F(GSheetsTest, WholeGridIsFilledFromShorterRows) {
  // The five replies are served in turn to the five GetCells calls below.
  FFake.On("GET", "/v4/spreadsheets/s%201/values/Data!A1:B3")
      .Reply(FakeReply::Json(200, R"({"range": "Data!A1:B3", "values": [["a", "b"], ["c"]]})"))
      .Reply(FakeReply::Json(200, R"({"range": "Data!A1:B3", "values": [[1, "b", true],)"
                                  R"( [null, {"x": 1}]]})"))
      .Reply(FakeReply::Json(200, R"({"range": "Data!A1:B3"})"))
      .Reply(FakeReply::Json(200, R"({"range": "Data!A1:B3", "values": [["a"], "row"]})"))
      .Reply(FakeReply::Json(200, R"({"values": [["a"]]})"));
  TGSheetsSheet* sheet = Sheet("Data", 3, 2);
  sheet->GetCells(0, 0, 0, 0);
  // Rows shorter than the 3-by-2 grid are padded with empty cells, laid out row by row.
  EXPECT_EQ(CellTexts(*sheet), (std::vector<std::string>{"1,1=a", "1,2=b", "2,1=c", "2,2=",
                                                         "3,1=", "3,2="}));
  // GetCell takes the column first: (2, 1) is row 1, column 2, which holds "b".
  EXPECT_EQ(sheet->GetCell(2, 1)->Content, "b");
  EXPECT_EQ(sheet->GetCellByPos(3, 1), nullptr);
  // 1, true, null and the object all read as empty cells. The extra third value in the first row,
  // beyond the two columns, adds no cell.
  sheet->GetCells(0, 0, 0, 0);  // values other than texts give empty cells
  EXPECT_EQ(CellTexts(*sheet), (std::vector<std::string>{"1,1=", "1,2=b", "2,1=", "2,2=",
                                                         "3,1=", "3,2="}));
  sheet->GetCells(0, 0, 0, 0);  // an empty block leaves "values" out: the grid of empty cells
  EXPECT_EQ(sheet->Cells()->Count(), 6);
  EXPECT_EQ(sheet->GetCell(1, 1)->Content, "");
  // A row that is no array, and a reply that names no range, fail; the cells stay.
  sheet->GetCell(1, 1)->Content = "held";
  // A row that is not an array raises EConvertError; a reply without a range raises EListingError.
  // Both leave the six cells and "held" in place.
  EXPECT_THROW(sheet->GetCells(0, 0, 0, 0), EConvertError);
  EXPECT_THROW(sheet->GetCells(0, 0, 0, 0), EListingError);
  EXPECT_EQ(sheet->Cells()->Count(), 6);
  EXPECT_EQ(sheet->GetCell(1, 1)->Content, "held");
  for (const test::RecordedRequest& r : FFake.Requests())
    EXPECT_EQ(ServiceHeaders(r), std::vector<std::string>{"Authorization: Bearer T0K3N"});
}

// A block's cells carry their own rows and columns, so that a cell read and written back
// lands where it was read.
TEST_F(GSheetsTest, BlockCellsAreNumberedByTheirPlaceInTheSheet) {
  FFake.On("GET", "/v4/spreadsheets/s%201/values/Data!B2:D9")
      .Reply(FakeReply::Json(200, R"({"range": "Data!B2:D9", "values": [["b2", "c2"], [], ["b4", "c4", "d4"]]})"));
  FFake.On("PUT", "/v4/spreadsheets/s%201/values/Data!C4?valueInputOption=USER_ENTERED")
      .Reply(FakeReply::Json(200, R"({"updatedCells": 1})"));
  TGSheetsSheet* sheet = Sheet("Data", 1000, 26);
  // Rows 2 to 9 and columns 2 to 4 give the range B2:D9, read as 8 rows by 3 columns = 24 cells.
  // The empty row 3 becomes empty cells.
  sheet->GetCells(2, 9, 2, 4);
  ASSERT_EQ(sheet->Cells()->Count(), 8 * 3);
  EXPECT_EQ(sheet->Cells()->Items(0)->Row, 2);
  EXPECT_EQ(sheet->Cells()->Items(0)->Col, 2);
  EXPECT_EQ(sheet->GetCell(2, 2)->Content, "b2");
  EXPECT_EQ(sheet->GetCell(3, 2)->Content, "c2");
  EXPECT_EQ(sheet->GetCell(2, 3)->Content, "");
  EXPECT_EQ(sheet->GetCell(4, 4)->Content, "d4");
  // A1 lies outside the block that was read, so there is no cell for it.
  EXPECT_EQ(sheet->GetCell(1, 1), nullptr);
  TGSheetsCell* cell = sheet->GetCell(3, 4);
  EXPECT_EQ(cell->Content, "c4");
  cell->Content = "changed";
  // The cell keeps column 3 and row 4, so it is written back to C4.
  EXPECT_TRUE(sheet->UpdateCell(cell));
}

TEST_F(GSheetsTest, TitleWithABlankIsEncodedInTheRange) {
  // The blank in the title is sent as %20, with no quotes. The quoted range in the reply is still
  // accepted.
  FFake.On("GET", "/v4/spreadsheets/s%201/values/My%20Sheet!A1:Z1000")
      .Reply(FakeReply::Json(200, R"({"range": "'My Sheet'!A1:Z1000", "values": []})"));
  Sheet("My Sheet", 1000, 26)->GetCells(0, 0, 0, 0);
  EXPECT_EQ(FFake.RequestCount(), 1u);
}

// Four replies in turn: one cell updated is true, zero is false, a 400 is false, and a count that
// is not a number throws EConvertError.
TEST_F(GSheetsTest, UpdateCellWritesOneValue) {
  FFake.On("PUT", "/v4/spreadsheets/s%201/values/Data!C5?valueInputOption=USER_ENTERED")
      .Reply(FakeReply::Json(200, R"({"updatedRange": "Data!C5", "updatedCells": 1})"))
      .Reply(FakeReply::Json(200, R"({"updatedCells": 0})"))
      .Reply(FakeReply::Json(400, R"({"error": {"code": 400}})"))
      .Reply(FakeReply::Json(200, R"({"updatedCells": "many"})"));
  TGSheetsSheet* sheet = Sheet("Data", 10, 4);
  // Column 3 and row 5 address C5. The quote and backslash are escaped in the JSON body.
  EXPECT_TRUE(sheet->UpdateCell(3, 5, "=SUM(A1:A2) \"q\" \\"));
  EXPECT_EQ(FFake.Request(0).Body, R"({"values": [["=SUM(A1:A2) \"q\" \\"]]})");
  EXPECT_EQ(ServiceHeaders(FFake.Request(0)), kJsonHeaders);
  EXPECT_FALSE(sheet->UpdateCell(3, 5, "x"));
  EXPECT_FALSE(sheet->UpdateCell(3, 5, "x"));
  EXPECT_THROW(sheet->UpdateCell(3, 5, "x"), EConvertError);
}

TEST_F(GSheetsTest, AddRowTwiceResizesThenWritesBelow) {
  // Each AddRow first grows the grid by one row through batchUpdate, then writes the values into
  // the new last row.
  const std::string batch = "/v4/spreadsheets/s%201:batchUpdate";
  FFake.On("POST", batch)
      .Reply(FakeReply::Json(200, R"({"replies": [{}]})"))
      .Reply(FakeReply::Json(200, R"({"replies": [{}]})"))
      .Reply(FakeReply::Json(400, R"({"error": {"code": 400}})"));
  FFake.On("PUT", "/v4/spreadsheets/s%201/values/Data!A11?valueInputOption=USER_ENTERED")
      .Reply(FakeReply::Json(200, R"({"updatedCells": 4})"));
  FFake.On("PUT", "/v4/spreadsheets/s%201/values/Data!A12?valueInputOption=USER_ENTERED")
      .Reply(FakeReply::Json(200, R"({"updatedCells": 4})"));
  TGSheetsSheet* sheet = Sheet("Data", 10, 4);
  TStringList values;
  values.Add("one");
  values.Add("t\xC3\xA9o");
  EXPECT_TRUE(sheet->AddRow(&values));
  EXPECT_EQ(sheet->RowCount, 11);
  for (const char* more : {"3", "4", "5", "6"}) values.Add(more);
  EXPECT_TRUE(sheet->AddRow(&values));
  EXPECT_EQ(sheet->RowCount, 12);
  EXPECT_FALSE(sheet->AddRow(&values)) << "a refused resize writes nothing";
  EXPECT_EQ(sheet->RowCount, 12);

  const std::vector<test::RecordedRequest> r = FFake.Requests();
  ASSERT_EQ(r.size(), 5u);
  EXPECT_EQ(r[0].Body,
            "{\"requests\": [{\"updateSheetProperties\": {\"properties\": {\"sheetId\": \"7\", "
            "\"gridProperties\": {\"rowCount\": 11, \"columnCount\": 4}}, "
            "\"fields\": \"gridProperties(rowCount,columnCount)\"}}]}");
  // The two values are padded with "" up to ColCount, which is 4.
  EXPECT_EQ(r[1].Body, "{\"values\": [[\"one\", \"t\xC3\xA9o\", \"\", \"\"]]}");
  EXPECT_NE(r[2].Body.find("\"rowCount\": 12"), std::string::npos);
  EXPECT_EQ(r[3].Body, "{\"values\": [[\"one\", \"t\xC3\xA9o\", \"3\", \"4\"]]}")
      << "values beyond ColCount are not sent";
  for (const test::RecordedRequest& q : r) EXPECT_EQ(ServiceHeaders(q), kJsonHeaders);
}

// The three batch replies in turn: one accepted, one refused, one accepted.
TEST_F(GSheetsTest, RemoveRowAndResize) {
  FFake.On("POST", "/v4/spreadsheets/s%201:batchUpdate")
      .Reply(FakeReply::Json(200, R"({"replies": [{}]})"))
      .Reply(FakeReply::Json(400, R"({"error": {"code": 400}})"))
      .Reply(FakeReply::Json(200, R"({"replies": [{}]})"));
  TGSheetsSheet* sheet = Sheet("Data", 10, 4, "12");
  // Row indices are zero-based: RemoveRow(0) deletes startIndex 0 up to endIndex 1, which is the
  // first row.
  EXPECT_TRUE(sheet->RemoveRow(0));
  EXPECT_EQ(FFake.Request(0).Body,
            "{\"requests\": [{\"deleteDimension\": {\"range\": {\"sheetId\": \"12\", "
            "\"dimension\": \"ROWS\", \"startIndex\": 0, \"endIndex\": 1}}}]}");
  EXPECT_EQ(sheet->RowCount, 9) << "the grid is a row shorter";
  EXPECT_FALSE(sheet->RemoveRow(3));
  EXPECT_EQ(sheet->RowCount, 9);
  // The first argument is columns and the second is rows, as the body shows (rowCount 20,
  // columnCount 6).
  EXPECT_TRUE(sheet->SetWorkSheetSize(6, 20));
  EXPECT_EQ(sheet->RowCount, 9) << "a resize leaves the counts to the next metadata read";
  EXPECT_EQ(sheet->ColCount, 4);
  EXPECT_NE(FFake.Request(2).Body.find("{\"rowCount\": 20, \"columnCount\": 6}"),
            std::string::npos);
}

// Texts that JSON must escape, in a cell and in a row: the fake receives strict JSON
// (Python's parser reads it) that gives back each text unchanged.
TEST_F(GSheetsTest, BodiesCarryAnyCellTextUnchanged) {
  // Every PUT under the spreadsheets path is answered as one cell updated.
  FFake.OnPrefix("PUT", "/v4/spreadsheets/").Serve([](const test::RecordedRequest&) {
    return FakeReply::Json(200, R"({"updatedCells": 1})");
  });
  FFake.On("POST", "/v4/spreadsheets/s%201:batchUpdate").Serve([](const test::RecordedRequest&) {
    return FakeReply::Json(200, R"({"replies": [{}]})");
  });
  // Texts that JSON must escape: a quote, a backslash, control bytes, line breaks, a tab,
  // multi-byte UTF-8, markup characters and a formula.
  const std::string hostile[] = {
      "double \" quote",          "back\\slash",   std::string("one \x01 and \x1c\x1d\x1e\x1f"),
      "line\r\nbreak\rand\nmore", "tab\there",     "caf\xC3\xA9",
      "smile \xF0\x9F\x98\x80",   "</script>&<>'%", "=1+1"};
  // Two columns, so each AddRow sends both values of the row.
  TGSheetsSheet* sheet = Sheet("S", 1, 2);
  for (const std::string& text : hostile) {
    EXPECT_TRUE(sheet->UpdateCell(1, 1, text));
    TStringList row;
    row.Add(text);
    row.Add(text);
    EXPECT_TRUE(sheet->AddRow(&row));
  }
  std::vector<std::string> bodies;
  for (const test::RecordedRequest& r : FFake.Requests())
    if (r.Method == "PUT") bodies.push_back(r.Body);
  // Each text makes two PUT bodies in order: UpdateCell first, then AddRow's row.
  ASSERT_EQ(bodies.size(), 2 * std::size(hostile));
  // Each body is parsed into its strings, keyed by path and compared in hex. An "invalid" key
  // marks a body that failed to parse.
  const auto strings = test::JsonBodyStrings(bodies);
  for (std::size_t body = 0; body < strings.size(); ++body) {
    const std::string& text = hostile[body / 2];
    SCOPED_TRACE("body " + std::to_string(body) + ": " + text);
    EXPECT_EQ(strings[body].count("invalid"), 0u) << strings[body].begin()->second;
    EXPECT_EQ(strings[body].at("values.0.0"), HexEncode(text, true));
    // The odd bodies are AddRow's, carrying the text in both columns.
    if (body % 2 == 1) {
      EXPECT_EQ(strings[body].at("values.0.1"), HexEncode(text, true));
    }
  }
}

TEST(GSheetsRecords, CopiesOfCellsAndSheets) {
  auto sheets = MakeComponent<TWexGSheets>();
  TGSheetsSheet* source = sheets->Sheets()->Add();
  test::ExpectDeclaredDefaultsHeld(*source);
  test::ExpectDeclaredDefaultsHeld(*source->Cells()->Add());
  source->Cells()->Clear();
  source->ID = "1";
  source->Title = "T";
  source->RowCount = 3;
  source->ColCount = 2;
  source->Content = "c";
  source->Updated = "u";
  source->Columns()->Add("A");
  TGSheetsCell* cell = source->Cells()->Add();
  cell->Col = 2;
  cell->Row = 3;
  cell->Content = "x";
  cell->InputValue = "y";
  cell->ID = "i";
  cell->EditLink = "e";
  cell->Position = "p";
  cell->Updated = "d";

  TGSheetsSheet* copy = sheets->Sheets()->Add();
  // SetItem copies source into the item already at index 1; it does not put the source object
  // itself there.
  sheets->Sheets()->SetItem(1, source);  // writing Items[1]
  EXPECT_EQ(copy->ID, "1");
  EXPECT_EQ(copy->Title, "T");
  EXPECT_EQ(copy->RowCount, 3);
  EXPECT_EQ(copy->ColCount, 2);
  EXPECT_EQ(copy->Content, "c");
  EXPECT_EQ(copy->Updated, "u");
  EXPECT_EQ(copy->Columns()->Text(), source->Columns()->Text());
  ASSERT_EQ(copy->Cells()->Count(), 1);
  const TGSheetsCell* c = copy->Cells()->Items(0);
  // The cells are copied as new objects, not shared with the source.
  EXPECT_NE(c, cell);
  EXPECT_EQ(c->Col, 2);
  EXPECT_EQ(c->Row, 3);
  EXPECT_EQ(c->Content, "x");
  EXPECT_EQ(c->InputValue, "y");
  EXPECT_EQ(c->ID, "i");
  EXPECT_EQ(c->EditLink, "e");
  EXPECT_EQ(c->Position, "p");
  EXPECT_EQ(c->Updated, "d");
  EXPECT_EQ(copy->GSheets(), sheets.get());

  // A sheet outside any component's Sheets cannot reach a component, so reading its cells throws
  // EInvalidCast.
  TGSheetsSheet loose;  // in no component's Sheets
  EXPECT_THROW(loose.GetCells(0, 0, 0, 0), EInvalidCast);
}

TEST(GSheetsComponent, DefaultsAndScopes) {
  auto sheets = MakeComponent<TWexGSheets>();
  EXPECT_EQ(sheets->Version(), "1.1.0.1");
  EXPECT_EQ(sheets->App()->Service, "Google Drive");
  EXPECT_EQ(sheets->App()->CallBackPort, 8889);
  // The callback address is built from CallBackPort on the loopback address.
  EXPECT_EQ(sheets->App()->CallBackURL(), "http://127.0.0.1:8889/");
  EXPECT_EQ(sheets->Scopes()->CommaText(),
            "https://www.googleapis.com/auth/userinfo.profile,"
            "https://www.googleapis.com/auth/userinfo.email,"
            "https://www.googleapis.com/auth/gmail.send,https://www.googleapis.com/auth/drive,"
            "https://www.googleapis.com/auth/drive.file,https://spreadsheets.google.com/feeds");
  EXPECT_NE(sheets->Sheets(), nullptr);
}

}  // namespace
}  // namespace nephora::gsheets
