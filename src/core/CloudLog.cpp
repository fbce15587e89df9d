#include "core/CloudLog.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

#include "core/CloudBase.h"
#include "platform/Files.h"
#include "platform/Streams.h"
#include "platform/SysUtils.h"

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
};

constexpr std::string_view kMask = "***";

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

}  // namespace

bool IsCredentialName(std::string_view Name) {
  for (std::string_view n : kCredentialNames)
    if (SameText(n, Name)) return true;
  return false;
}

std::string MaskCredentials(std::string_view Text) {
  return MaskNameValuePairs(MaskJsonPairs(Text));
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
    const std::string line =
        DateTimeToIso(Now()) + ':' + internal::MaskCredentials(SanitizeUTF8(Text)) + "\r\n";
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
