// The Google Analytics queries against the fake Google API: the query address with its names
// in order and encoded, core and realtime queries, the limits, the rows and the errors, and
// the token test.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GAnalyticsSelections.h"
#include "GAnalyticsTest.h"
#include "pim/OneRequestListing.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/StringList.h"

namespace nephora::ganalytics {
namespace {

using test::FakeReply;

const std::string kGACore = "/analytics/v3/data/ga?ids=ga:42";
const std::string kGARealtime = "/analytics/v3/data/realtime?ids=ga:42";

// The answer of a query whose every request gets Reply; the targets are in FFake.
void GAnswerAll(test::FakeService& Fake, std::string Reply) {
  Fake.OnPrefix("GET", "/analytics/v3/data/").Serve([Reply](const test::RecordedRequest&) {
    return FakeReply::Json(200, Reply);
  });
}

std::vector<TGStringArray> GARows(const TWexCustomGAnalytics& GA) {
  std::vector<TGStringArray> rows;
  for (int i = 0; i < GA.Data()->Data()->Count(); ++i) rows.push_back(GA.Data()->Data()->Items(i));
  return rows;
}

// Two rows of two dimensions (sent in the order of the request record: the geographic
// selection before the time one) and three metrics: one entry per metric, its value first,
// then the row's dimension values; strings lose their escapes, numbers keep their text.
TEST_F(GAnalyticsTest, QueryAddressAndRowExpansion) {
  FFake
      .On("GET", kGACore +
                     "&start-date=2016-01-01&end-date=30%20days%20ago&metrics=ga%3Ausers,"
                     "ga%3Asessions,ga%3Abounces&dimensions=ga%3Acountry,ga%3Adate&max-results=25")
      .Reply(FakeReply::Json(200, R"({"kind": "analytics#gaData", "rows": [)"
                                  R"(["Belgi\u00eb", "20160101", "1", 2, "3.5"],)"
                                  R"( ["say \"hi\"", "20160102", "4", "5", "6"]]})"));
  TGRequestData* r = FGA->RequestData();
  r->UserMetrics = {umUsers};
  r->SessionMetrics = {smSessions, smBounces};
  r->TimeDimension = {tdDate};
  r->GeoDimension = {gndCountry};
  EXPECT_EQ(FGA->GetData("2016-01-01", "30 days ago", 25), "");
  EXPECT_EQ(FGA->MetricCount, 3);
  EXPECT_EQ(FGA->DimensionCount, 2);
  const std::vector<TGStringArray> expected = {
      {"1", "Belgi\xC3\xAB", "20160101"},   {"2", "Belgi\xC3\xAB", "20160101"},
      {"3.5", "Belgi\xC3\xAB", "20160101"}, {"4", "say \"hi\"", "20160102"},
      {"5", "say \"hi\"", "20160102"},      {"6", "say \"hi\"", "20160102"}};
  EXPECT_EQ(GARows(*FGA), expected);
}

