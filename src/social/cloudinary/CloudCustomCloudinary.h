#pragma once
// The Cloudinary logic component and its settings: uploads a local picture through an
// account's unsigned upload preset, without any sign-in, and answers the stored picture's
// address.

#include <cstdint>
#include <memory>
#include <string>

#include "core/base/CloudApp.h"
#include "core/signin/CloudBaseWin.h"

namespace nephora {
class TRpcClient;
struct TRpcReply;
}  // namespace nephora

namespace nephora::cloudinary {

/// The service's error rule: a reply is an error when it is not a JSON object (a refusal is
/// an object without "url", which reads as empty text).
bool IsCloudinaryError(const TRpcReply& Reply);

/// The application settings of a Cloudinary component: the core's, plus the account's
/// unsigned upload preset and cloud name (both empty at creation). Key and Secret play no
/// part in an upload.
class TCloudinaryCloudApp : public TCloudApp {
 public:
  std::string ClassName() const override { return "TCloudinaryCloudApp"; }

  /// The name of the account's unsigned upload preset, sent with every upload.
  std::string PresetUpload;
  /// The account's cloud name, a path segment of the upload address.
  std::string CloudName;

  /// TCloudApp's Assign; from a TCloudinaryCloudApp also PresetUpload and CloudName.
  void Assign(const TPersistent* Source) override;
};

/// The Cloudinary logic component. Its App is a TCloudinaryCloudApp (made by CreateCloudApp
/// and owned by the component); no Connect is needed before UploadImage. Runs on the
/// caller's thread.
class TWexCustomCloudinary : public TCloudImageToURL {
 public:
  explicit TWexCustomCloudinary(TComponent* AOwner);
  ~TWexCustomCloudinary() override;
  std::string ClassName() const override { return "TWexCustomCloudinary"; }

  /// The API host of uploads.
  std::string APIHost = "api.cloudinary.com";

  /// The component's settings object, typed as what it is.
  TCloudinaryCloudApp* App() const noexcept;
  /// Assigns Value into the settings object (plain TCloudApp fields only from a TCloudApp).
  void SetApp(const TCloudApp* Value);

  /// Uploads the local file AFileName as a multipart POST to "/v1_1/<CloudName>/image/upload"
  /// (the cloud name percent-encoded): the part "upload_preset" with App.PresetUpload, then
  /// the file part "file" named by the file's name without its folder, both in UTF-8.
  /// Answers the reply's "url"; empty text for an empty name (nothing sent), a missing file
  /// (nothing sent) or a refusal (the service's error text is not passed on). Transport
  /// failures are the core upload's.
  std::string UploadImage(const std::string& AFileName) override;

 protected:
  void AfterConstruction() override;
  /// 1.0.0.1.
  std::uint32_t GetVersionNr() const override;
  std::unique_ptr<TCloudApp> CreateCloudApp() override;
};

}  // namespace nephora::cloudinary
