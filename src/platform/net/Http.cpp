/*
 * Carries HTTP and HTTPS requests over libcurl's multi interface on the caller's own thread, and
 * maps libcurl and OpenSSL faults onto the hec error codes and their messages. Process-wide
 * settings (time-outs, connect-to mappings, CA file, loopback-only handler) sit behind one mutex
 * and are copied into a request's Impl when an attempt starts. THttpRequest::Open or OpenUrl
 * builds the Impl; Send, or SendBegin followed by Write and EndRequest, starts the transfer and
 * waits for the final reply headers; Read then hands out the buffered body. Each wait runs through
 * Impl::Drive, which pumps libcurl, checks the thread's THttpCallLimit chain and applies the idle
 * and low-speed time-outs, while libcurl's callbacks fill the Impl's header block, body buffer and
 * pause flags.
 */
#include "platform/net/Http.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <deque>
#include <iterator>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/net/HttpInternal_p.h"
#include "platform/objects/SysUtils.h"

namespace nephora {

namespace {

using Clock = std::chrono::steady_clock;

// Received bytes kept before libcurl is asked to pause the reply.
constexpr std::size_t kMaxBuffered = 1 << 20;
// OpenUrl follows at most this many Location answers itself; a redirect on the reply after the
// fifth hop fails with hecRedirectFailure.
constexpr int kMaxRedirects = 5;
// Body bytes a streamed send collects before it hands them on, so that small writes still
// travel in large packets.
constexpr std::size_t kSendBatch = 64 * 1024;
// Size of libcurl's receive buffer.
constexpr long kReceiveBuffer = 128 * 1024;
// The longest a wait for the network lasts before the call limits (a cancel flag set on
// another thread) are looked at again.
constexpr long long kPollSliceMs = 40;

// One code and its English text; HttpErrorMessage searches the table linearly.
struct TErrorText {
  std::uint32_t Code;
  const char* Text;
};

constexpr TErrorText kErrorTexts[] = {
    {hecOutOfHandles, "No more handles could be generated at this time"},
    {hecTimeout, "The operation timed out"},
    {hecInternalError, "An internal error occurred"},
    {hecInvalidUrl, "The URL is invalid"},
    {hecUnrecognizedScheme, "The URL does not use a recognized protocol"},
    {hecNameNotResolved, "The server name or address could not be resolved"},
    {hecLoginFailure, "The login attempt failed"},
    {hecInvalidOperation, "The requested operation is invalid"},
    {hecOperationCancelled, "The operation was cancelled"},
    {hecIncorrectHandleState,
     "The requested operation cannot be carried out because the handle supplied is not in the "
     "correct state"},
    {hecCannotConnect, "A connection with the server could not be established"},
    {hecConnectionAborted, "The connection with the server was terminated abnormally"},
    {hecConnectionReset, "The connection with the server was reset"},
    {hecCertDateInvalid, "The date in the certificate is invalid or has expired"},
    {hecCertCNInvalid, "The host name in the certificate is invalid or does not match"},
    {hecClientAuthCertNeeded, "The server is requesting client authentication"},
    {hecInvalidCA, "The certificate authority is invalid or incorrect"},
    {hecHeaderNotFound, "The requested header could not be located"},
    {hecInvalidServerResponse, "The server response could not be parsed"},
    {hecInvalidHeader, "The supplied header is invalid"},
    {hecRedirectFailure,
     "The redirection failed because either the scheme changed or all attempts made to "
     "redirect failed"},
    {hecSecurityChannelError, "An error occurred in the secure channel support"},
    {hecInvalidCert, "The certificate is invalid"},
    {hecCertRevoked, "The certificate has been revoked"},
    {hecDecodingFailed, "The content of the reply could not be decoded"},
};

// Process-wide settings, copied into each request when it starts.
struct TGlobalSettings {
  // Guards every other field; each setter and getter below takes it, and StartTransfer copies what
  // it needs while holding it.
  std::mutex Lock;
  THttpTimeouts Timeouts;
  // Keyed by the lower-cased host and the port, so that it matches what SplitUrl produces; the
  // value is the address and port to connect to instead.
  std::map<std::pair<std::string, int>, std::pair<std::string, int>> ConnectTo;
  std::string CAFile;
  // When set, requests run loopback-only: StartTransfer and OnOpenSocket refuse other hosts and
  // pass the refused name or address to it.
  THttpRefusedHandler Refused;
};

// A function-local static, built on first use; C++ makes that first construction thread-safe.
TGlobalSettings& Global() {
  static TGlobalSettings settings;
  return settings;
}

// curl_global_init runs once per process; StartTransfer calls this before it creates any handle,
// including the probe handle TTrustStores makes.
void InitCurl() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// One ex-data slot on SSL_CTX, allocated once, where OnSslContext stores the Impl so that
// OnClientCert and OnVerify can find their request.
int SslExIndex() {
  static const int index = SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
  return index;
}

// Certificate stores, one per CA file, read once and shared by the connections that trust that
// file: OpenSSL takes milliseconds to read even a short PEM file (far more for the system's
// bundle), which every connection would otherwise pay again. A file that changed on disk is
// read afresh. The store holds what libcurl itself would load: the file (the system's bundle
// when none is set) and the system's certificate folder, with libcurl's verification flags.
class TTrustStores {
 public:
  // The store for File ("": libcurl's default bundle), with a reference for the caller;
  // nullptr when it cannot be read (libcurl then loads the file and reports the fault itself).
  X509_STORE* Get(const std::string& File) {
    // The lock also covers reading a file from disk, so requests that need a store wait for one
    // another here.
    std::lock_guard lock(FLock);
    InitDefaults();
    // An empty File means the default bundle that InitDefaults read from libcurl; when libcurl has
    // none, path stays empty and nullptr is returned.
    const std::string& path = File.empty() ? FDefaultFile : File;
    struct stat info {};
    // A file that cannot be stat'ed leaves the cache untouched and gives nullptr, so libcurl reads
    // the file itself and reports the fault.
    if (path.empty() || ::stat(path.c_str(), &info) != 0) return nullptr;
    auto found = std::find_if(FEntries.begin(), FEntries.end(),
                              [&](const TEntry& e) { return e.File == path; });
    // The cached store belongs to an older state of the file; it is dropped and read again below.
    if (found != FEntries.end() && !found->SameFile(info)) {
      X509_STORE_free(found->Store);
      FEntries.erase(found);
      found = FEntries.end();
    }
    if (found == FEntries.end()) {
      X509_STORE* store = Load(path);
      if (store == nullptr) return nullptr;
      // At most kKept stores stay cached; FEntries is in load order, so the one loaded first is
      // dropped first, and a lookup does not move an entry.
      if (FEntries.size() >= kKept) {
        X509_STORE_free(FEntries.front().Store);
        FEntries.erase(FEntries.begin());
      }
      FEntries.push_back({path, info, store});
      found = std::prev(FEntries.end());
    }
    // The cache keeps its own reference; this extra one belongs to the caller, which releases it
    // with X509_STORE_free in StopTransfer.
    X509_STORE_up_ref(found->Store);
    return found->Store;
  }

 private:
  static constexpr std::size_t kKept = 8;

  struct TEntry {
    std::string File;
    struct stat Info;
    X509_STORE* Store;

    // Device, inode, size and modification time to the nanosecond must all match; any difference
    // counts as a changed file.
    bool SameFile(const struct stat& Now) const {
      return Now.st_dev == Info.st_dev && Now.st_ino == Info.st_ino &&
             Now.st_size == Info.st_size && Now.st_mtim.tv_sec == Info.st_mtim.tv_sec &&
             Now.st_mtim.tv_nsec == Info.st_mtim.tv_nsec;
    }
  };

