#pragma once
// Request headers of the core's HTTP routines. The routines themselves (HttpsGet,
// HttpsDelete, GetJSONObject, ...) are members of TCloudBase, declared in CloudBase.h.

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

}  // namespace nephora
