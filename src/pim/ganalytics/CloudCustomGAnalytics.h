#pragma once
// The Google Analytics client: report rows of one Analytics view from the core or realtime
// reporting data, for the metrics and dimensions the application selected in its request
// record, named through the component's name tables. Signs in through the Google account
// base.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/accounts/CloudGoogleWin.h"
#include "pim/ganalytics/CloudGAnalyticsRecords.h"

namespace nephora {
class TStringList;
struct TRpcReply;
}  // namespace nephora

namespace nephora::ganalytics {

/// The reporting service's address, "https://" and the Google API host followed by
/// "/analytics/v3/data/"; every request of the Analytics components begins with it. An
/// application may change it; it is shared by every Analytics component. Main thread only.
extern std::string APIBase;

/// The service's error rule: a reply is an error unless its status is 2xx and it is a JSON
/// object without an "error" member.
bool IsGAnalyticsError(const TRpcReply& Reply);

/// The Google Analytics client. Owns its name lists, RequestData, Data and ErrorMessages;
/// its App is a TCloudAppAnalytics. Main thread only.
class TWexCustomGAnalytics : public TCloudGoogleWin {
 public:
  explicit TWexCustomGAnalytics(TComponent* AOwner);
  ~TWexCustomGAnalytics() override;
  std::string ClassName() const override { return "TWexCustomGAnalytics"; }

  /// The application settings with the view asked for (the component's own App).
  TCloudAppAnalytics* App() const noexcept;
  /// Copies Value's settings into App (its ViewID too when it is a TCloudAppAnalytics).
  void SetApp(const TCloudApp* Value) { TCloudGoogleWin::SetApp(Value); }

  TGRequestData* RequestData() const noexcept { return FRequestData.get(); }
  void SetRequestData(const TGRequestData* Value);
  TGData* Data() const noexcept { return FData.get(); }
  void SetData(const TGData* Value);
  TGErrorMessages* ErrorMessages() const noexcept { return FErrorMessages.get(); }
  void SetErrorMessages(const TGErrorMessages* Value);

  /// The service's names of each group, filled at construction; the entry at position k
  /// names the group's value of ordinal k. An application may read and change them; a query
  /// uses what they hold when it is built.
  TStringList* UserMetrics() const noexcept;
  TStringList* SessionMetrics() const noexcept;
  TStringList* TrafficMetrics() const noexcept;
  TStringList* AdwordsMetrics() const noexcept;
  TStringList* SocialMetrics() const noexcept;
  TStringList* PageMetrics() const noexcept;
  TStringList* InternalSearchMetrics() const noexcept;
  TStringList* SiteSpeedMetrics() const noexcept;
  TStringList* AppTrackingMetrics() const noexcept;
  TStringList* EventTrackingMetrics() const noexcept;
  TStringList* ECommerceMetrics() const noexcept;
  TStringList* SocialInteractionsMetrics() const noexcept;
  TStringList* UserTimingsMetrics() const noexcept;
  TStringList* ExceptionsMetrics() const noexcept;
  TStringList* DoubleClickCampaignManagerMetrics() const noexcept;
  TStringList* AdExchangeMetrics() const noexcept;
  TStringList* RelatedProductsMetrics() const noexcept;
  TStringList* RealtimeMetrics() const noexcept;
  TStringList* UserDimension() const noexcept;
  TStringList* SessionDimension() const noexcept;
  TStringList* TrafficDimension() const noexcept;
  TStringList* AdwordsDimension() const noexcept;
  TStringList* GoalConversionsDimension() const noexcept;
  TStringList* PlatformOrDeviceDimension() const noexcept;
  TStringList* GeoNetworkDimension() const noexcept;
  TStringList* SystemDimension() const noexcept;
  TStringList* SocialActivitiesDimension() const noexcept;
  TStringList* PageTrackingDimension() const noexcept;
  TStringList* InternalSearchDimension() const noexcept;
  TStringList* AppTrackingDimension() const noexcept;
  TStringList* EventTrackingDimension() const noexcept;
  TStringList* EcommerceDimension() const noexcept;
  TStringList* SocialInteractionDimension() const noexcept;
  TStringList* UserTimingsDimension() const noexcept;
  TStringList* ExeptionDimension() const noexcept;
  TStringList* ContentExperimentsDimension() const noexcept;
  TStringList* TimeDimension() const noexcept;
  TStringList* DoubleClickCampaignManagerDimension() const noexcept;
  TStringList* AudienceDimension() const noexcept;
  TStringList* ChannelGroupingDimension() const noexcept;
  TStringList* RelatedProductsDimension() const noexcept;
  TStringList* RealtimeUserDimension() const noexcept;
  TStringList* RealtimeTimeDimension() const noexcept;
  TStringList* RealtimeTrafficSourcesDimension() const noexcept;
  TStringList* RealtimeGoalConversionsDimension() const noexcept;
  TStringList* RealtimePlatformDeviceDimension() const noexcept;
  TStringList* RealtimeGeoDimension() const noexcept;
  TStringList* RealtimePageTrackingDimension() const noexcept;
  TStringList* RealtimeAppTrackingDimension() const noexcept;
  TStringList* RealtimeEventTrackingDimension() const noexcept;

  /// The numbers of metric and dimension names the last query sent.
  int MetricCount = 0;
  int DimensionCount = 0;

  /// Asks for the rows of the selected metrics and dimensions from AStartDate to AEndDate
  /// (texts the service reads, such as "2016-01-31" or "today"), at most AMaxResults. Only
  /// the first 10 metrics and 7 dimensions, in the order of RequestData, are sent. Answers
  /// the service's error message, which leaves Data as it was; otherwise Data holds the
  /// rows (one entry per metric of each row: the metric's value, then the row's dimension
  /// values) and the answer is the text of a limit the selections went beyond, or empty.
  /// A reply refused without a message, cut short or that is no answer of the query (its
  /// "kind" missing or another, "rows" no array of arrays; an answer without rows leaves
  /// "rows" out) leaves Data as it was too: the answer is then the failure's text, also in
  /// LastError and LastErrorText. Raises EListError, sending nothing, for a value its name
  /// list has no entry for.
  std::string GetData(const std::string& AStartDate, const std::string& AEndDate, int AMaxResults);

 protected:
  void AfterConstruction() override;
  std::uint32_t GetVersionNr() const override;
  std::unique_ptr<TCloudApp> CreateCloudApp() override;

 private:
  /// Fills MetricCount and DimensionCount and answers the URL-encoded names of the query,
  /// each list joined by commas.
  void BuildNames(std::string& Metrics, std::string& Dimensions);
  /// The entries of the rows of Reply, an answer of Kind ("analytics#gaData" or
  /// "analytics#realtimeData"); raises as for a listing that is not one (RaiseNotAListing),
  /// and EConvertError for a row that is no array.
  std::vector<TGStringArray> ReadRows(const TRpcReply& Reply, std::string_view Kind) const;

  std::array<std::unique_ptr<TStringList>, 50> FNames;
  std::unique_ptr<TGRequestData> FRequestData;
  std::unique_ptr<TGData> FData;
  std::unique_ptr<TGErrorMessages> FErrorMessages;
  std::string FLimitText;
};

}  // namespace nephora::ganalytics