  // Asks a throwaway easy handle for libcurl's built-in CA bundle and folder, once per process;
  // either one stays empty when libcurl reports none.
  void InitDefaults() {
    if (FDefaultsRead) return;
    FDefaultsRead = true;
    if (CURL* probe = curl_easy_init()) {
      char* file = nullptr;
      char* folder = nullptr;
      if (curl_easy_getinfo(probe, CURLINFO_CAINFO, &file) == CURLE_OK && file != nullptr)
        FDefaultFile = file;
      if (curl_easy_getinfo(probe, CURLINFO_CAPATH, &folder) == CURLE_OK && folder != nullptr)
        FDefaultFolder = folder;
      curl_easy_cleanup(probe);
    }
  }

  X509_STORE* Load(const std::string& File) const {
    X509_STORE* store = X509_STORE_new();
    if (store == nullptr) return nullptr;
    // The file and, when there is one, the default folder must both load, otherwise nullptr sends
    // the connection back to libcurl's own loading.
    bool ok = X509_STORE_load_file(store, File.c_str()) == 1;
    if (ok && !FDefaultFolder.empty())
      ok = X509_STORE_load_path(store, FDefaultFolder.c_str()) == 1;
    if (!ok) {
      X509_STORE_free(store);
      return nullptr;
    }
    // TRUSTED_FIRST prefers a trusted certificate over one the server sent when building the
    // chain; PARTIAL_CHAIN lets a trusted intermediate end the chain.
    X509_STORE_set_flags(store, X509_V_FLAG_TRUSTED_FIRST | X509_V_FLAG_PARTIAL_CHAIN);
    return store;
  }

