// The Google Analytics records, name tables and component: ordinals, the name lists and their
// mended case, the pairing of selections with lists, copies of the records, the defaults and
// the registration.

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>

#include "GAnalyticsSelections.h"
#include "pim/ganalytics/CloudGAnalytics.h"
#include "platform/objects/StringList.h"

namespace nephora::ganalytics {
namespace {

// Each value is its zero-based position inside its own group, so every group restarts at 0:
// umUsers is 0 while smHits, in another group, is 5. A group's last ordinal often sits one below
// the count its list has in the next test, e.g. cmTransactionsPerUser at 41 beside the 42 names of
// ECommerceMetrics.
TEST(GAnalyticsRecords, OrdinalsArePositions) {
  // Rows may repeat, as smHits and tddcmLastEventSpotId do; each row is checked on its own, so a
  // repeat only doubles a check.
  const struct Case {
    const char* name;
    int value;
    int ordinal;
  } cases[] = {
      {"umUsers", umUsers, 0},
      {"smHits", smHits, 5},
      {"tddcmLastEventSpotId", tddcmLastEventSpotId, 45},
      {"atdSscreenDepth", atdSscreenDepth, 5},
      {"atLlandingScreenName", atLlandingScreenName, 6},
      {"adxmViewableImpressionsPercent", adxmViewableImpressionsPercent, 4},
      // The last value of every group.
      {"umSessionsPerUser", umSessionsPerUser, 3},
      {"smHits", smHits, 5},
      {"tmOrganicSearches", tmOrganicSearches, 0},
      {"amROAS", amROAS, 10},
      {"somSocialActivities", somSocialActivities, 0},
      {"pmExitRate", pmExitRate, 8},
      {"ismGoalValueAllPerSearch", ismGoalValueAllPerSearch, 14},
      {"ssmDomLatencyMetricsSample", ssmDomLatencyMetricsSample, 18},
      {"atmAvgScreenviewDuration", atmAvgScreenviewDuration, 4},
      {"etmEventsPerSessionWithEvent", etmEventsPerSessionWithEvent, 5},
      {"cmTransactionsPerUser", cmTransactionsPerUser, 41},
      {"cimSocialInteractionsPerSession", cimSocialInteractionsPerSession, 2},
      {"utmAvgUserTimingValue", utmAvgUserTimingValue, 2},
      {"emFatalExceptionsPerScreenview", emFatalExceptionsPerScreenview, 3},
      {"dcmRPC", dcmRPC, 8},
      {"adxmECPM", adxmECPM, 9},
      {"rpmrelatedProductQuantity", rpmrelatedProductQuantity, 2},
      {"rtActiveUsers", rtActiveUsers, 0},
      {"udUserDefinedValue", udUserDefinedValue, 3},
      {"sdSessionDurationBucket", sdSessionDurationBucket, 0},
      {"tdCampaignCode", tdCampaignCode, 10},
      {"awdIsTrueViewVideoAd", awdIsTrueViewVideoAd, 19},
      {"gcdGoalPreviousStep3", gcdGoalPreviousStep3, 3},
      {"pdDataSource", pdDataSource, 10},
      {"gndSubContinentCode", gndSubContinentCode, 14},
      {"sdScreenResolution", sdScreenResolution, 6},
      {"sadSocialActivityNetworkAction", sadSocialActivityNetworkAction, 10},
      {"ptdPageDepth", ptdPageDepth, 11},
      {"isdSearchAfterDestinationPage", isdSearchAfterDestinationPage, 6},
      {"atdExitScreenName", atdExitScreenName, 7},
      {"etdEventLabel", etdEventLabel, 2},
      {"edShoppingStage", edShoppingStage, 20},
      {"siSocialEngagementType", siSocialEngagementType, 4},
      {"utdUserTimingVariable", utdUserTimingVariable, 2},
      {"xdExceptionDescription", xdExceptionDescription, 0},
      {"cedExperimentVariant", cedExperimentVariant, 1},
      {"tdNthHour", tdNthHour, 19},
      {"tddcmLastEventSpotId", tddcmLastEventSpotId, 45},
      {"adInterestInMarketCategory", adInterestInMarketCategory, 4},
      {"cgdChannelGrouping", cgdChannelGrouping, 0},
      {"rpdRelatedProductVariation", rpdRelatedProductVariation, 6},
      {"rudActiveUsers", rudActiveUsers, 1},
      {"rttdMinutesAgo", rttdMinutesAgo, 0},
      {"rttsdKeyword", rttsdKeyword, 5},
      {"rtgcdGoalCompletionsAll", rtgcdGoalCompletionsAll, 2},
      {"rtpddMobileDeviceModel", rtpddMobileDeviceModel, 6},
      {"rtgdLongitude", rtgdLongitude, 4},
      {"rtptdPageviews", rtptdPageviews, 2},
      {"rteatdScreenViews", rteatdScreenViews, 3},
      {"rtetdTotalEvents", rtetdTotalEvents, 3},
  };
  // Streaming the name makes a failure say which enumerator moved, which the two numbers alone
  // would not.
  for (const Case& c : cases) EXPECT_EQ(c.value, c.ordinal) << c.name;
}

// The lists hold their names in order, the service's case-sensitive spelling: a capital
// right after "ga:" stays only where an acronym begins the name.
TEST(GAnalyticsNames, ListsTheirLengthsAndSamples) {
  auto ga = MakeComponent<TWexGAnalytics>();
  const struct Case {
    const char* name;
    // A pointer to a const noexcept getter of the base TWexCustomGAnalytics, applied to the
    // TWexGAnalytics object with ->*; every list getter must keep exactly this signature for its
    // row to compile.
    TStringList* (TWexCustomGAnalytics::*list)() const noexcept;
    int count;
  } cases[] = {
      {"UserMetrics", &TWexCustomGAnalytics::UserMetrics, 4},
      {"SessionMetrics", &TWexCustomGAnalytics::SessionMetrics, 6},
      {"TrafficMetrics", &TWexCustomGAnalytics::TrafficMetrics, 1},
      {"AdwordsMetrics", &TWexCustomGAnalytics::AdwordsMetrics, 11},
      {"SocialMetrics", &TWexCustomGAnalytics::SocialMetrics, 3},
      {"PageMetrics", &TWexCustomGAnalytics::PageMetrics, 9},
      {"InternalSearchMetrics", &TWexCustomGAnalytics::InternalSearchMetrics, 15},
      {"SiteSpeedMetrics", &TWexCustomGAnalytics::SiteSpeedMetrics, 19},
      {"AppTrackingMetrics", &TWexCustomGAnalytics::AppTrackingMetrics, 5},
      {"EventTrackingMetrics", &TWexCustomGAnalytics::EventTrackingMetrics, 6},
      {"ECommerceMetrics", &TWexCustomGAnalytics::ECommerceMetrics, 42},
      {"SocialInteractionsMetrics", &TWexCustomGAnalytics::SocialInteractionsMetrics, 3},
      {"UserTimingsMetrics", &TWexCustomGAnalytics::UserTimingsMetrics, 3},
      {"ExceptionsMetrics", &TWexCustomGAnalytics::ExceptionsMetrics, 4},
      {"DoubleClickCampaignManagerMetrics",
       &TWexCustomGAnalytics::DoubleClickCampaignManagerMetrics, 9},
      {"AdExchangeMetrics", &TWexCustomGAnalytics::AdExchangeMetrics, 10},
      {"RelatedProductsMetrics", &TWexCustomGAnalytics::RelatedProductsMetrics, 3},
      {"RealtimeMetrics", &TWexCustomGAnalytics::RealtimeMetrics, 1},
      {"UserDimension", &TWexCustomGAnalytics::UserDimension, 4},
      {"SessionDimension", &TWexCustomGAnalytics::SessionDimension, 1},
      {"TrafficDimension", &TWexCustomGAnalytics::TrafficDimension, 11},
      {"AdwordsDimension", &TWexCustomGAnalytics::AdwordsDimension, 20},
      {"GoalConversionsDimension", &TWexCustomGAnalytics::GoalConversionsDimension, 4},
      {"PlatformOrDeviceDimension", &TWexCustomGAnalytics::PlatformOrDeviceDimension, 11},
      {"GeoNetworkDimension", &TWexCustomGAnalytics::GeoNetworkDimension, 15},
      {"SystemDimension", &TWexCustomGAnalytics::SystemDimension, 7},
      {"SocialActivitiesDimension", &TWexCustomGAnalytics::SocialActivitiesDimension, 11},
      {"PageTrackingDimension", &TWexCustomGAnalytics::PageTrackingDimension, 12},
      {"InternalSearchDimension", &TWexCustomGAnalytics::InternalSearchDimension, 7},
      {"AppTrackingDimension", &TWexCustomGAnalytics::AppTrackingDimension, 8},
      {"EventTrackingDimension", &TWexCustomGAnalytics::EventTrackingDimension, 3},
      {"EcommerceDimension", &TWexCustomGAnalytics::EcommerceDimension, 21},
      {"SocialInteractionDimension", &TWexCustomGAnalytics::SocialInteractionDimension, 5},
      {"UserTimingsDimension", &TWexCustomGAnalytics::UserTimingsDimension, 3},
      {"ExeptionDimension", &TWexCustomGAnalytics::ExeptionDimension, 1},
      {"ContentExperimentsDimension", &TWexCustomGAnalytics::ContentExperimentsDimension, 2},
      {"TimeDimension", &TWexCustomGAnalytics::TimeDimension, 20},
      {"DoubleClickCampaignManagerDimension",
       &TWexCustomGAnalytics::DoubleClickCampaignManagerDimension, 46},
      {"AudienceDimension", &TWexCustomGAnalytics::AudienceDimension, 5},
      {"ChannelGroupingDimension", &TWexCustomGAnalytics::ChannelGroupingDimension, 1},
      {"RelatedProductsDimension", &TWexCustomGAnalytics::RelatedProductsDimension, 7},
      {"RealtimeUserDimension", &TWexCustomGAnalytics::RealtimeUserDimension, 2},
      {"RealtimeTimeDimension", &TWexCustomGAnalytics::RealtimeTimeDimension, 1},
      {"RealtimeTrafficSourcesDimension", &TWexCustomGAnalytics::RealtimeTrafficSourcesDimension,
       6},
      {"RealtimeGoalConversionsDimension", &TWexCustomGAnalytics::RealtimeGoalConversionsDimension,
       3},
      {"RealtimePlatformDeviceDimension", &TWexCustomGAnalytics::RealtimePlatformDeviceDimension,
       7},
      {"RealtimeGeoDimension", &TWexCustomGAnalytics::RealtimeGeoDimension, 5},
      {"RealtimePageTrackingDimension", &TWexCustomGAnalytics::RealtimePageTrackingDimension, 3},
      {"RealtimeAppTrackingDimension", &TWexCustomGAnalytics::RealtimeAppTrackingDimension, 4},
      {"RealtimeEventTrackingDimension", &TWexCustomGAnalytics::RealtimeEventTrackingDimension, 4},
  };
  // The first 18 rows are the metric lists and the remaining 32 the dimension lists; index splits
  // the totals by that position, so inserting a row before the 18th would move a count from one
  // sum to the other.
  int metrics = 0, dimensions = 0, index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TStringList* list = (ga.get()->*c.list)();
    // ASSERT ends the whole test on a wrong count, so the name checks never walk a list whose
    // length differs from the table, and the totals are not reached after such a failure.
    ASSERT_EQ(list->Count(), c.count);
    (index++ < 18 ? metrics : dimensions) += list->Count();
    for (int i = 0; i < list->Count(); ++i) {
      const std::string name = list->Strings(i);
      // Every name carries the service prefix, ga: for the reporting lists and rt: for the
      // realtime ones, so index 3 is the first letter after it.
      EXPECT_TRUE(name.starts_with("ga:") || name.starts_with("rt:")) << name;
      // A capital followed by a lowercase letter right after the prefix is the mis-cased form:
      // ga:CPM and ga:ROAS pass because their second letter is a capital too, while a form such as
      // ga:Users would fail.
      EXPECT_FALSE(std::isupper(static_cast<unsigned char>(name[3])) &&
                   std::islower(static_cast<unsigned char>(name[4])))
          << name;
    }
  }
  // 154 is the sum of the 18 metric counts (4 + 6 + 1 + 11 + ... + 1) and 260 that of the 32
  // dimension counts; changing any row's count means changing one of these totals as well.
  EXPECT_EQ(metrics, 154);
  EXPECT_EQ(dimensions, 260);

