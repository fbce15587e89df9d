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
/// backslash, line breaks (CR, LF) dropped and invalid UTF-8 as U+FFFD.
std::string MultipartQuoted(std::string_view Text);

/// Waits before a file upload ends its request (200 ms). Process-wide; a test may replace it
/// once at start-up so that it does not wait, nullptr skips the pause.
using TUploadPauseProc = void (*)(std::chrono::milliseconds);
extern TUploadPauseProc UploadPauseHook;

}  // namespace nephora