  std::mutex FLock;
  bool FDefaultsRead = false;
  std::string FDefaultFile;
  std::string FDefaultFolder;
  std::vector<TEntry> FEntries;
};

TTrustStores& TrustStores() {
  static TTrustStores* stores = new TTrustStores;  // never freed: requests may outlive statics
  return *stores;
}

// Case-insensitive prefix test, used to tell a Basic or Digest challenge apart.
bool StartsWithText(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && SameText(s.substr(0, prefix.size()), prefix);
}

// Spaces and tabs come off both ends, CR and LF off the end only, since lines in a header block
// still carry their line break.
std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() &&
         (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
    s.remove_suffix(1);
  return s;
}

// The value of the first header Name in a block of reply header lines (status line first).
bool FindHeader(std::string_view block, std::string_view name, std::string& value) {
  // The first line is the status line and is skipped. Example: block "HTTP/1.1 302
  // Found\r\nLocation: /a\r\n\r\n" and name "location": the second line splits at its colon, the
  // name matches without regard to case, and value becomes "/a" once the trailing CR is trimmed.
  std::size_t pos = block.find('\n');
  // Ends once no newline is left or the last newline closes the block; a line without a colon,
  // such as the blank one, is passed over.
  while (pos != std::string_view::npos && pos + 1 < block.size()) {
    const std::size_t start = pos + 1;
    std::size_t end = block.find('\n', start);
    std::string_view line = block.substr(start, end == std::string_view::npos ? end : end - start);
    const std::size_t colon = line.find(':');
    if (colon != std::string_view::npos && SameText(TrimBlanks(line.substr(0, colon)), name)) {
      value = std::string(TrimBlanks(line.substr(colon + 1)));
      return true;
    }
    pos = end;
  }
  return false;
}

// Case-insensitive match on the header name alone, the value ignored.
bool HasHeaderNamed(const std::vector<internal::THttpHeaderLine>& lines, std::string_view name) {
  return std::any_of(lines.begin(), lines.end(),
                     [&](const internal::THttpHeaderLine& l) { return SameText(l.Name, name); });
}

struct TUrlParts {
  std::string Scheme;
  std::string Host;
  int Port = 0;
};

// Scheme (lower case), host and port (the scheme's default when none is written) of an
// absolute URL.
std::uint32_t SplitUrl(const std::string& url, TUrlParts& parts) {
  CURLU* u = curl_url();
  if (u == nullptr) return hecInternalError;
  std::uint32_t error = 0;
  char* scheme = nullptr;
  char* host = nullptr;
  char* port = nullptr;
  if (curl_url_set(u, CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
    error = hecInvalidUrl;
  else if (curl_url_get(u, CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK)
    error = hecInvalidUrl;
  else if (!SameText(scheme, "http") && !SameText(scheme, "https"))
    error = hecUnrecognizedScheme;
  else if (curl_url_get(u, CURLUPART_HOST, &host, 0) != CURLUE_OK ||
           curl_url_get(u, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) != CURLUE_OK)
    error = hecInvalidUrl;
  if (error == 0) {
    parts.Scheme = LowerCase(scheme);
    parts.Host = LowerCase(host);
    parts.Port = StrToIntDef(port, 0);
  }
  curl_free(scheme);
  curl_free(host);
  curl_free(port);
  curl_url_cleanup(u);
  return error;
}

// Location resolved against the address that answered with it.
std::uint32_t ResolveLocation(const std::string& base, const std::string& location,
                              std::string& result) {
  CURLU* u = curl_url();
  if (u == nullptr) return hecInternalError;
  std::uint32_t error = 0;
  char* full = nullptr;
  if (curl_url_set(u, CURLUPART_URL, base.c_str(), 0) != CURLUE_OK ||
      curl_url_set(u, CURLUPART_URL, location.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK ||
      curl_url_get(u, CURLUPART_URL, &full, 0) != CURLUE_OK)
    error = hecRedirectFailure;
  else
    result = full;
  curl_free(full);
  curl_url_cleanup(u);
  return error;
}

// Chain faults that mean "issued by an authority this client does not know".
bool IsUnknownAuthorityFault(long error) {
  // MapCurlResult reports these as hecInvalidCA, and IsIgnorableCertFault lets them pass in lax
  // mode.
  switch (error) {
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
    case X509_V_ERR_CERT_UNTRUSTED:
      return true;
    default:
      return false;
  }
}

// The faults the WebDAV client's IgnoreCertificateError lets pass: an unknown certificate
// authority, a revocation list that cannot be checked, and dates (the host name is libcurl's
// own check, turned off separately).
bool IsIgnorableCertFault(int error) {
  // The unknown-authority faults, a revocation list that cannot be fetched or is out of its dates,
  // and a certificate outside its validity dates.
  if (IsUnknownAuthorityFault(error)) return true;
  switch (error) {
    case X509_V_ERR_UNABLE_TO_GET_CRL:
    case X509_V_ERR_CRL_NOT_YET_VALID:
    case X509_V_ERR_CRL_HAS_EXPIRED:
    case X509_V_ERR_CERT_NOT_YET_VALID:
    case X509_V_ERR_CERT_HAS_EXPIRED:
      return true;
    default:
      return false;
  }
}

// Only these statuses make OpenUrl look for a Location header; 300 and 304 end the redirect loop.
bool IsRedirectStatus(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

}  // namespace

namespace internal {

// Accepts only HTTP token characters: digits, ASCII letters and the listed symbols; an empty text
// is not a token.
bool IsHttpToken(std::string_view Text) noexcept {
  if (Text.empty()) return false;
  for (unsigned char c : Text) {
    const bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                    std::strchr("!#$%&'*+-.^_`|~", c) != nullptr;
    if (!ok || c == 0) return false;
  }
  return true;
}

// Lines are split at LF with a trailing CR dropped, and blank lines are skipped; a line without a
// colon, a name that is not a token, or a control character in the value fails the whole text.
bool ParseHeaderText(std::string_view Text, std::vector<THttpHeaderLine>& Out) {
  std::vector<THttpHeaderLine> lines;
  while (!Text.empty()) {
    const std::size_t nl = Text.find('\n');
    std::string_view line = Text.substr(0, nl);
    Text.remove_prefix(nl == std::string_view::npos ? Text.size() : nl + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return false;
    const std::string_view name = line.substr(0, colon);
    std::string_view value = line.substr(colon + 1);
    if (!IsHttpToken(name)) return false;
    // Tab is the only control character allowed in a value; CR, LF, NUL and DEL make the text
    // invalid.
    for (unsigned char c : value)
      if ((c < 32 && c != '\t') || c == 127) return false;
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
      value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
    THttpHeaderLine entry;
    entry.Name = std::string(name);
    // A header with an empty value is kept as "Name;", libcurl's form for sending an empty header,
    // since "Name:" alone would make libcurl remove that header; "X-Empty:   " becomes "X-Empty;".
    entry.Line = value.empty() ? entry.Name + ";" : std::string(line);
    lines.push_back(std::move(entry));
  }
  // Lines are collected locally first, so Out gains nothing when any line fails.
  Out.insert(Out.end(), std::make_move_iterator(lines.begin()),
             std::make_move_iterator(lines.end()));
  return true;
}

std::uint32_t MapCurlResult(int CurlCode, long ChainError, bool ClientCertAsked) noexcept {
  const auto code = static_cast<CURLcode>(CurlCode);
  // Once the server has asked for a client certificate (none is offered), a handshake or transfer
  // break is reported as that request rather than as a connection fault.
  if (ClientCertAsked && (code == CURLE_SSL_CONNECT_ERROR || code == CURLE_SEND_ERROR ||
                          code == CURLE_RECV_ERROR || code == CURLE_GOT_NOTHING))
    return hecClientAuthCertNeeded;
  switch (code) {
    case CURLE_OK:
      return 0;
    case CURLE_UNSUPPORTED_PROTOCOL:
      return hecUnrecognizedScheme;
    case CURLE_URL_MALFORMAT:
      return hecInvalidUrl;
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
      return hecNameNotResolved;
    case CURLE_COULDNT_CONNECT:
      return hecCannotConnect;
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_GOT_NOTHING:
      return hecInvalidServerResponse;
    case CURLE_PARTIAL_FILE:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_FAIL_REWIND:
    case CURLE_UPLOAD_FAILED:
      return hecConnectionAborted;
    case CURLE_OPERATION_TIMEDOUT:
      return hecTimeout;
    case CURLE_ABORTED_BY_CALLBACK:
      return hecOperationCancelled;
    case CURLE_TOO_MANY_REDIRECTS:
      return hecRedirectFailure;
    case CURLE_LOGIN_DENIED:
      return hecLoginFailure;
    case CURLE_BAD_CONTENT_ENCODING:
      return hecDecodingFailed;
    case CURLE_OUT_OF_MEMORY:
      return hecOutOfHandles;
    case CURLE_PEER_FAILED_VERIFICATION:
      // ChainError is the first chain fault OnVerify saw, which tells apart the certificate faults
      // libcurl reports under one code.
      if (IsUnknownAuthorityFault(ChainError)) return hecInvalidCA;
      switch (ChainError) {
        case X509_V_ERR_CERT_HAS_EXPIRED:
        case X509_V_ERR_CERT_NOT_YET_VALID:
          return hecCertDateInvalid;
        case X509_V_OK:  // the chain was fine: the host-name check failed
        case X509_V_ERR_HOSTNAME_MISMATCH:
        case X509_V_ERR_IP_ADDRESS_MISMATCH:
          return hecCertCNInvalid;
        case X509_V_ERR_INVALID_CA:
          return hecInvalidCA;
        case X509_V_ERR_CERT_REVOKED:
          return hecCertRevoked;
        default:
          return hecInvalidCert;
      }
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
      return hecSecurityChannelError;
    default:
      return hecInternalError;
  }
}

// True for "localhost" in any case, any 127.x.y.z address, and ::1, with or without square
// brackets; other names are not resolved and give false.
bool IsLoopbackHost(std::string_view Host) noexcept {
  if (SameText(Host, "localhost")) return true;
  if (Host.size() >= 2 && Host.front() == '[' && Host.back() == ']')
    Host = Host.substr(1, Host.size() - 2);
  char buf[64];
  // Text of 64 bytes or more is refused outright, since no IPv4 or IPv6 literal is that long; buf
  // needs room for the terminating NUL.
  if (Host.empty() || Host.size() >= sizeof buf) return false;
  std::memcpy(buf, Host.data(), Host.size());
  buf[Host.size()] = '\0';
  in_addr a4;
  if (inet_pton(AF_INET, buf, &a4) == 1) return (ntohl(a4.s_addr) >> 24) == 127;
  in6_addr a6;
  if (inet_pton(AF_INET6, buf, &a6) == 1) return IN6_IS_ADDR_LOOPBACK(&a6);
  return false;
}

}  // namespace internal

// A code missing from kErrorTexts, zero included, gives an empty text.
std::string HttpErrorMessage(std::uint32_t Code) {
  for (const TErrorText& e : kErrorTexts)
    if (e.Code == Code) return e.Text;
  return std::string();
}

// Base must be an absolute http or https URL and Reference must resolve against it; otherwise the
// result is empty.
std::string ResolveHttpUrl(std::string_view Base, std::string_view Reference) {
  std::string result;
  TUrlParts parts;
  if (SplitUrl(std::string(Base), parts) != 0 ||
      ResolveLocation(std::string(Base), std::string(Reference), result) != 0)
    return std::string();
  return result;
}

// THttpSession copies the defaults when it is built, so only sessions constructed afterwards see
// these values.
void SetHttpDefaultTimeouts(const THttpTimeouts& Timeouts) {
  std::lock_guard lock(Global().Lock);
  Global().Timeouts = Timeouts;
}

THttpTimeouts HttpDefaultTimeouts() {
  std::lock_guard lock(Global().Lock);
  return Global().Timeouts;
}

// The host is lower-cased to match SplitUrl's output; a second call for the same host and port
// replaces the mapping, and attempts that start afterwards use it.
void SetHttpConnectTo(std::string_view Host, int Port, std::string_view Address, int AddressPort) {
  std::lock_guard lock(Global().Lock);
  Global().ConnectTo[{LowerCase(Host), Port}] = {std::string(Address), AddressPort};
}

void RemoveHttpConnectTo(std::string_view Host, int Port) {
  std::lock_guard lock(Global().Lock);
  Global().ConnectTo.erase({LowerCase(Host), Port});
}

void ClearHttpConnectTo() {
  std::lock_guard lock(Global().Lock);
  Global().ConnectTo.clear();
}

namespace {
// Counts calls of EndHttpBrowserSession; HttpBrowserSessionsEnded reads it.
std::atomic<std::uint64_t> BrowserSessionsEnded{0};
}  // namespace

void EndHttpBrowserSession() {
  BrowserSessionsEnded.fetch_add(1);
}

std::uint64_t HttpBrowserSessionsEnded() {
  return BrowserSessionsEnded.load();
}

// Read by each attempt when it starts; an empty name means libcurl's default bundle.
void SetHttpCAFile(const std::string& FileName) {
  std::lock_guard lock(Global().Lock);
  Global().CAFile = FileName;
}

std::string HttpCAFile() {
  std::lock_guard lock(Global().Lock);
  return Global().CAFile;
}

// A non-empty handler switches loopback-only mode on and an empty one switches it off, since
// StartTransfer tests the handler itself.
void SetHttpLoopbackOnly(THttpRefusedHandler OnRefused) {
  std::lock_guard lock(Global().Lock);
  Global().Refused = std::move(OnRefused);
}

THttpRefusedHandler internal::LoopbackOnlyHandler() {
  std::lock_guard lock(Global().Lock);
  return Global().Refused;
}

// The session takes a copy of the process-wide time-outs; requests then copy the session's.
THttpSession::THttpSession(std::string AAgent)
    : Agent(std::move(AAgent)), Timeouts(HttpDefaultTimeouts()) {}

THttpConnection::THttpConnection(const THttpSession& ASession, std::string AHost, int APort,
                                 std::string AUserName, std::string APassword)
    : Session(ASession),
      Host(std::move(AHost)),
      Port(APort),
      UserName(std::move(AUserName)),
      Password(std::move(APassword)) {}

// ---------------------------------------------------------------------------------------------
// The request: one libcurl easy handle per attempt (a redirect hop or a repeated send), driven
// through a multi handle on the caller's thread so that the caller can write the body and read
// the reply in pieces of its own size.

struct THttpRequest::Impl {
  // StopTransfer takes the easy handle off the multi handle before the multi handle is cleaned up.
  ~Impl() {
    StopTransfer();
    if (Multi != nullptr) curl_multi_cleanup(Multi);
  }

  // What the request is.
  std::string Agent;
  // Copied from the session when the request is opened; later changes to the defaults do not reach
  // it.
  THttpTimeouts Timeouts;
  std::string Url;
  std::string Verb;
  // A libcurl HTTP version constant; Open sets CURL_HTTP_VERSION_1_0 only for "HTTP/1.0".
  long Version = CURL_HTTP_VERSION_1_1;
  std::string UserName;
  std::string Password;
  // Request headers kept for every attempt; the headers passed to Send are added only for that
  // attempt.
  std::vector<internal::THttpHeaderLine> Headers;

  // The WebDAV client's opt-in: the four certificate faults it may ignore (see
  // SkipCertificateChecks).
  bool LaxCertificates = false;

  // Settings taken when the transfer starts.
  X509_STORE* Trust = nullptr;  // installed into the connection's TLS context; owned
  THttpRefusedHandler Refused;
  // Set from Refused at each attempt; when true, the proxy is switched off and OnOpenSocket checks
  // each address.
  bool LoopbackOnly = false;

  // The transfer in progress.
  CURLM* Multi = nullptr;
  CURL* Easy = nullptr;
  curl_slist* HeaderList = nullptr;
  curl_slist* ConnectToList = nullptr;
  // Set when libcurl reports the easy handle finished or when Fail ends the attempt; Drive pumps
  // nothing after that.
  bool Done = false;
  // libcurl's result for the finished transfer; MapCurlResult turns it into Failure.
  CURLcode Result = CURLE_OK;
  std::uint32_t Failure = 0;  // set when the transfer ended with an error (sticky)
  // Set by OnConnected; it switches Drive's idle limit from the connect time-out to the receive
  // time-out and starts the low-speed rule.
  bool Connected = false;
  bool ClientCertAsked = false;
  // The first chain fault seen by OnVerify, X509_V_OK while none was seen.
  long ChainError = X509_V_OK;
  // Bumped by the callbacks whenever something moves; Drive restarts its idle clock when the value
  // changes, so the value itself is never reset.
  std::uint64_t Activity = 0;
  // The low-speed rule: bytes moved in either direction, and samples of that count against
  // the time the calls of this attempt spent waiting in Drive (time outside Drive moves
  // nothing, so it does not count against the server).
  std::uint64_t Moved = 0;
  Clock::duration Waited{0};
  // Pairs of waited time and the Moved count at that moment, at least 100 ms of waiting apart;
  // TooSlow compares against the oldest one kept.
  std::deque<std::pair<Clock::duration, std::uint64_t>> SpeedSamples;

  // Reply.
  std::string Block;  // header lines of the reply being received
  // The header block of the reply the caller sees; HeaderValue and RawHeaders read it.
  std::string FinalHeaders;
  // Taken from the latest status line, interim ones included; StatusCode shows it only once
  // HeadersDone is set.
  int Status = 0;
  bool HeadersDone = false;
  bool NonFinal = false;  // between the end of an interim reply and the next status line
  // One Basic or Digest challenge per attempt is left to libcurl; a second 401 becomes the final
  // reply.
  bool AuthTried = false;
  // Unread body bytes are Body from BodyPos on; OnBody empties the buffer once it has been read to
  // the end.
  std::string Body;
  std::size_t BodyPos = 0;
  // Set when OnBody paused the reply because the buffer was full; Resume clears it.
  bool RecvPaused = false;

  // Request body.
  bool Streaming = false;
  // The whole body stays here while the attempt runs, so OnSeek can rewind it when libcurl has to
  // send it again.
  std::string OneShot;
  std::size_t OneShotPos = 0;
  std::string Pending;
  std::size_t PendingPos = 0;
  bool SendEnded = false;
  bool SendPaused = false;
  // The body length announced to libcurl, -1 when unknown; Write refuses bytes beyond it and
  // EndRequest refuses to end short of it.
  std::int64_t Announced = -1;
  // Bytes accepted by Write so far in this attempt.
  std::int64_t Given = 0;

  std::size_t Buffered() const { return Body.size() - BodyPos; }

  // Each handle, list and store pointer is set to null after release, so a second call releases
  // nothing twice.
  void StopTransfer() {
    if (Easy != nullptr) {
      if (Multi != nullptr) curl_multi_remove_handle(Multi, Easy);
      curl_easy_cleanup(Easy);
      Easy = nullptr;
    }
    curl_slist_free_all(HeaderList);
    HeaderList = nullptr;
    curl_slist_free_all(ConnectToList);
    ConnectToList = nullptr;
    X509_STORE_free(Trust);
    Trust = nullptr;
  }

  // Clears what belongs to one attempt; the request's description, Streaming, OneShot, Announced,
  // Activity and the multi handle stay.
  void ResetState() {
    Done = false;
    Result = CURLE_OK;
    Failure = 0;
    Connected = false;
    ClientCertAsked = false;
    ChainError = X509_V_OK;
    Moved = 0;
    Waited = Clock::duration{0};
    SpeedSamples.clear();
    Block.clear();
    FinalHeaders.clear();
    Status = 0;
    HeadersDone = false;
    NonFinal = false;
    AuthTried = false;
    Body.clear();
    BodyPos = 0;
    RecvPaused = false;
    OneShotPos = 0;
    Pending.clear();
    PendingPos = 0;
    SendEnded = false;
    SendPaused = false;
    Given = 0;
  }

  // Failure stays set once ended, so later calls to Drive, Write and Read return the same code.
  void Fail(std::uint32_t code) {
    StopTransfer();
    Done = true;
    Failure = code;
  }

  // --- libcurl callbacks -----------------------------------------------------------------

  static size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* self = static_cast<Impl*>(user);
    const size_t len = size * count;
    std::string_view line(data, len);
    ++self->Activity;
    self->Moved += len;
    // A new status line starts a new block and clears NonFinal, so the next reply's headers are
    // gathered. Example: "HTTP/1.1 404 Not Found\r\n" takes the three characters after the first
    // space, giving 404; "HTTP/2 200\r\n" gives 200.
    if (line.starts_with("HTTP/")) {
      self->Block.assign(line);
      self->NonFinal = false;
      const std::size_t sp = line.find(' ');
      self->Status =
          sp == std::string_view::npos ? 0 : StrToIntDef(TrimBlanks(line.substr(sp + 1, 3)), 0);
      return len;
    }
    if (self->HeadersDone || self->NonFinal) return len;  // trailers, or an interim reply's rest
    self->Block.append(line);
    // The blank line closes the block; what follows decides whether this reply is the one the
    // caller sees or one libcurl will replace.
    if (line == "\r\n" || line == "\n") {
      bool final = true;
      // A 1xx reply is interim; its rest is skipped until the next status line.
      if (self->Status >= 100 && self->Status < 200) {
        final = false;
      } else if (self->Status == 401 && !self->UserName.empty() && !self->AuthTried) {
        // libcurl answers one Basic or Digest challenge by itself and sends the request again.
        std::string challenge;
        if (FindHeader(self->Block, "WWW-Authenticate", challenge) &&
            (StartsWithText(challenge, "Basic") || StartsWithText(challenge, "Digest"))) {
          final = false;
          self->AuthTried = true;
        }
      }
      // The block is copied out, so a later status line that restarts Block leaves the caller's
      // headers untouched.
      if (final) {
        self->FinalHeaders = self->Block;
        self->HeadersDone = true;
      } else {
        self->NonFinal = true;
      }
    }
    return len;
  }

  static size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* self = static_cast<Impl*>(user);
    const size_t len = size * count;
    self->Moved += len;
    if (self->NonFinal) return len;  // body of a reply libcurl is about to replace
    // Body data that arrives before the header block was judged makes the current block the final
    // one.
    if (!self->HeadersDone) {
      self->FinalHeaders = self->Block;
      self->HeadersDone = true;
    }
    // Checked before appending, so the unread bytes can exceed kMaxBuffered by up to one
    // callback's delivery; Resume from Read lets libcurl deliver the refused bytes again.
    if (self->Buffered() >= kMaxBuffered) {
      self->Moved -= len;  // not taken: libcurl hands them again
      self->RecvPaused = true;
      return CURL_WRITEFUNC_PAUSE;
    }
    // A fully read buffer is emptied before new bytes go in, so it does not keep growing.
    if (self->BodyPos == self->Body.size()) {
      self->Body.clear();
      self->BodyPos = 0;
    }
    self->Body.append(data, len);
    ++self->Activity;
    return len;
  }

  // One-shot bodies are copied from OneShot and end when it is used up; streamed bodies give
  // Pending first, return 0 once EndRequest set SendEnded, and otherwise pause until Write or
  // EndRequest calls Resume.
  static size_t OnRead(char* buffer, size_t size, size_t count, void* user) {
    auto* self = static_cast<Impl*>(user);
    const size_t room = size * count;
    if (!self->Streaming) {
      const size_t n = std::min(room, self->OneShot.size() - self->OneShotPos);
      std::memcpy(buffer, self->OneShot.data() + self->OneShotPos, n);
      self->OneShotPos += n;
      if (n > 0) ++self->Activity;
      self->Moved += n;
      return n;
    }
    if (self->PendingPos < self->Pending.size()) {
      const size_t n = std::min(room, self->Pending.size() - self->PendingPos);
      std::memcpy(buffer, self->Pending.data() + self->PendingPos, n);
      self->PendingPos += n;
      ++self->Activity;
      self->Moved += n;
      return n;
    }
    if (self->SendEnded) return 0;
    self->SendPaused = true;
    return CURL_READFUNC_PAUSE;
  }

  // libcurl rewinds here when it has to send the body again; a streamed body, or an offset that is
  // not an absolute position within OneShot, cannot be rewound, and libcurl then fails the send.
  static int OnSeek(void* user, curl_off_t offset, int origin) {
    auto* self = static_cast<Impl*>(user);
    if (self->Streaming || origin != SEEK_SET || offset < 0 ||
        static_cast<std::size_t>(offset) > self->OneShot.size())
      return CURL_SEEKFUNC_CANTSEEK;
    self->OneShotPos = static_cast<std::size_t>(offset);
    return CURL_SEEKFUNC_OK;
  }

  // The prerequest callback runs once a connection is set up and before the request goes out, so
  // it marks the connection as up.
  static int OnConnected(void* user, char*, char*, int, int) {
    auto* self = static_cast<Impl*>(user);
    self->Connected = true;
    ++self->Activity;
    return CURL_PREREQFUNC_OK;
  }

  // Installed only in loopback-only mode: an address outside 127/8, ::1 or an IPv4-mapped 127/8
  // address is reported to Refused and no socket is opened, which makes libcurl fail the
  // connection.
  static curl_socket_t OnOpenSocket(void* user, curlsocktype, curl_sockaddr* address) {
    auto* self = static_cast<Impl*>(user);
    bool loopback = false;
    std::string text = "?";
    char buf[INET6_ADDRSTRLEN] = {};
    if (address->family == AF_INET) {
      const auto* a = reinterpret_cast<const sockaddr_in*>(&address->addr);
      loopback = (ntohl(a->sin_addr.s_addr) >> 24) == 127;
      if (inet_ntop(AF_INET, &a->sin_addr, buf, sizeof buf) != nullptr) text = buf;
    } else if (address->family == AF_INET6) {
      const auto* a = reinterpret_cast<const sockaddr_in6*>(&address->addr);
      loopback = IN6_IS_ADDR_LOOPBACK(&a->sin6_addr) ||
                 (IN6_IS_ADDR_V4MAPPED(&a->sin6_addr) && a->sin6_addr.s6_addr[12] == 127);
      if (inet_ntop(AF_INET6, &a->sin6_addr, buf, sizeof buf) != nullptr) text = buf;
    }
    if (!loopback) {
      if (self->Refused) self->Refused(text);
      return CURL_SOCKET_BAD;
    }
    // SOCK_CLOEXEC keeps the socket out of child processes that are started with exec.
    return ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
  }

  // Returning 0 offers no certificate; the ask is recorded so MapCurlResult can report
  // hecClientAuthCertNeeded.
  static int OnClientCert(SSL* ssl, X509**, EVP_PKEY**) {
    auto* self = static_cast<Impl*>(SSL_CTX_get_ex_data(SSL_get_SSL_CTX(ssl), SslExIndex()));
    if (self != nullptr) self->ClientCertAsked = true;
    return 0;  // no certificate to offer
  }

  // Notes the first fault of the certificate chain; the verdict stays OpenSSL's. A failed
  // verification without one is libcurl's own host-name check.
  static int OnVerify(int ok, X509_STORE_CTX* store) {
    auto* ssl =
        static_cast<SSL*>(X509_STORE_CTX_get_ex_data(store, SSL_get_ex_data_X509_STORE_CTX_idx()));
    auto* self = ssl == nullptr
                     ? nullptr
                     : static_cast<Impl*>(SSL_CTX_get_ex_data(SSL_get_SSL_CTX(ssl), SslExIndex()));
    // Only the faults of IsIgnorableCertFault are passed over, and only on a request marked by
    // SkipCertificateChecks.
    if (self != nullptr && ok == 0 && self->LaxCertificates &&
        IsIgnorableCertFault(X509_STORE_CTX_get_error(store))) {
      // Cleared, or libcurl would still refuse the handshake by the verification result.
      X509_STORE_CTX_set_error(store, X509_V_OK);
      return 1;
    }
    // Only the first fault is kept, since later faults in the chain often follow from it.
    if (self != nullptr && ok == 0 && self->ChainError == X509_V_OK)
      self->ChainError = X509_STORE_CTX_get_error(store);
    return ok;
  }

  // libcurl calls this while it sets up the TLS context for a connection; set1 takes its own
  // reference to the store, so StopTransfer's release does not free a store still in use, and the
  // verify mode libcurl chose is kept with OnVerify added.
  static CURLcode OnSslContext(CURL*, void* context, void* user) {
    auto* ctx = static_cast<SSL_CTX*>(context);
    SSL_CTX_set_ex_data(ctx, SslExIndex(), user);
    if (X509_STORE* trust = static_cast<Impl*>(user)->Trust) SSL_CTX_set1_cert_store(ctx, trust);
    SSL_CTX_set_client_cert_cb(ctx, OnClientCert);
    SSL_CTX_set_verify(ctx, SSL_CTX_get_verify_mode(ctx), OnVerify);
    return CURLE_OK;
  }

  // --- transfer ----------------------------------------------------------------------------

  std::uint32_t MappedResult() const {
    return internal::MapCurlResult(Result, ChainError, ClientCertAsked);
  }

  // Starts an attempt: Upload sends a body of UploadSize bytes (-1: unknown, sent chunked).
  std::uint32_t StartTransfer(bool upload, std::int64_t uploadSize,
                              const std::vector<internal::THttpHeaderLine>& extra) {
    StopTransfer();
    ResetState();
    InitCurl();

    TUrlParts parts;
    if (const std::uint32_t e = SplitUrl(Url, parts)) return e;
    std::vector<std::string> connectTo;
    std::string caFile;
    bool mapped = false;
    {
      std::lock_guard lock(Global().Lock);
      Refused = Global().Refused;
      caFile = Global().CAFile;
      // Each mapping becomes a libcurl CONNECT_TO line: ("example.org", 443) to ("::1", 8443)
      // gives "example.org:443:[::1]:8443".
      for (const auto& [from, to] : Global().ConnectTo) {
        const bool ipv6 = to.first.find(':') != std::string::npos;
        connectTo.push_back(from.first + ":" + IntToStr(from.second) + ":" +
                            (ipv6 ? "[" + to.first + "]" : to.first) + ":" + IntToStr(to.second));
        // A mapped host skips the name check below; OnOpenSocket still checks the address it is
        // mapped to.
        if (from.first == parts.Host && from.second == parts.Port) mapped = true;
      }
    }
    LoopbackOnly = static_cast<bool>(Refused);
    // A refused name ends the attempt before any handle is made, as if the name did not resolve.
    if (LoopbackOnly && !mapped && !internal::IsLoopbackHost(parts.Host)) {
      // Test mode: a name that leads off this machine is not even looked up.
      Refused(parts.Host);
      return hecNameNotResolved;
    }

    if (Multi == nullptr) Multi = curl_multi_init();
    Easy = curl_easy_init();
    if (Multi == nullptr || Easy == nullptr) return hecOutOfHandles;

    // Each entry's Line holds "Name: value" or "Name;", ready for libcurl's header list.
    std::vector<internal::THttpHeaderLine> all = Headers;
    all.insert(all.end(), extra.begin(), extra.end());
    for (const auto& h : all) HeaderList = curl_slist_append(HeaderList, h.Line.c_str());
    // Keep libcurl's own Accept and Expect headers off the wire.
    if (!HasHeaderNamed(all, "Accept")) HeaderList = curl_slist_append(HeaderList, "Accept:");
    if (!HasHeaderNamed(all, "Expect")) HeaderList = curl_slist_append(HeaderList, "Expect:");
    for (const auto& line : connectTo)
      ConnectToList = curl_slist_append(ConnectToList, line.c_str());

    CURL* e = Easy;
    curl_easy_setopt(e, CURLOPT_URL, Url.c_str());
    // Only HTTP and HTTPS may be used; libcurl does not follow redirects by itself here, and
    // OpenUrl handles them.
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_HTTP_VERSION, Version);
    // An HTTP/1.0 request offers no ALPN: Apache httpd answers an offer of "http/1.0" alone
    // with "http/1.1", which the handshake then refuses.
    if (Version == CURL_HTTP_VERSION_1_0) curl_easy_setopt(e, CURLOPT_SSL_ENABLE_ALPN, 0L);
    if (!Agent.empty()) curl_easy_setopt(e, CURLOPT_USERAGENT, Agent.c_str());
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, HeaderList);
    curl_easy_setopt(e, CURLOPT_BUFFERSIZE, kReceiveBuffer);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Impl::OnHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Impl::OnBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(e, CURLOPT_PREREQFUNCTION, &Impl::OnConnected);
    curl_easy_setopt(e, CURLOPT_PREREQDATA, this);
    // libcurl enforces this while connecting; Drive applies the receive time-out once the
    // connection is up.
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(Timeouts.ConnectMs));
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    // Peer verification stays on in lax mode; OnVerify passes over the allowed faults and the
    // host-name check is turned off.
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, LaxCertificates ? 0L : 2L);
    // Only https attempts ask for a shared store; a null result leaves certificate loading to
    // libcurl.
    if (parts.Scheme == "https") Trust = TrustStores().Get(caFile);
    if (Trust != nullptr) {
      // The shared store takes the place of the one libcurl would read for this connection.
      curl_easy_setopt(e, CURLOPT_CAINFO, nullptr);
      curl_easy_setopt(e, CURLOPT_CAPATH, nullptr);
    } else if (!caFile.empty()) {
      curl_easy_setopt(e, CURLOPT_CAINFO, caFile.c_str());
    }
    curl_easy_setopt(e, CURLOPT_SSL_CTX_FUNCTION, &Impl::OnSslContext);
    curl_easy_setopt(e, CURLOPT_SSL_CTX_DATA, this);
    // A proxy's CONNECT reply headers are kept out of OnHeader, so they are not taken for the
    // server's reply.
    curl_easy_setopt(e, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    if (ConnectToList != nullptr) curl_easy_setopt(e, CURLOPT_CONNECT_TO, ConnectToList);
    if (LoopbackOnly) {
      // An empty proxy string switches proxies off, including any named in the environment, so the
      // socket check sees the real target.
      curl_easy_setopt(e, CURLOPT_PROXY, "");
      curl_easy_setopt(e, CURLOPT_OPENSOCKETFUNCTION, &Impl::OnOpenSocket);
      curl_easy_setopt(e, CURLOPT_OPENSOCKETDATA, this);
    }
    // Both Basic and Digest are allowed, so libcurl answers whichever the server's challenge
    // names; OnHeader then hides that first 401.
    if (!UserName.empty() || !Password.empty()) {
      curl_easy_setopt(e, CURLOPT_USERNAME, UserName.c_str());
      curl_easy_setopt(e, CURLOPT_PASSWORD, Password.c_str());
      curl_easy_setopt(e, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC | CURLAUTH_DIGEST));
    }
    // An uploadSize of -1 leaves the length unknown; CUSTOMREQUEST replaces the PUT that
    // CURLOPT_UPLOAD would send.
    if (upload) {
      curl_easy_setopt(e, CURLOPT_UPLOAD, 1L);
      curl_easy_setopt(e, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(uploadSize));
      curl_easy_setopt(e, CURLOPT_READFUNCTION, &Impl::OnRead);
      curl_easy_setopt(e, CURLOPT_READDATA, this);
      curl_easy_setopt(e, CURLOPT_SEEKFUNCTION, &Impl::OnSeek);
      curl_easy_setopt(e, CURLOPT_SEEKDATA, this);
      curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, Verb.c_str());
    } else if (Verb == "GET") {
      curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    } else if (Verb == "HEAD") {
      // HEAD goes through NOBODY, so libcurl expects no body after the headers.
      curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
    } else {
      curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, Verb.c_str());
    }
    // Adding the handle only queues it; nothing is sent before the first Drive.
    if (curl_multi_add_handle(Multi, Easy) != CURLM_OK) return hecInternalError;
    return 0;
  }

  // Runs the transfer until `until` holds. Gives 0 then; the mapped error when the transfer
  // failed first; `ifEnded` when it ended well but `until` still does not hold; hecTimeout when
  // nothing moved for the time-out.
  template <class Pred>
  std::uint32_t Drive(Pred until, std::uint32_t ifEnded) {
    // A cancel or deadline is honoured before anything more moves, also when the transfer
    // keeps up with the caller (a fast upload never waits, so it would never see one).
    if (CheckCallLimit()) return Failure;
    // A condition that already holds returns without pumping libcurl.
    if (until()) return 0;
    // An attempt that has already ended reports its failure, or ifEnded when it ended well.
    if (Done) return Failure != 0 ? Failure : ifEnded;
    auto idleSince = Clock::now();
    auto lastTick = idleSince;
    std::uint64_t seen = Activity;
    for (;;) {
      int running = 0;
      if (curl_multi_perform(Multi, &running) != CURLM_OK) {
        Fail(hecInternalError);
        return Failure;
      }
      int left = 0;
      // Only the message for the current easy handle counts; a failed result is mapped once, here,
      // into Failure.
      while (CURLMsg* msg = curl_multi_info_read(Multi, &left)) {
        if (msg->msg == CURLMSG_DONE && msg->easy_handle == Easy) {
          Done = true;
          Result = msg->data.result;
          if (Result != CURLE_OK) {
            Failure = MappedResult();
          } else if (!HeadersDone && Status >= 200) {
            // A challenge libcurl chose not to answer after all: that reply is the final one.
            FinalHeaders = Block;
            HeadersDone = true;
          }
        }
      }
      if (CheckCallLimit()) return Failure;
      if (until()) return 0;
      if (Done) return Failure != 0 ? Failure : ifEnded;
      const auto now = Clock::now();
      // Any callback activity since the last turn restarts the idle clock.
      if (Activity != seen) {
        seen = Activity;
        idleSince = now;
      }
      // Only time spent in this loop counts towards the low-speed rule; time between calls does
      // not.
      Waited += now - lastTick;
      lastTick = now;
      if (TooSlow()) {
        Fail(hecTimeout);
        return Failure;
      }
      // Before the connection is up libcurl enforces the connect time-out; this is a backstop.
      const auto limit =
          std::chrono::milliseconds(Connected ? Timeouts.ReceiveMs : Timeouts.ConnectMs + 1000);
      const auto idle = now - idleSince;
      // Example: with ConnectMs 30000 and no connection yet, 31000 ms without activity end the
      // attempt with hecTimeout.
      if (idle >= limit) {
        Fail(hecTimeout);
        return Failure;
      }
      // The duration cast truncates, so one millisecond is added to keep the poll from waking just
      // short of the limit; polls last at most kPollSliceMs so the call limits are looked at
      // often.
      const auto left_ms =
          std::chrono::duration_cast<std::chrono::milliseconds>(limit - idle).count() + 1;
      curl_multi_poll(Multi, nullptr, 0,
                      static_cast<int>(std::min<long long>(left_ms, kPollSliceMs)), nullptr);
    }
  }

  // Ends the transfer when a THttpCallLimit of this thread says so (cancelled or past its
  // deadline); true then, with Failure set.
  bool CheckCallLimit() {
    if (Done) return false;  // nothing moves any more: what was received stays readable
    // Zero when this thread has no limit in force or none has been reached.
    const std::uint32_t limit = THttpCallLimit::Reached();
    if (limit == 0) return false;
    Fail(limit);
    return true;
  }

  // The low-speed rule, checked as Drive waits: fewer than LowSpeedBytes per second moved
  // over the last LowSpeedSeconds of waiting since the connection was up.
  bool TooSlow() {
    if (!Connected || Timeouts.LowSpeedBytes <= 0 || Timeouts.LowSpeedSeconds <= 0) return false;
    const Clock::duration window = std::chrono::seconds(Timeouts.LowSpeedSeconds);
    if (SpeedSamples.empty() ||
        Waited - SpeedSamples.back().first >= std::chrono::milliseconds(100))
      SpeedSamples.emplace_back(Waited, Moved);
    // The oldest sample kept is the newest one that lies a whole window back.
    while (SpeedSamples.size() >= 2 && Waited - SpeedSamples[1].first >= window)
      SpeedSamples.pop_front();
    const auto& [since, moved] = SpeedSamples.front();
    if (Waited - since < window) return false;
    const auto wanted = static_cast<std::uint64_t>(Timeouts.LowSpeedBytes) *
                        static_cast<std::uint64_t>(Timeouts.LowSpeedSeconds);
    return Moved - moved < wanted;
  }

  // An attempt that ends well without a final header block is reported as
  // hecInvalidServerResponse.
  std::uint32_t WaitForHeaders() {
    return Drive([this] { return HeadersDone; }, hecInvalidServerResponse);
  }

  // Both directions are released together; OnBody or OnRead pauses again if it still cannot go on.
  void Resume() {
    if (Easy == nullptr || Done) return;
    if (SendPaused || RecvPaused) {
      SendPaused = false;
      RecvPaused = false;
      curl_easy_pause(Easy, CURLPAUSE_CONT);
    }
  }
};

