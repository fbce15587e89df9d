// The read requests of TCloudBase: the six HttpsGet forms, GetJSONObject and HttpsDelete,
// over the HTTP client stand-in (platform/Http.h).

#include "core/CloudHttp.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <vector>

#include "core/CloudBase.h"
#include "core/CloudLog.h"
#include "platform/Environment.h"
#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "platform/Http.h"
#include "platform/Streams.h"
#include "platform/SysUtils.h"

namespace nephora {

namespace {

// Read sizes of the routines: 1023 bytes for the text GET, 1025 for the others.
constexpr std::size_t kTextPiece = 1023;
constexpr std::size_t kPiece = 1025;

// Builds the exception text of a failed step from the step's name, the code, and HttpError's
// description of that code.
std::string StepError(const char* step, std::uint32_t code) {
  return std::string(step) + " Error " + IntToStr(code) + " Description " +
         TCloudBase::HttpError(code);
}

// An HTTP token (RFC 9110): the characters a header name may hold.
bool IsToken(std::string_view s) {
  // An empty name is not a token, so an entry with an empty header makes GenerateHeader raise.
  if (s.empty()) return false;
  for (unsigned char c : s) {
    const bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                    (c != 0 && std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) !=
                                   std::string_view::npos);
    if (!ok) return false;
  }
  return true;
}

bool HasLineBreakOrNul(std::string_view s) {
  // The explicit length 3 keeps the NUL in the set. A view built from the literal alone would stop
  // at the NUL, and only CR and LF would be searched.
  return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// The reply's Content-Length (0 when absent or not a number).
std::int64_t ContentLength(const THttpRequest& request) {
  std::int64_t length = 0;
  // A missing header, text that is not a number, and a negative value all give 0, which ReadReply
  // then reports as the total.
  if (!TryStrToInt64(request.HeaderValue("Content-Length"), length) || length < 0) return 0;
  return length;
}

// A new file beside Target that the download goes to until it is complete; created with the
// usual permissions (0666 less the umask), never over an existing file.
class TPartFile {
 public:
  explicit TPartFile(const std::string& Target) : FTarget(Target) {
    // Up to 100 names are tried. An existing name (EEXIST) leads to a new random suffix, and any
    // other failure ends the loop at once. O_EXCL makes open fail rather than reuse an existing
    // path. For example, target "a.bin" gives "a.bin.part-" plus 12 hex digits.
    for (int attempt = 0; attempt < 100 && FFd < 0; ++attempt) {
      FName = Target + ".part-" + ToHex(RandomBytes(6));
      FFd = ::open(FName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (FFd < 0 && errno != EEXIST) break;
    }
    if (FFd < 0) {
      // errno is copied before the message is built, since building it can change errno.
      const int err = errno;
      throw EFCreateError("Cannot create file \"" + Target + "\". " + SysErrorMessage(err));
    }
  }
  ~TPartFile() {
    // An exception during the download leaves no part file behind: the destructor closes the
    // descriptor and unlinks the file unless Keep renamed it.
    if (FFd >= 0) ::close(FFd);
    if (!FKept) ::unlink(FName.c_str());
  }
  TPartFile(const TPartFile&) = delete;
  TPartFile& operator=(const TPartFile&) = delete;

  void Write(const char* data, std::size_t size) {
    while (size > 0) {
      const ssize_t n = ::write(FFd, data, size);
      // A write interrupted by a signal is retried. A short write advances data and size, so the
      // rest goes out in the next round.
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) Fail("Cannot write file");
      data += n;
      size -= static_cast<std::size_t>(n);
    }
  }

  // Closes the file and puts it in the target's place.
  void Keep() {
    // The descriptor is cleared before close so that the destructor never closes it a second time.
    // If close or rename throws, FKept stays false and the part file is unlinked.
    const int fd = FFd;
    FFd = -1;
    if (::close(fd) != 0) Fail("Cannot write file");
    // rename replaces an existing target in one step, so the target holds either the old content
    // or the complete download.
    if (::rename(FName.c_str(), FTarget.c_str()) != 0) Fail("Cannot write file");
    FKept = true;
  }

 private:
  static std::string ToHex(const std::string& bytes) {
    std::string s;
    // Two hex digits per byte, so 6 random bytes give a 12-character suffix.
    for (unsigned char c : bytes) s += IntToHex(static_cast<unsigned>(c), 2);
    return s;
  }

  [[noreturn]] void Fail(const char* what) {
    const int err = errno;
    throw EInOutError(std::string(what) + " \"" + FTarget + "\". " + SysErrorMessage(err), err);
  }

  std::string FTarget;
  std::string FName;
  int FFd = -1;
  bool FKept = false;
};

}  // namespace

void AddHeader(TCoreCloudHeaders& Headers, std::string_view Name, std::string_view Value) {
  // Names and values are not checked here; GenerateHeader checks them when the request is built.
  Headers.push_back(TCoreCloudHeader{std::string(Name), std::string(Value)});
}

// The request routines' shared steps. A friend of TCloudBase, so that they can log, fire the
// progress events and record the outcome of a request.
struct internal::TCloudHttp {
  // Opens Url with the address opener; raises "Cannot open URL <masked address>".
  static std::unique_ptr<THttpRequest> OpenUrl(TCloudBase& c, const std::string& Url,
                                               const TCoreCloudHeaders& Headers) {
    // The header text is built first, so an invalid name or value raises before anything is logged
    // or opened.
    const std::string headerText = TCloudBase::GenerateHeader(Headers);
    c.Log("HTTPS GET: " + Url);
    // The error is cleared for this request. Only a failed open or a failed read sets it again.
    c.FLastRequestError = 0;
    THttpSession session(c.Agent);
    std::uint32_t error = 0;
    auto request = THttpRequest::OpenUrl(session, Url, headerText,
                                         hfNoCacheWrite | hfHyperlink | hfPragmaNoCache, error);
    if (!request) {
      c.FLastRequestError = error;
      // The message carries the address after MaskCredentials, not Url itself.
      throw Exception("Cannot open URL " + internal::MaskCredentials(Url));
    }
    return request;
  }

