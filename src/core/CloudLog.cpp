#include "core/CloudLog.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "core/CloudBase.h"
#include "platform/objects/Streams.h"
#include "platform/objects/SysUtils.h"
#include "platform/system/Files.h"

namespace nephora {

namespace internal {

namespace {

// Every name under which the library's services send or receive a credential.
constexpr std::string_view kCredentialNames[] = {
    "access_token",
    "oauth2_access_token",
    "refresh_token",
    "id_token",
    "token",
    "code",
    "client_secret",
    "client_assertion",
    "oauth_token",
    "oauth_token_secret",
    "oauth_verifier",
    "oauth_signature",
    "key",
    "access_key",
    "secret_key",
    "api_key",
    "apikey",
    "api_secret",
    "api_sig",
    "secret",
    "auth",
    "auth_token",
    "authentication_token",
    "password",
    "passwd",
    "session_key",
    "ckSession",
    "ckAPIToken",
    "ckWebAuthToken",
    "prYvtoken",
};

// Header lines whose value is a credential, besides the names above.
constexpr std::string_view kCredentialHeaders[] = {
    "Authorization",
    "Proxy-Authorization",
    "Cookie",
    "Set-Cookie",
};

constexpr std::string_view kMask = "***";

// A value held shorter than this is not masked by value: it would blot out ordinary words
// of the log (the names still mask it).
constexpr std::size_t kShortestMaskedValue = 4;

// Name without "_", "-" and letter case: "idToken", "id-token" and "ID_TOKEN" are one.
std::string FoldName(std::string_view Name) {
  std::string out;
  out.reserve(Name.size());
  for (const char c : Name)
    if (c != '_' && c != '-') out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  return out;
}

bool IsNameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-' || c == '.';
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Index of the quote that closes the JSON string opened at `open`; npos when unterminated.
std::size_t JsonStringEnd(std::string_view text, std::size_t open) {
  for (std::size_t k = open + 1; k < text.size(); ++k) {
    if (text[k] == '\\')
      ++k;
    else if (text[k] == '"')
      return k;
  }
  return std::string_view::npos;
}

std::size_t SkipBlanks(std::string_view text, std::size_t pos) {
  while (pos < text.size() && IsBlank(text[pos])) ++pos;
  return pos;
}

// "name" : "value" pairs.
std::string MaskJsonPairs(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '"') {
      out += text[i++];
      continue;
    }
    const std::size_t nameEnd = JsonStringEnd(text, i);
    if (nameEnd == std::string_view::npos) {
      out.append(text.substr(i));
      break;
    }
    const std::string_view name = text.substr(i + 1, nameEnd - i - 1);
    out.append(text.substr(i, nameEnd - i + 1));
    i = nameEnd + 1;
    if (!IsCredentialName(name)) continue;
    std::size_t j = SkipBlanks(text, i);
    if (j >= text.size() || text[j] != ':') continue;
    j = SkipBlanks(text, j + 1);
    if (j >= text.size() || text[j] != '"') continue;
    const std::size_t valueEnd = JsonStringEnd(text, j);
    out.append(text.substr(i, j + 1 - i));
    out.append(kMask);
    if (valueEnd == std::string_view::npos) return out;  // a cut-off value is masked to the end
    out += '"';
    i = valueEnd + 1;
  }
  return out;
}

// name=value pairs of query strings and form bodies.
std::string MaskNameValuePairs(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t copied = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '=') continue;
    std::size_t start = i;
    while (start > 0 && IsNameChar(text[start - 1])) --start;
    if (!IsCredentialName(text.substr(start, i - start))) continue;
    out.append(text.substr(copied, i + 1 - copied));
    std::size_t end = i + 1;
    if (end < text.size() && (text[end] == '"' || text[end] == '\'')) {
      // A quoted value: mask what stands between the quotes.
      const char quote = text[end];
      out += quote;
      out.append(kMask);
      const std::size_t close = text.find(quote, end + 1);
      if (close == std::string_view::npos) return out;
      end = close;
    } else {
      while (end < text.size() && text[end] != '&' && text[end] != '"' && text[end] != '\'' &&
             !IsBlank(text[end]))
        ++end;
      out.append(kMask);
    }
    copied = end;
    i = end - 1;
  }
  out.append(text.substr(copied));
  return out;
}

bool IsCredentialHeader(std::string_view Name) {
  for (std::string_view n : kCredentialHeaders)
    if (SameText(n, Name)) return true;
  // "X-Auth-Token", "X-Api-Key": a credential name behind the custom-header prefix.
  if (Name.size() > 2 && (Name[0] == 'X' || Name[0] == 'x') && Name[1] == '-')
    Name.remove_prefix(2);
  return IsCredentialName(Name);
}

// "Name: value" header lines: the value up to the line's end.
std::string MaskHeaderLines(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t lineEnd = std::min(text.find_first_of("\r\n", i), text.size());
    std::string_view line = text.substr(i, lineEnd - i);
    std::size_t name = 0;
    while (name < line.size() && (line[name] == ' ' || line[name] == '\t')) ++name;
    std::size_t colon = name;
    while (colon < line.size() && IsNameChar(line[colon])) ++colon;
    if (colon > name && colon < line.size() && line[colon] == ':' &&
        IsCredentialHeader(line.substr(name, colon - name))) {
      const std::size_t value = SkipBlanks(line, colon + 1);
      out.append(line.substr(0, value));
      out.append(kMask);
    } else {
      out.append(line);
    }
    const std::size_t next = std::min(text.find_first_not_of("\r\n", lineEnd), text.size());
    out.append(text.substr(lineEnd, next - lineEnd));
    i = next;
  }
  return out;
}