namespace {
// The innermost THttpCallLimit of this thread; each one links to the one it encloses through
// FOuter.
thread_local THttpCallLimit* GCallLimit = nullptr;
}  // namespace

// The constructor pushes this limit onto the thread's chain and the destructor pops it, so limits
// must end in the reverse order of their creation.
THttpCallLimit::THttpCallLimit(std::chrono::steady_clock::time_point Deadline,
                               const std::atomic<bool>* Cancel)
    : FDeadline(Deadline), FCancel(Cancel), FOuter(GCallLimit) {
  GCallLimit = this;
}

THttpCallLimit::~THttpCallLimit() {
  GCallLimit = FOuter;
}

// Walks every enclosing limit: a set cancel flag returns hecOperationCancelled at once, ahead of
// any deadline; otherwise a passed deadline gives hecTimeout.
std::uint32_t THttpCallLimit::Reached() {
  if (GCallLimit == nullptr) return 0;
  const auto now = std::chrono::steady_clock::now();
  std::uint32_t reached = 0;
  for (const THttpCallLimit* limit = GCallLimit; limit != nullptr; limit = limit->FOuter) {
    if (limit->FCancel != nullptr && limit->FCancel->load()) return hecOperationCancelled;
    if (now >= limit->FDeadline) reached = hecTimeout;
  }
  return reached;
}

