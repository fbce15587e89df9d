#pragma once
// The URL shortener: turns a long address into a short one through the shortening service's
// JSON API, with an API key and no sign-in.

#include <cstdint>
#include <string>

#include "core/signin/CloudBaseWin.h"

namespace nephora {
struct TRpcReply;
}  // namespace nephora

namespace nephora::urlshortener {

/// The service's error rule: a reply is an error when its status is not 2xx or it is not a
/// JSON object.
bool IsURLShortenerError(const TRpcReply& Reply);

/// The URL shortener component. The key goes as "key" in the query (the log masks it):
/// APIKey when set, else App.Key; with neither, no query. Runs on the caller's thread.
class TWexURLShortener : public TCloudBaseWin {
 public:
  explicit TWexURLShortener(TComponent* AOwner);
  std::string ClassName() const override { return "TWexURLShortener"; }

  /// The key the service issued for the application.
  std::string APIKey;
  /// The service's API root: scheme and host, no trailing "/".
  std::string APIBase = "https://www.googleapis.com";

  /// The short address of URL, sent as {"longUrl": URL} to "/urlshortener/v1/url": the
  /// reply's "id"; empty text for an error answer (no exception). Transport failures raise.
  std::string ShortenURL(const std::string& URL);

 protected:
  /// 1.0.1.0.
  std::uint32_t GetVersionNr() const override;
};

}  // namespace nephora::urlshortener
