#pragma once
// Upload commands of the core's file and stream uploads (TCloudBase::HttpsPut, CloudBase.h)
// and the pause before a file upload ends.

#include <chrono>
#include <string>
#include <string_view>

namespace nephora {

/// What an upload sends: the verb, the headers the core adds and the framing of the body.
/// The write requests take it only to choose "PATCH" (hcPatch) or "POST".
enum THTTPCommand {
  hcPost,
  hcPut,
  hcPostMultiPart,
  hcPostMultiPartRelated,
  hcPutMultiPart,
  hcPutNoHeader,
  hcPutData,
  hcPatch
};

/// Text as a quoted parameter value of a multipart part header (a name or file name in
/// Content-Disposition): in double quotes, with a backslash before each double quote and
/// backslash, control characters (CR and LF among them) dropped and invalid UTF-8 as
/// U+FFFD, so that the text can neither end the quoted string nor start a header line.
std::string MultipartQuoted(std::string_view Text);

/// Waits before a file upload ends its request (200 ms). Process-wide; a test may replace it
/// once at start-up so that it does not wait, nullptr skips the pause.
using TUploadPauseProc = void (*)(std::chrono::milliseconds);
extern TUploadPauseProc UploadPauseHook;

/// The part header of a file in a multipart/form-data body, for the customdata of an upload:
/// "Content-Disposition: form-data; name="Name"; filename="FileName"", "Content-Type:
/// ContentType" (a constant of the caller's), each ended by CR LF, and the empty line; the
/// names as MultipartQuoted gives them.
std::string FormDataPartHeader(std::string_view Name, std::string_view FileName,
                               std::string_view ContentType);

}  // namespace nephora
