#pragma once
// The component base of every service: application settings, token fields, scopes and
// request parameters, transport and logging settings, the connection and transfer events,
// and the connection life cycle as a row of virtual operations services override.
// The encoders and the settings objects are part of this module through the headers below.
//
// Where TCloudBase's members are defined:
//   CloudBase.cpp       construction, settings, the life cycle (Connect, DoAuth, ...), events
//   CloudTokens.cpp     the token text and store (ClearTokens, TokensAsString, Load/SaveTokens)
//   CloudCountries.cpp  GetMimeType
//   CloudOAuth1.cpp     OAuth 1.0a signing
//   CloudLog.cpp        CheckLog, Log, LogBody
//   CloudHttp.cpp       HttpError, GenerateHeader, the HttpsGet forms, HttpsGetBytes,
//                       GetJSONObject, HttpsDelete
//   CloudHttpWrite.cpp  HttpsPost, HttpsPatch, HttpsPut (text), HttpsUpdate, HttpPost, DoRequest
//   CloudUpload.cpp     HttpsPut (file and stream uploads)
//   CloudJSON.cpp       the JSON look-ups and text helpers
// The request routines share one request frame (CloudTransfer_p.h, internal); services build
// their operations on the request layer of CloudRpc.h.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/base/CloudApp.h"
#include "core/base/CloudCountries.h"
#include "core/base/CloudHttp.h"
#include "core/base/CloudJSON.h"
#include "core/base/CloudListing.h"
#include "core/base/CloudMasking.h"
#include "core/base/CloudTokens.h"
#include "core/base/CloudUpload.h"
#include "core/convert/CloudDates.h"
#include "core/convert/CloudEncoders.h"
#include "platform/objects/Classes.h"
#include "platform/objects/Events.h"
#include "platform/objects/StringList.h"

namespace nephora {

/// The language a service is asked to answer in; lcDefault asks for none.
enum TCloudLocale {
  lcDefault,
  lcEnglish,
  lcDutch,
  lcGerman,
  lcFrench,
  lcSpanish,
  lcItalian,
  lcPortuguese,
  lcGreek,
  lcDanish,
  lcRussian,
  lcRomanian,
  lcSwedish,
  lcFinnish,
  lcTurkish,
  lcJapanese
};

enum TLogLevel { llBasic, llDetail };

/// Pumps the application's message queue; called once per progress event of a component
/// whose DoProcessMessages is on. By default it runs Application->ProcessMessages(); an
/// application (or a test) may replace it once at start-up, nullptr turns pumping off.
using TProcessMessagesProc = void (*)();
extern TProcessMessagesProc ProcessMessagesHook;

class TStream;
namespace internal {
struct TCloudTransfer;
}  // namespace internal

/// The default of TCloudBase::MaxReplyBytes: 64 MiB, far above any reply of a service's API.
inline constexpr std::int64_t kDefaultMaxReplyBytes = std::int64_t{64} << 20;

/// The base of every service component.
///
/// Owns its App (made by the virtual CreateCloudApp), PersistTokens, Scopes and
/// RequestParams; the setters copy into these objects and never take the argument over.
/// Make it through CreateComponent or MakeComponent: App and the defaults that depend on the
/// most derived class (LogFileName) are set in AfterConstruction. A service sets its own
/// defaults in its AfterConstruction override, after calling the inherited one.
/// Everything runs on the caller's thread.
class TCloudBase : public TComponent, public TSecretMasker {
 public:
  explicit TCloudBase(TComponent* AOwner);
  ~TCloudBase() override;

  std::string ClassName() const override { return "TCloudBase"; }

  /// User agent sent with every request.
  std::string Agent = "Mozilla/5.001 (windows; U; NT4.0; en-US; rv:1.0) Gecko/25250101";
  TCloudApp* App() const noexcept { return FApp.get(); }
  void SetApp(const TCloudApp* Value);
  TPersistTokens* PersistTokens() const noexcept { return FPersistTokens.get(); }
  void SetPersistTokens(const TPersistTokens* Value);
  /// The OAuth 2.0 scopes the service asks for.
  TStrings* Scopes() const noexcept { return FScopes.get(); }
  void SetScopes(const TStrings* Value);
  bool Logging = false;
  TLogLevel LogLevel = llBasic;
  /// GetVersionNr printed as four decimal numbers joined by "." ("4.2.2.0").
  std::string Version() const;

