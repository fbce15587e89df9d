#pragma once
// Helpers of the HTTP client stand-in that its tests reach; not part of the public API.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net/Http.h"

namespace nephora {
class THttpRequest;
}

namespace nephora::internal {

/// Lets Request accept a server certificate from an unknown authority, with a failed
/// revocation check, for another host name or outside its dates; every other fault of the
/// chain still fails. For the WebDAV client's IgnoreCertificateError opt-in only; every other
/// request is verified in full.
void SkipCertificateChecks(THttpRequest& Request);

/// One request header: its name as given and the line handed to libcurl.
struct THttpHeaderLine {
  std::string Name;
  std::string Line;
};

/// True when Text is a non-empty HTTP token (RFC 9110 tchar).
bool IsHttpToken(std::string_view Text) noexcept;

/// Splits a header text into lines (CR LF or LF; empty lines skipped). False, with Out
/// untouched, when a line has no colon, its name is not a token or its value holds a control
/// character other than a tab. A value that is empty or blank is kept as an empty header
/// (libcurl would otherwise read "Name:" as "do not send Name").
bool ParseHeaderText(std::string_view Text, std::vector<THttpHeaderLine>& Out);

/// The system error number for a libcurl result, given the first fault OpenSSL found in the
/// server's certificate chain (X509_V_OK when none) and whether the server asked for a
/// client certificate.
std::uint32_t MapCurlResult(int CurlCode, long ChainError, bool ClientCertAsked) noexcept;

/// True for "localhost", 127.0.0.0/8 and ::1 (with or without brackets).
bool IsLoopbackHost(std::string_view Host) noexcept;

/// The handler of the loopback-only test mode (SetHttpLoopbackOnly); empty outside it.
THttpRefusedHandler LoopbackOnlyHandler();

}  // namespace nephora::internal
