#pragma once
// The request layer services build their operations on: a request sent through the
// component's request frame, a reply value (status, the headers asked for, the body decoded
// once, its JSON value and on request its XML document), uploads through the transfer engine
// with the same reply, one named error rule per service, a client that holds a service's
// defaults (base address, authorization, OAuth 1.0a signing), a JSON body builder and a
// bounded pager for cursor and next-link listings.
//
// A service keeps its rule in one place (Dropbox: IsDropBoxError) and sends every operation
// through a TRpcClient made with it, so "is this reply an error?" is decided once.

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/base/CloudHttp.h"
#include "core/base/CloudListing.h"
#include "core/base/CloudMasking.h"
#include "core/base/CloudUpload.h"
#include "platform/objects/Exceptions.h"

namespace nephora {

class TCloudBase;
class TCollection;
class TCollectionItem;
class TJSONValue;
class TJSONObject;
class TJSONArray;
class TStream;
class TXmlDocument;

/// Name and value pairs, unencoded, in the order given.
using TOAuthParams = std::vector<std::pair<std::string, std::string>>;

/// One request of a service's API.
struct TRpcRequest {
  TRpcRequest() = default;
  TRpcRequest(std::string AVerb, std::string AUrl) : Verb(std::move(AVerb)), Url(std::move(AUrl)) {}

  std::string Verb = "POST";
  /// The full address ("https://host[:port]/path?query"), or one relative to the client's
  /// base address (no "scheme://" in it).
  std::string Url;
  TCoreCloudHeaders Headers;
  std::string Body;
  /// Names of the reply headers the caller wants kept in the reply (any case).
  std::vector<std::string> ReplyHeaders;
  /// A token request: its reply carries tokens, so no body of it reaches the log.
  bool CarriesTokens = false;
  /// Parse the reply as an XML document too (TRpcReply::Xml).
  bool ParseXml = false;
  /// Sent over plain HTTP (port 80 unless the address names one) whatever the component's
  /// UseSSL: only for an address the application set to "http://" (a client's base address
  /// does this itself). Otherwise a request goes over TLS (port 443) as UseSSL says, whatever
  /// scheme its address names.
  bool PlainHttp = false;
  /// The address as log lines show it, for a credential that the log's masking of query
  /// and form pairs cannot see (a token that is a path segment); empty: Url. A relative one
  /// gets the client's base address too.
  std::string LoggedUrl;
};

/// A reply of a service, read whatever its status.
struct TRpcReply {
  TRpcReply();
  ~TRpcReply();
  TRpcReply(TRpcReply&&) noexcept;
  TRpcReply& operator=(TRpcReply&&) noexcept;

  int Status = 0;
  /// The reply headers asked for that came, in the order asked, each under its name as the
  /// server wrote it, with its value trimmed.
  TCoreCloudHeaders Headers;
  /// The body as UTF-8 text: a byte-order mark dropped, invalid bytes as U+FFFD.
  std::string Text;
  /// The body parsed as JSON, whatever its kind; nullptr when it is no JSON.
  std::unique_ptr<TJSONValue> Value;
  /// With TRpcRequest::ParseXml, the body as an XML document, decoded by the encoding its
  /// declaration names (no DTD, no external entities); nullptr when it is not well-formed
  /// XML, and then XmlError holds the parser's exception (EXmlParseError).
  std::unique_ptr<TXmlDocument> Xml;
  std::exception_ptr XmlError;