  // Reads the reply in pieces of Piece bytes, handing each to Sink; after every read,
  // the last empty one included, the running total goes to DoDownloadProgress. A failed
  // read ends the loop and is recorded.
  template <class Sink>
  static void ReadReply(TCloudBase& c, THttpRequest& request, std::size_t piece,
                        const std::string& progressName, std::int64_t size, Sink sink) {
    // A Size from the caller wins over Content-Length. Example: Size 0 and Content-Length 3000,
    // read in pieces of 1025, report 1025, 2050 and 3000, then 3000 again for the empty read.
    const std::int64_t total = size != 0 ? size : ContentLength(request);
    std::vector<char> buffer(piece);
    std::int64_t position = 0;
    for (;;) {
      std::size_t n = 0;
      if (const std::uint32_t error = request.Read(buffer.data(), buffer.size(), n)) {
        // No exception is raised here. What the sink already received stays, and the error is
        // visible only in FLastRequestError and FLastError.
        RecordFailure(c, error);
        return;
      }
      if (n > 0) {
        sink(buffer.data(), n);
        position += static_cast<std::int64_t>(n);
      }
      c.DoDownloadProgress(progressName, position, total);
      // A read of zero bytes marks the end of the reply.
      if (n == 0) return;
    }
  }

  static void RecordFailure(TCloudBase& c, std::uint32_t error) {
    c.FLastRequestError = error;
    c.FLastError = static_cast<std::int32_t>(error);
  }

  static std::string GetText(TCloudBase& c, const std::string& Url,
                             const TCoreCloudHeaders& Headers) {
    auto request = OpenUrl(c, Url, Headers);
    std::string result;
    ReadReply(c, *request, kTextPiece, Url, 0,
              [&](const char* data, std::size_t n) { result.append(data, n); });
    // After a failed read, the partial text is logged and answered; the error stays in the
    // component.
    c.LogBody("HTTPS GET RESULT:", result);
    return result;
  }

