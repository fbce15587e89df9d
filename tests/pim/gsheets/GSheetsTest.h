#pragma once
// The fixture of the Google Sheets tests: a signed-in component against the Google API and
// Sheets API fakes, whose every request must carry the token as a bearer token first and
// never in its address.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pim/PimRequests.h"
#include "pim/gsheets/CloudGSheets.h"
#include "support/FakePresets.h"
#include "support/FakeService.h"
#include "support/WithTokens.h"

namespace nephora::gsheets {

class GSheetsTest : public ::testing::Test {
 protected:
  static constexpr const char* kToken = "T0K3N";
  inline static const std::vector<std::string_view> kServiceHeaders = {"Authorization",
                                                                       "Content-Type"};

  void SetUp() override {
    FSheets->SetTokens(kToken, "ref");
    FSheets->App()->SetKey("k&y");
    FSheets->WorkSheetID = "s 1";
  }

  void TearDown() override { test::ExpectBearerFirst(FFake, kToken, kServiceHeaders); }

  static std::vector<std::string> ServiceHeaders(const test::RecordedRequest& R) {
    return test::ServiceHeaderLines(R, kServiceHeaders);
  }

  /// A sheet of the component's Sheets.
  TGSheetsSheet* Sheet(const std::string& Title, int Rows, int Cols, const std::string& Id = "7") {
    TGSheetsSheet* sheet = FSheets->Sheets()->Add();
    sheet->Title = Title;
    sheet->RowCount = Rows;
    sheet->ColCount = Cols;
    sheet->ID = Id;
    return sheet;
  }

  test::FakeService FFake{test::GSheetsPreset::Options()};
  std::unique_ptr<test::WithTokens<TWexGSheets>> FSheets =
      MakeComponent<test::WithTokens<TWexGSheets>>();
};

}  // namespace nephora::gsheets
