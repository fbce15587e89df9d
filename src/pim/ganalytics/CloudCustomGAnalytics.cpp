/*
 * Builds and runs Google Analytics reporting queries. The constructor copies the static name
 * tables into per-component string lists. GetData turns the request record's enum selections into
 * ordinals and looks each one up in those lists through GANames, under the 10-metric and
 * 7-dimension caps. It then builds the URL and sends one GET inside ListedWhole. ReadRows flattens
 * each reply row into one entry per metric, and these entries replace Data only after a complete
 * answer. BuildNames must run before ReadRows in the same call, because ReadRows reads the row
 * layout from the MetricCount and DimensionCount that BuildNames sets.
 */
#include "pim/ganalytics/CloudCustomGAnalytics.h"

#include <vector>

#include "core/accounts/CloudCustomGoogle.h"
#include "core/base/CloudJSON.h"
#include "core/convert/CloudEncoders.h"
#include "core/rpc/CloudRpc.h"
#include "pim/ganalytics/CloudGAnalyticsNames_p.h"
#include "platform/markup/Json.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/StringList.h"
#include "platform/objects/SysUtils.h"

namespace nephora::ganalytics {

// Built during static initialization from kGoogleAPIHost. GetData and TestTokens append "ga?" or
// "realtime?" and the query directly to it, so it must keep its trailing slash.
std::string APIBase = std::string("https://") + kGoogleAPIHost + "/analytics/v3/data/";

namespace {

// Given to App as DevURL in AfterConstruction.
constexpr const char* kGAnalyticsDevURL = "https://console.developers.google.com";
// Passed to GANames as Limit. With 12 metrics selected, the first 10 in walk order are sent and
// the other 2 are dropped.
constexpr int kGAnalyticsMaxMetrics = 10;
constexpr int kGAnalyticsMaxDimensions = 7;

// One selection of the request record: its values' ordinals and the list that names them.
struct TGSelection {
  // Ordinals of the selected enum values, in the record's order. Duplicates are kept: each one
  // sends its name again and counts toward the cap.
  std::vector<int> Values;
  // Index into FNames of the list whose entry k names ordinal k.
  internal::TGNameList List;
};

// Converts unscoped enum values to their ordinals by implicit conversion. For example,
// {udSessionCount, udUserType} gives {1, 0}, and an empty selection gives an empty vector.
template <class E>
std::vector<int> GAOrdinals(const std::vector<E>& Values) {
  return std::vector<int>(Values.begin(), Values.end());
}

// The metric selections in the order they are walked.
std::vector<TGSelection> GAMetricSelections(const TGRequestData& R) {
  // This order decides which metrics survive the cap. User metrics are taken first and realtime
  // metrics last, so selecting 10 user metrics drops every metric of any later group.
  return {
      {GAOrdinals(R.UserMetrics), internal::nlUserMetrics},
      {GAOrdinals(R.SessionMetrics), internal::nlSessionMetrics},
      {GAOrdinals(R.TrafficMetrics), internal::nlTrafficMetrics},
      {GAOrdinals(R.AdwordsMetrics), internal::nlAdwordsMetrics},
      {GAOrdinals(R.SocialMetrics), internal::nlSocialMetrics},
      {GAOrdinals(R.PageMetrics), internal::nlPageMetrics},
      {GAOrdinals(R.InternalSearchMetrics), internal::nlInternalSearchMetrics},
      {GAOrdinals(R.SiteSpeedMetrics), internal::nlSiteSpeedMetrics},
      {GAOrdinals(R.AppTrackingmetrics), internal::nlAppTrackingMetrics},
      {GAOrdinals(R.EventTrackingmetrics), internal::nlEventTrackingMetrics},
      {GAOrdinals(R.ECommerceMetrics), internal::nlECommerceMetrics},
      {GAOrdinals(R.SocialInteractionsMetrics), internal::nlSocialInteractionsMetrics},
      {GAOrdinals(R.UserTimingsMetrics), internal::nlUserTimingsMetrics},
      {GAOrdinals(R.ExceptionsMetrics), internal::nlExceptionsMetrics},
      {GAOrdinals(R.DoubleClickCampaignManagerMetrics),
       internal::nlDoubleClickCampaignManagerMetrics},
      {GAOrdinals(R.AdExchangeMetrics), internal::nlAdExchangeMetrics},
      {GAOrdinals(R.RelatedProductsMetrics), internal::nlRelatedProductsMetrics},
      {GAOrdinals(R.RealtimeMetrics), internal::nlRealtimeMetrics},
  };
}

// The dimension selections in the order they are walked.
std::vector<TGSelection> GADimensionSelections(const TGRequestData& R) {
  // The same rule applies under the 7-dimension cap. Neither the goal-conversion list nor the
  // exception list appears here, so no query names their values.
  return {
      {GAOrdinals(R.UserDimension), internal::nlUserDimension},
      {GAOrdinals(R.SessionDimension), internal::nlSessionDimension},
      {GAOrdinals(R.TrafficDimension), internal::nlTrafficDimension},
      {GAOrdinals(R.AdwordsDimension), internal::nlAdwordsDimension},
      {GAOrdinals(R.SystemDimension), internal::nlSystemDimension},
      {GAOrdinals(R.PlatformOrDeviceDimension), internal::nlPlatformOrDeviceDimension},
      {GAOrdinals(R.GeoDimension), internal::nlGeoNetworkDimension},
      {GAOrdinals(R.ContentExperimentationDimension), internal::nlContentExperimentsDimension},
      {GAOrdinals(R.TimeDimension), internal::nlTimeDimension},
      {GAOrdinals(R.AudienceDimension), internal::nlAudienceDimension},
      {GAOrdinals(R.ChannelGroupingDimension), internal::nlChannelGroupingDimension},
      {GAOrdinals(R.SocialDimension), internal::nlSocialActivitiesDimension},
      {GAOrdinals(R.PageDimension), internal::nlPageTrackingDimension},
      {GAOrdinals(R.InternalSearchDimension), internal::nlInternalSearchDimension},
      {GAOrdinals(R.AppTrackinatDimension), internal::nlAppTrackingDimension},
      {GAOrdinals(R.EventTrackingDimension), internal::nlEventTrackingDimension},
      {GAOrdinals(R.ECommerceDimension), internal::nlEcommerceDimension},
      {GAOrdinals(R.SocialInteractionsDimension), internal::nlSocialInteractionDimension},
      {GAOrdinals(R.UserTimingsDimension), internal::nlUserTimingsDimension},
      {GAOrdinals(R.DoubleClickCampaignManagerDimension),
       internal::nlDoubleClickCampaignManagerDimension},
      {GAOrdinals(R.RelatedProductsDimension), internal::nlRelatedProductsDimension},
      {GAOrdinals(R.RealtimeUserDimension), internal::nlRealtimeUserDimension},
      {GAOrdinals(R.RealtimeTimeDimension), internal::nlRealtimeTimeDimension},
      {GAOrdinals(R.RealtimeTrafficSourcesDimension), internal::nlRealtimeTrafficSourcesDimension},
      {GAOrdinals(R.RealtimeGoalConversionsDimension),
       internal::nlRealtimeGoalConversionsDimension},
      {GAOrdinals(R.RealtimePlatformDeviceDimension), internal::nlRealtimePlatformDeviceDimension},
      {GAOrdinals(R.RealtimeGeoDimension), internal::nlRealtimeGeoDimension},
      {GAOrdinals(R.RealtimePageTrackingDimension), internal::nlRealtimePageTrackingDimension},
      {GAOrdinals(R.RealtimeAppTrackingDimension), internal::nlRealtimeAppTrackingDimension},
      {GAOrdinals(R.RealtimeEventTrackingDimension), internal::nlRealtimeEventTrackingDimension},
  };
}

// The URL-encoded names of Selections, each followed by a comma, at most Limit of them; the
// walk records Message for each selection that went beyond the limit.
std::string GANames(const std::vector<TGSelection>& Selections,
                    const std::array<std::unique_ptr<TStringList>, 50>& Lists, int Limit,
                    const std::string& Message, int& Count, std::string& Recorded) {
  std::string names;
  // Count is reset on each call, so after BuildNames, MetricCount and DimensionCount hold only
  // that query's numbers.
  Count = 0;
  for (const TGSelection& selection : Selections) {
    for (const int value : selection.Values) {
      // The break leaves only this selection. Each later selection that has values hits this test
      // again on its first value and records the same Message; empty selections do not. Example:
      // selections of 8 and 4 metrics with Limit 10 send 8 and then 2, and Recorded gets Message.
      if (Count == Limit) {
        Recorded = Message;
        break;
      }
      // Strings(value) raises for an ordinal that the list has no entry for. BuildNames runs
      // before the request is built, so nothing is sent in that case. BuildNames also trims the
      // last trailing comma.
      names += URLEncode(Lists[selection.List]->Strings(value)) + ",";
      ++Count;
    }
  }
  return names;
}

// A value of a row as text: a string's characters, a number as written, anything else as
// its JSON text.
std::string GACellText(const TJSONValue* Value) {
  // Null stands for a cell past the row's end, as ReadRows passes it, and gives empty text.
  if (Value == nullptr) return std::string();
  // A string is checked for before ToString is called, so a string cell yields its bare characters
  // rather than its JSON text.
  if (dynamic_cast<const TJSONString*>(Value) != nullptr) return Value->Value();
  return Value->ToString();
}

}  // namespace

// Delegates wholly to the Google account rule. Both GetData and TestTokens judge their replies
// with it.
bool IsGAnalyticsError(const TRpcReply& Reply) {
  return IsGoogleError(Reply);
}

// --- Records ---------------------------------------------------------------------------------

void TGRequestData::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const TGRequestData*>(Source);
  // Only another TGRequestData is copied. Null, another type or the record itself leaves it
  // unchanged. Each copied vector replaces the old one, so selections are not merged.
  if (src == nullptr || src == this) return;
  UserMetrics = src->UserMetrics;
  SessionMetrics = src->SessionMetrics;
  TrafficMetrics = src->TrafficMetrics;
  AdwordsMetrics = src->AdwordsMetrics;
  SocialMetrics = src->SocialMetrics;
  PageMetrics = src->PageMetrics;
  InternalSearchMetrics = src->InternalSearchMetrics;
  SiteSpeedMetrics = src->SiteSpeedMetrics;
  AppTrackingmetrics = src->AppTrackingmetrics;
  EventTrackingmetrics = src->EventTrackingmetrics;
  ECommerceMetrics = src->ECommerceMetrics;
  SocialInteractionsMetrics = src->SocialInteractionsMetrics;
  UserTimingsMetrics = src->UserTimingsMetrics;
  ExceptionsMetrics = src->ExceptionsMetrics;
  DoubleClickCampaignManagerMetrics = src->DoubleClickCampaignManagerMetrics;
  AdExchangeMetrics = src->AdExchangeMetrics;
  RelatedProductsMetrics = src->RelatedProductsMetrics;
  UserDimension = src->UserDimension;
  SessionDimension = src->SessionDimension;
  TrafficDimension = src->TrafficDimension;
  AdwordsDimension = src->AdwordsDimension;
  SocialDimension = src->SocialDimension;
  PageDimension = src->PageDimension;
  InternalSearchDimension = src->InternalSearchDimension;
  AppTrackinatDimension = src->AppTrackinatDimension;
  EventTrackingDimension = src->EventTrackingDimension;
  ECommerceDimension = src->ECommerceDimension;
  SocialInteractionsDimension = src->SocialInteractionsDimension;
  UserTimingsDimension = src->UserTimingsDimension;
  DoubleClickCampaignManagerDimension = src->DoubleClickCampaignManagerDimension;
  RelatedProductsDimension = src->RelatedProductsDimension;
}

