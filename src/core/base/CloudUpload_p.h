#pragma once
// The multipart framing and the send of the core's uploads (CloudUpload.cpp), shared by
// TCloudBase::HttpsPut and the request layer's UploadRpc; not part of the public API.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/base/CloudHttp.h"
#include "core/base/CloudUpload.h"

namespace nephora {

class TCloudBase;
class TStream;
class THttpRequest;

namespace internal {

/// The boundary line the framing texts of HttpsPut's custom data are written with.
inline constexpr std::string_view kMultipartBoundary = "AaB03x";

/// A boundary for one request that no one can guess: Base followed by 24 random hex digits.
std::string NewMultipartBoundary(std::string_view Base = kMultipartBoundary);

/// The framing texts of one multipart upload.
struct TMultipartFrame {
  std::string Boundary;
  std::string ContentType;  // "multipart/form-data; boundary=..." or "multipart/related; ..."
  std::string Opening;      // "--<boundary>" CR LF, or CR LF alone for related custom data
  std::string CustomData;   // the parts before the file, with the request's boundary lines
  std::string Closing;      // CR LF "--<boundary>--" CR LF
};

/// The frame of HttpsPut's custom data for Command (one of the three multipart commands),
/// with a new boundary that the custom data does not hold: the caller's boundary lines
/// ("--AaB03x" alone on a line) move to it; the rest of the text stays as written.
TMultipartFrame FrameMultipart(THTTPCommand Command, std::string_view CustomData);
/// The frame of a form for Command, with a new boundary of the form's base that none of its
/// texts holds; the parts stay as written.
TMultipartFrame FrameMultipart(THTTPCommand Command, const TMultipartForm& Form);

/// The verb of a file (Stream false) or stream upload of Command.
const char* UploadVerb(THTTPCommand Command, bool Stream);

/// What an upload's send brought back.
struct TUploadOutcome {
  int Status = 0;    // 0 when no status came
  std::string Body;  // the reply's bytes
  /// 0 when the reply was read to its end; otherwise the first error of the request (it
  /// could not be made, the body or the reply broke off, or the reply was too long).
  std::uint32_t Failure = 0;
};

/// One upload of Body (from its position, its remaining bytes) over the transfer engine,
/// framed by Frame for the multipart commands. Pause: the file upload's pause before the
/// request ends. Once the body went out, the rest is an API call (ApiCallDeadline); the
/// reply is held within the component's MaxReplyBytes. OnReply runs with the request once
/// the reply has been read. Raises nothing for a transport failure: the caller decides.
TUploadOutcome SendUpload(TCloudBase& c, const std::string& Url, THTTPCommand Command,
                          bool StreamForm, const TCoreCloudHeaders& CustomHeaders,
                          const TMultipartFrame* Frame, TStream& Body,
                          const std::string& ProgressName, bool Pause,
                          void (*OnReply)(THttpRequest&, void*) = nullptr, void* Context = nullptr);

}  // namespace internal

}  // namespace nephora