  // Each sample reads a list at an enumerator's value, tying the ordinals of the first test to the
  // names: amROAS, ordinal 10, must find ga:ROAS at the last index of the 11-entry AdwordsMetrics
  // list.
  const struct Sample {
    const TStringList* list;
    int value;
    const char* name;
  } samples[] = {
      {ga->UserMetrics(), umUsers, "ga:users"},
      {ga->UserMetrics(), umPercentNewSessions, "ga:percentNewSessions"},
      {ga->SessionMetrics(), smHits, "ga:hits"},
      {ga->RealtimeMetrics(), rtActiveUsers, "rt:activeUsers"},
      {ga->AdwordsMetrics(), amAdClicks, "ga:adClicks"},
      {ga->AdwordsMetrics(), amCPM, "ga:CPM"},
      {ga->AdwordsMetrics(), amROAS, "ga:ROAS"},
      {ga->ECommerceMetrics(), cmTransactions, "ga:transactions"},
      {ga->ECommerceMetrics(), cmTransactionsPerUser, "ga:transactionsPerUser"},
      {ga->ECommerceMetrics(), cmInternalPromotionCTR, "ga:internalPromotionCTR"},
      {ga->SocialMetrics(), somSocialActivities, "ga:socialInteractions"},
      {ga->SocialMetrics(), 2, "ga:socialInteractionsPerSession"},
      {ga->DoubleClickCampaignManagerDimension(), tddcmLastEventSpotId, "ga:dcmLastEventSpotId"},
      {ga->RealtimeTrafficSourcesDimension(), rttsdCampain, "rt:campaign"},
      {ga->GeoNetworkDimension(), gndCountry, "ga:country"},
      {ga->GoalConversionsDimension(), gcdGoalPreviousStep3, "ga:goalPreviousStep3"},
      {ga->ExeptionDimension(), xdExceptionDescription, "ga:exceptionDescription"},
  };
  // On a failure gtest prints both texts, which is what identifies the sample, since no trace is
  // set here.
  for (const Sample& s : samples) EXPECT_EQ(s.list->Strings(s.value), s.name);
}

// Assign copies the 31 selections marked to be copied and leaves the 17 others.
TEST(GAnalyticsRecords, RequestDataAssignCopiesItsThirtyOneSelections) {
  // Pinning the table from GAnalyticsSelections.h at 48 rows makes an added or dropped selection
  // fail here, before the split of 31 copied and 17 kept is counted.
  ASSERT_EQ(std::size(kGSelectionCases), 48u);
  TGRequestData source, target;
  for (const TGSelectionCase& c : kGSelectionCases) {
    // The source gets one value per selection and the target two, so after Assign a size of 1
    // marks a selection that was copied and 2 one that was left alone.
    c.Select(source);
    c.Select(target);
    c.Select(target);  // the target holds two values in each selection
  }
  target.Assign(&source);
  int copied = 0;
  for (const TGSelectionCase& c : kGSelectionCases) {
    SCOPED_TRACE(c.Name);
    // The Copied flag of each row picks the size to expect; a selection that Assign copies while
    // its row says otherwise fails with 1 instead of 2.
    EXPECT_EQ(c.Size(target), c.Copied ? 1u : 2u);
    // Copied is a bool and adds 1 per copied row; 31 copied plus the 17 kept make the 48 rows.
    copied += c.Copied;
  }
  EXPECT_EQ(copied, 31);

  // The copy snapshots target after the first Assign, so the second one can be compared with it
  // selection by selection.
  TGRequestData kept = target;
  TPersistent other;
  // Assign from a TPersistent that is not a TGRequestData is expected to change nothing: every
  // selection keeps the size it had in kept.
  target.Assign(&other);
  for (const TGSelectionCase& c : kGSelectionCases) EXPECT_EQ(c.Size(target), c.Size(kept));
}

// The target starts with a row of its own, and the source is cleared and destroyed after the
// Assign; the two expected rows can only be there if Assign replaced the target's rows with
// copies, rather than appending to them or sharing the source's.
TEST(GAnalyticsRecords, DataCopiesAreIndependent) {
  auto source = std::make_unique<TGData>();
  source->Data()->Add({"1", "a"});
  source->Data()->Add({"2", "b"});
  TGData target;
  target.Data()->Add({"old"});
  target.Assign(source.get());
  source->Data()->Clear();
  source.reset();
  ASSERT_EQ(target.Data()->Count(), 2);
  EXPECT_EQ(target.Data()->Items(0), (TGStringArray{"1", "a"}));
  EXPECT_EQ(target.Data()->Items(1), (TGStringArray{"2", "b"}));
}

// TCloudAppAnalytics accepts both a plain TCloudApp and its own kind: from the plain one only the
// key comes over and ViewID keeps 42, while from another TCloudAppAnalytics both ViewID and key
// are taken.
TEST(GAnalyticsRecords, SettingsAndMessagesAssignments) {
  TCloudAppAnalytics app, other;
  app.ViewID = "42";
  TCloudApp plain;
  plain.SetKey("key");
  app.Assign(&plain);
  EXPECT_EQ(app.Key(), "key");
  EXPECT_EQ(app.ViewID, "42") << "a plain TCloudApp has no view";
  other.ViewID = "7";
  other.SetKey("other");
  app.Assign(&other);
  EXPECT_EQ(app.ViewID, "7");
  EXPECT_EQ(app.Key(), "other");

  // The two limit texts are the defaults. Assign from a source of another type, here the
  // TCloudApp, leaves them as they were, while another TGErrorMessages replaces both.
  TGErrorMessages messages, changed;
  EXPECT_EQ(messages.MetricCountMessage, "Only 10 metrics are allowed in one call");
  EXPECT_EQ(messages.DimensionCountMessage, "Only 7 dimensions are allowed in one call");
  changed.MetricCountMessage = "m";
  changed.DimensionCountMessage = "d";
  messages.Assign(&plain);
  EXPECT_EQ(messages.MetricCountMessage, "Only 10 metrics are allowed in one call");
  messages.Assign(&changed);
  EXPECT_EQ(messages.MetricCountMessage, "m");
  EXPECT_EQ(messages.DimensionCountMessage, "d");
}

// The values a fresh component has before anything is set: its version text, service name and
// callback port 8888.
TEST(GAnalyticsComponent, DefaultsScopesAndApp) {
  auto ga = MakeComponent<TWexGAnalytics>();
  EXPECT_EQ(ga->Version(), "1.0.0.1");
  EXPECT_EQ(ga->App()->Service, "Google Analytics");
  EXPECT_EQ(ga->App()->CallBackPort, 8888);
  // Reached through the TCloudGoogleWin base, App still returns an object whose dynamic type is
  // TCloudAppAnalytics, so code holding only the base sees the analytics settings.
  EXPECT_NE(dynamic_cast<TCloudAppAnalytics*>(static_cast<TCloudGoogleWin*>(ga.get())->App()),
            nullptr);
  // CommaText joins the scopes with commas in list order, so this checks both the five scopes and
  // their order.
  EXPECT_EQ(ga->Scopes()->CommaText(),
            "https://www.googleapis.com/auth/userinfo.profile,"
            "https://www.googleapis.com/auth/userinfo.email,"
            "https://www.googleapis.com/auth/gmail.send,"
            "https://www.googleapis.com/auth/analytics,"
            "https://www.googleapis.com/auth/analytics.readonly");

  // Writing App, RequestData, Data and ErrorMessages copies into the component's own.
  TCloudAppAnalytics app;
  app.ViewID = "99";
  TCloudAppAnalytics* own = ga->App();
  // SetApp copies the given settings into the object the component already owns: the App pointer
  // is the same before and after and only its ViewID becomes 99, so the component keeps no pointer
  // to the local app.
  ga->SetApp(&app);
  EXPECT_EQ(ga->App(), own);
  EXPECT_EQ(own->ViewID, "99");
  TGData data;
  data.Data()->Add({"x"});
  // SetData likewise copies, and the component's Data ends up with the single row of the local
  // TGData.
  ga->SetData(&data);
  EXPECT_EQ(ga->Data()->Data()->Count(), 1);
}

}  // namespace
}  // namespace nephora::ganalytics