TGData::TGData() : FData(std::make_unique<generics::TList<TGStringArray>>()) {}

TGData::~TGData() = default;

void TGData::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const TGData*>(Source);
  if (src == nullptr || src == this) return;
  // The self check above matters here: clearing first would otherwise empty the source before the
  // copy loop reads it.
  FData->Clear();
  for (int i = 0; i < src->FData->Count(); ++i) FData->Add(src->FData->Items(i));
}

void TGErrorMessages::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const TGErrorMessages*>(Source);
  // No self check is needed here, since only two strings are copied.
  if (src == nullptr) return;
  MetricCountMessage = src->MetricCountMessage;
  DimensionCountMessage = src->DimensionCountMessage;
}

void TCloudAppAnalytics::Assign(const TPersistent* Source) {
  // The base copies the common settings first. ViewID is copied only from another
  // TCloudAppAnalytics, so a plain TCloudApp source keeps the current view.
  TCloudApp::Assign(Source);
  if (const auto* src = dynamic_cast<const TCloudAppAnalytics*>(Source)) ViewID = src->ViewID;
}

// --- The component ----------------------------------------------------------------------------

TWexCustomGAnalytics::TWexCustomGAnalytics(TComponent* AOwner)
    : TCloudGoogleWin(AOwner),
      FRequestData(std::make_unique<TGRequestData>()),
      FData(std::make_unique<TGData>()),
      FErrorMessages(std::make_unique<TGErrorMessages>()) {
  // Each component gets its own copies of the static tables, so editing one component's lists
  // leaves the other components and the tables as they are. Position k of list i is the name of
  // ordinal k, which is how GANames reads it.
  for (int i = 0; i < internal::kGAnalyticsNameLists; ++i) {
    FNames[i] = std::make_unique<TStringList>();
    const internal::TGNameTable& table = internal::kGAnalyticsNameTables[i];
    for (std::size_t k = 0; k < table.Count; ++k) FNames[i]->Add(table.Names[k]);
  }
}