THttpRequest::THttpRequest(std::unique_ptr<Impl> AImpl) : FImpl(std::move(AImpl)) {}

THttpRequest::~THttpRequest() = default;

// Validates everything before building the request; a later failed check overwrites an earlier
// code, and nullptr comes back with Error set. No transfer starts here.
std::unique_ptr<THttpRequest> THttpRequest::Open(const THttpConnection& Connection,
                                                 std::string_view Verb, std::string_view Resource,
                                                 std::string_view Version, THttpFlags Flags,
                                                 std::uint32_t& Error) {
  Error = 0;
  long version = CURL_HTTP_VERSION_1_1;
  if (Version == "HTTP/1.0")
    version = CURL_HTTP_VERSION_1_0;
  else if (!Version.empty() && Version != "HTTP/1.1")
    Error = hecInvalidOperation;
  if (!internal::IsHttpToken(Verb)) Error = hecInvalidOperation;
  // The resource must be a path starting with '/' and may hold no space, control character or DEL.
  if (Resource.empty() || Resource.front() != '/') Error = hecInvalidUrl;
  for (unsigned char c : Resource)
    if (c <= 32 || c == 127) Error = hecInvalidUrl;
  if (Connection.Host.empty() || Connection.Port <= 0 || Connection.Port > 65535)
    Error = hecInvalidUrl;
  for (unsigned char c : Connection.Host)
    if (c <= 32 || c == 127 || c == '/' || c == '?' || c == '#' || c == '@') Error = hecInvalidUrl;
  if (Error != 0) return nullptr;

  auto impl = std::make_unique<Impl>();
  impl->Agent = Connection.Session.Agent;
  impl->Timeouts = Connection.Session.Timeouts;
  impl->Verb = std::string(Verb);
  impl->Version = version;
  impl->UserName = Connection.UserName;
  impl->Password = Connection.Password;
  const bool ipv6 = Connection.Host.find(':') != std::string::npos;
  impl->Url = std::string((Flags & hfSecure) != 0 ? "https://" : "http://") +
              (ipv6 ? "[" + Connection.Host + "]" : Connection.Host) + ":" +
              IntToStr(Connection.Port) + std::string(Resource);
  TUrlParts parts;
  Error = SplitUrl(impl->Url, parts);
  if (Error != 0) return nullptr;
  return std::unique_ptr<THttpRequest>(new THttpRequest(std::move(impl)));
}

