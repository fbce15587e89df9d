#pragma once
// An in-memory Swift container served by a FakeService: object PUT (201 with "Etag"), GET,
// DELETE (204), the container listing as JSON in pages of a fixed size with "marker", and
// the "X-Auth-Token" check on every request. Names are kept as they arrive, percent-decoded,
// so an address that does not encode a name reaches another object.

#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "support/FakeService.h"

namespace nephora::test {

class OpenStackFake {
 public:
  /// Serves the container Container of the account AccountPath ("/v1/AUTH_test") on Fake,
  /// accepting Token only; listings hold at most PageSize objects.
  OpenStackFake(FakeService& Fake, std::string AccountPath, std::string Container,
                std::string Token, std::size_t PageSize);

  /// The storage address of the account: scheme, host and account path.
  std::string Endpoint() const;
  /// Stores an object as a PUT would.
  void Put(const std::string& Name, const std::string& Content,
           const std::string& ContentType = "application/octet-stream");
  /// The names stored, in listing order.
  std::vector<std::string> Names() const;
  /// The content of an object; "<absent>" when there is none.
  std::string Content(const std::string& Name) const;

 private:
  struct TObject {
    std::string Content;
    std::string ContentType;
  };
  FakeReply Handle(const RecordedRequest& Request);
  FakeReply Listing(const RecordedRequest& Request);

  FakeService& FFake;
  std::string FAccountPath;
  std::string FContainer;
  std::string FToken;
  std::size_t FPageSize;
  mutable std::mutex FLock;
  std::map<std::string, TObject> FObjects;  // byte order, as Swift lists
};

}  // namespace nephora::test
