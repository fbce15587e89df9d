#pragma once
// The Imgur logic component: uploads a local picture to the image host of a signed-in
// account and answers its viewing address. The sign-in belongs to TWexImgur (CloudImgur.h).

#include <cstdint>
#include <string>

#include "core/signin/CloudBaseWin.h"

namespace nephora {
class TRpcClient;
struct TRpcReply;
}  // namespace nephora

namespace nephora::imgur {

/// The service's error rule: a reply is an error when it is not a JSON object or its "data"
/// is not an object (the service's refusals carry an "error" in "data" and no "link").
bool IsImgurError(const TRpcReply& Reply);

/// The Imgur logic component (API version 3). Every request carries the access token in an
/// "Authorization: Bearer" header. TestTokens and RefreshAccess stay the base's (false), so
/// every Connect signs in anew. Runs on the caller's thread.
class TWexCustomImgur : public TCloudImageToURL {
 public:
  explicit TWexCustomImgur(TComponent* AOwner);
  ~TWexCustomImgur() override;
  std::string ClassName() const override { return "TWexCustomImgur"; }

  /// The API host (uploads, the consent page and the token endpoint).
  std::string APIHost = "api.imgur.com";
  /// The site host, whose own authorize page the browser may land on during a sign-in.
  std::string SiteHost = "imgur.com";

  /// Uploads the local file AFileName as a multipart POST to "/3/image" (the file part
  /// "image", named by the file's name without its folder, in UTF-8) and answers the
  /// reply's "data" "link"; empty text for an empty name (nothing sent), a missing file
  /// (nothing sent) or a refusal. Transport failures are the core upload's.
  std::string UploadImage(const std::string& AFileName) override;

 protected:
  void AfterConstruction() override;
  /// 1.0.0.0.
  std::uint32_t GetVersionNr() const override;
  /// The API client: base "https://" APIHost "/3/", the access token as Bearer.
  TRpcClient Rpc();
};

}  // namespace nephora::imgur