// Performs a GET and follows redirects before returning, so the request comes back with its final
// headers already received; Flags is not used.
std::unique_ptr<THttpRequest> THttpRequest::OpenUrl(const THttpSession& Session,
                                                    std::string_view Url, std::string_view Headers,
                                                    THttpFlags /*Flags*/, std::uint32_t& Error) {
  Error = 0;
  auto impl = std::make_unique<Impl>();
  impl->Agent = Session.Agent;
  impl->Timeouts = Session.Timeouts;
  impl->Verb = "GET";
  impl->Url = std::string(Url);
  for (unsigned char c : Url)
    if (c <= 32 || c == 127) Error = hecInvalidUrl;
  TUrlParts origin;
  if (Error == 0) Error = SplitUrl(impl->Url, origin);
  if (Error == 0 && !internal::ParseHeaderText(Headers, impl->Headers)) Error = hecInvalidHeader;
  if (Error != 0) return nullptr;

  bool authorizationDropped = false;
  // Each hop is a fresh attempt on the same Impl with the resolved URL; redirects keep the GET.
  for (int hops = 0;; ++hops) {
    Error = impl->StartTransfer(false, 0, {});
    if (Error == 0) Error = impl->WaitForHeaders();
    if (Error != 0) return nullptr;
    std::string location;
    // A reply that is not a redirect, or that names no Location, is the result.
    if (!IsRedirectStatus(impl->Status) || !FindHeader(impl->FinalHeaders, "Location", location) ||
        location.empty())
      break;
    std::string next;
    TUrlParts target;
    Error = hops >= kMaxRedirects ? hecRedirectFailure : ResolveLocation(impl->Url, location, next);
    if (Error == 0) Error = SplitUrl(next, target);
    // Never from a secure address to a plain one.
    if (Error == 0 && origin.Scheme == "https" && target.Scheme != "https")
      Error = hecRedirectFailure;
    if (Error != 0) {
      Error = hecRedirectFailure;
      return nullptr;
    }
    // Authorization headers go at the first hop whose scheme, host or port differs from the
    // original URL, and stay gone for later hops.
    if (!authorizationDropped && (target.Scheme != origin.Scheme || target.Host != origin.Host ||
                                  target.Port != origin.Port)) {
      std::erase_if(impl->Headers, [](const internal::THttpHeaderLine& h) {
        return SameText(h.Name, "Authorization");
      });
      authorizationDropped = true;
    }
    impl->Url = next;
  }
  return std::unique_ptr<THttpRequest>(new THttpRequest(std::move(impl)));
}

