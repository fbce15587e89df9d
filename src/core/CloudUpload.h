#pragma once
// Upload commands of the core's file and stream uploads (TCloudBase::HttpsPut, CloudBase.h),
// the pause before a file upload ends, and the multipart framing they use.

#include <chrono>
#include <functional>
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

/// Waits before a file upload ends its request (200 ms). Process-wide; a test may replace it
/// once at start-up so that it does not wait, nullptr skips the pause.
using TUploadPauseProc = void (*)(std::chrono::milliseconds);
extern TUploadPauseProc UploadPauseHook;

namespace internal {

/// The boundary multipart bodies use unless their content contains it.
inline constexpr std::string_view kMultipartBoundary = "AaB03x";

/// The framing texts of one multipart upload.
struct TMultipartFrame {
  std::string Boundary;
  std::string ContentType;  // "multipart/form-data; boundary=..." or "multipart/related; ..."
  std::string Opening;      // "--<boundary>" CR LF, or CR LF alone for a related body
  std::string CustomData;   // the caller's part headers, its boundary lines set to Boundary
  std::string Closing;      // CR LF "--<boundary>--" CR LF
};

/// Frames CustomData and a body for Command (one of the three multipart commands). The
/// boundary is "AaB03x" unless the body (BodyContains answers for it) or the text of
/// CustomData outside its own boundary lines contains it; then a random one is taken that
/// neither contains, and the caller's boundary lines ("--AaB03x" at the start of a line) are
/// rewritten to it.
TMultipartFrame FrameMultipart(THTTPCommand Command, std::string_view CustomData,
                               const std::function<bool(std::string_view)>& BodyContains);

}  // namespace internal

}  // namespace nephora
