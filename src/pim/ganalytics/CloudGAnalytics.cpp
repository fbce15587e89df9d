/*
 * Adds the token test: one GET of today's ga:users totals for App's ViewID, narrowed to
 * totalsForAllResults. Any reply that IsGAnalyticsError calls an error gives false.
 */
#include "pim/ganalytics/CloudGAnalytics.h"

#include "core/convert/CloudEncoders.h"
#include "core/rpc/CloudRpc.h"

namespace nephora::ganalytics {

TWexGAnalytics::TWexGAnalytics(TComponent* AOwner) : TWexCustomGAnalytics(AOwner) {}

TWexGAnalytics::~TWexGAnalytics() = default;

bool TWexGAnalytics::TestTokens() {
  TRpcClient rpc(*this, IsGAnalyticsError);
  rpc.Bearer(FToken_Access).Header("Content-Type", "application/json");
  return !rpc.IsError(rpc.Send("GET", APIBase + "ga?ids=ga:" + URLEncode(App()->ViewID) +
                                          "&start-date=today&end-date=today"
                                          "&fields=totalsForAllResults&metrics=ga:users"));
}

}  // namespace nephora::ganalytics
