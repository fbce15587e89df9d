#pragma once
// The request layer services build their operations on: a request sent through the
// component's request frame, a reply value (status, the headers asked for, the body decoded
// once and its JSON object), one named error rule per service, a JSON body builder and a
// bounded pager for cursor and next-link listings.
//
// A service keeps its rule in one place (Dropbox: IsDropBoxError) and sends every operation
// through a TRpcClient made with it, so "is this reply an error?" is decided once.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/CloudHttp.h"

namespace nephora {

class TCloudBase;
class TJSONObject;

/// One request of a service's API.
struct TRpcRequest {
  std::string Verb = "POST";
  /// The full address ("https://host[:port]/path?query").
  std::string Url;
  TCoreCloudHeaders Headers;
  std::string Body;
  /// Names of the reply headers the caller wants kept in the reply (any case).
  std::vector<std::string> ReplyHeaders;
  /// A token request: its reply carries tokens, so no body of it reaches the log.
  bool CarriesTokens = false;
};

/// A reply of a service, read whatever its status.
struct TRpcReply {
  TRpcReply();
  ~TRpcReply();
  TRpcReply(TRpcReply&&) noexcept;
  TRpcReply& operator=(TRpcReply&&) noexcept;

  int Status = 0;
  /// The reply headers asked for that came, in the order asked, with their values trimmed.
  TCoreCloudHeaders Headers;
  /// The body as UTF-8 text: a byte-order mark dropped, invalid bytes as U+FFFD.
  std::string Text;
  /// The body parsed as JSON when it is an object; nullptr otherwise. Owned by the reply.
  std::unique_ptr<TJSONObject> Object;

  /// A 2xx status.
  bool Success() const noexcept { return Status >= 200 && Status < 300; }
  /// The value of a header asked for; empty when it did not come.
  std::string Header(std::string_view Name) const;
};

/// A service's rule: true when a reply is an error of the service.
using TRpcErrorRule = bool (*)(const TRpcReply& Reply);

/// Sends Request through Component's request frame (HTTP/1.0, the frame's flags and logging
/// as HttpsPost: "HTTPS POST: ", "HTTPS POST RES:", the reply at llDetail), reads the whole
/// reply whatever the status and decodes it once. Raises the frame's step errors; a reply cut
/// short keeps what arrived and leaves its error in LastError and LastRequestError.
TRpcReply SendRpc(TCloudBase& Component, const TRpcRequest& Request);

/// The request layer of one service: its component and its error rule.
class TRpcClient {
 public:
  TRpcClient(TCloudBase& Component, TRpcErrorRule IsError)
      : FComponent(Component), FIsError(IsError) {}

  TRpcReply Send(const TRpcRequest& Request) const { return SendRpc(FComponent, Request); }
  bool IsError(const TRpcReply& Reply) const { return FIsError(Reply); }
  /// The reply's object when the rule accepts the reply; nullptr for a service error.
  std::unique_ptr<TJSONObject> Call(const TRpcRequest& Request) const;

 private:
  TCloudBase& FComponent;
  TRpcErrorRule FIsError;
};

/// Builds a JSON object text for a request body or a header: members in the order added,
/// written as {"name": value, "name": value}. Strings are escaped by the library's JSON
/// writer (invalid UTF-8 becomes U+FFFD); HeaderText writes pure ASCII instead.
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
  /// An array of objects, written as [{...}, {...}].
  TJSONBody& Add(std::string_view Name, const std::vector<TJSONBody>& Objects);

  /// The JSON text.
  std::string Text() const;
  /// The JSON text in ASCII only, for a header value: in names and strings, the double
  /// quote, the backslash, every control character, DEL and every UTF-16 code unit from 128
  /// up become "\u" and four upper-case hex digits (a character beyond the basic plane thus
  /// two escapes).
  std::string HeaderText() const;

 private:
  enum TKind { kString, kLiteral, kObject, kArray };
  struct TMember {
    std::string Name;
    TKind Kind;
    std::string Value;  // the string, or the literal's text
    std::shared_ptr<const TJSONBody> Object;
    std::shared_ptr<const std::vector<TJSONBody>> Objects;  // the elements of an array
  };
  void Write(std::string& Out, bool Ascii) const;
  static void WriteArray(std::string& Out, const std::vector<TJSONBody>& Objects, bool Ascii);
  std::vector<TMember> FMembers;
};

/// Listings are read to their end, but never beyond this many pages.
inline constexpr int kMaxListingPages = 100000;

/// Walks a paged listing: Fetch reads the page that Next names (empty for the first) and
/// answers the cursor or next link of the page after it, empty when the listing ends (or an
/// error ends it). Stops after MaxPages pages. Answers the number of pages read.
int PageThrough(const std::function<std::string(const std::string& Next)>& Fetch,
                int MaxPages = kMaxListingPages);

}  // namespace nephora