  TProgressEvent OnUploadProgress;
  TProgressEvent OnDownloadProgress;
  TNotifyEvent OnReceivedAccessToken;
  TNotifyEvent OnAccessDenied;
  TNotifyEvent OnConnected;

  /// Name=value lines of the OAuth 1.0a request parameters.
  TStringList* RequestParams() const noexcept { return FRequestParams.get(); }
  /// System error code of the last failed streamed send, or of the last listing that did not
  /// end whole in an operation that answers a Boolean (ListedWhole); never reset.
  std::int32_t LastError() const noexcept { return FLastError; }
  /// Text of the last failure ListedWhole reported in LastError (the service's error text,
  /// the transport error, a next link refused); empty until then; never reset.
  const std::string& LastErrorText() const noexcept { return FLastErrorText; }
  /// MaskedText (TSecretMasker) masks every credential as log lines are (CloudLog.h): by the
  /// value of each secret the component holds (the application's key and secret, the tokens,
  /// what AddLogSecret named) in every form a reply may echo it in, then by name. Every error
  /// text made of a service's words passes through it (ErrorTextOf, CloudRpc.h). MaskedHead
  /// masks only the first Keep bytes.
  std::string MaskedHead(std::string_view Text, std::size_t Keep) const override;
  /// Log file name; the class name followed by ".LOG" by default. A name without "/", "\"
  /// or ":" is placed in the user's documents folder.
  std::string LogFileName;
  /// Secure transport for the request routines.
  bool UseSSL = true;
  /// The most bytes of a reply the request routines hold in memory (text replies, the
  /// request layer's replies, a memory-stream download): a longer reply fails as a transport
  /// error (12152) instead of growing without bound. Downloads to a file or a caller's stream
  /// have no limit. 0 or less: none.
  std::int64_t MaxReplyBytes = kDefaultMaxReplyBytes;
  /// Listings are read to their end, but never beyond this many pages: a listing that names
  /// a page after this one fails ("Listing stopped: ...") rather than end quietly.
  int MaxListingPages = kMaxListingPages;
  TCloudLocale Locale = lcDefault;
  /// Pump the message queue (ProcessMessagesHook) after each progress event.
  bool DoProcessMessages = true;

  /// The Scopes lines in order joined with Delimiter, each URL-encoded when Encode is true.
  std::string ScopeParamText(std::string_view Delimiter, bool Encode) const;
  /// The MIME type of FileName's extension from /etc/mime.types or a built-in table,
  /// without regard to case; "application/octet-stream" when unknown (CloudCountries.cpp).
  std::string GetMimeType(const std::string& FileName) const;
  /// Empties the five tokens (not the verifier) and saves them emptied.
  void ClearTokens();
  /// The five tokens (access, auth, access secret, auth secret, refresh) joined by "&" and
  /// scrambled with the text key. The store is not touched.
  std::string TokensAsString() const;
  /// Unscrambles such a text and distributes it over the five tokens: each of the first four
  /// takes the text up to the next "&"; when a "&" is missing, the remaining tokens up to the
  /// refresh token are emptied and the refresh token takes the rest.
  void SetTokensAsString(const std::string& Value);

  /// Reads the tokens (and the extra value) from the store PersistTokens describes; with an
  /// unconfigured store the tokens keep their values.
  virtual void LoadTokens();
  /// Writes the five tokens and GetExtraData, scrambled, to the store PersistTokens
  /// describes; an unconfigured store is left alone.
  virtual void SaveTokens();
  /// Whether the tokens held are accepted by the service; the base answers false.
  virtual bool TestTokens();
  /// Exchanges the refresh token for a new access token; the base answers false.
  virtual bool RefreshAccess();
  /// Raises "Missing application key" without App.Key; loads the tokens and tests them.
  /// When the test fails: one RefreshAccess (its tokens saved when it answers true) and one
  /// more test. Then fires DoConnected and answers true, or starts DoAuth and answers false
  /// (the sign-in's outcome comes through the events).
  virtual bool Connect();
  /// Raises "Missing application key" without App.Key, else ClearTokens. Every service's
  /// DoAuth calls it first, then starts its sign-in.
  virtual void DoAuth();
  virtual void Logout();
  virtual void LoginResponse(TStrings* QueryFields);

