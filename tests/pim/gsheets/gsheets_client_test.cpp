// The Google Sheets operations against the fakes: the spreadsheet list, the look-up by title,
// the metadata read, the token test and the creation of a spreadsheet.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "GSheetsTest.h"
#include "core/rpc/CloudRpc.h"
#include "pim/OneRequestListing.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/SysUtils.h"
#include "platform/system/Files.h"
#include "support/GoogleSignIn.h"
#include "support/Multipart.h"
#include "support/PagingConformance.h"
#include "support/SignInConformance.h"
#include "support/TempFolder.h"

namespace nephora::gsheets {
namespace {

using test::FakeReply;
using test::GSheetsPreset;

// The two-page script yields four entries across both pages. The sheet added beforehand has to be
// gone afterwards, so listing spreadsheets clears the open spreadsheet's Sheets.
TEST_F(GSheetsTest, SpreadsheetListOverTwoPages) {
  FFake.Play(GSheetsPreset::Script("files-two-pages.txt"));
  Sheet("gone", 1, 1);
  const std::vector<TGSheetsWorksheet> list = FSheets->GetAvailableWorkSheets();
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[0].ID, "s1");
  EXPECT_EQ(list[1].Name, "Caf\xC3\xA9");
  EXPECT_EQ(list[3].ID, "s4");
  // The fourth entry keeps its ID with an empty Name, so an entry is listed even when it carries
  // no name.
  EXPECT_EQ(list[3].Name, "");
  EXPECT_EQ(FSheets->Sheets()->Count(), 0) << "the open spreadsheet's sheets are dropped";
  // Among the watched headers only Authorization appears, because these GETs send no Content-Type.
  // TearDown checks separately that the bearer line comes first.
  for (const test::RecordedRequest& r : FFake.Requests())
    EXPECT_EQ(ServiceHeaders(r), std::vector<std::string>{"Authorization: Bearer T0K3N"});
}

TEST_F(GSheetsTest, WorkSheetIdTakesTheFirstOfEqualNamesAndMatchesCase) {
  // Each look-up below walks the list from its first page. Three plays of the script serve the
  // first three look-ups, and the empty file list registered next answers the last one.
  for (int i = 0; i < 3; ++i) FFake.Play(GSheetsPreset::Script("files-two-pages.txt"));
  FFake
      .On("GET", std::string(GSheetsPreset::Files) +
                     "?q=mimeType%3D'application%2Fvnd.google-apps.spreadsheet'")
      .Reply(FakeReply::Json(200, R"({"kind": "drive#fileList", "files": []})"));
  // Matching is exact and case-sensitive: "budget" finds nothing. A name that is not found yields
  // "" rather than an exception.
  EXPECT_EQ(FSheets->GetWorkSheetId("Budget"), "s1");
  EXPECT_EQ(FSheets->GetWorkSheetId("budget"), "");
  EXPECT_EQ(FSheets->GetWorkSheetId("Caf\xC3\xA9"), "s2");
  EXPECT_EQ(FSheets->GetWorkSheetId("Budget"), "") << "a user without spreadsheets";
}

// A second page refused or cut is no answer: the look-up raises instead of saying "not
// found" for a sheet listed on it, and the open spreadsheet's sheets stay.
TEST_F(GSheetsTest, WorkSheetIdRaisesWhenALaterPageFails) {
  // The first page's address. A later page is this same address plus "&pageToken=" and the cursor.
  const std::string list = std::string(GSheetsPreset::Files) +
                           "?q=mimeType%3D'application%2Fvnd.google-apps.spreadsheet'";
  FakeReply cut = FakeReply::Json(200, R"({"files": [{"id": "s3", "name": "Later"}]})");
  // A 200 reply whose connection closes after 10 bytes, so the JSON arrives truncated.
  cut.CloseAfter = 10;
  const struct Case {
    const char* name;
    FakeReply later;
  } cases[] = {
      {"refused", FakeReply::Json(500, R"({"error": {"code": 500, "message": "Backend Error"}})")},
      {"cut short", cut},
  };
  // The open spreadsheet holds one sheet, and that count must still be 1 after each failed
  // look-up.
  Sheet("open", 1, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case registers the first page again with the cursor "p2". "Later" is only on the second
    // page, so the look-up has to fetch it.
    FFake.On("GET", list)
        .Reply(FakeReply::Json(200, R"({"kind": "drive#fileList", "nextPageToken": "p2",)"
                                    R"( "files": [{"id": "s1", "name": "First"}]})"));
    FFake.On("GET", list + "&pageToken=p2").Reply(c.later);
    // The look-up throws an Exception; it does not return "" as it would for a name that is truly
    // absent.
    EXPECT_THROW(FSheets->GetWorkSheetId("Later"), Exception);
    EXPECT_EQ(FSheets->Sheets()->Count(), 1);
  }
}

TEST_F(GSheetsTest, MetadataOrdersTheSheetsByIndex) {
  FFake.Play(GSheetsPreset::Script("metadata-out-of-order.txt"));
  FSheets->GetWorkSheetInfo();
  // The ID is expected to equal the WorkSheetID set in SetUp ("s 1"), and the sheets are expected
  // in index order, whatever order the reply lists them in.
  EXPECT_EQ(FSheets->ID, "s 1");
  EXPECT_EQ(FSheets->Title, "Budget");
  ASSERT_EQ(FSheets->Sheets()->Count(), 4);
  const TGSheetsSheet* first = FSheets->Sheets()->Items(0);
  EXPECT_EQ(first->Title, "First");
  EXPECT_EQ(first->ID, "0");
  EXPECT_EQ(first->RowCount, 1000);
  EXPECT_EQ(first->ColCount, 26);
  // The metadata read fills no cells; the request below asks for includeGridData=false.
  EXPECT_EQ(first->Cells()->Count(), 0);
  EXPECT_EQ(FSheets->Sheets()->Items(1)->Title, "Second");
  EXPECT_EQ(FSheets->Sheets()->Items(1)->RowCount, 0);
  EXPECT_EQ(FSheets->Sheets()->Items(2)->Title, "Third");
  EXPECT_EQ(FSheets->Sheets()->Items(2)->ID, "7");
  EXPECT_EQ(FSheets->Sheets()->Items(3)->Title, "") << "no properties: an empty sheet, last";
  // The blank in "s 1" is percent-encoded as %20 in the path.
  EXPECT_EQ(FFake.Request(0).Target, "/v4/spreadsheets/s%201?includeGridData=false");
  EXPECT_EQ(ServiceHeaders(FFake.Request(0)),
            std::vector<std::string>{"Authorization: Bearer T0K3N"});
}

// A reply that is refused, cut short or no spreadsheet raises and changes none of ID, Title
// and Sheets; so does a grid of cells that fails while the spreadsheet is read with its cells.
TEST_F(GSheetsTest, MetadataFailuresChangeNothing) {
  // A snapshot of ID, Title and each sheet's title, taken to show that a failed read left all
  // three as they were.
  const auto held = [](test::WithTokens<TWexGSheets>& C) {
    std::string text = C.ID + "|" + C.Title + "|";
    for (const TGSheetsSheet* sheet : *C.Sheets()) text += sheet->Title + ";";
    return text;
  };
  using Listing = test::OneRequestListing<test::WithTokens<TWexGSheets>>;
  // Each listing is one read of one request, which the conformance helper makes fail in its
  // several ways. After each failure the listing's own snapshot must match the one taken before;
  // the cells listing snapshots the first sheet's cell count instead.
  const std::vector<Listing> listings = {
      {"metadata", "GET", "/v4/spreadsheets/s%201",
       [](auto& C) { return test::ListingError([&] { C.GetWorkSheetInfo(); }); }, held},
      {"metadata with cells", "GET", "/v4/spreadsheets/s%201",
       [](auto& C) { return test::ListingError([&] { C.GetWorkSheet(); }); }, held},
      {"cells", "GET", "/v4/spreadsheets/s%201/values/kept!A1:B2",
       [](auto& C) {
         // GetCells(0, 0, 0, 0) reads the whole grid. For the 2-by-2 "kept" sheet that is the
         // range A1:B2.
         return test::ListingError([&] { C.Sheets()->Items(0)->GetCells(0, 0, 0, 0); });
       },
       [](auto& C) { return IntToStr(C.Sheets()->Items(0)->Cells()->Count()); }},
  };
  // This state is set up so that any failure that cleared or replaced ID, Title or the "kept"
  // sheet with its one cell would show in the snapshot.
  FSheets->ID = "before";
  FSheets->Title = "Before";
  Sheet("kept", 2, 2)->Cells()->Add();
  test::ExpectOneRequestListingsFailWhole(*FSheets, FFake, listings);

  // These are 200 replies that are still no spreadsheet: an error object, "sheets" as an object, a
  // sheet that is a number, and no spreadsheetId.
  const char* const others[] = {
      R"({"error": {"code": 404}})",
      R"({"spreadsheetId": "s 1", "sheets": {"properties": {}}})",
      R"({"spreadsheetId": "s 1", "sheets": [{"properties": {}}, 3]})",
      R"({"properties": {"title": "New"}, "sheets": []})",
  };
  for (const char* other : others) {
    SCOPED_TRACE(other);
    FFake.On("GET", "/v4/spreadsheets/s%201").Reply(FakeReply::Json(200, other));
    EXPECT_THROW(FSheets->GetWorkSheetInfo(), Exception);
    EXPECT_EQ(held(*FSheets), "before|Before|kept;");
  }
  // The second sheet's grid is refused: the read with cells keeps what was held.
  FFake.On("GET", "/v4/spreadsheets/s%201")
      .Reply(FakeReply::Json(
          200, R"({"spreadsheetId": "s 1", "properties": {"title": "New"},)"
               R"( "sheets": [{"properties": {"title": "A", "index": 0, "gridProperties":)"
               R"( {"rowCount": 1, "columnCount": 1}}}, {"properties":)"
               R"( {"title": "B", "index": 1}}]})"));
  // Sheet A is 1 by 1, so its grid is read as A1:A1.
  FFake.On("GET", "/v4/spreadsheets/s%201/values/A!A1:A1")
      .Reply(FakeReply::Json(200, R"({"range": "A!A1:A1", "values": [["a"]]})"));
  // Sheet B has no gridProperties, so both counts are 0. Column 0 gives the letters "" and row 0
  // gives "0", which makes the range "A1:" + "" + "0". The refusal (403) comes on the second
  // sheet's grid.
  FFake.On("GET", "/v4/spreadsheets/s%201/values/B!A1:0")
      .Reply(FakeReply::Json(403, R"({"error": {"code": 403}})"));
  // The new ID, the title "New" and the sheets A and B must not be applied when a later grid
  // fails.
  EXPECT_THROW(FSheets->GetWorkSheet(), EListingError);
  EXPECT_EQ(held(*FSheets), "before|Before|kept;");
}

TEST_F(GSheetsTest, TestTokensAsksTheDriveAboutWithABearerToken) {
  // The replies are served in turn: a named account, an account with no name, a 401, and text that
  // is not JSON. Only the first counts as a pass, and none of the failures throws.
  FFake.On("GET", GSheetsPreset::About)
      .Reply(FakeReply::Json(200, R"({"kind": "drive#about", "name": "Me"})"))
      .Reply(FakeReply::Json(200, R"({"kind": "drive#about"})"))
      .Reply(FakeReply::Json(401, R"({"error": {"code": 401}})"))
      .Reply(FakeReply::Text(200, "no json"));
  EXPECT_TRUE(FSheets->TestTokens());
  EXPECT_FALSE(FSheets->TestTokens());
  EXPECT_FALSE(FSheets->TestTokens());
  EXPECT_FALSE(FSheets->TestTokens());
  EXPECT_EQ(FFake.Request(0).Target, "/drive/v2/about/");
}

// The tokens are already set in SetUp, so Connect makes just the one About request and fires
// OnConnected once.
TEST_F(GSheetsTest, ConnectWithStoredTokensPassesTheTokenTest) {
  FFake.On("GET", GSheetsPreset::About).Reply(FakeReply::Json(200, R"({"name": "Me"})"));
  int connected = 0;
  FSheets->OnConnected = [&](TObject*) { ++connected; };
  EXPECT_TRUE(FSheets->Connect());
  EXPECT_EQ(connected, 1);
  EXPECT_EQ(FFake.RequestCount(), 1u);
}

// Scripts the whole creation: the file, the upload, metadata, the resize and metadata again.
void ScriptCreation(test::FakeService& Fake) {
  // The key "k&y" set in SetUp goes into the query encoded as k%26y.
  Fake.On("POST", std::string(GSheetsPreset::Create) + "?convert=true&key=k%26y")
      .Reply(FakeReply::Json(200, R"({"kind": "drive#file", "id": "n/1"})"));
  // The new ID "n/1" is encoded as n%2F1 inside the upload path.
  Fake.On("PUT", std::string(GSheetsPreset::Upload) + "n%2F1/?convert=true")
      .Reply(FakeReply::Json(200, R"({"id": "n/1"})"));
  const std::string meta = R"({"spreadsheetId": "n/1", "properties": {"title": "New"},)"
                           R"( "sheets": [{"properties": {"sheetId": 0, "title": "Sheet1",)"
                           R"( "index": 0, "gridProperties": {"rowCount": %R, "columnCount": %C}}}]})";
  // Fills the %R and %C placeholders of the metadata template with a row count and a column count.
  const auto sized = [&](const char* rows, const char* cols) {
    std::string text = meta;
    text.replace(text.find("%R"), 2, rows);
    text.replace(text.find("%C"), 2, cols);
    return FakeReply::Json(200, text);
  };
  // The first metadata read gives 1000 by 26. The read after the resize gives 10 by 5.
  Fake.On("GET", "/v4/spreadsheets/n%2F1").Reply(sized("1000", "26")).Reply(sized("10", "5"));
  // The grid is read per size: 26 columns end at Z (A1:Z1000), and 5 columns end at E (A1:E10),
  // where one "x" is returned.
  Fake.On("GET", "/v4/spreadsheets/n%2F1/values/Sheet1!A1:Z1000")
      .Reply(FakeReply::Json(200, R"({"range": "Sheet1!A1:Z1000", "majorDimension": "ROWS"})"));
  Fake.On("GET", "/v4/spreadsheets/n%2F1/values/Sheet1!A1:E10")
      .Reply(FakeReply::Json(200, R"({"range": "Sheet1!A1:E10", "values": [["x"]]})"));
  Fake.On("POST", "/v4/spreadsheets/n%2F1:batchUpdate")
      .Reply(FakeReply::Json(200, R"({"spreadsheetId": "n/1", "replies": [{}]})"));
}

// Names of the files the component left in the temporary folder.
std::vector<std::string> FilesIn(const std::string& Folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(Folder))
    names.push_back(entry.path().filename().string());
  return names;
}

TEST_F(GSheetsTest, CreateWorkbookUploadsTheBlankTableAndOpensTheSpreadsheet) {
  // The working folder holds its own export.CSV, which the upload must leave unchanged. TMPDIR
  // points to a folder that has to be empty afterwards.
  test::TempFolder cwd;
  test::TempFolder temp;
  test::ScopedEnv tmpdir("TMPDIR", temp.Path().c_str());
  const auto home = std::filesystem::current_path();
  std::filesystem::current_path(cwd.Path());
  { std::ofstream(cwd.Path("export.CSV")) << "mine"; }
  ScriptCreation(FFake);

  FSheets->CreateWorkbook("New \"one\"");
  // The working folder is restored before any ASSERT can return early and leave the process inside
  // the temporary folder.
  std::filesystem::current_path(home);
  EXPECT_EQ(FSheets->WorkSheetID, "n/1");
  EXPECT_EQ(FSheets->Title, "New");
  ASSERT_EQ(FSheets->Sheets()->Count(), 1);
  EXPECT_EQ(FSheets->Sheets()->Items(0)->RowCount, 10);
  // 50 cells, because the grid is 10 rows by 5 columns once the second metadata read is done.
  EXPECT_EQ(FSheets->Sheets()->Items(0)->Cells()->Count(), 50);
  EXPECT_EQ(FSheets->Sheets()->Items(0)->GetCell(1, 1)->Content, "x");
  EXPECT_EQ(FilesIn(temp.Path()), std::vector<std::string>{}) << "no temporary file left";
  EXPECT_EQ(ReadFileBytes(cwd.Path("export.CSV")), "mine");

  const std::vector<test::RecordedRequest> requests = FFake.Requests();
  // Seven requests: create, upload, metadata, grid A1:Z1000, batchUpdate, metadata again, grid
  // A1:E10.
  ASSERT_EQ(requests.size(), 7u);
  // The title, quotes escaped, is sent as both title and description.
  EXPECT_EQ(requests[0].Body,
            "{\"title\": \"New \\\"one\\\"\", \"description\": \"New \\\"one\\\"\", "
            "\"mimeType\": \"application/vnd.google-apps.spreadsheet\", \"convert\": \"true\"}");
  EXPECT_EQ(ServiceHeaders(requests[0]),
            (std::vector<std::string>{"Authorization: Bearer T0K3N",
                                      "Content-Type: application/json"}));
  const test::RecordedRequest& upload = requests[1];
  EXPECT_EQ(upload.Method, "PUT");
  std::string blank;
  // One line of the blank table is 17 quoted blanks joined by commas: 3 + 16 × 4 = 67 characters.
  // Two lines with CRLF between them make 67 × 2 + 2 = 136.
  for (int i = 0; i < 17; ++i) blank += i > 0 ? ",\" \"" : "\" \"";
  blank += "\r\n" + blank;
  EXPECT_EQ(blank.size(), 136u);
  const std::vector<test::ParsedPart> parts = test::ParseMultipart(upload);
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_EQ(parts[0], (test::ParsedPart{"userfile", "export.CSV", blank}));
  EXPECT_NE(upload.Body.find("Content-Type: application/octet-stream\r\n\r\n"), std::string::npos);
  // The fifth request resizes sheet "0" to 10 rows by 5 columns; the sheet ID is sent as a string.
  EXPECT_EQ(requests[4].Body,
            "{\"requests\": [{\"updateSheetProperties\": {\"properties\": {\"sheetId\": \"0\", "
            "\"gridProperties\": {\"rowCount\": 10, \"columnCount\": 5}}, "
            "\"fields\": \"gridProperties(rowCount,columnCount)\"}}]}");
}

// A refused create throws an error whose message is "Upload Error: " followed by the reply body.
// Nothing is uploaded, and WorkSheetID, the sheets and the temporary folder stay as they were.
TEST_F(GSheetsTest, CreateWorkbookRefusedRaisesUploadErrorAndChangesNothing) {
  test::TempFolder temp;
  test::ScopedEnv tmpdir("TMPDIR", temp.Path().c_str());
  FFake.On("POST", std::string(GSheetsPreset::Create) + "?convert=true&key=k%26y")
      .Reply(FakeReply::Json(403, R"({"error": {"code": 403, "message": "Forbidden"}})"));
  Sheet("kept", 1, 1);
  try {
    FSheets->CreateWorkbook("New");
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), R"(Upload Error: {"error": {"code": 403, "message": "Forbidden"}})");
  }
  EXPECT_EQ(FSheets->WorkSheetID, "s 1");
  EXPECT_EQ(FSheets->Sheets()->Count(), 1);
  EXPECT_TRUE(FilesIn(temp.Path()).empty()) << "no temporary file left";
  EXPECT_EQ(FFake.RequestCount(), 1u);
}

// The spreadsheet list pages by cursor; the caller holds the list it answers.
struct GSheetsPaging : test::OneRoutePaging<GSheetsPaging> {
  using Component = test::WithTokens<TWexGSheets>;
  static test::FakeService::Options Fake() { return GSheetsPreset::Options(); }
  static void SignIn(Component& C) {
    // Listed is cleared here so that each sign-in starts with nothing held.
    C.SetTokens("T");
    Listed.clear();
  }
  static constexpr const char* Method = "GET";
  static std::string Route() { return GSheetsPreset::Files; }
  static constexpr const char* ItemsMember = "files";
  // One file per page. nextPageToken is added only when Next is non-empty, so an empty Next marks
  // the last page.
  static FakeReply Page(const std::string& Id, const std::string& Next) {
    return FakeReply::Json(
        200, R"({"kind": "drive#fileList", "files": [{"id": ")" + Id + R"(", "name": "n"}])" +
                 (Next.empty() ? "" : R"(, "nextPageToken": ")" + Next + "\"") + "}");
  }
  static std::string Next() { return "p2"; }
  static std::string List(Component& C) {
    // Listed is only overwritten when the call returns normally. After a throw it still holds the
    // previous answer.
    return test::ListingError([&] { Listed = C.GetAvailableWorkSheets(); });
  }
  // The held state is the listed IDs, each followed by ";".
  static std::string Held(Component&) {
    std::string ids;
    for (const TGSheetsWorksheet& sheet : Listed) ids += sheet.ID + ";";
    return ids;
  }
  // What the caller holds: the list of the last call that answered.
  static inline std::vector<TGSheetsWorksheet> Listed;
};

}  // namespace
}  // namespace nephora::gsheets

namespace nephora::test {
// Runs the shared paging and sign-in conformance suites against this component.
NEPHORA_CONFORMANCE(GSheets, PagingConformance, gsheets::GSheetsPaging);
using GSheetsSignIn = GoogleSignInTraits<gsheets::TWexGSheets>;
NEPHORA_CONFORMANCE(GSheets, SignInConformance, GSheetsSignIn);
}  // namespace nephora::test