  /// Value when it is an object; nullptr otherwise. Owned by the reply.
  const TJSONObject* Object() const noexcept;
  /// Value when it is an array; nullptr otherwise. Owned by the reply.
  const TJSONArray* Array() const noexcept;
  /// Value taken over when it is an object; nullptr (and Value kept) otherwise.
  std::unique_ptr<TJSONObject> TakeObject() noexcept;
  /// For a service whose replies may carry text around their object: when Value is no
  /// object, the part of Text from its first "{" to its last "}" (TCloudBase::CleanUpJSON)
  /// is parsed and becomes Value when it is one. Answers Object().
  const TJSONObject* CutObject();
  /// The component whose request this reply answers (SendRpc, UploadRpc, RpcReplyOf): every
  /// error text the kit makes of the reply masks that component's secrets. Not owned.
  const TCloudBase* Component = nullptr;
  /// What masks an error text made of this reply: Component, or credential names alone for a
  /// reply without one (NoSecretsHeld).
  const TSecretMasker& Masker() const noexcept;
  /// A 2xx status.
  bool Success() const noexcept { return Status >= 200 && Status < 300; }
  /// The value of a header asked for; empty when it did not come.
  std::string Header(std::string_view Name) const;
};

/// The most bytes of a reply's text an error text keeps (64 KiB).
inline constexpr std::size_t kMaxErrorText = 64 * 1024;
/// A service's words (a reply's text, a message read from it) as an error text Component
/// keeps or raises (an exception's message, an error field): every credential masked as log
/// lines are (TSecretMasker::MaskedText: each secret Component holds, in every form a reply
/// may echo it in, and the values of credential names), then at most kMaxErrorText bytes, cut
/// at a character boundary and followed by kErrorTextCut, so that a huge error page is not
/// held (or shown) whole. The one way the library makes an error text of what a service wrote.
std::string ErrorTextOf(const TSecretMasker& Component, std::string_view Text);
/// The masker of a listing that holds no secret and reads no service (rows of a local
/// database): credential names only (their values masked, CloudLog.h).
const TSecretMasker& NoSecretsHeld();
/// Runs Body and answers what it answers; an exception of the library that leaves it carries a
/// message masked by Component's secrets (ErrorTextOf), whatever made it (a reader quoting a
/// reply, a conversion error, a service's own text). Every listing call runs its work so; an
/// operation whose readers may quote a reply does the same.
template <class F>
decltype(auto) MaskingErrors(const TSecretMasker& Component, F&& Body) {
  try {
    return Body();
  } catch (Exception& e) {
    e.SetMessage(ErrorTextOf(Component, e.Message()));
    throw;
  }
}
/// What follows an error text that was cut.
inline constexpr std::string_view kErrorTextCut = " [...cut]";

/// A service's rule: true when a reply is an error of the service.
using TRpcErrorRule = bool (*)(const TRpcReply& Reply);

/// Sends Request through Component's request frame (HTTP/1.0, the frame's flags and logging
/// as HttpsPost: "HTTPS POST: ", "HTTPS POST RES:", the reply at llDetail), reads the whole
/// reply whatever the status and decodes it once. Raises the frame's step errors, and the
/// transport error ("InternetReadFile Error ...", the error also in LastError and
/// LastRequestError) for a reply not read to its end: cut, stalled, reset or longer than the
/// component's MaxReplyBytes. A request
/// marked PlainHttp goes without TLS, to port 80 unless another is written; every other goes
/// over TLS unless UseSSL is off.
TRpcReply SendRpc(TCloudBase& Component, const TRpcRequest& Request);

/// The reply of a body that another routine of the core read (DoRequest, say): Status, and
/// Body decoded once as SendRpc decodes it; Component is the one that read it.
TRpcReply RpcReplyOf(int Status, std::string_view Body, const TCloudBase& Component);
/// The same for a body no component read (a service's error rule checked on its own): its
/// error texts mask credential names only.
TRpcReply RpcReplyOf(int Status, std::string_view Body);

/// An upload through the core's transfer engine (HttpsPut's: the local file or a stream sent
/// in 4096-byte blocks with upload progress events, memory flat), answered with the reply.
struct TRpcUpload {
  /// The full address, or one relative to the client's base address.
  std::string Url;
  /// The verb, the headers the core adds and the framing (see THTTPCommand).
  THTTPCommand Command = hcPut;
  TCoreCloudHeaders Headers;
  /// The multipart commands: the parts before the file and the file's part header.
  TMultipartForm Form;
  /// The local file (folder and name); nothing is sent when it does not exist.
  std::string FileName;
  /// Or a stream, sent from its position to its end (the stream upload of HttpsPut).
  TStream* Stream = nullptr;
  /// The name the progress events carry; empty: the file's path, or the address's last
  /// segment for a stream.
  std::string ProgressName;
  std::vector<std::string> ReplyHeaders;
  /// Parameters an OAuth 1.0a signature covers besides the query (text parts of the form
  /// that the service signs).
  TOAuthParams SignedFields;
};

/// Sends Upload (logged as HttpsPut logs) and reads the reply whatever its status, decoded
/// once as SendRpc decodes. A file that does not exist sends nothing: Status 0, no text.
/// A reply that came but was not read to its end (cut, stalled, reset, longer than
/// MaxReplyBytes) raises the transport error as SendRpc does; a request that got no reply
/// (refused, broken while sending) answers Status 0. Either leaves its error in LastError and
/// LastRequestError. The wait for the reply once the body went out is an API call
/// (ApiCallDeadline).
TRpcReply UploadRpc(TCloudBase& Component, const TRpcUpload& Upload);

/// The keys of OAuth 1.0a signing (RFC 5849, HMAC-SHA1).
struct TOAuth1Keys {
  std::string ConsumerKey;
  std::string ConsumerSecret;
  /// The token and its secret; an empty token is neither signed nor sent.
  std::string Token;
  std::string TokenSecret;
};

/// Where a signed request carries its protocol parameters and signature (combinable).
enum TOAuth1Placement : unsigned { o1Header = 1, o1Query = 2, o1Body = 4 };

/// Signs Request with Component's timestamp and nonce. The base string covers the verb, the
/// address with the query written in it, a form body (Content-Type
/// application/x-www-form-urlencoded) and Extra. The protocol parameters and the signature
/// go into an "Authorization" header put first ("OAuth" and the pairs in the order
/// oauth_consumer_key, oauth_signature_method, oauth_timestamp, oauth_nonce,
/// oauth_signature, oauth_version, oauth_token), into the query, or into the form body, as
/// Where says.
void SignOAuth1(const TCloudBase& Component, TRpcRequest& Request, const TOAuth1Keys& Keys,
                unsigned Where = o1Header, const TOAuthParams& Extra = {});
/// The signature (base64) of a request of Method to Url (with its query) with Params.
std::string OAuth1Signature(std::string_view Method, std::string_view Url,
                            const TOAuthParams& Params, std::string_view ConsumerSecret,
                            std::string_view TokenSecret);
/// "name=value" pieces joined by "&", each name and value percent-encoded once as OAuth 1.0a
/// encodes (RFC 3986, "~" kept), in the order given: a query or form body.
std::string OAuth1FormText(const TOAuthParams& Params);
/// An "Authorization" value: "OAuth " and name="value" pairs joined by ",", each value
/// percent-encoded once, in the order given.
std::string OAuth1HeaderValue(const TOAuthParams& Params);

/// The request layer of one service: its component, its error rule and the defaults every
/// request through it gets. Cheap to make; a service makes one where it sends.
class TRpcClient {
 public:
  TRpcClient(TCloudBase& Component, TRpcErrorRule IsError)
      : FComponent(Component), FIsError(IsError) {}