// The forms in which Value may stand in a logged text: as it is, percent- or form-encoded
// (a query or form body), escaped in a JSON string.
std::vector<std::string> SecretForms(const std::string& Value) {
  const std::string json = TCloudBase::JSONEscape(Value);
  std::string slashed;  // some writers escape "/" too
  for (const char c : json) slashed += c == '/' ? std::string("\\/") : std::string(1, c);
  std::vector<std::string> forms = {Value,      URLEncode(Value), URLEncodeTilde(Value),
                                    HTTPEncode(Value), json,     slashed};
  std::sort(forms.begin(), forms.end());
  forms.erase(std::unique(forms.begin(), forms.end()), forms.end());
  return forms;
}

}  // namespace

bool IsCredentialName(std::string_view Name) {
  const std::string folded = FoldName(Name);
  for (std::string_view n : kCredentialNames)
    if (FoldName(n) == folded) return true;
  return false;
}

std::string MaskCredentials(std::string_view Text) {
  return MaskHeaderLines(MaskNameValuePairs(MaskJsonPairs(Text)));
}

std::string MaskSecretValues(std::string_view Text, const std::vector<std::string>& Secrets) {
  std::vector<std::string> forms;
  for (const std::string& secret : Secrets)
    if (secret.size() >= kShortestMaskedValue)
      for (std::string& form : SecretForms(secret)) forms.push_back(std::move(form));
  // Longest first, so that a secret holding a shorter one is masked whole.
  std::sort(forms.begin(), forms.end(),
            [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  std::string out(Text);
  for (const std::string& form : forms) {
    for (std::size_t at = out.find(form); at != std::string::npos;
         at = out.find(form, at + kMask.size()))
      out.replace(at, form.size(), kMask);
  }
  return out;
}

namespace {

// The secrets services hold beyond the application's and the tokens, by component.
std::mutex gSecretsLock;
std::unordered_multimap<const TCloudBase*, const std::string*>& SecretRegistry() {
  static std::unordered_multimap<const TCloudBase*, const std::string*> registry;
  return registry;
}

}  // namespace

void AddLogSecret(const TCloudBase& Component, const std::string& Secret) {
  std::lock_guard lock(gSecretsLock);
  SecretRegistry().emplace(&Component, &Secret);
}

void ForgetLogSecrets(const TCloudBase& Component) {
  std::lock_guard lock(gSecretsLock);
  SecretRegistry().erase(&Component);
}

void AppendLogSecrets(const TCloudBase& Component, std::vector<std::string>& Secrets) {
  std::lock_guard lock(gSecretsLock);
  const auto [from, to] = SecretRegistry().equal_range(&Component);
  for (auto it = from; it != to; ++it) Secrets.push_back(*it->second);
}

}  // namespace internal

namespace {

constexpr std::string_view kWithheld = "<not logged>";

// Lines from several components (and threads) sharing one file stay whole.
std::mutex gLogLock;

std::string LogFilePath(const std::string& name) {
  if (name.find_first_of("\\/:") != std::string::npos) {
    // A "\" between folders is this platform's "/".
    std::string path = name;
    for (char& c : path)
      if (c == '\\') c = '/';
    return path;
  }
  const std::string folder = GetDocumentsFolder();
  return folder.empty() ? name : IncludeTrailingPathDelimiter(folder) + name;
}

}  // namespace

bool TCloudBase::CheckLog() const {
  return Logging && !LogFileName.empty();
}

void TCloudBase::Log(const std::string& Text) {
  if (!CheckLog()) return;
  WriteLogLine(Text);
}

void TCloudBase::Log(const std::string& Text, TStream& Stream) {
  try {
    if (!CheckLog()) {
      Stream.Seek(0, soEnd);
      return;
    }
    if (FWithheldLogBodies > 0) {
      Stream.Seek(0, soEnd);
      WriteLogLine(Text + std::string(kWithheld));
      return;
    }
    Stream.SetPosition(0);
    const std::string content = ReadAll(Stream);
    Stream.Seek(0, soEnd);
    WriteLogLine(Text + content);
  } catch (...) {
    // Logging never stops a request.
  }
}

void TCloudBase::LogBody(const std::string& Prefix, std::string_view Body) {
  if (!CheckLog()) return;
  WriteLogLine(FWithheldLogBodies > 0 ? Prefix + std::string(kWithheld)
                                      : Prefix + std::string(Body));
}

void TCloudBase::WriteLogLine(const std::string& Text) {
  try {
    std::vector<std::string> secrets;
    secrets = {FApp->Key(),         FApp->Secret(),        FToken_Access,  FToken_Auth,
               FToken_Auth_Secret,  FToken_Access_Secret,  FToken_Refresh, FOAuth_Verifier};
    internal::AppendLogSecrets(*this, secrets);
    const std::string line =
        DateTimeToIso(Now()) + ':' +
        internal::MaskSecretValues(internal::MaskCredentials(SanitizeUTF8(Text)), secrets) +
        "\r\n";
    const std::string path = LogFilePath(LogFileName);
    std::lock_guard lock(gLogLock);
    // Appending with one write per line keeps lines whole even across processes.
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return;
    WriteAll(fd, line);
    ::close(fd);
  } catch (...) {
    // A line that cannot be written is dropped.
  }
}

}  // namespace nephora
