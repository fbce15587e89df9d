/*
 * Declares eighteen unscoped enumerations of metric selectors, one per metric group, plus a
 * std::vector alias over each. No enumerator is given an explicit value, so each group counts 0,
 * 1, 2 and so on in declaration order. That order is the only link to the group's name array in
 * CloudGAnalyticsNames.cpp. The groups appear here in the same order as the first eighteen entries
 * of kGAnalyticsNameTables. A vector keeps its selections in order and accepts repeats, and
 * nothing declared here removes duplicates or checks the range of a value.
 */
#pragma once
// The metric groups of Google Analytics queries: one enumeration per group, whose value with
// ordinal k selects entry k of the group's name list, and the selection array of each group
// that the request record holds.

#include <vector>

namespace nephora::ganalytics {

// Ordinals run 0 to 3 and match kUserMetrics position by position: umPercentNewSessions is 2,
// which selects "ga:percentNewSessions".
enum TGUserMetrics { umUsers, umNewUsers, umPercentNewSessions, umSessionsPerUser };
// Adding an enumerator anywhere but the end shifts every later ordinal, so kSessionMetrics must
// gain its name at the same position. For example, smAvgSessionDuration is 4 and reads entry 4,
// "ga:avgSessionDuration".
enum TGSessionMetrics {
  smSessions,
  smBounces,
  smBounceRate,
  smSessionDuration,
  smAvgSessionDuration,
  smHits
};
enum TGTrafficMetrics { tmOrganicSearches };
// These unscoped enumerations share one namespace, so no two enumerators may have the same name.
// The group prefix is what lets amCPC, amCTR and amImpressions sit beside dcmCPC, dcmCTR and
// dcmImpressions.
enum TGAdwordsMetrics {
  amImpressions,
  amAdClicks,
  amAdCost,
  amCPM,
  amCPC,
  amCTR,
  amCostPerTransaction,
  amCostPerGoalConversion,
  amCostPerConversion,
  amRPC,
  amROAS
};
enum TGSocialMetrics { somSocialActivities };
enum TGPageMetrics {
  pmPageValue,
  pmEntrances,
  pmEntranceRate,
  pmPageviewsPerSession,
  pmUniquePageviews,
  pmTimeOnPage,
  pmAvgTimeOnPage,
  pmExits,
  pmExitRate
};
enum TGInternalSearchMetrics {
  ismSearchResultViews,
  ismSearchUniques,
  ismAvgSearchResultViews,
  ismSearchSessions,
  ismPercentSessionsWithSearch,
  ismSearchDepth,
  ismAvgSearchDepth,
  ismSearchRefinements,
  ismPercentSearchRefinements,
  ismSearchDuration,
  ismAvgSearchDuration,
  ismSearchExits,
  ismSearchExitRate,
  ismSearchGoalConversionRateAll,
  ismGoalValueAllPerSearch
};
enum TGSiteSpeedMetrics {
  ssmPageLoadTime,
  ssmPageLoadSample,
  ssmAvgPageLoadTime,
  ssmDomainLookupTime,
  ssmAvgDomainLookupTime,
  ssmPageDownloadTime,
  ssmAvgPageDownloadTime,
  ssmRedirectionTime,
  ssmAvgRedirectionTime,
  ssmServerConnectionTime,
  ssmAvgServerConnectionTime,
  ssmServerResponseTime,
  ssmAvgServerResponseTime,
  ssmSpeedMetricsSample,
  ssmDomInteractiveTime,
  ssmAvgDomInteractiveTime,
  ssmDomContentLoadedTime,
  ssmAvgDomContentLoadedTime,
  ssmDomLatencyMetricsSample
};
enum TGAppTrackinatmetrics {
  atmScreenviews,
  atmUniqueScreenviews,
  atmScreenviewsPerSession,
  atmTimeOnScreen,
  atmAvgScreenviewDuration
};
enum TGEventTrackinetmetrics {
  etmTotalEvents,
  etmUniqueEvents,
  etmEventValue,
  etmAvgEventValue,
  etmSessionsWithEvent,
  etmEventsPerSessionWithEvent
};
// Forty-two enumerators, from cmTransactions at 0 through cmTransactionsPerUser at 41, which
// selects the last of the forty-two names in kECommerceMetrics.
enum TGECommerceMetrics {
  cmTransactions,
  cmTransactionsPerSession,
  cmTransactionRevenue,
  cmRevenuePerTransaction,
  cmTransactionRevenuePerSession,
  cmTransactionShipping,
  cmTransactionTax,
  cmTotalValue,
  cmItemQuantity,
  cmUniquePurchases,
  cmRevenuePerItem,
  cmItemRevenue,
  cmItemsPerPurchase,
  cmLocalTransactionRevenue,
  cmLocalTransactionShipping,
  cmLocalTransactionTax,
  cmLocalItemRevenue,
  cmBuyToDetailRate,
  cmCartToDetailRate,
  cmInternalPromotionCTR,
  cmInternalPromotionClicks,
  cmInternalPromotionViews,
  cmLocalProductRefundAmount,
  cmLocalRefundAmount,
  cmProductAddsToCart,
  cmProductCheckouts,
  cmProductDetailViews,
  cmProductListCTR,
  cmProductListClicks,
  cmProductListViews,
  cmProductRefundAmount,
  cmProductRefunds,
  cmProductRemovesFromCart,
  cmProductRevenuePerPurchase,
  cmQuantityAddedToCart,
  cmQuantityCheckedOut,
  cmQuantityRefunded,
  cmQuantityRemovedFromCart,
  cmRefundAmount,
  cmRevenuePerUser,
  cmTotalRefunds,
  cmTransactionsPerUser
};
enum TGSocialInteractionsMetrics {
  cimSocialInteractions,
  cimUniqueSocialInteractions,
  cimSocialInteractionsPerSession
};
enum TGUserTimingsMetrics { utmUserTimingValue, utmUserTimingSample, utmAvgUserTimingValue };
enum TGExceptionsMetrics {
  emExceptions,
  emExceptionsPerScreenview,
  emFatalExceptions,
  emFatalExceptionsPerScreenview
};
enum TGDoubleClickCampaignManagerMetrics {
  dcmFloodlightQuantity,
  dcmFloodlightRevenue,
  dcmCPC,
  dcmCTR,
  dcmClicks,
  dcmCost,
  dcmImpressions,
  dcmROAS,
  dcmRPC
};
// Ten enumerators counting 0 to 9; adxmViewableImpressionsPercent is 4 and selects
// "ga:adxViewableImpressionsPercent".
enum TGAdExchangeMetrics {
  adxmmImpressions,
  adxmmCoverage,
  adxmmMonetizedPageviews,
  adxmmImpressionsPerSession,
  adxmViewableImpressionsPercent,
  adxmClicks,
  adxmCTR,
  adxmRevenue,
  adxmRevenuePer1000Sessions,
  adxmECPM
};
enum TGRelatedProductsMetrics {
  rpmcorrelationScore,
  rpmqueryProductQuantity,
  rpmrelatedProductQuantity
};
// rtActiveUsers is 0 and selects "rt:activeUsers". It is the only metric name that carries the rt:
// prefix rather than ga:.
enum TGRealtimeMetrics { rtActiveUsers };

using TUserMetricArray = std::vector<TGUserMetrics>;
using TSessionMetricsArray = std::vector<TGSessionMetrics>;
using TTrafficMetricsArray = std::vector<TGTrafficMetrics>;
using TAdwordsMetricsArray = std::vector<TGAdwordsMetrics>;
using TSocialMetricsArray = std::vector<TGSocialMetrics>;
using TPageMetricsArray = std::vector<TGPageMetrics>;
using TInternalSearchMetricsArray = std::vector<TGInternalSearchMetrics>;
using TSiteSpeedMetricsArray = std::vector<TGSiteSpeedMetrics>;
using TAppTrackingtmetricsArray = std::vector<TGAppTrackinatmetrics>;
using TEventTrackinetmetricsArray = std::vector<TGEventTrackinetmetrics>;
using TECommerceMetricsArray = std::vector<TGECommerceMetrics>;
using TSocialInteractionsMetricsArray = std::vector<TGSocialInteractionsMetrics>;
using TUserTimingsMetricsArray = std::vector<TGUserTimingsMetrics>;
using TExceptionsMetricsArray = std::vector<TGExceptionsMetrics>;
using TDoubleClickCampaignManagerMetricsArray = std::vector<TGDoubleClickCampaignManagerMetrics>;
using TAdExchangeMetricsArray = std::vector<TGAdExchangeMetrics>;
using TRelatedProductsMetricsArray = std::vector<TGRelatedProductsMetrics>;
using TRealtimeMetricsArray = std::vector<TGRealtimeMetrics>;

}  // namespace nephora::ganalytics