  // --- OAuth 1.0a signing (CloudOAuth1.cpp) -------------------------------------------------
  // Every base string is built the one RFC 5849 way (internal::OAuthSignatureBase): values
  // encoded with "~" kept, pairs sorted by encoded name and then value in byte order.

  /// Whole seconds since 1970-01-01 UTC, as decimal text.
  std::string GenerateTimeStamp() const;
  /// The same count taken from local time and the zone's biases in whole hours.
  std::string GenerateTimeStampDayLightSavingTime() const;
  /// 128 random bits as 32 upper-case hex characters.
  std::string GenerateNonce() const;
  /// Clears RequestParams and sets the OAuth parameters (consumer key, nonce, signature
  /// method, timestamp, token, version, and the verifier while FOAuth_Verifier is set);
  /// empty values are left out. Answers the timestamp and nonce used.
  void AddOAuthRequestParams(const std::string& AppKey, const std::string& AccessToken,
                             std::string& TS, std::string& Nonce);
  void AddOAuthRequestParams(const std::string& AppKey, const std::string& AccessToken);
  /// Deletes the first six lines of RequestParams when it has six or more.
  void RemoveOAuthRequestParams();
  /// The RequestParams lines as they stand joined by "&".
  std::string RequestParamText() const;
  /// The signature base string of a request to URL with RequestParams (and the URL's query
  /// parameters). Key is not used.
  std::string GetOAuthSigBase(const std::string& URL, const std::string& Key,
                              const std::string& Method) const;
  /// The signature base string of a request to url whose parameters are Parameters, a text
  /// of "name=value" pieces joined by "&": RequestParamText (the pairs are then taken from
  /// RequestParams, so values may hold "&", "=", "+" and "%"), an encoded text as
  /// EncodeParams writes it without flags (decoded first), or any other text of unencoded
  /// pieces. The key, timestamp, nonce and signature type are not used.
  std::string GenerateSignatureBase(const std::string& url, const std::string& consumerKey,
                                    const std::string& httpMethod, const std::string& timeStamp,
                                    const std::string& nonce, const std::string& signatureType,
                                    const std::string& Parameters) const;
  /// Base64 HMAC-SHA1 of the base string keyed with the encoded secrets joined by "&".
  std::string GetSignature(const std::string& SigBase, const std::string& appsecret,
                           const std::string& tokensecret) const;
  /// The raw 20-byte HMAC-SHA1 of Message keyed with Key.
  static std::string EncryptHMACSha1(std::string_view Message, std::string_view Key);
  /// The same in base64.
  static std::string OAuthEncryptHMACSha1(std::string_view Message, std::string_view Key);
  /// 'OAuth oauth_consumer_key="...",...,oauth_token="..."' with CR LF at the end.
  std::string GetOAuthHeader(const std::string& AppKey, const std::string& AccessToken,
                             const std::string& TS, const std::string& Nonce,
                             const std::string& Sig) const;
  /// Joins the name=value lines of List with Delimiter: quoted ('name="value"', list order),
  /// form-encoded (HTTPEncode of the value) or encoded as for signing; the last two sorted
  /// in byte order, so that without flags the result is the normalized parameter text.
  static std::string EncodeParams(const TStrings& List, std::string_view Delimiter, bool Quoted,
                                  bool FormEncode);
  /// url with RequestParams appended as query parameters, each value encoded.
  std::string SignURL(const std::string& url) const;
  /// Takes oauth_token and oauth_token_secret from a form-encoded token reply; true when
  /// both are present and not empty.
  static bool ParseTokens(std::string_view jsonresult, std::string& Token, std::string& Secret);

