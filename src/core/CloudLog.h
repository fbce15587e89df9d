#pragma once
// Credential masking for log lines and for texts (exception messages) that carry an address.
// The component's log itself is TCloudBase::Log (CloudBase.h).

#include <string>
#include <string_view>
#include <vector>

namespace nephora {
class TCloudBase;
}  // namespace nephora

namespace nephora::internal {

/// Text with the value of every credential parameter replaced by "***": in name=value pairs
/// (query strings, form bodies) the text after "=" up to the next "&", blank, quote or line
/// end; in JSON pairs the string value after the quoted name and its colon; in header lines
/// ("Authorization: ...", a credential name, "X-" and one) the rest of the line. Names are
/// compared without regard to ASCII case, "_" and "-" ("idToken" is "id_token") and must
/// match whole ("pageToken" is no "token").
std::string MaskCredentials(std::string_view Text);

/// Text with every occurrence of each of Secrets (as it is, percent- or form-encoded, or
/// escaped for JSON) replaced by "***"; values shorter than four bytes are left to the names.
std::string MaskSecretValues(std::string_view Text, const std::vector<std::string>& Secrets);

/// The log of a component masks by value the application's key and secret and every token
/// it holds. A service that holds another secret (a password, a key or token of its own)
/// names it here once, as a member of Component that is read whenever a line is written,
/// until the component is destroyed.
void AddLogSecret(const TCloudBase& Component, const std::string& Secret);
/// Drops what AddLogSecret named for Component (its destructor does this).
void ForgetLogSecrets(const TCloudBase& Component);
/// Appends the current values of what AddLogSecret named for Component.
void AppendLogSecrets(const TCloudBase& Component, std::vector<std::string>& Secrets);

/// Whether Name is one of the masked parameter names.
bool IsCredentialName(std::string_view Name);

}  // namespace nephora::internal