// LaxCertificates is read when an attempt starts and in OnVerify, so it counts for attempts
// started after this call.
void internal::SkipCertificateChecks(THttpRequest& Request) {
  Request.FImpl->LaxCertificates = true;
}

// In hmAddOrReplace mode the first header of the same name is replaced in place and later ones are
// removed: [A: 1, B: 2, A: 3] plus "A: 9" gives [A: 9, B: 2]. Other modes append; a text that does
// not parse adds nothing.
std::uint32_t THttpRequest::AddHeaders(std::string_view Headers, THttpHeaderMode Mode) {
  std::vector<internal::THttpHeaderLine> lines;
  if (!internal::ParseHeaderText(Headers, lines)) return hecInvalidHeader;
  auto& list = FImpl->Headers;
  for (auto& line : lines) {
    if (Mode == hmAddOrReplace) {
      auto first = std::find_if(list.begin(), list.end(), [&](const internal::THttpHeaderLine& h) {
        return SameText(h.Name, line.Name);
      });
      if (first != list.end()) {
        *first = line;
        const std::string name = line.Name;
        list.erase(std::remove_if(
                       std::next(first), list.end(),
                       [&](const internal::THttpHeaderLine& h) { return SameText(h.Name, name); }),
                   list.end());
        continue;
      }
    }
    list.push_back(std::move(line));
  }
  return 0;
}