TWexCustomGAnalytics::~TWexCustomGAnalytics() = default;

void TWexCustomGAnalytics::AfterConstruction() {
  TCloudGoogleWin::AfterConstruction();
  // Both the full and the read-only Analytics scopes are requested, although the shown queries
  // only send GETs.
  Scopes()->Add(std::string("https://") + kGoogleAPIHost + "/auth/analytics");
  Scopes()->Add(std::string("https://") + kGoogleAPIHost + "/auth/analytics.readonly");
  App()->Service = "Google Analytics";
  App()->DevURL = kGAnalyticsDevURL;
}

std::uint32_t TWexCustomGAnalytics::GetVersionNr() const {
  return MakeLong(MakeWord(1, 0), MakeWord(0, 1));
}

std::unique_ptr<TCloudApp> TWexCustomGAnalytics::CreateCloudApp() {
  return std::make_unique<TCloudAppAnalytics>();
}

// The downcast relies on CreateCloudApp supplying a TCloudAppAnalytics as the base's App.
TCloudAppAnalytics* TWexCustomGAnalytics::App() const noexcept {
  return static_cast<TCloudAppAnalytics*>(TCloudGoogleWin::App());
}

void TWexCustomGAnalytics::SetRequestData(const TGRequestData* Value) {
  // Copies into the component's own record, and the caller keeps Value. Null or another type
  // changes nothing, because Assign returns early.
  FRequestData->Assign(Value);
}

