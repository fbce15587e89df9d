#pragma once
// Credential masking for log lines and for texts (exception messages) that carry an address.
// The component's log itself is TCloudBase::Log (CloudBase.h).

#include <string>
#include <string_view>

namespace nephora::internal {

/// Text with the value of every credential parameter replaced by "***": in name=value pairs
/// (query strings, form bodies) the text after "=" up to the next "&", blank, quote or line
/// end; in JSON pairs the string value after the quoted name and its colon. Names are
/// compared without regard to ASCII case and must match whole ("pageToken" is no "token").
std::string MaskCredentials(std::string_view Text);

/// Whether Name is one of the masked parameter names.
bool IsCredentialName(std::string_view Name);

}  // namespace nephora::internal
