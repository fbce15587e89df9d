/*
 * Shortens one address per ShortenURL call. It builds a JSON POST, adds the key to the query when
 * one is available, and reads the reply's "id" through a client that judges replies with
 * IsURLShortenerError.
 */
#include "services/urlshortener/CloudURLShortener.h"

#include <utility>

#include "core/base/CloudLog.h"
#include "core/convert/CloudEncoders.h"
#include "core/rpc/CloudRpc.h"

namespace nephora::urlshortener {

// Both checks count, so a 2xx reply that is not a JSON object is still an error.
bool IsURLShortenerError(const TRpcReply& Reply) {
  return !Reply.Success() || Reply.Object() == nullptr;
}

TWexURLShortener::TWexURLShortener(TComponent* AOwner) : TCloudBaseWin(AOwner) {
  internal::AddLogSecret(*this, APIKey);  // a reply may echo it
}

std::uint32_t TWexURLShortener::GetVersionNr() const {
  return MakeLong(MakeWord(0, 1), MakeWord(0, 1));
}

std::string TWexURLShortener::ShortenURL(const std::string& URL) {
  const std::string& key = !APIKey.empty() ? APIKey : App()->Key();
  TRpcRequest request("POST", "/urlshortener/v1/url");
  if (!key.empty()) request.Url += "?key=" + URLEncode(key);
  AddHeader(request.Headers, "Content-Type", "application/json");
  request.Body = TJSONBody().Add("longUrl", URL).Text();
  // The request holds only the path and query; the client's Base supplies APIBase.
  const auto reply = TRpcClient(*this, IsURLShortenerError).Base(APIBase).Call(std::move(request));
  return GetJSONText(reply.get(), "id");
}

}  // namespace nephora::urlshortener
