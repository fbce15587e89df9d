/*
 * Position is the contract for every enumeration here. GAOrdinals converts each value to its
 * ordinal by implicit conversion, which needs the enumerations to stay unscoped, and GANames sends
 * the entry of that ordinal from the group's name list. Inserting, removing or reordering an
 * enumerator therefore shifts the name of every later value. The order in which groups are sent
 * comes from GADimensionSelections, not from the order of the declarations here.
 */
#pragma once
// The dimension groups of Google Analytics queries: one enumeration per group, whose value with
// ordinal k selects entry k of the group's name list, and the selection array of each group
// that the request record holds (the goal-conversion and exception groups have none).

#include <vector>

namespace nephora::ganalytics {

// Ordinals run from 0 to 3. udDaysSinceLastSession is 2, so it sends entry 2 of the user dimension
// list.
enum TGUserDimension { udUserType, udSessionCount, udDaysSinceLastSession, udUserDefinedValue };
enum TGSessionDimension { sdSessionDurationBucket };
// Unscoped enumerators share the namespace, so each group's prefix keeps the names apart. For
// example, tdReferralPath here and tdDate in the time group share "td", and
// sdSessionDurationBucket and sdFlashVersion share "sd". A new enumerator must not repeat an
// existing name.
enum TGTrafficDimension {
  tdReferralPath,
  tdFullReferrer,
  tdCampaign,
  tdSource,
  tdMedium,
  tdSourceMedium,
  tdKeyword,
  tdAdContent,
  tdSocialNetwork,
  tdHasSocialSourceReferral,
  tdCampaignCode
};
// Twenty values, 0 to 19. Selecting awdIsTrueViewVideoAd needs the adwords list to hold at least
// 20 entries; otherwise the lookup raises before any request is sent.
enum TGAdwordsDimension {
  awdAdGroup,
  awdAdSlot,
  awdAdDistributionNetwork,
  awdAdMatchType,
  awdAdKeywordMatchType,
  awdAdMatchedQuery,
  awdAdPlacementDomain,
  awdAdPlacementUrl,
  awdAdFormat,
  awdAdTargetingType,
  awdAdTargetingOption,
  awdAdDisplayUrl,
  awdAdDestinationUrl,
  awdAdwordsCustomerID,
  awdAdwordsCampaignID,
  awdAdwordsAdGroupID,
  awdAdwordsCreativeID,
  awdAdwordsCriteriaID,
  awdAdQueryWordCount,
  awdIsTrueViewVideoAd
};
// No selection vector follows for this group, so its values reach no query. Its name list is still
// filled and readable through GoalConversionsDimension.
enum TGGoalConversionsDimension {
  gcdGoalCompletionLocation,
  gcdGoalPreviousStep1,
  gcdGoalPreviousStep2,
  gcdGoalPreviousStep3
};
// pdDeviceCategory is ordinal 9 and pdDataSource is 10, matching entries 9 and 10 of the platform
// or device list.
enum TGPlatformOrDeviceDimension {
  pdBrowser,
  pdBrowserVersion,
  pdOperatingSystem,
  pdOperatingSystemVersion,
  pdMobileDeviceBranding,
  pdMobileDeviceModel,
  pdMobileInputSelector,
  pdMobileDeviceInfo,
  pdMobileDeviceMarketingName,
  pdDeviceCategory,
  pdDataSource
};
// The record holds this group in TGeoDimensionArray, and the walk pairs it with the geo network
// list.
enum TGGeoNetworkDimension {
  gndContinent,
  gndSubContinent,
  gndCountry,
  gndRegion,
  gndMetro,
  gndCity,
  gndLatitude,
  gndLongitude,
  gndNetworkDomain,
  gndNetworkLocation,
  gndCityId,
  gndCountryIsoCode,
  gndRegionId,
  gndRegionIsoCode,
  gndSubContinentCode
};
enum TGSystemDimension {
  sdFlashVersion,
  sdJavaEnabled,
  sdLanguage,
  sdScreenColors,
  sdSourcePropertyDisplayName,
  sdSourcePropertyTrackingId,
  sdScreenResolution
};
// Selected through TSocialActivitiesDimensionArray, which the walk pairs with the social
// activities list.
enum TGSocialActivitiesDimension {
  sadSocialActivityEndorsingUrl,
  sadSocialActivityDisplayName,
  sadSocialActivityPost,
  sadSocialActivityTimestamp,
  sadSocialActivityUserHandle,
  sadSocialActivityUserPhotoUrl,
  sadSocialActivityUserProfileUrl,
  sadSocialActivityContentUrl,
  sadSocialActivityTagsSummary,
  sadSocialActivityAction,
  sadSocialActivityNetworkAction
};
enum TGPageTrackingDimension {
  ptdHostname,
  ptdPagePath,
  ptdPagePathLevel1,
  ptdPagePathLevel2,
  ptdPagePathLevel3,
  ptdPagePathLevel4,
  ptdPageTitle,
  ptdLandingPagePath,
  ptdSecondPagePath,
  ptdExitPagePath,
  ptdPreviousPagePath,
  ptdPageDepth
};
enum TGInternalSearchDimension {
  isdSearchUsed,
  isdSearchKeyword,
  isdSearchKeywordRefinement,
  isdSearchCategory,
  isdSearchStartPage,
  isdSearchDestinationPage,
  isdSearchAfterDestinationPage
};
// Ordinals run from 0 to 7, with atdExitScreenName last at 7.
enum TGAppTrackingDimension {
  atdAppInstallerId,
  atdAppVersion,
  atdAppName,
  atdAppId,
  atdScreenName,
  atdSscreenDepth,
  atLlandingScreenName,
  atdExitScreenName
};
// The order here differs from the realtime event group: etdEventAction is 1 here, but
// rtetdEventAction is 0. Equal names across groups therefore do not share ordinals.
enum TGEventTrackingDimension { etdEventCategory, etdEventAction, etdEventLabel };
// The second largest group, with 21 values; edShoppingStage is ordinal 20.
enum TGEcommerceDimension {
  edTransactionId,
  edAffiliation,
  edSessionsToTransaction,
  edDaysToTransaction,
  edProductSku,
  edProductName,
  edProductCategory,
  edCurrencyCode,
  edCheckoutOptions,
  edInternalPromotionCreative,
  edInternalPromotionId,
  edInternalPromotionName,
  edInternalPromotionPosition,
  edOrderCouponCode,
  edProductBrand,
  edProductCategoryHierarchy,
  edProductCouponCode,
  edProductListName,
  edProductListPosition,
  edProductVariant,
  edShoppingStage
};
enum TGSocialInteractionDimension {
  siSocialInteractionNetwork,
  siSocialInteractionAction,
  siSocialInteractionNetworkAction,
  siSocialInteractionTarget,
  siSocialEngagementType
};
enum TGUserTimingsDimension { utdUserTimingCategory, utdUserTimingLabel, utdUserTimingVariable };
// Like the goal-conversion group, it has no selection vector and reaches no query.
// ExeptionDimension still exposes its list.
enum TGExeptionDimension { xdExceptionDescription };
enum TGContentExperimentsDimension { cedExperimentId, cedExperimentVariant };
// Twenty values: tdDate is 0 and tdNthHour is 19, so the time list needs 20 entries for every
// value to resolve.
enum TGTimeDimension {
  tdDate,
  tdYear,
  tdMonth,
  tdWeek,
  tdDay,
  tdHour,
  tdMinute,
  tdNthMonth,
  tdNthWeek,
  tdNthDay,
  tdNthMinute,
  tdDayOfWeek,
  tdDayOfWeekName,
  tdDateHour,
  tdYearMonth,
  tdYearWeek,
  tdIsoWeek,
  tdIsoYear,
  tdIsoYearIsoWeek,
  tdNthHour
};
// The largest group, with 46 values: tddcmClickAd is 0 and tddcmLastEventSpotId is 45.
enum TGDoubleClickCampaignManagerDimension {
  tddcmClickAd,
  tddcmClickAdId,
  tddcmClickAdType,
  tddcmClickAdTypeId,
  tddcmClickAdvertiser,
  tddcmClickAdvertiserId,
  tddcmClickCampaign,
  tddcmClickCampaignId,
  tddcmClickCreativeId,
  tddcmClickCreative,
  tddcmClickRenderingId,
  tddcmClickCreativeType,
  tddcmClickCreativeTypeId,
  tddcmClickCreativeVersion,
  tddcmClickSite,
  tddcmClickSiteId,
  tddcmClickSitePlacement,
  tddcmClickSitePlacementId,
  tddcmClickSpotId,
  tddcmFloodlightActivity,
  tddcmFloodlightActivityAndGroup,
  tddcmFloodlightActivityGroup,
  tddcmFloodlightActivityGroupId,
  tddcmFloodlightActivityId,
  tddcmFloodlightAdvertiserId,
  tddcmFloodlightSpotId,
  tddcmLastEventAd,
  tddcmLastEventAdId,
  tddcmLastEventAdType,
  tddcmLastEventAdTypeId,
  tddcmLastEventAdvertiser,
  tddcmLastEventAdvertiserId,
  tddcmLastEventAttributionType,
  tddcmLastEventCampaign,
  tddcmLastEventCampaignId,
  tddcmLastEventCreativeId,
  tddcmLastEventCreative,
  tddcmLastEventRenderingId,
  tddcmLastEventCreativeType,
  tddcmLastEventCreativeTypeId,
  tddcmLastEventCreativeVersion,
  tddcmLastEventSite,
  tddcmLastEventSiteId,
  tddcmLastEventSitePlacement,
  tddcmLastEventSitePlacementId,
  tddcmLastEventSpotId
};
enum TGAudienceDimension {
  adUserAgeBracket,
  adUserGender,
  adInterestOtherCategory,
  adInterestAffinityCategory,
  adInterestInMarketCategory
};
enum TGChannelGroupingDimension { cgdChannelGrouping };
enum TGRelatedProductsDimension {
  rpdCorrelationModelId,
  rpdQueryProductId,
  rpdQueryProductName,
  rpdQueryProductVariation,
  rpdRelatedProductId,
  rpdRelatedProductName,
  rpdRelatedProductVariation
};
// For this group and the realtime groups below it, GetData picks the realtime endpoint from the
// names sent, not from the group. A value counts only when its list entry starts with "rt:".
enum TGRealtimeUserDimension { rudUserType, rudActiveUsers };
enum TGRealtimeTimeDimension { rttdMinutesAgo };
enum TGRealtimeTrafficSourcesDimension {
  rttsdReferralPath,
  rttsdCampain,
  rttsdSource,
  rttsdMedium,
  rttsdTrafficType,
  rttsdKeyword
};
// Three values, 0 to 2, selected through TRealtimeGoalConversionsDimensionArray.
enum TGRealtimeGoalConversionsDimension { rtgcdGoalId, rtgcdGoalValueAll, rtgcdGoalCompletionsAll };
enum TGRealtimePlatformDeviceDimension {
  rtpddBrowser,
  rtpddBrowserVersion,
  rtpddOperatingSystem,
  rtpddOperatingSystemVersion,
  rtpddDeviceCategory,
  rtpddMobileDeviceBranding,
  rtpddMobileDeviceModel
};
enum TGRealtimeGeoDimension { rtgdCountry, rtgdRegion, rtgdCity, rtgdLatitude, rtgdLongitude };
enum TGRealtimePageTrackingDimension { rtptdPagePath, rtptdPageTitle, rtptdPageviews };
enum TGRealtimeAppTrackingDimension {
  rteatdAppName,
  rteatdAppVersion,
  rteatdScreenName,
  rteatdScreenViews
};
// rtetdTotalEvents is ordinal 3, the last of four.
enum TGRealtimeEventTrackingDimension {
  rtetdEventAction,
  rtetdEventCategory,
  rtetdEventLabel,
  rtetdTotalEvents
};

using TUserDimensionArray = std::vector<TGUserDimension>;
using TSessionDimensionArray = std::vector<TGSessionDimension>;
using TTrafficDimensionArray = std::vector<TGTrafficDimension>;
using TAdwordsDimensionArray = std::vector<TGAdwordsDimension>;
using TSystemDimensionArray = std::vector<TGSystemDimension>;
using TPlatformOrDeviceDimensionArray = std::vector<TGPlatformOrDeviceDimension>;
using TGeoDimensionArray = std::vector<TGGeoNetworkDimension>;
using TContentExperimentationDimensionArray = std::vector<TGContentExperimentsDimension>;
using TTimeDimensionArray = std::vector<TGTimeDimension>;
using TAudienceDimensionArray = std::vector<TGAudienceDimension>;
using TChannelGroupingDimensionArray = std::vector<TGChannelGroupingDimension>;
using TSocialActivitiesDimensionArray = std::vector<TGSocialActivitiesDimension>;
using TPageDimensionArray = std::vector<TGPageTrackingDimension>;
using TInternalSearchDimensionArray = std::vector<TGInternalSearchDimension>;
using TAppTrackingtDimensionArray = std::vector<TGAppTrackingDimension>;
using TEventTrackinetDimensionArray = std::vector<TGEventTrackingDimension>;
using TECommerceDimensionArray = std::vector<TGEcommerceDimension>;
using TSocialInteractionsDimensionArray = std::vector<TGSocialInteractionDimension>;
using TUserTimingsDimensionArray = std::vector<TGUserTimingsDimension>;
using TDoubleClickCampaignManagerDimensionArray =
    std::vector<TGDoubleClickCampaignManagerDimension>;
using TRelatedProductsDimensionArray = std::vector<TGRelatedProductsDimension>;
using TRealtimeUserDimensionArray = std::vector<TGRealtimeUserDimension>;
using TRealtimeTimeDimensionArray = std::vector<TGRealtimeTimeDimension>;
using TRealtimeTrafficSourcesDimensionArray = std::vector<TGRealtimeTrafficSourcesDimension>;
using TRealtimeGoalConversionsDimensionArray = std::vector<TGRealtimeGoalConversionsDimension>;
using TRealtimePlatformDeviceDimensionArray = std::vector<TGRealtimePlatformDeviceDimension>;
using TRealtimeGeoDimensionArray = std::vector<TGRealtimeGeoDimension>;
using TRealtimePageTrackingDimensionArray = std::vector<TGRealtimePageTrackingDimension>;
using TRealtimeAppTrackingDimensionArray = std::vector<TGRealtimeAppTrackingDimension>;
using TRealtimeEventTrackingDimensionArray = std::vector<TGRealtimeEventTrackingDimension>;

}  // namespace nephora::ganalytics
