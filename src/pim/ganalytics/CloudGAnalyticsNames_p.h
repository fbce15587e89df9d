#pragma once
// The name tables the Google Analytics component fills its 50 name lists from; not part of
// the public API.

#include <cstddef>

namespace nephora::ganalytics::internal {

/// The name lists in the order the component fills them: the 18 metric lists, then the 32
/// dimension lists.
enum TGNameList {
  nlUserMetrics,
  nlSessionMetrics,
  nlTrafficMetrics,
  nlAdwordsMetrics,
  nlSocialMetrics,
  nlPageMetrics,
  nlInternalSearchMetrics,
  nlSiteSpeedMetrics,
  nlAppTrackingMetrics,
  nlEventTrackingMetrics,
  nlECommerceMetrics,
  nlSocialInteractionsMetrics,
  nlUserTimingsMetrics,
  nlExceptionsMetrics,
  nlDoubleClickCampaignManagerMetrics,
  nlAdExchangeMetrics,
  nlRelatedProductsMetrics,
  nlRealtimeMetrics,
  nlUserDimension,
  nlSessionDimension,
  nlTrafficDimension,
  nlAdwordsDimension,
  nlGoalConversionsDimension,
  nlPlatformOrDeviceDimension,
  nlGeoNetworkDimension,
  nlSystemDimension,
  nlSocialActivitiesDimension,
  nlPageTrackingDimension,
  nlInternalSearchDimension,
  nlAppTrackingDimension,
  nlEventTrackingDimension,
  nlEcommerceDimension,
  nlSocialInteractionDimension,
  nlUserTimingsDimension,
  nlExeptionDimension,
  nlContentExperimentsDimension,
  nlTimeDimension,
  nlDoubleClickCampaignManagerDimension,
  nlAudienceDimension,
  nlChannelGroupingDimension,
  nlRelatedProductsDimension,
  nlRealtimeUserDimension,
  nlRealtimeTimeDimension,
  nlRealtimeTrafficSourcesDimension,
  nlRealtimeGoalConversionsDimension,
  nlRealtimePlatformDeviceDimension,
  nlRealtimeGeoDimension,
  nlRealtimePageTrackingDimension,
  nlRealtimeAppTrackingDimension,
  nlRealtimeEventTrackingDimension
};

inline constexpr int kGAnalyticsNameLists = 50;
inline constexpr int kGAnalyticsMetricLists = 18;

/// One list: its property name and its entries in order.
struct TGNameTable {
  const char* List;
  const char* const* Names;
  std::size_t Count;
};

/// The tables, indexed by TGNameList.
extern const TGNameTable kGAnalyticsNameTables[kGAnalyticsNameLists];

}  // namespace nephora::ganalytics::internal