  /// Addresses without "scheme://" are appended to Address; when Address starts "http://",
  /// those requests go over plain HTTP (TRpcRequest::PlainHttp).
  TRpcClient& Base(std::string Address);
  /// Every request carries "Authorization" with Value first.
  TRpcClient& Authorization(std::string Value);
  /// "Authorization: Bearer " and Token.
  TRpcClient& Bearer(std::string_view Token);
  /// Every request carries this header line, after the authorization.
  TRpcClient& Header(std::string_view Name, std::string_view Value);
  /// Every request is signed with Keys (SignOAuth1) just before it is sent.
  TRpcClient& OAuth1(TOAuth1Keys Keys, unsigned Where = o1Header);

  /// The request with the defaults applied: the base address, the default headers before
  /// its own, and the signature.
  TRpcRequest Prepare(TRpcRequest Request) const;
  TRpcReply Send(TRpcRequest Request) const;
  /// Send of a request made of Verb, Url and Body.
  TRpcReply Send(std::string_view Verb, std::string_view Url, std::string Body = {}) const;
  bool IsError(const TRpcReply& Reply) const { return FIsError(Reply); }
  /// The component the requests go through.
  TCloudBase& Component() const noexcept { return FComponent; }
  /// The reply's object when the rule accepts the reply; nullptr for a service error.
  std::unique_ptr<TJSONObject> Call(TRpcRequest Request) const;
  std::unique_ptr<TJSONObject> Call(std::string_view Verb, std::string_view Url,
                                    std::string Body = {}) const;
  /// An upload with the defaults applied (signed as a request of the upload's verb with
  /// its SignedFields), answered with its reply.
  TRpcReply Upload(TRpcUpload Upload) const;

 private:
  std::string Address(std::string Url) const;