void TWexCustomGAnalytics::SetData(const TGData* Value) {
  FData->Assign(Value);
}

void TWexCustomGAnalytics::SetErrorMessages(const TGErrorMessages* Value) {
  FErrorMessages->Assign(Value);
}

// This getter and every one after it return a non-owning pointer into FNames, valid while the
// component lives. Edits through it change the names that later queries send for that group.
TStringList* TWexCustomGAnalytics::UserMetrics() const noexcept {
  return FNames[internal::nlUserMetrics].get();
}
TStringList* TWexCustomGAnalytics::SessionMetrics() const noexcept {
  return FNames[internal::nlSessionMetrics].get();
}
TStringList* TWexCustomGAnalytics::TrafficMetrics() const noexcept {
  return FNames[internal::nlTrafficMetrics].get();
}
TStringList* TWexCustomGAnalytics::AdwordsMetrics() const noexcept {
  return FNames[internal::nlAdwordsMetrics].get();
}
TStringList* TWexCustomGAnalytics::SocialMetrics() const noexcept {
  return FNames[internal::nlSocialMetrics].get();
}
TStringList* TWexCustomGAnalytics::PageMetrics() const noexcept {
  return FNames[internal::nlPageMetrics].get();
}
TStringList* TWexCustomGAnalytics::InternalSearchMetrics() const noexcept {
  return FNames[internal::nlInternalSearchMetrics].get();
}
TStringList* TWexCustomGAnalytics::SiteSpeedMetrics() const noexcept {
  return FNames[internal::nlSiteSpeedMetrics].get();
}
TStringList* TWexCustomGAnalytics::AppTrackingMetrics() const noexcept {
  return FNames[internal::nlAppTrackingMetrics].get();
}
TStringList* TWexCustomGAnalytics::EventTrackingMetrics() const noexcept {
  return FNames[internal::nlEventTrackingMetrics].get();
}
TStringList* TWexCustomGAnalytics::ECommerceMetrics() const noexcept {
  return FNames[internal::nlECommerceMetrics].get();
}
TStringList* TWexCustomGAnalytics::SocialInteractionsMetrics() const noexcept {
  return FNames[internal::nlSocialInteractionsMetrics].get();
}
TStringList* TWexCustomGAnalytics::UserTimingsMetrics() const noexcept {
  return FNames[internal::nlUserTimingsMetrics].get();
}
TStringList* TWexCustomGAnalytics::ExceptionsMetrics() const noexcept {
  return FNames[internal::nlExceptionsMetrics].get();
}
TStringList* TWexCustomGAnalytics::DoubleClickCampaignManagerMetrics() const noexcept {
  return FNames[internal::nlDoubleClickCampaignManagerMetrics].get();
}
TStringList* TWexCustomGAnalytics::AdExchangeMetrics() const noexcept {
  return FNames[internal::nlAdExchangeMetrics].get();
}
TStringList* TWexCustomGAnalytics::RelatedProductsMetrics() const noexcept {
  return FNames[internal::nlRelatedProductsMetrics].get();
}
TStringList* TWexCustomGAnalytics::RealtimeMetrics() const noexcept {
  return FNames[internal::nlRealtimeMetrics].get();
}
TStringList* TWexCustomGAnalytics::UserDimension() const noexcept {
  return FNames[internal::nlUserDimension].get();
}
TStringList* TWexCustomGAnalytics::SessionDimension() const noexcept {
  return FNames[internal::nlSessionDimension].get();
}
TStringList* TWexCustomGAnalytics::TrafficDimension() const noexcept {
  return FNames[internal::nlTrafficDimension].get();
}
TStringList* TWexCustomGAnalytics::AdwordsDimension() const noexcept {
  return FNames[internal::nlAdwordsDimension].get();
}
TStringList* TWexCustomGAnalytics::GoalConversionsDimension() const noexcept {
  return FNames[internal::nlGoalConversionsDimension].get();
}
TStringList* TWexCustomGAnalytics::PlatformOrDeviceDimension() const noexcept {
  return FNames[internal::nlPlatformOrDeviceDimension].get();
}
TStringList* TWexCustomGAnalytics::GeoNetworkDimension() const noexcept {
  return FNames[internal::nlGeoNetworkDimension].get();
}
TStringList* TWexCustomGAnalytics::SystemDimension() const noexcept {
  return FNames[internal::nlSystemDimension].get();
}
TStringList* TWexCustomGAnalytics::SocialActivitiesDimension() const noexcept {
  return FNames[internal::nlSocialActivitiesDimension].get();
}
TStringList* TWexCustomGAnalytics::PageTrackingDimension() const noexcept {
  return FNames[internal::nlPageTrackingDimension].get();
}
TStringList* TWexCustomGAnalytics::InternalSearchDimension() const noexcept {
  return FNames[internal::nlInternalSearchDimension].get();
}
TStringList* TWexCustomGAnalytics::AppTrackingDimension() const noexcept {
  return FNames[internal::nlAppTrackingDimension].get();
}
TStringList* TWexCustomGAnalytics::EventTrackingDimension() const noexcept {
  return FNames[internal::nlEventTrackingDimension].get();
}
TStringList* TWexCustomGAnalytics::EcommerceDimension() const noexcept {
  return FNames[internal::nlEcommerceDimension].get();
}
TStringList* TWexCustomGAnalytics::SocialInteractionDimension() const noexcept {
  return FNames[internal::nlSocialInteractionDimension].get();
}
TStringList* TWexCustomGAnalytics::UserTimingsDimension() const noexcept {
  return FNames[internal::nlUserTimingsDimension].get();
}
TStringList* TWexCustomGAnalytics::ExeptionDimension() const noexcept {
  return FNames[internal::nlExeptionDimension].get();
}
TStringList* TWexCustomGAnalytics::ContentExperimentsDimension() const noexcept {
  return FNames[internal::nlContentExperimentsDimension].get();
}
TStringList* TWexCustomGAnalytics::TimeDimension() const noexcept {
  return FNames[internal::nlTimeDimension].get();
}
TStringList* TWexCustomGAnalytics::DoubleClickCampaignManagerDimension() const noexcept {
  return FNames[internal::nlDoubleClickCampaignManagerDimension].get();
}
TStringList* TWexCustomGAnalytics::AudienceDimension() const noexcept {
  return FNames[internal::nlAudienceDimension].get();
}
TStringList* TWexCustomGAnalytics::ChannelGroupingDimension() const noexcept {
  return FNames[internal::nlChannelGroupingDimension].get();
}
TStringList* TWexCustomGAnalytics::RelatedProductsDimension() const noexcept {
  return FNames[internal::nlRelatedProductsDimension].get();
}
TStringList* TWexCustomGAnalytics::RealtimeUserDimension() const noexcept {
  return FNames[internal::nlRealtimeUserDimension].get();
}
TStringList* TWexCustomGAnalytics::RealtimeTimeDimension() const noexcept {
  return FNames[internal::nlRealtimeTimeDimension].get();
}
TStringList* TWexCustomGAnalytics::RealtimeTrafficSourcesDimension() const noexcept {
  return FNames[internal::nlRealtimeTrafficSourcesDimension].get();
}
TStringList* TWexCustomGAnalytics::RealtimeGoalConversionsDimension() const noexcept {
  return FNames[internal::nlRealtimeGoalConversionsDimension].get();
}
TStringList* TWexCustomGAnalytics::RealtimePlatformDeviceDimension() const noexcept {
  return FNames[internal::nlRealtimePlatformDeviceDimension].get();
}
TStringList* TWexCustomGAnalytics::RealtimeGeoDimension() const noexcept {
  return FNames[internal::nlRealtimeGeoDimension].get();
}
TStringList* TWexCustomGAnalytics::RealtimePageTrackingDimension() const noexcept {
  return FNames[internal::nlRealtimePageTrackingDimension].get();
}
TStringList* TWexCustomGAnalytics::RealtimeAppTrackingDimension() const noexcept {
  return FNames[internal::nlRealtimeAppTrackingDimension].get();
}
TStringList* TWexCustomGAnalytics::RealtimeEventTrackingDimension() const noexcept {
  return FNames[internal::nlRealtimeEventTrackingDimension].get();
}

