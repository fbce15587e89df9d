/*
 * A table with one row per selection group of TGRequestData, for tests that walk every group the
 * same way. Each row pairs a function that appends one value to that group's vector with a
 * function that counts that vector. It also names the query parameter the value belongs to and the
 * exact text it should produce. In the query test, each row starts from an empty TGRequestData and
 * runs Select. It then makes one GetData call and looks for "&" + Query + "=" + encoded LastName +
 * "&" in the one request sent. So a row fails when its group is read from another group's name
 * list.
 */
#pragma once
// Every selection of the Google Analytics request record as a table row: whether Assign
// copies it, how to select the last value of its group, and the name that value sends.

#include <cstddef>

#include "pim/ganalytics/CloudCustomGAnalytics.h"

namespace nephora::ganalytics {

// Rows are aggregates built positionally in kGSelectionCases, so reordering these fields means
// rewriting every row. Select and Size are captureless lambdas converted to plain function
// pointers, which keeps the table a constant array.
struct TGSelectionCase {
  // The TGRequestData member the row exercises, spelled exactly as the member, including
  // "AppTrackingmetrics" and "AppTrackinatDimension". Tests pass it to SCOPED_TRACE so a failure
  // names the group.
  const char* Name;
  // The rows holding false are the realtime groups and several dimension groups, among them
  // SystemDimension, GeoDimension, TimeDimension and AudienceDimension. Every other row holds
  // true.
  bool Copied;
  // Appends exactly one value and touches no other group. Called on a freshly reset record, this
  // leaves that value as the only selection, so the query carries a single name in its parameter.
  void (*Select)(TGRequestData&);
  // Returns the size of the same vector that Select appends to. After Select on an empty record it
  // gives 1; on a record where the group was copied, the count shows whether the value came
  // across.
  std::size_t (*Size)(const TGRequestData&);
  // In the test it is joined as "&" + Query + "=", so it must match the parameter name in the
  // request address exactly.
  const char* Query;  // "metrics" or "dimensions"
  // The expected text of the appended value, which need not echo the enumerator's spelling:
  // somSocialActivities sends "ga:socialInteractions" and tddcmLastEventSpotId sends
  // "ga:dcmLastEventSpotId". Every entry has a two-letter prefix and a colon at index 2, which the
  // test replaces with "%3A". For example, "ga:hits" becomes "ga%3Ahits", searched as
  // "&metrics=ga%3Ahits&".
  const char* LastName;
};

// clang-format off
inline const TGSelectionCase kGSelectionCases[] = {
      {"UserMetrics", true, [](TGRequestData& R) { R.UserMetrics.push_back(umSessionsPerUser); }, [](const TGRequestData& R) { return R.UserMetrics.size(); }, "metrics", "ga:sessionsPerUser"},
      {"SessionMetrics", true, [](TGRequestData& R) { R.SessionMetrics.push_back(smHits); }, [](const TGRequestData& R) { return R.SessionMetrics.size(); }, "metrics", "ga:hits"},
      {"TrafficMetrics", true, [](TGRequestData& R) { R.TrafficMetrics.push_back(tmOrganicSearches); }, [](const TGRequestData& R) { return R.TrafficMetrics.size(); }, "metrics", "ga:organicSearches"},
      {"AdwordsMetrics", true, [](TGRequestData& R) { R.AdwordsMetrics.push_back(amROAS); }, [](const TGRequestData& R) { return R.AdwordsMetrics.size(); }, "metrics", "ga:ROAS"},
      {"SocialMetrics", true, [](TGRequestData& R) { R.SocialMetrics.push_back(somSocialActivities); }, [](const TGRequestData& R) { return R.SocialMetrics.size(); }, "metrics", "ga:socialInteractions"},
      {"PageMetrics", true, [](TGRequestData& R) { R.PageMetrics.push_back(pmExitRate); }, [](const TGRequestData& R) { return R.PageMetrics.size(); }, "metrics", "ga:exitRate"},
      {"InternalSearchMetrics", true, [](TGRequestData& R) { R.InternalSearchMetrics.push_back(ismGoalValueAllPerSearch); }, [](const TGRequestData& R) { return R.InternalSearchMetrics.size(); }, "metrics", "ga:goalValueAllPerSearch"},
      {"SiteSpeedMetrics", true, [](TGRequestData& R) { R.SiteSpeedMetrics.push_back(ssmDomLatencyMetricsSample); }, [](const TGRequestData& R) { return R.SiteSpeedMetrics.size(); }, "metrics", "ga:domLatencyMetricsSample"},
      {"AppTrackingmetrics", true, [](TGRequestData& R) { R.AppTrackingmetrics.push_back(atmAvgScreenviewDuration); }, [](const TGRequestData& R) { return R.AppTrackingmetrics.size(); }, "metrics", "ga:avgScreenviewDuration"},
      {"EventTrackingmetrics", true, [](TGRequestData& R) { R.EventTrackingmetrics.push_back(etmEventsPerSessionWithEvent); }, [](const TGRequestData& R) { return R.EventTrackingmetrics.size(); }, "metrics", "ga:eventsPerSessionWithEvent"},
      {"ECommerceMetrics", true, [](TGRequestData& R) { R.ECommerceMetrics.push_back(cmTransactionsPerUser); }, [](const TGRequestData& R) { return R.ECommerceMetrics.size(); }, "metrics", "ga:transactionsPerUser"},
      {"SocialInteractionsMetrics", true, [](TGRequestData& R) { R.SocialInteractionsMetrics.push_back(cimSocialInteractionsPerSession); }, [](const TGRequestData& R) { return R.SocialInteractionsMetrics.size(); }, "metrics", "ga:socialInteractionsPerSession"},
      {"UserTimingsMetrics", true, [](TGRequestData& R) { R.UserTimingsMetrics.push_back(utmAvgUserTimingValue); }, [](const TGRequestData& R) { return R.UserTimingsMetrics.size(); }, "metrics", "ga:avgUserTimingValue"},
      {"ExceptionsMetrics", true, [](TGRequestData& R) { R.ExceptionsMetrics.push_back(emFatalExceptionsPerScreenview); }, [](const TGRequestData& R) { return R.ExceptionsMetrics.size(); }, "metrics", "ga:fatalExceptionsPerScreenview"},
      {"DoubleClickCampaignManagerMetrics", true, [](TGRequestData& R) { R.DoubleClickCampaignManagerMetrics.push_back(dcmRPC); }, [](const TGRequestData& R) { return R.DoubleClickCampaignManagerMetrics.size(); }, "metrics", "ga:dcmRPC"},
      {"AdExchangeMetrics", true, [](TGRequestData& R) { R.AdExchangeMetrics.push_back(adxmECPM); }, [](const TGRequestData& R) { return R.AdExchangeMetrics.size(); }, "metrics", "ga:adxECPM"},
      {"RelatedProductsMetrics", true, [](TGRequestData& R) { R.RelatedProductsMetrics.push_back(rpmrelatedProductQuantity); }, [](const TGRequestData& R) { return R.RelatedProductsMetrics.size(); }, "metrics", "ga:relatedProductQuantity"},
      {"RealtimeMetrics", false, [](TGRequestData& R) { R.RealtimeMetrics.push_back(rtActiveUsers); }, [](const TGRequestData& R) { return R.RealtimeMetrics.size(); }, "metrics", "rt:activeUsers"},
      {"UserDimension", true, [](TGRequestData& R) { R.UserDimension.push_back(udUserDefinedValue); }, [](const TGRequestData& R) { return R.UserDimension.size(); }, "dimensions", "ga:userDefinedValue"},
      {"SessionDimension", true, [](TGRequestData& R) { R.SessionDimension.push_back(sdSessionDurationBucket); }, [](const TGRequestData& R) { return R.SessionDimension.size(); }, "dimensions", "ga:sessionDurationBucket"},
      {"TrafficDimension", true, [](TGRequestData& R) { R.TrafficDimension.push_back(tdCampaignCode); }, [](const TGRequestData& R) { return R.TrafficDimension.size(); }, "dimensions", "ga:campaignCode"},
      {"AdwordsDimension", true, [](TGRequestData& R) { R.AdwordsDimension.push_back(awdIsTrueViewVideoAd); }, [](const TGRequestData& R) { return R.AdwordsDimension.size(); }, "dimensions", "ga:isTrueViewVideoAd"},
      {"SystemDimension", false, [](TGRequestData& R) { R.SystemDimension.push_back(sdScreenResolution); }, [](const TGRequestData& R) { return R.SystemDimension.size(); }, "dimensions", "ga:screenResolution"},
      {"PlatformOrDeviceDimension", false, [](TGRequestData& R) { R.PlatformOrDeviceDimension.push_back(pdDataSource); }, [](const TGRequestData& R) { return R.PlatformOrDeviceDimension.size(); }, "dimensions", "ga:dataSource"},
      {"GeoDimension", false, [](TGRequestData& R) { R.GeoDimension.push_back(gndSubContinentCode); }, [](const TGRequestData& R) { return R.GeoDimension.size(); }, "dimensions", "ga:subContinentCode"},
      {"ContentExperimentationDimension", false, [](TGRequestData& R) { R.ContentExperimentationDimension.push_back(cedExperimentVariant); }, [](const TGRequestData& R) { return R.ContentExperimentationDimension.size(); }, "dimensions", "ga:experimentVariant"},
      {"TimeDimension", false, [](TGRequestData& R) { R.TimeDimension.push_back(tdNthHour); }, [](const TGRequestData& R) { return R.TimeDimension.size(); }, "dimensions", "ga:nthHour"},
      {"AudienceDimension", false, [](TGRequestData& R) { R.AudienceDimension.push_back(adInterestInMarketCategory); }, [](const TGRequestData& R) { return R.AudienceDimension.size(); }, "dimensions", "ga:interestInMarketCategory"},
      {"ChannelGroupingDimension", false, [](TGRequestData& R) { R.ChannelGroupingDimension.push_back(cgdChannelGrouping); }, [](const TGRequestData& R) { return R.ChannelGroupingDimension.size(); }, "dimensions", "ga:channelGrouping"},
      {"SocialDimension", true, [](TGRequestData& R) { R.SocialDimension.push_back(sadSocialActivityNetworkAction); }, [](const TGRequestData& R) { return R.SocialDimension.size(); }, "dimensions", "ga:socialActivityNetworkAction"},
      {"PageDimension", true, [](TGRequestData& R) { R.PageDimension.push_back(ptdPageDepth); }, [](const TGRequestData& R) { return R.PageDimension.size(); }, "dimensions", "ga:pageDepth"},
      {"InternalSearchDimension", true, [](TGRequestData& R) { R.InternalSearchDimension.push_back(isdSearchAfterDestinationPage); }, [](const TGRequestData& R) { return R.InternalSearchDimension.size(); }, "dimensions", "ga:searchAfterDestinationPage"},
      {"AppTrackinatDimension", true, [](TGRequestData& R) { R.AppTrackinatDimension.push_back(atdExitScreenName); }, [](const TGRequestData& R) { return R.AppTrackinatDimension.size(); }, "dimensions", "ga:exitScreenName"},
      {"EventTrackingDimension", true, [](TGRequestData& R) { R.EventTrackingDimension.push_back(etdEventLabel); }, [](const TGRequestData& R) { return R.EventTrackingDimension.size(); }, "dimensions", "ga:eventLabel"},
      {"ECommerceDimension", true, [](TGRequestData& R) { R.ECommerceDimension.push_back(edShoppingStage); }, [](const TGRequestData& R) { return R.ECommerceDimension.size(); }, "dimensions", "ga:shoppingStage"},
      {"SocialInteractionsDimension", true, [](TGRequestData& R) { R.SocialInteractionsDimension.push_back(siSocialEngagementType); }, [](const TGRequestData& R) { return R.SocialInteractionsDimension.size(); }, "dimensions", "ga:socialEngagementType"},
      {"UserTimingsDimension", true, [](TGRequestData& R) { R.UserTimingsDimension.push_back(utdUserTimingVariable); }, [](const TGRequestData& R) { return R.UserTimingsDimension.size(); }, "dimensions", "ga:userTimingVariable"},
      {"DoubleClickCampaignManagerDimension", true, [](TGRequestData& R) { R.DoubleClickCampaignManagerDimension.push_back(tddcmLastEventSpotId); }, [](const TGRequestData& R) { return R.DoubleClickCampaignManagerDimension.size(); }, "dimensions", "ga:dcmLastEventSpotId"},
      {"RelatedProductsDimension", true, [](TGRequestData& R) { R.RelatedProductsDimension.push_back(rpdRelatedProductVariation); }, [](const TGRequestData& R) { return R.RelatedProductsDimension.size(); }, "dimensions", "ga:relatedProductVariation"},
      {"RealtimeUserDimension", false, [](TGRequestData& R) { R.RealtimeUserDimension.push_back(rudActiveUsers); }, [](const TGRequestData& R) { return R.RealtimeUserDimension.size(); }, "dimensions", "rt:activeUsers"},
      {"RealtimeTimeDimension", false, [](TGRequestData& R) { R.RealtimeTimeDimension.push_back(rttdMinutesAgo); }, [](const TGRequestData& R) { return R.RealtimeTimeDimension.size(); }, "dimensions", "rt:minutesAgo"},
      {"RealtimeTrafficSourcesDimension", false, [](TGRequestData& R) { R.RealtimeTrafficSourcesDimension.push_back(rttsdKeyword); }, [](const TGRequestData& R) { return R.RealtimeTrafficSourcesDimension.size(); }, "dimensions", "rt:keyword"},
      {"RealtimeGoalConversionsDimension", false, [](TGRequestData& R) { R.RealtimeGoalConversionsDimension.push_back(rtgcdGoalCompletionsAll); }, [](const TGRequestData& R) { return R.RealtimeGoalConversionsDimension.size(); }, "dimensions", "rt:goalCompletionsAll"},
      {"RealtimePlatformDeviceDimension", false, [](TGRequestData& R) { R.RealtimePlatformDeviceDimension.push_back(rtpddMobileDeviceModel); }, [](const TGRequestData& R) { return R.RealtimePlatformDeviceDimension.size(); }, "dimensions", "rt:mobileDeviceModel"},
      {"RealtimeGeoDimension", false, [](TGRequestData& R) { R.RealtimeGeoDimension.push_back(rtgdLongitude); }, [](const TGRequestData& R) { return R.RealtimeGeoDimension.size(); }, "dimensions", "rt:longitude"},
      {"RealtimePageTrackingDimension", false, [](TGRequestData& R) { R.RealtimePageTrackingDimension.push_back(rtptdPageviews); }, [](const TGRequestData& R) { return R.RealtimePageTrackingDimension.size(); }, "dimensions", "rt:pageviews"},
      {"RealtimeAppTrackingDimension", false, [](TGRequestData& R) { R.RealtimeAppTrackingDimension.push_back(rteatdScreenViews); }, [](const TGRequestData& R) { return R.RealtimeAppTrackingDimension.size(); }, "dimensions", "rt:screenViews"},
      {"RealtimeEventTrackingDimension", false, [](TGRequestData& R) { R.RealtimeEventTrackingDimension.push_back(rtetdTotalEvents); }, [](const TGRequestData& R) { return R.RealtimeEventTrackingDimension.size(); }, "dimensions", "rt:totalEvents"},
};
// clang-format on

}  // namespace nephora::ganalytics
