// The name tables of the Google Analytics component: one array per group of metrics or
// dimensions, the entry at position k naming the group's value of ordinal k. The names are
// the reporting service's, which it matches case-sensitively.

#include <iterator>

#include "pim/ganalytics/CloudGAnalyticsNames_p.h"

namespace nephora::ganalytics::internal {

namespace {

// Every array below sits in an unnamed namespace, so it has internal linkage, and other files
// reach it only through kGAnalyticsNameTables. Each entry points at a string literal with static
// storage duration, so the pointers stay valid for the whole run. The trailing comma after the
// last name adds no element, and std::size counts four here.
constexpr const char* kUserMetrics[] = {
    "ga:users",
    "ga:newUsers",
    "ga:percentNewSessions",
    "ga:sessionsPerUser",
};
// Several names share a line here and in later arrays. Positions still run left to right and then
// row by row, so "ga:sessionDuration" is entry 3 and "ga:hits" is entry 5.
constexpr const char* kSessionMetrics[] = {
    "ga:sessions",           "ga:bounces", "ga:bounceRate", "ga:sessionDuration",
    "ga:avgSessionDuration", "ga:hits",
};
// A single entry, position 0, which tmOrganicSearches selects.
constexpr const char* kTrafficMetrics[] = {
    "ga:organicSearches",
};
// Entry k must stay in step with ordinal k of TGAdwordsMetrics. "ga:CPC" is entry 4, selected by
// amCPC, and reordering either list alone would send a different metric name to the service
// without any compile error.
constexpr const char* kAdwordsMetrics[] = {
    "ga:impressions",
    "ga:adClicks",
    "ga:adCost",
    "ga:CPM",
    "ga:CPC",
    "ga:CTR",
    "ga:costPerTransaction",
    "ga:costPerGoalConversion",
    "ga:costPerConversion",
    "ga:RPC",
    "ga:ROAS",
};
// Holds the same three names, in the same order, as kSocialInteractionsMetrics. The two arrays are
// separate, so editing one leaves the other unchanged.
constexpr const char* kSocialMetrics[] = {
    "ga:socialInteractions",
    "ga:uniqueSocialInteractions",
    "ga:socialInteractionsPerSession",
};
// Nine names, three per row; "ga:pageviewsPerSession" opens the second row at position 3, matching
// pmPageviewsPerSession.
constexpr const char* kPageMetrics[] = {
    "ga:pageValue",           "ga:entrances",       "ga:entranceRate",
    "ga:pageviewsPerSession", "ga:uniquePageviews", "ga:timeOnPage",
    "ga:avgTimeOnPage",       "ga:exits",           "ga:exitRate",
};
// Fifteen names at positions 0 to 14, matching TGInternalSearchMetrics from ismSearchResultViews
// to ismGoalValueAllPerSearch.
constexpr const char* kInternalSearchMetrics[] = {
    "ga:searchResultViews",
    "ga:searchUniques",
    "ga:avgSearchResultViews",
    "ga:searchSessions",
    "ga:percentSessionsWithSearch",
    "ga:searchDepth",
    "ga:avgSearchDepth",
    "ga:searchRefinements",
    "ga:percentSearchRefinements",
    "ga:searchDuration",
    "ga:avgSearchDuration",
    "ga:searchExits",
    "ga:searchExitRate",
    "ga:searchGoalConversionRateAll",
    "ga:goalValueAllPerSearch",
};
// Nineteen names. The sample counters at positions 1, 13 and 18 sit among the timing names exactly
// where ssmPageLoadSample, ssmSpeedMetricsSample and ssmDomLatencyMetricsSample fall in
// TGSiteSpeedMetrics.
constexpr const char* kSiteSpeedMetrics[] = {
    "ga:pageLoadTime",
    "ga:pageLoadSample",
    "ga:avgPageLoadTime",
    "ga:domainLookupTime",
    "ga:avgDomainLookupTime",
    "ga:pageDownloadTime",
    "ga:avgPageDownloadTime",
    "ga:redirectionTime",
    "ga:avgRedirectionTime",
    "ga:serverConnectionTime",
    "ga:avgServerConnectionTime",
    "ga:serverResponseTime",
    "ga:avgServerResponseTime",
    "ga:speedMetricsSample",
    "ga:domInteractiveTime",
    "ga:avgDomInteractiveTime",
    "ga:domContentLoadedTime",
    "ga:avgDomContentLoadedTime",
    "ga:domLatencyMetricsSample",
};
// Five names packed three then two per row; "ga:timeOnScreen" is entry 3, matching
// atmTimeOnScreen.
constexpr const char* kAppTrackingMetrics[] = {
    "ga:screenviews",  "ga:uniqueScreenviews",     "ga:screenviewsPerSession",
    "ga:timeOnScreen", "ga:avgScreenviewDuration",
};
// Six names, three per row; "ga:avgEventValue" opens the second row at position 3, matching
// etmAvgEventValue.
constexpr const char* kEventTrackingMetrics[] = {
    "ga:totalEvents",   "ga:uniqueEvents",      "ga:eventValue",
    "ga:avgEventValue", "ga:sessionsWithEvent", "ga:eventsPerSessionWithEvent",
};
// std::size gives 42 here, and the last name, "ga:transactionsPerUser" at position 41, is the one
// cmTransactionsPerUser selects. The names beginning with local sit at positions 13 to 16, 22 and
// 23, the same ordinals as cmLocalTransactionRevenue through cmLocalItemRevenue,
// cmLocalProductRefundAmount and cmLocalRefundAmount.
constexpr const char* kECommerceMetrics[] = {
    "ga:transactions",
    "ga:transactionsPerSession",
    "ga:transactionRevenue",
    "ga:revenuePerTransaction",
    "ga:transactionRevenuePerSession",
    "ga:transactionShipping",
    "ga:transactionTax",
    "ga:totalValue",
    "ga:itemQuantity",
    "ga:uniquePurchases",
    "ga:revenuePerItem",
    "ga:itemRevenue",
    "ga:itemsPerPurchase",
    "ga:localTransactionRevenue",
    "ga:localTransactionShipping",
    "ga:localTransactionTax",
    "ga:localItemRevenue",
    "ga:buyToDetailRate",
    "ga:cartToDetailRate",
    "ga:internalPromotionCTR",
    "ga:internalPromotionClicks",
    "ga:internalPromotionViews",
    "ga:localProductRefundAmount",
    "ga:localRefundAmount",
    "ga:productAddsToCart",
    "ga:productCheckouts",
    "ga:productDetailViews",
    "ga:productListCTR",
    "ga:productListClicks",
    "ga:productListViews",
    "ga:productRefundAmount",
    "ga:productRefunds",
    "ga:productRemovesFromCart",
    "ga:productRevenuePerPurchase",
    "ga:quantityAddedToCart",
    "ga:quantityCheckedOut",
    "ga:quantityRefunded",
    "ga:quantityRemovedFromCart",
    "ga:refundAmount",
    "ga:revenuePerUser",
    "ga:totalRefunds",
    "ga:transactionsPerUser",
};
constexpr const char* kSocialInteractionsMetrics[] = {
    "ga:socialInteractions",
    "ga:uniqueSocialInteractions",
    "ga:socialInteractionsPerSession",
};
// Three names matching utmUserTimingValue, utmUserTimingSample and utmAvgUserTimingValue at 0, 1
// and 2.
constexpr const char* kUserTimingsMetrics[] = {
    "ga:userTimingValue",
    "ga:userTimingSample",
    "ga:avgUserTimingValue",
};
// Four names; "ga:fatalExceptions" is entry 2, selected by emFatalExceptions.
constexpr const char* kExceptionsMetrics[] = {
    "ga:exceptions",
    "ga:exceptionsPerScreenview",
    "ga:fatalExceptions",
    "ga:fatalExceptionsPerScreenview",
};
// Nine names with their own dcm prefix, so "ga:dcmCPC" at position 2, which dcmCPC selects, is a
// different name from "ga:CPC" in kAdwordsMetrics.
constexpr const char* kDoubleClickCampaignManagerMetrics[] = {
    "ga:dcmFloodlightQuantity",
    "ga:dcmFloodlightRevenue",
    "ga:dcmCPC",
    "ga:dcmCTR",
    "ga:dcmClicks",
    "ga:dcmCost",
    "ga:dcmImpressions",
    "ga:dcmROAS",
    "ga:dcmRPC",
};
// Ten names at positions 0 to 9, in the order of TGAdExchangeMetrics; "ga:adxECPM" closes the
// array at 9.
constexpr const char* kAdExchangeMetrics[] = {
    "ga:adxImpressions",
    "ga:adxCoverage",
    "ga:adxMonetizedPageviews",
    "ga:adxImpressionsPerSession",
    "ga:adxViewableImpressionsPercent",
    "ga:adxClicks",
    "ga:adxCTR",
    "ga:adxRevenue",
    "ga:adxRevenuePer1000Sessions",
    "ga:adxECPM",
};
// Three names matching rpmcorrelationScore, rpmqueryProductQuantity and rpmrelatedProductQuantity
// at 0, 1 and 2.
constexpr const char* kRelatedProductsMetrics[] = {
    "ga:correlationScore",
    "ga:queryProductQuantity",
    "ga:relatedProductQuantity",
};
// The only metric array whose name uses the rt: prefix; its single entry is the one rtActiveUsers,
// ordinal 0, selects.
constexpr const char* kRealtimeMetrics[] = {
    "rt:activeUsers",
};
// CloudGAnalyticsMetrics.h declares no enumeration for this or any later dimension group, so here
// a name's position is its only identity. Appending keeps existing positions, while inserting
// shifts every later one.
constexpr const char* kUserDimension[] = {
    "ga:userType",
    "ga:sessionCount",
    "ga:daysSinceLastSession",
    "ga:userDefinedValue",
};
// A one-name group; its count from std::size is 1.
constexpr const char* kSessionDimension[] = {
    "ga:sessionDurationBucket",
};
// Eleven names in two columns, read row by row: "ga:source" is entry 3 and "ga:campaignCode" is
// entry 10.
constexpr const char* kTrafficDimension[] = {
    "ga:referralPath",  "ga:fullReferrer",
    "ga:campaign",      "ga:source",
    "ga:medium",        "ga:sourceMedium",
    "ga:keyword",       "ga:adContent",
    "ga:socialNetwork", "ga:hasSocialSourceReferral",
    "ga:campaignCode",
};
// Twenty names at positions 0 to 19; the ID names occupy 13 to 17.
constexpr const char* kAdwordsDimension[] = {
    "ga:adGroup",
    "ga:adSlot",
    "ga:adDistributionNetwork",
    "ga:adMatchType",
    "ga:adKeywordMatchType",
    "ga:adMatchedQuery",
    "ga:adPlacementDomain",
    "ga:adPlacementUrl",
    "ga:adFormat",
    "ga:adTargetingType",
    "ga:adTargetingOption",
    "ga:adDisplayUrl",
    "ga:adDestinationUrl",
    "ga:adwordsCustomerID",
    "ga:adwordsCampaignID",
    "ga:adwordsAdGroupID",
    "ga:adwordsCreativeID",
    "ga:adwordsCriteriaID",
    "ga:adQueryWordCount",
    "ga:isTrueViewVideoAd",
};
// Four names; the three previous-step names hold positions 1 to 3 in step order.
constexpr const char* kGoalConversionsDimension[] = {
    "ga:goalCompletionLocation",
    "ga:goalPreviousStep1",
    "ga:goalPreviousStep2",
    "ga:goalPreviousStep3",
};
// Eleven names; "ga:deviceCategory" is entry 9 and "ga:dataSource" closes the array at 10.
constexpr const char* kPlatformOrDeviceDimension[] = {
    "ga:browser",
    "ga:browserVersion",
    "ga:operatingSystem",
    "ga:operatingSystemVersion",
    "ga:mobileDeviceBranding",
    "ga:mobileDeviceModel",
    "ga:mobileInputSelector",
    "ga:mobileDeviceInfo",
    "ga:mobileDeviceMarketingName",
    "ga:deviceCategory",
    "ga:dataSource",
};
// Fifteen names, five per row: "ga:cityId" opens the third row at position 10, and
// "ga:subContinentCode" closes the array at 14.
constexpr const char* kGeoNetworkDimension[] = {
    "ga:continent", "ga:subContinent",   "ga:country",   "ga:region",        "ga:metro",
    "ga:city",      "ga:latitude",       "ga:longitude", "ga:networkDomain", "ga:networkLocation",
    "ga:cityId",    "ga:countryIsoCode", "ga:regionId",  "ga:regionIsoCode", "ga:subContinentCode",
};
// Seven names; "ga:screenResolution" is last at position 6, after the two source-property names.
constexpr const char* kSystemDimension[] = {
    "ga:flashVersion",
    "ga:javaEnabled",
    "ga:language",
    "ga:screenColors",
    "ga:sourcePropertyDisplayName",
    "ga:sourcePropertyTrackingId",
    "ga:screenResolution",
};
// Eleven names in two columns, read row by row; "ga:socialActivityNetworkAction" sits alone in the
// last row at position 10.
constexpr const char* kSocialActivitiesDimension[] = {
    "ga:socialActivityEndorsingUrl",   "ga:socialActivityDisplayName",
    "ga:socialActivityPost",           "ga:socialActivityTimestamp",
    "ga:socialActivityUserHandle",     "ga:socialActivityUserPhotoUrl",
    "ga:socialActivityUserProfileUrl", "ga:socialActivityContentUrl",
    "ga:socialActivityTagsSummary",    "ga:socialActivityAction",
    "ga:socialActivityNetworkAction",
};
// Twelve names, four per row; "ga:pageTitle" is entry 6 and "ga:pageDepth" is entry 11.
constexpr const char* kPageTrackingDimension[] = {
    "ga:hostname",       "ga:pagePath",       "ga:pagePathLevel1",   "ga:pagePathLevel2",
    "ga:pagePathLevel3", "ga:pagePathLevel4", "ga:pageTitle",        "ga:landingPagePath",
    "ga:secondPagePath", "ga:exitPagePath",   "ga:previousPagePath", "ga:pageDepth",
};
// Seven names at positions 0 to 6, from "ga:searchUsed" to "ga:searchAfterDestinationPage".
constexpr const char* kInternalSearchDimension[] = {
    "ga:searchUsed",
    "ga:searchKeyword",
    "ga:searchKeywordRefinement",
    "ga:searchCategory",
    "ga:searchStartPage",
    "ga:searchDestinationPage",
    "ga:searchAfterDestinationPage",
};
// Eight names, four per row: "ga:screenName" opens the second row at position 4.
constexpr const char* kAppTrackingDimension[] = {
    "ga:appInstallerId", "ga:appVersion",  "ga:appName",           "ga:appId",
    "ga:screenName",     "ga:screenDepth", "ga:landingScreenName", "ga:exitScreenName",
};
// Three names at positions 0 to 2, ordered category, action, label;
// kRealtimeEventTrackingDimension lists its rt: counterparts in a different order.
constexpr const char* kEventTrackingDimension[] = {
    "ga:eventCategory",
    "ga:eventAction",
    "ga:eventLabel",
};
// Twenty-one names at positions 0 to 20; "ga:shoppingStage" closes the array.
constexpr const char* kEcommerceDimension[] = {
    "ga:transactionId",
    "ga:affiliation",
    "ga:sessionsToTransaction",
    "ga:daysToTransaction",
    "ga:productSku",
    "ga:productName",
    "ga:productCategory",
    "ga:currencyCode",
    "ga:checkoutOptions",
    "ga:internalPromotionCreative",
    "ga:internalPromotionId",
    "ga:internalPromotionName",
    "ga:internalPromotionPosition",
    "ga:orderCouponCode",
    "ga:productBrand",
    "ga:productCategoryHierarchy",
    "ga:productCouponCode",
    "ga:productListName",
    "ga:productListPosition",
    "ga:productVariant",
    "ga:shoppingStage",
};
// Five names in two columns; "ga:socialEngagementType" sits alone in the last row at position 4.
constexpr const char* kSocialInteractionDimension[] = {
    "ga:socialInteractionNetwork",       "ga:socialInteractionAction",
    "ga:socialInteractionNetworkAction", "ga:socialInteractionTarget",
    "ga:socialEngagementType",
};
// Three names at positions 0 to 2.
constexpr const char* kUserTimingsDimension[] = {
    "ga:userTimingCategory",
    "ga:userTimingLabel",
    "ga:userTimingVariable",
};
// A one-name group, referenced from the table under its own spelling.
constexpr const char* kExeptionDimension[] = {
    "ga:exceptionDescription",
};
// Two names: the experiment ID at 0, the variant at 1.
constexpr const char* kContentExperimentsDimension[] = {
    "ga:experimentId",
    "ga:experimentVariant",
};
// Twenty names, five per row; "ga:dateHour" is entry 13 and "ga:nthHour" closes the array at 19.
constexpr const char* kTimeDimension[] = {
    "ga:date",      "ga:year",      "ga:month",         "ga:week",           "ga:day",
    "ga:hour",      "ga:minute",    "ga:nthMonth",      "ga:nthWeek",        "ga:nthDay",
    "ga:nthMinute", "ga:dayOfWeek", "ga:dayOfWeekName", "ga:dateHour",       "ga:yearMonth",
    "ga:yearWeek",  "ga:isoWeek",   "ga:isoYear",       "ga:isoYearIsoWeek", "ga:nthHour",
};
// Forty-six names, the longest array: click names at 0 to 18, floodlight names at 19 to 25,
// last-event names at 26 to 45. In both the click and last-event runs the CreativeId name precedes
// the plain Creative name, unlike the other pairs, so any edit must copy that order rather than
// rebuild it from a pattern.
constexpr const char* kDoubleClickCampaignManagerDimension[] = {
    "ga:dcmClickAd",
    "ga:dcmClickAdId",
    "ga:dcmClickAdType",
    "ga:dcmClickAdTypeId",
    "ga:dcmClickAdvertiser",
    "ga:dcmClickAdvertiserId",
    "ga:dcmClickCampaign",
    "ga:dcmClickCampaignId",
    "ga:dcmClickCreativeId",
    "ga:dcmClickCreative",
    "ga:dcmClickRenderingId",
    "ga:dcmClickCreativeType",
    "ga:dcmClickCreativeTypeId",
    "ga:dcmClickCreativeVersion",
    "ga:dcmClickSite",
    "ga:dcmClickSiteId",
    "ga:dcmClickSitePlacement",
    "ga:dcmClickSitePlacementId",
    "ga:dcmClickSpotId",
    "ga:dcmFloodlightActivity",
    "ga:dcmFloodlightActivityAndGroup",
    "ga:dcmFloodlightActivityGroup",
    "ga:dcmFloodlightActivityGroupId",
    "ga:dcmFloodlightActivityId",
    "ga:dcmFloodlightAdvertiserId",
    "ga:dcmFloodlightSpotId",
    "ga:dcmLastEventAd",
    "ga:dcmLastEventAdId",
    "ga:dcmLastEventAdType",
    "ga:dcmLastEventAdTypeId",
    "ga:dcmLastEventAdvertiser",
    "ga:dcmLastEventAdvertiserId",
    "ga:dcmLastEventAttributionType",
    "ga:dcmLastEventCampaign",
    "ga:dcmLastEventCampaignId",
    "ga:dcmLastEventCreativeId",
    "ga:dcmLastEventCreative",
    "ga:dcmLastEventRenderingId",
    "ga:dcmLastEventCreativeType",
    "ga:dcmLastEventCreativeTypeId",
    "ga:dcmLastEventCreativeVersion",
    "ga:dcmLastEventSite",
    "ga:dcmLastEventSiteId",
    "ga:dcmLastEventSitePlacement",
    "ga:dcmLastEventSitePlacementId",
    "ga:dcmLastEventSpotId",
};
// Five names in two columns; "ga:interestInMarketCategory" sits alone at position 4.
constexpr const char* kAudienceDimension[] = {
    "ga:userAgeBracket",           "ga:userGender",
    "ga:interestOtherCategory",    "ga:interestAffinityCategory",
    "ga:interestInMarketCategory",
};
// A one-name group; std::size yields 1.
constexpr const char* kChannelGroupingDimension[] = {
    "ga:channelGrouping",
};
// Seven names, three per row; "ga:relatedProductVariation" sits alone at position 6.
constexpr const char* kRelatedProductsDimension[] = {
    "ga:correlationModelId",      "ga:queryProductId",   "ga:queryProductName",
    "ga:queryProductVariation",   "ga:relatedProductId", "ga:relatedProductName",
    "ga:relatedProductVariation",
};
// "rt:activeUsers" is entry 1 here and is also the sole entry of kRealtimeMetrics, so the text of
// a name alone does not tell which group it came from.
constexpr const char* kRealtimeUserDimension[] = {
    "rt:userType",
    "rt:activeUsers",
};
// A one-name group holding the realtime time dimension.
constexpr const char* kRealtimeTimeDimension[] = {
    "rt:minutesAgo",
};
// Six names on one row at positions 0 to 5; "rt:trafficType" is entry 4.
constexpr const char* kRealtimeTrafficSourcesDimension[] = {
    "rt:referralPath", "rt:campaign", "rt:source", "rt:medium", "rt:trafficType", "rt:keyword",
};
// Three names at positions 0 to 2.
constexpr const char* kRealtimeGoalConversionsDimension[] = {
    "rt:goalId",
    "rt:goalValueAll",
    "rt:goalCompletionsAll",
};
// Seven names in two columns; "rt:mobileDeviceModel" sits alone at position 6.
constexpr const char* kRealtimePlatformDeviceDimension[] = {
    "rt:browser",           "rt:browserVersion",
    "rt:operatingSystem",   "rt:operatingSystemVersion",
    "rt:deviceCategory",    "rt:mobileDeviceBranding",
    "rt:mobileDeviceModel",
};
// Five names on one row; latitude and longitude hold positions 3 and 4, as they do among the rt:
// names only.
constexpr const char* kRealtimeGeoDimension[] = {
    "rt:country", "rt:region", "rt:city", "rt:latitude", "rt:longitude",
};
// Three names at positions 0 to 2; "rt:pageviews" is last.
constexpr const char* kRealtimePageTrackingDimension[] = {
    "rt:pagePath",
    "rt:pageTitle",
    "rt:pageviews",
};
// Four names at positions 0 to 3; "rt:screenViews" is last.
constexpr const char* kRealtimeAppTrackingDimension[] = {
    "rt:appName",
    "rt:appVersion",
    "rt:screenName",
    "rt:screenViews",
};
// Four names ordered action, category, label, then "rt:totalEvents" at position 3.
constexpr const char* kRealtimeEventTrackingDimension[] = {
    "rt:eventAction",
    "rt:eventCategory",
    "rt:eventLabel",
    "rt:totalEvents",
};

}  // namespace

// Each initializer pairs a group label with one array above and its std::size count, worked out at
// compile time, so adding or removing a name updates the count with no further edit. The first
// eighteen entries follow the order of the metric enumerations in CloudGAnalyticsMetrics.h, and
// the remaining thirty-two follow the order of the dimension arrays. Supplying more initializers
// than kGAnalyticsNameLists would fail to compile.
const TGNameTable kGAnalyticsNameTables[kGAnalyticsNameLists] = {
    {"UserMetrics", kUserMetrics, std::size(kUserMetrics)},
    {"SessionMetrics", kSessionMetrics, std::size(kSessionMetrics)},
    {"TrafficMetrics", kTrafficMetrics, std::size(kTrafficMetrics)},
    {"AdwordsMetrics", kAdwordsMetrics, std::size(kAdwordsMetrics)},
    {"SocialMetrics", kSocialMetrics, std::size(kSocialMetrics)},
    {"PageMetrics", kPageMetrics, std::size(kPageMetrics)},
    {"InternalSearchMetrics", kInternalSearchMetrics, std::size(kInternalSearchMetrics)},
    {"SiteSpeedMetrics", kSiteSpeedMetrics, std::size(kSiteSpeedMetrics)},
    {"AppTrackingMetrics", kAppTrackingMetrics, std::size(kAppTrackingMetrics)},
    {"EventTrackingMetrics", kEventTrackingMetrics, std::size(kEventTrackingMetrics)},
    {"ECommerceMetrics", kECommerceMetrics, std::size(kECommerceMetrics)},
    {"SocialInteractionsMetrics", kSocialInteractionsMetrics,
     std::size(kSocialInteractionsMetrics)},
    {"UserTimingsMetrics", kUserTimingsMetrics, std::size(kUserTimingsMetrics)},
    {"ExceptionsMetrics", kExceptionsMetrics, std::size(kExceptionsMetrics)},
    {"DoubleClickCampaignManagerMetrics", kDoubleClickCampaignManagerMetrics,
     std::size(kDoubleClickCampaignManagerMetrics)},
    {"AdExchangeMetrics", kAdExchangeMetrics, std::size(kAdExchangeMetrics)},
    {"RelatedProductsMetrics", kRelatedProductsMetrics, std::size(kRelatedProductsMetrics)},
    {"RealtimeMetrics", kRealtimeMetrics, std::size(kRealtimeMetrics)},
    {"UserDimension", kUserDimension, std::size(kUserDimension)},
    {"SessionDimension", kSessionDimension, std::size(kSessionDimension)},
    {"TrafficDimension", kTrafficDimension, std::size(kTrafficDimension)},
    {"AdwordsDimension", kAdwordsDimension, std::size(kAdwordsDimension)},
    {"GoalConversionsDimension", kGoalConversionsDimension, std::size(kGoalConversionsDimension)},
    {"PlatformOrDeviceDimension", kPlatformOrDeviceDimension,
     std::size(kPlatformOrDeviceDimension)},
    {"GeoNetworkDimension", kGeoNetworkDimension, std::size(kGeoNetworkDimension)},
    {"SystemDimension", kSystemDimension, std::size(kSystemDimension)},
    {"SocialActivitiesDimension", kSocialActivitiesDimension,
     std::size(kSocialActivitiesDimension)},
    {"PageTrackingDimension", kPageTrackingDimension, std::size(kPageTrackingDimension)},
    {"InternalSearchDimension", kInternalSearchDimension, std::size(kInternalSearchDimension)},
    {"AppTrackingDimension", kAppTrackingDimension, std::size(kAppTrackingDimension)},
    {"EventTrackingDimension", kEventTrackingDimension, std::size(kEventTrackingDimension)},
    {"EcommerceDimension", kEcommerceDimension, std::size(kEcommerceDimension)},
    {"SocialInteractionDimension", kSocialInteractionDimension,
     std::size(kSocialInteractionDimension)},
    {"UserTimingsDimension", kUserTimingsDimension, std::size(kUserTimingsDimension)},
    {"ExeptionDimension", kExeptionDimension, std::size(kExeptionDimension)},
    {"ContentExperimentsDimension", kContentExperimentsDimension,
     std::size(kContentExperimentsDimension)},
    {"TimeDimension", kTimeDimension, std::size(kTimeDimension)},
    {"DoubleClickCampaignManagerDimension", kDoubleClickCampaignManagerDimension,
     std::size(kDoubleClickCampaignManagerDimension)},
    {"AudienceDimension", kAudienceDimension, std::size(kAudienceDimension)},
    {"ChannelGroupingDimension", kChannelGroupingDimension, std::size(kChannelGroupingDimension)},
    {"RelatedProductsDimension", kRelatedProductsDimension, std::size(kRelatedProductsDimension)},
    {"RealtimeUserDimension", kRealtimeUserDimension, std::size(kRealtimeUserDimension)},
    {"RealtimeTimeDimension", kRealtimeTimeDimension, std::size(kRealtimeTimeDimension)},
    {"RealtimeTrafficSourcesDimension", kRealtimeTrafficSourcesDimension,
     std::size(kRealtimeTrafficSourcesDimension)},
    {"RealtimeGoalConversionsDimension", kRealtimeGoalConversionsDimension,
     std::size(kRealtimeGoalConversionsDimension)},
    {"RealtimePlatformDeviceDimension", kRealtimePlatformDeviceDimension,
     std::size(kRealtimePlatformDeviceDimension)},
    {"RealtimeGeoDimension", kRealtimeGeoDimension, std::size(kRealtimeGeoDimension)},
    {"RealtimePageTrackingDimension", kRealtimePageTrackingDimension,
     std::size(kRealtimePageTrackingDimension)},
    {"RealtimeAppTrackingDimension", kRealtimeAppTrackingDimension,
     std::size(kRealtimeAppTrackingDimension)},
    {"RealtimeEventTrackingDimension", kRealtimeEventTrackingDimension,
     std::size(kRealtimeEventTrackingDimension)}};

}  // namespace nephora::ganalytics::internal