void TWexCustomGAnalytics::BuildNames(std::string& Metrics, std::string& Dimensions) {
  // Metrics are walked before dimensions, and both calls write FLimitText. So when both caps are
  // passed, the dimension message is the one kept. Each list then loses only its final comma; for
  // example, "a,b," becomes "a,b".
  Metrics = GANames(GAMetricSelections(*FRequestData), FNames, kGAnalyticsMaxMetrics,
                    FErrorMessages->MetricCountMessage, MetricCount, FLimitText);
  Dimensions = GANames(GADimensionSelections(*FRequestData), FNames, kGAnalyticsMaxDimensions,
                       FErrorMessages->DimensionCountMessage, DimensionCount, FLimitText);
  // Without the trailing comma; the names stay joined by plain commas.
  if (!Metrics.empty()) Metrics.pop_back();
  if (!Dimensions.empty()) Dimensions.pop_back();
}

std::string TWexCustomGAnalytics::GetData(const std::string& AStartDate,
                                          const std::string& AEndDate, int AMaxResults) {
  // GANames sets FLimitText only when a cap is passed, so it is cleared here. Otherwise a previous
  // query's message would be answered again.
  FLimitText.clear();
  std::string metrics, dimensions;
  BuildNames(metrics, dimensions);
  // The endpoint is chosen by the names sent, not by their group. Any name containing "rt%3A", the
  // percent-encoded "rt:", selects realtime. The same flag later picks the reply kind that
  // ReadRows expects.
  const bool realtime =
      metrics.find("rt%3A") != std::string::npos || dimensions.find("rt%3A") != std::string::npos;
  std::string url = APIBase + (realtime ? "realtime?" : "ga?") +
                    "ids=ga:" + URLEncode(App()->ViewID) + "&start-date=" + URLEncode(AStartDate) +
                    "&end-date=" + URLEncode(AEndDate) + "&metrics=" + metrics;
  // Dimensions are optional, so their parameter is left out when none are selected; the metrics
  // parameter is always written.
  if (!dimensions.empty()) url += "&dimensions=" + dimensions;
  url += "&max-results=" + IntToStr(AMaxResults);

  // Replies are judged by IsGAnalyticsError, and the access token is sent as the bearer.
  TRpcClient rpc(*this, IsGAnalyticsError);
  rpc.Bearer(FToken_Access).Header("Content-Type", "application/json");
  std::string message;
  // The rows are read aside and replace Data only once the whole reply read.
  std::vector<TGStringArray> rows;
  // The lambda only fills rows and message. Data is not touched until ListedWhole reports that the
  // whole exchange is done.
  const bool whole = ListedWhole([&] {
    const TRpcReply reply = rpc.Send("GET", url);
    // The plain text search skips the member lookup for replies that never mention "error". A
    // reply that carries an error message is answered with that message rather than raised.
    if (reply.Text.find("error") != std::string::npos)
      if (const TJSONObject* error = GetJSONObjectMember(reply.Object(), "error"))
        message = ErrorTextOf(*this, GetJSONText(error, "message"));
    // Returning here keeps a reply with a message from being raised as refused. GetData then
    // answers with the message and leaves Data as it was.
    if (!message.empty()) return;
    // An error reply without a message is raised here, and GetData answers with the failure's
    // text.
    if (rpc.IsError(reply)) RaiseListingRefused(reply);
    rows = ReadRows(reply, realtime ? "analytics#realtimeData" : "analytics#gaData");
  });
  // A failure the service does not name is answered by the listing's own text.
  if (!whole) return LastErrorText();
  if (!message.empty()) return message;
  // This point is reached only after a complete reply without a message, so every failure path
  // above leaves Data's old rows in place.
  FData->Data()->Clear();
  for (const TGStringArray& row : rows) FData->Data()->Add(row);
  // The service answered: the caller still learns that selections were left out.
  return FLimitText;
}

