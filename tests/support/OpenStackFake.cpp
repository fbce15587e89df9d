/*
 * Serves a Swift-like container from an in-memory map to requests routed through a FakeService.
 * The constructor claims GET, PUT and DELETE under the account path; Handle checks the token,
 * decodes the path and dispatches; Listing pages the map as JSON after a marker. Put, Names and
 * Content let a test seed and inspect the same map, and FLock guards it because both route
 * handlers and test code reach it.
 */
#include "support/OpenStackFake.h"

#include "core/base/CloudBase.h"
#include "platform/net/Crypto.h"
#include "platform/objects/SysUtils.h"

namespace nephora::test {

namespace {

// Percent-decoding of an address part, written apart from the library's own decoder so the
// fake checks the client's encoding independently; "+" stays "+" as in a path.
std::string DecodePercent(std::string_view Text) {
  // Maps one hex digit of either case to its value, or -1 for any other character, so a malformed
  // escape is kept as plain text.
  auto hex = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  for (std::size_t i = 0; i < Text.size(); ++i) {
    // Decodes only a complete %XY escape and then skips its two digits: "a%2Fb" gives "a/b", while
    // "50%" and "%G1" pass through unchanged.
    if (Text[i] == '%' && i + 2 < Text.size() && hex(Text[i + 1]) >= 0 && hex(Text[i + 2]) >= 0) {
      out += static_cast<char>(hex(Text[i + 1]) * 16 + hex(Text[i + 2]));
      i += 2;
    } else {
      out += Text[i];
    }
  }
  return out;
}

// The value of a query parameter, decoded; empty when absent.
std::string DecodedQueryValue(const std::string& Target, const std::string& Name) {
  const auto q = Target.find('?');
  if (q == std::string::npos) return std::string();
  std::size_t pos = q + 1;
  // Walks the query one pair at a time, and the first match wins. A name matches only together
  // with its "=", so "format" does not match "formats=json".
  while (pos < Target.size()) {
    auto end = Target.find('&', pos);
    if (end == std::string::npos) end = Target.size();
    const std::string pair = Target.substr(pos, end - pos);
    if (pair.starts_with(Name + "=")) return DecodePercent(pair.substr(Name.size() + 1));
    pos = end + 1;
  }
  return std::string();
}

}  // namespace

OpenStackFake::OpenStackFake(FakeService& Fake, std::string AccountPath, std::string Container,
                             std::string Token, std::size_t PageSize)
    : FFake(Fake),
      FAccountPath(std::move(AccountPath)),
      FContainer(std::move(Container)),
      FToken(std::move(Token)),
      FPageSize(PageSize) {
  // Only these three methods are routed. The handlers capture this, so the object must outlive any
  // request the service still serves.
  for (const char* method : {"GET", "PUT", "DELETE"})
    FFake.OnPrefix(method, FAccountPath + "/").Serve([this](const RecordedRequest& r) {
      return Handle(r);
    });
}

std::string OpenStackFake::Endpoint() const {
  return FFake.Url(FAccountPath);
}

void OpenStackFake::Put(const std::string& Name, const std::string& Content,
                        const std::string& ContentType) {
  std::lock_guard lock(FLock);
  FObjects[Name] = {Content, ContentType};
}

std::vector<std::string> OpenStackFake::Names() const {
  std::lock_guard lock(FLock);
  std::vector<std::string> names;
  for (const auto& [name, object] : FObjects) names.push_back(name);
  return names;
}

std::string OpenStackFake::Content(const std::string& Name) const {
  std::lock_guard lock(FLock);
  const auto it = FObjects.find(Name);
  return it == FObjects.end() ? "<absent>" : it->second.Content;
}

FakeReply OpenStackFake::Handle(const RecordedRequest& Request) {
  // The token is checked before anything else, so a wrong or missing token gets 401 even for a
  // path outside the container.
  if (Request.Header("X-Auth-Token") != FToken) return FakeReply::Text(401, "Unauthorized");
  const std::string container = FAccountPath + "/" + FContainer;
  // The whole path is decoded before matching, so a name sent as "a%2Fb" is stored and looked up
  // as "a/b".
  const std::string path = DecodePercent(Request.Path());
  // Only GET on the bare container path lists. PUT or DELETE there fall to the 404 below, because
  // the path lacks the trailing slash.
  if (path == container && Request.Method == "GET") return Listing(Request);
  if (!path.starts_with(container + "/")) return FakeReply::Text(404, "Not Found");
  const std::string name = path.substr(container.size() + 1);

  // The lock is taken only after the name is parsed, and it is held through the lookup and any
  // change to the map.
  std::lock_guard lock(FLock);
  const auto it = FObjects.find(name);
  // PUT creates or replaces the object whatever the lookup found, and it answers the MD5 of the
  // stored body as the Etag.
  if (Request.Method == "PUT") {
    std::string type = Request.Header("Content-Type");
    if (type.empty()) type = "application/octet-stream";
    FObjects[name] = {Request.Body, type};
    FakeReply reply = FakeReply::Text(201, "");
    reply.Headers.emplace_back("Etag", HexEncode(MD5Digest(Request.Body), true));
    return reply;
  }
  if (it == FObjects.end()) return FakeReply::Text(404, "Not Found");
  if (Request.Method == "DELETE") {
    FObjects.erase(it);
    return FakeReply::Text(204, "");
  }
  return FakeReply::Text(200, it->second.Content, it->second.ContentType);
}

FakeReply OpenStackFake::Listing(const RecordedRequest& Request) {
  // Any format other than json, or none at all, is refused with 400 before the map is read.
  if (DecodedQueryValue(Request.Target, "format") != "json") return FakeReply::Text(400, "format");
  const std::string marker = DecodedQueryValue(Request.Target, "marker");
  std::lock_guard lock(FLock);
  std::string body = "[";
  std::size_t count = 0;
  // upper_bound starts strictly after the marker. With page size 2 and objects a, b, c, the first
  // page holds a and b, and marker b yields c. The count caps each page at FPageSize.
  for (auto it = FObjects.upper_bound(marker); it != FObjects.end() && count < FPageSize;
       ++it, ++count) {
    if (count > 0) body += ", ";
    // Hash and size come from the current content, while name and content type are JSON-escaped.
    // The modification time is the same fixed text for every entry.
    body += "{\"hash\": \"" + HexEncode(MD5Digest(it->second.Content), true) +
            "\", \"last_modified\": \"2026-03-01T10:20:30.123456\", \"bytes\": " +
            std::to_string(it->second.Content.size()) + ", \"name\": \"" +
            TCloudBase::JSONEscape(it->first) + "\", \"content_type\": \"" +
            TCloudBase::JSONEscape(it->second.ContentType) + "\"}";
  }
  return FakeReply::Json(200, body + "]");
}

}  // namespace nephora::test
