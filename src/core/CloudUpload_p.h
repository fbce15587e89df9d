#pragma once
// The multipart framing of the core's uploads (CloudUpload.cpp); not part of the public API.

#include <functional>
#include <string>
#include <string_view>

#include "core/CloudUpload.h"

namespace nephora {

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
