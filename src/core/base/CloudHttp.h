#pragma once
// Request headers of the core's HTTP routines. The routines themselves (HttpsGet,
// HttpsDelete, GetJSONObject, ...) are members of TCloudBase, declared in CloudBase.h.

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace nephora {

class TStream;
class TMemoryStream;

/// One request header.
struct TCoreCloudHeader {
  std::string header;  // the name
  std::string value;
};

/// Request headers in the order they are sent.
using TCoreCloudHeaders = std::vector<TCoreCloudHeader>;

/// Appends the pair as the last entry; an entry of the same name stays.
void AddHeader(TCoreCloudHeaders& Headers, std::string_view Name, std::string_view Value);

/// The total time an API call may take (120 s unless changed; 0: no limit): the requests of
/// the core that are not file transfers (the text GETs, GetJSONObject, HttpsDelete, the write
/// routines with a text reply, the request layer's calls) fail as timed out past it, as a
/// sign-in's exchange does past its own deadline. So do the parts of a file transfer that are
/// calls: opening a download up to its reply's headers, the exchange of a POST whose reply
/// goes to a stream or file, and the reply of an upload or streamed body once the body went
/// out. The body of a file transfer has none: the HTTP client's low-speed rule ends one that
/// trickles. Any thread.
void SetApiCallDeadline(std::chrono::milliseconds Deadline);
std::chrono::milliseconds ApiCallDeadline();

/// Whether the core's text POST (HttpsPost) reads the reply body of Status: 200, 201 and 400
/// to 403. A service whose callers rely on that rule asks it of an RPC reply, which keeps
/// every body.
bool PostReadsReplyBody(int Status) noexcept;

}  // namespace nephora