TEST_F(GAnalyticsTest, RealtimeQueriesAndNoDimension) {
  FFake.OnPrefix("GET", "/analytics/v3/data/").Serve([](const test::RecordedRequest& R) {
    const bool realtime = R.Target.find("/realtime?") != std::string::npos;
    return FakeReply::Json(200, std::string(R"({"kind": "analytics#)") +
                                    (realtime ? "realtimeData" : "gaData") +
                                    R"(", "rows": [["7"], ["8"]]})");
  });
  const struct Case {
    const char* name;
    void (*select)(TGRequestData&);
    std::string target;
  } cases[] = {
      {"no metric", [](TGRequestData&) {},
       kGACore + "&start-date=today&end-date=today&metrics=&max-results=5"},
      {"a realtime dimension with a core metric",
       [](TGRequestData& R) {
         R.UserMetrics = {umNewUsers};
         R.RealtimeGeoDimension = {rtgdCity};
       },
       kGARealtime + "&start-date=today&end-date=today&metrics=ga%3AnewUsers&dimensions=rt%3Acity"
                     "&max-results=5"},
      {"a realtime metric", [](TGRequestData& R) { R.RealtimeMetrics = {rtActiveUsers}; },
       kGARealtime + "&start-date=today&end-date=today&metrics=rt%3AactiveUsers&max-results=5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    *FGA->RequestData() = TGRequestData();
    c.select(*FGA->RequestData());
    const std::size_t before = FFake.RequestCount();
    FGA->GetData("today", "today", 5);
    ASSERT_EQ(FFake.RequestCount(), before + 1);
    EXPECT_EQ(FFake.Request(before).Target, c.target);
  }
  // Without dimensions every entry of the last query holds the metric value alone.
  EXPECT_EQ(GARows(*FGA), (std::vector<TGStringArray>{{"7"}, {"8"}}));
}

// Every selection is named from its own group's list, in particular the nine whose list has
// another name; a changed list entry is what the next query sends.
TEST_F(GAnalyticsTest, EachSelectionIsNamedFromItsGroupsList) {
  GAnswerAll(FFake, R"({"kind": "analytics#gaData"})");
  for (const TGSelectionCase& c : kGSelectionCases) {
    SCOPED_TRACE(c.Name);
    *FGA->RequestData() = TGRequestData();
    c.Select(*FGA->RequestData());
    const std::size_t before = FFake.RequestCount();
    FGA->GetData("a", "b", 1);
    ASSERT_EQ(FFake.RequestCount(), before + 1);
    const std::string target = FFake.Request(before).Target;
    std::string name = c.LastName;
    name.replace(2, 1, "%3A");
    EXPECT_NE(target.find(std::string("&") + c.Query + "=" + name + "&"), std::string::npos)
        << target;
  }
  *FGA->RequestData() = TGRequestData();
  FGA->RequestData()->UserMetrics = {umUsers};
  FGA->UserMetrics()->SetStrings(umUsers, "ga:users,x");
  FGA->GetData("a", "b", 1);
  EXPECT_NE(FFake.Requests().back().Target.find("&metrics=ga%3Ausers%2Cx&"), std::string::npos);
}

// Beyond ten metrics or seven dimensions the first ones in walk order are sent, and the
// answer tells which limit was passed; the next query starts without it.
TEST_F(GAnalyticsTest, LimitsOfTenMetricsAndSevenDimensions) {
  GAnswerAll(FFake, R"({"kind": "analytics#gaData", "rows": []})");
  TGRequestData* r = FGA->RequestData();
  r->UserMetrics = {umUsers, umNewUsers, umPercentNewSessions, umSessionsPerUser};
  r->SessionMetrics = {smSessions,           smBounces, smBounceRate, smSessionDuration,
                       smAvgSessionDuration, smHits};
  r->TrafficMetrics = {tmOrganicSearches};
  EXPECT_EQ(FGA->GetData("a", "b", 1), "Only 10 metrics are allowed in one call");
  EXPECT_EQ(FGA->MetricCount, 10);
  std::string target = FFake.Request(0).Target;
  EXPECT_NE(target.find("ga%3Ahits&"), std::string::npos) << target;
  EXPECT_EQ(target.find("organicSearches"), std::string::npos) << target;

  r->TrafficMetrics.clear();
  r->TimeDimension = {tdDate, tdYear, tdMonth, tdWeek, tdDay, tdHour};
  r->AudienceDimension = {adUserGender};
  r->UserDimension = {udUserType};
  FGA->ErrorMessages()->DimensionCountMessage = "too many";
  EXPECT_EQ(FGA->GetData("a", "b", 1), "too many");
  EXPECT_EQ(FGA->DimensionCount, 7);
  target = FFake.Request(1).Target;
  EXPECT_NE(target.find("&dimensions=ga%3AuserType,ga%3Adate,"), std::string::npos) << target;
  EXPECT_NE(target.find("ga%3Ahour&"), std::string::npos) << target;
  EXPECT_EQ(target.find("userGender"), std::string::npos) << target;

  r->AudienceDimension.clear();
  EXPECT_EQ(FGA->GetData("a", "b", 1), "");
}

// The service's error message is the answer and the rows of the last query stay; "error"
// inside a value is data. A failure the service names no message for (a reply refused, cut
// short, no answer of the query, a row that is no array) is answered by its text, and the
// rows stay too; an answer without rows empties them.
TEST_F(GAnalyticsTest, ErrorsAndRepliesWithoutRows) {
  const std::string target = kGACore + "&start-date=a&end-date=b&metrics=ga%3Ausers&max-results=3";
  FFake.On("GET", target)
      .Reply(FakeReply::Json(200, R"({"kind": "analytics#gaData", "rows": [["1"]]})"))
      .Reply(FakeReply::Json(400, R"({"error": {"code": 400, "message": "Invalid value 'x'"}})"))
      .Reply(FakeReply::Json(200, R"({"kind": "analytics#gaData", "rows": [["error page", "2"]],)"
                                  R"( "note": "no error"})"));
  FGA->RequestData()->UserMetrics = {umUsers};
  EXPECT_EQ(FGA->GetData("a", "b", 3), "");
  EXPECT_EQ(FGA->GetData("a", "b", 3), "Invalid value 'x'");
  EXPECT_EQ(GARows(*FGA), (std::vector<TGStringArray>{{"1"}})) << "kept on an error";
  EXPECT_EQ(FGA->GetData("a", "b", 3), "");
  EXPECT_EQ(GARows(*FGA), (std::vector<TGStringArray>{{"error page"}}));

  auto failures = test::FailedListingReplies();
  failures.push_back({"the answer of a realtime query",
                      FakeReply::Json(200, R"({"kind": "analytics#realtimeData"})")});
  failures.push_back({"a row that is no array",
                      FakeReply::Json(200, R"({"kind": "analytics#gaData", "rows": [["3"], 4]})")});
  for (const test::FailedListingReply& f : failures) {
    SCOPED_TRACE(f.Name);
    FFake.On("GET", target).Reply(f.Reply);
    EXPECT_FALSE(FGA->GetData("a", "b", 3).empty());
    EXPECT_EQ(GARows(*FGA), (std::vector<TGStringArray>{{"error page"}}));
  }
  FFake.On("GET", target).Reply(FakeReply::Json(200, R"({"kind": "analytics#gaData"})"));
  EXPECT_EQ(FGA->GetData("a", "b", 3), "");
  EXPECT_EQ(FGA->Data()->Data()->Count(), 0);

  // A value its list has no entry for fails before anything is sent.
  FGA->UserMetrics()->Delete(umUsers);
  FGA->RequestData()->UserMetrics = {umSessionsPerUser};
  EXPECT_THROW(FGA->GetData("a", "b", 3), EListError);
  EXPECT_EQ(FFake.RequestCount(), 10u);
}

// The token test reads today's users of the view: an answer of the service passes, whatever
// its values say; an error or no object fails.
TEST_F(GAnalyticsTest, TestTokensReadsTheView) {
  FGA->App()->ViewID = "4/2";
  const std::string target =
      "/analytics/v3/data/ga?ids=ga:4%2F2&start-date=today&end-date=today"
      "&fields=totalsForAllResults&metrics=ga:users";
  const struct Case {
    const char* name;
    int status;
    const char* body;
    bool passes;
  } cases[] = {
      {"totals", 200, R"({"totalsForAllResults": {"ga:users": "12"}})", true},
      {"error inside a value", 200, R"({"totalsForAllResults": {"ga:users": "error"}})", true},
      {"error object", 403, R"({"error": {"code": 403, "message": "No access"}})", false},
      {"empty", 200, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FFake.On("GET", target).Reply(FakeReply::Json(c.status, c.body));
    EXPECT_EQ(FGA->TestTokens(), c.passes);
  }
}

}  // namespace
}  // namespace nephora::ganalytics