  static void GetFile(TCloudBase& c, const std::string& Url, const TCoreCloudHeaders& Headers,
                      const std::string& FileName, std::int64_t Size) {
    auto request = OpenUrl(c, Url, Headers);
    // complete records, after the part file's block has closed, whether the target now holds the
    // download. Only then is the target read for the log.
    bool complete = false;
    {
      // The part file lives in this block, so its destructor has run before the target is opened
      // below.
      TPartFile part(FileName);
      ReadReply(c, *request, kPiece, Url, Size,
                [&](const char* data, std::size_t n) { part.Write(data, n); });
      // Only a reply read to its end replaces FileName. After a failed read, the part file is
      // removed and an existing target is left untouched.
      if (c.FLastRequestError == 0) {
        part.Keep();
        complete = true;
      }
    }
    if (complete && c.CheckLog()) {
      TFileStream file(FileName, fmOpenRead);
      c.Log("HTTPS GET RESULT:", file);
    }
  }

  static int Delete(TCloudBase& c, const std::string& ServerName, const std::string& Resource,
                    const TCoreCloudHeaders& Headers, const std::string& PostData,
                    std::string& Response) {
    const std::string host = RemovePortNumber(ServerName);
    std::int32_t port = ExtractPortNumber(ServerName);
    // A port of 0 from ExtractPortNumber becomes 443. The chosen port is also stored in FPort.
    if (port == 0) port = 443;
    c.FPort = port;
    const std::string headerText = TCloudBase::GenerateHeader(Headers);
    c.Log("HTTPS DELETE: " + ServerName + Resource);
    Response.clear();
    c.FLastRequestError = 0;

    THttpSession session(c.Agent);
    THttpConnection connection(session, host, port);
    std::uint32_t error = 0;
    auto request = THttpRequest::Open(connection, "DELETE", Resource, "HTTP/1.1",
                                      c.UseSSL ? hfSecure : 0u, error);
    // A failed open raises without setting FLastRequestError, unlike a failed send.
    if (!request) throw Exception(StepError("HttpOpenRequest", error));
    if ((error = request->Send(headerText, PostData)) != 0) {
      c.FLastRequestError = error;
      throw Exception(StepError("HttpSendRequest", error));
    }
    const int status = request->StatusCode();
    // A status of 0 means no status could be read; it raises as a missing header.
    if (status == 0) throw Exception(StepError("HttpQueryInfo", hecHeaderNotFound));
    c.Log("HTTPS DELETE RES:" + IntToStr(status));

    // The whole reply, not only what arrived first.
    char buffer[kPiece];
    // A failure on the first read raises. A failure on a later read keeps the partial Response,
    // records the error, and still returns the status.
    for (bool first = true;; first = false) {
      std::size_t n = 0;
      error = request->Read(buffer, sizeof buffer, n);
      if (error != 0 && first) {
        c.FLastRequestError = error;
        throw Exception(StepError("InternetQueryDataAvailable", error));
      }
      if (error != 0) {
        RecordFailure(c, error);
        break;
      }
      if (n == 0) break;
      Response.append(buffer, n);
    }
    // The body is logged only at llDetail; the status comes back even when a later read failed.
    if (c.LogLevel == llDetail) c.LogBody("HTTPS DELETE RESULT:", Response);
    return status;
  }
};

std::string TCloudBase::HttpError(std::uint32_t ErrorCode) {
  std::string text = HttpErrorMessage(ErrorCode);
  // Trailing control characters, spaces and dots are cut. For example, a text ending in ".\r\n"
  // loses all three characters, so the description fits inside StepError's sentence.
  while (!text.empty() && (static_cast<unsigned char>(text.back()) <= 32 || text.back() == '.'))
    text.pop_back();
  return text;
}

std::string TCloudBase::GenerateHeader(const TCoreCloudHeaders& Headers) {
  std::string text;
  for (const TCoreCloudHeader& h : Headers) {
    // Each name must be a token, and each value must be free of CR, LF and NUL, so no entry can
    // add a further header line. The first bad entry raises, and nothing is sent.
    if (!IsToken(h.header)) throw EArgumentException("Invalid HTTP header name");
    if (HasLineBreakOrNul(h.value))
      throw EArgumentException("Invalid value of the HTTP header \"" + h.header + "\"");
    // Each entry ends in CR LF; HttpsPut trims the last one.
    text += h.header + ": " + h.value + "\r\n";
  }
  return text;
}

std::string TCloudBase::HttpsGet(const std::string& Url) {
  return HttpsGet(Url, TCoreCloudHeaders());
}

std::string TCloudBase::HttpsGet(const std::string& Url, const TCoreCloudHeaders& Headers) {
  return internal::TCloudHttp::GetText(*this, Url, Headers);
}

std::int64_t TCloudBase::HttpsGet(const std::string& Url, TStream& Stream,
                                  const TCoreCloudHeaders& Headers) {
  auto request = internal::TCloudHttp::OpenUrl(*this, Url, Headers);
  // Pieces are written at Stream's current position. The answer is the stream's whole size, which
  // includes any bytes it held before.
  internal::TCloudHttp::ReadReply(*this, *request, kTextPiece, Url, 0,
                                  [&](const char* data, std::size_t n) {
                                    Stream.WriteBuffer(data, static_cast<std::int64_t>(n));
                                  });
  const std::int64_t size = Stream.Size();
  Log("HTTPS GET RESULT:" + IntToStr(size));
  return size;
}

std::string TCloudBase::HttpsGet(const std::string& Url, TMemoryStream& Stream, std::int64_t Size) {
  auto request = internal::TCloudHttp::OpenUrl(*this, Url, TCoreCloudHeaders());
  internal::TCloudHttp::ReadReply(*this, *request, kPiece, Url, Size,
                                  [&](const char* data, std::size_t n) {
                                    Stream.WriteBuffer(data, static_cast<std::int64_t>(n));
                                  });
  // The position is saved and restored around the log, so the caller reads on from where the
  // download left it.
  if (LogLevel == llDetail) {
    const std::int64_t position = Stream.Position();
    Log("HTTPS GET RESULT:", Stream);
    Stream.SetPosition(position);
  }
  // Always empty: the outcome is found in FLastRequestError and FLastError.
  return std::string();
}

std::string TCloudBase::HttpsGet(const std::string& Url, const std::string& FileName,
                                 std::int64_t Size) {
  internal::TCloudHttp::GetFile(*this, Url, TCoreCloudHeaders(), FileName, Size);
  return std::string();
}

std::string TCloudBase::HttpsGet(const std::string& Url, const TCoreCloudHeaders& Headers,
                                 const std::string& FileName, std::int64_t Size) {
  internal::TCloudHttp::GetFile(*this, Url, Headers, FileName, Size);
  return std::string();
}

std::unique_ptr<TJSONObject> TCloudBase::GetJSONObject(const std::string& URL) {
  TMemoryStream stream;
  // No size hint is passed, so the progress total comes from Content-Length.
  HttpsGet(URL, stream, 0);
  std::string_view bytes(stream.Memory(), static_cast<std::size_t>(stream.Size()));
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  // A leading three-byte marker is skipped, invalid UTF-8 is sanitized, and the text goes through
  // FixupJSON before parsing.
  std::unique_ptr<TJSONValue> value = ParseJSONValue(FixupJSON(SanitizeUTF8(bytes)));
  // A parse that yields no value answers nullptr.
  if (!value) return nullptr;
  value->As<TJSONObject>();  // raises for an array, a number, ...
  // Ownership leaves value only after As has passed, so a value of the wrong kind is freed as the
  // exception unwinds.
  return std::unique_ptr<TJSONObject>(static_cast<TJSONObject*>(value.release()));
}

int TCloudBase::HttpsDelete(const std::string& ServerName, const std::string& Resource,
                            const TCoreCloudHeaders& Headers, std::string& Response) {
  // The DELETE is sent with an empty body.
  return HttpsDelete(ServerName, Resource, Headers, std::string(), Response);
}

int TCloudBase::HttpsDelete(const std::string& ServerName, const std::string& Resource,
                            const TCoreCloudHeaders& Headers, const std::string& PostData,
                            std::string& Response) {
  return internal::TCloudHttp::Delete(*this, ServerName, Resource, Headers, PostData, Response);
}

}  // namespace nephora