  // --- HTTP requests (CloudHttp.cpp) and JSON helpers (CloudJSON.cpp) ----------------------
  // Requests run on the caller's thread, one at a time per component. A GET delivers the
  // reply body whatever the status. Connection and idle time-outs are the HTTP client's
  // (SetHttpDefaultTimeouts, platform/net/Http.h); opening an address is an API call
  // (ApiCallDeadline), and the body of a download to a stream or file then moves under the
  // client's low-speed rule. A reply not read to its end (cut, stalled, reset, or one held in
  // memory over MaxReplyBytes) raises the transport error "InternetReadFile Error <n>
  // Description <text>", its number also in LastRequestError; a file target is then left as
  // it was.

  /// The HTTP client's text for an error number, without trailing blanks, line breaks and
  /// dots; empty for a number without text.
  static std::string HttpError(std::uint32_t ErrorCode);

  /// GET of a full address; the reply's bytes. Raises "Cannot open URL <address>" (its
  /// credentials masked, MaskedText) when the address cannot be opened.
  std::string HttpsGet(const std::string& Url);
  std::string HttpsGet(const std::string& Url, const TCoreCloudHeaders& Headers);
  /// Writes the reply to Stream at its position; answers Stream's size afterwards. With a
  /// TMemoryStream, pass TCoreCloudHeaders() rather than {}: {} selects the form below.
  std::int64_t HttpsGet(const std::string& Url, TStream& Stream, const TCoreCloudHeaders& Headers);
  /// Writes the reply to Stream; progress totals are Size, or the reply's length when Size is
  /// 0. Answers empty text.
  std::string HttpsGet(const std::string& Url, TMemoryStream& Stream, std::int64_t Size);
  /// Writes the reply to a temporary file beside FileName and renames it to FileName once
  /// the reply was read to its end; a failed transfer leaves FileName as it was. Raises
  /// EFCreateError when the file cannot be created. Answers empty text.
  std::string HttpsGet(const std::string& Url, const std::string& FileName, std::int64_t Size);
  std::string HttpsGet(const std::string& Url, const TCoreCloudHeaders& Headers,
                       const std::string& FileName, std::int64_t Size);
  /// The same, but FileName is replaced only by a whole reply with a 2xx status; answers the
  /// status. A download accepts the status and LastRequestError() == 0.
  int HttpsGetFile(const std::string& Url, const TCoreCloudHeaders& Headers,
                   const std::string& FileName, std::int64_t Size);
  /// The same into memory, within MaxReplyBytes: Bytes receives a whole reply with a 2xx
  /// status and is left as it was otherwise; answers the status.
  int HttpsGetBytes(const std::string& Url, const TCoreCloudHeaders& Headers, std::string& Bytes);
  /// The rule of every download: Status is 2xx and the reply was read to its end
  /// (LastRequestError() == 0). LastError is never reset by a download.
  bool DownloadSucceeded(int Status) const noexcept {
    return Status >= 200 && Status < 300 && FLastRequestError == 0;
  }
  /// GET of Url parsed as UTF-8 JSON (a byte-order mark skipped, TAB, LF and CR removed):
  /// the object, nullptr when the reply does not parse; raises EInvalidCast "Invalid class
  /// typecast" when it is JSON but not an object.
  std::unique_ptr<TJSONObject> GetJSONObject(const std::string& URL);
  /// DELETE over HTTP/1.1 to ServerName ("host" or "host:port", port 443 by default) and
  /// Resource, with PostData as body when not empty; answers the status, the whole reply in
  /// Response.
  int HttpsDelete(const std::string& ServerName, const std::string& Resource,
                  const TCoreCloudHeaders& Headers, std::string& Response);
  int HttpsDelete(const std::string& ServerName, const std::string& Resource,
                  const TCoreCloudHeaders& Headers, const std::string& PostData,
                  std::string& Response);
  /// 0 when the latest request of this component (any routine of the request frame) read its
  /// reply to the end; otherwise the error number that cut the reply short (also stored in
  /// LastError) or kept the request from being made. Lets a service refuse a truncated reply
  /// without resetting LastError.
  std::uint32_t LastRequestError() const noexcept { return FLastRequestError; }

