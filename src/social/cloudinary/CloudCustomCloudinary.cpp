/*
 * Implements a Cloudinary uploader that needs no sign-in. CreateCloudApp supplies a
 * TCloudinaryCloudApp holding the upload preset and cloud name. AfterConstruction tags that object
 * with the service name and developer page. UploadImage builds a multipart POST from these
 * settings and APIHost, sends it through an RPC client that uses IsCloudinaryError, and answers
 * the "url" text of the reply.
 */
#include "social/cloudinary/CloudCustomCloudinary.h"

#include <utility>

#include "core/base/CloudUpload.h"
#include "core/convert/CloudEncoders.h"
#include "core/rpc/CloudRpc.h"
#include "platform/system/Files.h"

namespace nephora::cloudinary {

namespace {

// Stored in App()->DevURL as the service's developer page.
constexpr const char* kCloudinaryDevURL =
    "https://cloudinary.com/documentation/how_to_integrate_cloudinary";

}  // namespace

// Only the reply's shape counts; the status is not checked. A refusal that still carries a JSON
// object passes, and reading "url" from it gives empty text.
bool IsCloudinaryError(const TRpcReply& Reply) {
  return Reply.Object() == nullptr;
}

// The base copies the common fields first. The two Cloudinary fields are copied only from another
// TCloudinaryCloudApp, and copying from itself is skipped.
void TCloudinaryCloudApp::Assign(const TPersistent* Source) {
  TCloudApp::Assign(Source);
  auto app = dynamic_cast<const TCloudinaryCloudApp*>(Source);
  if (app == nullptr || app == this) return;
  PresetUpload = app->PresetUpload;
  CloudName = app->CloudName;
}

TWexCustomCloudinary::TWexCustomCloudinary(TComponent* AOwner) : TCloudImageToURL(AOwner) {}

TWexCustomCloudinary::~TWexCustomCloudinary() = default;

// Runs the base's step first, then writes the service name and developer page into the settings
// object.
void TWexCustomCloudinary::AfterConstruction() {
  TCloudImageToURL::AfterConstruction();
  App()->Service = "Cloudinary";
  App()->DevURL = kCloudinaryDevURL;
}

std::uint32_t TWexCustomCloudinary::GetVersionNr() const {
  return MakeLong(MakeWord(1, 0), MakeWord(0, 1));
}

// The base uses this to make its settings object; the static_cast in App() depends on it always
// producing a TCloudinaryCloudApp.
std::unique_ptr<TCloudApp> TWexCustomCloudinary::CreateCloudApp() {
  return std::make_unique<TCloudinaryCloudApp>();
}

TCloudinaryCloudApp* TWexCustomCloudinary::App() const noexcept {
  // CreateCloudApp made it.
  return static_cast<TCloudinaryCloudApp*>(TCloudImageToURL::App());
}

void TWexCustomCloudinary::SetApp(const TCloudApp* Value) {
  TCloudImageToURL::SetApp(Value);
}

// An empty name returns at once and sends nothing. With CloudName "demo", the path becomes
// "/v1_1/demo/image/upload" on APIHost.
std::string TWexCustomCloudinary::UploadImage(const std::string& AFileName) {
  if (AFileName.empty()) return std::string();
  TRpcUpload upload;
  upload.Url = "https://" + APIHost + "/v1_1/" + URLEncode(App()->CloudName) + "/image/upload";
  upload.Command = hcPostMultiPart;
  upload.FileName = AFileName;
  // The preset field is added before the file part, and the part's file name is the name without
  // its folder (for example "C:\pics\cat.png" gives "cat.png").
  upload.Form.Field("upload_preset", App()->PresetUpload)
      .FileHeader(
          FormDataPartHeader("file", ExtractFileName(AFileName), "application/octet-stream"));
  // The client applies the same error rule. The reply is tested again here so that a rejected
  // reply answers empty text rather than a lookup.
  const TRpcReply reply = TRpcClient(*this, IsCloudinaryError).Upload(std::move(upload));
  if (IsCloudinaryError(reply)) return std::string();
  return GetJSONText(reply.Object(), "url");
}

}  // namespace nephora::cloudinary