std::vector<TGStringArray> TWexCustomGAnalytics::ReadRows(const TRpcReply& Reply,
                                                          std::string_view Kind) const {
  // Every answer names its kind; one without rows leaves "rows" out.
  if (GetJSONString(Reply.Object(), "kind") != Kind) RaiseNotAListing(Reply);
  // When this gives null, as for a reply that leaves "rows" out, the loop condition treats it as
  // zero rows, and GetData then empties Data.
  const TJSONArray* rows = ListingItems(Reply, "rows", laNoItems);
  std::vector<TGStringArray> entries;
  for (int r = 0; rows != nullptr && r < rows->Count(); ++r) {
    const auto* row = dynamic_cast<const TJSONArray*>(rows->Items(r));
    if (row == nullptr)
      throw EConvertError("Analytics rows hold a row that is no array: " +
                          JSONFound(*this, *rows->Items(r)));
    // A row shorter than the names sent gives empty texts for what it lacks.
    const auto cell = [row](int Index) {
      return GACellText(Index < row->Count() ? row->Items(Index) : nullptr);
    };
    // Each row becomes MetricCount entries, each holding a metric value followed by every
    // dimension. Example: with DimensionCount 2, MetricCount 3 and the row
    // ["US","Chrome","5","7","9"], the entries are ["5","US","Chrome"], ["7","US","Chrome"] and
    // ["9","US","Chrome"]. With MetricCount 0, a row yields nothing.
    for (int j = DimensionCount; j < DimensionCount + MetricCount; ++j) {
      TGStringArray entry{cell(j)};
      for (int k = 0; k < DimensionCount; ++k) entry.push_back(cell(k));
      entries.push_back(std::move(entry));
    }
  }
  return entries;
}

}  // namespace nephora::ganalytics
