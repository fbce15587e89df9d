#pragma once
// The synchronous HTTP client of the WebDAV family: header lines as a string list, the URL
// splitting the CalDAV and CardDAV components use, and one request per DoRequest call.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "platform/objects/Classes.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/StringList.h"

namespace nephora {
class THttpSession;
class TStream;
}  // namespace nephora

namespace nephora::webdav {

/// A reply whose status says the request failed: "HTTP Error <status>", followed by the
/// precondition element a server named ("HTTP Error 412 (no-uid-conflict)") when a write's
/// 207 Multi-Status reply carried the failure.
class EWebDavHttpError : public Exception {
 public:
  EWebDavHttpError(int AStatusCode, std::string APrecondition, std::string AMessage)
      : Exception(std::move(AMessage)),
        FStatusCode(AStatusCode),
        FPrecondition(std::move(APrecondition)) {}
  int StatusCode() const noexcept { return FStatusCode; }
  /// The local name of the element in the reply's "error" element; empty when none.
  const std::string& Precondition() const noexcept { return FPrecondition; }

 private:
  int FStatusCode;
  std::string FPrecondition;
};

/// A conditional write (If-Match or If-None-Match) that the server refused with 412: the
/// resource changed on the server since it was read, or a new one already exists there.
/// Nothing was written.
class EWebDavConflict : public EWebDavHttpError {
 public:
  using EWebDavHttpError::EWebDavHttpError;
};

/// Request or reply header lines ("Name: value"), in insertion order; a header set again
/// keeps its place. Names compare without regard to case.
class THeaderDictionary : public TStringList {
 public:
  std::string ClassName() const override { return "THeaderDictionary"; }

  /// The text between a line's name and its value.
  std::string FNameValueSeparator = ":";

  /// Every line, each ended by CR LF.
  std::string HeaderText() const { return Text(); }

  /// Index of the first line whose text before its first ":" equals Name (any case, nothing
  /// trimmed); -1 when none does.
  int FindNamePos(const std::string& Name) const;
  /// The value of the first line named Name, without the blanks and tabs after the colon;
  /// empty when there is no such line.
  std::string GetValue(const std::string& Name) const;
  /// Replaces the line named Name by "Name: Value" (appends it when there is none); a Value
  /// that is empty after trimming deletes the line instead.
  void SetValue(const std::string& Name, const std::string& Value);
  /// The text of line Index before its first ":" (empty when it has none).
  std::string GetName(int Index) const;
  /// Renames line Index, keeping everything after its first ":" (the old value's leading
  /// blank included); a line without ":" or with that very name stays as it is.
  void SetName(int Index, const std::string& Value);

  std::string Values(const std::string& Name) const { return GetValue(Name); }
  void SetValues(const std::string& Name, const std::string& Value) { SetValue(Name, Value); }
  std::string Names(int Index) const { return GetName(Index); }
  void SetNames(int Index, const std::string& Value) { SetName(Index, Value); }
};

/// The HTTP client of a WebDAV component, which owns it (made without an owner) and reaches
/// it only through its own DoRequest. Each request carries Basic credentials, speaks
/// HTTP/1.0 on a connection of its own and blocks the calling thread until the reply is read
/// or Timeout passes without data. Not thread-safe: one request at a time.
class TProxyHttp : public TComponent {
 public:
  explicit TProxyHttp(TComponent* AOwner);
  ~TProxyHttp() override;

  std::string ClassName() const override { return "TProxyHttp"; }

  /// Receive time-out in milliseconds: no data for that long ends a request (12002).
  std::uint32_t Timeout = 10000;
  /// Total deadline of one DoRequest in milliseconds, redirects included: a request still
  /// running when it passes ends with 12002 however steadily data arrives. 0 means none.
  std::uint32_t TotalTimeout = 120000;
  /// Credentials of every request, sent as "Authorization: Basic ..." whether or not the
  /// server asks.
  std::string Username;
  std::string Password;
  /// When true, a server certificate from an unknown authority, with an unchecked revocation,
  /// for another host name or outside its dates is accepted. False after creation.
  bool IgnoreCertificateError = false;

  /// "Content-Type" and "Accept-Charset" of the next requests (not sent when empty); they
  /// are not reset after a request.
  std::string ContentType;
  std::string CharSet;

  // The last reply received.
  std::string ResponseContentEncoding;
  std::string ResponseContentType;     // the Content-Type value before its first ";"
  std::string ResponseContentCharset;  // the rest after that ";", its leading blank kept
  std::string ResponseRawHeader;       // status line and header lines, each ended by CR LF

  /// Header lines of the next request; emptied after every request.
  THeaderDictionary RequestHeaders;
  /// Header lines of the last reply, the status line first.
  THeaderDictionary ResponseHeaders;

  /// Sends one request: Method unchanged, Url absolute, the body read whole from the start
  /// of Source (none when nullptr). A 2xx reply's body replaces the content of
  /// ResponseContent (when given), inflated when it came gzip-coded. 301, 302, 307 and 308
  /// are followed with the same verb and body, 303 with GET and no body, at most 5 in a chain,
  /// never from https to http, and the credentials go only to the scheme, host and port of
  /// Url. Raises Exception on every failure (texts as the system client words them): a
  /// failed status as EWebDavHttpError, a 412 to a request carrying If-Match or
  /// If-None-Match as EWebDavConflict, and a 207 reply to a write (PUT, DELETE, MKCOL, MOVE,
  /// COPY, LOCK) that names a status outside 2xx as the EWebDavHttpError of that status.
  void DoRequest(const std::string& Method, const std::string& Url, TStream* Source,
                 TStream* ResponseContent);

  /// The text before the first "://"; empty when there is none.
  static std::string GetProtocol(const std::string& Url);
  /// The host part (after "://", up to the first "/"), without ":port" when WithoutPort.
  static std::string GetServerAddress(const std::string& Url, bool WithoutPort);
  /// The text after the host part's first ":" (at most 255 characters); empty without "://".
  static std::string GetPort(const std::string& Url);
  /// From the first "/" after the host to the end (empty when none); without "://" the
  /// whole text.
  static std::string GetPath(const std::string& Url);

  /// The system client's text for an error number, without trailing blanks and ".".
  static std::string HttpError(std::uint32_t Code);

 protected:
  /// Fills the reply fields from ResponseHeaders.
  void ProcessResponseHeader();

 private:
  std::unique_ptr<THttpSession> FHSession;
};

}  // namespace nephora::webdav
