/*
 * Implements the Imgur logic component. Construction fills in the service settings and a loopback
 * callback address. Rpc builds an API client on APIHost's "/3/" base that carries the access
 * token. UploadImage posts a file through it and reads the link from the reply's "data" object.
 */
#include "social/imgur/CloudCustomImgur.h"

#include <utility>

#include "core/base/CloudJSON.h"
#include "core/base/CloudUpload.h"
#include "core/rpc/CloudRpc.h"
#include "platform/system/Files.h"

namespace nephora::imgur {

namespace {

constexpr const char* kImgurDevURL = "https://api.imgur.com/";

}  // namespace

bool IsImgurError(const TRpcReply& Reply) {
  // Reply.Object() is null for a reply that is no JSON object, and then the member lookup finds
  // nothing, so such a reply counts as an error.
  return GetJSONObjectMember(Reply.Object(), "data") == nullptr;
}

TWexCustomImgur::TWexCustomImgur(TComponent* AOwner) : TCloudImageToURL(AOwner) {}

TWexCustomImgur::~TWexCustomImgur() = default;

void TWexCustomImgur::AfterConstruction() {
  TCloudImageToURL::AfterConstruction();
  App()->Service = "Imgur";
  App()->DevURL = kImgurDevURL;
  App()->SetCallBackURL("http://127.0.0.1");
}

std::uint32_t TWexCustomImgur::GetVersionNr() const {
  return MakeLong(MakeWord(0, 0), MakeWord(0, 1));
}

TRpcClient TWexCustomImgur::Rpc() {
  TRpcClient client(*this, IsImgurError);
  client.Base("https://" + APIHost + "/3/").Bearer(FToken_Access);
  return client;
}

std::string TWexCustomImgur::UploadImage(const std::string& AFileName) {
  // Nothing is sent for an empty name, and the answer is empty text.
  if (AFileName.empty()) return std::string();
  TRpcUpload upload;
  upload.Url = "image";
  upload.Command = hcPostMultiPart;
  upload.FileName = AFileName;
  upload.Form.FileHeader(
      FormDataPartHeader("image", ExtractFileName(AFileName), "application/octet-stream"));
  const TRpcReply reply = Rpc().Upload(std::move(upload));
  // A refusal answers the same empty text as an empty name, so the caller cannot tell the two
  // apart.
  if (IsImgurError(reply)) return std::string();
  return GetJSONText(GetJSONObjectMember(reply.Object(), "data"), "link");
}

}  // namespace nephora::imgur
