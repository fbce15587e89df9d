#pragma once
// The records of Google Analytics queries: the request record with one selection per group of
// metrics or dimensions, the rows of an answer, the texts of the query's limits and the
// application settings with the view asked for.

#include <string>
#include <vector>

#include "core/base/CloudApp.h"
#include "pim/ganalytics/CloudGAnalyticsDimensions.h"
#include "pim/ganalytics/CloudGAnalyticsMetrics.h"
#include "platform/objects/Classes.h"
#include "platform/objects/Generics.h"

namespace nephora::ganalytics {

/// The metrics and dimensions of the next query, each selection in the order the application
/// wants it sent (duplicates allowed). Owned by the component (its RequestData).
class TGRequestData : public TPersistent {
 public:
  std::string ClassName() const override { return "TGRequestData"; }

  TUserMetricArray UserMetrics;
  TSessionMetricsArray SessionMetrics;
  TTrafficMetricsArray TrafficMetrics;
  TAdwordsMetricsArray AdwordsMetrics;
  TSocialMetricsArray SocialMetrics;
  TPageMetricsArray PageMetrics;
  TInternalSearchMetricsArray InternalSearchMetrics;
  TSiteSpeedMetricsArray SiteSpeedMetrics;
  TAppTrackingtmetricsArray AppTrackingmetrics;
  TEventTrackinetmetricsArray EventTrackingmetrics;
  TECommerceMetricsArray ECommerceMetrics;
  TSocialInteractionsMetricsArray SocialInteractionsMetrics;
  TUserTimingsMetricsArray UserTimingsMetrics;
  TExceptionsMetricsArray ExceptionsMetrics;
  TDoubleClickCampaignManagerMetricsArray DoubleClickCampaignManagerMetrics;
  TAdExchangeMetricsArray AdExchangeMetrics;
  TRelatedProductsMetricsArray RelatedProductsMetrics;
  TRealtimeMetricsArray RealtimeMetrics;
  TUserDimensionArray UserDimension;
  TSessionDimensionArray SessionDimension;
  TTrafficDimensionArray TrafficDimension;
  TAdwordsDimensionArray AdwordsDimension;
  TSystemDimensionArray SystemDimension;
  TPlatformOrDeviceDimensionArray PlatformOrDeviceDimension;
  TGeoDimensionArray GeoDimension;
  TContentExperimentationDimensionArray ContentExperimentationDimension;
  TTimeDimensionArray TimeDimension;
  TAudienceDimensionArray AudienceDimension;
  TChannelGroupingDimensionArray ChannelGroupingDimension;
  TSocialActivitiesDimensionArray SocialDimension;
  TPageDimensionArray PageDimension;
  TInternalSearchDimensionArray InternalSearchDimension;
  TAppTrackingtDimensionArray AppTrackinatDimension;
  TEventTrackinetDimensionArray EventTrackingDimension;
  TECommerceDimensionArray ECommerceDimension;
  TSocialInteractionsDimensionArray SocialInteractionsDimension;
  TUserTimingsDimensionArray UserTimingsDimension;
  TDoubleClickCampaignManagerDimensionArray DoubleClickCampaignManagerDimension;
  TRelatedProductsDimensionArray RelatedProductsDimension;
  TRealtimeUserDimensionArray RealtimeUserDimension;
  TRealtimeTimeDimensionArray RealtimeTimeDimension;
  TRealtimeTrafficSourcesDimensionArray RealtimeTrafficSourcesDimension;
  TRealtimeGoalConversionsDimensionArray RealtimeGoalConversionsDimension;
  TRealtimePlatformDeviceDimensionArray RealtimePlatformDeviceDimension;
  TRealtimeGeoDimensionArray RealtimeGeoDimension;
  TRealtimePageTrackingDimensionArray RealtimePageTrackingDimension;
  TRealtimeAppTrackingDimensionArray RealtimeAppTrackingDimension;
  TRealtimeEventTrackingDimensionArray RealtimeEventTrackingDimension;

  /// From another TGRequestData copies 31 of the 48 selections: every metric selection but
  /// the realtime one, and the user, session, traffic, Adwords, social-activity, page,
  /// internal-search, app-tracking, event-tracking, e-commerce, social-interaction,
  /// user-timing, campaign-manager and related-product dimensions. The others keep their
  /// values; any other source is ignored.
  void Assign(const TPersistent* Source) override;
};

/// One row of an answer as the component delivers it: a metric value followed by the values
/// of the row's dimensions.
using TGStringArray = std::vector<std::string>;

/// The rows of the last query the service answered. Owned by the component (its Data); owns
/// its list.
class TGData : public TPersistent {
 public:
  TGData();
  ~TGData() override;
  std::string ClassName() const override { return "TGData"; }

  generics::TList<TGStringArray>* Data() const noexcept { return FData.get(); }

  /// From another TGData: this object's list, cleared, holds copies of the source's rows in
  /// order. Any other source is ignored.
  void Assign(const TPersistent* Source) override;

 private:
  std::unique_ptr<generics::TList<TGStringArray>> FData;
};

/// The texts of the query's two limits. Owned by the component (its ErrorMessages).
class TGErrorMessages : public TPersistent {
 public:
  std::string ClassName() const override { return "TGErrorMessages"; }

  std::string MetricCountMessage = "Only 10 metrics are allowed in one call";
  std::string DimensionCountMessage = "Only 7 dimensions are allowed in one call";

  /// Copies both texts from another TGErrorMessages; any other source is ignored.
  void Assign(const TPersistent* Source) override;
};

/// The application settings of the Analytics component, with the view whose data is asked
/// for.
class TCloudAppAnalytics : public TCloudApp {
 public:
  std::string ClassName() const override { return "TCloudAppAnalytics"; }

  std::string ViewID;

  /// TCloudApp's copy, and ViewID from another TCloudAppAnalytics.
  void Assign(const TPersistent* Source) override;
};

}  // namespace nephora::ganalytics