  TCloudBase& FComponent;
  TRpcErrorRule FIsError;
  std::string FBase;
  TCoreCloudHeaders FHeaders;
  bool FSigned = false;
  TOAuth1Keys FKeys;
  unsigned FWhere = o1Header;
};

/// How TJSONBody lays its text out: Open, then each member after Indent ("name", the name
/// separator, the value), members joined by Separator, then Close. Nested objects use the
/// same pieces unless Nested names others; an object without members is EmptyObject.
struct TJSONLayout {
  std::string_view Open = "{";
  std::string_view Close = "}";
  std::string_view Indent;
  std::string_view Separator = ", ";
  std::string_view NameSeparator = ": ";
  std::string_view EmptyObject = "{}";
  /// Between the elements of an array.
  std::string_view ArraySeparator = ", ";
  /// The layout of the objects inside this one (members and array elements), at every
  /// depth below: one member per line at the top and nested objects on one line, say.
  const TJSONLayout* Nested = nullptr;
};
/// {"a": 1, "b": 2}: the default.
inline constexpr TJSONLayout kJSONOneLine{};
/// One member per line, two blanks before each, CR LF line ends.
inline constexpr TJSONLayout kJSONLines{"{\r\n", "\r\n}", "  ", ",\r\n", ": ", "{}", ", "};
/// No blanks: {"a":1,"b":2}.
inline constexpr TJSONLayout kJSONCompact{"{", "}", "", ",", ":", "{}", ","};

/// Builds a JSON object text for a request body or a header: members in the order added.
/// Strings are escaped by the library's JSON writer (invalid UTF-8 becomes U+FFFD);
/// HeaderText writes pure ASCII instead.
class TJSONBody {
 public:
  TJSONBody& Add(std::string_view Name, std::string_view Text);
  TJSONBody& Add(std::string_view Name, const char* Text) {
    return Add(Name, std::string_view(Text));
  }
  TJSONBody& Add(std::string_view Name, const std::string& Text) {
    return Add(Name, std::string_view(Text));
  }
  TJSONBody& Add(std::string_view Name, bool Value);
  TJSONBody& Add(std::string_view Name, std::int64_t Value);
  TJSONBody& Add(std::string_view Name, int Value) {
    return Add(Name, static_cast<std::int64_t>(Value));
  }
  TJSONBody& Add(std::string_view Name, const TJSONBody& Object);
  /// The JSON literal null.
  TJSONBody& AddNull(std::string_view Name);
  /// A JSON text the caller made (a stored record), written unchanged: the caller answers
  /// for it being JSON.
  TJSONBody& AddJSON(std::string_view Name, std::string_view JsonText);
  /// A number written with "." and up to 15 significant digits (0.5, -2, 1E20); null for a
  /// value that is not finite.
  TJSONBody& AddNumber(std::string_view Name, double Value);
  /// An array of numbers, written as [1, 2].
  TJSONBody& Add(std::string_view Name, const std::vector<std::int64_t>& Numbers);
  /// An array of objects, written as [{...}, {...}].
  TJSONBody& Add(std::string_view Name, const std::vector<TJSONBody>& Objects);
  /// An array of strings, written as ["...", "..."].
  TJSONBody& Add(std::string_view Name, const std::vector<std::string>& Texts);
  /// An array of arrays of strings (rows of values), written as [["...", "..."], [...]].
  TJSONBody& Add(std::string_view Name, const std::vector<std::vector<std::string>>& Rows);

  /// The JSON text, laid out as Layout says.
  std::string Text(const TJSONLayout& Layout = kJSONOneLine) const;
  /// The JSON text in ASCII only, for a header value: in names and strings, the double
  /// quote, the backslash, every control character, DEL and every UTF-16 code unit from 128
  /// up become "\u" and four upper-case hex digits (a character beyond the basic plane thus
  /// two escapes).
  std::string HeaderText() const;