std::uint32_t THttpRequest::Send(std::string_view Headers, std::string_view Body) {
  Impl& d = *FImpl;
  std::vector<internal::THttpHeaderLine> extra;
  if (!internal::ParseHeaderText(Headers, extra)) return hecInvalidHeader;
  d.Streaming = false;
  d.OneShot.assign(Body);
  // POST, PUT and PATCH go through the upload path even with an empty body, with a size of 0.
  const bool upload = !Body.empty() || d.Verb == "POST" || d.Verb == "PUT" || d.Verb == "PATCH";
  if (const std::uint32_t e =
          d.StartTransfer(upload, static_cast<std::int64_t>(Body.size()), extra)) {
    // A failed start marks the request ended, so a later Read returns the same code.
    d.Done = true;
    d.Failure = e;
    return e;
  }
  return d.WaitForHeaders();
}

// A negative Total makes the first Content-Length request header decide the size; one that does
// not parse as a non-negative number leaves the size unknown. Example: "Content-Length: 42" gives
// 42.
std::uint32_t THttpRequest::SendBegin(std::int64_t Total) {
  Impl& d = *FImpl;
  std::int64_t size = Total;
  if (size < 0) {
    for (const auto& h : d.Headers) {
      if (!SameText(h.Name, "Content-Length")) continue;
      const std::size_t colon = h.Line.find(':');
      std::int64_t v = -1;
      if (colon != std::string::npos && TryStrToInt64(TrimBlanks(h.Line.substr(colon + 1)), v) &&
          v >= 0)
        size = v;
      break;
    }
    // An HTTP/1.0 body of unknown length cannot be delimited.
    if (size < 0 && d.Version == CURL_HTTP_VERSION_1_0) return hecInvalidOperation;
  }
  d.Streaming = true;
  d.OneShot.clear();
  if (const std::uint32_t e = d.StartTransfer(true, size, {})) {
    d.Done = true;
    d.Failure = e;
    return e;
  }
  // Write and EndRequest hold the body to this length.
  d.Announced = size;
  // Returns once the connection is up and libcurl asks for the body (or the server answered).
  return d.Drive([&d] { return d.SendPaused || d.HeadersDone; }, 0);
}

// Bytes are copied into Pending; only once 64 KiB or more are unsent does Write resume libcurl and
// wait until all of them are taken. Smaller writes wait for a later Write or for EndRequest.
std::uint32_t THttpRequest::Write(const void* Data, std::size_t Size, std::size_t& Written) {
  Impl& d = *FImpl;
  Written = 0;
  if (!d.Streaming || d.SendEnded) return hecIncorrectHandleState;
  if (d.CheckCallLimit()) return d.Failure;
  if (d.Done) return d.Failure != 0 ? d.Failure : hecConnectionAborted;
  if (Size == 0) return 0;
  // Size is checked before anything is kept, so a write that would pass the announced length adds
  // nothing.
  if (d.Announced >= 0 && d.Given + static_cast<std::int64_t>(Size) > d.Announced)
    return hecInvalidOperation;
  // Fully sent bytes are dropped before appending, so Pending holds only what libcurl has not
  // taken.
  if (d.PendingPos == d.Pending.size()) {
    d.Pending.clear();
    d.PendingPos = 0;
  }
  d.Pending.append(static_cast<const char*>(Data), Size);
  if (d.Pending.size() - d.PendingPos >= kSendBatch) {
    d.Resume();
    if (const std::uint32_t e =
            d.Drive([&d] { return d.PendingPos == d.Pending.size(); }, hecConnectionAborted))
      return e;
  }
  Written = Size;
  d.Given += static_cast<std::int64_t>(Size);
  return 0;
}

// Ending short of the announced length fails the attempt; otherwise OnRead sends what Pending
// still holds, then returns 0 to end the body, and the call waits for the final headers.
std::uint32_t THttpRequest::EndRequest() {
  Impl& d = *FImpl;
  if (!d.Streaming || d.SendEnded) return hecIncorrectHandleState;
  if (d.Announced >= 0 && d.Given < d.Announced && !d.Done) {
    d.Fail(hecIncorrectHandleState);
    return d.Failure;
  }
  d.SendEnded = true;
  d.Resume();
  return d.WaitForHeaders();
}

// Zero until the final header block has been received.
int THttpRequest::StatusCode() const {
  return FImpl->HeadersDone ? FImpl->Status : 0;
}

const std::string& THttpRequest::RawHeaders() const {
  return FImpl->FinalHeaders;
}

// The first header of that name in the final block, matched without regard to case; an absent
// header gives an empty value, with Found false when given.
std::string THttpRequest::HeaderValue(std::string_view Name, bool* Found) const {
  std::string value;
  const bool found = FindHeader(FImpl->FinalHeaders, Name, value);
  if (Found != nullptr) *Found = found;
  return value;
}

// Buffered bytes are handed out first; only an empty buffer makes it wait for more. When the
// transfer has ended and nothing is left, it returns Failure, so Count 0 with 0 marks a clean end
// of the body.
std::uint32_t THttpRequest::Read(void* Buffer, std::size_t Size, std::size_t& Count) {
  Impl& d = *FImpl;
  Count = 0;
  if (Size == 0) return 0;
  // A cancel ends the read even while received bytes are waiting.
  if (d.CheckCallLimit()) return d.Failure;
  if (d.Buffered() == 0) {
    // Reading before the final headers have arrived is out of order.
    if (!d.HeadersDone && !d.Done) return hecIncorrectHandleState;
    if (!d.Done) {
      d.Resume();
      const std::uint32_t e = d.Drive([&d] { return d.Buffered() > 0; }, 0);
      // An error that comes while bytes were received is held back until those bytes have been
      // read.
      if (e != 0 && d.Buffered() == 0) return e;
    }
    if (d.Buffered() == 0) return d.Failure;
  }
  Count = std::min(Size, d.Buffered());
  std::memcpy(Buffer, d.Body.data() + d.BodyPos, Count);
  d.BodyPos += Count;
  return 0;
}

}  // namespace nephora