  /// The value of the first pair named ID (exact case) of O, owned by O; nullptr when absent.
  static TJSONValue* GetJSONValue(const TJSONObject* O, std::string_view ID);
  /// The value text of the pair ID of the object a GET of URL returns; empty text when no
  /// object came back or the pair is absent.
  std::string GetJSONValue(const std::string& URL, std::string_view ID);
  /// The value text of the pair ID of O; empty text when absent.
  static std::string GetJSONProp(const TJSONObject* O, std::string_view ID);
  /// The same for JSON text, parsed as it is; empty text when it is not a JSON object.
  static std::string GetJSONProp(std::string_view JSON, std::string_view ID);
  /// A number's value; 0 when the pair is absent or holds anything but a number.
  static std::int32_t GetJSONInt(const TJSONObject* O, std::string_view ID);
  /// A number's value; 0 when the pair is absent; raises EInvalidCast when it holds anything
  /// but a number.
  static std::int64_t GetJSONInt64(const TJSONObject* O, std::string_view ID);
  static double GetJSONDouble(const TJSONObject* O, std::string_view ID);
  /// Text escaped for a JSON string literal: backslash and double quote get a backslash,
  /// characters below 32 become \b \t \n \f \r or \u00XX; invalid UTF-8 becomes U+FFFD;
  /// nothing else changes.
  static std::string JSONEscape(std::string_view Text);
  /// "." becomes the decimal separator and "," the thousands separator of Settings, in one
  /// pass.
  static std::string JSONToStrNum(std::string_view s,
                                  const TFormatSettings& Settings = InvariantFormatSettings());
  /// The reverse of JSONToStrNum; empty text gives "null".
  static std::string StrNumToJSON(std::string_view s,
                                  const TFormatSettings& Settings = InvariantFormatSettings());
  /// The text from its first "{" to its last "}" (see CloudJSON.cpp for the edge rules).
  static std::string CleanUpJSON(std::string_view Data);
  /// The text without TAB, LF and CR, wherever they stand.
  static std::string FixupJSON(std::string_view Data);

  // --- Write requests (CloudHttpWrite.cpp) and uploads (CloudUpload.cpp) -------------------
  // ServerName is "host" or "host:port" (port 443 by default, 80 for HttpPost), Resource the
  // path and query. Bodies go over HTTP/1.0 and each routine reads the reply body only for
  // its own statuses (listed below); the status is returned whatever it is. Step
  // failures raise "<step> Error <n> Description <text>". A reply that is read but not to its
  // end (cut, stalled, reset, or a text reply over MaxReplyBytes) raises the transport error
  // "InternetReadFile Error <n> Description <text>", its number also in LastError; a file
  // target is then left as it was. The exchange up to the reply's status, and the reply of a
  // streamed body, are API calls (ApiCallDeadline).

  /// POST of PostData ("PATCH" for hcPatch); Response gets the reply for 200, 201 and
  /// 400 to 403. A send refused for want of a client certificate is repeated once.
  int HttpsPost(const std::string& ServerName, const std::string& Resource,
                const TCoreCloudHeaders& Headers, const std::string& PostData,
                std::string& Response, THTTPCommand HttpCommand = hcPost);
  /// The same with credentials for a server that asks for HTTP authentication.
  int HttpsPost(const std::string& ServerName, const std::string& Resource,
                const std::string& UserName, const std::string& Password,
                const TCoreCloudHeaders& Headers, const std::string& PostData,
                std::string& Response, THTTPCommand HttpCommand = hcPost);
  /// POST whose reply goes to FileName: streamed into a part file beside it, which replaces
  /// FileName only once a whole 200 or 201 reply was read (memory stays flat).
  int HttpsPost(const std::string& ServerName, const std::string& Resource,
                const std::string& FileName, const TCoreCloudHeaders& Headers,
                const std::string& PostData);
  /// POST whose reply (200, 201, 400 to 403) is written to Stream at its position.
  int HttpsPost(const std::string& ServerName, const std::string& Resource, TStream& Stream,
                const TCoreCloudHeaders& Headers, const std::string& PostData);
  /// POST ("PATCH" for hcPatch) of the whole RequestStream in 1024-byte writes, with an upload
  /// progress event (FileName, position, size) after each. A send that cannot begin or a
  /// failed write leaves its error in LastError instead of raising.
  int HttpsPost(const std::string& FileName, const std::string& ServerName,
                const std::string& Resource, const TCoreCloudHeaders& Headers,
                TStream& RequestStream, std::string& Response, THTTPCommand HttpCommand = hcPost);
  int HttpsPatch(const std::string& ServerName, const std::string& Resource,
                 const TCoreCloudHeaders& Headers, const std::string& PostData,
                 std::string& Response);
  int HttpsPatch(const std::string& ServerName, const std::string& Resource,
                 const std::string& UserName, const std::string& Password,
                 const TCoreCloudHeaders& Headers, const std::string& PostData,
                 std::string& Response);
  /// PUT of PostData; Response gets the reply for 200, 201, 400, 401, 403 and 409.
  int HttpsPut(const std::string& ServerName, const std::string& Resource,
               const TCoreCloudHeaders& Headers, const std::string& PostData,
               std::string& Response);
  /// PUT of PostData; Response gets the reply whatever the status.
  int HttpsUpdate(const std::string& ServerName, const std::string& Resource,
                  const TCoreCloudHeaders& Headers, const std::string& PostData,
                  std::string& Response);
  /// POST over plain HTTP (never TLS, port 80 by default); Response gets every reply.
  int HttpPost(const std::string& ServerName, const std::string& Resource,
               const TCoreCloudHeaders& Headers, const std::string& PostData,
               std::string& Response);

