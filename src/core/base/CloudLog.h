#pragma once
// Credential masking for log lines and error texts (exception messages, error fields). A
// component masks a text with TCloudBase::MaskedText (by value, then by name); its log is
// TCloudBase::Log (CloudBase.h).

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nephora {
class TCloudBase;
}  // namespace nephora

namespace nephora::internal {

/// Text with the value of every credential parameter replaced by "***": in name=value pairs
/// (query strings, form bodies) the text after "=" up to the next "&", blank, quote or line
/// end, the name read with its percent escapes resolved ("access%5Ftoken"); in JSON pairs the
/// string value after the quoted name and its colon, and when that value is an object or an
/// array, the strings directly in it ({"token":{"value":"..."}}); in header lines
/// ("Authorization: ...", a credential name, "X-" and one) the rest of the line. Names are
/// compared without regard to ASCII case, "_" and "-" ("idToken" is "id_token") and must
/// match whole ("pageToken" is no "token").
std::string MaskCredentials(std::string_view Text);

/// Text with each of Secrets replaced by "***" wherever it stands, in the forms a reply may
/// echo it in. Text and secrets are compared as read with their escapes resolved: percent
/// escapes (hex digits in either case), JSON escapes ("\u003c" too, a surrogate pair as one
/// character), XML and HTML character references ("&amp;", "&#43;", "&#x2B;", "&auml;"),
/// layer upon layer in any order: an escape that stands in an escape of an earlier layer
/// ("%252F", "\u00252F", "&amp;lt;") and one whose own syntax a later layer escaped
/// ("%26amp%3B", "%5C%2F", "%25%32%46", "%5CuD83D%5CuDE00") read alike, and so do a secret's
/// own escapes; blanks and "+" (a form-encoded blank) do not count. A secret that ends in what
/// could open an escape ("&amp", "\", "%4") is found whole where the text after it does not
/// complete that escape, and without that end (when four bytes or more are left) where it
/// does. A non-ASCII secret is found in Latin-1 too ("p%E4ss"). Base64 (standard or URL-safe,
/// with or without padding) is found alone, inside a longer base64 text at any alignment
/// ("user:token"), and for each of Pairs as base64 of "first:second" (a Basic credential).
/// Line breaks and the blanks around them do not count either: a secret cut over lines is
/// masked on each line it stands on, also when the cut falls inside an escape or a UTF-8
/// character. A line that ends with the first 8 or more bytes of such a form (as read), or
/// starts with its last 8 or more, is masked there too: a piece of a secret whose rest is
/// elsewhere. Values shorter than four bytes are left to the names. Text need not be valid
/// UTF-8. The cost grows linearly with the text, whatever the lengths of the secrets.
/// With Keep, only the first Keep bytes are answered (and read, with what a secret standing
/// across the cut needs).
std::string MaskSecretValues(std::string_view Text, const std::vector<std::string>& Secrets,
                             const std::vector<std::pair<std::string, std::string>>& Pairs = {},
                             std::size_t Keep = std::string_view::npos);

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
