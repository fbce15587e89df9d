#pragma once
// Shared steps of the core's write requests (HttpsPost, HttpsPatch, HttpsPut, HttpsUpdate,
// HttpPost, DoRequest; CloudHttpWrite.cpp) and uploads (HttpsPut of a file or stream;
// CloudUpload.cpp). The routines themselves are members of TCloudBase, declared in CloudBase.h.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/CloudHttp.h"

namespace nephora {

class TCloudBase;
class THttpRequest;

namespace internal {

/// "<Step> Error <Code> Description <text of Code>", the text the request frame raises.
std::string HttpStepError(const char* Step, std::uint32_t Code);

/// Raw reply headers (lines ending in CR LF, an empty line last) as one entry per line:
/// the name before the first colon and the rest after it, blank included; a line without a
/// colon (the status line) has an empty name and the line as value; the empty last line an
/// entry with both empty.
TCoreCloudHeaders SplitRawHeaders(std::string_view Raw);

/// Reads the rest of Request's reply body into Body in pieces of Piece bytes (the whole
/// body: zero bytes included). Answers 0, or the error number that cut it short.
std::uint32_t ReadReplyBody(THttpRequest& Request, std::size_t Piece, std::string& Body);

/// The write routines' and the uploads' steps that need the component's protected state;
/// friends of TCloudBase, defined in CloudHttpWrite.cpp and CloudUpload.cpp.
struct TCloudHttpWrite;
struct TCloudUpload;

}  // namespace internal

}  // namespace nephora