  /// Uploads the local file tgtfn (the last segment of url when empty) in folder tgtdir to
  /// url, framed as HttpCommand says, in 4096-byte blocks with upload progress events. A
  /// multipart body takes a boundary of its own ("AaB03x" and 24 random hex digits), to which
  /// the boundary lines of customdata ("--AaB03x" alone on a line) move; its other text stays.
  /// Answers the reply body whatever the status; empty text when the file does not exist
  /// (nothing is sent) or the request cannot be made. Transport failures leave their error
  /// in LastError; a reply that came but was not read to its end raises the transport error.
  /// The wait for the reply once the body went out is an API call (ApiCallDeadline).
  /// HttpResponseHeader gets the first 2,048 characters of the reply headers.
  std::string HttpsPut(const std::string& url, const std::string& tgtdir, const std::string& tgtfn,
                       const TCoreCloudHeaders& customheaders, const std::string& customdata,
                       THTTPCommand HttpCommand, std::string& HttpResponseHeader);
  std::string HttpsPut(const std::string& url, const std::string& tgtdir, const std::string& tgtfn,
                       const TCoreCloudHeaders& customheaders, const std::string& customdata,
                       THTTPCommand HttpCommand);
  /// Uploads AStream from its position to its end; otherwise as the file upload.
  std::string HttpsPut(const std::string& url, TStream& AStream,
                       const TCoreCloudHeaders& customheaders, const std::string& customdata,
                       THTTPCommand HttpCommand);

 protected:
  /// Sends Stream from its position to its end with Verb, announcing its length, in
  /// 1024-byte writes with upload progress events; Response gets the reply for 200, 201, 400,
  /// 401 and 403, and Headers is replaced by the reply's header lines (SplitRawHeaders).
  int DoRequest(const std::string& Verb, const std::string& FileName, const std::string& Server,
                const std::string& ObjectName, TCoreCloudHeaders& Headers, TStream& Stream,
                std::string& Response);
  /// The same with Text (its bytes) as the body.
  int DoRequest(const std::string& Verb, const std::string& FileName, const std::string& Server,
                const std::string& ObjectName, TCoreCloudHeaders& Headers, const std::string& Text,
                std::string& Response);

 protected:
  /// "Name: value" and CR LF for each entry in order. Raises EArgumentException when a name
  /// is not an HTTP token or a value holds a control character other than a tab (CR, LF,
  /// NUL, DEL, ...), so nothing is sent; every routine builds its header text here.
  static std::string GenerateHeader(const TCoreCloudHeaders& Headers);

 private:
  friend struct internal::TCloudTransfer;  // the request frame (CloudTransfer_p.h)
  std::uint32_t FLastRequestError = 0;

 protected:
  void AfterConstruction() override;
  /// Clears PersistTokens' DataSource when that component is removed.
  void Notification(TComponent* AComponent, TOperation Operation) override;

