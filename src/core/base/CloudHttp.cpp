// The read requests of TCloudBase: the six HttpsGet forms, HttpsGetBytes, GetJSONObject and
// HttpsDelete, over the HTTP client stand-in (platform/net/Http.h).

#include "core/base/CloudHttp.h"

#include <memory>

#include "core/base/CloudBase.h"
#include "core/base/CloudLog.h"
#include "core/base/CloudTransfer_p.h"
#include "platform/net/Http.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/Streams.h"
#include "platform/objects/SysUtils.h"
#include "platform/system/Environment.h"
#include "platform/system/Files.h"

namespace nephora {

namespace {

// Read sizes of the routines: 1023 bytes for the text GET, 1025 for the others.
constexpr std::size_t kTextPiece = 1023;
// The stream GET with headers also reads in kTextPiece pieces; the memory-stream, file, bytes and
// DELETE reads use kPiece.
constexpr std::size_t kPiece = 1025;

// An HTTP token (RFC 9110): the characters a header name may hold.
bool IsToken(std::string_view s) {
  // An empty name is refused; e.g. "X-Request-Id" passes while "X Request" fails at the blank.
  if (s.empty()) return false;
  for (unsigned char c : s) {
    // Bytes of 128 and above match none of the ranges or the punctuation list, so a non-ASCII name
    // is refused.
    const bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                    (c != 0 && std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) !=
                                   std::string_view::npos);
    if (!ok) return false;
  }
  return true;
}

// A header value may hold visible characters, blanks and tabs: any other control character
// (CR and LF would split the header) is refused before anything is sent.
bool HasControlCharacter(std::string_view s) {
  // Bytes of 128 and above pass, so UTF-8 text in a value is accepted; tab is the one control byte
  // let through.
  for (unsigned char c : s)
    if ((c < 32 && c != '\t') || c == 127) return true;
  return false;
}

}  // namespace

// Neither name nor value is checked here; GenerateHeader refuses bad ones when the header text is
// built.
void AddHeader(TCoreCloudHeaders& Headers, std::string_view Name, std::string_view Value) {
  Headers.push_back(TCoreCloudHeader{std::string(Name), std::string(Value)});
}

using internal::TCloudTransfer;

// Trailing bytes up to 32 and full stops are dropped from the text HttpErrorMessage gives, e.g.
// "The operation timed out.\r\n" becomes "The operation timed out"; a message made only of such
// bytes gives empty text.
std::string TCloudBase::HttpError(std::uint32_t ErrorCode) {
  std::string text = HttpErrorMessage(ErrorCode);
  while (!text.empty() && (static_cast<unsigned char>(text.back()) <= 32 || text.back() == '.'))
    text.pop_back();
  return text;
}

// Each entry becomes one "Name: value\r\n" line in list order, so the result ends in CR LF unless
// the list is empty; the first bad entry raises before any text is returned.
std::string TCloudBase::GenerateHeader(const TCoreCloudHeaders& Headers) {
  std::string text;
  for (const TCoreCloudHeader& h : Headers) {
    if (!IsToken(h.header)) throw EArgumentException("Invalid HTTP header name");
    if (HasControlCharacter(h.value))
      throw EArgumentException("Invalid value of the HTTP header \"" + h.header + "\"");
    text += h.header + ": " + h.value + "\r\n";
  }
  return text;
}

std::string TCloudBase::HttpsGet(const std::string& Url) {
  return HttpsGet(Url, TCoreCloudHeaders());
}

std::string TCloudBase::HttpsGet(const std::string& Url, const TCoreCloudHeaders& Headers) {
  // The limit lives to the end of the function, so opening, reading and logging all count against
  // the API call deadline.
  const THttpCallLimit limit = TCloudTransfer::ApiCall();
  auto request = TCloudTransfer::OpenUrl(*this, Url, Headers);
  std::string result;
  internal::TTextSink sink(result);
  const internal::TReadProgress progress{Url, TCloudTransfer::ContentLength(*request)};
  TCloudTransfer::ReadWhole(*this, *request, kTextPiece, sink, &progress,
                            TCloudTransfer::MemoryLimit(*this));
  LogBody("HTTPS GET RESULT:", result);
  return result;
}

std::int64_t TCloudBase::HttpsGet(const std::string& Url, TStream& Stream,
                                  const TCoreCloudHeaders& Headers) {
  // Unlike the text form, this one sets up neither an ApiCall limit nor a memory limit around the
  // read.
  auto request = TCloudTransfer::OpenUrl(*this, Url, Headers);
  internal::TStreamSink sink(Stream);
  const internal::TReadProgress progress{Url, TCloudTransfer::ContentLength(*request)};
  TCloudTransfer::ReadWhole(*this, *request, kTextPiece, sink, &progress);
  const std::int64_t size = Stream.Size();
  Log("HTTPS GET RESULT:" + IntToStr(size));
  return size;
}