 private:
  struct TMember;
  /// A string, written escaped.
  struct TText {
    std::string Value;
  };
  /// Written as it stands: a number, true, false, null or JSON the caller made.
  struct TLiteral {
    std::string Value;
  };
  struct TObject {
    std::vector<TMember> Members;
  };
  struct TObjectArray {
    std::vector<TJSONBody> Items;
  };
  struct TTextArray {
    std::vector<std::string> Items;
  };
  struct TLiteralArray {
    std::vector<std::string> Items;
  };
  /// An array of arrays of strings.
  struct TRows {
    std::vector<std::vector<std::string>> Items;
  };
  struct TMember {
    std::string Name;
    std::variant<TText, TLiteral, TObject, TObjectArray, TTextArray, TLiteralArray, TRows> Value;
  };
  TJSONBody& Push(std::string_view Name, decltype(TMember::Value) Value);
  static void Write(std::string& Out, const std::vector<TMember>& Members,
                    const TJSONLayout& Layout, bool Ascii);
  std::vector<TMember> FMembers;
};

/// The next links or cursors one listing has followed. A cursor (an opaque text the service
/// takes back) must not repeat one followed before; a next link must besides stay on the
/// scheme, host and port of the listing's first page (a relative link is resolved against
/// it), or on one of the service's own origins, since the token goes with it.
class TPageTrail {
 public:
  /// A listing of cursors.
  TPageTrail() = default;
  /// A listing of next links whose first page is FirstPage; OwnOrigins are further
  /// "scheme://host[:port]" the service names as its own.
  explicit TPageTrail(std::string_view FirstPage, std::vector<std::string> OwnOrigins = {});

  /// Whether Next may be followed. When it may, Next becomes what is to be sent (a relative
  /// link resolved against the first page) and counts as followed from now on; otherwise
  /// Why says why not: "Next page on another host: <host>" or "Next page repeats an earlier
  /// one".
  bool Accept(std::string& Next, std::string& Why);
  /// Forgets every next link or cursor followed.
  void Restart();

 private:
  std::string FFirstPage;
  std::string FOrigin;  // "scheme://host:port" of the first page; empty for cursors
  std::vector<std::string> FOwnOrigins;
  std::set<std::string> FFollowed;
};

/// The code a listing failure carries when no HTTP status names it: a page that is not the
/// listing the service promised, a next link or cursor the listing may not follow.
inline constexpr int kInvalidServerResponse = 12152;

/// A listing that did not come whole: a page (or an item fetched on its own) that the service
/// refused (an error status or its error object), a page that is not the listing, or a next
/// link or cursor the listing may not follow. Code is the refused reply's HTTP status, else
/// kInvalidServerResponse. A reply cut short raises the transport error instead.
class EListingError : public Exception {
 public:
  EListingError(std::string Message, int Code) : Exception(std::move(Message)), FCode(Code) {}
  int Code() const noexcept { return FCode; }