  /// One more service value saved with the tokens (EXTRA_DATA); the base has none.
  virtual std::string GetExtraData() const;
  virtual void SetExtraData(const std::string& Value);
  virtual void DoConnected();
  /// Fires OnReceivedAccessToken, then SaveTokens, then DoConnected.
  virtual void DoReceivedAccessToken();
  virtual void DoAccessDenied();
  virtual void DoDownloadProgress(const std::string& FileName, std::int64_t Position,
                                  std::int64_t Total);
  virtual void DoUploadProgress(const std::string& FileName, std::int64_t Position,
                                std::int64_t Total);
  /// The component's version a.b.c.d as MakeLong(MakeWord(d, c), MakeWord(b, a)).
  virtual std::uint32_t GetVersionNr() const;
  virtual std::unique_ptr<TCloudApp> CreateCloudApp();

  /// Runs List, the listing of an operation that answers a Boolean: true when it ended
  /// whole; false when it raised (a page or item refused, cut short or not the listing, a
  /// next link refused), the failure then in LastError (the refused reply's status, the
  /// transport error's number, else kInvalidServerResponse) and LastErrorText.
  bool ListedWhole(const std::function<void()>& List);
  /// FillWhole (CloudRpc.h) for an operation that answers a Boolean: true when List filled
  /// Items whole; false, Items holding what it held before (the same objects) and the failure
  /// in LastError and LastErrorText as ListedWhole reports it, when List raised.
  bool FilledWhole(TCollection& Items, const std::function<void()>& List,
                   TListingFill Fill = lfRefill);

  /// Logging is on and LogFileName is not empty.
  bool CheckLog() const;
  /// Appends one time-stamped line ("YYYYMMDDTHHNNSS:" and Text, CR LF) to the log file,
  /// credentials masked, when CheckLog holds. Never raises; a file that cannot be opened is
  /// skipped.
  void Log(const std::string& Text);
  /// Logs Text followed by the whole content of Stream (read from its start) as one entry;
  /// the stream is left at its end, also when logging is off. The content is a body: it is
  /// withheld as LogBody withholds.
  void Log(const std::string& Text, TStream& Stream);
  /// Logs Prefix followed by a request's or reply's Body. While a TWithholdLogBodies of this
  /// component lives, the body is replaced by "<not logged>".
  void LogBody(const std::string& Prefix, std::string_view Body);

  // Public so that the kit's free token-request functions can hold it too.
 public:
  /// While alive, the component logs no bodies (LogBody, Log with a stream). A service holds
  /// one around each request to its token endpoint, whose replies carry the tokens.
  class TWithholdLogBodies {
   public:
    explicit TWithholdLogBodies(TCloudBase& Component) : FComponent(Component) {
      ++FComponent.FWithheldLogBodies;
    }
    ~TWithholdLogBodies() { --FComponent.FWithheldLogBodies; }
    TWithholdLogBodies(const TWithholdLogBodies&) = delete;
    TWithholdLogBodies& operator=(const TWithholdLogBodies&) = delete;

   private:
    TCloudBase& FComponent;
  };

 protected:
  std::unique_ptr<TCloudApp> FApp;
  std::unique_ptr<TPersistTokens> FPersistTokens;
  std::string FToken_Access;
  /// OAuth 1.0a request token, or the OAuth 2.0 authorization code during a sign-in.
  std::string FToken_Auth;
  std::string FToken_Auth_Secret;
  std::string FToken_Access_Secret;
  std::string FToken_Refresh;
  /// OAuth 1.0a verifier: never stored, never cleared here.
  std::string FOAuth_Verifier;
  std::unique_ptr<TStringList> FRequestParams;
  std::unique_ptr<TStringList> FScopes;
  std::int32_t FLastError = 0;
  /// Port of the request in progress.
  std::int32_t FPort = 0;

 private:
  /// Set only by ListedWhole, masked (ErrorTextOf).
  std::string FLastErrorText;
  void PumpMessages();
  void WriteLogLine(const std::string& Text);
  int FWithheldLogBodies = 0;
};

}  // namespace nephora