std::string TCloudBase::HttpsGet(const std::string& Url, TMemoryStream& Stream, std::int64_t Size) {
  auto request = TCloudTransfer::OpenUrl(*this, Url, TCoreCloudHeaders());
  internal::TStreamSink sink(Stream);
  // A Size of 0 means not given: the progress total then comes from the reply's content length.
  const internal::TReadProgress progress{
      Url, Size != 0 ? Size : TCloudTransfer::ContentLength(*request)};
  // The stream is memory: the reply counts against the component's limit.
  TCloudTransfer::ReadWhole(*this, *request, kPiece, sink, &progress,
                            TCloudTransfer::MemoryLimit(*this));
  // The position is saved and put back around the logging so the caller finds the stream where the
  // read left it.
  if (LogLevel == llDetail) {
    const std::int64_t position = Stream.Position();
    Log("HTTPS GET RESULT:", Stream);
    Stream.SetPosition(position);
  }
  // The reply is only in Stream; the returned text is always empty.
  return std::string();
}

std::string TCloudBase::HttpsGet(const std::string& Url, const std::string& FileName,
                                 std::int64_t Size) {
  return HttpsGet(Url, TCoreCloudHeaders(), FileName, Size);
}

std::string TCloudBase::HttpsGet(const std::string& Url, const TCoreCloudHeaders& Headers,
                                 const std::string& FileName, std::int64_t Size) {
  auto request = TCloudTransfer::OpenUrl(*this, Url, Headers);
  // Passes true whatever the status, where HttpsGetFile passes it only for 2xx; this form always
  // returns empty text.
  TCloudTransfer::ReplyToFile(*this, *request, kPiece, FileName, Url, Size, true);
  return std::string();
}

int TCloudBase::HttpsGetFile(const std::string& Url, const TCoreCloudHeaders& Headers,
                             const std::string& FileName, std::int64_t Size) {
  auto request = TCloudTransfer::OpenUrl(*this, Url, Headers);
  // The status is taken before the body; a status outside 200 to 299 passes false to ReplyToFile.
  const int status = TCloudTransfer::Status(*request);
  TCloudTransfer::ReplyToFile(*this, *request, kPiece, FileName, Url, Size,
                              status >= 200 && status < 300);
  return status;
}

int TCloudBase::HttpsGetBytes(const std::string& Url, const TCoreCloudHeaders& Headers,
                              std::string& Bytes) {
  auto request = TCloudTransfer::OpenUrl(*this, Url, Headers);
  const int status = TCloudTransfer::Status(*request);
  std::string reply;
  // The body is read whatever the status, but moved into Bytes only for 2xx; otherwise Bytes keeps
  // what it held.
  TCloudTransfer::ReadWhole(*this, *request, kPiece, reply);
  Log("HTTPS GET RESULT:" + IntToStr(static_cast<std::int64_t>(reply.size())));
  if (status >= 200 && status < 300) Bytes = std::move(reply);
  return status;
}

std::unique_ptr<TJSONObject> TCloudBase::GetJSONObject(const std::string& URL) {
  TMemoryStream stream;
  {
    // The block ends the limit after the download, so decoding and parsing are not timed.
    const THttpCallLimit limit = TCloudTransfer::ApiCall();
    HttpsGet(URL, stream, 0);
  }
  std::string_view bytes(stream.Memory(), static_cast<std::size_t>(stream.Size()));
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  // Bad UTF-8 is sanitized and every tab, CR and LF removed before parsing; text that does not
  // parse gives null.
  std::unique_ptr<TJSONValue> value = ParseJSONValue(FixupJSON(SanitizeUTF8(bytes)));
  if (!value) return nullptr;
  value->As<TJSONObject>();  // raises for an array, a number, ...
  // As only checks the type here; the release hands the object to the caller as a TJSONObject.
  return std::unique_ptr<TJSONObject>(static_cast<TJSONObject*>(value.release()));
}

int TCloudBase::HttpsDelete(const std::string& ServerName, const std::string& Resource,
                            const TCoreCloudHeaders& Headers, std::string& Response) {
  // The DELETE goes without a body.
  return HttpsDelete(ServerName, Resource, Headers, std::string(), Response);
}

int TCloudBase::HttpsDelete(const std::string& ServerName, const std::string& Resource,
                            const TCoreCloudHeaders& Headers, const std::string& PostData,
                            std::string& Response) {
  // Headers are checked before the limit starts and before connecting, so a bad header raises with
  // nothing sent.
  const std::string headerText = GenerateHeader(Headers);
  const THttpCallLimit limit = TCloudTransfer::ApiCall();
  Log("HTTPS DELETE: " + ServerName + Resource);
  // Port 443 is used even when UseSSL is off, which only leaves out hfSecure.
  auto frame = TCloudTransfer::Open(*this, ServerName, 443, "DELETE", Resource, "HTTP/1.1",
                                    UseSSL ? hfSecure : 0u);
  // Cleared first so a failed send leaves Response empty.
  Response.clear();
  if (const std::uint32_t error = frame.Request->Send(headerText, PostData)) {
    // The send error code is kept in FLastRequestError before raising.
    FLastRequestError = error;
    throw Exception(internal::HttpStepError("HttpSendRequest", error));
  }
  const int status = TCloudTransfer::Status(*frame.Request);
  Log("HTTPS DELETE RES:" + IntToStr(status));
  // The whole reply, not only what arrived first.
  TCloudTransfer::ReadWhole(*this, *frame.Request, kPiece, Response);
  if (LogLevel == llDetail) LogBody("HTTPS DELETE RESULT:", Response);
  return status;
}

}  // namespace nephora