 private:
  int FCode;
};

/// Raises EListingError for Reply, a page or item the service refused: "Listing refused
/// (HTTP <status>): <its error text>" (ErrorTextOf with the reply's Component; without one,
/// credential names are masked).
[[noreturn]] void RaiseListingRefused(const TRpcReply& Reply);
/// Raises EListingError for Reply, a page that is not the listing the service promised (its
/// items missing, say): "Listing reply is not a listing (HTTP <status>): <its error text>".
[[noreturn]] void RaiseNotAListing(const TRpcReply& Reply);
/// Whether a listing's page that lacks its items member is not the listing, or a page
/// without items (for services that leave an empty array out, as APIs written from protocol
/// buffers do).
enum TListingAbsent { laNotAListing, laNoItems };

/// The items of the listing's page Page: the array that the member Name of its object holds.
/// A page that is no object, or whose Name holds anything but an array (an object or a text
/// where the array belongs), is not a listing (RaiseNotAListing); a missing or null Name too,
/// unless Absent is laNoItems, when the answer is nullptr: no items.
const TJSONArray* ListingItems(const TRpcReply& Page, std::string_view Name,
                               TListingAbsent Absent = laNotAListing);
/// ListingItems for items held deeper in the page: the array that the member Name of Holder
/// holds, Holder being an object inside Page (nullptr when the page lacks it: not a listing).
const TJSONArray* ListingItems(const TRpcReply& Page, const TJSONObject* Holder,
                               std::string_view Name, TListingAbsent Absent = laNotAListing);
/// The objects of a listing's Items (nil: none), in order, every element checked before any
/// is read: one that is no object (a number, a text, null, an array) raises EConvertError
/// "<What> holds an element that is no object: <the element>" (the element as JSONFound shows
/// it, masked by Component's secrets), so that a listing never adds a blank item for it.
std::vector<const TJSONObject*> ListingObjects(const TSecretMasker& Component,
                                               const TJSONArray* Items, std::string_view What);

/// Sends Request through Rpc for one item of a listing (an item fetched by a request of its
/// own) and answers the reply when Rpc's rule accepts it; raises as for a refused page
/// otherwise, so that the listing fails whole. Whatever it raises carries a message masked by
/// Rpc's component, as every listing call's does.
TRpcReply SendListingItem(const TRpcClient& Rpc, TRpcRequest Request);

/// For a listing the caller pages itself (one page a call, the caller passing the cursor
/// back): Next, the cursor or link of the page after the one just read, goes through Trail
/// (see TPageTrail::Accept); raises EListingError with the trail's text when it is refused.
/// An empty Next (the last page) is always accepted.
void AcceptNextPage(TPageTrail& Trail, std::string& Next);

/// The request of the page that Next names: empty Next is the first page.
using TPageRequest = std::function<TRpcRequest(const std::string& Next)>;
/// Reads the items of a page that the service accepted and answers the cursor or next link
/// of the page after it, empty for the last page. A page that is not the listing the
/// service promised calls RaiseNotAListing.
using TPageReader = std::function<std::string(const TRpcReply& Page)>;

/// Walks a paged listing to its end: each page is requested through Rpc (Request) and, when
/// Rpc's rule accepts its reply, read (Read); a page refused raises EListingError
/// (RaiseListingRefused), one cut short the transport error, so that a listing either ends
/// whole or raises. Every next link or cursor goes through Trail first: one it refuses
/// raises EListingError with its text, before anything is sent. A listing that names a page
/// after the component's MaxListingPages-th raises EListingError too ("Listing stopped: it
/// would read more than <n> pages"). An empty page that names a further page is followed like
/// any other. Answers the number of pages read. An exception of the library that leaves it
/// (Read's own included) carries a message masked by Rpc's component (ErrorTextOf).
///
/// The caller reads the pages into its collection through FillWhole (or the Boolean
/// TCloudBase::FilledWhole), so that the collection changes only when the listing ended whole.
int PageThrough(const TRpcClient& Rpc, TPageTrail Trail, const TPageRequest& Request,
                const TPageReader& Read);
/// A listing of cursors (TPageTrail()).
int PageThrough(const TRpcClient& Rpc, const TPageRequest& Request, const TPageReader& Read);

/// Fills Items from a listing whole or not at all. List reads the listing (one request or
/// many: PageThrough, SendListingItem, ...) and adds its items to Items, which for lfRefill
/// is empty while List runs and for lfAppend holds what it held. When List returns, the
/// listing stands (for lfRefill the former items are freed). When List raises, Items gets back
/// exactly what it held before, the same objects in their order, what List added is freed,
/// and the exception goes on. Items hears of the change once, when the listing has ended.
///
/// An operation that keeps more than the items (a cursor, a count) keeps it only once
/// FillWhole returned. A listing that reads its items aside and fills a collection only at the
/// end needs no FillWhole. An exception of the library that leaves FillWhole carries a message
/// masked by Component's secrets (ErrorTextOf), whatever raised it inside List.
void FillWhole(const TSecretMasker& Component, TCollection& Items,
               const std::function<void()>& List, TListingFill Fill = lfRefill);

/// Where a listing that the caller pages one call at a time stands: the cursor or next link
/// of the page to read next (empty: none) and the trail of those it followed.
struct TPagePosition {
  std::string Next;
  TPageTrail Trail;
};

/// Reads the page of such a listing whole or not at all. Read sends the request of the page
/// that From.Next names (From: the stored position for the next page, or a new position for
/// the first), adds the page's items to Items and answers the cursor or link of the page
/// after it, empty for the last. Once Read returned and the cursor passed From's trail
/// (AcceptNextPage), Items holds the page (FillWhole with Fill) and Position becomes From
/// moved on to that cursor. When Read raises or the trail refuses the cursor, Items and
/// Position stay as they were and the exception goes on, its message masked by Component's
/// secrets as FillWhole masks.
void ReadPageWhole(const TSecretMasker& Component, TCollection& Items, TListingFill Fill,
                   TPagePosition& Position, TPagePosition From,
                   const std::function<std::string(const std::string& Next)>& Read);

}  // namespace nephora
